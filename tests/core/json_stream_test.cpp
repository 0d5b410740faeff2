/*
 * Exercises a streaming reader that takes a gzip-compressed JSON listing and hands its objects one
 * at a time to a callback. The tests write compressed text to a temporary file, run the task to
 * its end and compare the delivered objects and the failure, if there is one. The chunk size is a
 * parameter, so small values make the reader stop and resume inside characters, strings and
 * escapes. Three results are kept apart: a normal end, a file that is no JSON listing at all, and
 * damaged data or storage trouble.
 */
#include "core/gzip.h"
#include "core/json/json.h"
#include "core/json/streamjsonobjects.h"
#include "core/json/trydecodejson.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"
#include "support/realdata/realdata.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class StreamJsonObjects : public TempDirTest
{
protected:
    // Opening with WriteOnly truncates, so calls that use the default name replace the previous
    // file; finish with one listing before asking for the next. The QFile is closed when it leaves
    // scope here, which puts the bytes on disk before a reader opens the path.
    QString gzipFile(const QByteArray& text, const QString& name = u"listing.json.gz"_s)
    {
        const QString filePath = path(name);
        QFile file(filePath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Gzip::compress(text));
        return filePath;
    }

    struct Outcome
    {
        std::vector<std::string> objects; // compact JSON of each delivered object
        std::optional<Failure> failure;
    };

    // Runs the whole stream before returning, which is why the callback may capture the local
    // outcome by reference. With stopAfter at -1 the consumer never stops, because the count it is
    // compared with starts at 1 and only grows.
    Outcome stream(const QString& filePath, qsizetype chunkBytes = 128 * 1024, int stopAfter = -1)
    {
        Outcome outcome;
        const auto result = runTask(streamJsonObjects(
            filePath,
            [&](simdjson::dom::object object) {
                // A dom::object is a view into the parser's document, so its text is copied out
                // inside the callback instead of keeping the object for later.
                outcome.objects.push_back(simdjson::minify(object));
                // Returning false asks the stream to stop. The object is stored first, so
                // stopAfter = 2 leaves two objects in the outcome, not one.
                return int(outcome.objects.size()) != stopAfter;
            },
            chunkBytes));
        outcome.failure = result.failureOrNull();
        return outcome;
    }
};

} // namespace

TEST_F(StreamJsonObjects, SameObjectsWhateverTheChunkSize)
{
    // Packs the awkward cases into one text: a byte order mark, characters of two, three and four
    // bytes, escaped quotes and slashes, and brackets inside strings that must not change the
    // nesting depth. The value of "k" is an escaped backslash followed by an escaped quote and a
    // brace, so a scanner that forgets its escape state at a cut would end the string too early.
    const QByteArray document =
        "\xEF\xBB\xBF[{\"name\":\"Caf\\u00e9 \\\"Noir\\\" \xE2\x80\x93 \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80\","
        "\"url\":\"http:\\/\\/x\\/a]b}\"},\"\xD0\x96{\",[1,2],"
        "{\"k\":\"\\\\\\\"}\",\"\xE4\xB8\xAD\":\"\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7\"}]";
    const QString file = gzipFile(document);
    const Outcome whole = stream(file);
    ASSERT_FALSE(whole.failure);
    // The array has four elements, but the string and the array of numbers are not objects and are
    // passed over, which leaves two.
    ASSERT_EQ(whole.objects.size(), 2u);
    {
        // The first object reads back with every character intact.
        const auto parsed = tryDecodeJson(QByteArray::fromStdString(whole.objects[0]));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(Json::of(parsed->root()).text("name"), u"Café \"Noir\" – été 😀"_s);
    }
    // Running from one byte up to the full length of the text tries cuts at many different places,
    // including inside the byte order mark and inside each multi-byte character. The result of the
    // default chunk size is the reference.
    for (qsizetype chunk = 1; chunk <= document.size(); ++chunk) {
        const Outcome cut = stream(file, chunk);
        EXPECT_FALSE(cut.failure) << "chunk " << chunk;
        EXPECT_EQ(cut.objects, whole.objects) << "chunk " << chunk;
    }
}

