/*
 * Drives PlaybackController through a scripted engine and checks what it sends, logs and reports.
 * A test usually calls make(), sets what the engine will answer, loads a Playable through runTask
 * and then plays the engine's part by hand: first frame, positions, errors. The engine records
 * commands and property accesses as text in one ordered list, so expectations compare strings such
 * as "seek 0". The log is shared as well, and counts taken from it or from the call list cover
 * everything since the last clear. Timers run for real on shortened periods, so tests spin until a
 * condition holds.
 */
#include "data/xtream/xtreamclient.h"
#include "fakemediaengine.h"
#include "player/playbackcontroller.h"
#include "support/qtprinters.h"
#include "support/taskrunner.h"
#include "support/timerorder.h"

#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>
#include <gtest/gtest.h>

// A statically linked QML module has to be referenced from the program, otherwise the import of
// Ondril.Player in the QML test could not be resolved.
Q_IMPORT_QML_PLUGIN(Ondril_PlayerPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The controller's clocks at a fiftieth, so the rules can be driven quickly; the real-time
// tests on libmpv keep the real ones.
constexpr PlaybackController::Timing fast{.watchdog = 100ms,
                                          .statistics = 40ms,
                                          .errorSettling = 60ms,
                                          .reconnectBase = 20ms,
                                          .resumeSpacing = 16ms};

// The controller over a scripted engine, for rules whose timing or engine behaviour real libmpv
// cannot produce on demand.
class PlaybackControllerFakeTest : public ::testing::Test
{
protected:
    // log() outlives a single test, and entries left by an earlier one would be included in
    // logCount().
    void SetUp() override { log().clear(); }

    // May be called several times in a test: each call creates a fresh engine with an empty call
    // list, and assigning the new controller destroys the previous one. Because it also resets the
    // reported picture, a test's own report() must come after it.
    void make(AppSettings settings = {})
    {
        engine = new FakeMediaEngine;
        report(u"no"_s, u"1280"_s, u"720"_s, u"h264"_s); // an ordinary picture unless a test says otherwise
        controller = std::make_unique<PlaybackController>(std::move(settings), engine, fast);
    }

    static Channel channel()
    {
        Channel c;
        c.streamId = u"7"_s;
        c.name = u"News"_s;
        return c;
    }

    // The stream id from channel() and the format decide the address: id 7 with ts opens
    // /live/u/p/7.ts.
    Playable live(StreamFormat format = StreamFormat::ts) const
    {
        return Playable::liveChannel(channel(), client, format);
    }

    Playable film(std::optional<std::chrono::milliseconds> resumeFrom = std::nullopt) const
    {
        Movie m;
        m.streamId = u"9"_s;
        m.name = u"Film"_s;
        return Playable::movie(m, client, resumeFrom);
    }

    // Loads and lets the engine show the first frame, at `position`.
    void play(const Playable& playable, qint64 position = 1000, qint64 duration = 0)
    {
        // Loading has to finish first, since the frame and position that follow belong to the item
        // just opened. A duration of 0 leaves the engine's duration untouched.
        runTask(controller->load(playable));
        if (duration > 0)
            engine->setDuration(duration);
        engine->showFirstFrame();
        engine->setPosition(position);
        // A fatal assertion in a helper returns from the helper alone, so the calling test carries
        // on after a failure here.
        ASSERT_EQ(controller->phase(), PlaybackPhase::Playing);
    }

    // Engine properties that a statistics reading finds.
    void report(const QString& hwdec, const QString& width, const QString& height,
                const QString& format = u"hevc"_s)
    {
        // Replaces the whole property map, so nothing from an earlier report survives. The frame
        // rate is fixed at 25.000, which the log lines show as 25fps.
        engine->properties = {{u"hwdec-current"_s, hwdec},
                              {u"video-format"_s, format},
                              {u"width"_s, width},
                              {u"height"_s, height},
                              {u"container-fps"_s, u"25.000"_s}};
    }

    // Lets `readings` more statistics readings happen.
    void waitForReadings(int readings)
    {
        // The target is based on hwdec-current queries already made, but the wait is on
        // frame-drop-count queries. With 2 of the former recorded, waitForReadings(3) returns once
        // there are 5 of the latter, so a reading that has begun but not finished is not taken for
        // a new one.
        const qsizetype target = engine->callsStartingWith(u"get hwdec-current"_s).size() + readings;
        ASSERT_TRUE(spinUntil(
            [&] { return engine->callsStartingWith(u"get frame-drop-count"_s).size() >= target; }));
    }

    int logCount(const QString& text) const
    {
        // Keeping the list in a local makes begin() and end() refer to the same container.
        const QList<LogEntry> entries = log().entries();
        return int(std::count_if(entries.begin(), entries.end(),
                                 [&](const LogEntry& e) { return e.message.contains(text); }));
    }

    // Static because it initialises the client member while the fixture is still being
    // constructed. The user name and password show up in the expected addresses as /u/p/.
    static Profile profile()
    {
        Profile p;
        p.baseUrl = QUrl(u"http://panel.test"_s);
        p.username = u"u"_s;
        p.password = u"p"_s;
        return p;
    }

    XtreamClient client{profile()}; // builds addresses only; no request is made

    FakeMediaEngine* engine = nullptr; // owned by the controller
    std::unique_ptr<PlaybackController> controller;
};

// The complete call list is compared, so an extra, missing or reordered setting fails the test.
// Order matters because the settings must be in place when the engine opens the address.
TEST_F(PlaybackControllerFakeTest, eachOpenSetsDecodingLanguageAndStartBeforeOpening)
{
    const QStringList quality{u"set hwdec=auto"_s, u"set vd-lavc-skiploopfilter=default"_s,
                              u"set vd-lavc-fast=no"_s, u"set framedrop=vo"_s};
    const QStringList fastDecoding{u"set vd-lavc-skiploopfilter=all"_s, u"set vd-lavc-skipchroma=none"_s,
                                   u"set vd-lavc-fast=yes"_s, u"set framedrop=decoder+vo"_s,
                                   u"set vd-lavc-threads=0"_s};
    const QString filmAddress = u"open http://panel.test/movie/u/p/9.mp4"_s;
    struct Row
    {
        const char* name;
        DecodeMode mode;
        SubtitleMode subtitles;
        std::optional<std::chrono::milliseconds> resumeFrom;
        QStringList calls;
    };
    // The one configured id, fre, is sent as three spellings, so tracks tagged with any of them
    // can match.
    const QStringList french{u"set alang=fre,fr,fra"_s, u"set slang=fre,fr,fra"_s};
    // Resume times are written in seconds with three decimals: 95500ms becomes 95.500 and 61001ms
    // becomes 61.001. Without a resume time, start is explicitly set to none. Performance mode
    // sends its fast settings before hwdec, while the other two modes send hwdec first.
    const Row rows[] = {
        {"auto", DecodeMode::automatic, SubtitleMode::off, std::nullopt,
         quality + french + QStringList{u"set sid=no"_s, u"set start=none"_s, filmAddress}},
        {"quality", DecodeMode::quality, SubtitleMode::automatic, 95500ms,
         quality + french + QStringList{u"set sid=auto"_s, u"set start=95.500"_s, filmAddress}},
        {"performance", DecodeMode::performance, SubtitleMode::preferred, 61001ms,
         fastDecoding + QStringList{u"set hwdec=auto"_s} + french +
             QStringList{u"set sid=auto"_s, u"set start=61.001"_s, filmAddress}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings settings;
        settings.decodeMode = row.mode;
        settings.subtitleMode = row.subtitles;
        settings.audioLanguageId = u"fre"_s;
        settings.subtitleLanguageId = u"fre"_s;
        make(settings);
        runTask(controller->load(film(row.resumeFrom)));
        EXPECT_EQ(engine->calls, row.calls);
    }
}

TEST_F(PlaybackControllerFakeTest, aRefusedPropertyIsLoggedAndTheOpenGoesOn)
{
    make();
    // The two refusals are logged under different labels: vd-lavc-fast by its property name, start
    // as "start position". The open still happens once, so neither failure is fatal.
    engine->refused = {u"vd-lavc-fast"_s, u"start"_s};
    runTask(controller->load(film(5s)));
    EXPECT_EQ(engine->openCount(), 1);
    EXPECT_EQ(logCount(u"could not set vd-lavc-fast: property unavailable"_s), 1);
    EXPECT_EQ(logCount(u"could not set start position: property unavailable"_s), 1);

    // Without property access only the address is opened.
    make();
    // In this state the decoding, language and start settings are not attempted at all, so the
    // call list holds the open alone.
    engine->propertyAccess = false;
    runTask(controller->load(film(5s)));
    EXPECT_EQ(engine->calls, QStringList{u"open http://panel.test/movie/u/p/9.mp4"_s});
}

TEST_F(PlaybackControllerFakeTest, aStrugglingPictureWarnsInEveryModeAndSpeedsUpOnlyUnderAuto)
{
    struct Row
    {
        const char* name;
        DecodeMode mode;
        int fastSettings; // "vd-lavc-fast=yes" calls after several readings
    };
    const Row rows[] = {
        {"auto", DecodeMode::automatic, 1},
        {"quality", DecodeMode::quality, 0},
        {"performance", DecodeMode::performance, 1}, // set before the open, never again
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings settings;
        settings.decodeMode = row.mode;
        make(settings);
        // A software-decoded 2560x1440 picture is heavy enough to trigger the warning, unlike the
        // 1280x720 one that make() reports.
        report(u"no"_s, u"2560"_s, u"1440"_s);
        play(live());
        // Several readings see the same picture, so a warning logged or a setting applied once per
        // reading would show up as a count of 3 or more below.
        waitForReadings(3);
        EXPECT_EQ(controller->warning(), PlaybackWarning::SoftwareDecoding);
        // Under auto the load first sends vd-lavc-fast=no, and the single yes follows from a
        // reading. Under performance the single yes comes from the load, and the readings must not
        // repeat it.
        EXPECT_EQ(engine->callsStartingWith(u"set vd-lavc-fast=yes"_s).size(), row.fastSettings);
        EXPECT_EQ(engine->callsStartingWith(u"set vd-lavc-skipchroma=none"_s).size(), row.fastSettings);
        EXPECT_EQ(logCount(u"decoding hevc 2560x1440 @ 25fps - software"_s), 1);
        EXPECT_EQ(
            logCount(
                u"software-decoding 2560x1440 hevc - expect dropped frames; a lower-resolution version of "
                u"this channel will play far better"_s),
            1);
        EXPECT_EQ(logCount(u"enabled reduced-quality decoding to keep up with "_s), row.fastSettings);
        // make() does not clear the log, so without this the next row would count this row's
        // entries too.
        log().clear();
    }
}

TEST_F(PlaybackControllerFakeTest, aLargePictureDecodedInHardwareChangesNothing)
{
    make();
    // The picture is larger than the 2560x1440 one that warns in software, which shows that size
    // alone does not trigger the warning or the fast settings.
    report(u"vaapi"_s, u"3840"_s, u"2160"_s);
    play(live());
    waitForReadings(3);
    EXPECT_FALSE(controller->warning());
    EXPECT_TRUE(engine->callsStartingWith(u"set vd-lavc-fast=yes"_s).isEmpty());
    ASSERT_TRUE(controller->stats());
    EXPECT_EQ(controller->stats()->decoderLabel(), u"vaapi (hardware)"_s);
    EXPECT_EQ(logCount(u"decoding hevc 3840x2160 @ 25fps - vaapi (hardware)"_s), 1);
}

TEST_F(PlaybackControllerFakeTest, aDismissedWarningStaysAwayUntilTheNextLoad)
{
    make();
    report(u"no"_s, u"2560"_s, u"1440"_s);
    play(live());
    waitForReadings(1);
    ASSERT_EQ(controller->warning(), PlaybackWarning::SoftwareDecoding);

    // The engine keeps reporting the same heavy picture, so the later readings find the same
    // condition again and must not bring the warning back.
    controller->dismissWarning();
    EXPECT_FALSE(controller->warning());
    waitForReadings(3);
    EXPECT_FALSE(controller->warning());

    // A new load forgets the dismissal and the fast decoding: quality settings first, then fast again.
    engine->calls.clear();
    // The engine's reported properties survive a load, so the second run meets the same 2560x1440
    // software picture. With the call list just cleared, the single fast=yes expected below
    // belongs to this load.
    play(live());
    EXPECT_TRUE(engine->calls.contains(u"set vd-lavc-fast=no"_s));
    waitForReadings(2);
    EXPECT_EQ(controller->warning(), PlaybackWarning::SoftwareDecoding);
    EXPECT_EQ(engine->callsStartingWith(u"set vd-lavc-fast=yes"_s).size(), 1);
}

TEST_F(PlaybackControllerFakeTest, soundWithoutPictureReopensOnceWithoutHardwareDecoding)
{
    make();
    report(u"vaapi"_s, QString(), QString(), QString());
    play(live(), 1000);
    // The controller reopens by itself after a reading finds sound but no picture; the test issues
    // no second load.
    ASSERT_TRUE(spinUntil([&] { return engine->openCount() == 2; }));
    EXPECT_EQ(
        logCount(u"audio is playing but no video track decoded; retrying with hardware decoding disabled"_s),
        1);
    // The reopen keeps the phase machine going: no load, so no warning reset and no new resume.
    const QStringList calls = engine->calls;
    // hwdec=no is expected twice, once when the problem is noticed and once among the settings of
    // the reopen. The second search starts one past the first hit, and the slice from that hit on
    // must hold no hwdec=auto, which would undo the fallback.
    const qsizetype disable = calls.indexOf(u"set hwdec=no"_s);
    ASSERT_GE(disable, 0);
    EXPECT_GT(calls.indexOf(u"set hwdec=no"_s, disable + 1), disable) << "the reopen sets hwdec=no again";
    EXPECT_FALSE(calls.mid(disable).contains(u"set hwdec=auto"_s));

    // Still no picture: the warning, and no further reopen.
    engine->showFirstFrame();
    // The reopened stream advances too, which gives the controller a second chance to judge it.
    // This time hardware decoding is already off, so it warns instead of trying again.
    engine->setPosition(500);
    ASSERT_TRUE(spinUntil([&] { return controller->warning() == PlaybackWarning::AudioOnly; }));
    waitForReadings(3);
    EXPECT_EQ(engine->openCount(), 2);
    EXPECT_TRUE(controller->isAudioOnly());
}

TEST_F(PlaybackControllerFakeTest, zoomRateAndVolumeAreBoundedAndReachTheEngine)
{
    make();
    struct Row
    {
        double asked;
        double kept;
        QString property;
    };
    // The factor is held between 1 and 2 and sent as its base-2 logarithm, the scale mpv's
    // video-zoom uses: log2(1.5) is 0.5850, a request for 3 is cut to 2 and gives 1.0000, and 0.5
    // is raised to 1 and gives 0.0000.
    const Row zooms[] = {{1.5, 1.5, u"0.5850"_s}, {3, 2, u"1.0000"_s}, {0.5, 1, u"0.0000"_s}};
    for (const Row& row : zooms) {
        controller->setZoom(row.asked);
        EXPECT_EQ(controller->zoom(), row.kept);
        EXPECT_EQ(engine->calls.last(), u"set video-zoom="_s + row.property);
    }
    controller->setRate(10);
    EXPECT_EQ(controller->rate(), 4);
    controller->setRate(0.1);
    EXPECT_EQ(controller->rate(), 0.25);
    controller->setVolume(150);
    EXPECT_EQ(controller->volume(), 100);
    controller->setVolume(-3);
    EXPECT_EQ(controller->volume(), 0);
    // Only bounded values appear in the call list: rate stays within 0.25 to 4 and volume within 0
    // to 100, so 10 is sent as 4 and -3 as 0.
    EXPECT_EQ(engine->callsStartingWith(u"rate"_s), (QStringList{u"rate 4"_s, u"rate 0.25"_s}));
    EXPECT_EQ(engine->callsStartingWith(u"volume"_s), (QStringList{u"volume 100"_s, u"volume 0"_s}));

    engine->refused = {u"video-zoom"_s};
    controller->setZoom(1.25);
    EXPECT_EQ(logCount(u"could not set video-zoom: property unavailable"_s), 1);

    // A new item starts at normal speed and size.
    engine->refused.clear();
    engine->calls.clear();
    // The reset has to reach the engine as well as the controller's own values, otherwise the new
    // film would keep running at rate 0.25 while the controller reports 1.
    runTask(controller->load(film()));
    EXPECT_EQ(controller->rate(), 1);
    EXPECT_EQ(controller->zoom(), 1);
    EXPECT_TRUE(engine->calls.contains(u"rate 1"_s));
    EXPECT_TRUE(engine->calls.contains(u"set video-zoom=0.0000"_s));
}

TEST_F(PlaybackControllerFakeTest, seeksStayWithinTheFilmAndLiveItemsDoNotSeek)
{
    make();
    runTask(controller->load(film()));
    controller->seek(5000); // no duration yet
    EXPECT_TRUE(engine->callsStartingWith(u"seek"_s).isEmpty());

    engine->setDuration(60000);
    engine->setPosition(55000);
    // Seeks are absolute and skips are relative to the position of 55000, both bounded by 0 and
    // 60000. So -5000 gives 0, 90000 gives 60000, 55000 + 10000 is cut to 60000, and 55000 - 30000
    // gives 25000. The engine's position does not follow the seeks, which is why the last skip
    // still counts from 55000.
    controller->seek(-5000);
    controller->seek(90000);
    controller->skip(10000);
    controller->skip(-30000);
    EXPECT_EQ(engine->callsStartingWith(u"seek"_s),
              (QStringList{u"seek 0"_s, u"seek 60000"_s, u"seek 60000"_s, u"seek 25000"_s}));

    engine->complete();
    EXPECT_EQ(controller->phase(), PlaybackPhase::Ended);

    // The live item gets a duration on purpose: the seeks are dropped because it is live, not
    // because its length is unknown. The total therefore stays at the film's 4.
    play(live(), 1000, 60000);
    controller->seek(2000);
    controller->skip(-500);
    EXPECT_EQ(engine->callsStartingWith(u"seek"_s).size(), 4);
}

TEST_F(PlaybackControllerFakeTest, refusedEngineCommandsAreLoggedUnderTheirLabel)
{
    make();
    play(film(), 1000, 60000);
    // The engine is disposed directly, not through the controller. The controller still considers
    // itself active and passes the commands on, so their errors come back to be logged.
    engine->dispose(); // every command now answers with an error
    controller->playPause();
    controller->seek(2000);
    controller->setVolume(50);
    const QList<LogEntry> entries = log().entries();
    QStringList tags;
    for (const LogEntry& e : entries) {
        if (e.level == LogLevel::error)
            tags.append(e.tag);
    }
    EXPECT_EQ(tags, (QStringList{u"player.playPause"_s, u"player.seek"_s, u"player.setVolume"_s}));
}

TEST_F(PlaybackControllerFakeTest, anEngineCommandThatThrowsReachesTheLog)
{
    make();
    play(film(), 1000, 60000);
    // Entries name the recorded call text, so the zoom entry must use the converted value: 0.5850
    // for the factor 1.5 set below.
    engine->throwing = {u"playPause"_s, u"set video-zoom=0.5850"_s};
    controller->playPause();
    controller->setZoom(1.5);
    QStringList errors;
    for (const LogEntry& e : log().entries()) {
        if (e.level == LogLevel::error)
            errors.append(e.tag + u' ' + e.message);
    }
    // Fatal, because the next lines index the list. Reaching this point also shows that neither
    // exception escaped to the caller.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(u"the engine broke on playPause"_s)) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(u"the engine broke on set video-zoom"_s)) << errors[1].toStdString();
}

TEST_F(PlaybackControllerFakeTest, fastValuesNotifyOnlyTheirOwnBindings)
{
    make();
    play(film(), 1000, 60000);
    // Every notify signal by name; changed() follows each step.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // Starting at methodOffset() leaves out signals inherited from QObject. Signals with
    // parameters are skipped, and the "2" prefix is the marker that the SIGNAL() macro puts before
    // a signature.
    const QMetaObject* meta = controller->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod signal = meta->method(i);
        if (signal.methodType() == QMetaMethod::Signal && signal.parameterCount() == 0)
            spies.push_back(std::make_unique<QSignalSpy>(controller.get(), "2" + signal.methodSignature()));
    }
    // Returns the names that fired since the previous call and clears the spies, so each step is
    // judged alone. A signal emitted several times is listed once, and sorting makes the result
    // independent of declaration order.
    const auto fired = [&] {
        QStringList names;
        for (const auto& spy : spies) {
            if (!spy->isEmpty())
                names << QString::fromLatin1(spy->signal()).section(u'(', 0, 0);
            spy->clear();
        }
        names.sort();
        return names;
    };
    // Each group of values answers its own signal, and no property answers the catch-all.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal())
            EXPECT_NE(property.notifySignal().name(), "changed") << property.name();
    }

    struct Step
    {
        const char* name;
        std::function<void()> act;
        QStringList expected;
    };
    // The steps share one controller and run in order, and each must really change a value to be
    // notified: the position goes from 1000 to 2000 and the duration from 60000 to 61000.
    const Step steps[] = {
        {"position tick", [&] { engine->setPosition(2000); }, {u"positionChanged"_s}},
        {"read ahead", [&] { Q_EMIT engine->bufferChanged(9000); }, {u"bufferedChanged"_s}},
        {"duration", [&] { engine->setDuration(61000); }, {u"durationChanged"_s}},
        {"pause", [&] { engine->setPlaying(false); }, {u"stateChanged"_s}},
        {"volume", [&] { controller->setVolume(40); }, {u"volumeChanged"_s}},
        {"rate", [&] { controller->setRate(2); }, {u"rateChanged"_s}},
        {"fit", [&] { controller->setFit(VideoFit::Fill); }, {u"fitChanged"_s}},
        {"zoom", [&] { controller->setZoom(1.5); }, {u"zoomChanged"_s}},
    };
    // Discards the signals that loading and starting the film produced, which would otherwise be
    // charged to the first step.
    fired();
    for (const Step& step : steps) {
        step.act();
        QStringList expected = step.expected + QStringList{u"changed"_s};
        expected.sort();
        EXPECT_EQ(fired(), expected) << step.name;
    }
    EXPECT_EQ(controller->buffered(), 9000);

    // A load touches many values at once, so this checks that the listed signals are among those
    // fired rather than demanding an exact set.
    runTask(controller->load(film()));
    const QStringList loaded = fired();
    for (const QString& name : {u"stateChanged"_s, u"positionChanged"_s, u"durationChanged"_s,
                                u"bufferedChanged"_s, u"statsChanged"_s, u"rateChanged"_s, u"zoomChanged"_s})
        EXPECT_TRUE(loaded.contains(name)) << "load: " << name.toStdString();
    EXPECT_EQ(controller->buffered(), 0);
}

