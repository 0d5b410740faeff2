/*
 * Covers how a Session gets connected: which playlist a start picks, what happens when a second
 * connection or a sign-out overtakes a running one, and how an unusable store or an expired
 * account ends. It also checks that passwords stay out of the log and that the playlist's kind
 * selects the client. The tests shape the fake panel's answers with a JSON scenario, drive the
 * session through start(), use() or signOut(), and then compare phase, trace, log entries and the
 * requests the panel counted.
 */
#include "sessiontest.h"

#include "data/clientfor.h"
#include "data/m3u/m3uclient.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"
#include "data/xtream/xtreamclient.h"

#include <QFile>

TEST_F(SessionTest, MisusedAccessorsThrowTheirTexts)
{
    auto session = makeSession();
    // Gives the error's text, or a marker when the call returns normally, so one comparison serves
    // both outcomes.
    const auto textOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const SessionStateError& error) {
            return QString::fromUtf8(error.what());
        }
        return u"nothing thrown"_s;
    };
    const QString notStarted = u"Session.start() has not completed"_s;
    const QString noProfile = u"No active profile; guard on phase == ready"_s;
    EXPECT_EQ(textOf([&] { session->profiles(); }), notStarted);
    // The store holds no playlist, so the start completes without connecting: profiles() works
    // from here on, while the accessors that depend on a connected playlist still throw.
    runTask(session->start());
    EXPECT_EQ(session->phase(), Session::Phase::NeedsProfile);
    EXPECT_EQ(textOf([&] { session->profiles(); }), u"nothing thrown"_s);
    EXPECT_EQ(textOf([&] { session->catalog(); }), noProfile);
    EXPECT_EQ(textOf([&] { session->userData(); }), noProfile);
    EXPECT_EQ(textOf([&] { session->viewers(); }), noProfile);
    // Unlike those accessors, hasVod() may be asked without a playlist and then answers true.
    EXPECT_TRUE(session->hasVod());
}

TEST_F(SessionTest, AStoreThatCannotOpenFailsWithoutRetry)
{
    // An ordinary file sits where the store folder belongs, so opening the store fails.
    QFile blocker(path(u"store"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto session = startedSession();
    EXPECT_EQ(session->phase(), Session::Phase::Failed);
    ASSERT_TRUE(session->failure());
    EXPECT_EQ(session->failure()->kind(), FailureKind::storage);
    EXPECT_FALSE(session->failure()->isRetryable());
}

TEST_F(SessionTest, StartConnectsTheActivePlaylistOrElseTheMostRecentlyUsed)
{
    auto panel = startPanel();
    Profile older = xtreamProfile(u"old"_s, *panel);
    // Two days ago against one minute ago: with no playlist used by a session yet, the start has
    // to pick `new`, although `old` is saved first.
    older.lastUsedAt = QDateTime::currentDateTimeUtc().addDays(-2);
    Profile recent = xtreamProfile(u"new"_s, *panel);
    recent.lastUsedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    saveProfiles({older, recent});

    auto first = startedSession();
    ASSERT_EQ(first->phase(), Session::Phase::Ready) << (first->failure() ? first->failure()->message().toStdString() : "");
    EXPECT_EQ(first->profile()->id, u"new"_s);
    EXPECT_TRUE(first->account()->auth);
    EXPECT_EQ(trace.first().phase, Session::Phase::Connecting);
    EXPECT_TRUE(first->catalog().client().hasVod());
    EXPECT_EQ(first->userData().documentName(), u"p_new_userdata"_s);
    // The log names the playlist in its redacted form.
    const auto connected = log().entries();
    EXPECT_TRUE(std::any_of(connected.begin(), connected.end(), [&](const LogEntry& entry) {
        return entry.tag == u"session"_s && entry.message == u"connected to "_s + recent.redacted();
    }));

    // Using `old` makes it the choice of the next start. The first session is destroyed before the
    // second opens the same store folder.
    runTask(first->use(older));
    ASSERT_EQ(first->phase(), Session::Phase::Ready);
    first.reset();
    auto second = startedSession();
    EXPECT_EQ(second->profile()->id, u"old"_s);
}

TEST_F(SessionTest, OnlyTheLaterOfTwoQuickConnectionsBecomesReady)
{
    // The 800 ms delay holds A in its sign-in while B connects to a panel without one. B's account
    // has its own message, so the test can tell whose account the session kept.
    auto slow = startPanel({{u"faults"_s, QJsonArray{QJsonObject{{u"action"_s, u"auth"_s}, {u"delay_ms"_s, 800}}}}});
    auto fast = startPanel({{u"accounts"_s, QJsonArray{QJsonObject{{u"username"_s, u"b"_s},
                                                                   {u"password"_s, u"pb"_s},
                                                                   {u"message"_s, u"I am B"_s}}}}});
    auto session = startedSession();
    trace.clear();
    auto a = session->use(xtreamProfile(u"A"_s, *slow));
    runTask(session->use(xtreamProfile(u"B"_s, *fast)));
    ASSERT_EQ(session->phase(), Session::Phase::Ready);
    // A's task is finished before the checks, so its late answer has had the chance to disturb B's
    // connection.
    runTask(std::move(a));

    EXPECT_EQ(session->phase(), Session::Phase::Ready);
    EXPECT_EQ(session->profile()->id, u"B"_s);
    EXPECT_EQ(session->account()->message, u"I am B"_s);
    EXPECT_EQ(session->catalog().profile().id, u"B"_s);
    EXPECT_FALSE(trace.contains(Step{Session::Phase::Ready, u"A"_s}));
    EXPECT_EQ(trace.last(), (Step{Session::Phase::Ready, u"B"_s}));
    // A's client went no further than its sign-in.
    EXPECT_EQ(slow->apiRequests().size(), 1);
}

TEST_F(SessionTest, SigningOutWhileConnectingEndsAskingForAPlaylist)
{
    auto slow = startPanel({{u"faults"_s, QJsonArray{QJsonObject{{u"action"_s, u"auth"_s}, {u"delay_ms"_s, 500}}}}});
    saveProfiles({xtreamProfile(u"A"_s, *slow)});
    auto session = makeSession();
    auto starting = session->start();
    // Waiting for Connecting makes the sign-out fall into the 500 ms sign-in delay rather than
    // before the connection began.
    ASSERT_TRUE(spinUntil([&] { return session->phase() == Session::Phase::Connecting; }));
    runTask(session->signOut());
    EXPECT_EQ(session->phase(), Session::Phase::NeedsProfile);
    runTask(std::move(starting));
    // The panel did receive the sign-in, so the start was overtaken while its request was running
    // and not merely skipped.
    ASSERT_EQ(slow->apiRequests(u"auth"_s).size(), 1);
    EXPECT_EQ(session->phase(), Session::Phase::NeedsProfile);
    EXPECT_FALSE(session->profile());
    EXPECT_FALSE(session->hasCatalog());
    // Signing out also clears the stored active playlist, not just the state in memory.
    EXPECT_EQ(runTask(session->profiles().activeId()), std::nullopt);
}

TEST_F(SessionTest, AnExpiredAccountFailsWithoutRetry)
{
    auto panel = startPanel({{u"accounts"_s, QJsonArray{QJsonObject{{u"username"_s, u"old"_s},
                                                                    {u"password"_s, u"pw"_s},
                                                                    {u"state"_s, u"expired"_s}}}}});
    auto session = startedSession();
    runTask(session->use(xtreamProfile(u"A"_s, *panel)));
    EXPECT_EQ(session->phase(), Session::Phase::Failed);
    ASSERT_TRUE(session->failure());
    EXPECT_EQ(session->failure()->messageKey(), u"failure.auth.expired"_s);
    EXPECT_FALSE(session->failure()->isRetryable());
    // A single sign-in request shows that the session does not repeat an attempt that cannot
    // succeed.
    EXPECT_EQ(panel->apiRequests(u"auth"_s).size(), 1);
    EXPECT_FALSE(session->hasCatalog());
    const auto entries = log().entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const LogEntry& entry) {
        return entry.level == LogLevel::warn && entry.tag == u"session"_s &&
               entry.message == u"connection failed: This subscription has expired."_s;
    }));
}

