/*
 * Makes ids from the system clock, written in base 36.
 */
#include "data/models/timeid.h"

#include <chrono>

namespace TimeId {

QString fromMicroseconds(qint64 microseconds)
{
    return QString::number(microseconds, 36);
}

QString next()
{
    static qint64 last = 0;
    using namespace std::chrono;
    qint64 now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Covers a repeated reading and a clock set back: the id then counts on from the last one.
    if (now <= last)
        now = last + 1;
    last = now;
    return fromMicroseconds(now);
}

} // namespace TimeId
