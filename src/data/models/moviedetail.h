#pragma once

#include "core/json/json.h"
#include "data/models/movie.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The film detail answer: the film itself plus what only the detail page shows. Not cached.
struct MovieDetail
{
    Movie movie;
    std::optional<QString> plot;
    QStringList cast;
    std::optional<QString> director;
    QStringList genres;
    std::optional<QDateTime> releaseDate;
    std::optional<qint64> durationSecs;
    std::optional<QString> backdrop;

    // Nothing when the film cannot be read from `info` merged with `movie_data`.
    static std::optional<MovieDetail> fromJson(const Json& answer);

    bool operator==(const MovieDetail&) const = default;
};
