#include "data/models/titlefacts.h"

#include "data/models/channelnaming.h"

void TitleFacts::follow(const QString& title) const
{
    if (title.constData() == m_title.constData() && title.size() == m_title.size())
        return;
    m_title = title;
    m_tags.reset();
    m_quality.reset();
}

const TitleTags& TitleFacts::tags(const QString& title) const
{
    follow(title);
    if (!m_tags)
        m_tags = TitleTags::of(title);
    return *m_tags;
}

ChannelQuality TitleFacts::quality(const QString& title) const
{
    follow(title);
    if (!m_quality)
        m_quality = ChannelNaming::qualityOf(title);
    return *m_quality;
}
