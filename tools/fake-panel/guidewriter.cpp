/*
 * Builds programme guides from a seeded random schedule and writes them as JSON listings or as one
 * XMLTV document. day() is the source for every form: shortEpg() and simpleDataTable() join the
 * days they need and pass them to write(), while xmltv() formats the same programmes itself. The
 * class stores no schedule; the forms agree because day() seeds its generator from the catalog
 * seed, the channel and the day. Days run from one local midnight to the next, which is not always
 * 24 hours.
 */
#include "guidewriter.h"

#include "catalognames.h"
#include "jsonwriter.h"
#include "panelclock.h"
#include "rng.h"

#include <array>
#include <ctime>

namespace {

constexpr std::int64_t daySeconds = 24 * 3600;
constexpr std::uint64_t guideStream = 20;

} // namespace

GuideWriter::GuideWriter(const Catalog& catalog, bool asciiOnly) : m_catalog(catalog), m_asciiOnly(asciiOnly)
{
}

std::string GuideWriter::base64(std::string_view data)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        // Each byte goes through unsigned char, or one of 0x80 and above would sign-extend over
        // the bits of its neighbours.
        const unsigned v = static_cast<unsigned char>(data[i]) << 16 |
                           static_cast<unsigned char>(data[i + 1]) << 8 |
                           static_cast<unsigned char>(data[i + 2]);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    // One or two bytes are left. A missing second byte leaves its bits zero and its character
    // becomes "=", so "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i < data.size()) {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size())
            v |= static_cast<unsigned char>(data[i + 1]) << 8;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += i + 1 < data.size() ? alphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<GuideWriter::Programme> GuideWriter::day(int channelIndex, std::int64_t midnight) const
{
    const Catalog::Channel channel = m_catalog.channel(channelIndex);
    const auto& titles = catalognames::programmes[static_cast<std::size_t>(channel.topic)];
    static constexpr std::array<int, 8> minutes{15, 30, 30, 45, 60, 60, 90, 120};
    // Channel * 100000 + day number keeps channels apart: channel 2 on day 20000 gives 220000. The
    // order of the draws below is part of the schedule, so adding or moving one changes the rest
    // of the day.
    Rng rng(m_catalog.seed(), guideStream,
            static_cast<std::uint64_t>(channelIndex) * 100000 +
                static_cast<std::uint64_t>(midnight / daySeconds));
    std::vector<Programme> out;
    // Aims three hours past the nominal next midnight and goes back to the start of that day, so a
    // day of 23 or 25 hours still ends at its real midnight.
    const std::int64_t next = panelclock::localMidnight(midnight + daySeconds + 3 * 3600);
    for (std::int64_t t = midnight; t < next;) {
        Programme p;
        p.start = t;
        // The last programme is cut at the day's end, so joined days have no gap or overlap: a 90
        // minute pick at 23:00 ends at midnight.
        p.end = std::min(next, t + 60 * static_cast<std::int64_t>(rng.pick(minutes)));
        p.title = std::string(rng.pick(titles));
        if (rng.chance(40))
            p.title += " (" + std::to_string(rng.between(1, 40)) + ")";
        p.description = p.title + ": " + std::string(rng.pick(catalognames::plotOpenings)) + " " +
                        std::string(rng.pick(catalognames::plotTurns));
        out.push_back(p);
        t = p.end;
    }
    return out;
}

std::string GuideWriter::write(int channelIndex, const std::vector<Programme>& programmes, bool table) const
{
    const Catalog::Channel channel = m_catalog.channel(channelIndex);
    const std::int64_t now = panelclock::epochSeconds();
    JsonWriter out(programmes.size() * 400 + 32, m_asciiOnly);
    out.beginObject().key("epg_listings").beginArray();
    for (const auto& p : programmes) {
        out.beginObject();
        // Distinct within one channel, whose programmes each start at a different minute: start
        // 6000 on channel 3 gives 100 + 3 = 103.
        out.str("id", std::to_string(p.start / 60 + channelIndex));
        out.str("epg_id", std::to_string(channel.topic + 1));
        out.str("title", base64(p.title)).str("lang", "");
        out.str("start", panelclock::localDateTime(p.start)).str("end", std::to_string(p.end));
        out.str("description", base64(p.description)).str("channel_id", channel.epgId);
        out.str("start_timestamp", std::to_string(p.start)).str("stop_timestamp", std::to_string(p.end));
        if (table) {
            // The end is exclusive, so at the moment one programme gives way to the next only the
            // new one is playing.
            out.num("now_playing", p.start <= now && now < p.end ? 1 : 0);
            // Archived means already over and begun within the last archiveDays * 24 hours; with 2
            // days, a programme that began 49 hours ago gets 0.
            const bool archived =
                channel.archiveDays > 0 && p.end <= now && p.start >= now - channel.archiveDays * daySeconds;
            out.num("has_archive", archived ? 1 : 0);
        } else {
            out.str("stop", panelclock::localDateTime(p.end));
        }
        out.endObject();
    }
    out.endArray().endObject();
    return out.take();
}

