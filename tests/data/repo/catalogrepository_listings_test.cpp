/*
 * Checks the road of the large listings: the panel's answer is downloaded to a raw file, parsed in
 * chunks and handed out, then rewritten in the background as a compact copy that later launches
 * read instead. The tests tell these steps apart by the panel's request log, the catalogue's log
 * messages and the files in the store. Both logs are cleared after the set-up wherever its entries
 * would blur the result. A compact copy can be finished after the answer, so tests wait for it
 * before they age, damage or leave the files.
 */
#include "catalogrepotest.h"

#include <QSignalSpy>
#include <QTimer>

namespace {

// These two texts show which file a listing was read from. The closing quote and colon keep the
// raw one from matching a message about the compact copy.
const QString parsedRaw = u"parsed \"live_all\":"_s;
const QString parsedCompact = u"parsed \"live_all (compact)\":"_s;

// A failure is recorded and gives an empty list instead of a null pointer, so callers can
// dereference the result at once.
template <typename T> SharedList<T> valueOf(const Result<SharedList<T>>& result)
{
    EXPECT_TRUE(result.isOk()) << result.toString().toStdString();
    return result.isOk() ? result.value() : std::make_shared<const RecordList<T>>();
}

} // namespace

TEST_F(CatalogRepoTest, FirstLaunchDownloadsParsesAndCompactsAndTheNextLaunchReadsOnlyTheCompactCopy)
{
    // A large listing makes the parse run over many chunks, which the tick count below relies on.
    startPanel({{u"sizes"_s, QJsonObject{{u"live"_s, 20000}}}});
    // The expected size is asked of the panel directly. The log is reset afterwards so that this
    // request does not count as a download.
    const qsizetype panelCount = fetch(panel->apiUrl(u"get_live_streams"_s)).json().array().size();
    panel->resetLog();

    auto first = launch();
    // The parse must leave the loop free between chunks, so the window keeps drawing.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A zero interval fires on each turn of the event loop, so the ticks count how often the load
    // gave control back.
    ticker.start(0);
    const SharedList<Channel> downloaded = valueOf(runTask(first->channels()));
    ticker.stop();
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(qsizetype(downloaded->size()), panelCount);
    EXPECT_EQ(listingRequests(), 1);
    EXPECT_TRUE(logged(LogLevel::info, u"catalog"_s, parsedRaw));
    ASSERT_TRUE(spinUntil([] { return compacted(u"live_all"_s); }));
    EXPECT_TRUE(cacheExists(u"live_all"_s));
    EXPECT_LT(QFileInfo(cacheFile(u"live_all_c"_s)).size(), QFileInfo(cacheFile(u"live_all"_s)).size());
    // The first repository goes away before the second starts, so the list must be read from disk.
    first.reset();

    panel->resetLog();
    log().clear();
    auto second = launch();
    const SharedList<Channel> fromCompact = valueOf(runTask(second->channels()));
    // Compares the records themselves, so a field lost in the compact form would show here if
    // equality covers it.
    EXPECT_EQ(*fromCompact, *downloaded);
    EXPECT_TRUE(logged(LogLevel::info, u"catalog"_s, parsedCompact));
    EXPECT_FALSE(logged(LogLevel::info, u"catalog"_s, parsedRaw));
    // Counts every request, not only listings: the second launch needs nothing from the panel.
    EXPECT_EQ(panel->requests().size(), 0);
}

