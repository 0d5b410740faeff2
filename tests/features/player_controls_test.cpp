/*
 * Checks the model behind the player's controls against a scripted engine: time texts, hiding,
 * keys, the seek bar, menus and statistics rows. The fixture's tests load an item through the
 * controller, drive the model or the engine, and then read the model's state or the engine's list
 * of recorded calls. play() comes before those checks, because it leaves the position at 30000 ms
 * and the call list empty, and expected calls such as "seek 40000" build on that. Full screen is
 * one shared instance, so SetUp switches it off before a test starts.
 */
#include "app/fullscreen.h"
#include "core/log.h"
#include "data/xtream/xtreamclient.h"
#include "features/player/playbacktime.h"
#include "features/player/playercontrolsmodel.h"
#include "player/fakemediaengine.h"
#include "support/taskrunner.h"

#include "support/qtprinters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The controls over a controller on a scripted engine; the window switch is a stand-in.
class PlayerControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log().clear();
        Profile profile;
        profile.baseUrl = QUrl(u"http://127.0.0.1:9/"_s);
        profile.username = u"u"_s;
        profile.password = u"p"_s;
        client = std::make_unique<XtreamClient>(profile);
        engine = new FakeMediaEngine;
        controller = std::make_unique<PlaybackController>(AppSettings{}, engine, PlaybackController::Timing{});
        Fullscreen::instance().setWindowSwitch([](bool) { return QString(); });
        Fullscreen::instance().set(false);
        controls.setController(controller.get());
        controls.setFullscreen(&Fullscreen::instance());
        // Short enough for a test to wait for real hiding. It also means the controls may
        // disappear in any test that runs the event loop while playing.
        controls.setHideDelay(60);
    }

    Playable live() const
    {
        Channel c;
        c.streamId = u"7"_s;
        c.name = u"News"_s;
        return Playable::liveChannel(c, *client, StreamFormat::ts);
    }

    Playable film() const
    {
        Movie m;
        m.streamId = u"9"_s;
        m.name = u"Film"_s;
        return Playable::movie(m, *client);
    }

    // Brings an item to the state the tests start from. A duration of 0 is not reported to the
    // engine at all, which is how live items stay without one. The call list is cleared last, so
    // that the calls made by loading do not show up in a test's own checks.
    void play(const Playable& playable, qint64 duration = 0)
    {
        runTask(controller->load(playable));
        if (duration > 0)
            engine->setDuration(duration);
        engine->showFirstFrame();
        engine->setPosition(30000);
        engine->calls.clear();
    }

    // Members are destroyed in reverse order: the controls go before the controller they point to,
    // and the controller before the client.
    std::unique_ptr<XtreamClient> client;
    // A test that replaces the controller must point this at the new engine as well, since the old
    // one goes with its controller.
    FakeMediaEngine* engine = nullptr; // owned by the controller
    std::unique_ptr<PlaybackController> controller;
    PlayerControlsModel controls;
};

// A label holds either a key with optional values or plain text. Key "player.track" with id 3
// becomes "player.track 3"; without an id a trailing space remains, which describe() trims.
QString labelText(const QVariantMap& label)
{
    return label.contains(u"key"_s) ? label[u"key"_s].toString() + u' ' + label[u"values"_s].toMap().value(u"id"_s).toString()
                                    : label[u"text"_s].toString();
}

// Entry labels of a menu, headings in brackets, dividers as "-", ticked items with "*".
QStringList describe(const QVariantList& entries)
{
    QStringList out;
    for (const QVariant& e : entries) {
        const QVariantMap entry = e.toMap();
        // Whatever is neither a divider nor a heading is treated as an entry that can be ticked; a
        // missing "checked" reads as false and gives no star.
        const QString type = entry[u"type"_s].toString();
        if (type == u"divider"_s)
            out << u"-"_s;
        else if (type == u"heading"_s)
            out << u"["_s + entry[u"label"_s].toMap()[u"key"_s].toString() + u"]"_s;
        else
            out << labelText(entry[u"label"_s].toMap()).trimmed() + (entry[u"checked"_s].toBool() ? u"*"_s : u""_s);
    }
    return out;
}

} // namespace

