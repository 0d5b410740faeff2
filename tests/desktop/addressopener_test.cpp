/*
 * Hands addresses to the program's root window and checks where each one lands: in the first-run
 * form, in an add form on the navigation stack, or in the player. A test calls start(), which
 * launches the window and then attaches the desktop integration to it, and open(), which passes
 * one address on and waits for the opener's signal. The tests that need a ready session save a
 * profile first and wait for the Ready phase before they open anything.
 */
#include "app/screentest.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"
#include "desktop/desktopintegration.h"
#include "features/login/playlistformmodel.h"
#include "features/player/playerscreenmodel.h"
#include "player/mpvengine.h"
#include "ui/navigator.h"

#include <QFile>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// A static QML plugin is linked in only if something refers to it. Without these imports the QML
// modules would be missing at run time.
Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_PlayerPlugin)

// Addresses handed to the running program (command line, second start, media controls) against the
// real root in an offscreen window, with real libmpv (no picture) playing the fake panel's streams.
class AddressOpenerTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The setup is static, so it has to be in place before a screen makes its player, and it
        // outlives the test unless TearDown() clears it.
        PlayerScreenModel::setEngineSetupForTests(PlayerScreenModel::EngineSetup{
            .makeEngine = [] { return new MpvEngine({.video = false, .audio = false}); },
            .timing = {},
        });
        panel = FakePanel::start();
        ASSERT_TRUE(panel);
    }

    void TearDown() override
    {
        // The integration was built on the view, its engine and the session, so it goes before the
        // base class takes the screen down.
        desktop.reset();
        ScreenTest::TearDown();
        PlayerScreenModel::setEngineSetupForTests(std::nullopt);
    }

    void start()
    {
        launch();
        desktop =
            std::make_unique<DesktopIntegration>(view->engine(), view.get(), app->session(),
                                                 DesktopIntegration::Options{path(u"window.ini"_s), false});
    }

    // Opens the address and waits until the program acted on it.
    bool open(const QString& address)
    {
        // The spy must exist before the address is handed over, because the signal can fire inside
        // desktop->open(). QSignalSpy::wait() counts only signals that arrive while it waits, so
        // the isEmpty() check covers the early case. The result is false if nothing happened
        // within 15 s.
        QSignalSpy opened(&desktop->opener(), &AddressOpener::opened);
        desktop->open({address});
        return !opened.isEmpty() || opened.wait(15000);
    }

    // A missing form, or a model of another type, gives null, which the callers assert on before
    // they use it.
    PlaylistFormModel* formModel(QQuickItem* form) const
    {
        return form ? qobject_cast<PlaylistFormModel*>(form->property("model").value<QObject*>()) : nullptr;
    }

    // The singleton belongs to the QML engine, so it is fetched from there by its registered type.
    // That gives the same navigator the window uses, not a second one with a depth of its own.
    Navigator* navigator() const
    {
        return view->engine()->singletonInstance<Navigator*>(qmlTypeId("Ondril.Ui", 1, 0, "Navigator"));
    }

    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<DesktopIntegration> desktop;
};

TEST_F(AddressOpenerTest, PlaylistOnFirstStartFillsTheFirstRunForm)
{
    start();
    // Given while the session is still starting: it waits for the form.
    const QString link = panel->m3uUrl().toString();
    ASSERT_TRUE(open(link));
    ASSERT_TRUE(waitFor(u"firstRunForm"_s));
    PlaylistFormModel* model = formModel(find(u"playlistForm"_s));
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->isM3u());
    EXPECT_EQ(model->server(), link);
    EXPECT_EQ(navigator()->depth(), 0) << "no second form over the first-run one";
    EXPECT_TRUE(model->buildProfile()) << "the form can connect with it as it stands";
}

