#include "data/models/category.h"
#include "data/models/channel.h"
#include "data/models/cleanurl.h"
#include "data/models/mediakind.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "data/models/streamformat.h"
#include "jsonfixture.h"
#include "support/realdata/realdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::optional<Channel> channelOf(const std::string& text)
{
    return Channel::fromJson(JsonFixture(text).json());
}

std::optional<Movie> movieOf(const std::string& text)
{
    return Movie::fromJson(JsonFixture(text).json());
}

QDateTime utc(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

} // namespace

TEST(CatalogRecords, IdsReadAsTextWhateverTypeTheyCameIn)
{
    struct Case
    {
        const char* name;
        std::string element;
        std::optional<QString> id;
    };
    const Case cases[] = {
        {"text digits", R"({"stream_id":"1001","name":"A"})", u"1001"_s},
        {"number", R"({"stream_id":1001,"name":"A"})", u"1001"_s},
        {"text with fraction zero", R"({"stream_id":"42.0","name":"A"})", u"42"_s},
        {"padded text", R"({"stream_id":" 7 ","name":"A"})", u"7"_s},
        {"not numeric stays", R"({"stream_id":"abc-1","name":"A"})", u"abc-1"_s},
        {"no id", R"({"name":"A"})", std::nullopt},
        {"blank id", R"({"stream_id":"  ","name":"A"})", std::nullopt},
        {"no name", R"({"stream_id":1})", std::nullopt},
        {"blank name", R"({"stream_id":1,"name":" "})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto channel = channelOf(c.element);
        EXPECT_EQ(channel.has_value(), c.id.has_value()) << c.name;
        if (channel && c.id)
            EXPECT_EQ(channel->streamId, *c.id) << c.name;
    }
}

TEST(CatalogRecords, NumericNamesAndCategoriesAreText)
{
    auto channel = channelOf(R"({"stream_id":5,"name":2018,"category_id":36,"num":"12"})");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->name, u"2018"_s);
    EXPECT_EQ(channel->categoryId, u"36"_s);
    EXPECT_EQ(channel->num, 12);
    EXPECT_EQ(channelOf(R"({"stream_id":5,"name":"x"})")->num, 0);
}

TEST(CatalogRecords, PictureAddressesThatMeanNone)
{
    struct Case
    {
        const char* name;
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"null text", u"null"_s, std::nullopt},
        {"NULL upper case", u"NULL"_s, std::nullopt},
        {"N/A padded", u"  N/A "_s, std::nullopt},
        {"empty", u""_s, std::nullopt},
        {"absent", std::nullopt, std::nullopt},
        {"bare path", u"/images/logo.png"_s, std::nullopt},
        {"ftp", u"ftp://example.com/logo.png"_s, std::nullopt},
        {"no host", u"http:///logo.png"_s, std::nullopt},
        {"scheme only", u"https://"_s, std::nullopt},
        {"http prefix of another scheme", u"httpx://example.com/a.png"_s, std::nullopt},
        {"valid, trimmed", u"  https://example.com/logo.png "_s, u"https://example.com/logo.png"_s},
        {"upper-case scheme kept as sent", u"HTTP://Example.com/a.png"_s, u"HTTP://Example.com/a.png"_s},
        {"escaped by PHP and decoded", u"http://example.com/a b.png"_s, u"http://example.com/a b.png"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanUrl(c.text), c.expected) << c.name;
    EXPECT_EQ(cleanUri(u" http://example.com/x.ts "_s), QUrl(u"http://example.com/x.ts"_s));
    EXPECT_FALSE(cleanUri(u"rtmp://example.com/live"_s));
}

