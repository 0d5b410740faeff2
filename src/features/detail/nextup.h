#pragma once

#include "data/models/episode.h"
#include "data/models/resumepoint.h"
#include "data/models/seriesdetail.h"

#include <QString>
#include <functional>
#include <optional>

// The episode a series page offers to play: the first, season by season (specials first), that was
// not watched to the end; when every one was, the very first again.
class NextUp
{
public:
    // The stored resume point of an episode id, if any.
    using PointOf = std::function<std::optional<ResumePoint>(const QString& episodeId)>;

    static std::optional<Episode> of(const SeriesDetail& detail, const PointOf& pointOf);
};
