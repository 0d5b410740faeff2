#pragma once

#include "data/models/channel.h"
#include "data/models/channelquality.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "data/models/titletags.h"

#include <QSet>
#include <QString>
#include <optional>

// The user's filter over a channel, film or series list. An immutable value: the filter sheet hands back
// a new one. The record overloads read the tags the records keep, so a rebuild does not rescan titles.
struct CatalogFilter
{
    QSet<QString> languages;
    std::optional<double> minRating;
    std::optional<double> maxRating;
    std::optional<int> yearFrom;
    std::optional<int> yearTo;
    bool only4k = false;
    bool onlyArchive = false;
    std::optional<ChannelQuality> minQuality;

    bool isEmpty() const;
    // One for each of: 4K only, languages, a rating bound, a year bound, catch-up only, a minimum quality.
    int activeCount() const;

    bool allows(const QString& title, bool hasArchive = false, std::optional<double> rating = std::nullopt) const;
    // Name and catch-up; channels have no rating.
    bool allows(const Channel& channel) const;
    // Name and rating; films and series have no catch-up.
    bool allows(const Movie& movie) const;
    bool allows(const Series& series) const;

    bool operator==(const CatalogFilter&) const = default;

private:
    template <class TagsOf, class QualityOf>
    bool check(TagsOf tagsOf, QualityOf qualityOf, bool hasArchive, std::optional<double> rating) const;
};
