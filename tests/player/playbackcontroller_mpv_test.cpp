#include "data/xtream/xtreamclient.h"
#include "player/mpvengine.h"
#include "player/playbackcontroller.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A controller-only player (no window, no sound device) on real libmpv, playing the fake panel's
// real streams.
class PlaybackControllerMpvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log().clear();
        panel = FakePanel::start();
        ASSERT_TRUE(panel);
        Profile profile;
        profile.baseUrl = panel->baseUrl();
        profile.username = panel->username();
        profile.password = panel->password();
        client = std::make_unique<XtreamClient>(profile);
        engine = new MpvEngine(MpvEngine::Options{.video = false, .audio = false});
        ASSERT_TRUE(engine->isValid());
        controller =
            std::make_unique<PlaybackController>(AppSettings{}, engine, PlaybackController::Timing{});
    }

    static Channel channel()
    {
        Channel c;
        c.streamId = u"1001"_s;
        c.name = u"Channel One"_s;
        return c;
    }

    static Movie film()
    {
        Movie m;
        m.streamId = u"1000001"_s;
        m.name = u"The Film"_s;
        m.containerExtension = u"mp4"_s;
        return m;
    }

    bool waitForPhase(PlaybackPhase phase, int timeoutMs)
    {
        return spinUntil([&] { return controller->phase() == phase; }, timeoutMs);
    }

    // The panel's requests for stream paths that contain `part`, in order.
    QJsonArray streamRequests(const QString& part) const
    {
        QJsonArray matching;
        for (const QJsonValue& request : panel->requests()) {
            if (request[u"path"_s].toString().contains(part))
                matching.append(request);
        }
        return matching;
    }

    bool logHas(const QString& text) const
    {
        const QList<LogEntry> entries = log().entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const LogEntry& e) { return e.message.contains(text); });
    }

    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<XtreamClient> client;
    MpvEngine* engine = nullptr; // owned by the controller
    std::unique_ptr<PlaybackController> controller;
};

TEST_F(PlaybackControllerMpvTest, liveChannelPlaysAndAnErrorWhileAdvancingChangesNothing)
{
    runTask(controller->load(Playable::liveChannel(channel(), *client, StreamFormat::ts)));
    ASSERT_TRUE(waitForPhase(PlaybackPhase::Playing, 15000)) << int(controller->phase());
    ASSERT_TRUE(spinUntil([&] { return controller->position() > 1000; }, 10000));

    // The statistics come from libmpv's own properties.
    ASSERT_TRUE(spinUntil([&] { return controller->stats() && controller->stats()->width; }));
    EXPECT_EQ(controller->stats()->width, 426);
    EXPECT_EQ(controller->stats()->height, 240);
    EXPECT_EQ(controller->stats()->videoFormat, u"h264"_s);
    EXPECT_TRUE(logHas(u"decoding h264 426x240 @ 25fps - "_s));

    Q_EMIT engine->errorOccurred(u"loading failed: http: HTTP error 403 Forbidden"_s);
    const qint64 before = controller->position();
    // Played on past the settling time.
    ASSERT_TRUE(spinUntil([&] { return controller->position() > before + 3500; }, 15000));
    EXPECT_EQ(controller->phase(), PlaybackPhase::Playing);
    EXPECT_FALSE(controller->failure());
    EXPECT_EQ(controller->reconnectAttempts(), 0);
}

