/*
 * Walks a folder of recorded Xtream JSON answers and checks that the record types read them
 * without losing entries. The file name decides which kind of answer a file holds, and that kind
 * decides which reader runs. List answers are read twice, by the records and by plain Boost.JSON
 * rules, and the two counts must agree. Records read from lists and guides are also written in
 * compact form, read back and compared. The totals at the end keep the test from passing on a
 * nearly empty folder.
 */
#include "core/json/json.h"
#include "core/json/trydecodejson.h"
#include "data/models/category.h"
#include "data/models/channel.h"
#include "data/models/channelguide.h"
#include "data/models/movie.h"
#include "data/models/moviedetail.h"
#include "data/models/programme.h"
#include "data/models/series.h"
#include "data/models/seriesdetail.h"
#include "jsonfixture.h"
#include "support/realdata/realdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Every Xtream answer collected from real panels and library fixtures goes through the records. What the
// records read is checked against a count made independently with Boost.JSON over the raw text.
namespace {

QByteArray contentOf(const QString& path)
{
    // A failed open is reported but does not stop the caller, since the fatal gtest assertions
    // cannot be used in a function that returns a value.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

enum class Answer { channels, movies, series, categories, movieDetail, seriesDetail, guide, signIn };

// The order of the checks matters: "get_series_categories.json" also starts with "get_series", so
// the categories check has to come first or the file would be read as a list of series. A name
// that fits nothing gives no answer, and the test treats that as an error.
std::optional<Answer> answerOf(const QString& fileName)
{
    const QString name = fileName.toLower();
    if (name.contains(u"categories"_s))
        return Answer::categories;
    if (name.startsWith(u"get_live_streams"_s) || name.startsWith(u"channels"_s))
        return Answer::channels;
    if (name.startsWith(u"get_vod_streams"_s) || name.startsWith(u"movies"_s))
        return Answer::movies;
    if (name.startsWith(u"get_series"_s) || name.startsWith(u"shows"_s))
        return Answer::series;
    // An exact match, unlike the prefixes above: "movies.json" has already been taken as a list,
    // while "movie.json" holds the details of one film.
    if (name == u"movie.json"_s)
        return Answer::movieDetail;
    if (name == u"show.json"_s)
        return Answer::seriesDetail;
    if (name.contains(u"epg"_s))
        return Answer::guide;
    if (name.contains(u"auth"_s) || name.contains(u"profile"_s) || name.contains(u"server-info"_s)
        || name.contains(u"signin"_s))
        return Answer::signIn;
    return std::nullopt;
}

// Used for category lists, whose entries are given their kind from outside. A plain
// "categories.json" counts as live, and a name that mentions neither live, vod nor movie falls
// through to series.
MediaKind kindOf(const QString& fileName)
{
    if (fileName.contains(u"live"_s) || fileName == u"categories.json"_s)
        return MediaKind::live;
    if (fileName.contains(u"vod"_s) || fileName.contains(u"movie"_s))
        return MediaKind::movie;
    return MediaKind::series;
}

// The independent view: Boost.JSON over the same bytes.
bool usable(const boost::json::value* value)
{
    // The pointer is null when the object lacks the key.
    if (!value)
        return false;
    // Text has to hold something besides white space, so "  " is not usable. Numbers and booleans
    // are; null, arrays and objects are not.
    if (value->is_string()) {
        const auto& text = value->get_string();
        return QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().size() > 0;
    }
    return value->is_number() || value->is_bool();
}

// Stricter than usable(): 12 and " 12 " pass, while 12.5, "12.5", "ab" and a boolean do not.
bool wholeNumber(const boost::json::value* value)
{
    if (!value)
        return false;
    if (value->is_int64() || value->is_uint64())
        return true;
    if (value->is_string()) {
        bool ok = false;
        QString::fromUtf8(value->get_string().data(), qsizetype(value->get_string().size())).trimmed().toLongLong(&ok);
        return ok;
    }
    return false;
}

// Restates, apart from the readers, what makes an entry worth keeping: an id together with a name.
// The caller has already asserted that the listing is an array.
int countUsable(const boost::json::value& listing, Answer answer)
{
    int count = 0;
    for (const auto& element : listing.as_array()) {
        const auto* object = element.if_object();
        if (!object)
            continue;
        auto at = [object](const char* key) { return object->if_contains(key); };
        // Movies and series may carry their name under either key; channels must have "name"
        // itself.
        const bool named = usable(at("name")) || usable(at("title"));
        switch (answer) {
        case Answer::channels:
            count += usable(at("stream_id")) && usable(at("name"));
            break;
        case Answer::movies:
            // With "stream_id" absent, {"vod_id": "12", "title": "x"} counts as one movie, but
            // "vod_id": "ab" adds nothing because that key must hold a whole number.
            count += (usable(at("stream_id")) || wholeNumber(at("vod_id"))) && named;
            break;
        case Answer::series:
            count += usable(at("series_id")) && named;
            break;
        case Answer::categories:
            count += usable(at("category_id")) && usable(at("category_name"));
            break;
        default:
            break;
        }
    }
    return count;
}

// Writes the record out, reads it back with the given reader and demands an equal record. The
// ASSERT leaves just this helper, so the caller's loop goes on to the next record after a failure.
template <class Record>
void expectSurvivesCompactForm(const Record& record, const std::function<std::optional<Record>(const Json&)>& read,
                               const QString& file)
{
    auto back = throughCompactForm(record, read);
    ASSERT_TRUE(back) << file.toStdString();
    EXPECT_EQ(*back, record) << file.toStdString() << ": " << boost::json::serialize(record.toJson());
}

// Both numbers are kept so that their sum can be compared with the length of the raw array.
struct Tally
{
    int read = 0;
    int skipped = 0;
};

template <class Record>
Tally readListing(const JsonDocument& document, const std::function<std::optional<Record>(const Json&)>& read,
                  const QString& file)
{
    Tally tally;
    for (const Json& element : Json::listOf(document.root())) {
        auto record = read(element);
        if (!record) {
            ++tally.skipped;
            continue;
        }
        ++tally.read;
        expectSurvivesCompactForm(*record, read, file);
    }
    return tally;
}

} // namespace

TEST(RealData, EveryXtreamAnswerReadsThroughTheRecords)
{
    ONDRIL_SKIP_WITHOUT_REALDATA();
    const QString root = RealData::path(u"xtream"_s);
    ASSERT_TRUE(QDir(root).exists()) << root.toStdString();
    QDirIterator files(root, {u"*.json"_s}, QDir::Files, QDirIterator::Subdirectories);
    int listings = 0;
    int records = 0;
    int details = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        const QString fileName = QFileInfo(path).fileName();
        const QString label = QDir(root).relativeFilePath(path);
        const auto answer = answerOf(fileName);
        ASSERT_TRUE(answer) << "unclassified answer: " << label.toStdString();
        const QByteArray bytes = contentOf(path);
        const auto document = tryDecodeJson(bytes);
        if (!document) {
            // Only the hand-written profile with trailing commas is not JSON.
            EXPECT_EQ(fileName, u"profile.json"_s) << label.toStdString();
            continue;
        }
        SCOPED_TRACE(label.toStdString());
        const QByteArray text = bytes.trimmed();
        switch (*answer) {
        case Answer::channels:
        case Answer::movies:
        case Answer::series:
        case Answer::categories: {
            const auto raw = boost::json::parse(std::string_view(text.constData(), size_t(text.size())));
            ASSERT_TRUE(raw.is_array());
            Tally tally;
            // The record type is spelled out in these calls because it cannot be deduced from a
            // function or lambda passed as a std::function.
            if (*answer == Answer::channels)
                tally = readListing<Channel>(*document, Channel::fromJson, label);
            else if (*answer == Answer::movies)
                tally = readListing<Movie>(*document, Movie::fromJson, label);
            else if (*answer == Answer::series)
                tally = readListing<Series>(*document, Series::fromListJson, label);
            else
                tally = readListing<Category>(
                    *document, [&](const Json& json) { return Category::fromJson(json, kindOf(fileName)); }, label);
            // Two checks for two kinds of loss. With 10 elements of which 2 have no name, the
            // records must read 8, and read plus skipped must still be 10, so no element may
            // vanish uncounted.
            EXPECT_EQ(tally.read, countUsable(raw, *answer));
            EXPECT_EQ(tally.read + tally.skipped, int(raw.as_array().size()));
            ++listings;
            records += tally.read;
            break;
        }
        case Answer::guide: {
            const auto raw = boost::json::parse(std::string_view(text.constData(), size_t(text.size())));
            const auto& entries = raw.at("epg_listings").as_array();
            QList<Programme> programmes;
            for (const Json& element : Json::of(document->root()).objects("epg_listings")) {
                if (auto programme = Programme::fromJson(element, u"1"_s)) {
                    // The guide files are expected to hold this one title throughout; a file with
                    // other titles would need its own expectation.
                    EXPECT_EQ(programme->title, u"fake programme"_s);
                    expectSurvivesCompactForm<Programme>(*programme, Programme::fromCache, label);
                    programmes << *programme;
                }
            }
            // Unlike in the listings, no entry may be skipped here, and normalising the guide must
            // neither drop nor merge one.
            EXPECT_EQ(programmes.size(), qsizetype(entries.size()));
            EXPECT_EQ(ChannelGuide::normalised(programmes).programmes().size(), programmes.size());
            break;
        }
        case Answer::movieDetail: {
            const auto detail = MovieDetail::fromJson(Json::of(document->root()));
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->movie.streamId, u"100000"_s);
            EXPECT_EQ(detail->movie.name, u"Movie Title (2023)"_s);
            EXPECT_EQ(detail->durationSecs, 7200);
            EXPECT_EQ(detail->cast.size(), 5);
            EXPECT_EQ(detail->releaseDate->date(), QDate(2023, 5, 15));
            ++details;
            break;
        }
        case Answer::seriesDetail: {
            const auto detail = SeriesDetail::fromJson(Json::of(document->root()), u"1"_s);
            EXPECT_EQ(detail.series.name, u"Small Town Stories (2025)"_s);
            EXPECT_EQ(detail.series.rating, std::nullopt);
            // One season, numbered 1, with two episodes. Index 1 is the second of them, and its
            // label pads both numbers to two digits.
            EXPECT_EQ(detail.seasons(), QList<qint64>{1});
            EXPECT_EQ(detail.episodeCount(), 2);
            EXPECT_EQ(detail.episodes[0].episodes[1].label(), u"S01E02"_s);
            ++details;
            break;
        }
        // Sign-in answers need no more than a known file name and a successful decode, and they
        // add to none of the totals.
        case Answer::signIn:
            break;
        }
    }
    // The four real panels and the library fixtures: 19,642 live channels among them.
    EXPECT_EQ(details, 2);
    // These are floors, so more recorded lists can be added freely. The number of details above is
    // exact and changes with each further "movie.json" or "show.json".
    EXPECT_GE(listings, 30);
    EXPECT_GT(records, 20000);
}