// Picture addresses skip QUrl when a strict scan accepts them; the answer must stay QUrl's tolerant one.
TEST(CatalogRecords, PictureAddressesReadAsQUrlReadsThem)
{
    const auto tolerantAnswer = [](const QString& text) -> std::optional<QString> {
        const QString trimmed = text.trimmed();
        const QUrl url(trimmed, QUrl::TolerantMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
            return std::nullopt;
        return trimmed;
    };
    QStringList addresses = {u"http://a.b/c d.png"_s, u"http://ex ample.com/a.png"_s, u"http://[::1]:8080/a.png"_s,
                             u"https://user:pa%20ss@host:1/x?y=z#f"_s, u"http://host:99999/a.png"_s,
                             u"http://bücher.de/ü.png"_s, u"http://host/%zz.png"_s, u"http://-host-/a"_s,
                             u"HTTPS://HOST/A.PNG"_s, u"http://host/a\\b.png"_s, u"http://host/{x}.png"_s};
    const auto agree = [&](const QStringList& texts) {
        for (const QString& text : texts) {
            ASSERT_EQ(cleanUrl(text), tolerantAnswer(text)) << text.toStdString();
            const QString spaced = u" "_s + text.left(text.size() / 2) + u' ' + text.mid(text.size() / 2);
            ASSERT_EQ(cleanUrl(spaced), tolerantAnswer(spaced)) << spaced.toStdString();
        }
    };
    agree(addresses);

    ONDRIL_SKIP_WITHOUT_REALDATA();
    addresses.clear();
    const QRegularExpression address(u"https?://[^\"\\s<>]+"_s, QRegularExpression::CaseInsensitiveOption);
    QDirIterator files(RealData::folder(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = address.globalMatch(text); match.hasNext();)
            addresses << match.next().captured();
    }
    ASSERT_GT(addresses.size(), 10000);
    agree(addresses);
}

TEST(CatalogRecords, ArchiveFromFlagOrDuration)
{
    struct Case
    {
        std::string element;
        bool hasArchive;
        qint64 duration;
    };
    const Case cases[] = {
        {R"({"tv_archive":0,"tv_archive_duration":"3"})", true, 3},
        {R"({"tv_archive":"1","tv_archive_duration":0})", true, 0},
        {R"({"tv_archive":0,"tv_archive_duration":0})", false, 0},
        {R"({})", false, 0},
    };
    for (const auto& c : cases) {
        boost::json::object element = boost::json::parse(c.element).as_object();
        element["stream_id"] = 1;
        element["name"] = "A";
        auto channel = Channel::fromJson(JsonFixture(element).json());
        ASSERT_TRUE(channel) << c.element;
        EXPECT_EQ(channel->hasArchive, c.hasArchive) << c.element;
        EXPECT_EQ(channel->tvArchiveDuration, c.duration) << c.element;
    }
}

TEST(CatalogRecords, RatingRule)
{
    struct Case
    {
        const char* name;
        std::string ratingMembers;
        std::optional<double> rating;
    };
    const Case cases[] = {
        {"text", R"("rating":"7.8")", 7.8},
        {"zero falls to five-based", R"("rating":"0","rating_5based":4.5)", 9.0},
        {"above ten", R"("rating":12)", 10.0},
        {"five-based above five", R"("rating_5based":6)", 10.0},
        {"n/A and empty", R"("rating":"n/A","rating_5based":"")", std::nullopt},
        {"negative", R"("rating":-3)", std::nullopt},
        {"none", R"("x":1)", std::nullopt},
    };
    for (const auto& c : cases) {
        auto movie = movieOf(R"({"stream_id":1,"name":"A",)" + c.ratingMembers + "}");
        ASSERT_TRUE(movie) << c.name;
        EXPECT_EQ(movie->rating.has_value(), c.rating.has_value()) << c.name;
        if (movie->rating && c.rating)
            EXPECT_DOUBLE_EQ(*movie->rating, *c.rating) << c.name;
    }
}

TEST(CatalogRecords, MovieIdNameAndPictureFallbacks)
{
    auto detailMovie = movieOf(R"({"vod_id":"77","title":"Film","movie_image":"https://x.org/m.jpg",
                                   "cover_big":"https://x.org/big.jpg"})");
    ASSERT_TRUE(detailMovie);
    EXPECT_EQ(detailMovie->streamId, u"77"_s);
    EXPECT_EQ(detailMovie->name, u"Film"_s);
    EXPECT_EQ(detailMovie->streamIcon, u"https://x.org/m.jpg"_s);

    // The first present picture decides, even when it is junk.
    auto junkFirst = movieOf(R"({"stream_id":1,"name":"A","stream_icon":"null","cover":"https://x.org/c.jpg"})");
    EXPECT_EQ(junkFirst->streamIcon, std::nullopt);
    auto emptyFirst = movieOf(R"({"stream_id":1,"name":"A","stream_icon":"","cover":"https://x.org/c.jpg"})");
    EXPECT_EQ(emptyFirst->streamIcon, u"https://x.org/c.jpg"_s);

    auto series = Series::fromListJson(
        JsonFixture(R"({"series_id":"9","title":"Show","series_image":"https://x.org/s.jpg","plot":"p"})").json());
    ASSERT_TRUE(series);
    EXPECT_EQ(series->name, u"Show"_s);
    EXPECT_EQ(series->cover, u"https://x.org/s.jpg"_s);
    EXPECT_EQ(series->plot, std::nullopt);
    EXPECT_EQ(Series::fromJson(JsonFixture(R"({"series_id":"9","name":"Show","plot":" p "})").json())->plot, u"p"_s);
}

TEST(CatalogRecords, CategoriesNeedIdAndName)
{
    auto category = Category::fromJson(
        JsonFixture(R"({"category_id":"5","category_name":"Football","parent_id":1})").json(), MediaKind::movie);
    ASSERT_TRUE(category);
    EXPECT_EQ(category->kind, MediaKind::movie);
    EXPECT_EQ(category->parentId, u"1"_s);
    EXPECT_FALSE(Category::fromJson(JsonFixture(R"({"category_id":"5"})").json(), MediaKind::live));
    EXPECT_FALSE(Category::fromJson(JsonFixture(R"({"category_name":"News"})").json(), MediaKind::live));
    EXPECT_EQ(keysOf(category->toJson()), (std::vector<std::string>{"category_id", "category_name", "parent_id"}));
}

TEST(CatalogRecords, CompactFormHasEveryKeyInOrderWithNulls)
{
    auto channel = channelOf(R"({"stream_id":1,"name":"A"})");
    const auto json = channel->toJson();
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"stream_id", "name", "num", "category_id", "stream_icon",
                                                      "epg_channel_id", "tv_archive", "tv_archive_duration",
                                                      "added", "url"}));
    EXPECT_TRUE(json.at("category_id").is_null());
    EXPECT_TRUE(json.at("tv_archive").is_bool());
    EXPECT_EQ(keysOf(movieOf(R"({"stream_id":1,"name":"A"})")->toJson()),
              (std::vector<std::string>{"stream_id", "name", "category_id", "stream_icon", "rating",
                                        "container_extension", "added"}));
    EXPECT_EQ(keysOf(Series::fromJson(JsonFixture(R"({"series_id":1,"name":"A"})").json())->toJson()),
              (std::vector<std::string>{"series_id", "name", "category_id", "cover", "rating", "plot",
                                        "last_modified"}));
}

TEST(CatalogRecords, DatesAreWrittenAsEpochMillisecondsAndReadBackToTheInstant)
{
    auto movie = movieOf(R"({"stream_id":1,"name":"A","added":"1700000000"})");
    ASSERT_TRUE(movie && movie->added);
    EXPECT_EQ(movie->added->toMSecsSinceEpoch(), 1'700'000'000'000);
    EXPECT_EQ(movie->toJson().at("added").as_int64(), 1'700'000'000'000);
    EXPECT_EQ(throughCompactForm(*movie, Movie::fromJson), movie);
}

TEST(CatalogRecords, DatesTheEpochReaderWouldMisreadSurviveTheCache)
{
    // Seconds before 1973 look like milliseconds under 10^11; instants after 2100 are refused as numbers.
    const char* dates[] = {"86400", "1970-01-01 00:00:01", "2150-06-01T12:00:00.250Z", "1969-07-20T20:17:00Z"};
    for (const char* date : dates) {
        boost::json::object element{{"stream_id", 1}, {"name", "A"}, {"added", date}};
        auto movie = Movie::fromJson(JsonFixture(element).json());
        ASSERT_TRUE(movie) << date;
        if (std::string_view(date) == "1969-07-20T20:17:00Z") {
            ASSERT_TRUE(movie->added) << date;
            EXPECT_EQ(*movie->added, utc(u"1969-07-20T20:17:00Z"_s));
        }
        EXPECT_EQ(throughCompactForm(*movie, Movie::fromJson), movie) << date;
    }
}

TEST(CatalogRecords, EveryFieldSurvivesTheCompactForm)
{
    auto channel = channelOf(R"({"stream_id":"10","name":"EN - News HD","num":"3","category_id":"2",
        "stream_icon":"http:\/\/x.org\/n.png","epg_channel_id":"news.en","tv_archive":1,"tv_archive_duration":"7",
        "added":"1527267703","url":"http://x.org/live/a b.ts?token=1|2"})");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->url, u"http://x.org/live/a b.ts?token=1|2"_s);
    EXPECT_EQ(throughCompactForm(*channel, Channel::fromJson), channel);

    auto movie = movieOf(R"j({"stream_id":"5","name":"Film (1999)","category_id":"1","cover":"https://x.org/c.jpg",
        "rating_5based":2.8,"container_extension":"mkv","added":1527267703123})j");
    ASSERT_TRUE(movie);
    EXPECT_DOUBLE_EQ(*movie->rating, 5.6);
    EXPECT_EQ(throughCompactForm(*movie, Movie::fromJson), movie);

    auto series = Series::fromJson(JsonFixture(R"({"series_id":"8","name":"Show","cover_big":"https://x.org/s.jpg",
        "rating":"6.8","plot":"Text","last_modified":"1527267703"})").json());
    ASSERT_TRUE(series);
    EXPECT_EQ(throughCompactForm(*series, Series::fromJson), series);
}