std::string GuideWriter::shortEpg(std::int64_t streamId, int limit) const
{
    const auto index = m_catalog.channelIndex(streamId);
    // An unknown stream and a channel with another epgForm both get a valid empty listing.
    if (!index || m_catalog.channel(*index).epgForm != 0)
        return R"({"epg_listings":[]})";
    const std::int64_t now = panelclock::epochSeconds();
    const std::int64_t today = panelclock::localMidnight(now);
    std::vector<Programme> all = day(*index, today);
    // Tomorrow is joined on so that a request late in the evening can still fill its limit.
    const auto tomorrow = day(*index, panelclock::localMidnight(today + daySeconds + 3 * 3600));
    all.insert(all.end(), tomorrow.begin(), tomorrow.end());
    std::vector<Programme> chosen;
    // The programmes are in time order without gaps, so the first one kept is the one on air; a
    // limit of 0 or less keeps none.
    for (const auto& p : all)
        if (p.end > now && static_cast<int>(chosen.size()) < limit)
            chosen.push_back(p);
    return write(*index, chosen, false);
}

std::string GuideWriter::simpleDataTable(std::int64_t streamId) const
{
    const auto index = m_catalog.channelIndex(streamId);
    if (!index || m_catalog.channel(*index).epgForm != 0)
        return R"({"epg_listings":[]})";
    const std::int64_t today = panelclock::localMidnight(panelclock::epochSeconds());
    std::vector<Programme> all;
    // Three hours before today's midnight falls in yesterday, whatever that day's length.
    for (const std::int64_t midnight : {panelclock::localMidnight(today - 3 * 3600), today,
                                        panelclock::localMidnight(today + daySeconds + 3 * 3600)}) {
        const auto programmes = day(*index, midnight);
        all.insert(all.end(), programmes.begin(), programmes.end());
    }
    return write(*index, all, true);
}

namespace {

std::string xmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Reads the source one character at a time, so the "&" of an entity just written is not
    // escaped again.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// "20260817115100 +0530": the instant in a zone that many minutes east of UTC.
std::string xmltvTime(std::int64_t epochSeconds, int offsetMinutes)
{
    // Shifts the instant and then formats it as UTC, so the digits show that zone's clock: 06:21
    // UTC with 330 reads 11:51 +0530, still the same moment.
    const std::time_t t = static_cast<std::time_t>(epochSeconds + offsetMinutes * 60);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[96];
    // The sign is written apart from the digits; dividing -330 itself would put a second minus in
    // the minutes.
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d %c%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, offsetMinutes < 0 ? '-' : '+',
                  magnitude / 60, magnitude % 60);
    return text;
}

} // namespace

std::string GuideWriter::xmltv(XmltvPart part) const
{
    static constexpr std::array<int, 5> offsets{0, 60, -300, 330, 480};
    const std::int64_t today = panelclock::localMidnight(panelclock::epochSeconds());
    const std::int64_t days[] = {panelclock::localMidnight(today - 3 * 3600), today,
                                 panelclock::localMidnight(today + daySeconds + 3 * 3600)};
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
                      "<tv generator-info-name=\"fake-panel\">\n";
    // Remembers index and id, so that all channel elements are written before the programmes and
    // both use the same id.
    std::vector<std::pair<int, std::string>> chosen;
    for (int i = 0; i < m_catalog.count(Catalog::Kind::Live); ++i) {
        const Catalog::Channel channel = m_catalog.channel(i);
        const bool guided = channel.epgForm == 0 && !channel.epgId.empty();
        // The guided part takes channels by their guide, the other two by index parity alone:
        // index 3 is skipped for even and kept for odd.
        if (part == XmltvPart::guided ? !guided : (i % 2 == 0) != (part == XmltvPart::even))
            continue;
        const std::string id = guided ? channel.epgId : "unlisted-" + std::to_string(channel.id) + ".fake";
        chosen.emplace_back(i, id);
        out += "  <channel id=\"" + xmlEscaped(id) + "\">\n    <display-name lang=\"en\">" +
               xmlEscaped(channel.name) + "</display-name>\n  </channel>\n";
    }
    for (const auto& [index, id] : chosen) {
        // Chosen by catalog index, so a channel has the same zone in every part that holds it:
        // index 8 gives 8 % 5 = 3, which is 330 minutes.
        const int offset = offsets[static_cast<std::size_t>(index) % offsets.size()];
        for (const std::int64_t midnight : days) {
            for (const Programme& p : day(index, midnight)) {
                out += "  <programme start=\"" + xmltvTime(p.start, offset) + "\" stop=\"" + xmltvTime(p.end, offset) +
                       "\" channel=\"" + xmlEscaped(id) + "\">\n    <title lang=\"en\">" + xmlEscaped(p.title) +
                       "</title>\n    <desc lang=\"en\">" + xmlEscaped(p.description) + "</desc>\n  </programme>\n";
            }
        }
    }
    out += "</tv>\n";
    return out;
}