TEST_F(CatalogRepoTest, FilmsAndSeriesTakeTheSameRoadUnderTheirOwnNames)
{
    startPanel({{u"sizes"_s, QJsonObject{{u"vod"_s, 300}, {u"series"_s, 200}}}});
    auto repository = launch();
    const SharedList<Movie> movies = valueOf(runTask(repository->movies()));
    const SharedList<Series> series = valueOf(runTask(repository->series()));
    EXPECT_EQ(movies->size(), 300u);
    EXPECT_EQ(series->size(), 200u);
    // Both copies must be complete before the launches below, which are meant to find them.
    ASSERT_TRUE(spinUntil([] { return compacted(u"vod_all"_s) && compacted(u"series_all"_s); }));
    for (const QString& name : {u"vod_all"_s, u"vod_all_c"_s, u"series_all"_s, u"series_all_c"_s})
        EXPECT_TRUE(cacheExists(name)) << name.toStdString();

    EXPECT_EQ(*valueOf(runTask(launch()->movies())), *movies);
    EXPECT_EQ(*valueOf(runTask(launch()->series())), *series);
    // The log was not reset after the first load, so one request each means the second launches
    // downloaded nothing.
    EXPECT_EQ(listingRequests(u"get_vod_streams"_s), 1);
    EXPECT_EQ(listingRequests(u"get_series"_s), 1);
}

TEST_F(CatalogRepoTest, DailyPolicyServesAnOldCompactCopyAtOnceAndTheNextRequestReadsTheNewDownload)
{
    startPanel();
    runTask(launch()->channels());
    ASSERT_TRUE(spinUntil([] { return compacted(u"live_all"_s); }));
    // Both files are past the daily limit, with the raw one an hour older than its compact copy,
    // as after a normal load.
    makeOlder(u"live_all"_s, 26h);
    makeOlder(u"live_all_c"_s, 25h);
    panel->resetLog();
    log().clear();
    // The new download is slow, so an answer before it ends can only come from the old copy.
    panel->setFaults(QJsonArray{QJsonObject{{u"action"_s, u"get_live_streams"_s}, {u"delay_ms"_s, 1500}}});

    auto repository = launch(daily);
    EXPECT_TRUE(runTask(repository->channels()).isOk());
    EXPECT_TRUE(logged(LogLevel::info, u"catalog"_s, parsedCompact));
    // The answer arrived while the refresh was still running, so the request did not wait for it.
    EXPECT_FALSE(logged(LogLevel::debug, u"catalog"_s, u"refreshed"_s));

    // From this message on the new raw file is in place, and the next request has to prefer it to
    // the old compact copy.
    ASSERT_TRUE(
        spinUntil([] { return logged(LogLevel::debug, u"catalog"_s, u"refreshed \"p_p1_live_all\""_s); }));
    // Drops the earlier messages, so the parse found below belongs to the second request.
    log().clear();
    EXPECT_TRUE(runTask(repository->channels()).isOk());
    EXPECT_TRUE(logged(LogLevel::info, u"catalog"_s, parsedRaw));
    EXPECT_TRUE(spinUntil([] { return compacted(u"live_all"_s); }));
    // Only the background refresh downloaded; the second request used its result.
    EXPECT_EQ(listingRequests(), 1);
}

TEST_F(CatalogRepoTest, ManualPolicyNeverRefreshesUnlessForced)
{
    startPanel();
    runTask(launch()->channels());
    ASSERT_TRUE(spinUntil([] { return compacted(u"live_all"_s); }));
    // 400 days is far beyond any daily limit, so age alone must not start a download here.
    makeOlder(u"live_all"_s, 24h * 400);
    makeOlder(u"live_all_c"_s, 24h * 400);
    panel->resetLog();

    // An empty interval stands for the manual policy.
    auto repository = launch(std::nullopt);
    // A background refresh publishes its download's progress as it starts, before the answer.
    bool downloaded = false;
    QObject::connect(repository.get(), &CatalogRepository::progressChanged, [&] {
        // Keeps its value once set, because the progress moves on to other states after the
        // download.
        downloaded = downloaded || (repository->progress() && repository->progress()->downloading);
    });
    EXPECT_TRUE(runTask(repository->channels()).isOk());
    EXPECT_FALSE(downloaded);
    EXPECT_EQ(listingRequests(), 0);

    // The argument forces a download whatever the policy says.
    EXPECT_TRUE(runTask(repository->channels(true)).isOk());
    EXPECT_EQ(listingRequests(), 1);
}

