#pragma once

#include "support/quickitems.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A piece of QML (with QtQuick, QtQuick.Controls and Ondril.Ui imported) in an offscreen view
// in the program's control style; tests find its items by objectName.
class WidgetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { QuickItems::useControlStyle(); }

    // `prepare` runs on the fresh engine before anything is built.
    void load(const QByteArray& qml, QSize size = {400, 300},
              const std::function<void(QQmlEngine&)>& prepare = {})
    {
        root = nullptr;
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        if (prepare)
            prepare(*view->engine());
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Ondril.Ui\n" + qml,
                          QUrl(QStringLiteral("qrc:/test/Widget.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root = qobject_cast<QQuickItem*>(component.create());
        ASSERT_TRUE(root);
        view->setContent(QUrl(), nullptr, root);
        view->resize(size);
        root->setSize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // The first item of that name in the visual tree, popups in the overlay included.
    QQuickItem* find(const QString& name, QQuickItem* from = nullptr) const
    {
        return QuickItems::find(*view, name, from);
    }
    QVariant valueOf(const QString& name, const char* property) const
    {
        QQuickItem* item = find(name);
        return item ? item->property(property) : QVariant();
    }
    // Shown: visible itself and through every parent.
    bool shows(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }

    void click(const QString& name) { QuickItems::click(*view, name); }

    void sendKey(Qt::Key key, bool autoRepeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(view.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(view.get(), &release);
    }

    std::unique_ptr<QQuickView> view;
    QQuickItem* root = nullptr;
};
