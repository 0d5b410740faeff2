/*
 * Turns a generated catalogue into the JSON arrays that the listing actions answer with. Each
 * listing walks the catalogue by index, asks it for one item at a time and appends that item
 * straight to a JsonWriter, so no list of items is built up. The form numbers carried by an item
 * pick how a field is written: as text, as a number, empty, null or, for some fields, not at all.
 * The catalogue is held by reference and has to outlive the writer.
 */
#include "listingwriter.h"

#include "catalognames.h"
#include "jsonwriter.h"

#include <cmath>
#include <cstdio>

namespace {

// Gives the text form of a rating with one digit after the point, so 7 becomes "7.0".
std::string oneDecimal(double value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

// Joins the genre with the one two places further on in the same language's list, wrapping at the
// end: index 0 pairs with 2, and the last index with 1. Neither argument is checked, so both must
// be valid indexes into the name tables.
std::string ListingWriter::genreOf(int language, int genre)
{
    const auto& genres = catalognames::languages[static_cast<std::size_t>(language)].genres;
    return std::string(genres[static_cast<std::size_t>(genre)]) + " / " +
           std::string(genres[static_cast<std::size_t>((genre + 2) % catalognames::genreCount)]);
}

ListingWriter::ListingWriter(const Catalog& catalog, bool asciiOnly)
    : m_catalog(catalog), m_asciiOnly(asciiOnly)
{
}

// Writes both rating keys in one of six shapes. The five-based value is half the rating, rounded
// to one decimal: 7.4 * 5 = 37, and 37 / 10 gives 3.7. Forms 0 and 1 differ only in whether the
// rating is text or a number.
void ListingWriter::writeRating(JsonWriter& out, int form, double rating)
{
    switch (form) {
    case 0:
        out.str("rating", oneDecimal(rating)).dec("rating_5based", std::round(rating * 5.0) / 10.0);
        break;
    case 1:
        out.dec("rating", rating).dec("rating_5based", std::round(rating * 5.0) / 10.0);
        break;
    case 2:
        // Forms 2 and 3 stand for an unrated item: the rating passed in is ignored and the second
        // value is a plain 0.
        out.str("rating", "").num("rating_5based", 0);
        break;
    case 3:
        out.str("rating", "n/A").num("rating_5based", 0);
        break;
    case 4:
        // The two values disagree on purpose of the form: the text says "0" while the five-based
        // number still follows the real rating.
        out.str("rating", "0").dec("rating_5based", std::round(rating * 5.0) / 10.0);
        break;
    default:
        // Whole numbers only, each rounded on its own: 7.4 gives "7" and, from 3.7, 4.
        out.str("rating", std::to_string(static_cast<int>(std::lround(rating))))
            .num("rating_5based", static_cast<int>(std::lround(rating / 2.0)));
    }
}

std::string ListingWriter::categories(Catalog::Kind kind) const
{
    JsonWriter out(4096, m_asciiOnly);
    out.beginArray();
    for (const auto& c : m_catalog.categories(kind))
        out.beginObject()
            .str("category_id", c.id)
            .str("category_name", c.name)
            .num("parent_id", 0)
            .endObject();
    out.endArray();
    return out.take();
}

// Lists the channels of one category, or of the whole catalogue when categoryId is empty. A
// category without channels, or an unknown id, gives an empty array.
std::string ListingWriter::liveStreams(const std::string& categoryId) const
{
    const auto& categories = m_catalog.categories(Catalog::Kind::Live);
    const int n = m_catalog.count(Catalog::Kind::Live);
    // The reserve is an estimate of 400 bytes per channel, made for the full list even when a
    // filter will drop most of it.
    JsonWriter out(static_cast<std::size_t>(n) * 400 + 16, m_asciiOnly);
    out.beginArray();
    for (int i = 0; i < n; ++i) {
        const Catalog::Channel ch = m_catalog.channel(i);
        const std::string& category = categories[static_cast<std::size_t>(ch.category)].id;
        // A channel whose category is written as null belongs to no category for the filter, so it
        // shows up in the unfiltered list only.
        if (!categoryId.empty() && (ch.categoryNull || category != categoryId))
            continue;
        out.beginObject().num("num", ch.num).str("name", ch.name).str("stream_type", ch.streamType);
        if (ch.idAsText)
            out.str("stream_id", std::to_string(ch.id));
        else
            out.num("stream_id", ch.id);
        if (ch.iconForm == 0)
            out.str("stream_icon", m_catalog.imageUrl("logo", ch.id));
        else if (ch.iconForm == 1)
            out.str("stream_icon", "");
        else
            out.null("stream_icon");
        if (ch.epgForm == 0)
            out.str("epg_channel_id", ch.epgId);
        else if (ch.epgForm == 1)
            out.null("epg_channel_id");
        else
            out.str("epg_channel_id", "");
        out.str("added", std::to_string(ch.added));
        out.str("is_adult",
                categories[static_cast<std::size_t>(ch.category)].name.starts_with("Adult") ? "1" : "0");
        if (ch.categoryNull)
            out.null("category_id");
        else
            out.str("category_id", category);
        // Built from the channel's underlying category even when category_id above was null.
        // std::stoll throws on text that doesn't start with a number, so category ids must be
        // decimal.
        out.key("category_ids").beginArray().num(std::stoll(category)).endArray();
        if (ch.customSidNull)
            out.null("custom_sid");
        else
            out.str("custom_sid", "");
        out.num("tv_archive", ch.archiveDays > 0 ? 1 : 0).str("direct_source", "");
        // The text form applies only to channels that have an archive; without one the duration is
        // the number 0, matching tv_archive.
        if (ch.archiveDays > 0 && ch.archiveDaysAsText)
            out.str("tv_archive_duration", std::to_string(ch.archiveDays));
        else
            out.num("tv_archive_duration", ch.archiveDays);
        out.endObject();
    }
    out.endArray();
    return out.take();
}

// Works like liveStreams, but a film always has a category, so the filter compares ids alone.
std::string ListingWriter::vodStreams(const std::string& categoryId) const
{
    const auto& categories = m_catalog.categories(Catalog::Kind::Vod);
    const int n = m_catalog.count(Catalog::Kind::Vod);
    JsonWriter out(static_cast<std::size_t>(n) * 420 + 16, m_asciiOnly);
    out.beginArray();
    for (int i = 0; i < n; ++i) {
        const Catalog::Film f = m_catalog.film(i);
        const std::string& category = categories[static_cast<std::size_t>(f.category)].id;
        if (!categoryId.empty() && category != categoryId)
            continue;
        out.beginObject().num("num", f.num).str("name", f.name).str("title", f.title);
        out.str("year", std::to_string(f.year)).str("stream_type", "movie");
        if (f.idAsText)
            out.str("stream_id", std::to_string(f.id));
        else
            out.num("stream_id", f.id);
        if (f.iconForm == 0)
            out.str("stream_icon", m_catalog.imageUrl("poster", f.id));
        else if (f.iconForm == 1)
            out.str("stream_icon", "");
        else
            out.null("stream_icon");
        writeRating(out, f.ratingForm, f.rating);
        // Any form other than 0 and 1 leaves the "added" key out altogether.
        if (f.addedForm == 0)
            out.str("added", std::to_string(f.added));
        else if (f.addedForm == 1)
            out.str("added", "");
        out.str("is_adult",
                categories[static_cast<std::size_t>(f.category)].name.starts_with("Adult") ? "1" : "0");
        out.str("category_id", category);
        out.key("category_ids").beginArray().num(std::stoll(category)).endArray();
        out.str("container_extension", f.extension).str("custom_sid", "").str("direct_source", "");
        out.endObject();
    }
    out.endArray();
    return out.take();
}

// Same walk and filter as the film list, with series_id always a number and stream_type always
// null.
std::string ListingWriter::series(const std::string& categoryId) const
{
    const auto& categories = m_catalog.categories(Catalog::Kind::Series);
    const int n = m_catalog.count(Catalog::Kind::Series);
    JsonWriter out(static_cast<std::size_t>(n) * 900 + 16, m_asciiOnly);
    out.beginArray();
    for (int i = 0; i < n; ++i) {
        const Catalog::Series s = m_catalog.series(i);
        const std::string& category = categories[static_cast<std::size_t>(s.category)].id;
        if (!categoryId.empty() && category != categoryId)
            continue;
        out.beginObject().num("num", s.num).str("name", s.name).str("title", s.title);
        out.str("year", std::to_string(s.year)).null("stream_type").num("series_id", s.id);
        out.str("cover", m_catalog.imageUrl("cover", s.id));
        out.str("plot", s.plot).str("cast", s.cast).str("director", s.director);
        out.str("genre", s.genreBlank ? std::string() : genreOf(s.language, s.genre));
        // Both parts come out with two digits: the month is 01 to 09 and the day 10 to 19. For num
        // 12, 12 % 9 + 1 = 4 and 12 % 10 = 2, which gives "-04-12" after the year.
        out.str("releaseDate", std::to_string(s.year) + "-0" + std::to_string(s.num % 9 + 1) + "-1" +
                                   std::to_string(s.num % 10));
        // As with a film's "added", other forms omit the key.
        if (s.modifiedForm == 0)
            out.str("last_modified", std::to_string(s.lastModified));
        else if (s.modifiedForm == 1)
            out.str("last_modified", "");
        writeRating(out, s.ratingForm, s.rating);
        // One key takes four JSON shapes: an array with one address, an empty array, null, or an
        // empty string.
        switch (s.backdropForm) {
        case 0:
            out.key("backdrop_path").beginArray().str(m_catalog.imageUrl("series-backdrop", s.id)).endArray();
            break;
        case 1:
            out.key("backdrop_path").beginArray().endArray();
            break;
        case 2:
            out.null("backdrop_path");
            break;
        default:
            out.str("backdrop_path", "");
        }
        out.str("youtube_trailer", "").str("episode_run_time", "45").str("category_id", category);
        out.key("category_ids").beginArray().num(std::stoll(category)).endArray();
        out.endObject();
    }
    out.endArray();
    return out.take();
}
