#pragma once

#include "data/models/clock.h"
#include "data/models/programme.h"

#include <QList>
#include <optional>

// The guide of one channel: entries in start order without duplicates or entries lying inside another.
// Made only by normalisation, so every guide holds that order.
class ChannelGuide
{
public:
    static ChannelGuide empty() { return ChannelGuide(); }
    // Sorts by start; drops an entry with the same start and title as the one kept before it, and one that
    // starts and ends within it. Entries that overlap and run past the kept one stay.
    static ChannelGuide normalised(QList<Programme> programmes);

    const QList<Programme>& programmes() const { return m_programmes; }
    bool isEmpty() const { return m_programmes.isEmpty(); }
    // The first entry on the air at `at`, if any.
    std::optional<Programme> now(const QDateTime& at = Clock::now()) const;

    bool operator==(const ChannelGuide&) const = default;

private:
    ChannelGuide() = default;
    QList<Programme> m_programmes;
};
