/*
 * Puts a channel's programmes in start order, drops repeats and nested entries in one pass, and
 * answers what is on at a given time.
 */
#include "data/models/channelguide.h"

#include <algorithm>

ChannelGuide ChannelGuide::normalised(QList<Programme> programmes)
{
    ChannelGuide guide;
    if (programmes.isEmpty())
        return guide;
    // Stability matters: of two entries with equal start and title, the one supplied first is
    // kept.
    std::stable_sort(programmes.begin(), programmes.end(),
                     [](const Programme& a, const Programme& b) { return a.start < b.start; });
    guide.m_programmes.reserve(programmes.size());
    for (Programme& next : programmes) {
        if (!guide.m_programmes.isEmpty()) {
            const Programme& last = guide.m_programmes.constLast();
            if (next.start == last.start && next.title == last.title)
                continue;
            // After 10:00 to 11:00, an entry from 10:15 to 10:45 is dropped, while 10:30 to 11:30
            // stays.
            if (next.start < last.end && next.end <= last.end)
                continue;
        }
        guide.m_programmes.append(std::move(next));
    }
    return guide;
}

std::optional<Programme> ChannelGuide::now(const QDateTime& at) const
{
    // Kept entries may overlap, so the earliest start wins.
    for (const Programme& programme : m_programmes) {
        if (programme.isLive(at))
            return programme;
    }
    return std::nullopt;
}
