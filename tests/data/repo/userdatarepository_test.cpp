/*
 * Checks the data kept for one viewer: favourites, recent channels, resume points, category locks
 * and remembered snapshots. A change can be read back from the same repository at once, while its
 * write follows after a flush delay and is announced by flushed; flushNow and dispose do not wait
 * for that delay. A repository from loaded() has read the document from disk, so calling it after
 * a write shows what was stored. The changed signal is also sent later, once for a burst, so tests
 * that count signals have to let the event loop run first.
 */
#include "data/models/clock.h"
#include "data/repo/userdatarepository.h"
#include "repotestbase.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds ninetyMinutes{90 * 60 * 1000};

class UserDataRepositoryTest : public StoreTest
{
protected:
    // Waits for load to finish, so a test can read the data at once. The storage id becomes part
    // of the document name: "k3x9" is read from p_k3x9_userdata.
    std::unique_ptr<UserDataRepository> loaded(const QString& storageId = u"k3x9"_s) const
    {
        auto repository = std::make_unique<UserDataRepository>(openStore(), storageId);
        runTask(repository->load());
        return repository;
    }

    static MediaSnapshot snapshot(MediaKind kind, const QString& id, const QString& title = u"Title"_s)
    {
        return MediaSnapshot{id,           kind,         title,        std::nullopt,
                             std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    }

    std::unique_ptr<UserDataRepository> repository = loaded();
};

TEST_F(UserDataRepositoryTest, recentChannels)
{
    // "live:1" is taken as channel 1. After the first two calls the list is 2, 1; noting channel 1
    // again moves it to the front and adds no duplicate, which gives 1, 2.
    for (const QString& id : {u"1"_s, u"2"_s, u"live:1"_s})
        repository->noteChannelWatched(id);
    EXPECT_EQ(repository->recentChannelIds(), (QStringList{u"1"_s, u"2"_s}));

    // Notes the ids 101 to 141, one more than the list holds. With the limit of 40, the older
    // entries 1 and 2 and then 101 drop off the end, so 102 is the last one left.
    for (int i = 1; i <= 41; ++i)
        repository->noteChannelWatched(QString::number(100 + i));
    const QStringList recent = repository->recentChannelIds();
    ASSERT_EQ(recent.size(), 40);
    EXPECT_EQ(recent.first(), u"141"_s);
    EXPECT_EQ(recent.last(), u"102"_s);

    repository->remember(snapshot(MediaKind::live, u"141"_s, u"News"_s));
    // Channel 140 is among the recent ones, but this snapshot belongs to a movie with the same id.
    // It must not be shown for the channel, so only "News" appears.
    repository->remember(snapshot(MediaKind::movie, u"140"_s));
    const QList<MediaSnapshot> shown = repository->recentChannelSnapshots();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().title, u"News"_s);
}

TEST_F(UserDataRepositoryTest, favouritesKeepTheirOrderPerKind)
{
    repository->toggleFavourite(MediaKind::live, u"5"_s);
    repository->toggleFavourite(MediaKind::live, u"3"_s);
    repository->toggleFavourite(MediaKind::movie, u"5"_s);
    // Switching live 5 off and on again puts it at the end: 5, 3 becomes 3 and then 3, 5. The
    // movie with the same id is not affected.
    repository->toggleFavourite(MediaKind::live, u"5"_s);
    repository->toggleFavourite(MediaKind::live, u"5"_s);
    EXPECT_EQ(repository->favourites(MediaKind::live), (QStringList{u"3"_s, u"5"_s}));
    EXPECT_EQ(repository->favourites(MediaKind::movie), QStringList{u"5"_s});
    EXPECT_TRUE(repository->favourites(MediaKind::series).isEmpty());
    EXPECT_TRUE(repository->isFavourite(MediaKind::movie, u"5"_s));
    EXPECT_FALSE(repository->isFavourite(MediaKind::series, u"5"_s));

    repository->remember(snapshot(MediaKind::live, u"5"_s, u"Five"_s));
    const QList<MediaSnapshot> shown = repository->favouriteSnapshots(MediaKind::live);
    // Channel 3 is a favourite too, but no snapshot of it was remembered, so it is left out.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().lookupKey(), u"live:5"_s);
}