TEST_F(SessionTest, ThePasswordNeverReachesTheLog)
{
    // The ampersand, space, umlaut and slash make the percent-encoded form differ from the plain
    // one, so the log has to mask both.
    const QString password = u"s3cr&t pä/ss"_s;
    // Sign-in and channels work while the movie request gets status 500, so successful and failing
    // requests both have a chance to log something.
    auto panel = startPanel({{u"accounts"_s, QJsonArray{QJsonObject{{u"username"_s, u"viewer"_s},
                                                                    {u"password"_s, password}}}},
                             {u"faults"_s, QJsonArray{QJsonObject{{u"action"_s, u"get_vod_streams"_s},
                                                                  {u"status"_s, 500}}}}});
    auto session = startedSession();
    runTask(session->use(xtreamProfile(u"A"_s, *panel)));
    ASSERT_EQ(session->phase(), Session::Phase::Ready);
    EXPECT_TRUE(runTask(session->catalog().channels()).isOk());
    EXPECT_FALSE(runTask(session->catalog().movies()).isOk());
    // Whatever part might log an address with the password, it comes out masked.
    log().warn(u"qt"_s, u"request to player_api.php?username=viewer&password="_s +
                            QString::fromLatin1(QUrl::toPercentEncoding(password)) + u" failed"_s);

    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
    for (const LogEntry& entry : log().entries()) {
        const QString text = entry.toText();
        EXPECT_FALSE(text.contains(password) || text.contains(encoded)) << text.toStdString();
    }
    // The mask in the last entry shows that the line was kept with the password replaced, not
    // dropped altogether.
    EXPECT_TRUE(log().entries().last().message.contains(QString::fromUtf16(Logger::mask)));
}

TEST_F(SessionTest, AnM3uPlaylistGetsTheM3uClient)
{
    auto panel = startPanel();
    // Starts from an Xtream profile and changes what differs: the kind, the address, and the
    // sign-in fields, which are emptied.
    Profile m3u = xtreamProfile(u"M"_s, *panel);
    m3u.kind = PlaylistKind::m3u;
    m3u.baseUrl = panel->m3uUrl();
    m3u.username.clear();
    m3u.password.clear();
    // The choice of client is checked directly first, then by its effect on a session, which
    // reports no VOD for this playlist but still lists channels.
    EXPECT_TRUE(dynamic_cast<M3uClient*>(clientFor(m3u).get()));
    EXPECT_TRUE(dynamic_cast<XtreamClient*>(clientFor(xtreamProfile(u"X"_s, *panel)).get()));

    auto session = startedSession();
    runTask(session->use(m3u));
    ASSERT_EQ(session->phase(), Session::Phase::Ready);
    EXPECT_FALSE(session->hasVod());
    EXPECT_FALSE(runTask(session->catalog().channels()).value()->empty());
}
