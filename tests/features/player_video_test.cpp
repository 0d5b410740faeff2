#include "app/fullscreen.h"
#include "app/screentest.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"
#include "features/player/channelsequence.h"
#include "features/player/playercontrolsmodel.h"
#include "features/player/playerscreenmodel.h"
#include "core/zone.h"
#include "support/panel/httpfetch.h"
#include "ui/navigator.h"

#include <QDir>
#include <QJsonObject>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_PlayerPlugin)

using namespace std::chrono_literals;

namespace {

bool isDark(QRgb c)
{
    return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24;
}

// The real application window under Xvfb with the player screen pushed over the root, playing the
// fake panel's streams on real libmpv; each step is photographed to build/artifacts/screenshots.
class PlayerVideoTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() == u"offscreen"_s)
            GTEST_SKIP() << "video needs a real display (Xvfb); offscreen Qt Quick draws no GL content";
        ScreenTest::SetUp();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        // Films long enough to hold a resumable point (past the first minute).
        panel = FakePanel::start({.scenario = QJsonObject{{u"media"_s, QJsonObject{{u"film_s"_s, 150}}}}});
        ASSERT_TRUE(panel);
        Profile profile = xtreamProfile(u"a"_s, panel->baseUrl(), panel->username(), panel->password());
        profile.format = StreamFormat::ts;
        saveProfiles({profile}, u"a"_s);
        launch(QLocale(QLocale::English), {1280, 720});
        ASSERT_TRUE(spinUntil([&] { return app->session()->phase() == Session::Phase::Ready; }, 20000));
        Fullscreen::instance().attachWindow(view.get());
        Fullscreen::instance().setWindowSwitch([](bool) { return QString(); });
        listing = runTask(app->session()->catalog().channels()).value();
    }

    void TearDown() override
    {
        screen = nullptr;
        ScreenTest::TearDown();
    }

    PlaylistClient& client() const { return app->session()->catalog().client(); }

    Playable channelAt(int row) const
    {
        return Playable::liveChannel((*listing)[std::size_t(row)], client(), StreamFormat::ts);
    }

    Playable film() const
    {
        Movie m;
        m.streamId = u"1000001"_s;
        m.name = u"The Film"_s;
        m.containerExtension = u"mp4"_s;
        return Playable::movie(m, client());
    }

    // Opens the player page through the navigator, as the live and detail screens do.
    void push(const Playable& playable, std::optional<ChannelSequence> channels = std::nullopt, int index = -1)
    {
        Navigator* navigator = Navigator::of(view->rootObject());
        ASSERT_TRUE(navigator);
        QVariantMap inputs{{u"playable"_s, QVariant::fromValue(playable)}, {u"channelIndex"_s, index}};
        if (channels)
            inputs.insert(u"channels"_s, QVariant::fromValue(*channels));
        closed = false;
        runDetached([](Navigator* navigator, QVariantMap inputs, bool* closed) -> QCoro::Task<void> {
            co_await navigator->show(Navigator::Page::Player, inputs);
            *closed = true;
        }(navigator, inputs, &closed));
        ASSERT_TRUE(spinUntil([&] { return find(u"playerScreen"_s) != nullptr; }));
        screen = find(u"playerScreen"_s);
        model = screen->property("model").value<PlayerScreenModel*>();
        ASSERT_TRUE(model);
        // The page made its controller as it was built; the first position comes only once libmpv
        // has opened the stream over HTTP, long after, so none is missed here.
        firstPosition = model->controller()->position();
        QObject::connect(model->controller(), &PlaybackController::positionChanged, model, [this] {
            if (firstPosition == 0)
                firstPosition = model->controller()->position();
        });
        controls = find(u"playerControls"_s)->property("model").value<PlayerControlsModel*>();
        ASSERT_TRUE(controls);
        ASSERT_TRUE(spinUntil([&] { return screen->hasActiveFocus(); }));
    }

    bool playing(int timeoutMs = 20000) const
    {
        return spinUntil(
            [&] {
                return model->controller()->phase() == PlaybackPhase::Playing && model->controller()->position() > 0;
            },
            timeoutMs);
    }

    // Waits until the picture in the middle band (clear of the bars' shading and the transport
    // buttons) is mostly not black, keeping the last grab.
    bool videoShows(int timeoutMs = waitCeilingMs)
    {
        return spinUntil(
            [&] {
                frame = view->grabWindow();
                if (frame.isNull())
                    return false;
                int dark = 0;
                int all = 0;
                for (int y = int(0.3 * frame.height()); y < int(0.42 * frame.height()); y += 4)
                    for (int x = int(0.05 * frame.width()); x < int(0.95 * frame.width()); x += 4, ++all)
                        dark += isDark(frame.pixel(x, y));
                return all > 0 && dark < all / 2;
            },
            timeoutMs);
    }

    void save(const QString& name)
    {
        const QString dir = qEnvironmentVariable("ONDRIL_BUILD_DIR", u"."_s) + u"/artifacts/screenshots"_s;
        QDir().mkpath(dir);
        const QImage image = view->grabWindow();
        EXPECT_TRUE(image.save(QDir(dir).filePath(name))) << name.toStdString();
    }

    void key(int k) { QTest::keyClick(view.get(), Qt::Key(k)); }

    std::unique_ptr<FakePanel> panel;
    SharedList<Channel> listing;
    QPointer<QQuickItem> screen;
    bool closed = false;
    PlayerScreenModel* model = nullptr;
    PlayerControlsModel* controls = nullptr;
    // The first position the player reported for the page last opened; 0 until one came.
    qint64 firstPosition = 0;
    QImage frame;
};

} // namespace

