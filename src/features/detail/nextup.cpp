/*
 * A single pass that notes the first episode it meets as the fallback and returns at the first
 * unfinished one.
 */
#include "nextup.h"

std::optional<Episode> NextUp::of(const SeriesDetail& detail, const PointOf& pointOf)
{
    std::optional<Episode> first;
    for (const qint64 season : detail.seasons()) {
        const QList<Episode>* episodes = detail.episodesOf(season);
        if (!episodes)
            continue;
        for (const Episode& episode : *episodes) {
            if (!first)
                first = episode;
            // A missing point counts as unwatched: with episodes 1 and 3 finished and 2 never
            // opened, 2 is returned.
            const std::optional<ResumePoint> point = pointOf(episode.id);
            if (!point || point->fraction() < ResumePoint::finishedFraction)
                return episode;
        }
    }
    return first;
}
