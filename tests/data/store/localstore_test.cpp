/*
 * Checks the file store on a real temporary folder: documents in .json files and cache lists in
 * .jsonz files, both gzip, with new content going through a .writing file first. Most tests open a
 * store, put files in place either through it or behind its back, run one operation to its end and
 * then compare the folder's listing, the bytes and the log. The log is shared by the whole process
 * and cleared before each test, so entries found there belong to that test. The last group opens a
 * store with an older folder beside it and checks when its data is taken over.
 */
#include "core/gzip.h"
#include "core/log.h"
#include "data/store/localstore.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A void function, because ASSERT_TRUE can only return from one. A failure ends this helper but
// not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened gives empty bytes, so it shows up as a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text for an absent document is not valid JSON, so it cannot be mistaken for a stored value
// such as null.
std::string minified(const std::optional<JsonDocument>& document)
{
    return document ? simdjson::minify(document->root()) : std::string("(absent)");
}

// Without a message the level and tag are enough, which suits errors whose text comes from the
// system.
bool logged(LogLevel level, const QString& tag, const QString& message = {})
{
    const auto entries = log().entries();
    return std::any_of(entries.begin(), entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.tag == tag && (message.isEmpty() || e.message == message);
    });
}

// Sorted by name and including hidden files, so a whole listing can be compared and a stray
// temporary file shows. Subfolders are left out.
QStringList filesIn(const QString& directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The padding letter follows from n: 1 gives 'b' and 2 gives 'c', so a mix of two values would
// show in the text as well as in the number.
boost::json::value bigValue(int n, int padding)
{
    return boost::json::object{{"n", n}, {"pad", std::string(size_t(padding), char('a' + n % 26))}};
}

} // namespace

// The store's folder lies two levels below the temporary one and is not made here, so opening has
// to create it, and anything written outside it can be seen in the levels above.
class LocalStoreTest : public TempDirTest
{
protected:
    // Several tests expect an empty log, which entries from an earlier test would spoil.
    void SetUp() override { log().clear(); }

    QString dataDir() const { return path(u"app/data"_s); }
    LocalStore openStore()
    {
        Result<LocalStore> opened = runTask(LocalStore::open(dataDir()));
        EXPECT_TRUE(opened.isOk()) << opened.toString().toStdString();
        return std::move(opened).value();
    }
    // Takes the final file name as it is, without the mapping the store applies to document names.
    QString inStore(const QString& fileName) const { return QDir(dataDir()).filePath(fileName); }
};

