/*
 * Covers what a connected Session keeps or gives up when playlists are deleted, viewers switched,
 * settings changed or the session disposed. A spy on Session::changed counts the notifications,
 * and results meant to last are read back through a new session or a separately opened store.
 */
#include "sessiontest.h"

#include "data/models/parentalpin.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"
#include "data/repo/viewerrepository.h"

#include <QPointer>
#include <QSignalSpy>

TEST_F(SessionTest, DeletingAnotherPlaylistOnlyNotifiesAndDeletingTheLastAsksForOne)
{
    auto panel = startPanel();
    const Profile a = xtreamProfile(u"A"_s, *panel);
    // B is older, so the session connects to A.
    Profile b = xtreamProfile(u"B"_s, *panel);
    // The helper sets no lastUsedAt, so the creation time decides: B's lies 3600 seconds before
    // A's.
    b.createdAt = a.createdAt.addSecs(-3600);
    saveProfiles({a, b});
    auto session = startedSession();
    ASSERT_EQ(session->phase(), Session::Phase::Ready);
    // Kept to show that deleting B leaves the connection to A alone: the session must still hand
    // out this same object.
    const CatalogRepository* catalog = &session->catalog();

    QSignalSpy changes(session.get(), &Session::changed);
    runTask(session->deleteProfile(u"B"_s));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(session->phase(), Session::Phase::Ready);
    EXPECT_EQ(&session->catalog(), catalog);
    EXPECT_EQ(runTask(session->profiles().all()).size(), 1);

    runTask(session->deleteProfile(u"A"_s));
    EXPECT_EQ(session->phase(), Session::Phase::NeedsProfile);
    EXPECT_FALSE(session->profile());
    EXPECT_FALSE(session->hasCatalog());
}

TEST_F(SessionTest, LockedCategoriesFollowThePinTheViewerAndTheUnlock)
{
    auto panel = startPanel();
    auto session = startedSession();
    runTask(session->use(xtreamProfile(u"A"_s, *panel)));
    ASSERT_EQ(session->phase(), Session::Phase::Ready);
    const std::optional<Viewer> kid = runTask(session->viewers().add(u"Kid"_s, true));
    ASSERT_TRUE(kid);
    // Asks the session anew at each call, so the same question can follow every change below.
    const auto hidden = [&] { return session->hidesCategory(MediaKind::live, u"5"_s); };

    // Without a PIN locks hide nothing.
    session->userData().setCategoryLocked(MediaKind::live, u"5"_s, true);
    EXPECT_FALSE(hidden());
    AppSettings withPin = session->settings();
    withPin.parental.pin = ParentalPin::create(u"1234"_s);
    runTask(session->updateSettings(withPin));
    EXPECT_TRUE(hidden());
    // A lock belongs to a media kind and an id together: no category, or id 5 among the movies,
    // stays visible.
    EXPECT_FALSE(session->hidesCategory(MediaKind::live, std::nullopt));
    EXPECT_FALSE(session->hidesCategory(MediaKind::movie, u"5"_s));
    session->unlockParental();
    EXPECT_FALSE(hidden());

    // Another playlist keeps the unlock; another viewer does not.
    runTask(session->use(xtreamProfile(u"B"_s, *panel)));
    EXPECT_TRUE(session->isParentalUnlocked());
    runTask(session->switchViewer(kid->id));
    EXPECT_FALSE(session->isParentalUnlocked());
    // User data is kept per playlist and viewer, so the lock set earlier is not in this document
    // and has to be set again.
    EXPECT_EQ(session->userData().documentName(), u"p_B_"_s + kid->id + u"_userdata"_s);
    QSignalSpy changes(session.get(), &Session::changed);
    session->userData().setCategoryLocked(MediaKind::live, u"5"_s, true);
    EXPECT_EQ(changes.count(), 1);
    // Kid was added as a restricted viewer, for whom an unlock does not lift the locks.
    session->unlockParental();
    EXPECT_TRUE(hidden());

    // Back to the unrestricted viewer: the unlock was cleared, so the lock holds until the PIN again.
    runTask(session->switchViewer(QString()));
    // The first lock went into playlist A's user data; this is B's, which has none yet.
    session->userData().setCategoryLocked(MediaKind::live, u"5"_s, true);
    EXPECT_TRUE(hidden());
    session->unlockParental();
    EXPECT_FALSE(hidden());
}

TEST_F(SessionTest, SettingsApplyAtOnceAndAreKeptForTheNextRun)
{
    auto panel = startPanel();
    auto session = startedSession();
    runTask(session->use(xtreamProfile(u"A"_s, *panel)));
    ASSERT_EQ(session->phase(), Session::Phase::Ready);
    // By default the catalog refreshes once a day, 24 * 3600 = 86400 seconds.
    EXPECT_EQ(session->catalog().refreshInterval(), std::chrono::seconds(86400));

    AppSettings manual = session->settings();
    manual.refreshPolicy = RefreshPolicy::manual;
    QSignalSpy changes(session.get(), &Session::changed);
    runTask(session->updateSettings(manual));
    EXPECT_EQ(changes.count(), 1);
    // The open catalog takes the new policy without a reconnect; manual means no interval at all.
    EXPECT_EQ(session->catalog().refreshInterval(), std::nullopt);
    session.reset();

    EXPECT_EQ(startedSession()->settings().refreshPolicy, RefreshPolicy::manual);
    // Seven days of 86400 seconds.
    EXPECT_EQ(Session::refreshIntervalFor(RefreshPolicy::weekly), std::chrono::seconds(604800));
}

TEST_F(SessionTest, DisposeEndsTheConnectionAndWritesPendingUserData)
{
    auto panel = startPanel();
    auto session = startedSession();
    runTask(session->use(xtreamProfile(u"A"_s, *panel)));
    ASSERT_EQ(session->phase(), Session::Phase::Ready);
    session->userData().toggleFavourite(MediaKind::live, u"42"_s);
    // A QPointer turns null when its object is deleted, so the check below shows the catalog
    // disposed but still existing right after dispose().
    QPointer<CatalogRepository> catalog = &session->catalog();
    QSignalSpy changes(session.get(), &Session::changed);
    session->dispose();
    EXPECT_TRUE(session->isDisposed());
    EXPECT_FALSE(session->hasCatalog());
    ASSERT_TRUE(catalog);
    EXPECT_TRUE(catalog->isDisposed());

    runTask(session->reconnect());
    EXPECT_EQ(changes.count(), 0);
    Result<LocalStore> store = runTask(LocalStore::open(path(u"store"_s)));
    UserDataRepository data(store.value(), u"A"_s);
    // dispose() returns no task to wait for, so the document is loaded repeatedly until the
    // favourite has reached the store.
    ASSERT_TRUE(spinUntil([&] {
        runTask(data.load());
        return data.isFavourite(MediaKind::live, u"42"_s);
    }));
}
