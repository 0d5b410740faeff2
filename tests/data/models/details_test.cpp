/*
 * Checks how movie details, series details and single episodes are built from JSON text, with the
 * fallbacks and rejections their readers apply. Input goes as text through JsonFixture, which
 * parses it and hands a view to fromJson, and the tests then compare fields of the resulting
 * record. The movie and episode readers return an optional that is empty when no id is found,
 * while the series reader returns a plain record and takes its id from the caller. The tests share
 * no state, so their order does not matter.
 */
#include "data/models/episode.h"
#include "data/models/moviedetail.h"
#include "data/models/seriesdetail.h"
#include "jsonfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The fixture is a temporary that lives until the return expression has been evaluated, so the
// parsed text is still there while fromJson reads the view.
std::optional<MovieDetail> movieDetailOf(const std::string& text)
{
    return MovieDetail::fromJson(JsonFixture(text).json());
}

// The default id differs from the series_id inside the sample text, so a mix-up of the two shows.
SeriesDetail seriesDetailOf(const std::string& text, const QString& id = u"900"_s)
{
    return SeriesDetail::fromJson(JsonFixture(text).json(), id);
}

// Reduces a list to its ids, so that one comparison checks both which episodes were kept and their
// order.
QStringList idsOf(const QList<Episode>& episodes)
{
    QStringList ids;
    for (const auto& episode : episodes)
        ids << episode.id;
    return ids;
}

} // namespace

// Two digits is a minimum width, not a limit: episode 103 stays whole in S12E103, and zero is
// printed as 00.
TEST(Episodes, LabelPadsToTwoDigits)
{
    struct Case
    {
        qint64 season;
        qint64 episode;
        QString label;
    };
    const Case cases[] = {{1, 5, u"S01E05"_s}, {12, 103, u"S12E103"_s}, {0, 0, u"S00E00"_s}};
    for (const auto& c : cases) {
        Episode episode;
        episode.season = c.season;
        episode.episodeNum = c.episode;
        EXPECT_EQ(episode.label(), c.label);
    }
}

// The title falls back from the element's own title to the info name and then to "Episode". The
// second argument of fromJson is the season used when the element names none, so the cases expect
// 4 except the one that sends its own season, as text.
TEST(Episodes, ReadingFallbacks)
{
    struct Case
    {
        const char* name;
        std::string element;
        QString title;
        qint64 season;
        std::optional<QString> plot;
    };
    const Case cases[] = {
        {"no title and no info name", R"({"id":"1"})", u"Episode"_s, 4, std::nullopt},
        {"info name", R"({"id":"1","info":{"name":"Pilot"}})", u"Pilot"_s, 4, std::nullopt},
        {"own title and season", R"({"id":"1","title":"T","season":"2","info":{"name":"N"}})", u"T"_s, 2,
         std::nullopt},
        {"description when no plot", R"({"id":"1","info":{"description":"D"}})", u"Episode"_s, 4, u"D"_s},
        {"info sent as a list", R"({"id":"1","info":[]})", u"Episode"_s, 4, std::nullopt},
    };
    for (const auto& c : cases) {
        auto episode = Episode::fromJson(JsonFixture(c.element).json(), 4);
        // ASSERT leaves the test here, since the lines below dereference the optional.
        ASSERT_TRUE(episode) << c.name;
        EXPECT_EQ(episode->title, c.title) << c.name;
        EXPECT_EQ(episode->season, c.season) << c.name;
        EXPECT_EQ(episode->plot, c.plot) << c.name;
    }
    EXPECT_FALSE(Episode::fromJson(JsonFixture(R"({"title":"no id"})").json(), 1));
}

