/*
 * Checks the form that adds or edits a playlist, from pasted text through field checks to a saved
 * profile and a connected session. Most tests need no network: they call setters on a model and
 * read back its error keys or the result of buildProfile(). The tests that connect start their own
 * fake panel and run submitAsync() on the fixture's form, which shares the fixture's session. They
 * then look at three places: the form's state, the stored profiles and the session phase.
 */
#include "core/log.h"
#include "features/login/playlistformmodel.h"
#include "data/repo/profilerepository.h"
#include "data/secrets/passwordvault.h"
#include "state/session.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Starts each test with an empty store, so the session has no playlist to connect to and waits in
// NeedsProfile. The form is declared after the session and is therefore destroyed before it, while
// the session pointer it was given is still good.
class PlaylistFormTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        log().clear();
        session = std::make_unique<Session>(SessionOptions{
            path(u"store"_s), std::make_shared<PasswordVault>(UserKey::Location{path(u"key"_s), false})});
        runTask(session->start());
        ASSERT_EQ(session->phase(), Session::Phase::NeedsProfile);
        form.setSession(session.get());
    }

    void TearDown() override { session->dispose(); }

    // Reads the stored profiles afresh at each call, so a check sees what was really saved and not
    // what the form holds.
    QList<Profile> saved() { return runTask(session->profiles().all()); }

    std::unique_ptr<Session> session;
    PlaylistFormModel form;
};

} // namespace

// A pasted link is split only while the form has no credentials. In the first half both fields are
// empty, so "ann" and "s3cret" move out and the server keeps just scheme, host and port. In the
// second half "bob" was typed first, so the link stays whole in the server field and the password
// stays empty.
TEST_F(PlaylistFormTest, PastedApiLinkMovesTheCredentialsOnlyIntoAnEmptyForm)
{
    const QString link = u"http://panel.example:8080/player_api.php?username=ann&password=s3cret"_s;
    form.setServer(link);
    EXPECT_EQ(form.username(), u"ann"_s);
    EXPECT_EQ(form.password(), u"s3cret"_s);
    EXPECT_EQ(form.server(), u"http://panel.example:8080"_s);

    PlaylistFormModel typed;
    typed.setUsername(u"bob"_s);
    typed.setServer(link);
    EXPECT_EQ(typed.username(), u"bob"_s);
    EXPECT_EQ(typed.password(), QString());
    EXPECT_EQ(typed.server(), link);
}

TEST_F(PlaylistFormTest, FieldChecksByKind)
{
    struct Case
    {
        const char* name;
        bool m3u;
        QString server;
        QString expected;
    };
    // The two kinds differ on a missing scheme: a panel may be given as a bare host with port,
    // while a playlist address needs http or https and a host. The last case has spaces at both
    // ends and still passes, so the address is trimmed before the check.
    const Case cases[] = {
        {"ftp server", false, u"ftp://panel.example:21"_s, u"login.serverInvalid"_s},
        {"bare host with port", false, u"panel.example:8080"_s, QString()},
        {"empty server", false, QString(), u"login.serverInvalid"_s},
        {"m3u without scheme", true, u"lists.example/tv.m3u"_s, u"login.playlistUrlInvalid"_s},
        {"m3u with scheme, no host", true, u"http:///tv.m3u"_s, u"login.playlistUrlInvalid"_s},
        {"m3u ftp", true, u"ftp://lists.example/tv.m3u"_s, u"login.playlistUrlInvalid"_s},
        {"m3u https", true, u"  https://lists.example/tv.m3u?token=1 "_s, QString()},
    };
    for (const Case& c : cases) {
        PlaylistFormModel model;
        model.setM3u(c.m3u);
        // Calling the setter is enough to make the field count as touched. The "empty server" case
        // sets an empty text on a new model and still gets its error.
        model.setServer(c.server);
        EXPECT_EQ(model.serverError(), c.expected) << c.name;
    }
    // Untouched fields show nothing until a submit.
    PlaylistFormModel fresh;
    fresh.setSession(session.get());
    EXPECT_EQ(fresh.usernameError(), QString());
    // The submit marks the fields as checked, so all three errors appear together. The checks then
    // follow the text: three spaces still count as no username, while a single space is a valid
    // password.
    runTask(fresh.submitAsync());
    EXPECT_EQ(fresh.serverError(), u"login.serverInvalid"_s);
    EXPECT_EQ(fresh.usernameError(), u"login.usernameRequired"_s);
    EXPECT_EQ(fresh.passwordError(), u"login.passwordRequired"_s);
    fresh.setUsername(u"   "_s);
    fresh.setPassword(u" "_s);
    EXPECT_EQ(fresh.usernameError(), u"login.usernameRequired"_s);
    EXPECT_EQ(fresh.passwordError(), QString()) << "a password is not trimmed";
    EXPECT_TRUE(saved().isEmpty());
}

