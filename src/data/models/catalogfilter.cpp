/*
 * Decides whether a title or record passes the user's filter. Each overload hands one shared check
 * two callables, for tags and for quality, plus the archive flag and rating. The check rejects at
 * the first criterion that fails, so all active criteria must hold.
 */
#include "data/models/catalogfilter.h"

#include "data/models/channelnaming.h"

bool CatalogFilter::isEmpty() const
{
    return activeCount() == 0;
}

int CatalogFilter::activeCount() const
{
    // A pair of bounds counts once: years 1990 to 1999 add 1, not 2. A bound of 0 still counts,
    // since presence is tested, not value.
    return int(only4k) + int(!languages.isEmpty()) + int(minRating || maxRating) + int(yearFrom || yearTo)
           + int(onlyArchive) + int(minQuality.has_value());
}

// Tags and quality are asked for only when a criterion needs them.
template <class TagsOf, class QualityOf>
bool CatalogFilter::check(TagsOf tagsOf, QualityOf qualityOf, bool hasArchive, std::optional<double> rating) const
{
    if (isEmpty())
        return true;
    if (onlyArchive && !hasArchive)
        return false;
    // This must cover every criterion that reads tags below; one left out would dereference a null
    // pointer.
    const bool needsTags = !languages.isEmpty() || only4k || yearFrom || yearTo;
    const TitleTags* tags = needsTags ? &tagsOf() : nullptr;
    // A title without a prefix fails as soon as a language is chosen.
    if (!languages.isEmpty() && (!tags->prefix || !languages.contains(*tags->prefix)))
        return false;
    if (only4k && !tags->fourK)
        return false;
    if (minQuality) {
        const ChannelQuality quality = qualityOf();
        // A name that announces no quality passes any minimum; only a known lower tier is
        // rejected.
        if (quality != ChannelQuality::unknown && quality < *minQuality)
            return false;
    }
    // Unrated records pass, and both bounds are inclusive.
    if (rating && ((minRating && *rating < *minRating) || (maxRating && *rating > *maxRating)))
        return false;
    if (!yearFrom && !yearTo)
        return true;
    // Unlike a missing rating, a missing year is a rejection once a year bound is set.
    if (!tags->year)
        return false;
    return !(yearFrom && *tags->year < *yearFrom) && !(yearTo && *tags->year > *yearTo);
}

bool CatalogFilter::allows(const QString& title, bool hasArchive, std::optional<double> rating) const
{
    // Declared outside the callable because the check keeps a pointer to the tags; it is filled on
    // first use.
    std::optional<TitleTags> tags;
    return check([&]() -> const TitleTags& { return tags ? *tags : tags.emplace(TitleTags::of(title)); },
                 [&] { return ChannelNaming::qualityOf(title); }, hasArchive, rating);
}

bool CatalogFilter::allows(const Channel& channel) const
{
    // With no rating passed, rating bounds never exclude a channel.
    return check([&]() -> const TitleTags& { return channel.titleTags(); }, [&] { return channel.quality(); },
                 channel.hasArchive, std::nullopt);
}

bool CatalogFilter::allows(const Movie& movie) const
{
    // The fixed false means an archive-only filter rejects every film; series behave the same.
    return check([&]() -> const TitleTags& { return movie.titleTags(); }, [&] { return movie.quality(); }, false,
                 movie.rating);
}

bool CatalogFilter::allows(const Series& series) const
{
    return check([&]() -> const TitleTags& { return series.titleTags(); }, [&] { return series.quality(); },
                 false, series.rating);
}