// The last part of a duration is seconds and each part before it weighs 60 times more: 01:32:05
// gives 1*3600 + 32*60 + 5 = 5525. A part that is empty or not a number, a fourth part, or a total
// too large for qint64 leaves the duration unset instead of giving a partial value.
TEST(MovieDetails, DurationText)
{
    struct Case
    {
        const char* name;
        std::string info;
        std::optional<qint64> seconds;
    };
    const Case cases[] = {
        {"hours minutes seconds", R"({"duration":"01:32:05"})", 5525},
        {"minutes seconds", R"({"duration":"5:30"})", 330},
        {"bare seconds", R"({"duration":"95"})", 95},
        {"padded parts", R"({"duration":" 1 : 02 "})", 62},
        {"seconds field wins", R"({"duration_secs":"7200","duration":"00:01:00"})", 7200},
        {"not a number", R"({"duration":"1:xx:05"})", std::nullopt},
        {"empty part", R"({"duration":"1::05"})", std::nullopt},
        {"four parts", R"({"duration":"1:2:3:4"})", std::nullopt},
        {"none", R"({"name":"x"})", std::nullopt},
        {"overflow", R"({"duration":"9223372036854775807:59:59"})", std::nullopt},
    };
    for (const auto& c : cases) {
        // An id in movie_data is added to each case so that a film is found and only the duration
        // can differ; an unreadable duration must not cost the film.
        auto detail = movieDetailOf(R"({"info":)" + c.info + R"(,"movie_data":{"stream_id":1,"name":"A"}})");
        ASSERT_TRUE(detail) << c.name;
        EXPECT_EQ(detail->durationSecs, c.seconds) << c.name;
    }
}

// Both objects carry a name and a container extension, and the values of movie_data win. The
// picture, rating and texts are sent in info alone and are taken from there.
TEST(MovieDetails, FilmFromInfoWithMovieDataOverIt)
{
    auto detail = movieDetailOf(R"({
        "info": {"name":"Info name","cover_big":"https://x.org/big.jpg","rating":7.8,"description":"Short",
                 "cast":"One, Two","genre":"Action; Drama","director":"","releasedate":"2023-05-15",
                 "backdrop_path":["https://x.org/b1.jpg","https://x.org/b2.jpg"],"container_extension":"avi"},
        "movie_data": {"stream_id":100000,"name":"Data name","container_extension":"mp4","category_id":null}})");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->movie.streamId, u"100000"_s);
    EXPECT_EQ(detail->movie.name, u"Data name"_s);
    EXPECT_EQ(detail->movie.containerExtension, u"mp4"_s);
    EXPECT_EQ(detail->movie.streamIcon, u"https://x.org/big.jpg"_s);
    EXPECT_DOUBLE_EQ(detail->movie.rating.value_or(0), 7.8);
    EXPECT_EQ(detail->plot, u"Short"_s);
    // Cast is split at the comma and genre at the semicolon, and the space after the separator
    // does not end up in the parts.
    EXPECT_EQ(detail->cast, (QStringList{u"One"_s, u"Two"_s}));
    EXPECT_EQ(detail->genres, (QStringList{u"Action"_s, u"Drama"_s}));
    // An empty text counts as not sent, so the director is unset rather than an empty string.
    EXPECT_EQ(detail->director, std::nullopt);
    EXPECT_EQ(detail->backdrop, u"https://x.org/b1.jpg"_s);
    // A bare date is that day here, so the year shown is the year sent.
    ASSERT_TRUE(detail->releaseDate);
    EXPECT_EQ(detail->releaseDate->date(), QDate(2023, 5, 15));
}

TEST(MovieDetails, DateTimeReleaseAndNothingWithoutAFilm)
{
    // With no movie_data the film is read from info alone, and vod_id serves as its id.
    auto detail = movieDetailOf(R"({"info":{"vod_id":3,"name":"A","release_date":"2020-02-01 20:00:00"}})");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->movie.streamId, u"3"_s);
    // A release text that has a time is taken as UTC, unlike the bare date in the test above.
    EXPECT_EQ(detail->releaseDate, QDateTime(QDate(2020, 2, 1), QTime(20, 0), Qt::UTC));
    EXPECT_FALSE(movieDetailOf(R"({"info":[]})"));
    EXPECT_FALSE(movieDetailOf(R"({"info":{"name":"no id"}})"));
    EXPECT_FALSE(movieDetailOf(R"([])"));
}