TEST_F(PlaylistFormTest, SwitchingKindKeepsTheTextsAndClearsTheMarks)
{
    form.setServer(u"ftp://x"_s);
    form.setUsername(u"ann"_s);
    ASSERT_FALSE(form.serverError().isEmpty());
    form.setM3u(true);
    EXPECT_TRUE(form.isM3u());
    // An ftp address is wrong for an M3U playlist too, as the cases above show. The empty error
    // here therefore means that the mark was cleared, not that the address became valid.
    EXPECT_EQ(form.serverError(), QString());
    EXPECT_EQ(form.username(), u"ann"_s);
    form.setM3u(false);
    EXPECT_EQ(form.username(), u"ann"_s);
    EXPECT_EQ(form.server(), u"ftp://x"_s);
}

// A refusal by the panel is reported through failure() and failureText(), apart from the errors of
// single fields. The form must leave its busy state, nothing may be stored, and the session must
// still wait for a playlist, so that the user can correct the password and submit again.
TEST_F(PlaylistFormTest, WrongPasswordShowsTheRefusalAndSavesNothing)
{
    auto panel = FakePanel::start();
    ASSERT_TRUE(panel);
    form.setServer(panel->baseUrl().toString());
    form.setUsername(panel->username());
    form.setPassword(u"wrong"_s);
    runTask(form.submitAsync());
    EXPECT_FALSE(form.isBusy());
    ASSERT_TRUE(form.failure());
    EXPECT_EQ(form.failure()->kind(), FailureKind::auth);
    EXPECT_EQ(form.failureText(), form.failure()->message());
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_EQ(session->phase(), Session::Phase::NeedsProfile);
}

TEST_F(PlaylistFormTest, ConnectSavesUsesAndSummarisesTheAccount)
{
    auto panel = FakePanel::start();
    ASSERT_TRUE(panel);
    form.setFirstRun(true);
    QUrl link = panel->apiUrl();
    // The link carries both credentials, and the form is still empty, so setServer() alone fills
    // all three fields.
    link.setQuery(QUrlQuery{{u"username"_s, panel->username()}, {u"password"_s, panel->password()}});
    form.setServer(link.toString());
    bool closed = false;
    QObject::connect(&form, &PlaylistFormModel::closeRequested, [&] { closed = true; });
    runTask(form.submitAsync());
    ASSERT_FALSE(form.failure()) << form.failureText().toStdString();
    EXPECT_TRUE(form.accountSummary().startsWith(u"Connected"_s)) << form.accountSummary().toStdString();
    ASSERT_EQ(saved().size(), 1);
    // The test sets no name, so the saved playlist takes the host of its address.
    EXPECT_EQ(saved().first().name, panel->baseUrl().host());
    EXPECT_EQ(saved().first().username, panel->username());
    EXPECT_EQ(session->phase(), Session::Phase::Ready);
    EXPECT_FALSE(closed) << "the first-run form is replaced by the root, not closed";
}

// Loads a profile into the form and builds it again without a change. Port and query must survive,
// because a lost part would point the saved playlist at another address. The id and the name must
// survive as well, so that the result still stands for the same profile.
TEST_F(PlaylistFormTest, EditingKeepsTheAddressWhole)
{
    struct Case
    {
        const char* name;
        PlaylistKind kind;
        QString address;
    };
    const Case cases[] = {{"https with port", PlaylistKind::xtream, u"https://panel.example:8443"_s},
                          {"m3u with query", PlaylistKind::m3u, u"http://lists.example/get.php?u=a&type=m3u_plus"_s}};
    for (const Case& c : cases) {
        Profile profile;
        profile.id = u"p1"_s;
        profile.name = u"Living room"_s;
        profile.kind = c.kind;
        profile.baseUrl = QUrl(c.address);
        profile.username = c.kind == PlaylistKind::xtream ? u"ann"_s : QString();
        profile.password = c.kind == PlaylistKind::xtream ? u"pw"_s : QString();
        profile.createdAt = QDateTime::currentDateTimeUtc();
        PlaylistFormModel model;
        model.edit(profile);
        EXPECT_EQ(model.server(), c.address) << c.name;
        const std::optional<Profile> built = model.buildProfile();
        ASSERT_TRUE(built) << c.name;
        EXPECT_EQ(built->baseUrl, profile.baseUrl) << c.name;
        EXPECT_EQ(built->id, u"p1"_s);
        EXPECT_EQ(built->name, u"Living room"_s);
    }
}

