/*
 * Checks the list of playlists: its rows, the connected mark, switching and removal. The fixture
 * writes two playlists to the store before the session starts, so the session comes up connected
 * to "a" and the model is loaded when a test begins. The tests then await the model's tasks and
 * compare its rows with the session's phase and profile. Both have to agree after each step.
 */
#include "core/log.h"
#include "data/repo/profilerepository.h"
#include "data/models/serverurl.h"
#include "data/secrets/passwordvault.h"
#include "features/profiles/profilesmodel.h"
#include "state/session.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two playlists on one fake panel, the first connected.
class ProfilesTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        log().clear();
        panel = FakePanel::start();
        ASSERT_TRUE(panel);
        const SessionOptions options{path(u"store"_s),
                                     std::make_shared<PasswordVault>(UserKey::Location{path(u"key"_s), false})};
        {
            Result<LocalStore> store = runTask(LocalStore::open(path(u"store"_s)));
            ASSERT_TRUE(store.isOk());
            ProfileRepository repository(store.value(), options.vault);
            for (const QString& id : {u"a"_s, u"b"_s})
                ASSERT_TRUE(runTask(repository.save(profile(id))).isOk());
            // Saving and marking "a" as active must be done before the session starts, because the
            // session picks its playlist from this store. Both use the same vault object.
            runTask(repository.setActive(u"a"_s));
        }
        session = std::make_unique<Session>(options);
        runTask(session->start());
        ASSERT_EQ(session->phase(), Session::Phase::Ready);
        model.setSession(session.get());
        runTask(model.reloadAsync());
    }

    void TearDown() override { session->dispose(); }

    // Both playlists use the same panel and account, so switching to either can succeed. They
    // differ in id and name.
    Profile profile(const QString& id) const
    {
        Profile p;
        p.id = id;
        p.name = u"Playlist "_s + id;
        p.kind = PlaylistKind::xtream;
        p.baseUrl = panel->baseUrl();
        p.username = panel->username();
        p.password = panel->password();
        p.createdAt = QDateTime::currentDateTimeUtc();
        return p;
    }

    QStringList ids() const
    {
        QStringList out;
        for (const Profile& p : model.profiles())
            out << p.id;
        return out;
    }

    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<Session> session;
    ProfilesModel model;
    // Every reset and connected-mark change keeps the model contract.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(ProfilesTest, ListsThePlaylistsWithTheConnectedMark)
{
    ASSERT_TRUE(model.isLoaded());
    ASSERT_EQ(model.rowCount(), 2);
    // Collecting the marks by id keeps this check free of the row order. The subtitle check below
    // may use row 0 for the same reason: both playlists have the same address and username.
    QMap<QString, bool> connected;
    for (int row = 0; row < model.rowCount(); ++row)
        connected[model.data(model.index(row), ProfilesModel::IdRole).toString()] =
            model.data(model.index(row), ProfilesModel::ConnectedRole).toBool();
    EXPECT_EQ(connected, (QMap<QString, bool>{{u"a"_s, true}, {u"b"_s, false}}));
    EXPECT_EQ(model.data(model.index(0), ProfilesModel::SubtitleRole).toString(),
              ServerUrl::describe(panel->baseUrl()) + u" · "_s + panel->username());
}

TEST_F(ProfilesTest, TappingTheConnectedPlaylistDoesNothingAndAnotherSwitches)
{
    int switched = 0;
    QObject::connect(&model, &ProfilesModel::switched, [&] { ++switched; });
    // The generation is noted before the tap. An unchanged number afterwards shows that the
    // session was left alone, which the phase could not show, as it would be Ready either way.
    const int generation = session->generation();
    runTask(model.switchToAsync(u"a"_s));
    EXPECT_EQ(session->generation(), generation);
    EXPECT_EQ(switched, 0);

    runTask(model.switchToAsync(u"b"_s));
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(session->phase(), Session::Phase::Ready);
    EXPECT_EQ(session->profile()->id, u"b"_s);
    EXPECT_TRUE(model.isConnected(u"b"_s));
}

TEST_F(ProfilesTest, RemovingTheConnectedPlaylistConnectsToTheNextOne)
{
    runTask(model.removeAsync(u"a"_s));
    EXPECT_EQ(ids(), QStringList{u"b"_s});
    // The session may still be connecting to "b" when the removal returns, so the test waits for
    // Ready. After the last playlist is removed there is nothing to connect to, and NeedsProfile
    // is expected at once.
    ASSERT_TRUE(spinUntil([&] { return session->phase() == Session::Phase::Ready; }));
    EXPECT_EQ(session->profile()->id, u"b"_s);

    runTask(model.removeAsync(u"b"_s));
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(session->phase(), Session::Phase::NeedsProfile);
}

// This profile has no username, so nothing follows the separator.
TEST(ProfilesModel, M3uSubtitleEndsWithTheSeparator)
{
    Profile p;
    p.kind = PlaylistKind::m3u;
    p.baseUrl = QUrl(u"https://lists.example/tv.m3u?token=1"_s);
    EXPECT_EQ(ProfilesModel::subtitleOf(p), ServerUrl::describe(p.baseUrl) + u" · "_s);
}