TEST_F(UserDataRepositoryTest, resumePointRules)
{
    // At 45 seconds the position is kept as a resume point but is too early to be listed in
    // continueWatching; 61 seconds is enough for both.
    repository->saveResume(u"movie:1"_s, u"Film"_s, milliseconds(45000), ninetyMinutes);
    EXPECT_TRUE(repository->resumeFor(u"movie:1"_s));
    EXPECT_TRUE(repository->continueWatching().isEmpty());

    repository->saveResume(u"movie:1"_s, u"Film"_s, milliseconds(61000), ninetyMinutes);
    ASSERT_EQ(repository->continueWatching().size(), 1);

    // Finishing the item drops its point.
    repository->saveResume(u"movie:1"_s, u"Film"_s, ninetyMinutes * 96 / 100, ninetyMinutes);
    // 96 percent of 5,400,000 ms is 5,184,000 ms, which already counts as finished although six
    // percent of an hour-and-a-half film's last minutes remain unplayed.
    EXPECT_FALSE(repository->resumeFor(u"movie:1"_s));
    EXPECT_TRUE(repository->continueWatching().isEmpty());

    // No duration, no point.
    repository->saveResume(u"live:1"_s, std::nullopt, milliseconds(120000), milliseconds(0));
    repository->saveResume(u"live:2"_s, std::nullopt, milliseconds(120000), milliseconds(-5));
    EXPECT_FALSE(repository->resumeFor(u"live:1"_s));
    EXPECT_FALSE(repository->resumeFor(u"live:2"_s));
}

TEST_F(UserDataRepositoryTest, continueWatchingIsNewestFirst)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    // With the clock pinned, the saves lie exactly one second apart. In real time they could fall
    // in the same millisecond and leave the order undecided.
    Clock::Pinned clock(start);
    repository->saveResume(u"movie:1"_s, u"First"_s, milliseconds(70000), ninetyMinutes);
    clock.set(start.addSecs(1));
    repository->saveResume(u"movie:2"_s, u"Second"_s, milliseconds(70000), ninetyMinutes);
    EXPECT_EQ(repository->resumeFor(u"movie:2"_s)->updatedAt, start.addSecs(1));
    clock.set(start.addSecs(2));
    // Saving movie:1 again replaces its point, so there are still two. Its time is now start plus
    // two seconds, which puts it ahead of movie:2 at plus one.
    repository->saveResume(u"movie:1"_s, u"First"_s, milliseconds(80000), ninetyMinutes);
    const QList<ResumePoint> points = repository->continueWatching();
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0].id, u"movie:1"_s);
    EXPECT_EQ(points[1].id, u"movie:2"_s);
}

TEST_F(UserDataRepositoryTest, categoryLocksCountChanges)
{
    QSignalSpy locks(repository.get(), &UserDataRepository::categoryLocksChanged);
    repository->setCategoryLocked(MediaKind::live, u"12"_s, true);
    // This number counts changes and not locks. Locking what is locked or unlocking what is not
    // leaves it alone, and clearing raises it: at the end it is 3 while no category is locked.
    EXPECT_EQ(repository->categoryLocks(), 1);
    repository->setCategoryLocked(MediaKind::live, u"12"_s, true);
    repository->setCategoryLocked(MediaKind::movie, u"99"_s, false);
    EXPECT_EQ(repository->categoryLocks(), 1);
    repository->setCategoryLocked(MediaKind::movie, u"12"_s, true);
    EXPECT_EQ(repository->categoryLocks(), 2);
    EXPECT_TRUE(repository->isCategoryLocked(MediaKind::live, u"12"_s));
    EXPECT_FALSE(repository->isCategoryLocked(MediaKind::series, u"12"_s));
    EXPECT_EQ(repository->lockedCategoryCount(), 2);

    repository->clearCategoryLocks();
    // The second call finds nothing to clear, so it neither raises the number nor sends a signal.
    repository->clearCategoryLocks();
    EXPECT_EQ(repository->categoryLocks(), 3);
    EXPECT_EQ(repository->lockedCategoryCount(), 0);
    EXPECT_EQ(locks.count(), 3);
}