TEST(CatalogRecords, EnumerationNames)
{
    EXPECT_EQ(mediaKindName(MediaKind::series), u"series"_s);
    EXPECT_EQ(mediaKindFromName(u"live"), MediaKind::live);
    EXPECT_EQ(mediaKindFromName(u"Live"), std::nullopt);
    EXPECT_EQ(streamFormatName(StreamFormat::automatic), u"auto"_s);
    EXPECT_EQ(streamFormatFromName(u"hls"), StreamFormat::hls);
}

TEST(CatalogRecords, PlaylistHeadersAndCatchupSurviveTheCompactForm)
{
    Channel channel = *channelOf(R"({"stream_id":"http://h/a.m3u8","name":"A","url":"http://h/a.m3u8"})");
    channel.headers = {{u"User-Agent"_s, u"Agent \"1\" é"_s}, {u"Referer"_s, u"http://r.example/?a=b&c=d"_s}};
    channel.catchup = CatchupForm::flussonic;
    channel.catchupSource = u"http://h/a-{utc}-{duration}.m3u8"_s;
    channel.hasArchive = true;
    channel.tvArchiveDuration = 3;
    const boost::json::object json = channel.toJson();
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"stream_id", "name", "num", "category_id", "stream_icon",
                                                      "epg_channel_id", "tv_archive", "tv_archive_duration",
                                                      "added", "url", "headers", "catchup", "catchup_source"}));
    EXPECT_EQ(json.at("catchup").as_string(), "flussonic");
    EXPECT_EQ(throughCompactForm(channel, Channel::fromJson), channel);
}

