#pragma once

#include "app/ondrilapp.h"
#include "core/log.h"
#include "data/repo/profilerepository.h"
#include "data/secrets/passwordvault.h"
#include "support/panel/fakepanel.h"
#include "support/quickitems.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The application frame in an offscreen QQuickView over a real store folder: the real root with
// its Session, driven by key events and checked by objectName.
class ScreenTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        log().clear();
        QuickItems::useControlStyle();
    }

    void TearDown() override
    {
        view.reset();
        app.reset();
    }

    SessionOptions options() const
    {
        return {path(u"store"_s), std::make_shared<PasswordVault>(UserKey::Location{path(u"key"_s), false})};
    }

    void launch(const QLocale& system = QLocale(QLocale::English), QSize size = {1000, 700})
    {
        app = std::make_unique<OndrilApp>(options(), system);
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(u"qrc:/"_s);
        app->attach(*view->engine());
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(size);
        view->setSource(QUrl(u"qrc:/Ondril/App/Localised.qml"_s));
        for (const QQmlError& error : view->errors())
            ADD_FAILURE() << error.toString().toStdString();
        view->show();
        // Every body the root shows, in order.
        shownViews.clear();
        if (QQuickItem* body = find(u"rootBody"_s)) {
            // The newest child is the body just loaded; the Loader's `item` is set only after.
            const auto record = [this, body] {
                const QList<QQuickItem*> children = body->childItems();
                QQuickItem* item = children.isEmpty() ? nullptr : children.last();
                if (!item || shownViews.value(shownViews.size() - 1) == item->objectName())
                    return;
                shownViews.append(item->objectName());
            };
            record();
            QObject::connect(body, &QQuickItem::childrenChanged, body, record);
        }
    }

    // The first item with that objectName anywhere in the visual tree (popups included), or null.
    QQuickItem* find(const QString& name, QQuickItem* from = nullptr) const
    {
        return QuickItems::find(*view, name, from);
    }

    // The item shows inside a popup (menu, dialog) that has finished opening, or outside any.
    bool popupOpened(const QString& name) const
    {
        QQuickItem* item = find(name);
        if (!item || !item->isVisible())
            return false;
        for (QQuickItem* at = item; at; at = at->parentItem())
            if (QObject* owner = at->parent(); owner && owner->inherits("QQuickPopup"))
                return owner->property("opened").toBool();
        return true;
    }

    bool shows(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }

    bool waitFor(const QString& name, int timeoutMs = waitCeilingMs) const
    {
        return spinUntil([&] { return shows(name); }, timeoutMs);
    }

    QString textOf(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QString();
    }

    void click(const QString& name) { QuickItems::click(*view, name); }

    // Types into the focused item; QTest::keyClicks serves widgets only.
    void type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(view.get(), c.toLatin1());
    }

    Profile xtreamProfile(const QString& id, const QUrl& baseUrl, const QString& username,
                          const QString& password) const
    {
        Profile profile;
        profile.id = id;
        profile.name = u"Playlist "_s + id;
        profile.kind = PlaylistKind::xtream;
        profile.baseUrl = baseUrl;
        profile.username = username;
        profile.password = password;
        profile.createdAt = QDateTime::currentDateTimeUtc();
        return profile;
    }

    // Saves playlists as the playlist form would, before the program starts.
    void saveProfiles(const QList<Profile>& profiles, std::optional<QString> activeId = std::nullopt)
    {
        Result<LocalStore> store = runTask(LocalStore::open(path(u"store"_s)));
        ASSERT_TRUE(store.isOk());
        ProfileRepository repository(store.value(), options().vault);
        for (const Profile& profile : profiles)
            ASSERT_TRUE(runTask(repository.save(profile)).isOk());
        if (activeId)
            runTask(repository.setActive(activeId));
    }

    QStringList shownViews;
    std::unique_ptr<OndrilApp> app;
    std::unique_ptr<QQuickView> view;
};
