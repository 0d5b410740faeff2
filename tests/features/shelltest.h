/*
 * Gives feature tests a complete running app in miniature: a fake panel, a session over a store in
 * a temporary folder, and a window for QML. The order is fixed: SetUp() starts the panel,
 * connect() saves a playlist and starts the session, and show() builds the screen with that
 * session. The helpers then find, poll, click and type by object name, and TearDown() takes things
 * down in reverse. ScriptedDialog stands in for the user where a test has no dialog on screen.
 */
#pragma once

#include "core/log.h"
#include "data/repo/profilerepository.h"
#include "data/repo/viewerrepository.h"
#include "data/secrets/passwordvault.h"
#include "state/session.h"
#include "support/panel/fakepanel.h"
#include "support/quickitems.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"
#include "ui/dialogrequest.h"
#include "ui/navigator.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A session connected to a fake panel (Xtream, or its M3U list) over a real store folder, and an
// offscreen view for the screens and dialogs that draw it.
class ShellTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        log().clear();
        QuickItems::useControlStyle();
        panel = FakePanel::start();
        ASSERT_TRUE(panel);
    }

    void TearDown() override
    {
        // Pages a test left open close first, so whoever awaits them finishes with the test.
        if (Navigator* navigator = root ? Navigator::of(root) : nullptr)
            navigator->closeAll();
        // The view goes before the session is disposed, because its items hold a pointer to it. It
        // also deletes the root item, so `root` must not be used after this.
        view.reset();
        if (session)
            session->dispose();
    }

    // Needs a running panel for the addresses. An M3U profile gets no user name or password. The
    // name follows the id, so "a" becomes the "Playlist a" that tests look for.
    Profile profile(const QString& id, bool m3u = false) const
    {
        Profile p;
        p.id = id;
        p.name = u"Playlist "_s + id;
        p.kind = m3u ? PlaylistKind::m3u : PlaylistKind::xtream;
        p.baseUrl = m3u ? panel->m3uUrl() : panel->baseUrl();
        if (!m3u) {
            p.username = panel->username();
            p.password = panel->password();
        }
        p.createdAt = QDateTime::currentDateTimeUtc();
        return p;
    }

    // A new session connected to one saved playlist.
    void connect(bool m3u = false, const AppSettings& settings = {})
    {
        // One store folder and one vault serve both the repository below and the session, so the
        // session can read the password that was saved.
        const SessionOptions options{path(u"store"_s),
                                     std::make_shared<PasswordVault>(UserKey::Location{path(u"key"_s), false})};
        {
            // The inner block closes this store and repository before the session opens the same
            // folder.
            Result<LocalStore> store = runTask(LocalStore::open(path(u"store"_s)));
            ASSERT_TRUE(store.isOk());
            ProfileRepository repository(store.value(), options.vault);
            ASSERT_TRUE(runTask(repository.save(profile(u"a"_s, m3u))).isOk());
        }
        session = std::make_unique<Session>(options);
        runTask(session->start());
        ASSERT_EQ(session->phase(), Session::Phase::Ready);
        // Settings are applied once the session is ready, so a test starts with them already in
        // force.
        runTask(session->updateSettings(settings));
    }

    static AppSettings withPin(const QString& pin, bool lockSettings)
    {
        AppSettings settings;
        settings.parental.pin = ParentalPin::create(pin);
        settings.parental.lockSettings = lockSettings;
        return settings;
    }

    // Builds `qml` (QtQuick, QtQuick.Controls, Ondril.Ui and Ondril.Features imported) with the
    // session as its `session` property.
    void show(const QByteArray& qml, QSize size = {1000, 700})
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(u"qrc:/"_s);
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Ondril.Ui\nimport Ondril.Features\n" + qml,
                          QUrl(u"qrc:/test/Screen.qml"_s));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The session is set during creation, so bindings and Component.onCompleted already see
        // it. The root type must therefore have a `session` property.
        root = qobject_cast<QQuickItem*>(component.createWithInitialProperties({{u"session"_s, QVariant::fromValue(session.get())}}));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        // The view takes over the root item. No component is passed, since the local one ends with
        // this function.
        view->setContent(QUrl(), nullptr, root);
        view->resize(size);
        // By default a QQuickView follows its root item's size and doesn't stretch it, so both are
        // sized.
        root->setSize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    QQuickItem* find(const QString& name) const { return QuickItems::find(*view, name); }
    bool shows(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    // Returns false on timeout without failing the test, so callers have to check the result.
    bool waitFor(const QString& name) const
    {
        return spinUntil([&] { return shows(name); });
    }
    QString textOf(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    void click(const QString& name) { QuickItems::click(*view, name); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view.get(), k, modifiers); }
    // Suits Latin-1 text only, since toLatin1() turns other characters into 0. The keys go to
    // whichever item has focus.
    void type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(view.get(), c.toLatin1());
    }

    // Destroyed from the bottom up: view, session, then the panel that the session talks to.
    // `root` is a borrowed pointer.
    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<Session> session;
    std::unique_ptr<QQuickView> view;
    QQuickItem* root = nullptr;
};

// Answers a DialogRequest as a person would, one scripted answer per opening; an exhausted script
// dismisses.
class ScriptedDialog : public QObject
{
public:
    // The request is kept by reference and must outlive this object. Answers are taken when the
    // dialog opens, so a test can refill the list between openings; an invalid QVariant stands for
    // dismissal.
    explicit ScriptedDialog(DialogRequest& request) : m_request(request)
    {
        QObject::connect(&request, &DialogRequest::opened, this, [this] {
            ++openings;
            m_request.finish(answers.isEmpty() ? QVariant() : answers.takeFirst());
        });
    }
    QVariantList answers;
    int openings = 0;

private:
    DialogRequest& m_request;
};
