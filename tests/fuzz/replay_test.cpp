/*
 * Runs stored inputs through the fuzz entry functions under GoogleTest, with one set of tests per
 * registered target. A parameterized test gathers inputs, either the kept files of its target or a
 * slice of real data in the form that target reads, and hands them to replay(), which turns an
 * exception from an entry into a test failure naming the input. The fixture installs the throwing
 * failure handler for the length of each test. A separate test writes gzip files and checks that
 * the direct and the threaded JSON readers deliver the same objects and the same outcome.
 */
#include "core/gzip.h"
#include "core/json/streamjsonobjects.h"
#include "entries/fuzzentries.h"
#include "support/realdata/realdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

// Every input kept under regressions/<target>/ (each one a crash, hang or broken check the fuzzers
// found) and a small slice of the real data go through the same entry functions the fuzz targets drive.
namespace {

struct Input
{
    QString name;
    QByteArray bytes;
};

// Leaves the entry by exception, so replay() can add the input's name and carry on with the next
// input.
[[noreturn]] void throwFailure(const std::string& reason)
{
    throw std::runtime_error(reason);
}

// Reads whole files into memory, subfolders included. A file that cannot be opened is left out,
// and a folder that does not exist gives an empty list.
QList<Input> filesUnder(const QString& folder, const QStringList& patterns = {})
{
    QList<Input> inputs;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            inputs.append({file.fileName(), file.readAll()});
    }
    // Directory iteration has no fixed order; sorting by path makes slice() pick the same files on
    // each run over the same data.
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    return inputs;
}

// About `count` of the files, spread over the sorted list; big ones are left to the fuzzers.
QList<Input> slice(const QList<Input>& all, int count)
{
    QList<Input> small;
    for (const Input& input : all) {
        // The limit is 262144 bytes, and a file of exactly that size is still taken.
        if (input.bytes.size() <= 256 * 1024)
            small.append(input);
    }
    QList<Input> picked;
    // The division rounds down, so more than `count` can come back: 30 files with count 12 give
    // step 2 and 15 picks. With 5 files the quotient is 0, which would loop forever, so the step
    // is raised to 1 and all 5 are taken. `count` must not be zero.
    const qsizetype step = std::max<qsizetype>(1, small.size() / count);
    for (qsizetype i = 0; i < small.size(); i += step)
        picked.append(small[i]);
    return picked;
}

// Playlist lines as single inputs: the addresses, or the titles after the information lines' last comma.
QList<Input> playlistLines(const QList<Input>& playlists, bool titles, int count)
{
    QList<Input> lines;
    for (const Input& playlist : playlists) {
        for (const QByteArray& line : playlist.bytes.split('\n')) {
            // Trimming also drops the carriage return that a file with CRLF line ends leaves after
            // the split on '\n'.
            const QByteArray text = line.trimmed();
            // "#EXTINF:-1,News" gives "News". Without a comma lastIndexOf() returns -1, so mid(0)
            // keeps the whole line as the title.
            if (titles && text.startsWith("#EXTINF"))
                lines.append({playlist.name + u" title"_s, text.mid(text.lastIndexOf(',') + 1)});
            else if (!titles && !text.isEmpty() && !text.startsWith('#'))
                lines.append({playlist.name + u" address"_s, text});
            // The limit covers all playlists together, so the first ones in the list can use it
            // up.
            if (lines.size() >= count)
                return lines;
        }
    }
    return lines;
}

// Chooses the inputs by target name. The result is empty when the real data is absent, which the
// callers handle in their own ways.
QList<Input> realDataSlice(std::string_view target)
{
    if (!RealData::present())
        return {};
    const auto playlists = slice(filesUnder(RealData::path(u"m3u"_s), {u"*.m3u"_s, u"*.m3u8"_s}), 12);
    const auto answers = slice(filesUnder(RealData::path(u"xtream"_s), {u"*.json"_s}), 12);
    if (target == "m3u")
        return playlists;
    if (target == "server_url")
        return playlistLines(playlists, false, 300);
    if (target == "title_tags")
        return playlistLines(playlists, true, 300);
    if (target == "xmltv")
        return slice(filesUnder(RealData::path(u"xmltv"_s), {u"*.xml"_s}), 12);
    if (target == "gzip") {
        QList<Input> packed;
        // The stored answers are plain JSON, so they are packed here to give the gzip target
        // compressed input. mid() copes with fewer than four answers.
        for (const Input& answer : answers.mid(0, 4))
            packed.append({answer.name + u".gz"_s, Gzip::compress(answer.bytes)});
        return packed;
    }
    // A target not named above gets the JSON answers; json_stream relies on this.
    return answers;
}

class FuzzReplay : public ::testing::TestWithParam<std::string_view>
{
protected:
    // The handler is set on FuzzEntries, not on the fixture object, so TearDown has to take it out
    // again or it would stay set for later tests.
    void SetUp() override { FuzzEntries::setFailureHandler(throwFailure); }
    void TearDown() override { FuzzEntries::setFailureHandler(nullptr); }