TEST_F(PlaybackControllerFakeTest, qmlComparesThePhaseFitAndWarningByTheirKeys)
{
    make();
    QQmlEngine qml;
    qml.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&qml);
    // The comparisons use ===, which does not convert types, so they hold only if the properties
    // and the enum keys reach QML as matching values.
    component.setData(R"(
        import QtQml
        import Ondril.Player
        QtObject {
            required property PlaybackController controller
            readonly property bool playing: controller.phase === Playback.Playing
            readonly property bool filled: controller.fit === VideoFit.Fill
            readonly property bool softwareWarned: controller.hasWarning
                                                   && controller.warning === Playback.SoftwareDecoding
        })",
                      QUrl());
    // A required property must have its value at creation; setting it afterwards would be too late
    // and the object would not be created.
    std::unique_ptr<QObject> overlay(
        component.createWithInitialProperties({{u"controller"_s, QVariant::fromValue(controller.get())}}));
    ASSERT_TRUE(overlay) << component.errorString().toStdString();
    EXPECT_FALSE(overlay->property("playing").toBool());

    report(u"no"_s, u"3840"_s, u"2160"_s);
    play(film(), 1000, 60000);
    controller->setFit(VideoFit::Fill);
    EXPECT_TRUE(overlay->property("playing").toBool());
    EXPECT_TRUE(overlay->property("filled").toBool());
    // Phase and fit change at once, but the warning waits for a statistics reading, so it has to
    // be spun on.
    EXPECT_TRUE(spinUntil([&] { return overlay->property("softwareWarned").toBool(); }));
}

