/*
 * Checks the smaller pieces of catalogue data that are kept as single documents, namely categories
 * and guides, along with details that are fetched anew, the clearing of a playlist's cache, and
 * the document cache on its own. Each launch() gives a new repository over the same store, so a
 * later one can read what an earlier one wrote. Age is simulated by pinning the clock ahead
 * instead of waiting. Documents may be written after the answer has arrived, so tests wait for the
 * file before they depend on it.
 */
#include "catalogrepotest.h"

#include "data/models/clock.h"
#include "data/repo/userdatarepository.h"
#include "data/store/documentcache.h"

#include <QDir>

namespace {

// A failed result is recorded as a test failure and then read as an empty list, so the caller can
// go on comparing.
QStringList namesOf(const Result<QList<Category>>& result)
{
    EXPECT_TRUE(result.isOk()) << result.toString().toStdString();
    QStringList names;
    for (const Category& category : result.valueOr({}))
        names << category.categoryName;
    return names;
}

} // namespace

TEST_F(CatalogRepoTest, CategoriesAreKeptForThreeDaysAndAnOlderCopyStandsInWhenThePanelFails)
{
    struct Case
    {
        const char* name;
        // How far the clock is moved ahead of the real time, which is close to the moment the copy
        // was stored.
        std::chrono::hours age;
        bool panelFails;
        // Compared only as zero or more than zero: it says whether the panel was asked, not how
        // often.
        int requests;
    };
    // The limit is 72 hours, so 71 and 73 lie one hour either side of it. That margin dwarfs the
    // moments the test itself takes.
    const std::vector<Case> cases{
        {"younger than three days", 71h, false, 0},
        {"older, panel fails", 73h, true, 1},
        // Last: the answer is stored with a new stamp.
        {"older, panel answers", 73h, false, 1},
    };
    startPanel();
    const QStringList original = namesOf(runTask(launch()->categories(MediaKind::live)));
    ASSERT_FALSE(original.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and faults of the previous case must go first, or they would count towards this
        // one.
        panel->resetLog();
        panel->clearFaults();
        if (c.panelFails)
            panel->setFaults(QJsonArray{QJsonObject{{u"action"_s, u"get_live_categories"_s}, {u"status"_s, 500}}});
        // Stays pinned until the end of this pass, so it covers the request below.
        Clock::Pinned later(QDateTime::currentDateTime().addSecs(std::chrono::seconds(c.age).count()));
        // A new repository is launched for each case, so the answer cannot come from the memory of
        // the one before.
        EXPECT_EQ(namesOf(runTask(launch()->categories(MediaKind::live))), original);
        EXPECT_EQ(qsizetype(panel->apiRequests(u"get_live_categories"_s).size()) > 0, c.requests > 0);
    }
}

TEST_F(CatalogRepoTest, CategoriesOfEachKindAreStoredApartAndFailWhenNothingWasEverStored)
{
    startPanel({{u"faults"_s, QJsonArray{QJsonObject{{u"action"_s, u"get_series_categories"_s}, {u"status"_s, 404}}}}});
    auto repository = launch();
    const Result<QList<Category>> films = runTask(repository->categories(MediaKind::movie));
    ASSERT_TRUE(films.isOk());
    EXPECT_TRUE(std::all_of(films.value().begin(), films.value().end(),
                            [](const Category& c) { return c.kind == MediaKind::movie; }));
    // The document is written in the background; waiting gives the second request a stored copy to
    // find.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(documentPath(u"p_p1_cat_movie"_s)); }));
    const QList<Category> stored = runTask(repository->categories(MediaKind::movie)).value();
    EXPECT_EQ(stored, films.value());

    const Result<QList<Category>> series = runTask(repository->categories(MediaKind::series));
    // The film document just stored must not stand in for series. With no copy of their own, the
    // panel's 404 comes through as notFound.
    ASSERT_FALSE(series.isOk());
    EXPECT_EQ(series.failure().kind(), FailureKind::notFound);
}

