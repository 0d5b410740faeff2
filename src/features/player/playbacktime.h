#pragma once

#include <QString>
#include <QtGlobal>

// How the player writes a time: whole seconds of its absolute value, "mm:ss" below an hour and
// "h:mm:ss" from an hour (59 s is 00:59, 3725 s is 1:02:05).
class PlaybackTime
{
public:
    static QString format(qint64 milliseconds);
};