TEST_F(PlaybackControllerFakeTest, aFilmIgnoringItsStartPositionGetsSixSeeksAtMost)
{
    make();
    runTask(controller->load(film(120s)));
    engine->setDuration(3600000);
    engine->showFirstFrame();
    // The engine stays near the start whatever it is asked.
    QElapsedTimer clock;
    clock.start();
    // Feeds elapsed real milliseconds as the position, so the film seems to play from its
    // beginning and stays far below the 120000 asked for. It returns true once the controller has
    // logged that it gave up.
    const auto advance = [&] {
        engine->setPosition(clock.elapsed());
        return logCount(u"could not reach"_s) > 0;
    };
    ASSERT_TRUE(spinUntil(advance));
    // Positions that keep coming over several more spacings ask for no further seek.
    const qint64 gaveUp = clock.elapsed();
    // Keeps positions coming for a further 5 spacings, 80 ms at this scale, long enough for a
    // seventh seek to appear if one were still allowed.
    spinUntil([&] { return advance() && clock.elapsed() > gaveUp + 5 * fast.resumeSpacing.count(); });
    EXPECT_EQ(engine->callsStartingWith(u"seek"_s), QStringList(6, u"seek 120000"_s));
    EXPECT_EQ(logCount(u"(try 6)"_s), 1);
    // The tries are over within a fraction of a second, so the position rounds down to 0s in the
    // message.
    EXPECT_EQ(logCount(u"could not reach 120s; playing from 0s"_s), 1);
}