TEST_F(CatalogRepoTest, GuidesAreKeptForHalfAnHourShortAndFullApart)
{
    startPanel();
    auto repository = launch();
    const QString streamId = runTask(repository->channels()).value()->front().streamId;
    const Result<ChannelGuide> fetched = runTask(repository->guide(streamId));
    ASSERT_TRUE(fetched.isOk());
    ASSERT_FALSE(fetched.value().isEmpty());
    // The short guide has its own key with epg_s_ before the stream id.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(documentPath(u"p_p1_epg_s_"_s + streamId)); }));
    panel->resetLog();

    EXPECT_EQ(runTask(repository->guide(streamId)).value(), fetched.value());
    // Counts requests of every action, so the repeated guide came from the stored copy.
    EXPECT_EQ(panel->apiRequests().size(), 0);
    // The full guide must not be answered from the short copy, so it goes to the panel under
    // another action.
    EXPECT_TRUE(runTask(repository->guide(streamId, true)).isOk());
    EXPECT_EQ(panel->apiRequests(u"get_simple_data_table"_s).size(), 1);

    // 31 minutes is 1860 s, just past the 1800 s limit. The log was reset after the first fetch,
    // so the single short request counted below is the new one.
    Clock::Pinned later(QDateTime::currentDateTime().addSecs(31 * 60));
    EXPECT_TRUE(runTask(repository->guide(streamId)).isOk());
    EXPECT_EQ(panel->apiRequests(u"get_short_epg"_s).size(), 1);
}

TEST_F(CatalogRepoTest, DetailsComeFromThePanelEachTime)
{
    startPanel();
    auto repository = launch();
    const Movie film = runTask(repository->movies()).value()->front();
    const Series show = runTask(repository->series()).value()->front();
    for (int i = 0; i < 2; ++i) {
        const Result<MovieDetail> movie = runTask(repository->movieDetail(film.streamId));
        ASSERT_TRUE(movie.isOk()) << movie.toString().toStdString();
        EXPECT_EQ(movie.value().movie.streamId, film.streamId);
        const Result<SeriesDetail> series = runTask(repository->seriesDetail(show.seriesId));
        ASSERT_TRUE(series.isOk()) << series.toString().toStdString();
        EXPECT_EQ(series.value().series.seriesId, show.seriesId);
    }
    // Two passes make two requests, so no detail is kept between them.
    EXPECT_EQ(panel->apiRequests(u"get_vod_info"_s).size(), 2);
    EXPECT_EQ(panel->apiRequests(u"get_series_info"_s).size(), 2);
}

TEST_F(CatalogRepoTest, ClearCacheKeepsEveryViewersDataAndOtherPlaylists)
{
    startPanel();
    auto repository = launch();
    const QString streamId = runTask(repository->channels()).value()->front().streamId;
    ASSERT_TRUE(runTask(repository->categories(MediaKind::live)).isOk());
    ASSERT_TRUE(runTask(repository->guide(streamId)).isOk());
    // All three background writes must be finished. One that landed after clearCache would put a
    // file back and spoil the listing below.
    ASSERT_TRUE(spinUntil([&] {
        return compacted(u"live_all"_s) && QFileInfo::exists(documentPath(u"p_p1_epg_s_"_s + streamId)) &&
               QFileInfo::exists(documentPath(u"p_p1_cat_live"_s));
    }));
    // The user data files share the p_p1_ start with the catalogue files, so clearing cannot go by
    // that prefix alone.
    for (const QString& storageId : {u"p1"_s, u"p1_v2"_s}) {
        UserDataRepository data(store, storageId);
        runTask(data.load());
        data.toggleFavourite(MediaKind::live, streamId);
        data.saveResume(u"movie:9"_s, std::nullopt, 120s, 5400s);
        // Writes the changes out now, because the check after clearing loads them from disk
        // through new objects.
        runTask(data.flushNow());
    }
    // Another playlist whose id starts with the same characters.
    ASSERT_TRUE(runTask(store.write(u"p_p12_cat_live"_s, boost::json::object{})).isOk());
    // The id p12 begins with p1, so a match on p_p1 without the closing underscore would delete
    // this file too.
    QFile(cacheFile(u"live_all"_s)).copy(store.cacheFile(u"p_p12_live_all"_s));

    runTask(repository->clearCache());

    // Comparing the whole sorted directory also catches files that should have gone. The digit 2
    // sorts before the underscore, which puts the p12 files first.
    QStringList left = QDir(store.directory()).entryList(QDir::Files, QDir::Name);
    left.removeAll(u"viewers.json"_s);
    EXPECT_EQ(left, (QStringList{u"p_p12_cat_live.json"_s, u"p_p12_live_all.jsonz"_s, u"p_p1_userdata.json"_s,
                                 u"p_p1_v2_userdata.json"_s}));
    for (const QString& storageId : {u"p1"_s, u"p1_v2"_s}) {
        UserDataRepository data(store, storageId);
        runTask(data.load());
        EXPECT_TRUE(data.isFavourite(MediaKind::live, streamId));
        EXPECT_TRUE(data.resumeFor(u"movie:9"_s).has_value());
    }
    // The next request starts over with a download.
    panel->resetLog();
    EXPECT_TRUE(runTask(repository->channels()).isOk());
    EXPECT_EQ(listingRequests(), 1);
}