TEST(CatalogRecords, CompactChannelsWrittenBeforeHeadersStillRead)
{
    // Exactly what the cache held before channels kept headers and catch-up.
    auto old = channelOf(R"({"stream_id":"http://h/1.ts","name":"One","num":1,"category_id":"g0",)"
                         R"("stream_icon":null,"epg_channel_id":"one.uk","tv_archive":false,)"
                         R"("tv_archive_duration":0,"added":null,"url":"http://h/1.ts"})");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->url, u"http://h/1.ts"_s);
    EXPECT_EQ(old->epgChannelId, u"one.uk"_s);
    EXPECT_TRUE(old->headers.isEmpty());
    EXPECT_EQ(old->catchup, CatchupForm::none);
    EXPECT_FALSE(old->catchupSource);

    // Odd shapes of the new keys are passed over, not fatal.
    auto odd = channelOf(R"({"stream_id":"1","name":"A","headers":{"User-Agent":5,"":"x","Referer":"r"},)"
                         R"("catchup":"nonsense"})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->headers, (QMap<QString, QString>{{u"Referer"_s, u"r"_s}}));
    EXPECT_EQ(odd->catchup, CatchupForm::none);
    EXPECT_TRUE(channelOf(R"({"stream_id":"1","name":"A","headers":"User-Agent=x"})")->headers.isEmpty());
}
