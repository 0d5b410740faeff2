#pragma once

#include "data/models/channelquality.h"
#include "data/models/titletags.h"

#include <QString>
#include <memory>
#include <optional>

// What the catalog filter reads from a record's title (its tags and channel quality), worked out on first
// use and kept with the record, so each filtered rebuild over a big list only compares. Worked out again
// when the record's copy carries another title. Not part of the record's value; like every reader of the
// records it lives on the event-loop thread. A record that was never filtered carries one null pointer.
class TitleFacts
{
public:
    TitleFacts() = default;
    TitleFacts(const TitleFacts& other) : m_facts(other.m_facts ? std::make_unique<Facts>(*other.m_facts) : nullptr) {}
    TitleFacts(TitleFacts&&) noexcept = default;
    TitleFacts& operator=(const TitleFacts& other)
    {
        if (this != &other)
            m_facts = other.m_facts ? std::make_unique<Facts>(*other.m_facts) : nullptr;
        return *this;
    }
    TitleFacts& operator=(TitleFacts&&) noexcept = default;

    const TitleTags& tags(const QString& title) const;
    ChannelQuality quality(const QString& title) const;

    bool operator==(const TitleFacts&) const { return true; }

private:
    struct Facts
    {
        // A shared copy of the title the facts belong to: its buffer stays alive, so pointer and size
        // identify it.
        QString title;
        std::optional<TitleTags> tags;
        std::optional<ChannelQuality> quality;
    };

    Facts& follow(const QString& title) const;

    mutable std::unique_ptr<Facts> m_facts;
};
