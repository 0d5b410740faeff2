/*
 * Plays streams end to end and judges the result by what the fake panel logged as well as by the
 * controller's phase. Each test starts a panel with its own scenario, then calls startPlayer(),
 * loads a Playable and spins until the log or the phase shows the outcome. The panel's log is
 * cleared before the load that matters, so that the expectations read only the requests of that
 * load. The process runs in New York time during a test, which keeps local time apart from the
 * panel's.
 */
#include "data/m3u/m3uclient.h"
#include "data/m3u/m3uparser.h"
#include "data/xtream/xtreamclient.h"
#include "player/mpvengine.h"
#include "player/playbackcontroller.h"
#include "support/panel/fakepanel.h"
#include "support/panel/httpfetch.h"
#include "support/taskrunner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Real libmpv (no window, no sound device) on the fake panel's streams: per-channel request headers
// of M3U entries, and Xtream catch-up for a panel whose clock runs in another zone than the viewer's.
class PlaylistExtrasMpvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put it back: TZ belongs to the whole process and would
        // otherwise leak into later tests. tzset() makes the C library read the changed value.
        m_zone = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        tzset();
    }

    void TearDown() override
    {
        // The controller owns the engine, so this ends both while the test's zone is still set.
        // The panel stays up until the fixture itself is destroyed.
        controller.reset();
        qputenv("TZ", m_zone);
        tzset();
    }

    void startPlayer()
    {
        engine = new MpvEngine(MpvEngine::Options{.video = false, .audio = false});
        ASSERT_TRUE(engine->isValid());
        controller = std::make_unique<PlaybackController>(AppSettings{}, engine, PlaybackController::Timing{});
    }

    // Reads the panel's log afresh on each call, so it can be polled inside spinUntil.
    QJsonArray requestsTo(const QString& part) const
    {
        QJsonArray matching;
        for (const QJsonValue& request : panel->requests()) {
            if (request[u"path"_s].toString().contains(part))
                matching.append(request);
        }
        return matching;
    }

    std::unique_ptr<FakePanel> panel;
    MpvEngine* engine = nullptr; // owned by the controller
    std::unique_ptr<PlaybackController> controller;

private:
    QByteArray m_zone;
};

TEST_F(PlaylistExtrasMpvTest, M3uChannelPlaysOnlyWithTheHeadersItsEntryCarries)
{
    const QString agent = u"Agent/7 (Linux)"_s;
    const QString referrer = u"https://ref.example/watch"_s;
    // The panel lets a live request through only when both headers match; the first load below
    // shows that it answers 403 otherwise.
    panel = FakePanel::start({.scenario = QJsonObject{
                                  {u"required_headers"_s,
                                   QJsonArray{QJsonObject{{u"path"_s, u"/live/*"_s},
                                                          {u"headers"_s, QJsonObject{{u"User-Agent"_s, agent},
                                                                                     {u"Referer"_s, referrer}}}}}}}});
    ASSERT_TRUE(panel);
    startPlayer();
    const QString address = panel->streamUrl(u"live"_s, u"1001"_s, u"ts"_s).toString();
    // Both entries share one address, so only the headers can make the difference. The agent comes
    // from an #EXTVLCOPT line and the referrer from the "|Referer=" suffix of the address, which
    // covers both notations in one entry. The referrer is percent-encoded there and has to arrive
    // decoded.
    const M3uPlaylist playlist = M3uParser::parse(u"#EXTM3U\n#EXTINF:-1,Bare\n"_s + address +
                                                  u"\n#EXTINF:-1,With headers\n#EXTVLCOPT:http-user-agent="_s + agent +
                                                  u"\n"_s + address + u"|Referer="_s +
                                                  QString::fromLatin1(QUrl::toPercentEncoding(referrer)) + u"\n"_s);
    ASSERT_EQ(playlist.channels.size(), 2);
    Profile profile;
    profile.baseUrl = panel->m3uUrl();
    M3uClient client(profile);

    // The entry without headers goes first: its 403 proves that the panel enforces them, without
    // which the second load would show little.
    runTask(controller->load(Playable::liveChannel(playlist.channels[0], client, StreamFormat::ts)));
    ASSERT_TRUE(spinUntil([&] { return !requestsTo(u"/live/"_s).isEmpty(); }, 15000));
    EXPECT_EQ(requestsTo(u"/live/"_s).first()[u"status"_s].toInt(), 403);

    panel->resetLog();
    runTask(controller->load(Playable::liveChannel(playlist.channels[1], client, StreamFormat::ts)));
    ASSERT_TRUE(spinUntil([&] { return controller->phase() == PlaybackPhase::Playing; }, 15000))
        << int(controller->phase());
    const QJsonArray live = requestsTo(u"/live/"_s);
    ASSERT_FALSE(live.isEmpty());
    // The log has header names in lower case, unlike the scenario above. The last request is read
    // because libmpv may open an address more than once.
    const QJsonObject headers = live.last()[u"headers"_s].toObject();
    EXPECT_EQ(headers[u"user-agent"_s].toString(), agent);
    EXPECT_EQ(headers[u"referer"_s].toString(), referrer);
}

