#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The artwork placeholder's colour and letters, derived from the title alone so that a title looks
// the same on every run and machine. In QML the singleton Placeholder.
class Placeholder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Placeholder* create(QQmlEngine*, QJSEngine*) { return new Placeholder(nullptr); }

    // A muted colour from a hash of the title's UTF-16 units; `fallback` for an empty title.
    Q_INVOKABLE static QColor tint(const QString& title, const QColor& fallback);
    // First two characters of a one-word title, or the first of each of the first two words,
    // upper-cased; characters as the reader sees them (a base with its combining marks).
    Q_INVOKABLE static QString initials(const QString& title);

private:
    explicit Placeholder(QObject* parent) : QObject(parent) {}
};