TEST_F(CatalogRepoTest, DocumentCacheReadsOnlyStampedListsAndNeverFailsAWrite)
{
    const DocumentCache cache(store);
    EXPECT_EQ(DocumentCache::key(u"k3x9"_s, u"cat_live"_s), u"p_k3x9_cat_live"_s);
    plantDocument(u"p_a_array"_s, R"([{"category_id": 1}])");
    plantDocument(u"p_a_unstamped"_s, R"({"items": [{"category_id": 1}]})");
    plantDocument(u"p_a_badstamp"_s, R"({"_fetchedAt": "yesterday", "items": []})");
    // The 7 between the two objects is not a record and is skipped, which leaves two items.
    plantDocument(u"p_a_good"_s, R"({"_fetchedAt": "2024-03-05T20:30:00.000Z", "items": [{"a": 1}, 7, {"b": 2}]})");
    // A missing document, a bare array, a missing stamp and an unreadable stamp all read as no
    // copy.
    for (const QString& key : {u"p_a_missing"_s, u"p_a_array"_s, u"p_a_unstamped"_s, u"p_a_badstamp"_s})
        EXPECT_FALSE(runTask(cache.readList(key))) << key.toStdString();

    const std::optional<DocumentCache::Cached> good = runTask(cache.readList(u"p_a_good"_s));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->items.size(), 2u);
    EXPECT_EQ(good->fetchedAt, QDateTime(QDate(2024, 3, 5), QTime(20, 30), Qt::UTC));
    const QDateTime now(QDate(2024, 3, 5), QTime(21, 0), Qt::UTC);
    // The copy is exactly 1800 s old at 21:00. It is fresh under a limit of 1801 s but not under
    // 1800 s, so the comparison is strict.
    EXPECT_TRUE(good->isFresherThan(1800s + 1s, now));
    EXPECT_FALSE(good->isFresherThan(1800s, now));

    {
        // The cache stamps a list with the pinned time, which makes the stored text predictable.
        Clock::Pinned at(now);
        runTask(cache.writeList(u"p_a_new"_s, boost::json::array{boost::json::object{{"x", 1}}}));
    }
    const std::optional<DocumentCache::Cached> written = runTask(cache.readList(u"p_a_new"_s));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->fetchedAt, now);
    EXPECT_EQ(written->items.size(), 1u);
    EXPECT_TRUE(documentText(u"p_a_new"_s).contains(R"("_fetchedAt":"2024-03-05T21:00:00.000Z")"));

    // A folder where the document should go makes the write fail.
    ASSERT_TRUE(QDir().mkdir(documentPath(u"p_a_blocked"_s)));
    runTask(cache.writeList(u"p_a_blocked"_s, boost::json::array{}));
    // The write is expected to complete and leave only a warning; the reason after the colon is
    // left open.
    EXPECT_TRUE(logged(LogLevel::warn, u"cache"_s, u"could not persist \"p_a_blocked\": "_s));
}
