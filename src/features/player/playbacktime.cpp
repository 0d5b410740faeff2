#include "playbacktime.h"

using namespace Qt::StringLiterals;

QString PlaybackTime::format(qint64 milliseconds)
{
    // The absolute value first, so a negative time shows its length rather than a sign.
    const qint64 total = (milliseconds < 0 ? -milliseconds : milliseconds) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    const auto two = [](qint64 n) { return QString::number(n).rightJustified(2, u'0'); };
    if (hours > 0)
        return QString::number(hours) + u':' + two(minutes) + u':' + two(seconds);
    return two(minutes) + u':' + two(seconds);
}