TEST(PlaybackTimeTest, FormatsWholeSecondsOfTheAbsoluteValue)
{
    struct Case
    {
        qint64 ms;
        const char* text;
    };
    // Milliseconds are cut off, not rounded: 59999 stays at 00:59. Hours appear from 3600000 on
    // and are not padded, so 3725000 ms, or 3725 s, is 1:02:05. The sign is dropped, and -400 is
    // less than a whole second, hence 00:00.
    const Case cases[] = {
        {0, "00:00"},          {59000, "00:59"},       {59999, "00:59"},      {60000, "01:00"},
        {3599000, "59:59"},    {3600000, "1:00:00"},   {3725000, "1:02:05"},  {36000000, "10:00:00"},
        {-59000, "00:59"},     {-3725000, "1:02:05"},  {-400, "00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaybackTime::format(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

TEST_F(PlayerControlsTest, HideOnlyWhilePlayingAndShowAgainOnInput)
{
    play(film(), 600000);
    EXPECT_TRUE(controls.isShown());
    // The hide timer needs a running event loop, so the test spins instead of sleeping.
    ASSERT_TRUE(spinUntil([&] { return !controls.isShown(); }));
    EXPECT_FALSE(controls.isHideTimerRunning());

    // Any key shows them, even one passed on; paused, they then stay.
    EXPECT_FALSE(controls.handleKey(Qt::Key_A, false));
    EXPECT_TRUE(controls.isShown());
    // Pausing directly after the key matters: showing the controls started the 60 ms timer, which
    // would hide them again if playback went on.
    engine->setPlaying(false);
    // Paused, the hide timer stops: nothing is left that could hide them.
    ASSERT_TRUE(spinUntil([&] { return !controls.isHideTimerRunning(); }));
    EXPECT_TRUE(controls.isShown());

    // Playing again: they go 8 s (here 60 ms) after the last show.
    engine->setPlaying(true);
    controls.show();
    ASSERT_TRUE(spinUntil([&] { return !controls.isShown(); }));

    // A tap flips them; showing restarts the timer, hiding stops it.
    controls.tap();
    EXPECT_TRUE(controls.isShown());
    EXPECT_TRUE(controls.isHideTimerRunning());
    controls.tap();
    EXPECT_FALSE(controls.isShown());
    EXPECT_FALSE(controls.isHideTimerRunning());
}

TEST_F(PlayerControlsTest, KeysFollowTheTable)
{
    play(film(), 600000);
    controller->setVolume(50);
    engine->calls.clear();
    QSignalSpy next(&controls, &PlayerControlsModel::nextRequested);
    QSignalSpy previous(&controls, &PlayerControlsModel::previousRequested);
    QSignalSpy back(&controls, &PlayerControlsModel::backRequested);
    // Without this the channel keys are consumed but emit no request, as the next test checks.
    controls.setCanStep(true);

    struct Case
    {
        const char* name;
        int key;
        // The expected return value of handleKey(); false means the key is left for others to
        // handle.
        bool handled;
        QString call; // the engine call it makes, if any
    };
    const Case cases[] = {
        {"space", Qt::Key_Space, true, u"playPause"_s},
        {"media play/pause", Qt::Key_MediaTogglePlayPause, true, u"playPause"_s},
        {"right skips forward", Qt::Key_Right, true, u"seek 40000"_s},
        {"left skips back", Qt::Key_Left, true, u"seek 20000"_s},
        {"up raises the volume", Qt::Key_Up, true, u"volume 55"_s},
        {"down lowers it", Qt::Key_Down, true, u"volume 45"_s},
        {"page up", Qt::Key_PageUp, true, {}},
        {"channel down", Qt::Key_ChannelDown, true, {}},
        {"another key passes", Qt::Key_X, false, {}},
        {"enter passes", Qt::Key_Return, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->calls.clear();
        // Position and volume are put back for each row, so rows do not build on one another:
        // right gives 30000 + 10000, left 30000 - 10000, and the volume keys move 50 by 5.
        engine->setPosition(30000);
        controller->setVolume(50);
        // Setting the volume back may itself be recorded, so the list is emptied again after it;
        // otherwise that call could be taken for the one the key made.
        engine->calls.clear();
        EXPECT_EQ(controls.handleKey(c.key, false), c.handled);
        // value(0) of an empty list is an empty string, so rows with an empty call also prove that
        // the engine was left alone.
        EXPECT_EQ(engine->calls.value(0), c.call);
    }
    // Page up and channel down ask for steps in opposite directions, one row each, so both spies
    // hold exactly one signal.
    EXPECT_EQ(previous.size(), 1);
    EXPECT_EQ(next.size(), 1);

    // A held key skips once: its repeats pass on.
    engine->calls.clear();
    // The second argument says whether the key press is an automatic repeat.
    EXPECT_TRUE(controls.handleKey(Qt::Key_Right, false));
    EXPECT_FALSE(controls.handleKey(Qt::Key_Right, true));
    EXPECT_FALSE(controls.handleKey(Qt::Key_Right, true));
    EXPECT_EQ(engine->callsStartingWith(u"seek"_s).size(), 1);

    // F11 switches full screen; Escape leaves it first and only then the player.
    EXPECT_TRUE(controls.handleKey(Qt::Key_F11, false));
    EXPECT_TRUE(Fullscreen::instance().isOn());
    EXPECT_TRUE(controls.handleKey(Qt::Key_Escape, false));
    EXPECT_FALSE(Fullscreen::instance().isOn());
    EXPECT_EQ(back.size(), 0);
    EXPECT_TRUE(controls.handleKey(Qt::Key_Escape, false));
    EXPECT_EQ(back.size(), 1);
}

TEST_F(PlayerControlsTest, ChannelKeysWithoutAListAreConsumedAndDoNothing)
{
    play(live());
    QSignalSpy next(&controls, &PlayerControlsModel::nextRequested);
    QSignalSpy previous(&controls, &PlayerControlsModel::previousRequested);
    // No list was announced with setCanStep() here. The keys still return true, so they do not
    // travel on to something else.
    EXPECT_TRUE(controls.handleKey(Qt::Key_PageUp, false));
    EXPECT_TRUE(controls.handleKey(Qt::Key_PageDown, false));
    EXPECT_EQ(next.size() + previous.size(), 0);
    // Live: no skipping, no seek bar, no speeds.
    EXPECT_TRUE(controls.handleKey(Qt::Key_Right, false));
    EXPECT_TRUE(engine->callsStartingWith(u"seek"_s).isEmpty());
    EXPECT_FALSE(controls.isSeekable());
    controls.noteOptionsOpened();
    EXPECT_FALSE(describe(controls.optionsEntries()).contains(u"[player.speed]"_s));
    EXPECT_TRUE(controls.showsOnAir());
    // A live item has no seek bar, but its position text still runs: 30000 ms is 00:30.
    EXPECT_EQ(controls.positionText(), u"00:30"_s);
}

TEST_F(PlayerControlsTest, DraggingTheSeekBarSeeksOnlyOnRelease)
{
    play(film(), 600000);
    EXPECT_EQ(controls.sliderMax(), 600000);
    EXPECT_EQ(controls.sliderValue(), 30000);
    // The slider delivers fractions, which are rounded to whole milliseconds: 240000.6 becomes
    // 240001 in the slider value and in the seek.
    controls.dragTo(120000.4);
    controls.dragTo(240000.6);
    EXPECT_TRUE(engine->callsStartingWith(u"seek"_s).isEmpty());
    // While dragging, the text shows the drag target and not the engine's 30 s.
    EXPECT_EQ(controls.positionText(), u"04:00"_s);
    // The player moving meanwhile does not move the bar.
    engine->setPosition(31000);
    EXPECT_EQ(controls.sliderValue(), 240001);
    controls.release(240000.6);
    EXPECT_EQ(engine->callsStartingWith(u"seek"_s), QStringList{u"seek 240001"_s});
    EXPECT_FALSE(controls.isDragging());
    // The fake engine records a seek without moving, so once the bar is released it shows the last
    // reported position again, not the target.
    EXPECT_EQ(controls.sliderValue(), 31000);

    // Before the duration is known the bar runs to 1 and holds its value within.
    runTask(controller->load(film()));
    // Loading forgets the previous duration and position. A maximum of 1 keeps the slider's range
    // from being empty.
    EXPECT_EQ(controls.sliderMax(), 1);
    EXPECT_EQ(controls.sliderValue(), 0);
}

TEST_F(PlayerControlsTest, OptionsMenuOffersSpeedsOnlyWhenSeekableWithTicks)
{
    play(film(), 600000);
    controls.noteOptionsOpened();
    controller->setZoom(1.19);
    controller->setRate(1.5);
    // The meaning of the number depends on the section: "fit" takes the number of the mode, here 2
    // for Stretch, "speed" and "zoom" take the factor itself, and "audio" takes a position in the
    // track list.
    controls.choose(u"fit"_s, 2);
    EXPECT_EQ(controller->fit(), VideoFit::Stretch);
    // Each of the three sections carries one tick, matching the fit, zoom and rate set above. The
    // speeds are present because the film has a known duration.
    EXPECT_EQ(describe(controls.optionsEntries()),
              (QStringList{u"[player.aspectRatio]"_s, u"player.aspectFit"_s, u"player.aspectFill"_s,
                           u"player.aspectStretch*"_s, u"-"_s, u"[player.zoom]"_s, u"player.zoomOff"_s, u"+10%"_s,
                           u"+19%*"_s, u"+33%"_s, u"+50%"_s, u"-"_s, u"[player.speed]"_s, u"0.5x"_s, u"0.75x"_s,
                           u"1x"_s, u"1.25x"_s, u"1.5x*"_s, u"2.0x"_s}));
    controls.choose(u"speed"_s, 0.75);
    EXPECT_EQ(controller->rate(), 0.75);
    controls.choose(u"zoom"_s, 1.0);
    EXPECT_EQ(controller->zoom(), 1.0);
}

TEST_F(PlayerControlsTest, TrackMenuShowsSectionsWithTwoRealTracksAndLabelsByRule)
{
    // These two entries stand in every track list below but do not count as real tracks. A list of
    // three entries therefore holds one real track, too few for a section.
    const MediaTrack a = MediaTrack::automatic();
    const MediaTrack no = MediaTrack::none();
    play(film(), 600000);

    engine->setTracks({a, no, {u"1"_s, {}, u"eng"_s}}, {a, no, {u"1"_s, {}, u"eng"_s}});
    EXPECT_FALSE(controls.hasTrackMenu());

    // One track for each label rule: a title wins and is trimmed, a language is trimmed and put in
    // capitals, and a track with neither is called by its id.
    engine->setTracks({a, no, {u"1"_s, u" Director "_s, u"eng"_s}, {u"2"_s, {}, u" fra "_s}, {u"3"_s, {}, {}}},
                      {a, no, {u"1"_s, {}, u"eng"_s}});
    EXPECT_TRUE(controls.hasTrackMenu());
    EXPECT_TRUE(controls.showsAudioTracks());
    EXPECT_FALSE(controls.showsSubtitleTracks());
    // The fake selects "auto".
    EXPECT_EQ(describe(controls.trackEntries()),
              (QStringList{u"[player.audio]"_s, u"player.trackAuto*"_s, u"player.subtitlesOff"_s, u"Director"_s,
                           u"FRA"_s, u"player.track 3"_s}));
    // The index counts the automatic and "none" entries too: 0 and 1 are those, 2 is track "1", so
    // 3 selects track "2".
    controls.choose(u"audio"_s, 3);
    EXPECT_EQ(engine->callsStartingWith(u"audio"_s), QStringList{u"audio 2"_s});

    engine->setTracks({a, no, {u"1"_s, {}, {}}}, {a, no, {u"1"_s, {}, u"eng"_s}, {u"2"_s, {}, u"deu"_s}});
    // The subtitle heading comes first because the audio section, now with a single real track,
    // has gone.
    EXPECT_EQ(describe(controls.trackEntries()).value(0), u"[player.subtitles]"_s);
}

TEST_F(PlayerControlsTest, InformationRowsFollowTheStatistics)
{
    // The engine is assigned inside the argument, which keeps the fixture's pointer on the one the
    // new controller owns. Statistics are read every 30 ms so that the test can wait for them.
    controller = std::make_unique<PlaybackController>(AppSettings{}, engine = new FakeMediaEngine,
                                                      PlaybackController::Timing{.statistics = 30ms});
    engine->properties = {{u"hwdec-current"_s, u"vaapi"_s}, {u"video-format"_s, u"h264"_s}, {u"width"_s, u"1920"_s},
                          {u"height"_s, u"1080"_s}, {u"container-fps"_s, u""_s}, {u"frame-drop-count"_s, u"3"_s}};
    // The controls were bound to the controller from SetUp, which the assignment above destroyed;
    // from here they follow the new one.
    controls.setController(controller.get());
    EXPECT_FALSE(controls.hasStats());
    play(live());
    ASSERT_TRUE(spinUntil([&] { return controls.hasStats(); }));
    QStringList rows;
    for (const QVariant& row : controls.infoRows()) {
        const QVariantMap r = row.toMap();
        // Rows become "label=text", or "label=key(name)" where the value is itself a key, as for
        // the decoder.
        rows << r[u"label"_s].toString() + u'=' +
                    (r.contains(u"key"_s) ? r[u"key"_s].toString() + u'(' +
                                                r[u"values"_s].toMap().value(u"name"_s).toString() + u')'
                                          : r[u"text"_s].toString());
    }
    // No frame rate known: no frame-rate line.
    EXPECT_EQ(rows, (QStringList{u"player.resolution=1920x1080"_s, u"player.codec=h264"_s,
                                 u"player.decoder=player.hardware(vaapi)"_s, u"player.dropped=3"_s}));
    // Three dropped frames are not enough to count as struggling.
    EXPECT_FALSE(controls.isStruggling());
}
