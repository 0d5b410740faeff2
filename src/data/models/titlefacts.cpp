/*
 * Caches what is read from a title, computing tags and quality separately on first request.
 */
#include "data/models/titlefacts.h"

#include "data/models/channelnaming.h"

// Compares buffers, not characters, to stay cheap. An equal title in another buffer merely causes
// a new computation, and a changed title drops both cached results together.
TitleFacts::Facts& TitleFacts::follow(const QString& title) const
{
    if (!m_facts)
        m_facts = std::make_unique<Facts>();
    else if (title.constData() == m_facts->title.constData() && title.size() == m_facts->title.size())
        return *m_facts;
    *m_facts = Facts{title, std::nullopt, std::nullopt};
    return *m_facts;
}

const TitleTags& TitleFacts::tags(const QString& title) const
{
    Facts& facts = follow(title);
    if (!facts.tags)
        facts.tags = TitleTags::of(title);
    return *facts.tags;
}

ChannelQuality TitleFacts::quality(const QString& title) const
{
    Facts& facts = follow(title);
    if (!facts.quality)
        facts.quality = ChannelNaming::qualityOf(title);
    return *facts.quality;
}