TEST_F(PlayerVideoTest, ALiveChannelPlaysAndPageDownZapsToTheNext)
{
    push(channelAt(0), ChannelSequence(listing), 0);
    ASSERT_TRUE(playing());
    ASSERT_TRUE(videoShows()) << "the video area stays black";
    EXPECT_TRUE(shows(u"liveBadge"_s));
    EXPECT_FALSE(shows(u"seekRow"_s));
    EXPECT_TRUE(shows(u"nextButton"_s));
    EXPECT_TRUE(spinUntil([&] { return shows(u"onAirText"_s) && model->controller()->position() > 2000; }));
    save(u"player-live.png"_s);

    key(Qt::Key_PageDown);
    EXPECT_EQ(model->channelIndex(), 1);
    EXPECT_EQ(textOf(u"playerTitle"_s), (*listing)[1].name);
    ASSERT_TRUE(spinUntil([&] { return model->controller()->playable()->id() == channelAt(1).id(); }));
    ASSERT_TRUE(playing());
    ASSERT_TRUE(videoShows());
    save(u"player-zapped.png"_s);

    // The information panel with the engine's own figures.
    click(u"infoButton"_s);
    ASSERT_TRUE(spinUntil([&] { return controls->hasStats() && shows(u"infoPanel"_s); }));
    // The engine reports size and codec in separate property updates.
    EXPECT_TRUE(spinUntil([&] { return textOf(u"info_player.resolution"_s) == u"426x240"_s; }));
    EXPECT_TRUE(spinUntil([&] { return textOf(u"info_player.codec"_s) == u"h264"_s; }))
        << textOf(u"info_player.codec"_s).toStdString();
    save(u"player-info.png"_s);
    click(u"infoButton"_s);

    // The options menu of a live channel: no speeds.
    click(u"optionsButton"_s);
    ASSERT_TRUE(spinUntil([&] { return shows(u"optionsMenuList"_s); }));
    // The pop-up's opening transition has ended once the popup says it is open.
    ASSERT_TRUE(spinUntil([&] {
        for (QQuickItem* at = find(u"optionsMenuList"_s); at; at = at->parentItem())
            if (QObject* owner = at->parent(); owner && owner->inherits("QQuickPopup"))
                return owner->property("opened").toBool();
        return true;
    }));
    EXPECT_FALSE(find(u"menu_speed_13"_s));
    save(u"player-options.png"_s);
    key(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !shows(u"optionsMenuList"_s); }));

    // Escape leaves full screen first and stays; a second Escape leaves the player.
    ASSERT_TRUE(spinUntil([&] { return screen->hasActiveFocus(); }));
    key(Qt::Key_F11);
    ASSERT_TRUE(Fullscreen::instance().isOn());
    key(Qt::Key_Escape);
    EXPECT_FALSE(Fullscreen::instance().isOn());
    EXPECT_FALSE(closed);
    EXPECT_TRUE(shows(u"playerScreen"_s));
    key(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return closed && !screen; }));
    EXPECT_EQ(Navigator::of(view->rootObject())->depth(), 0);
}