TEST_F(CatalogRepoTest, AForcedRefreshThatFailsServesWhatIsOnDisk)
{
    struct Case
    {
        const char* name;
        // When false, the compact copy is removed after the set-up, which leaves the raw file as
        // the only fallback.
        bool keepCompact;
        QString warning;
        QString parsed;
    };
    // The compact copy is the first choice and is reported as cached; the raw file comes second
    // and is reported as stale.
    const std::vector<Case> cases{
        {"compact copy", true, u"serving cached \"live_all\" after a failed download"_s, parsedCompact},
        {"raw file only", false, u"serving stale \"live_all\" after a failed download"_s, parsedRaw},
    };
    startPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log().clear();
        panel->clearFaults();
        // A forced load at the start of each case renews the files, since the case before may have
        // removed one.
        const SharedList<Channel> original = valueOf(runTask(launch()->channels(true)));
        ASSERT_TRUE(spinUntil([] { return compacted(u"live_all"_s); }));
        if (!c.keepCompact)
            ASSERT_TRUE(QFile::remove(cacheFile(u"live_all_c"_s)));
        panel->setFaults(QJsonArray{QJsonObject{{u"action"_s, u"get_live_streams"_s}, {u"status"_s, 503}}});
        // The set-up load logged a raw parse of its own. Without this clearing, the raw case would
        // find that message and pass for the wrong reason.
        log().clear();

        const Result<SharedList<Channel>> served = runTask(launch()->channels(true));
        EXPECT_EQ(*valueOf(served), *original);
        EXPECT_TRUE(logged(LogLevel::warn, u"catalog"_s, c.warning));
        EXPECT_TRUE(logged(LogLevel::info, u"catalog"_s, c.parsed));
        // The failed download must not leave its temporary file behind.
        EXPECT_FALSE(QFileInfo::exists(store.cacheTempFile(u"p_p1_live_all"_s)));
    }
}

TEST_F(CatalogRepoTest, AFailedFirstDownloadAnswersItsFailureAndLeavesNoFile)
{
    startPanel(
        {{u"faults"_s, QJsonArray{QJsonObject{{u"action"_s, u"get_live_streams"_s}, {u"status"_s, 503}}}}});
    // Nothing is stored yet, so there is no copy to serve and the panel's 503 reaches the caller.
    const Result<SharedList<Channel>> result = runTask(launch()->channels());
    ASSERT_FALSE(result.isOk());
    EXPECT_EQ(result.failure().kind(), FailureKind::server);
    EXPECT_EQ(result.failure().status(), 503);
    // Neither the final file nor the temporary one may remain, or a later launch could take it for
    // a listing.
    EXPECT_FALSE(cacheExists(u"live_all"_s));
    EXPECT_FALSE(QFileInfo::exists(store.cacheTempFile(u"p_p1_live_all"_s)));
}

TEST_F(CatalogRepoTest, TwoRequestsOnFirstLaunchShareOneDownload)
{
    startPanel({{u"sizes"_s, QJsonObject{{u"live"_s, 3000}}}});
    auto repository = launch();
    std::optional<Result<SharedList<Channel>>> a, b;
    // The coroutine reaches its captures through the lambda object, so both lambdas are kept as
    // named variables that outlive their tasks.
    auto first = [&]() -> QCoro::Task<void> { a = co_await repository->channels(); };
    auto second = [&]() -> QCoro::Task<void> { b = co_await repository->channels(); };
    // A QCoro task starts running when it is called. The second request is therefore made while
    // the first is still waiting for its download.
    auto taskA = first();
    auto taskB = second();
    ASSERT_TRUE(spinUntil([&] { return a && b; }));
    EXPECT_EQ(*valueOf(*a), *valueOf(*b));
    EXPECT_EQ(valueOf(*a)->size(), 3000u);
    EXPECT_EQ(listingRequests(), 1);
    // ...and one parse of it, so one list in memory.
    const QList<LogEntry> entries = log().entries();
    // The closing quote in the prefix leaves out messages about the compact copy, so only parses
    // of the raw file are counted.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const LogEntry& e) { return e.message.startsWith(u"parsed \"live_all\""_s); }),
              1);
    // The compact copy is written in the background; let it finish before the test ends.
    ASSERT_TRUE(spinUntil([] { return compacted(u"live_all"_s); }));
}

