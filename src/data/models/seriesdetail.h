#pragma once

#include "core/json/json.h"
#include "data/models/episode.h"
#include "data/models/series.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One season of a series detail: its number and its episodes in episode order.
struct Season
{
    qint64 number = 0;
    QList<Episode> episodes;

    bool operator==(const Season&) const = default;
};

// The series detail answer: the series with its plot, the seasons with their episodes, credits. Not cached.
struct SeriesDetail
{
    Series series;
    // Seasons in the order the answer gave them.
    QList<Season> episodes;
    QStringList cast;
    std::optional<QString> director;
    QStringList genres;
    std::optional<QString> backdrop;

    // Always a record: a series without a readable name is called by `info.name` or "Series".
    static SeriesDetail fromJson(const Json& answer, const QString& seriesId);

    // Season numbers, lowest first.
    QList<qint64> seasons() const;
    qsizetype episodeCount() const;
    const QList<Episode>* episodesOf(qint64 season) const;

    bool operator==(const SeriesDetail&) const = default;
};