TEST_F(PlaybackControllerFakeTest, engineErrorsSettleBeforeTheyCount)
{
    make();
    // Before anything plays the latest text decides, once it has stood for the settling time.
    runTask(controller->load(film()));
    engine->fail(u"loading failed: HTTP error 404 Not Found"_s);
    engine->fail(u"loading failed: HTTP error 403 Forbidden"_s);
    // Neither error has stood for the settling time yet, so the item still counts as loading. The
    // 403 replaces the 404 as the deciding text, though the 404 is logged too.
    EXPECT_EQ(controller->phase(), PlaybackPhase::Buffering);
    ASSERT_TRUE(spinUntil([&] { return controller->phase() == PlaybackPhase::Failed; }));
    EXPECT_EQ(controller->failure()->messageKey(), u"failure.playback.refused"_s);
    EXPECT_EQ(controller->failure()->cause(), u"loading failed: HTTP error 403 Forbidden"_s);
    EXPECT_EQ(engine->openCount(), 1);
    EXPECT_EQ(logCount(u"libmpv: loading failed: HTTP error 404 Not Found"_s), 1);

    // Events do not leave failed; only load or retry do.
    engine->showFirstFrame();
    EXPECT_EQ(controller->phase(), PlaybackPhase::Failed);

    // An error followed by the first frame within the settling time is dropped.
    runTask(controller->retry());
    EXPECT_FALSE(controller->failure());
    TimerTicks settled(fast.errorSettling);
    engine->fail(u"demuxer hiccup"_s);
    // The frame arrives right after the error, well inside the 60 ms, and cancels the pending
    // failure.
    engine->showFirstFrame();
    // Once the settling time has run out nothing has changed.
    ASSERT_TRUE(spinUntil([&] { return settled.count() > 0; }));
    EXPECT_EQ(controller->phase(), PlaybackPhase::Playing);
    EXPECT_FALSE(controller->failure());
}