TEST_F(CatalogRepoTest, AnUnreadableCacheFileFailsOneRequest)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& path)> damage;
        QString messageKey;
        // Tells whether the damaged path must still be there after the failed request. Bad content
        // is deleted, but a path that cannot be opened stays.
        bool fileKept;
    };
    const std::vector<Case> cases{
        {"not gzip",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("this is not a listing");
         },
         u"failure.badResponse.body"_s, false},
        {"gzip of a word",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // This decompresses without error, so the failure has to come from what is inside.
             file.write(Gzip::compress("null"));
         },
         u"failure.badResponse.body"_s, false},
        {"cannot be opened",
         [](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             // A folder under the file's name exists but cannot be opened as a file, which gives a
             // storage failure instead of a bad response.
             ASSERT_TRUE(QDir().mkdir(path));
         },
         u"failure.storage.body"_s, true},
    };
    startPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log().clear();
        // The path may hold a folder or a file, and each call deals with one of the two.
        QDir(cacheFile(u"live_all_c"_s)).removeRecursively();
        QFile::remove(cacheFile(u"live_all_c"_s));
        const SharedList<Channel> original = valueOf(runTask(launch()->channels(true)));
        ASSERT_TRUE(spinUntil([] { return compacted(u"live_all"_s); }));
        // Damage comes only after the compact copy is complete; a write still running could
        // replace the damaged file.
        c.damage(cacheFile(u"live_all_c"_s));
        panel->resetLog();
        log().clear();

        auto repository = launch();
        const Result<SharedList<Channel>> failed = runTask(repository->channels());
        // The request that meets the damaged copy fails, even though a good raw file lies beside
        // it.
        ASSERT_FALSE(failed.isOk());
        EXPECT_EQ(failed.failure().messageKey(), c.messageKey);
        EXPECT_EQ(cacheExists(u"live_all_c"_s), c.fileKept);
        EXPECT_TRUE(logged(LogLevel::error, u"catalog.parse:live_all (compact)"_s, QString()));
        // With the bad copy gone, the same repository turns to the raw file on the next request
        // and gets the full list back.
        if (!c.fileKept) {
            log().clear();
            EXPECT_EQ(*valueOf(runTask(repository->channels())), *original);
            EXPECT_TRUE(logged(LogLevel::info, u"catalog"_s, parsedRaw));
            // Let that parse's compaction end before the next case damages the file again.
            ASSERT_TRUE(spinUntil([] { return compacted(u"live_all"_s); }));
        }
        // Recovery works from disk alone, so the panel is not asked in any of the cases.
        EXPECT_EQ(listingRequests(), 0);
    }
}

TEST_F(CatalogRepoTest, ABadRawFileIsDeletedSoTheNextRequestDownloadsAgain)
{
    // The fault applies once: the first download brings a web page labelled as JSON, and the next
    // one brings the real listing.
    startPanel({{u"faults"_s, QJsonArray{QJsonObject{{u"action"_s, u"get_live_streams"_s},
                                                     {u"body"_s, u"<html>maintenance</html>"_s},
                                                     {u"content_type"_s, u"application/json"_s},
                                                     {u"times"_s, 1}}}}});
    auto repository = launch();
    const Result<SharedList<Channel>> failed = runTask(repository->channels());
    ASSERT_FALSE(failed.isOk());
    EXPECT_EQ(failed.failure().kind(), FailureKind::badResponse);
    // If the bad file stayed, the next request would read it again instead of downloading.
    EXPECT_FALSE(cacheExists(u"live_all"_s));

    EXPECT_FALSE(valueOf(runTask(repository->channels()))->empty());
    // One request for the bad answer and one for the good one.
    EXPECT_EQ(listingRequests(), 2);
}

