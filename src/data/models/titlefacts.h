#pragma once

#include "data/models/channelquality.h"
#include "data/models/titletags.h"

#include <QString>
#include <optional>

// What the catalog filter reads from a record's title (its tags and channel quality), worked out on first
// use and kept with the record, so each filtered rebuild over a big list only compares. Worked out again
// when the record's copy carries another title. Not part of the record's value; like every reader of the
// records it lives on the event-loop thread.
class TitleFacts
{
public:
    const TitleTags& tags(const QString& title) const;
    ChannelQuality quality(const QString& title) const;

    bool operator==(const TitleFacts&) const { return true; }

private:
    void follow(const QString& title) const;

    // A shared copy of the title the facts belong to: its buffer stays alive, so pointer and size identify it.
    mutable QString m_title;
    mutable std::optional<TitleTags> m_tags;
    mutable std::optional<ChannelQuality> m_quality;
};