TEST_F(PlaybackControllerFakeTest,
       aFailingLiveChannelTriesItsAlternateThenFourReconnectsThenTheClassifiedFailure)
{
    make();
    QElapsedTimer clock;
    QList<qint64> opens;
    // Notes the time at the first changed() after each open. It adds at most one entry per signal,
    // so opens[n] matches open number n + 1 as long as a signal follows every open.
    QObject::connect(controller.get(), &PlaybackController::changed, [&] {
        if (engine->openCount() > opens.size())
            opens.append(clock.elapsed());
    });
    clock.start();
    runTask(controller->load(live(StreamFormat::automatic)));
    // Every open fails the same way, after a moment.
    for (int open = 1; open <= 6; ++open) {
        ASSERT_TRUE(spinUntil([&] { return engine->openCount() == open; })) << "open " << open;
        engine->fail(u"tcp: Connection timed out"_s);
    }
    ASSERT_TRUE(spinUntil([&] { return controller->phase() == PlaybackPhase::Failed; }));

    const QStringList opened = engine->callsStartingWith(u"open "_s);
    EXPECT_EQ(opened.first(), u"open http://panel.test/live/u/p/7.ts"_s);
    // Once the .ts address has failed, the alternate is kept: the switch and all four reconnects
    // use .m3u8.
    EXPECT_EQ(opened.mid(1), QStringList(5, u"open http://panel.test/live/u/p/7.m3u8"_s));
    EXPECT_EQ(controller->failure()->messageKey(), u"failure.playback.timeout"_s);
    for (int attempt = 1; attempt <= 4; ++attempt)
        EXPECT_EQ(logCount(u"(%1/4): tcp: Connection timed out"_s.arg(attempt)), 1);
    // Each pause doubles: settling plus 20, 40, 80 and 160 ms at this scale.
    ASSERT_EQ(opens.size(), 6);
    // Index 1 is the switch to the alternate and has no checked pause. From index 2 the shift
    // gives 20, 40, 80 and 160 ms on top of the 60 ms settling, less 5 ms for timer inaccuracy, so
    // the gaps must be at least 75, 95, 135 and 215 ms.
    for (int reopen = 2; reopen < 6; ++reopen) {
        const qint64 wait = 20 << (reopen - 2);
        EXPECT_GE(opens[reopen] - opens[reopen - 1], 60 + wait - 5) << "reopen " << reopen;
    }

    // A retry starts again from the alternate address it had reached, with every count at zero.
    runTask(controller->retry());
    EXPECT_EQ(engine->callsStartingWith(u"open "_s).last(), u"open http://panel.test/live/u/p/7.m3u8"_s);
    EXPECT_EQ(controller->reconnectAttempts(), 0);
    EXPECT_EQ(controller->phase(), PlaybackPhase::Buffering);
}

