#pragma once

#include "catalog.h"

#include <cstdint>
#include <string>
#include <vector>

// Programme guides around the current time for the generated channels: a deterministic schedule per
// channel and day, written as get_short_epg and get_simple_data_table answers (titles and
// descriptions in Base64, start as local date text, end as epoch text, like real panels).
class GuideWriter
{
public:
    struct Programme
    {
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::string title;
        std::string description;
    };

    GuideWriter(const Catalog& catalog, bool asciiOnly);

    std::string shortEpg(std::int64_t streamId, int limit) const;
    std::string simpleDataTable(std::int64_t streamId) const;

    // The programmes of a channel on the local day starting at midnight.
    std::vector<Programme> day(int channelIndex, std::int64_t midnight) const;

    static std::string base64(std::string_view data);

private:
    std::string write(int channelIndex, const std::vector<Programme>& programmes, bool table) const;

    const Catalog& m_catalog;
    bool m_asciiOnly;
};