TEST(SeriesDetails, SeasonsKeyedByNumber)
{
    auto detail = seriesDetailOf(R"({
        "info": {"name":"Show","plot":"About","series_id":1,"cast":"A, B","genre":"Drama",
                 "backdrop_path":"https://x.org/b.jpg"},
        "episodes": {
          "2": [{"id":"21","episode_num":"2","season":2},{"id":"20","episode_num":"1","season":2}],
          "1": {"0":{"id":"10","episode_num":1},"1":{"id":"11","episode_num":2,"season":5},"2":{"title":"no id"}},
          "x": [{"id":"x1"}],
          "3": []
        }})");
    // The id given by the caller wins over the series_id of 1 inside info.
    EXPECT_EQ(detail.series.seriesId, u"900"_s);
    EXPECT_EQ(detail.series.plot, u"About"_s);
    // Seasons are listed in ascending order although key "2" was sent first. Key "x" is no number
    // and becomes season 0, and the empty season 3 is left out.
    EXPECT_EQ(detail.seasons(), (QList<qint64>{0, 1, 2}));
    EXPECT_EQ(detail.episodeCount(), 5);
    ASSERT_EQ(detail.episodes.size(), 3);
    // Groups keep the order of the answer, so season 2 comes first, but inside a group the
    // episodes are sorted by number: 21 was sent before 20.
    EXPECT_EQ(detail.episodes[0].number, 2);
    EXPECT_EQ(idsOf(detail.episodes[0].episodes), (QStringList{u"20"_s, u"21"_s}));
    // Filed under the key even when the episode says another season.
    EXPECT_EQ(idsOf(*detail.episodesOf(1)), (QStringList{u"10"_s, u"11"_s}));
    EXPECT_EQ(detail.episodesOf(1)->at(1).season, 5);
    EXPECT_EQ(idsOf(*detail.episodesOf(0)), (QStringList{u"x1"_s}));
    EXPECT_EQ(detail.episodesOf(0)->at(0).season, 0);
    // A season that is not held gives a null pointer, so a caller must check before dereferencing.
    EXPECT_EQ(detail.episodesOf(3), nullptr);
    EXPECT_EQ(detail.cast, (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(detail.backdrop, u"https://x.org/b.jpg"_s);
}

// Keys "01" and "1" both read as season 1. The later list replaces the earlier one, so episode a
// is gone, yet the group keeps its first position ahead of season 2.
TEST(SeriesDetails, LaterEqualSeasonKeyReplacesInPlace)
{
    auto detail = seriesDetailOf(R"({"info":{"name":"S"},"episodes":{"01":[{"id":"a"}],"2":[{"id":"b"}],
                                     "1":[{"id":"c"}]}})");
    ASSERT_EQ(detail.episodes.size(), 2);
    EXPECT_EQ(detail.episodes[0].number, 1);
    EXPECT_EQ(idsOf(detail.episodes[0].episodes), (QStringList{u"c"_s}));
}

// A flat list is grouped by each episode's own season, in order of first appearance. Episode a1
// names no season and goes to 1, and the bare 7 and the entry without an id are skipped.
TEST(SeriesDetails, EpisodeListGroupsBySeason)
{
    auto detail = seriesDetailOf(R"({"info":{"name":"S"},"episodes":[
        {"id":"b2","season":2,"episode_num":2},{"id":"a1","episode_num":1},{"id":"b1","season":"2","episode_num":1},
        7, {"title":"no id"}]})");
    ASSERT_EQ(detail.episodes.size(), 2);
    EXPECT_EQ(detail.episodes[0].number, 2);
    EXPECT_EQ(idsOf(detail.episodes[0].episodes), (QStringList{u"b1"_s, u"b2"_s}));
    EXPECT_EQ(idsOf(*detail.episodesOf(1)), (QStringList{u"a1"_s}));
}

TEST(SeriesDetails, NestedSeasonListsAreNotLost)
{
    auto detail = seriesDetailOf(R"({"info":{"name":"S"},"episodes":[
        [{"id":"1","season":1,"episode_num":1}], [{"id":"2","season":2,"episode_num":1}]]})");
    EXPECT_EQ(detail.seasons(), (QList<qint64>{1, 2}));
    EXPECT_EQ(detail.episodeCount(), 2);
}

// An answer with nothing usable still gives a series with the caller's id, the name "Series" and
// no episodes, so no optional has to be checked here.
TEST(SeriesDetails, AlwaysARecord)
{
    struct Case
    {
        const char* name;
        std::string answer;
        QString seriesName;
    };
    const Case cases[] = {
        {"title instead of name", R"({"info":{"title":"Titled"}})", u"Titled"_s},
        {"not found: every field null", R"({"info":{"name":null,"cover":null},"episodes":null})", u"Series"_s},
        {"info missing", R"({"seasons":[]})", u"Series"_s},
        {"whole answer a list", R"([])", u"Series"_s},
    };
    for (const auto& c : cases) {
        auto detail = seriesDetailOf(c.answer, u"42"_s);
        EXPECT_EQ(detail.series.seriesId, u"42"_s) << c.name;
        EXPECT_EQ(detail.series.name, c.seriesName) << c.name;
        EXPECT_TRUE(detail.episodes.isEmpty()) << c.name;
    }
}