TEST_F(UserDataRepositoryTest, rememberingAnEqualSnapshotChangesNothing)
{
    repository->remember(snapshot(MediaKind::movie, u"7"_s, u"Film"_s));
    QSignalSpy flushed(repository.get(), &UserDataRepository::flushed);
    // The first remember has a write pending. It must be over before the check below, which would
    // otherwise take that write for one caused by the equal snapshot; the changed spy is created
    // afterwards for the same reason.
    ASSERT_TRUE(spinUntil([&] { return flushed.count() == 1; }));
    QSignalSpy changed(repository.get(), &UserDataRepository::changed);
    MediaSnapshot same = snapshot(MediaKind::movie, u"7"_s, u"Film"_s);
    same.ext = u"mkv"_s; // not one of the compared fields
    repository->remember(same);
    // Nothing is scheduled: no write comes within the flush delay and more. The wait ends on a timer
    // of its own, which Qt fires after any flush timer due earlier, and a flush with no other write
    // in progress writes before its timer's handler returns; a slow machine cannot hide a write.
    EXPECT_FALSE(flushed.wait(int(UserDataRepository::flushDelay.count()) * 3 / 2));
    EXPECT_EQ(changed.count(), 0);

    // A new title replaces the snapshot in its place; a player key stores it apart.
    repository->remember(snapshot(MediaKind::movie, u"7"_s, u"Film (2024)"_s));
    repository->remember(snapshot(MediaKind::series, u"3"_s, u"Show"_s), u"episode:31"_s);
    EXPECT_EQ(repository->snapshotFor(u"movie:7"_s)->title, u"Film (2024)"_s);
    EXPECT_EQ(repository->snapshotFor(u"episode:31"_s)->key, u"episode:31"_s);
    EXPECT_FALSE(repository->snapshotFor(u"series:3"_s));
}

TEST_F(UserDataRepositoryTest, aBurstOfTogglesNotifiesOnceAndWritesOnce)
{
    QSignalSpy changed(repository.get(), &UserDataRepository::changed);
    QSignalSpy flushed(repository.get(), &UserDataRepository::flushed);
    // Id 0 is switched four times and ends up off, while 1 and 2 are switched three times each and
    // end up on. The expected list is therefore not empty, and the comparison with the reloaded
    // one means something.
    for (int i = 0; i < 10; ++i)
        repository->toggleFavourite(MediaKind::live, QString::number(i % 3));
    ASSERT_TRUE(flushed.wait(waitCeilingMs));
    // No second write follows within the flush delay and more (a timer-ordered wait, as above).
    EXPECT_FALSE(flushed.wait(int(UserDataRepository::flushDelay.count()) * 3 / 2));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(flushed.count(), 1);
    const QStringList expected = repository->favourites(MediaKind::live);
    EXPECT_EQ(loaded()->favourites(MediaKind::live), expected);
}

