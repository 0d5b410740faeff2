#pragma once

#include "core/json/json.h"

#include <QString>
#include <optional>

// One episode of a series detail answer. Not cached: details are read afresh each time.
struct Episode
{
    QString id;
    QString title;
    qint64 season = 0;
    qint64 episodeNum = 0;
    std::optional<QString> containerExtension;
    std::optional<QString> plot;
    std::optional<QString> image;

    // Nothing without an id; `fallbackSeason` when the element names no season of its own.
    static std::optional<Episode> fromJson(const Json& json, qint64 fallbackSeason);

    // "S01E05": season and episode with at least two digits each.
    QString label() const;

    bool operator==(const Episode&) const = default;
};