TEST_F(PlaybackControllerMpvTest, filmRefusedBeforePlayingFailsAsRefusedOnceTheErrorSettled)
{
    panel->setFaults(QJsonArray{QJsonObject{{u"path"_s, u"/movie/*"_s}, {u"status"_s, 403}}});
    QElapsedTimer clock;
    qint64 errorAt = -1;
    qint64 failedAt = -1;
    QObject::connect(engine, &MediaEngine::errorOccurred, [&] { errorAt = clock.elapsed(); });
    QObject::connect(controller.get(), &PlaybackController::changed, [&] {
        if (failedAt < 0 && controller->phase() == PlaybackPhase::Failed)
            failedAt = clock.elapsed();
    });
    clock.start();
    runTask(controller->load(Playable::movie(film(), *client)));

    ASSERT_TRUE(waitForPhase(PlaybackPhase::Failed, 15000));
    ASSERT_GE(errorAt, 0);
    EXPECT_GE(failedAt - errorAt, 2850); // a coarse timer may fire up to 5 % early
    EXPECT_LE(failedAt - errorAt, 3800); // and late when the machine is busy
    ASSERT_TRUE(controller->failure());
    EXPECT_EQ(controller->failure()->kind(), FailureKind::playback);
    EXPECT_EQ(controller->failure()->messageKey(), u"failure.playback.refused"_s);
    EXPECT_TRUE(controller->failure()->cause().value_or(QString()).contains(u"403"_s));
    EXPECT_EQ(streamRequests(u"/movie/"_s).size(), 1); // a film is not reconnected after an error
}

TEST_F(PlaybackControllerMpvTest, autoFormatOpensTheHlsAddressOnceWhenTheTsAddressIsGone)
{
    // Only the channel's .ts address: HLS segments end in .ts as well, one folder deeper.
    panel->setFaults(QJsonArray{QJsonObject{{u"path"_s, u"/live/*/1001.ts"_s}, {u"status"_s, 404}}});
    runTask(controller->load(Playable::liveChannel(channel(), *client, StreamFormat::automatic)));
    ASSERT_TRUE(waitForPhase(PlaybackPhase::Playing, 20000)) << int(controller->phase());

    EXPECT_EQ(streamRequests(u"/1001.ts"_s).size(), 1);
    EXPECT_GE(streamRequests(u"/1001.m3u8"_s).size(), 1);
    EXPECT_TRUE(controller->playable()->url().path().endsWith(u"/1001.m3u8"_s));
    EXPECT_FALSE(controller->playable()->alternateUrl());
    EXPECT_TRUE(logHas(u"retrying \"Channel One\" on the alternate format"_s));
    EXPECT_EQ(controller->reconnectAttempts(), 0);

    // A retry starts from the address reached, not from the one that failed.
    panel->resetLog();
    runTask(controller->retry());
    ASSERT_TRUE(spinUntil([&] { return !streamRequests(u"/1001.m3u8"_s).isEmpty(); }, 10000));
    EXPECT_TRUE(streamRequests(u"/1001.ts"_s).isEmpty());
}

TEST_F(PlaybackControllerMpvTest, liveStreamClosedAfterEachFirstFrameIsReopenedFourTimesThenLost)
{
    // Each connection gives a few kilobytes and closes: libmpv shows a frame and reaches the end.
    panel->setFaults(QJsonArray{QJsonObject{{u"path"_s, u"/live/*"_s}, {u"truncate_after_bytes"_s, 8000}}});
    runTask(controller->load(Playable::liveChannel(channel(), *client, StreamFormat::ts)));
    ASSERT_TRUE(waitForPhase(PlaybackPhase::Failed, 30000)) << int(controller->phase());

    ASSERT_TRUE(controller->failure());
    EXPECT_EQ(controller->failure()->messageKey(), u"failure.playback.lost"_s);
    EXPECT_EQ(controller->failure()->cause(), u"the server closed the connection"_s);
    const QJsonArray requests = streamRequests(u"/live/"_s);
    ASSERT_EQ(requests.size(), 5);
    // Each gap is the pause plus the time libmpv takes to notice the end and to open again, which
    // grows when the machine is busy; the lower bound is the one that proves the pause. The panel
    // logs a request's end when its thread gets to it, which under load can be a little after the
    // player already saw the connection close, so the lower bound allows a quarter second.
    const double waits[] = {1000, 2000, 4000, 8000};
    for (int i = 0; i < 4; ++i) {
        const double gap = requests[i + 1][u"start_ms"_s].toDouble() - requests[i][u"end_ms"_s].toDouble();
        EXPECT_GE(gap, waits[i] - 250) << "before reopen " << i + 1;
        EXPECT_LE(gap, waits[i] + 1500) << "before reopen " << i + 1;
        EXPECT_TRUE(
            logHas(u"in %1s (%2/4): the server closed the connection"_s.arg(waits[i] / 1000).arg(i + 1)));
    }
}