TEST_F(LocalStoreTest, PathLikeNamesStayInsideTheFolder)
{
    const LocalStore store = openStore();
    struct Row
    {
        QString name;
        QString file;
    };
    // Each replaced character becomes one underscore while dots stay: "../../escape" loses its two
    // slashes, and in "p_1 é" the space and the é give one underscore each.
    const std::vector<Row> rows = {
        {u"../../escape"_s, u".._.._escape.json"_s},
        {u"a/b\\c:d"_s, u"a_b_c_d.json"_s},
        {u"."_s, u"..json"_s},
        {u".."_s, u"...json"_s},
        {u"p_1 é"_s, u"p_1__.json"_s},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        ASSERT_TRUE(runTask(store.write(row.name, boost::json::value(++n))).isOk());
        EXPECT_TRUE(QFile::exists(inStore(row.file)));
        EXPECT_EQ(minified(runTask(store.read(row.name))), std::to_string(n));
    }
    // Listing both upper levels shows that no name reached a parent folder.
    EXPECT_EQ(QDir(path(u"app"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"data"_s});
    EXPECT_EQ(QDir(tempDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"app"_s});
    // As many files as rows, so no two of these names ended up in the same file.
    EXPECT_EQ(filesIn(dataDir()).size(), qsizetype(rows.size()));
    // Cache names follow the same mapping, and the temporary file only adds ".writing" to the
    // final name.
    EXPECT_EQ(store.cacheFile(u"x/../y"_s), inStore(u"x_.._y.jsonz"_s));
    EXPECT_EQ(store.cacheTempFile(u"x/../y"_s), inStore(u"x_.._y.jsonz.writing"_s));
}

TEST_F(LocalStoreTest, WriteStoresGzipThatReadsBack)
{
    const LocalStore store = openStore();
    const boost::json::value value = {{"audio_language", "de"}, {"list", {1, 2, "ü"}}};
    ASSERT_TRUE(runTask(store.write(u"settings"_s, value)).isOk());
    const QByteArray onDisk = readFile(inStore(u"settings.json"_s));
    ASSERT_TRUE(Gzip::looksCompressed(onDisk));
    // The unpacked bytes are exactly the serialized value, with nothing added around it.
    EXPECT_EQ(Gzip::decompress(onDisk), QByteArray::fromStdString(boost::json::serialize(value)));
    EXPECT_EQ(minified(runTask(store.read(u"settings"_s))), boost::json::serialize(value));
    EXPECT_EQ(filesIn(dataDir()), QStringList{u"settings.json"_s});

    // A stored null is a document of its own and differs from one that was never written.
    ASSERT_TRUE(runTask(store.write(u"settings"_s, boost::json::value(nullptr))).isOk());
    EXPECT_EQ(minified(runTask(store.read(u"settings"_s))), "null");
    EXPECT_EQ(minified(runTask(store.read(u"never_written"_s))), "(absent)");
}

TEST_F(LocalStoreTest, ReadsHandWrittenDocuments)
{
    const LocalStore store = openStore();
    struct Row
    {
        const char* name;
        QByteArray bytes;
        std::string expected;
    };
    // Forms that a read accepts besides the store's own gzip: plain text, words before the first
    // bracket, and a byte order mark. A lone 0xFF byte becomes EF BF BD, the UTF-8 form of the
    // replacement character U+FFFD.
    const std::vector<Row> rows = {
        {"plain", R"({"a": [1, 2]})", R"({"a":[1,2]})"},
        {"gzip", Gzip::compress(R"({"b":true})"), R"({"b":true})"},
        {"stray word then json", R"(Warning {"c":"x"})", R"({"c":"x"})"},
        {"gzip stray word then json", Gzip::compress(R"(notice: [3])"), R"([3])"},
        {"byte order mark", "\xEF\xBB\xBF{\"d\":1}", R"({"d":1})"},
        {"malformed utf8 replaced", "{\"e\":\"a\xFF\"}", "{\"e\":\"a\xEF\xBF\xBD\"}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        // The row names contain spaces, so the file has to be placed under the stem that read will
        // look for.
        writeFile(inStore(LocalStore::stemOf(name) + u".json"_s), row.bytes);
        EXPECT_EQ(minified(runTask(store.read(name))), row.expected);
    }
    // None of the rows counted as corrupt, since that would have logged a warning.
    EXPECT_FALSE(logged(LogLevel::warn, u"store"_s));
}

TEST_F(LocalStoreTest, CorruptDocumentsAreDeletedWithAWarning)
{
    const LocalStore store = openStore();
    // Half of this still begins like gzip, so only unpacking it can show that the rest is missing.
    const QByteArray gz = Gzip::compress(R"({"long":"enough to be cut in the middle of its text"})");
    struct Row
    {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Row> rows = {
        {"stray word only", "hello"},
        {"truncated json", R"({"a":)"},
        {"truncated gzip", gz.left(gz.size() / 2)},
        {"gzip of garbage", Gzip::compress("not json at all")},
        {"binary", QByteArray::fromHex("00ff00ff1234")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        const QString file = inStore(LocalStore::stemOf(name) + u".json"_s);
        writeFile(file, row.bytes);
        EXPECT_EQ(minified(runTask(store.read(name))), "(absent)");
        EXPECT_FALSE(QFile::exists(file));
        // The warning names the document as the caller asked for it, not the stem of its file.
        EXPECT_TRUE(logged(LogLevel::warn, u"store"_s, u"discarding corrupt document \""_s + name + u'"'));
    }
}

TEST_F(LocalStoreTest, EmptyOrUnreadableDocumentsReadAbsentAndStay)
{
    const LocalStore store = openStore();
    // An empty file is not treated as corrupt: it reads as absent but is neither deleted nor
    // logged as a warning.
    writeFile(inStore(u"empty.json"_s), {});
    EXPECT_EQ(minified(runTask(store.read(u"empty"_s))), "(absent)");
    EXPECT_TRUE(QFile::exists(inStore(u"empty.json"_s)));

    // A folder where the document should be cannot be read as a file: logged, kept.
    ASSERT_TRUE(QDir().mkpath(inStore(u"odd.json"_s)));
    EXPECT_EQ(minified(runTask(store.read(u"odd"_s))), "(absent)");
    EXPECT_TRUE(QFileInfo(inStore(u"odd.json"_s)).isDir());
    EXPECT_TRUE(logged(LogLevel::error, u"store.read:odd"_s));
    EXPECT_FALSE(logged(LogLevel::warn, u"store"_s));
}

TEST_F(LocalStoreTest, RemoveDeletesOnlyThatDocument)
{
    const LocalStore store = openStore();
    ASSERT_TRUE(runTask(store.write(u"a"_s, 1)).isOk());
    ASSERT_TRUE(runTask(store.write(u"b"_s, 2)).isOk());
    // The cache list with the same stem has another extension and must survive the removal of the
    // document.
    writeFile(store.cacheFile(u"a"_s), Gzip::compress("[]"));
    runTask(store.remove(u"a"_s));
    // Removing what does not exist is no error, as the empty log below confirms.
    runTask(store.remove(u"missing"_s));
    EXPECT_EQ(filesIn(dataDir()), (QStringList{u"a.jsonz"_s, u"b.json"_s}));
    EXPECT_TRUE(log().entries().isEmpty());
}

TEST_F(LocalStoreTest, WriteIntoAVanishedFolderIsAStorageFailure)
{
    const LocalStore store = openStore();
    // The folder goes after opening, and the write does not make it again but fails. The failure
    // carries the underlying error as its cause.
    ASSERT_TRUE(QDir(dataDir()).removeRecursively());
    const Result<void> result = runTask(store.write(u"settings"_s, 1));
    ASSERT_FALSE(result.isOk());
    EXPECT_EQ(result.failure().kind(), FailureKind::storage);
    EXPECT_TRUE(result.failure().cause().has_value());
    EXPECT_TRUE(logged(LogLevel::error, u"store.write:settings"_s));
}

TEST_F(LocalStoreTest, OverlappingWritesLeaveTheLaterValueWhole)
{
    const LocalStore store = openStore();
    // Documents: two writes asked for back to back, awaited afterwards.
    QCoro::Task<Result<void>> first = store.write(u"doc"_s, bigValue(1, 300000));
    // Far smaller than the first value, so it could finish earlier if both ran freely, and the
    // first would then overwrite it. The write asked for last has to win.
    QCoro::Task<Result<void>> second = store.write(u"doc"_s, bigValue(2, 1000));
    EXPECT_TRUE(runTask(std::move(first)).isOk());
    EXPECT_TRUE(runTask(std::move(second)).isOk());
    EXPECT_EQ(minified(runTask(store.read(u"doc"_s))), boost::json::serialize(bigValue(2, 1000)));

    // Cache lists: the first write yields to the event loop many times while the second is asked
    // for; they share one temporary file, so they must not run at the same time.
    const auto items = [](int tag, int count) {
        // The counter lives inside the returned closure, so each list counts from 0 on its own;
        // nullopt ends the list.
        return [tag, count, i = 0]() mutable -> std::optional<boost::json::value> {
            if (i >= count)
                return std::nullopt;
            return boost::json::value{{"tag", tag}, {"i", i++}};
        };
    };
    QStringList finished;
    // The coroutine reaches its captures through this closure, so run must outlive both tasks.
    // Waiting for both before the test ends ensures that.
    auto run = [&](int tag, int count) -> QCoro::Task<void> {
        const Result<void> result = co_await store.writeCompact(u"list"_s, items(tag, count));
        EXPECT_TRUE(result.isOk());
        finished << QString::number(tag);
    };
    QCoro::Task<void> a = run(1, 20000);
    // With 3000 items against 20000 this one would probably finish first if it did not have to
    // wait, so the order in finished shows that the writes were queued.
    QCoro::Task<void> b = run(2, 3000);
    runTask(std::move(a));
    runTask(std::move(b));
    EXPECT_EQ(finished, (QStringList{u"1"_s, u"2"_s}));
    const auto text = Gzip::decompress(readFile(store.cacheFile(u"list"_s)));
    ASSERT_TRUE(text.has_value());
    const boost::json::array list = boost::json::parse(text->toStdString()).as_array();
    // All 3000 items come from the second list: neither a rest of the longer first list nor a
    // mixture of the two.
    ASSERT_EQ(list.size(), 3000u);
    for (const boost::json::value& item : list)
        ASSERT_EQ(item.at("tag"), 2);
    EXPECT_FALSE(QFile::exists(store.cacheTempFile(u"list"_s)));
}

TEST_F(LocalStoreTest, DeleteWhereRemovesOnePlaylistsFilesOnly)
{
    const LocalStore store = openStore();
    // Only p_42_userdata.json and p_42_live.jsonz may go. The p_420 files do not match because the
    // prefix ends with an underscore, and the .writing and .txt files stay although their names
    // begin with p_42_.
    const QStringList names = {
        u"p_42_userdata.json"_s,  u"p_42_live.jsonz"_s,     u"p_42_live.jsonz.writing"_s,
        u"p_42_x.json.writing"_s, u"p_420_userdata.json"_s, u"p_420_live.jsonz"_s,
        u"settings.json"_s,       u"p_42_notes.txt"_s,
    };
    for (const QString& name : names)
        writeFile(inStore(name), "{}");
    runTask(store.deleteWhere([](const QString& stem) { return stem.startsWith(u"p_42_"_s); }));
    // In the sorted listing p_420 comes before p_42_, since '0' sorts before '_'.
    EXPECT_EQ(filesIn(dataDir()),
              (QStringList{u"p_420_live.jsonz"_s, u"p_420_userdata.json"_s, u"p_42_live.jsonz.writing"_s,
                           u"p_42_notes.txt"_s, u"p_42_x.json.writing"_s, u"settings.json"_s}));
}

TEST_F(LocalStoreTest, DeleteWhereStopsAtTheFirstErrorAndLogsIt)
{
    const LocalStore store = openStore();
    writeFile(inStore(u"a.json"_s), "1");
    writeFile(inStore(u"b.json"_s), "2");
    // The condition throws when first asked, so both files remain. The exception does not reach
    // the caller; its text ends up in the log.
    runTask(store.deleteWhere([](const QString&) -> bool { throw std::runtime_error("test refused"); }));
    EXPECT_EQ(filesIn(dataDir()).size(), 2);
    EXPECT_TRUE(logged(LogLevel::error, u"store.deleteWhere"_s, u"test refused"_s));
}

TEST_F(LocalStoreTest, OpenSweepsLeftoverTemporaryFiles)
{
    // The store is not open yet, so this also makes app/data for the files planted below.
    ASSERT_TRUE(QDir().mkpath(path(u"app/data/sub"_s)));
    writeFile(inStore(u"settings.json.writing"_s), "half");
    writeFile(inStore(u"p_1_live.jsonz.writing"_s), "half");
    writeFile(inStore(u"settings.json"_s), "{}");
    // Opening sweeps only the store's own folder and does not go down into subfolders.
    writeFile(inStore(u"sub/inner.writing"_s), "kept");
    const LocalStore store = openStore();
    EXPECT_EQ(filesIn(dataDir()), QStringList{u"settings.json"_s});
    EXPECT_TRUE(QFile::exists(inStore(u"sub/inner.writing"_s)));

    // The sweep took the temporary file, so there is nothing to commit. This failure has no cause,
    // unlike the one for a write into a vanished folder.
    const Result<void> commit = runTask(store.commitCache(u"p_1_live"_s));
    ASSERT_FALSE(commit.isOk());
    EXPECT_EQ(commit.failure().kind(), FailureKind::storage);
    EXPECT_FALSE(commit.failure().cause().has_value());
    EXPECT_FALSE(QFile::exists(store.cacheFile(u"p_1_live"_s)));
}

TEST_F(LocalStoreTest, CacheFilesCommitAndDiscard)
{
    const LocalStore store = openStore();
    EXPECT_EQ(store.cacheWrittenAt(u"p_1_live"_s), std::nullopt);

    // The contents are not gzip, which is fine because a commit only puts the temporary file in
    // place of the old one.
    writeFile(store.cacheFile(u"p_1_live"_s), "old");
    writeFile(store.cacheTempFile(u"p_1_live"_s), "new");
    ASSERT_TRUE(runTask(store.commitCache(u"p_1_live"_s)).isOk());
    EXPECT_EQ(readFile(store.cacheFile(u"p_1_live"_s)), "new");
    EXPECT_FALSE(QFile::exists(store.cacheTempFile(u"p_1_live"_s)));
    const auto writtenAt = store.cacheWrittenAt(u"p_1_live"_s);
    ASSERT_TRUE(writtenAt.has_value());
    EXPECT_EQ(writtenAt->timeSpec(), Qt::UTC);
    // A minute of tolerance keeps coarse file times and a slow machine from failing the test.
    EXPECT_LE(std::abs(writtenAt->secsTo(QDateTime::currentDateTimeUtc())), 60);

    writeFile(store.cacheTempFile(u"p_1_live"_s), "aborted");
    runTask(store.discardCacheTemp(u"p_1_live"_s));
    // Discarding a second time finds no file, and that must not be logged as an error.
    runTask(store.discardCacheTemp(u"p_1_live"_s));
    EXPECT_EQ(filesIn(dataDir()), QStringList{u"p_1_live.jsonz"_s});
    EXPECT_TRUE(log().entries().isEmpty());
}

TEST_F(LocalStoreTest, WriteCompactStreamsAGzipJsonArrayAndLetsTheLoopRun)
{
    const LocalStore store = openStore();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A timer with interval 0 fires whenever the event loop gets to run, so ticks counts how often
    // the long write gave way.
    ticker.start(0);

    constexpr int count = 30000;
    int made = 0;
    const Result<void> result =
        runTask(store.writeCompact(u"p_1_movies"_s, [&]() -> std::optional<boost::json::value> {
            if (made >= count)
                return std::nullopt;
            const int i = made++;
            // The quotes and the é need correct escaping and encoding, which item 7 is checked for
            // below.
            return boost::json::value{{"id", i}, {"name", "Film \"" + std::to_string(i) + "\" é"}};
        }));
    ticker.stop();
    ASSERT_TRUE(result.isOk()) << result.toString().toStdString();
    // A low bound on purpose, as the real number depends on the speed of the machine.
    EXPECT_GT(ticks, 5);

    const QByteArray onDisk = readFile(store.cacheFile(u"p_1_movies"_s));
    ASSERT_TRUE(Gzip::looksCompressed(onDisk));
    const auto text = Gzip::decompress(onDisk);
    ASSERT_TRUE(text.has_value());
    const boost::json::array list = boost::json::parse(text->toStdString()).as_array();
    // Has to hold before list[7] is looked at.
    ASSERT_EQ(list.size(), size_t(count));
    EXPECT_EQ(boost::json::serialize(list[7]), R"({"id":7,"name":"Film \"7\" é"})");
    EXPECT_FALSE(QFile::exists(store.cacheTempFile(u"p_1_movies"_s)));

    // A source that ends at once still gives a valid array and not an empty file.
    ASSERT_TRUE(
        runTask(store.writeCompact(u"empty"_s, [] { return std::optional<boost::json::value>(); })).isOk());
    EXPECT_EQ(Gzip::decompress(readFile(store.cacheFile(u"empty"_s))), QByteArray("[]"));
}

TEST_F(LocalStoreTest, WriteCompactFailureKeepsTheOldCache)
{
    const LocalStore store = openStore();
    writeFile(store.cacheFile(u"list"_s), Gzip::compress("[1]"));
    int made = 0;
    const Result<void> result =
        runTask(store.writeCompact(u"list"_s, [&]() -> std::optional<boost::json::value> {
            // The old count is compared before it grows, so calls 1 to 5000 return 1 to 5000 and
            // the next one throws, with the list well under way.
            if (made++ == 5000)
                throw std::runtime_error("source broke");
            return boost::json::value(made);
        }));
    ASSERT_FALSE(result.isOk());
    EXPECT_EQ(result.failure().kind(), FailureKind::storage);
    // The text of the source's exception is passed on as the cause and also logged.
    EXPECT_EQ(result.failure().cause(), u"source broke"_s);
    EXPECT_TRUE(logged(LogLevel::error, u"store.writeCompact:list"_s, u"source broke"_s));
    // The broken list never took the final name, so the earlier cache is still whole, and its
    // temporary file is gone.
    EXPECT_EQ(Gzip::decompress(readFile(store.cacheFile(u"list"_s))), QByteArray("[1]"));
    EXPECT_FALSE(QFile::exists(store.cacheTempFile(u"list"_s)));
}

TEST_F(LocalStoreTest, OpenFailsWithStorageWhenTheFolderCannotBeMade)
{
    // A plain file takes the name of the parent folder, so app/data cannot be created.
    writeFile(path(u"app"_s), "a file where a folder should be");
    const Result<LocalStore> opened = runTask(LocalStore::open(dataDir()));
    ASSERT_FALSE(opened.isOk());
    EXPECT_EQ(opened.failure().kind(), FailureKind::storage);
    EXPECT_TRUE(logged(LogLevel::error, u"LocalStore.open"_s));
}

TEST_F(LocalStoreTest, PlatformFolderAndItsLegacyFolder)
{
    const QString folder = LocalStore::defaultDirectory();
    EXPECT_EQ(QFileInfo(folder).fileName(), u"data"_s);
    EXPECT_EQ(QFileInfo(folder).path(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // Only the application's folder changes, losing its first word; the path before it and the
    // data folder after it stay.
    EXPECT_EQ(LocalStore::legacyDirectoryFor(u"/home/u/.local/share/Talvero Ondril/data"_s),
              u"/home/u/.local/share/Ondril/data"_s);
}

// The older folder lies in the same temporary folder as the store, so it can be taken over by a
// rename.
class LegacyAdoptionTest : public LocalStoreTest
{
protected:
    QString legacyDir() const { return path(u"Ondril/data"_s); }
    void fillLegacy()
    {
        ASSERT_TRUE(QDir().mkpath(legacyDir()));
        writeFile(QDir(legacyDir()).filePath(u"settings.json"_s), R"({"theme":"dark"})");
        writeFile(QDir(legacyDir()).filePath(u"p_1_live.jsonz"_s), Gzip::compress("[]"));
    }
    // Unlike openStore this hands the result back unchecked and names the older folder, without
    // which nothing would be taken over.
    Result<LocalStore> openWithLegacy() { return runTask(LocalStore::open(dataDir(), legacyDir())); }
};

TEST_F(LegacyAdoptionTest, EmptyStoreTakesOverTheOldFolder)
{
    fillLegacy();
    ASSERT_TRUE(QDir().mkpath(dataDir())); // present but empty counts as empty
    const Result<LocalStore> opened = openWithLegacy();
    ASSERT_TRUE(opened.isOk());
    EXPECT_TRUE(logged(LogLevel::info, u"store"_s, u"moved data from the previous app name"_s));
    // After a move the old folder is gone, so a later start finds nothing left to take over.
    EXPECT_FALSE(QDir(legacyDir()).exists());
    EXPECT_EQ(filesIn(dataDir()), (QStringList{u"p_1_live.jsonz"_s, u"settings.json"_s}));
    EXPECT_EQ(minified(runTask(opened.value().read(u"settings"_s))), R"({"theme":"dark"})");
}

TEST_F(LegacyAdoptionTest, NothingHappensWhenTheStoreHasDataOrTheOldFolderIsEmpty)
{
    fillLegacy();
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    // One file is enough for the store to count as used; then nothing is merged and the old folder
    // keeps both its files.
    writeFile(inStore(u"viewers.json"_s), "[]");
    ASSERT_TRUE(openWithLegacy().isOk());
    EXPECT_EQ(filesIn(dataDir()), QStringList{u"viewers.json"_s});
    EXPECT_EQ(filesIn(legacyDir()).size(), 2);

    // For the second case the store has no folder at all and the old one exists but is empty. It
    // is left alone.
    QDir(dataDir()).removeRecursively();
    QDir(legacyDir()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(legacyDir()));
    ASSERT_TRUE(openWithLegacy().isOk());
    EXPECT_TRUE(QDir(legacyDir()).exists());
    // Covers both openings above: when nothing is taken over, nothing is logged.
    EXPECT_TRUE(log().entries().isEmpty());
}

TEST_F(LegacyAdoptionTest, OldFolderOnAnotherDiskIsCopied)
{
    // A rename cannot cross file systems, which forces the copying fallback.
    QTemporaryDir other(u"/dev/shm/ondril-legacy-XXXXXX"_s);
    // Without a usable folder on another device the rename would simply succeed and the copy would
    // not be tested.
    if (!other.isValid() || QStorageInfo(other.path()).device() == QStorageInfo(tempDir.path()).device())
        GTEST_SKIP() << "no second file system to copy from";
    const QString legacy = QDir(other.path()).filePath(u"data"_s);
    ASSERT_TRUE(QDir().mkpath(QDir(legacy).filePath(u"sub"_s)));
    writeFile(QDir(legacy).filePath(u"settings.json"_s), "{}");
    writeFile(QDir(legacy).filePath(u"sub/inner.json"_s), "{}");

    ASSERT_TRUE(runTask(LocalStore::open(dataDir(), legacy)).isOk());
    // The message says copied, not moved, which shows that the fallback ran.
    EXPECT_TRUE(logged(LogLevel::info, u"store"_s, u"copied data from the previous app name"_s));
    EXPECT_EQ(filesIn(dataDir()), QStringList{u"settings.json"_s});
    // The copy takes only the files at the top level; sub and its contents are not carried over.
    EXPECT_FALSE(QDir(QDir(dataDir()).filePath(u"sub"_s)).exists());
    // A copy leaves the source in place, whereas a move removes it.
    EXPECT_TRUE(QFile::exists(QDir(legacy).filePath(u"settings.json"_s)));
}