TEST_F(PlaylistExtrasMpvTest, XtreamCatchupStartsInThePanelsZoneAndFallsBackToThePathForm)
{
    panel = FakePanel::start({.scenario = QJsonObject{{u"timezone"_s, u"Asia/Tokyo"_s}}});
    ASSERT_TRUE(panel);
    startPlayer();
    Profile profile;
    profile.baseUrl = panel->baseUrl();
    profile.username = panel->username();
    profile.password = panel->password();
    XtreamClient client(profile);
    // Signing in comes before the catch-up load: the panel's zone arrives with this answer, and
    // the same client is handed to Playable::catchup below.
    const Result<AccountInfo> account = runTask(client.authenticate());
    ASSERT_TRUE(account.isOk());
    EXPECT_EQ(account.value().serverTimezone, u"Asia/Tokyo"_s);
    ASSERT_TRUE(account.value().serverTimestampNow);

    // A channel the panel keeps an archive for.
    Channel channel;
    // Takes the first channel with an archive. Both the archive flag and the id are accepted as a
    // number or as a string, and the id is turned into text either way.
    for (const QJsonValue& element : fetch(panel->apiUrl(u"get_live_streams"_s)).json().array()) {
        const QJsonValue archive = element[u"tv_archive"_s];
        if (archive.toInt() == 1 || archive.toString() == u"1"_s) {
            const QJsonValue id = element[u"stream_id"_s];
            channel.streamId = id.isString() ? id.toString() : QString::number(id.toInteger());
            channel.name = element[u"name"_s].toString();
            channel.hasArchive = true;
            break;
        }
    }
    ASSERT_FALSE(channel.streamId.isEmpty());

    // Three hours ago, on a whole minute, for 45 minutes. Tokyo is nine hours ahead of UTC all year.
    const qint64 minute = QDateTime::currentSecsSinceEpoch() / 60 * 60 - 3 * 3600;
    Programme programme;
    programme.channelId = channel.streamId;
    programme.title = u"Earlier"_s;
    // The programme holds its start in local time, here New York, so the request has to convert
    // it. For a start at 12:00 UTC this reads 07:00 or 08:00, while the panel expects 21:00.
    programme.start = QDateTime::fromSecsSinceEpoch(minute, Qt::UTC).toLocalTime();
    programme.end = programme.start.addSecs(45 * 60);
    programme.hasArchive = true;
    // Adding nine hours and formatting as UTC gives Tokyo's wall clock without using the
    // conversion under test: 12:00 UTC becomes 21-00.
    const QString tokyoStart = QDateTime::fromSecsSinceEpoch(minute + 9 * 3600, Qt::UTC).toString(u"yyyy-MM-dd:HH-mm"_s);
    ASSERT_NE(tokyoStart, programme.start.toString(u"yyyy-MM-dd:HH-mm"_s)); // the device is elsewhere

    // This panel does not answer the query form.
    panel->setFaults(QJsonArray{QJsonObject{{u"path"_s, u"/streaming/timeshift.php"_s}, {u"status"_s, 404}}});
    panel->resetLog();
    // With the query form answering 404, Playing can be reached only through a second address.
    runTask(controller->load(Playable::catchup(channel, programme, client)));
    ASSERT_TRUE(spinUntil([&] { return controller->phase() == PlaybackPhase::Playing; }, 20000))
        << int(controller->phase());

    const QJsonArray queryForm = requestsTo(u"/streaming/timeshift.php"_s);
    ASSERT_FALSE(queryForm.isEmpty());
    EXPECT_EQ(queryForm.first()[u"params"_s][u"start"_s].toString(), tokyoStart);
    // The duration is sent in whole minutes: 45 * 60 seconds become "45".
    EXPECT_EQ(queryForm.first()[u"params"_s][u"duration"_s].toString(), u"45"_s);
    EXPECT_EQ(queryForm.first()[u"status"_s].toInt(), 404);
    // Logged paths show *** in the two segments before the duration, so the expected path is
    // written the same way.
    const QJsonArray pathForm = requestsTo(u"/timeshift/***/***/"_s);
    ASSERT_FALSE(pathForm.isEmpty());
    EXPECT_EQ(pathForm.first()[u"path"_s].toString(),
              u"/timeshift/***/***/45/"_s + tokyoStart + u"/"_s + channel.streamId + u".ts"_s);
    // The controller's playable has moved on to the address that worked, not the one first tried.
    ASSERT_TRUE(controller->playable());
    EXPECT_TRUE(controller->playable()->url().path().startsWith(u"/timeshift/"_s));
}

} // namespace