TEST_F(PlaybackControllerFakeTest, theWatchdogLeavesPausedItemsAloneAndReconnectsStalledOnes)
{
    make();
    play(film(), 1000, 60000);
    engine->setPlaying(false);
    ASSERT_EQ(controller->phase(), PlaybackPhase::Paused);
    // Four checks of the watchdog see no stall, so nothing is reopened.
    TimerTicks checks(fast.watchdog);
    // The position stands still throughout, exactly as in a stall, so it is the paused state that
    // keeps the watchdog from acting.
    ASSERT_TRUE(spinUntil([&] { return checks.count() >= 4; }));
    EXPECT_EQ(logCount(u"no progress for"_s), 0);
    EXPECT_EQ(engine->openCount(), 1);

    // Waiting for data counts as a stall as much as a frozen picture does.
    engine->startBuffering();
    ASSERT_TRUE(spinUntil([&] { return engine->openCount() == 2; }));
    EXPECT_EQ(logCount(u"the stream stopped advancing"_s), 1);
    // Both the first open and the watchdog's reopen set start to none, although the film had
    // reached 1000.
    EXPECT_EQ(engine->calls.filter(u"set start=none"_s).size(), 2);
}

TEST_F(PlaybackControllerFakeTest, afterDisposeNothingReachesTheEngineOrTheListeners)
{
    make();
    play(film(), 1000, 60000);
    engine->fail(u"pending"_s); // healthy: dropped, but a settle timer must not outlive dispose anyway
    controller->dispose();
    const QStringList before = engine->calls;
    // Dispose must be the engine's last call, and the snapshot is compared again at the end, so
    // any later command would show up as a difference.
    ASSERT_EQ(before.last(), u"dispose"_s);
    QSignalSpy changed(controller.get(), &PlaybackController::changed);

    runTask(controller->load(live()));
    runTask(controller->retry());
    controller->playPause();
    controller->seek(2000);
    controller->skip(1000);
    controller->setRate(2);
    controller->setVolume(10);
    controller->setZoom(1.5);
    controller->setFit(VideoFit::Stretch);
    controller->selectAudioTrack(MediaTrack::none());
    // The engine object still exists, since the controller owns it and has not been destroyed.
    // Late events like these can therefore still be emitted and must be ignored.
    engine->setPosition(5000);
    engine->complete();
    // Once every clock of the controller would have run out, nothing has reached the engine or a
    // listener.
    runPastTimersDue(3 * fast.watchdog);

    EXPECT_EQ(engine->calls, before);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(controller->rate(), 1);
    EXPECT_EQ(controller->volume(), 100);
    EXPECT_EQ(controller->zoom(), 1);
    EXPECT_EQ(controller->fit(), VideoFit::Fit);
    // The state stays as it was at dispose: the position is the 1000 set by play(), not the 5000
    // sent afterwards, and the item is still the film although a live channel was passed to
    // load().
    EXPECT_EQ(controller->position(), 1000);
    EXPECT_EQ(controller->phase(), PlaybackPhase::Playing);
    EXPECT_EQ(controller->playable()->id(), u"movie:9"_s);
}

TEST_F(PlaybackControllerFakeTest, trackListsFollowTheEngine)
{
    make();
    const MediaTrack english{u"1"_s, u"Stereo"_s, u"eng"_s};
    // No item is loaded here: the track models follow the engine's lists alone, and the call list
    // stays empty until a track is chosen.
    engine->setTracks({MediaTrack::automatic(), MediaTrack::none(), english},
                      {MediaTrack::automatic(), MediaTrack::none()});
    MediaTrackModel* audio = controller->audioTracks();
    ASSERT_EQ(audio->rowCount(), 3);
    EXPECT_EQ(audio->data(audio->index(2), MediaTrackModel::LanguageRole), u"eng"_s);
    // The automatic entry in row 0 counts as selected before any choice is made.
    EXPECT_EQ(audio->data(audio->index(0), MediaTrackModel::SelectedRole), true);
    EXPECT_EQ(controller->subtitleTracks()->rowCount(), 2);
    controller->selectAudioTrack(english);
    controller->selectSubtitleTrack(MediaTrack::none());
    // A choice is sent by track id, so the English track goes out as "audio 1", and none goes out
    // as "no".
    EXPECT_EQ(engine->calls, (QStringList{u"audio 1"_s, u"subtitle no"_s}));
}

} // namespace
