/*
 * Computes every channel, film, series and episode anew from the seed and the item's index; only
 * the categories are built once, in the constructor, and kept. Each item draws from its own Rng,
 * chosen by seed, stream number and index, so items can be asked for in any order and come out the
 * same. Within one item the order of draws is part of the result: a draw put in the middle changes
 * all that follow it. Ids are a base plus the index, which lets the lookups get from an id back to
 * an item by subtraction.
 */
#include "catalog.h"

#include "catalognames.h"
#include "rng.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace names = catalognames;

namespace {

// Channel ids stay below the first film id for up to 999000 channels. Series ids start at 1 and
// overlap both ranges as numbers, so an id means something only together with its kind.
constexpr std::int64_t firstChannelId = 1001;
constexpr std::int64_t firstFilmId = 1000001;
constexpr std::int64_t firstSeriesId = 1;
constexpr std::int64_t firstEpisodeId = 50000000;
// Each series owns a block of 100 episode ids. Its seasons hold at most 3 + 4 * 8 = 35 episodes; a
// change there must keep the total within the block, or ids would run into the next series.
constexpr std::int64_t episodesPerSeries = 100;
// Times of adding are this plus a draw below 200000000, so they do not depend on the clock.
constexpr std::int64_t addedBase = 1500000000;

// Numbers that keep the random sequences of one index apart. Categories takes 10 to 12, one for
// each kind, and the text helpers add 100, 200 or 300, with 50 more for directors: the title of a
// film uses 102, its cast 202, its director 252 and its plot 302. A new value must miss all of
// these, or two properties would draw the same sequence.
enum Stream : std::uint64_t
{
    Categories = 10,
    Channels = 1,
    Films = 2,
    SeriesItems = 3,
    Seasons = 4
};

std::string upper(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because toupper is undefined for negative values. It works
    // byte by byte, so in the C locale accented UTF-8 letters stay as they are: "Actualités"
    // becomes "ACTUALITéS".
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Counts from 0 for "II" to 3 for "V"; n must not be negative, as the remainder would then be
// negative too.
const char* roman(int n)
{
    static const char* numerals[] = {"II", "III", "IV", "V"};
    return numerals[n % 4];
}

// Ratings come as "6.8", 7.2, "", "n/A", "0" (with rating_5based set) or "8".
int ratingForm(Rng& rng)
{
    // One roll against rising limits gives the forms 0 to 5 shares of 55, 15, 10, 3, 7 and 10 in a
    // hundred; a roll of 82 is form 3.
    const int roll = rng.below(100);
    return roll < 55 ? 0 : roll < 70 ? 1 : roll < 80 ? 2 : roll < 83 ? 3 : roll < 90 ? 4 : 5;
}

} // namespace

Catalog::Catalog(std::uint64_t seed, Sizes sizes, std::string origin)
    : m_seed(seed), m_sizes(sizes), m_origin(std::move(origin))
{
    // At least one category of each kind is made even for a size of 0, because every item looks
    // its category up in these lists. makeCategory reads m_sizes, which the initialiser list has
    // already set.
    for (int c = 0; c < std::max(1, sizes.liveCategories); ++c)
        m_live.push_back(makeCategory(Kind::Live, c));
    for (int c = 0; c < std::max(1, sizes.vodCategories); ++c)
        m_vod.push_back(makeCategory(Kind::Vod, c));
    for (int c = 0; c < std::max(1, sizes.seriesCategories); ++c)
        m_series.push_back(makeCategory(Kind::Series, c));
}

Catalog::Category Catalog::makeCategory(Kind kind, int index) const
{
    const auto& counts = m_sizes;
    const int count = kind == Kind::Live  ? counts.liveCategories
                      : kind == Kind::Vod ? counts.vodCategories
                                          : counts.seriesCategories;
    const int idBase = kind == Kind::Live ? 1 : kind == Kind::Vod ? 2001 : 4001;
    Category c;
    c.id = std::to_string(idBase + index);
    // Languages take turns, so index 10 is back at the first one.
    c.language = index % static_cast<int>(names::languages.size());
    const auto& language = names::languages[static_cast<std::size_t>(c.language)];
    if (kind == Kind::Live) {
        // The index / 10 step, matching the ten languages, moves a language to another topic on
        // each round: English gets topic 0 at index 0, (1 + 30) % 7 = 3 at index 10 and 6 at index
        // 20. The first 70 live categories thus pair each language with each topic once.
        c.topic = (index / 10 + index * 3) % names::topicCount;
        c.name =
            std::string(language.prefix) + std::string(language.topics[static_cast<std::size_t>(c.topic)]);
    } else {
        c.topic = (index / 10 + index * 5) % names::genreCount;
        c.name =
            std::string(language.prefix) + std::string(language.genres[static_cast<std::size_t>(c.topic)]);
    }
    const int distinct = static_cast<int>(names::languages.size()) *
                         (kind == Kind::Live ? names::topicCount : names::genreCount);
    // Names past the number of pairs get a counter: live index 70 is "EN - News" again and becomes
    // "EN - News 2".
    if (index >= distinct)
        c.name += " " + std::to_string(index / distinct + 1);
    // A few categories every panel has, at the end of the list.
    if (count >= 6 && index == count - 1) {
        c.name = kind == Kind::Live ? "Adult 18+" : "Adult 18+ | VOD";
    } else if (kind == Kind::Live && count >= 8 && index == count - 2) {
        c.name = "4K | UHD";
    } else if (kind == Kind::Live && count >= 10 && index == count - 3) {
        c.name = "PPV / Events";
        // Topic 1 is sport, so the channels of this category get sports names.
        c.topic = 1;
    }
    return c;
}

// Spreads items over the categories in runs of neighbours: with 1000 channels in 20 categories,
// index 499 goes to 499 * 20 / 1000 = 9. When chance(10) hits, an item goes to a random category
// instead. The index must be below count to stay in range; the product is taken in 64 bits so
// large catalogues do not overflow, and max keeps a count of 0 from dividing by zero.
int Catalog::categoryFor(Kind kind, int index, int count) const
{
    const int categories = static_cast<int>(this->categories(kind).size());
    Rng rng(m_seed, Categories + static_cast<std::uint64_t>(kind), static_cast<std::uint64_t>(index));
    if (rng.chance(10))
        return rng.below(categories);
    return static_cast<int>(static_cast<std::int64_t>(index) * categories / std::max(1, count));
}

const std::vector<Catalog::Category>& Catalog::categories(Kind kind) const
{
    return kind == Kind::Live ? m_live : kind == Kind::Vod ? m_vod : m_series;
}

// The configured size, which may be 0 although categories() still has one entry.
int Catalog::count(Kind kind) const
{
    return kind == Kind::Live ? m_sizes.live : kind == Kind::Vod ? m_sizes.vod : m_sizes.series;
}

// The index is not checked here; for ids from outside, channelIndex does that first.
Catalog::Channel Catalog::channel(int index) const
{
    Rng rng(m_seed, Channels, static_cast<std::uint64_t>(index));
    Channel ch;
    ch.id = firstChannelId + index;
    ch.num = index + 1;
    ch.category = categoryFor(Kind::Live, index, m_sizes.live);
    const Category& category = m_live[static_cast<std::size_t>(ch.category)];
    const auto& language = names::languages[static_cast<std::size_t>(category.language)];
    ch.topic = category.topic;
    ch.idAsText = rng.chance(10);
    ch.added = addedBase + static_cast<std::int64_t>(rng.below(200000000));
    ch.customSidNull = rng.chance(30);
    // The first channel is never a heading. A heading returns early, so its streamType stays
    // "live", its epgId is empty and it has no archive.
    if (index > 0 && rng.chance(2)) {
        // Panels put heading rows between groups of channels; they are channels too.
        ch.name = rng.chance(50) ? "##### " + upper(category.name) + " #####"
                                 : "=======> " + category.name + " <=======";
        ch.epgForm = 1;
        ch.iconForm = 1;
        return ch;
    }
    const int roll = rng.below(100);
    ch.streamType = roll < 96 ? "live" : roll < 98 ? "radio_streams" : "created_live";
    ch.categoryNull = rng.chance(1);
    const std::string_view brand = rng.pick(names::brands);
    const std::string_view topic = language.topics[static_cast<std::size_t>(ch.topic)];
    // Of a hundred channels about 85 carry the language's own prefix, 10 none and 5 the form "|EN|
    // ".
    const int prefixStyle = rng.below(100);
    const std::string prefix = prefixStyle < 85   ? std::string(language.prefix)
                               : prefixStyle < 95 ? std::string()
                                                  : "|" + std::string(language.code) + "| ";
    ch.name = prefix + std::string(brand) + " " + std::string(topic);
    if (rng.chance(40))
        ch.name += " " + std::to_string(rng.between(1, 5));
    ch.name += std::string(rng.pick(names::qualities));
    const int epgRoll = rng.below(100);
    ch.epgForm = epgRoll < 65 ? 0 : epgRoll < 95 ? 1 : 2;
    // Brand Nova, topic 1, index 100 in English gives "nova13.en", as 100 % 97 is 3. The id is
    // filled in even when epgForm says null or empty, and two channels can share one.
    ch.epgId =
        lower(brand) + std::to_string(ch.topic) + std::to_string(index % 97) + "." + lower(language.code);
    if (rng.chance(20)) {
        ch.archiveDays = rng.between(1, 7);
        ch.archiveDaysAsText = rng.chance(50);
    }
    const int iconRoll = rng.below(100);
    ch.iconForm = iconRoll < 85 ? 0 : iconRoll < 93 ? 1 : 2;
    return ch;
}

// Uses its own sequence, so the caller's draws are not shifted. Films and series share this code
// and differ by stream; an English result is "The Silent Harbor" or, with a numeral, "The Silent
// Harbor III".
std::string Catalog::filmTitle(std::uint64_t stream, int index, int language) const
{
    Rng rng(m_seed, stream + 100, static_cast<std::uint64_t>(index));
    const auto& words = names::languages[static_cast<std::size_t>(language)];
    std::string title =
        std::string(rng.pick(words.titleStarts)) + " " + std::string(rng.pick(words.titleEnds));
    if (rng.chance(20))
        title += std::string(" ") + roman(rng.below(4));
    return title;
}

// Joins howMany names with ", ". First and last names are drawn separately and repeats are not
// filtered out.
std::string Catalog::people(std::uint64_t stream, int index, int howMany) const
{
    Rng rng(m_seed, stream + 200, static_cast<std::uint64_t>(index));
    std::string out;
    for (int k = 0; k < howMany; ++k) {
        if (k)
            out += ", ";
        out += std::string(rng.pick(names::firstNames)) + " " + std::string(rng.pick(names::lastNames));
    }
    return out;
}

std::string Catalog::plot(std::uint64_t stream, int index) const
{
    Rng rng(m_seed, stream + 300, static_cast<std::uint64_t>(index));
    return std::string(rng.pick(names::plotOpenings)) + " " + std::string(rng.pick(names::plotTurns));
}

Catalog::Film Catalog::film(int index) const
{
    Rng rng(m_seed, Films, static_cast<std::uint64_t>(index));
    Film f;
    f.id = firstFilmId + index;
    f.num = index + 1;
    f.category = categoryFor(Kind::Vod, index, m_sizes.vod);
    const Category& category = m_vod[static_cast<std::size_t>(f.category)];
    f.language = category.language;
    f.genre = category.topic;
    const auto& language = names::languages[static_cast<std::size_t>(f.language)];
    f.idAsText = rng.chance(10);
    f.title = filmTitle(Films, index, f.language);
    f.year = rng.between(1955, 2024);
    const std::string year = std::to_string(f.year);
    const std::string prefix(language.prefix);
    const int form = rng.below(100);
    // The same title can come out as "EN - Last Light (1999)", "EN - Last Light - 1999", "Last
    // Light (1999)" or "EN - Last Light"; f.title keeps the bare form.
    f.name = form < 60   ? prefix + f.title + " (" + year + ")"
             : form < 75 ? prefix + f.title + " - " + year
             : form < 90 ? f.title + " (" + year + ")"
                         : prefix + f.title;
    if (rng.chance(25))
        f.name += rng.pick(std::array<std::string_view, 5>{" 4K", " ᴴᴰ", " FHD", " [MULTI-SUB]", " ᵁᴴᴰ"});
    f.ratingForm = ratingForm(rng);
    f.rating = static_cast<double>(rng.between(30, 92)) / 10.0;
    const int ext = rng.below(100);
    f.extension = ext < 70 ? "mp4" : ext < 95 ? "mkv" : "avi";
    f.added = addedBase + static_cast<std::int64_t>(rng.below(200000000));
    const int iconRoll = rng.below(100);
    f.iconForm = iconRoll < 90 ? 0 : iconRoll < 96 ? 1 : 2;
    // Drawn after everything else, so the rest of an item stays what it was before undated ones.
    const int dateRoll = rng.below(100);
    f.addedForm = dateRoll < 92 ? 0 : dateRoll < 96 ? 1 : 2;
    f.plot = plot(Films, index);
    f.cast = people(Films, index, 4);
    // The added 50 selects another sequence. With plain Films the director would always be the
    // first name of the cast.
    f.director = people(Films + 50, index, 1);
    return f;
}

Catalog::Series Catalog::series(int index) const
{
    Rng rng(m_seed, SeriesItems, static_cast<std::uint64_t>(index));
    Series s;
    s.id = firstSeriesId + index;
    s.num = index + 1;
    s.category = categoryFor(Kind::Series, index, m_sizes.series);
    const Category& category = m_series[static_cast<std::size_t>(s.category)];
    s.language = category.language;
    s.genre = category.topic;
    const auto& language = names::languages[static_cast<std::size_t>(s.language)];
    s.title = filmTitle(SeriesItems, index, s.language);
    s.year = rng.between(1990, 2024);
    const int form = rng.below(100);
    s.name = form < 50   ? std::string(language.prefix) + s.title + " (" + std::to_string(s.year) + ")"
             : form < 85 ? std::string(language.prefix) + s.title
                         : s.title;
    s.ratingForm = ratingForm(rng);
    s.rating = static_cast<double>(rng.between(40, 95)) / 10.0;
    s.lastModified = addedBase + static_cast<std::int64_t>(rng.below(200000000));
    const int backdrop = rng.below(100);
    s.backdropForm = backdrop < 50 ? 0 : backdrop < 70 ? 1 : backdrop < 90 ? 2 : 3;
    s.plot = plot(SeriesItems, index);
    s.cast = people(SeriesItems, index, 5);
    // An empty director is one of the cases a series can have; the name itself comes from a
    // separate sequence, so only the chance is drawn from this one.
    s.director = rng.chance(60) ? people(SeriesItems + 50, index, 1) : std::string();
    // Drawn last, so the rest of a series stays what it was before undated ones.
    const int dateRoll = rng.below(100);
    s.modifiedForm = dateRoll < 90 ? 0 : dateRoll < 95 ? 1 : 2;
    // The last draw of this sequence; a further one belongs below it to leave existing series
    // unchanged.
    s.genreBlank = rng.below(100) < 10;
    return s;
}

// Builds all seasons in one pass from a single sequence, so one episode cannot be made without
// those before it. The series is built as well, for its title and lastModified.
std::vector<Catalog::Season> Catalog::seasons(int seriesIndex) const
{
    Rng rng(m_seed, Seasons, static_cast<std::uint64_t>(seriesIndex));
    const Series owner = series(seriesIndex);
    const int regular = rng.between(1, 4);
    const bool specials = rng.chance(25);
    std::vector<Season> out;
    std::int64_t running = 0;
    // Specials are season 0 and come first, so they also take the first ids.
    for (int s = specials ? 0 : 1; s <= regular; ++s) {
        Season season;
        season.number = s;
        const int episodes = s == 0 ? rng.between(1, 3) : rng.between(2, 8);
        for (int e = 1; e <= episodes; ++e) {
            Episode ep;
            // running goes on across seasons, which keeps ids unique within the series: the one at
            // index 2 starts at 50000200.
            ep.id = firstEpisodeId + static_cast<std::int64_t>(seriesIndex) * episodesPerSeries + running++;
            ep.idAsText = rng.chance(80);
            ep.season = s;
            ep.number = e;
            ep.numberAsText = rng.chance(60);
            const std::string word(rng.pick(names::episodeWords));
            char code[16];
            std::snprintf(code, sizeof code, "S%02dE%02d", s, e);
            const int titleForm = rng.below(100);
            ep.title = titleForm < 60   ? owner.title + " - " + code + " - " + word
                       : titleForm < 85 ? word
                                        : "";
            ep.extension = rng.chance(80) ? "mp4" : "mkv";
            // Counted back from the series' change time, so no episode is newer than its series.
            ep.added = owner.lastModified - rng.below(3000000);
            season.episodes.push_back(ep);
        }
        out.push_back(season);
    }
    return out;
}

std::optional<int> Catalog::channelIndex(std::int64_t streamId) const
{
    const std::int64_t index = streamId - firstChannelId;
    // Compared in 64 bits before narrowing, so a huge id cannot wrap into a valid index. With 5
    // channels, 1005 gives 4 and 1006 gives nothing.
    if (index < 0 || index >= m_sizes.live)
        return std::nullopt;
    return static_cast<int>(index);
}

std::optional<int> Catalog::filmIndex(std::int64_t streamId) const
{
    const std::int64_t index = streamId - firstFilmId;
    if (index < 0 || index >= m_sizes.vod)
        return std::nullopt;
    return static_cast<int>(index);
}

std::optional<int> Catalog::seriesIndex(std::int64_t seriesId) const
{
    const std::int64_t index = seriesId - firstSeriesId;
    if (index < 0 || index >= m_sizes.series)
        return std::nullopt;
    return static_cast<int>(index);
}

std::optional<std::pair<int, Catalog::Episode>> Catalog::episode(std::int64_t episodeId) const
{
    const std::int64_t offset = episodeId - firstEpisodeId;
    // Division rounds towards zero, so without this test an id just below the base would lead to
    // the first series.
    if (offset < 0)
        return std::nullopt;
    // Id 50000203 has offset 203, which leads to series index 2. An id in the unused end of a
    // block gets this far too and then matches no episode in the search below.
    const auto index = seriesIndex(firstSeriesId + offset / episodesPerSeries);
    if (!index)
        return std::nullopt;
    for (const auto& season : seasons(*index))
        for (const auto& ep : season.episodes)
            if (ep.id == episodeId)
                return std::make_pair(*index, ep);
    return std::nullopt;
}

std::string Catalog::imageUrl(std::string_view kind, std::int64_t id) const
{
    return m_origin + "/images/" + std::string(kind) + "/" + std::to_string(id) + ".png";
}

std::string Catalog::nameFor(std::string_view kind, std::int64_t id) const
{
    // Artwork kinds and stream kinds of one item share its id and so its name. A kind not listed
    // gives an empty name, like an unknown id.
    if (kind == "logo" || kind == "live") {
        if (const auto i = channelIndex(id))
            return channel(*i).name;
    } else if (kind == "poster" || kind == "film-backdrop" || kind == "movie") {
        if (const auto i = filmIndex(id))
            return film(*i).name;
    } else if (kind == "cover" || kind == "series-backdrop") {
        if (const auto i = seriesIndex(id))
            return series(*i).name;
    } else if (kind == "still" || kind == "episode") {
        if (const auto found = episode(id)) {
            // Made from the series title and the code, since an episode's own title may be empty.
            const Series owner = series(found->first);
            char code[16];
            std::snprintf(code, sizeof code, "S%02dE%02d", found->second.season, found->second.number);
            return owner.title + " " + code;
        }
    }
    return {};
}
