#pragma once

#include "catalog.h"

#include <string>

class JsonWriter;

// The JSON of get_vod_info and get_series_info for the generated catalogue: film details with
// movie_data, series with seasons (specials too) and episodes as an object keyed by season, a flat
// list or a list of lists, each with the duration of the media the panel really serves.
class DetailWriter
{
public:
    struct Options
    {
        bool asciiOnly = true;
        std::string episodesForm = "mixed";
        int filmSeconds = 60;
        int episodeSeconds = 45;
    };

    DetailWriter(const Catalog& catalog, Options options);

    std::string vodInfo(std::int64_t streamId) const;
    std::string seriesInfo(std::int64_t seriesId) const;

    // "01:32:05"
    static std::string clockText(int seconds);

private:
    void writeEpisode(JsonWriter& out, const Catalog::Series& owner, const Catalog::Episode& ep) const;

    const Catalog& m_catalog;
    Options m_options;
};
