/*
 * Decodes the input as JSON and puts the root, then each item listed under it, through two passes.
 * The first calls the typed getters on each key and checks what they promise about their results;
 * the second tries the element as each kind of record in turn. Records that come out are written
 * with toJson and read back through readBack, and must equal what was written. Input that does not
 * decode ends the run early without a failure.
 */
#include "core/json/trydecodejson.h"
#include "data/models/appsettings.h"
#include "data/models/category.h"
#include "data/models/channel.h"
#include "data/models/episode.h"
#include "data/models/mediasnapshot.h"
#include "data/models/movie.h"
#include "data/models/moviedetail.h"
#include "data/models/parentalcontrols.h"
#include "data/models/programme.h"
#include "data/models/resumepoint.h"
#include "data/models/series.h"
#include "data/models/seriesdetail.h"
#include "data/models/viewer.h"
#include "fuzzentries.h"
#include "roundtrip.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace FuzzEntries {

namespace {

// Empty text counts as a failure too, so a getter checked with this has to leave out blank values
// instead of returning them as "".
bool isTrimmedText(const QString& text)
{
    return !text.isEmpty() && text == text.trimmed();
}

// Calls each getter on each key whatever type its value has, so a number is also asked for as
// text, date, list and object.
void readEveryKey(const Json& json)
{
    for (const auto field : json.raw()) {
        const std::string_view key = field.key;
        if (const auto text = json.str(key))
            FUZZ_CHECK(isTrimmedText(*text), "str gives trimmed text");
        (void)json.text(key, u"fallback"_s);
        (void)json.integer(key);
        (void)json.boolean(key, true);
        if (const auto number = json.decimal(key))
            FUZZ_CHECK(std::isfinite(*number), "decimal gives a finite number");
        if (const auto when = json.dateTime(key))
            FUZZ_CHECK(when->isValid(), "dateTime gives a valid date-time");
        for (const QString& part : json.strings(key))
            FUZZ_CHECK(isTrimmedText(part), "strings gives trimmed texts");
        (void)json.base64Text(key);
        // Nested objects are walked to the bottom; the descent ends at an object without fields,
        // where the loop body does not run. Objects inside arrays are only probed for one key.
        readEveryKey(json.object(key));
        for (const Json& item : json.objects(key))
            (void)item.has("id");
    }
}

// A record read from a panel's element, written in its compact form and read back, is the same record.
template <typename Record, typename Read>
void checkCompactForm(const std::optional<Record>& record, Read read, const char* what)
{
    // A reader may refuse an element that is not its kind of record, so no record means nothing to
    // check.
    if (!record)
        return;
    // The reader passed in need not be the one that made the record: a listed series comes back
    // through Series::fromJson and a programme through Programme::fromCache.
    const auto cached = readBack(record->toJson(), read);
    FUZZ_CHECK(cached.has_value(), std::string(what) + " survives its compact form");
    FUZZ_CHECK(*cached == *record, std::string(what) + " reads back from its compact form");
}

// Documents that are read, changed and written again settle after one reading.
template <typename Record, typename Read>
void checkStoredForm(const Record& record, Read read, const char* what)
{
    // These readers return a plain record, not an optional, so there is no refusal to check, only
    // equality.
    const auto again = readBack(record.toJson(), read);
    FUZZ_CHECK(again == record, std::string(what) + " reads back from its stored form");
}

void readEveryRecord(const Json& json)
{
    checkCompactForm(Channel::fromJson(json), Channel::fromJson, "a channel");
    checkCompactForm(Movie::fromJson(json), Movie::fromJson, "a film");
    checkCompactForm(Series::fromListJson(json), Series::fromJson, "a listed series");
    checkCompactForm(Series::fromJson(json), Series::fromJson, "a series");
    // The kind is an argument, so the lambda fixes it and both readings get the same one.
    const auto readCategory = [](const Json& j) { return Category::fromJson(j, MediaKind::series); };
    checkCompactForm(readCategory(json), readCategory, "a category");
    const auto programme = Programme::fromJson(json, u"9"_s);
    if (programme)
        FUZZ_CHECK(programme->start < programme->end, "a programme ends after it starts");
    checkCompactForm(programme, Programme::fromCache, "a programme");

    if (const auto episode = Episode::fromJson(json, 3))
        FUZZ_CHECK(!episode->id.isEmpty() && !episode->title.isEmpty(), "an episode has an id and a title");
    (void)MovieDetail::fromJson(json);
    const SeriesDetail detail = SeriesDetail::fromJson(json, u"7"_s);
    FUZZ_CHECK(detail.series.seriesId == u"7", "a series detail keeps the requested id");
    qsizetype episodes = 0;
    // Neighbours are compared from the second episode on and equal numbers may follow each other:
    // 1, 2, 2, 5 passes, 2, 1 does not. The sizes are summed to hold against episodeCount below.
    for (const auto& season : detail.episodes) {
        FUZZ_CHECK(!season.episodes.isEmpty(), "a season has episodes");
        for (qsizetype i = 1; i < season.episodes.size(); ++i)
            FUZZ_CHECK(season.episodes[i - 1].episodeNum <= season.episodes[i].episodeNum, "episodes in order");
        episodes += season.episodes.size();
    }
    FUZZ_CHECK(detail.episodeCount() == episodes, "episodeCount counts every episode");
    const QList<qint64> seasons = detail.seasons();
    FUZZ_CHECK(std::is_sorted(seasons.begin(), seasons.end()), "seasons ascend");

    checkCompactForm(Viewer::fromJson(json), Viewer::fromJson, "a viewer");
    // A snapshot is always written with the key it is stored under.
    auto snapshot = MediaSnapshot::fromJson(json);
    if (snapshot)
        snapshot->key = snapshot->lookupKey();
    checkCompactForm(snapshot, MediaSnapshot::fromJson, "a snapshot");
    checkCompactForm(ResumePoint::fromJson(json), ResumePoint::fromJson, "a resume point");
    checkStoredForm(AppSettings::fromJson(json), AppSettings::fromJson, "the settings");
    checkStoredForm(ParentalControls::fromJson(json), ParentalControls::fromJson, "the parental controls");
}

} // namespace

void jsonRecords(Bytes input)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(input.data()), qsizetype(input.size()));
    (void)Json::decodeMaybeBase64(QString::fromUtf8(bytes.first(std::min<qsizetype>(bytes.size(), 64))));
    // The document has to stay alive to the end of the function, because simdjson elements such as
    // root point into its memory.
    const auto document = tryDecodeJson(bytes);
    if (!document)
        return;
    const simdjson::dom::element root = document->root();
    const Json top = Json::of(root);
    readEveryKey(top);
    readEveryRecord(top);
    // Listings: the objects of an array, or of an object keyed by ids.
    for (const Json& item : Json::listOf(root)) {
        readEveryKey(item);
        readEveryRecord(item);
    }
}

} // namespace FuzzEntries
