/*
 * Looks up a film or series by id in the catalogue and writes its details as one JSON text.
 * Optional fields and value shapes vary by remainders of num, id or index and by form fields on
 * the catalogue entries, so a given entry keeps its shape from one request to the next. Durations
 * come from the options, not from the entry. Both series and film output share their genre and
 * rating code with ListingWriter, and seriesInfo calls writeEpisode for all three episode layouts.
 */
#include "detailwriter.h"

#include "jsonwriter.h"
#include "listingwriter.h"

#include <cstdio>

DetailWriter::DetailWriter(const Catalog& catalog, Options options)
    : m_catalog(catalog), m_options(std::move(options))
{
}

std::string DetailWriter::clockText(int seconds)
{
    char text[32];
    // 5525 seconds give 1 hour, 92 % 60 = 32 minutes and 5 seconds. Hours are not wrapped at 24,
    // so 90000 gives 25:00:00.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string DetailWriter::vodInfo(std::int64_t streamId) const
{
    const auto index = m_catalog.filmIndex(streamId);
    // An unknown film still gets an object, with an empty list as info and no movie_data.
    if (!index)
        return R"({"info":[]})";
    const Catalog::Film f = m_catalog.film(*index);
    // The film's category is a position in the list of film categories; the id sent to clients is
    // looked up there.
    const std::string category =
        m_catalog.categories(Catalog::Kind::Vod)[static_cast<std::size_t>(f.category)].id;
    const std::string poster = m_catalog.imageUrl("poster", f.id);
    // The month runs from 1 to 9, so the fixed 0 before it keeps two digits. A num of 20 gives 20
    // % 9 + 1 = 3, thus -03-15.
    const std::string released = std::to_string(f.year) + "-0" + std::to_string(f.num % 9 + 1) + "-15";
    JsonWriter out(4096, m_options.asciiOnly);
    out.beginObject().key("info").beginObject();
    // For ids of zero or more this stays within six digits, from 100000 to 999999.
    out.str("kinopoisk_url", "").num("tmdb_id", 100000 + f.id % 900000);
    out.str("name", f.name).str("o_name", f.title);
    out.str("cover_big", poster).str("movie_image", poster);
    out.str("releasedate", released).str("release_date", released);
    // Rounds up to whole minutes: 60 seconds give 1 and 61 give 2, so a short film never shows 0.
    out.num("episode_run_time", (m_options.filmSeconds + 59) / 60).str("youtube_trailer", "");
    out.str("director", f.director).str("actors", f.cast).str("cast", f.cast);
    // Some panels only send "description", some only "plot".
    if (f.num % 4 != 1)
        out.str("description", f.plot);
    // Remainder 1 has only plot, remainder 2 only description, and the others have both, so the
    // text is never missing entirely.
    if (f.num % 4 != 2)
        out.str("plot", f.plot);
    out.str("age", "").str("mpaa_rating", "").num("rating_count_kinopoisk", 0).str("country", "");
    out.str("genre", ListingWriter::genreOf(f.language, f.genre));
    // Now and then a film has no backdrop, so pages without one are seen too.
    if (f.num % 6 == 5)
        out.key("backdrop_path").beginArray().endArray();
    else
        out.key("backdrop_path").beginArray().str(m_catalog.imageUrl("film-backdrop", f.id)).endArray();
    // Films with remainder 3 leave the number out, and a client must fall back on the duration
    // text written next.
    if (f.num % 5 != 3)
        out.num("duration_secs", m_options.filmSeconds);
    out.str("duration", clockText(m_options.filmSeconds));
    out.key("video").beginObject().str("codec_name", "h264").num("width", 426).num("height", 240).endObject();
    out.key("audio").beginObject().str("codec_name", "aac").num("channels", 2).endObject();
    out.num("bitrate", 300);
    ListingWriter::writeRating(out, f.ratingForm, f.rating);
    out.endObject();
    out.key("movie_data").beginObject();
    out.num("stream_id", f.id).str("name", f.name).str("title", f.title).str("year", std::to_string(f.year));
    out.str("added", std::to_string(f.added)).str("category_id", category);
    // The same category goes out as text above and as a number here. The id must start with
    // digits, or stoll throws.
    out.key("category_ids").beginArray().num(std::stoll(category)).endArray();
    out.str("container_extension", f.extension).str("custom_sid", "").str("direct_source", "");
    out.endObject().endObject();
    return out.take();
}

void DetailWriter::writeEpisode(JsonWriter& out, const Catalog::Series& owner,
                                const Catalog::Episode& ep) const
{
    out.beginObject();
    // The id and the episode number choose text or number separately, so one episode can mix both.
    if (ep.idAsText)
        out.str("id", std::to_string(ep.id));
    else
        out.num("id", ep.id);
    if (ep.numberAsText)
        out.str("episode_num", std::to_string(ep.number));
    else
        out.num("episode_num", ep.number);
    out.str("title", ep.title).str("container_extension", ep.extension);
    // Now and then a panel sends an empty list where the episode's info object belongs.
    if (ep.id % 20 == 7) {
        // Ids such as 1007 and 1027 land here and lose duration, plot and image. The season stays
        // readable because it is written again outside info.
        out.key("info").beginArray().endArray();
    } else {
        out.key("info").beginObject();
        out.num("tmdb_id", 5000000 + ep.id % 1000000);
        // The last digit of the number keeps the day between 10 and 19: episode 12 gives -03-12
        // and episode 20 gives -03-10.
        out.str("release_date", std::to_string(owner.year) + "-03-1" + std::to_string(ep.number % 10));
        out.str("plot", owner.title + ", episode " + std::to_string(ep.number) + ": " + owner.plot);
        out.num("duration_secs", m_options.episodeSeconds)
            .str("duration", clockText(m_options.episodeSeconds));
        out.str("movie_image", m_catalog.imageUrl("still", ep.id));
        out.num("bitrate", 300).num("rating", 7).num("season", ep.season);
        out.str("cover_big", m_catalog.imageUrl("still", ep.id));
        out.endObject();
    }
    out.key("subtitles").beginArray().endArray();
    out.str("custom_sid", "").str("added", std::to_string(ep.added)).num("season", ep.season);
    out.str("direct_source", "");
    out.endObject();
}

std::string DetailWriter::seriesInfo(std::int64_t seriesId) const
{
    const auto index = m_catalog.seriesIndex(seriesId);
    // An unknown series gives a bare list, unlike the object an unknown film gets.
    if (!index)
        return "[]";
    const Catalog::Series s = m_catalog.series(*index);
    const auto seasons = m_catalog.seasons(*index);
    const std::string category =
        m_catalog.categories(Catalog::Kind::Series)[static_cast<std::size_t>(s.category)].id;
    const std::string cover = m_catalog.imageUrl("cover", s.id);
    // Copied because mixed is settled for each series: indexes 4, 9 and 14 get a flat list, the
    // others an object.
    std::string form = m_options.episodesForm;
    if (form == "mixed")
        form = *index % 5 == 4 ? "list" : "object";

    JsonWriter out(16384, m_options.asciiOnly);
    out.beginObject().key("seasons").beginArray();
    for (const auto& season : seasons) {
        // Each season airs one year after the one before. For a series from 2015, season 3 gets
        // 2018, while the specials, season 0, keep 2015.
        out.beginObject().str("air_date", std::to_string(s.year + season.number) + "-01-10");
        out.num("episode_count", static_cast<std::int64_t>(season.episodes.size()));
        // Series 1234 with season 2 gives 123402. These ids stay distinct as long as season
        // numbers are below 100.
        out.num("id", s.id * 100 + season.number);
        out.str("name", season.number == 0 ? "Specials" : "Season " + std::to_string(season.number));
        out.str("overview", "").num("season_number", season.number).num("vote_average", 0);
        out.str("cover", cover).str("cover_big", cover).endObject();
    }
    out.endArray();
    out.key("info").beginObject();
    out.str("name", s.name).str("title", s.title).str("year", std::to_string(s.year)).str("cover", cover);
    out.str("plot", s.plot).str("cast", s.cast).str("director", s.director);
    out.str("genre", ListingWriter::genreOf(s.language, s.genre));
    out.str("release_date", std::to_string(s.year) + "-02-24")
        .str("releaseDate", std::to_string(s.year) + "-02-24");
    out.str("last_modified", std::to_string(s.lastModified));
    ListingWriter::writeRating(out, s.ratingForm, s.rating);
    // The same backdrop, or lack of one, as the series listing gives.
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
    // Any other form sends empty text where a list is expected.
    default:
        out.str("backdrop_path", "");
    }
    // Rounded up like the film's run time, but sent as text: 45 seconds give "1".
    out.str("youtube_trailer", "")
        .str("episode_run_time", std::to_string((m_options.episodeSeconds + 59) / 60));
    out.str("category_id", category);
    out.key("category_ids").beginArray().num(std::stoll(category)).endArray();
    out.num("series_id", s.id);
    out.endObject();

    out.key("episodes");
    if (form == "object") {
        // Specials last, as keys in the order the panel stored them.
        out.beginObject();
        // The first pass writes the numbered seasons and the second only season 0, so stored
        // seasons 0, 1, 2 come out with keys 1, 2, 0.
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& season : seasons) {
                if ((season.number == 0) != (pass == 1))
                    continue;
                out.key(std::to_string(season.number)).beginArray();
                for (const auto& ep : season.episodes)
                    writeEpisode(out, s, ep);
                out.endArray();
            }
        out.endObject();
    } else if (form == "nested") {
        // The inner lists carry no season key, so a reader must take the season from the episodes.
        // A season without episodes still gives an empty list, which keeps the positions aligned
        // with the seasons array.
        out.beginArray();
        for (const auto& season : seasons) {
            out.beginArray();
            for (const auto& ep : season.episodes)
                writeEpisode(out, s, ep);
            out.endArray();
        }
        out.endArray();
    } else {
        // Takes the list form and also any form name not tested above. Here specials keep their
        // stored place.
        out.beginArray();
        for (const auto& season : seasons)
            for (const auto& ep : season.episodes)
                writeEpisode(out, s, ep);
        out.endArray();
    }
    out.endObject();
    return out.take();
}
