/*
 * Scrolls enclosing Flickables so that the focused item comes into view. reveal() queues
 * scrollNow() through a zero timer; it rechecks the item, then walks up its parents and gives each
 * axis to the first Flickable that scrolls that way. For each axis taken, targetPosition() turns
 * the item's place in the content into a content position, and animate() moves the list there. The
 * animations belong to the lists, not to the scroller.
 */
#include "ui/focusscroller.h"

#include <QPropertyAnimation>
#include <QTimer>
#include <algorithm>

namespace {

// Bit values, so that one int can hold either axis, both or none.
enum Axis { horizontal = 1, vertical = 2 };

double number(const QObject* object, const char* name)
{
    return object->property(name).toDouble();
}

// Which ways a Flickable scrolls: a list view along its orientation, a grid across its flow, a
// plain Flickable where its content is larger than its viewport.
int axesOf(const QQuickItem* list)
{
    if (list->inherits("QQuickListView"))
        return list->property("orientation").toInt() == Qt::Horizontal ? horizontal : vertical;
    if (list->inherits("QQuickGridView"))
        return list->property("flow").toInt() == 1 /* FlowTopToBottom */ ? horizontal : vertical;
    // Margins count as scrollable extent. Content that fits exactly gives no axis, so the caller
    // goes on to an outer list.
    int axes = 0;
    if (number(list, "contentWidth") + number(list, "leftMargin") + number(list, "rightMargin") > list->width())
        axes |= horizontal;
    if (number(list, "contentHeight") + number(list, "topMargin") + number(list, "bottomMargin") > list->height())
        axes |= vertical;
    return axes;
}

} // namespace

FocusScroller::FocusScroller(QObject* parent) : QObject(parent) {}

void FocusScroller::setItem(QQuickItem* item)
{
    if (m_item == item)
        return;
    m_item = item;
    Q_EMIT itemChanged();
}

void FocusScroller::setAlignment(double alignment)
{
    // Clamped before the comparison, so asking for 3 when the alignment is already 1 emits
    // nothing.
    alignment = std::clamp(alignment, 0.0, 1.0);
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    Q_EMIT alignmentChanged();
}

double FocusScroller::targetPosition(double itemStart, double itemSize, double viewSize, double alignment,
                                     double minimum, double maximum)
{
    // With an item of 100 at 500, a viewport of 400 and alignment 0.5, this is 500 - 300 * 0.5 =
    // 350; a maximum of 300 would then hold it at 300. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    const double wanted = itemStart - (viewSize - itemSize) * alignment;
    return std::clamp(wanted, minimum, std::max(minimum, maximum));
}

QEasingCurve FocusScroller::easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

void FocusScroller::reveal()
{
    // A zero timer runs once the focus change has been handled; the lists lay out first below.
    QTimer::singleShot(0, this, &FocusScroller::scrollNow);
}

void FocusScroller::scrollNow()
{
    // The item may have been destroyed, hidden or have lost focus between reveal() and the timer;
    // the QPointer then reads null or the checks below stop the scroll.
    QQuickItem* item = m_item;
    if (!item || !item->hasActiveFocus() || !item->isVisible() || !item->window())
        return;
    // Axes still without a list; the walk ends once both are taken or the parents run out.
    int pending = horizontal | vertical;
    for (QQuickItem* list = item->parentItem(); list && pending; list = list->parentItem()) {
        if (!list->inherits("QQuickFlickable"))
            continue;
        const int axes = axesOf(list) & pending;
        if (!axes)
            continue;
        // The axis is used up here, so an outer list that scrolls the same way stays put.
        pending &= ~axes;
        // Views create and place their delegates in a polish pass; have it done now.
        if (list->metaObject()->indexOfMethod("forceLayout()") >= 0)
            QMetaObject::invokeMethod(list, "forceLayout");
        auto* content = list->property("contentItem").value<QQuickItem*>();
        if (!content)
            continue;
        // Content coordinates do not depend on the current scroll position, so the target is right
        // even while an earlier animation is still moving the list.
        const QPointF at = item->mapToItem(content, QPointF(0, 0));
        if (axes & vertical) {
            // The origin can be other than zero, and the margins widen the range at both ends:
            // origin 0, margins 10 and 20, content 1000 and height 400 give -10 to 620.
            const double min = number(list, "originY") - number(list, "topMargin");
            const double max = number(list, "originY") + number(list, "contentHeight") + number(list, "bottomMargin")
                               - list->height();
            animate(list, "contentY", targetPosition(at.y(), item->height(), list->height(), m_alignment, min, max));
        }
        if (axes & horizontal) {
            const double min = number(list, "originX") - number(list, "leftMargin");
            const double max = number(list, "originX") + number(list, "contentWidth") + number(list, "rightMargin")
                               - list->width();
            animate(list, "contentX", targetPosition(at.x(), item->width(), list->width(), m_alignment, min, max));
        }
    }
}

void FocusScroller::animate(QQuickItem* list, const char* property, double to)
{
    // One animation per list and axis: a newer focus change takes over from an older one.
    const QString name = QStringLiteral("ondrilScroll_") + QLatin1String(property);
    // Deleted before the early return below; otherwise an old animation would carry a list that is
    // already in place away from it.
    if (auto* running = list->findChild<QPropertyAnimation*>(name, Qt::FindDirectChildrenOnly))
        delete running;
    // qFuzzyCompare compares relatively and does not work against zero, a usual scroll position,
    // hence the added 1.0.
    if (qFuzzyCompare(1.0 + number(list, property), 1.0 + to))
        return;
    auto* animation = new QPropertyAnimation(list, property, list);
    animation->setObjectName(name);
    animation->setDuration(durationMs);
    animation->setEasingCurve(easeOut());
    // With no start value set, the animation begins at the property's current value, so an
    // interrupted scroll continues from where it stopped.
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