TEST_F(PlayerVideoTest, AFilmStartsAtItsStoredPointWithItsSeekBarAndAudioTracks)
{
    // The panel makes a film on its first request: asked for one byte of it here, so the player
    // opens a finished file and only playback is waited for below.
    const Fetched made = fetch(panel->streamUrl(u"movie"_s, u"1000001"_s, u"mp4"_s),
                               {.headers = {{"Range", "bytes=0-0"}}, .timeoutMs = 120000});
    ASSERT_EQ(made.status, 206) << "the panel could not make the film";

    app->session()->userData().saveResume(film().id(), u"The Film"_s, 90000ms, 150000ms);
    push(film());
    ASSERT_TRUE(playing());
    // The first position reported is the stored point, not the film's start before a seek: libmpv
    // starts there to the frame (25 a second), or at the key frame before it (one every 2 s).
    EXPECT_GE(firstPosition, 90000 - 2000);
    EXPECT_LE(firstPosition, 90000 + 40);
    ASSERT_TRUE(videoShows());
    EXPECT_TRUE(shows(u"seekRow"_s));
    EXPECT_TRUE(shows(u"forward10Button"_s));
    EXPECT_FALSE(shows(u"liveBadge"_s));
    EXPECT_FALSE(shows(u"favouriteButton"_s));
    EXPECT_EQ(textOf(u"durationText"_s), u"02:30"_s);

    // Two audio tracks and one subtitle track: only the audio section.
    ASSERT_TRUE(spinUntil([&] { return controls->hasTrackMenu(); }));
    EXPECT_TRUE(controls->showsAudioTracks());
    EXPECT_FALSE(controls->showsSubtitleTracks());
    EXPECT_TRUE(shows(u"tracksButton"_s));
    save(u"player-film.png"_s);

    // The engine answers a value it already holds at once, but sends it again once a track choice
    // changed it since.
    MediaEngine* engine = model->controller()->engine();
    const MediaTrack english = engine->subtitleTracks().value(2);
    ASSERT_TRUE(runTask(engine->setEngineProperty(u"sid"_s, u"no"_s)).isOk());
    ASSERT_TRUE(runTask(engine->setSubtitleTrack(english)).isOk());
    ASSERT_TRUE(spinUntil([&] { return engine->selectedSubtitleTrack() == english; }));
    ASSERT_TRUE(runTask(engine->setEngineProperty(u"sid"_s, u"no"_s)).isOk());
    EXPECT_TRUE(spinUntil([&] { return engine->selectedSubtitleTrack() == MediaTrack::none(); }));
    ASSERT_TRUE(runTask(engine->setEngineProperty(u"volume"_s, u"30"_s)).isOk());
    ASSERT_TRUE(runTask(engine->setVolume(80)).isOk());
    ASSERT_TRUE(runTask(engine->setEngineProperty(u"volume"_s, u"30"_s)).isOk());
    EXPECT_EQ(runTask(engine->engineProperty(u"volume"_s)).valueOr({}), u"30.000000"_s);

    // Leaving from full screen returns the window to normal mode and keeps where the film got to.
    Fullscreen::instance().set(true);
    click(u"backButton"_s);
    EXPECT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_FALSE(Fullscreen::instance().isOn());
    EXPECT_GE(app->session()->userData().resumeFor(film().id())->position, 90000ms);
}