    void replay(const QList<Input>& inputs)
    {
        const FuzzEntries::Target* target = FuzzEntries::find(GetParam());
        // ASSERT leaves only replay(), not the test that called it, but that is enough to keep the
        // null pointer from being used below.
        ASSERT_NE(target, nullptr);
        for (const Input& input : inputs) {
            // The try block sits inside the loop so that one failing input does not hide the ones
            // after it.
            try {
                target->run({reinterpret_cast<const std::uint8_t*>(input.bytes.constData()), size_t(input.bytes.size())});
            } catch (const std::exception& e) {
                ADD_FAILURE() << input.name.toStdString() << ": " << e.what();
            }
        }
    }
};

// The views serve as test parameters for the whole run, so the names they point to must outlast
// this function.
std::vector<std::string_view> targetNames()
{
    std::vector<std::string_view> names;
    for (const auto& target : FuzzEntries::targets())
        names.push_back(target.name);
    return names;
}

} // namespace

TEST_P(FuzzReplay, KeptInputs)
{
    // The folder carries the target's name. A target with no kept inputs has nothing to replay and
    // passes.
    const QString folder = QDir(QString::fromUtf8(ONDRIL_FUZZ_REGRESSIONS)).filePath(QString::fromUtf8(GetParam()));
    replay(filesUnder(folder));
}

TEST_P(FuzzReplay, RealDataSlice)
{
    // The skip has to come first: without real data the list is empty and the assertion below
    // would fail.
    ONDRIL_SKIP_WITHOUT_REALDATA();
    const QList<Input> inputs = realDataSlice(GetParam());
    // Data that is present but yields nothing for this target is a failure, not a quiet pass.
    ASSERT_FALSE(inputs.isEmpty());
    replay(inputs);
}

// The target name becomes the end of the test's name, where GoogleTest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(targetNames()),
                         [](const auto& info) { return std::string(info.param); });

// The json_stream target reads a listing directly (readJsonObjects); the program reads it through
// streamJsonObjects, which inflates on a pool thread. What the fuzzer learns holds only if both give
// the same objects and the same outcome.
TEST(FuzzStandIn, ListingReadDirectlyAsThroughThePoolThread)
{
    struct Row
    {
        QString name;
        QByteArray text;
        bool cutGzip = false;
    };
    // Broken listings are here beside good ones because the two readers must also agree on how
    // many objects arrive before an error.
    QList<Row> rows = {
        {u"an array"_s, R"( [{"a":1}, 2, "x]", {"b":[{"c":"}"}]}, [3] ] )"},
        {u"an object keyed by ids"_s, R"({"1":{"a":1},"2":{"b":2},"3":4})"},
        {u"no bracket"_s, "42"},
        {u"an unfinished element"_s, R"([{"a":1},{"b")"},
        {u"malformed UTF-8"_s, "[{\"a\":1},{\"b\":\"\xC3(\"}]"},
        {u"ending inside a character"_s, "[{}]\xE2\x82"},
        {u"cut gzip data"_s, R"([{"a":1},{"b":2}])", true},
    };
    for (const Input& answer : realDataSlice("json_stream").mid(0, 4))
        rows.append({answer.name, answer.bytes});

    QTemporaryDir folder;
    const QString path = folder.filePath(u"listing.json.gz"_s);
    for (const Row& row : rows) {
        {
            // The file is closed, and so flushed, at the end of this block, before both readers
            // open the same path. Truncate removes the previous row's bytes.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray packed = Gzip::compress(row.text);
            // Gzip data ends in an 8-byte trailer of checksum and length; cutting 6 bytes leaves
            // the compressed data whole and the trailer short.
            file.write(row.cutGzip ? packed.chopped(6) : packed);
        }
        // Pieces of a few bytes cut characters and elements apart; a real answer takes longer ones.
        const qsizetype small = row.text.size() <= 4096 ? 3 : 4096;
        for (const qsizetype chunkBytes : {small, streamChunkBytes}) {
            std::vector<std::string> threaded, direct;
            const Result<void> viaPool = QCoro::waitFor(streamJsonObjects(
                path,
                [&](simdjson::dom::object object) {
                    // The object lives in the parser's memory, which the next parse reuses, so it
                    // is copied out as text inside the callback.
                    threaded.push_back(simdjson::minify(object));
                    return true;
                },
                chunkBytes));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const Result<void> read = readJsonObjects(
                file,
                [&](simdjson::dom::object object) {
                    direct.push_back(simdjson::minify(object));
                    return true;
                },
                chunkBytes);
            const std::string what = row.name.toStdString() + ", chunks of " + std::to_string(chunkBytes);
            EXPECT_EQ(direct, threaded) << what;
            // Comparing the text form checks that failures match too, not just that both readers
            // failed.
            EXPECT_EQ(read.toString(), viaPool.toString()) << what;
        }
    }
}