TEST_F(PlaybackControllerMpvTest, liveStreamThatPlaysBetweenDropsCountsItsReconnectsFromZero)
{
    panel->setFaults(QJsonArray{QJsonObject{{u"path"_s, u"/live/*"_s}, {u"drop_after_s"_s, 5}}});
    int mostAttempts = 0;
    QObject::connect(controller.get(), &PlaybackController::changed,
                     [&] { mostAttempts = std::max(mostAttempts, controller->reconnectAttempts()); });
    runTask(controller->load(Playable::liveChannel(channel(), *client, StreamFormat::ts)));

    ASSERT_TRUE(spinUntil([&] { return streamRequests(u"/live/"_s).size() >= 3; }, 30000));
    ASSERT_TRUE(waitForPhase(PlaybackPhase::Playing, 10000));
    EXPECT_EQ(mostAttempts, 1);
    EXPECT_FALSE(controller->failure());
    EXPECT_TRUE(logHas(u"in 1s (1/4): the server closed the connection"_s));
    EXPECT_FALSE(logHas(u"(2/4)"_s));
}

TEST_F(PlaybackControllerMpvTest, filmStartsAtItsSavedPosition)
{
    runTask(controller->load(Playable::movie(film(), *client, 30s)));
    ASSERT_TRUE(waitForPhase(PlaybackPhase::Playing, 15000));
    // libmpv may report playing a moment before its first position.
    ASSERT_TRUE(spinUntil([&] { return controller->position() > 0; }));
    EXPECT_GE(controller->position(), 29000);
    EXPECT_LE(controller->position(), 34000);
    EXPECT_TRUE(logHas(u"resuming at 30s"_s));
    ASSERT_TRUE(spinUntil([&] { return logHas(u"resumed at 30s"_s); }));
}

TEST_F(PlaybackControllerMpvTest, stalledFilmIsReopenedFromItsFirstStartPosition)
{
    // libmpv reads the header from the start, then the saved position with a range request;
    // both stall a little way in.
    panel->setFaults(QJsonArray{
        QJsonObject{{u"path"_s, u"/movie/*"_s}, {u"stall_after_bytes"_s, 150000}, {u"times"_s, 2}}});
    runTask(controller->load(Playable::movie(film(), *client, 20s)));
    ASSERT_TRUE(waitForPhase(PlaybackPhase::Playing, 15000));
    ASSERT_TRUE(waitForPhase(PlaybackPhase::Buffering, 15000));
    const qint64 stalledAt = controller->position();
    ASSERT_GT(stalledAt, 20500);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(spinUntil([&] { return logHas(u"the stream stopped advancing"_s); }, 25000));
    EXPECT_GE(clock.elapsed(), 9500); // at least two quiet checks after the one that saw it stop
    EXPECT_TRUE(logHas(u"no progress for 15s, reconnecting"_s));
    ASSERT_TRUE(waitForPhase(PlaybackPhase::Playing, 15000));
    // The reopened item reports its first frame before its position.
    ASSERT_TRUE(spinUntil([&] { return controller->position() > 0; }));
    EXPECT_GE(controller->position(), 19000);
    EXPECT_LT(controller->position(), stalledAt);
    const QList<LogEntry> entries = log().entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const LogEntry& e) { return e.message == u"resuming at 20s"_s; }),
              2);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const LogEntry& e) { return e.message.startsWith(u"seeking to"_s); }),
              1); // the resume check finished with the first open
}

} // namespace