TEST_F(CatalogRepoTest, ProgressFollowsTheDownloadThenTheReadingOfTheStoredFile)
{
    startPanel({{u"sizes"_s, QJsonObject{{u"live"_s, 4500}}}});
    auto repository = launch();
    std::vector<std::optional<CatalogLoadProgress>> seen;
    QObject::connect(repository.get(), &CatalogRepository::progressChanged,
                     [&] { seen.push_back(repository->progress()); });
    const SharedList<Channel> channels = valueOf(runTask(repository->channels()));
    ASSERT_EQ(channels->size(), 4500u);

    ASSERT_FALSE(seen.empty());
    // The first report comes before any byte has arrived, with the total size still unknown.
    EXPECT_EQ(seen.front(), CatalogLoadProgress::download(0, std::nullopt));
    // The last report is empty, which tells listeners that the load is over.
    EXPECT_EQ(seen.back(), std::nullopt);
    std::vector<CatalogLoadProgress> reading;
    qint64 lastReceived = 0;
    // Splits the reports into two phases. Download reports overwrite one another, so the final
    // byte count remains; reading reports are kept if they know the file size, and empty ones are
    // dropped.
    for (const auto& progress : seen) {
        if (progress && progress->downloading)
            lastReceived = progress->receivedBytes;
        else if (progress && progress->totalBytes)
            reading.push_back(*progress);
    }
    // The last download report must match the number of bytes the panel logged for its answer.
    EXPECT_EQ(lastReceived, panel->apiRequests(u"get_live_streams"_s).first()[u"bytes"_s].toInteger());
    // Reading the stored file: records and bytes only go up, and the ring's fraction stays within the file.
    ASSERT_FALSE(reading.empty());
    for (std::size_t i = 0; i < reading.size(); ++i) {
        EXPECT_GT(*reading[i].totalBytes, 0);
        EXPECT_LE(reading[i].receivedBytes, *reading[i].totalBytes);
        ASSERT_TRUE(reading[i].fraction());
        // The first report has no predecessor, and i - 1 would wrap round for an unsigned 0.
        if (i > 0) {
            // Equal neighbours are allowed: records can advance while the byte count stands still,
            // and the other way round.
            EXPECT_GE(reading[i].items, reading[i - 1].items);
            EXPECT_GE(reading[i].receivedBytes, reading[i - 1].receivedBytes);
        }
    }
    EXPECT_EQ(repository->progress(), std::nullopt);
    ASSERT_TRUE(spinUntil([] { return compacted(u"live_all"_s); }));
}

TEST_F(CatalogRepoTest, DisposeStopsARunningParseWithoutACompactCopy)
{
    // The listing is long enough for the parse to be still running when 2000 records are reached
    // and dispose is called.
    startPanel({{u"sizes"_s, QJsonObject{{u"live"_s, 60000}}}});
    auto repository = launch();
    std::optional<Result<SharedList<Channel>>> result;
    auto load = [&]() -> QCoro::Task<void> { result = co_await repository->channels(); };
    auto task = load();
    // A record count shows that the parse itself is under way, not just the download.
    ASSERT_TRUE(
        spinUntil([&] { return repository->progress() && repository->progress()->items >= 2000; }, 60000));
    repository->dispose();
    EXPECT_EQ(repository->progress(), std::nullopt);
    // Created after dispose, so a signal sent by dispose itself is not counted. The zero checked
    // below covers only what the stopped parse might still report.
    QSignalSpy progress(repository.get(), &CatalogRepository::progressChanged);

    // The waiting request must still be answered after dispose, with a failure, so that its
    // coroutine does not hang.
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->isOk());
    // A compact copy is written only after a whole parse, which logs before it answers.
    EXPECT_FALSE(cacheExists(u"live_all_c"_s));
    EXPECT_FALSE(logged(LogLevel::info, u"catalog"_s, parsedRaw));
    EXPECT_EQ(progress.count(), 0);
    // The client is closed with the repository.
    const Result<MovieDetail> detail = runTask(repository->movieDetail(u"1"_s));
    // A request made after dispose answers with the closed client's failure.
    EXPECT_EQ(detail.failure().message(), PlaylistClients::closedFailure().message());
}
