#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

// Finding and pressing items of a QQuickView by objectName, for the screen and widget tests.
namespace QuickItems {

// The program's control style; set once, before the first view is built.
inline void useControlStyle()
{
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        return true;
    }();
    Q_UNUSED(styled);
}

// The first item of that name in the visual tree below `from`, or below the view's content item,
// so popups (menus, dialogs) in the overlay are found too. Null when there is none.
inline QQuickItem* find(const QQuickView& view, const QString& name, QQuickItem* from = nullptr)
{
    QQuickItem* at = from ? from : view.contentItem();
    if (!at)
        return nullptr;
    if (at->objectName() == name)
        return at;
    for (QQuickItem* child : at->childItems())
        if (QQuickItem* found = find(view, name, child))
            return found;
    return nullptr;
}

// A mouse click at the item's centre.
inline void click(QQuickView& view, const QString& name)
{
    QQuickItem* item = find(view, name);
    ASSERT_TRUE(item) << name.toStdString();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
}

} // namespace QuickItems
