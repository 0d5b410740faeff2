/*
 * Decides from programme times and archive flags how guide rows are presented, without keeping any
 * state.
 */
#include "guiderows.h"

namespace GuideRows {

std::vector<bool> headings(const QList<Programme>& programmes)
{
    std::vector<bool> out;
    out.reserve(std::size_t(programmes.size()));
    QDate previous;
    for (const Programme& programme : programmes) {
        const QDate day = programme.start.toLocalTime().date();
        // The invalid initial date gives the first programme its heading. Starts at 23:30 on 31
        // January, then 00:15 and 01:00 on 1 February, give true, true, false.
        out.push_back(!previous.isValid() || day.day() != previous.day() || day.month() != previous.month());
        previous = day;
    }
    return out;
}

bool catchupAvailable(const Channel& channel, const Programme& programme, const QDateTime& now)
{
    return channel.hasArchive && programme.isFinished(now) && programme.hasArchive;
}

int nowRow(const QList<Programme>& programmes, const QDateTime& now)
{
    for (qsizetype i = 0; i < programmes.size(); ++i) {
        if (programmes[i].isLive(now))
            return int(i);
    }
    return -1;
}

} // namespace GuideRows