TEST_F(StreamJsonObjects, MalformedUtf8EndsWithAnError)
{
    struct Row
    {
        const char* name;
        QByteArray bytes;
    };
    // Each row breaks a different UTF-8 rule. C3 announces a two-byte character but 28 is no
    // continuation byte; C0 AF spells "/" (2F) in two bytes where one is required; ED A0 80 would
    // decode to the surrogate U+D800; F4 90 80 80 would decode to U+110000, just past the last
    // code point.
    const std::vector<Row> rows = {
        {"bad continuation", "\xC3\x28"},
        {"stray continuation", "\x80"},
        {"invalid byte", "\xFF"},
        {"overlong slash", "\xC0\xAF"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const auto& row : rows) {
        // The bad bytes sit inside a string of the second object, with a good object on either
        // side, so the test can tell what was delivered before and after them.
        const QByteArray document = R"([{"a":1},{"b":")" + row.bytes + R"("},{"c":3}])";
        for (qsizetype chunk : {qsizetype(3), qsizetype(128 * 1024)}) {
            const Outcome outcome = stream(gzipFile(document), chunk);
            ASSERT_TRUE(outcome.failure) << row.name << " chunk " << chunk;
            EXPECT_EQ(outcome.failure->kind(), FailureKind::badResponse) << row.name;
            // The text does have a top-level bracket, so the failure must not be taken for the
            // "not a listing" one even though both have the kind badResponse.
            EXPECT_FALSE(StreamJson::isNotJsonListing(*outcome.failure)) << row.name;
            // The first object may or may not have been delivered before the error is found,
            // depending on the chunk size. The second and third must never arrive.
            EXPECT_LE(outcome.objects.size(), 1u) << row.name;
        }
    }
    // The array is already closed when E2 82, the first two bytes of a three-byte character, end
    // the input. The encoding therefore has to be checked up to the last byte, past the closing
    // bracket.
    const Outcome cutCharacter = stream(gzipFile("[{\"a\":1}]\xE2\x82"));
    ASSERT_TRUE(cutCharacter.failure);
    EXPECT_FALSE(StreamJson::isNotJsonListing(*cutCharacter.failure));
}

TEST_F(StreamJsonObjects, DocumentsThatEndNormally)
{
    struct Row
    {
        const char* name;
        QByteArray document;
        std::vector<std::string> expected;
    };
    // Text that stops in the middle of an element is not a failure: the complete objects are kept
    // and the partial one is dropped. An element that does not parse, such as {"a":1,}, costs only
    // itself, and an object nested in an array element is not delivered. When the top level is an
    // object its values are streamed and the keys are lost, so "n":3 is skipped. Text ahead of the
    // first bracket is ignored.
    const std::vector<Row> rows = {
        {"cut off in the last element", R"([{"a":1},{"a":2},{"a":)", {R"({"a":1})", R"({"a":2})"}},
        {"array of numbers", "[1,2,3]", {}},
        {"invalid and non-object elements skipped", R"([{"a":1,},[{"x":1}],{"b":2}])", {R"({"b":2})"}},
        {"object keyed by ids", R"({"7":{"id":7},"n":3,"8":{"id":8}})", {R"({"id":7})", R"({"id":8})"}},
        {"warning before the json", "PHP Notice: x\n[{\"a\":1}]", {R"({"a":1})"}},
    };
    for (const auto& row : rows) {
        const Outcome outcome = stream(gzipFile(row.document), 4);
        // The streamed message is evaluated only when the expectation fails, so the failure is
        // known to be set when it is dereferenced.
        EXPECT_FALSE(outcome.failure) << row.name << ": " << outcome.failure->toString().toStdString();
        EXPECT_EQ(outcome.objects, row.expected) << row.name;
    }
}

TEST_F(StreamJsonObjects, NoTopLevelBracketIsTheFormatError)
{
    // 42 is valid JSON by itself, yet it is rejected like the HTML page: what counts is a
    // top-level array or object, not whether the text parses.
    for (const QByteArray& document : {QByteArray("<html><head><title>502 Bad Gateway</title></head></html>"),
                                       QByteArray(""), QByteArray("42")}) {
        const Outcome outcome = stream(gzipFile(document));
        ASSERT_TRUE(outcome.failure) << document.constData();
        // The kind is badResponse for damaged data as well, so this predicate is what lets a
        // caller tell a wrong kind of answer from a broken listing.
        EXPECT_TRUE(StreamJson::isNotJsonListing(*outcome.failure));
        EXPECT_EQ(outcome.failure->cause(), u"Response was not a JSON array or object"_s);
        EXPECT_EQ(outcome.failure->kind(), FailureKind::badResponse);
    }
}

TEST_F(StreamJsonObjects, DamagedOrMissingFiles)
{
    const QString truncated = gzipFile(R"([{"a":1},{"a":2}])");
    {
        // The inner scope closes the file, so the shortened version is complete on disk before
        // stream() opens it.
        QFile file(truncated);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A gzip stream ends with an 8-byte trailer holding the checksum and the length. Cutting 6
        // bytes leaves the compressed data whole and only the trailer short, so the missing end
        // must be reported even though the JSON itself could be read to its closing bracket.
        ASSERT_TRUE(file.resize(file.size() - 6));
    }
    const Outcome cut = stream(truncated);
    ASSERT_TRUE(cut.failure);
    EXPECT_EQ(cut.failure->kind(), FailureKind::badResponse);
    EXPECT_FALSE(StreamJson::isNotJsonListing(*cut.failure));

    const Outcome missing = stream(path(u"nothing-here.gz"_s));
    ASSERT_TRUE(missing.failure);
    // A file that cannot be opened is a local problem, so its kind is storage and not badResponse.
    EXPECT_EQ(missing.failure->kind(), FailureKind::storage);
}

TEST_F(StreamJsonObjects, ConsumerStopsTheStream)
{
    // Chunks of 3 and a stop after the second object: a consumer that has seen enough ends the
    // stream as a success, and no third object is delivered after it returned false.
    const Outcome outcome = stream(gzipFile(R"([{"a":1},{"a":2},{"a":3},{"a":4}])"), 3, 2);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(outcome.objects.size(), 2u);
}

TEST_F(StreamJsonObjects, EventLoopRunsBetweenChunks)
{
    // Builds 200 small objects, 1,891 bytes in all, which is about 30 pieces of 64 bytes.
    QByteArray document = "[";
    for (int i = 0; i < 200; ++i)
        document += (i ? ",{\"i\":" : "{\"i\":") + QByteArray::number(i) + '}';
    document += ']';
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A zero-interval timer fires whenever the event loop gets a turn, so ticks counts how often
    // the stream gave way. A reader that ran through without suspending would leave it near zero;
    // asking for more than 10 leaves a margin below the roughly 30 pieces.
    timer.start(0);
    const Outcome outcome = stream(gzipFile(document), 64);
    timer.stop();
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(outcome.objects.size(), 200u);
    EXPECT_GT(ticks, 10);
}

TEST_F(StreamJsonObjects, ProgressClimbsToTheFilesSize)
{
    // Hard to compress names, so the file spans several of the reader's 64 KB buffers.
    QByteArray document = "[";
    for (int i = 0; i < 40000; ++i)
        document += QByteArray(i ? ",{\"n\":\"" : "{\"n\":\"") + QByteArray::number(qHash(i) * 2654435761u, 36) + "\"}";
    document += ']';
    const QString file = gzipFile(document);
    std::vector<std::pair<qint64, qint64>> reports;
    // Calls the function directly because stream() has no parameter for the progress callback. The
    // consumer takes every object and ignores it, since only the reports matter here.
    const auto result = runTask(streamJsonObjects(
        file, [](simdjson::dom::object) { return true; }, 8192,
        [&](qint64 read, qint64 size) { reports.emplace_back(read, size); }));
    ASSERT_FALSE(result.failureOrNull());
    const qint64 size = QFileInfo(file).size();
    // Guards the test's own premise: with more than 196,608 compressed bytes the file cannot fit
    // in three 64 KB buffers, so several reports are to be expected.
    ASSERT_GT(size, 3 * 64 * 1024);
    ASSERT_GT(reports.size(), 2u);
    // Progress is measured in compressed bytes against the size on disk, not in bytes of JSON. It
    // may repeat a value but must never go back or pass the total.
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, size);
        EXPECT_LE(reports[i].first, size);
        if (i > 0)
            EXPECT_GE(reports[i].first, reports[i - 1].first);
    }
    // The first report has to come before the file is fully read, and the last has to reach the
    // exact size, or a progress bar would jump at the start or stop short of the end.
    EXPECT_LT(reports.front().first, size);
    EXPECT_EQ(reports.back().first, size);
}

TEST_F(StreamJsonObjects, RealListingsGiveEveryEntry)
{
    ONDRIL_SKIP_WITHOUT_REALDATA();
    const QString folder = RealData::path(u"xtream/tellytv_go.xtream-codes/"_s);
    for (const QString& name : {u"tnt/get_vod_streams.json"_s, u"iris/get_live_streams.json"_s}) {
        QFile source(folder + name);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << source.fileName().toStdString();
        const QByteArray text = source.readAll();
        // Decoding the whole text at once gives the reference that the streamed result is compared
        // with.
        const auto whole = tryDecodeJson(text);
        ASSERT_TRUE(whole);
        const auto entries = Json::listOf(whole->root());
        ASSERT_GT(entries.size(), 1000u);
        const Outcome outcome = stream(gzipFile(text, u"real.json.gz"_s), 16 * 1024);
        EXPECT_FALSE(outcome.failure) << name.toStdString();
        ASSERT_EQ(outcome.objects.size(), entries.size()) << name.toStdString();
        // With equal counts, a matching last object also shows that the order held to the end,
        // without comparing every entry.
        EXPECT_EQ(outcome.objects.back(), simdjson::minify(entries.back().raw()));
    }
}
