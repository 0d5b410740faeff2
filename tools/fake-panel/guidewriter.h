#pragma once

#include "catalog.h"

#include <cstdint>
#include <string>
#include <vector>

// Programme guides around the current time for the generated channels: a deterministic schedule per
// channel and day, written as get_short_epg and get_simple_data_table answers (titles and
// descriptions in Base64, start as local date text, end as epoch text, like real panels) and as
// XMLTV documents.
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

    // Which channels an XMLTV document holds: those with a guide id (what the short guides answer
    // for, the panel's xmltv.php), or for playlists every other channel from the first or second,
    // those without a guide id included under a made-up id, so only their name can match them.
    enum class XmltvPart { guided, even, odd };
    // Yesterday, today and tomorrow of the chosen channels, the same schedule the short guides give,
    // with each channel's times written in one of several zone offsets.
    std::string xmltv(XmltvPart part) const;

private:
    std::string write(int channelIndex, const std::vector<Programme>& programmes, bool table) const;

    const Catalog& m_catalog;
    bool m_asciiOnly;
};
