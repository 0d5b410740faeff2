#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QPropertyAnimation;

// Brings a focused item into view: along each axis, the nearest enclosing list (any Flickable)
// that scrolls that way moves so the item sits at `alignment` of its viewport (0 start, 0.5
// centre, 1 end), animated. Runs after the current layout, and only while the item still has the
// focus and is shown.
class FocusScroller : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(double alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)

public:
    static constexpr int durationMs = 180;

    explicit FocusScroller(QObject* parent = nullptr);

    QQuickItem* item() const { return m_item; }
    void setItem(QQuickItem* item);
    double alignment() const { return m_alignment; }
    void setAlignment(double alignment);

    // Schedules the scroll for after the pending layout.
    Q_INVOKABLE void reveal();

    // The content position that puts an item at `alignment` in a viewport, kept within the range
    // the list can scroll to ([minimum, maximum]; a list shorter than its viewport stays at minimum).
    static double targetPosition(double itemStart, double itemSize, double viewSize, double alignment,
                                 double minimum, double maximum);
    // The CSS ease-out curve.
    static QEasingCurve easeOut();

Q_SIGNALS:
    void itemChanged();
    void alignmentChanged();

private:
    void scrollNow();
    void animate(QQuickItem* list, const char* property, double to);

    QPointer<QQuickItem> m_item;
    double m_alignment = 0.5;
};