TEST_F(UserDataRepositoryTest, userDataSurvivesARestart)
{
    repository->toggleFavourite(MediaKind::live, u"11"_s);
    repository->toggleFavourite(MediaKind::movie, u"22"_s);
    repository->toggleFavourite(MediaKind::series, u"33"_s);
    repository->noteChannelWatched(u"11"_s);
    repository->noteChannelWatched(u"12"_s);
    repository->remember(snapshot(MediaKind::live, u"11"_s, u"News"_s));
    repository->remember(snapshot(MediaKind::series, u"33"_s, u"Show"_s), u"episode:301"_s);
    // Five minutes into forty is past the early part and far from the end, so the point is kept.
    repository->saveResume(u"episode:301"_s, u"S1 E1"_s, milliseconds(300000), milliseconds(2400000));
    repository->setCategoryLocked(MediaKind::movie, u"8"_s, true);
    // Waited for, so the document is complete before the next repository reads it; otherwise the
    // changes could still be held back by the flush delay.
    runTask(repository->flushNow());

    const auto next = loaded();
    EXPECT_EQ(next->favourites(MediaKind::live), QStringList{u"11"_s});
    EXPECT_EQ(next->favourites(MediaKind::movie), QStringList{u"22"_s});
    EXPECT_EQ(next->favourites(MediaKind::series), QStringList{u"33"_s});
    EXPECT_EQ(next->recentChannelIds(), (QStringList{u"12"_s, u"11"_s}));
    EXPECT_EQ(next->snapshotFor(u"live:11"_s), repository->snapshotFor(u"live:11"_s));
    EXPECT_EQ(next->snapshotFor(u"episode:301"_s), repository->snapshotFor(u"episode:301"_s));
    EXPECT_EQ(next->resumeFor(u"episode:301"_s), repository->resumeFor(u"episode:301"_s));
    EXPECT_TRUE(next->isCategoryLocked(MediaKind::movie, u"8"_s));
    // Each viewer's data lives apart.
    EXPECT_TRUE(loaded(u"k3x9_m1"_s)->favourites(MediaKind::live).isEmpty());
}

TEST_F(UserDataRepositoryTest, loadReadsLeniently)
{
    // Each entry bends the usual form in some way. A single string is split at commas, spaces and
    // semicolons; 7 and "7" become one id, and " 8 " is trimmed; null and empty ids are dropped. A
    // lock is written as kind and id together, and a snapshot without a key gets one from its kind
    // and id.
    plantDocument(u"p_k3x9_userdata"_s, R"({
        "fav_channels": "1, 2;3", "fav_movies": [7, "7", " 8 "], "recent_channels": ["4", null, ""],
        "locked_categories": ["live:9"],
        "snapshots": [{"id": "4", "kind": "live", "title": "Four"}, {"id": "x"},
                      {"key": "episode:5", "id": "5", "kind": "series", "title": "Five"}],
        "resume": [{"id": "movie:1", "position_ms": 70000, "duration_ms": 100000},
                   {"id": "movie:2", "position_ms": 99000, "duration_ms": 100000, "updated_at": 1},
                   {"id": "movie:3", "position_ms": 70000}]})");
    const auto data = loaded();
    EXPECT_EQ(data->favourites(MediaKind::live), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(data->favourites(MediaKind::movie), (QStringList{u"7"_s, u"8"_s}));
    EXPECT_EQ(data->recentChannelIds(), QStringList{u"4"_s});
    EXPECT_TRUE(data->isCategoryLocked(MediaKind::live, u"9"_s));
    EXPECT_EQ(data->snapshotFor(u"live:4"_s)->title, u"Four"_s);
    EXPECT_EQ(data->snapshotFor(u"episode:5"_s)->title, u"Five"_s);
    EXPECT_TRUE(data->resumeFor(u"movie:1"_s));
    // This point has no updated_at, so it takes the time of loading. The five seconds allow for a
    // slow run.
    EXPECT_LE(qAbs(data->resumeFor(u"movie:1"_s)->updatedAt.msecsTo(QDateTime::currentDateTime())), 5000);
    // The saving rules hold for loaded points too: movie:2 stands at 99 percent and counts as
    // finished, and movie:3 has no duration.
    EXPECT_FALSE(data->resumeFor(u"movie:2"_s));
    EXPECT_FALSE(data->resumeFor(u"movie:3"_s));
}

TEST_F(UserDataRepositoryTest, disposeWritesTheLastStateAndGoesQuiet)
{
    QSignalSpy changed(repository.get(), &UserDataRepository::changed);
    repository->toggleFavourite(MediaKind::series, u"9"_s);
    repository->dispose();
    // The last write is under way; the object may go before it ends.
    repository.reset();
    // With the object gone there is no signal to wait for, so each round loads a new repository
    // until the favourite shows up on disk.
    ASSERT_TRUE(spinUntil([&] { return loaded()->isFavourite(MediaKind::series, u"9"_s); }));
    // The toggle's notification was still pending when dispose was called, and it must not be sent
    // after that.
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
