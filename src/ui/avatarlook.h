#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What a viewer's avatar shows: the first user-perceived character of the trimmed label in
// capitals (a whole emoji or a letter with its accents), "?" for an empty label, and one of eight
// colours by the viewer's colour number. QML reads it as the singleton AvatarLook.
class AvatarLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString initialOf(const QString& label);
    // Colours 0..7 by the non-negative remainder of `colour` modulo 8.
    Q_INVOKABLE static QColor colourOf(int colour);
};
