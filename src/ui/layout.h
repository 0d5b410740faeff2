#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The window's size class, which screens use to choose a phone-like or a desktop-like
// arrangement. In QML the singleton WindowLayout (QtQuick.Layouts already owns "Layout").
class Layout : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WindowLayout)
    QML_SINGLETON

public:
    enum class SizeClass { Compact, Medium, Expanded };
    Q_ENUM(SizeClass)

    static constexpr double mediumFrom = 700;
    static constexpr double expandedFrom = 1100;

    // By the window width in logical pixels.
    static SizeClass of(double width)
    {
        if (width < mediumFrom)
            return SizeClass::Compact;
        return width < expandedFrom ? SizeClass::Medium : SizeClass::Expanded;
    }
    Q_INVOKABLE Layout::SizeClass sizeClassOf(double width) const { return of(width); }

    static Layout* create(QQmlEngine*, QJSEngine*) { return new Layout(nullptr); }

private:
    explicit Layout(QObject* parent) : QObject(parent) {}
};