TEST_F(AddressOpenerTest, LocalPlaylistFileOverAReadySessionOpensTheAddForm)
{
    // With an active profile the session gets ready and there is no first-run form to fill, so the
    // file has to open a form of its own.
    saveProfiles({xtreamProfile(u"a"_s, panel->baseUrl(), panel->username(), panel->password())}, u"a"_s);
    start();
    ASSERT_TRUE(spinUntil([&] { return app->session()->phase() == Session::Phase::Ready; }, 20000));
    // The space in the name tests the way through the file URL and back. The base name later
    // becomes the profile's name: "holiday tv.m3u" gives "holiday tv".
    QFile file(path(u"holiday tv.m3u"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/1.ts\n");
    // Closing writes the buffered bytes out, so the content is on disk when the address is opened.
    file.close();
    const QString address = QUrl::fromLocalFile(file.fileName()).toString();

    ASSERT_TRUE(open(address));
    ASSERT_EQ(navigator()->depth(), 1);
    QQuickItem* page = find(u"rootStack"_s)->property("currentItem").value<QQuickItem*>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), u"playlistForm"_s);
    EXPECT_FALSE(page->property("firstRun").toBool());
    PlaylistFormModel* model = formModel(page);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->isM3u());
    EXPECT_EQ(model->server(), address);
    EXPECT_FALSE(model->isEditing()) << "a new playlist, not the active one changed";

    // The file connects like a link does, named after the file.
    runTask(model->submitAsync());
    EXPECT_FALSE(model->failure()) << model->failureText().toStdString();
    // Ready alone would prove nothing, since the session was already Ready with the first profile.
    // Comparing the base URL makes the wait last until the new playlist is the active one.
    ASSERT_TRUE(spinUntil(
        [&] {
            return app->session()->phase() == Session::Phase::Ready && app->session()->profile() &&
                   app->session()->profile()->baseUrl == QUrl(address);
        },
        20000));
    const auto channels = runTask(app->session()->catalog().channels());
    ASSERT_TRUE(channels.isOk());
    EXPECT_EQ(channels.value()->size(), 1u);
    EXPECT_EQ(app->session()->profile()->name, u"holiday tv"_s);
}

TEST_F(AddressOpenerTest, StreamPlaysAtOnceUnsavedAndIsFollowedByTheMediaControls)
{
    saveProfiles({xtreamProfile(u"a"_s, panel->baseUrl(), panel->username(), panel->password())}, u"a"_s);
    start();
    ASSERT_TRUE(spinUntil([&] { return app->session()->phase() == Session::Phase::Ready; }, 20000));
    const QUrl stream = panel->streamUrl(u"live"_s, u"1001"_s, u"ts"_s);

    ASSERT_TRUE(open(stream.toString()));
    ASSERT_TRUE(waitFor(u"playerScreen"_s));
    auto* model = find(u"playerScreen"_s)->property("model").value<PlayerScreenModel*>();
    ASSERT_TRUE(model && model->playable());
    EXPECT_EQ(model->playable()->url(), stream);
    EXPECT_TRUE(model->isLive()) << "an endless answer";
    EXPECT_EQ(model->title(), u"1001.ts"_s);
    // A position above zero shows that libmpv really plays the stream, not just that the screen
    // opened. The controller may not exist yet on the first rounds, hence the null check.
    ASSERT_TRUE(spinUntil([&] { return model->controller() && model->controller()->position() > 0; }, 20000));
    EXPECT_TRUE(spinUntil([&] { return desktop->tracker().current() == model; }));

    // Nothing about it is kept: no playlist, no recently watched entry, no resume point.
    EXPECT_TRUE(app->session()->userData().recentChannelIds().isEmpty());
    EXPECT_TRUE(app->session()->userData().recentChannelSnapshots().isEmpty());
    EXPECT_FALSE(app->session()->userData().snapshotFor(QString())) << "no snapshot under an empty key";
    // The one profile left is the one saved before start(), so playing the address added none.
    EXPECT_TRUE(runTask(app->session()->profiles().all()).size() == 1);

    navigator()->back();
    // Leaving the screen must also clear the tracker, or the media controls would go on pointing
    // at a player that is gone.
    EXPECT_TRUE(spinUntil([&] { return desktop->tracker().current() == nullptr; }));
}