TEST_F(PlaylistFormTest, AnM3uPlaylistKeepsItsOwnGuideAddress)
{
    struct Case
    {
        const char* name;
        bool m3u;
        QString guide;
        QString error;
        std::optional<QUrl> stored;
    };
    // A guide address is optional, so blank text is no error and stores nothing. A given one needs
    // a scheme, and ftp is refused. The last case passes a valid address but builds a panel
    // profile, which drops it without an error.
    const Case cases[] = {
        {"none given", true, QString(), QString(), std::nullopt},
        {"blank", true, u"   "_s, QString(), std::nullopt},
        {"gzip guide, trimmed", true, u" https://epg.example/all.xml.gz?k=1 "_s, QString(),
         QUrl(u"https://epg.example/all.xml.gz?k=1"_s)},
        {"no scheme", true, u"epg.example/guide.xml"_s, u"login.guideUrlInvalid"_s, std::nullopt},
        {"ftp", true, u"ftp://epg.example/guide.xml"_s, u"login.guideUrlInvalid"_s, std::nullopt},
        {"an Xtream panel takes none", false, u"https://epg.example/guide.xml"_s, QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        PlaylistFormModel model;
        // The kind is set before the texts, since switching it later clears error marks.
        model.setM3u(c.m3u);
        model.setServer(c.m3u ? u"http://lists.example/tv.m3u"_s : u"http://panel.example:8080"_s);
        model.setUsername(u"ann"_s);
        model.setPassword(u"pw"_s);
        model.setGuide(c.guide);
        EXPECT_EQ(model.guideError(), c.error) << c.name;
        const std::optional<Profile> built = model.buildProfile();
        // A bad guide address does not keep buildProfile() from returning a profile. It is left
        // out as if none was given, so guideError() is the only sign of it, and the submit has to
        // look there.
        ASSERT_TRUE(built) << c.name;
        EXPECT_EQ(built->epgUrl, c.stored) << c.name;
    }

    // Editing shows the stored address and a cleared field removes it.
    Profile profile;
    profile.id = u"p1"_s;
    profile.kind = PlaylistKind::m3u;
    profile.baseUrl = QUrl(u"http://lists.example/tv.m3u"_s);
    profile.epgUrl = QUrl(u"http://epg.example/guide.xml"_s);
    PlaylistFormModel model;
    model.edit(profile);
    EXPECT_EQ(model.guide(), u"http://epg.example/guide.xml"_s);
    EXPECT_EQ(model.buildProfile()->epgUrl, profile.epgUrl);
    model.setGuide(QString());
    EXPECT_EQ(model.buildProfile()->epgUrl, std::nullopt);

    // A bad guide address stops the submit before anything is saved.
    form.setM3u(true);
    form.setServer(u"http://lists.example/tv.m3u"_s);
    form.setGuide(u"guide.xml"_s);
    runTask(form.submitAsync());
    EXPECT_EQ(form.guideError(), u"login.guideUrlInvalid"_s);
    // No failure is set, because the submit ended at the field check and never got as far as an
    // answer from a server.
    EXPECT_FALSE(form.failure());
    EXPECT_TRUE(saved().isEmpty());
}

// The current time is passed in, so the results do not depend on how long the test runs. Days are
// counted in full: 36 hours is one day and a half and gives 1, while 20 hours is less than one day
// and gives "today". Parts that are not known are left out together with their separator.
TEST(PlaylistForm, AccountSummary)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case
    {
        const char* name;
        AccountInfo account;
        QString expected;
    };
    const Case cases[] = {
        {"36 hours", {.auth = true, .expiresAt = now.addSecs(36 * 3600)}, u"Connected · expires in 1 days"_s},
        {"20 hours", {.auth = true, .expiresAt = now.addSecs(20 * 3600)}, u"Connected · expires today"_s},
        {"trial, 2 connections", {.auth = true, .isTrial = true, .maxConnections = 2},
         u"Connected · trial account · 2 connections"_s},
        {"one connection", {.auth = true, .maxConnections = 1}, u"Connected · 1 connection"_s},
        {"nothing known", {.auth = true}, u"Connected"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaylistFormModel::summarize(c.account, now), c.expected) << c.name;
}

TEST_F(PlaylistFormTest, ASubmitWhileBusyDoesNothing)
{
    auto panel = FakePanel::start();
    ASSERT_TRUE(panel);
    form.setServer(panel->baseUrl().toString());
    form.setUsername(panel->username());
    form.setPassword(panel->password());
    // A QCoro task starts running when it is called and stops at its first wait, so the form is
    // already busy although nobody awaits the task yet.
    QCoro::Task<void> first = form.submitAsync();
    ASSERT_TRUE(form.isBusy());
    runTask(form.submitAsync());
    EXPECT_TRUE(form.isBusy()) << "the second submit returned at once";
    // Now the first submit runs to its end. One stored profile shows that the second call added
    // none of its own.
    runTask(std::move(first));
    EXPECT_FALSE(form.isBusy());
    EXPECT_EQ(saved().size(), 1);
}
