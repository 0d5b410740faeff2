/*
 * Plays the fake panel's streams through the player screen model and checks what another program
 * can see and control of them over D-Bus. The service and the test client use separate connections
 * but share one thread, so answers and signals arrive only while the event loop runs: call() keeps
 * it running, and the tests wait with spinUntil(). Effects are read back as properties, from the
 * signals BusListener gathers, or from the controller itself. main() moves the process onto a
 * private bus before the tests start.
 */
#include "core/log.h"
#include "data/repo/catalogrepository.h"
#include "data/secrets/passwordvault.h"
#include "desktop/mprisplayer.h"
#include "desktop/mprisservice.h"
#include "features/player/channelsequence.h"
#include "features/player/playerscreenmodel.h"
#include "features/readysession.h"
#include "player/mpvengine.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QJsonObject>
#include <clocale>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto rootInterface = "org.mpris.MediaPlayer2";
constexpr auto playerInterface = "org.mpris.MediaPlayer2.Player";

// A map inside a D-Bus variant arrives as a QDBusArgument that still has to be unpacked. Other
// values go through toMap(), so the invalid value lastChange() returns when nothing was announced
// becomes an empty map.
QVariantMap asMap(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace

// What the desktop sees of the player: PropertiesChanged and Seeked, as they arrive on the bus.
class BusListener : public QObject
{
    Q_OBJECT

public:
    // One map for each PropertiesChanged signal of the player interface, oldest first. The list is
    // not cleared between steps, so a wait for a value already announced last ends at once.
    QList<QVariantMap> changes;
    // Positions from Seeked in microseconds, oldest first.
    QList<qlonglong> seeks;

    // The latest announced value of a property, or invalid.
    QVariant lastChange(const QString& name) const
    {
        // Searched from the newest back, because a signal carries only what changed. After
        // {PlaybackStatus: Playing} and then {Volume: 0.5}, asking for PlaybackStatus skips the
        // second map and gives Playing.
        for (auto it = changes.crbegin(); it != changes.crend(); ++it)
            if (it->contains(name))
                return it->value(name);
        return {};
    }

public Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        // Both MPRIS interfaces announce changes through this same signal on the same object, so
        // those of the root interface are sorted out here.
        if (interface == QLatin1StringView(playerInterface))
            changes.append(changed);
    }
    void seeked(qlonglong position) { seeks.append(position); }
};

// The MPRIS service on the private session bus this binary runs under, driven from a second
// connection as a desktop shell would, while real libmpv plays the fake panel's streams.
class MprisTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        panel = FakePanel::start({.scenario = QJsonObject{{u"media"_s, QJsonObject{{u"film_s"_s, 150}}}}});
        ASSERT_TRUE(panel);
        session =
            readySession(*panel, {path(u"store"_s),
                                  std::make_shared<PasswordVault>(UserKey::Location{path(u"key"_s), false})});
        ASSERT_TRUE(session && session->phase() == Session::Phase::Ready);
        listing = runTask(session->catalog().channels()).value();
        // The tests index rows 0 and 1 without a check of their own, so a listing that is too
        // short has to fail here.
        ASSERT_GE(listing->size(), 3u);
        PlayerScreenModel::setEngineSetupForTests(PlayerScreenModel::EngineSetup{
            .makeEngine = [] { return new MpvEngine({.video = false, .audio = false}); },
            .timing = {},
        });

        // The hooks only record what was asked for, in raised, stopped and opened, as there is no
        // window to act on. They capture this, so the service must not outlive the fixture.
        service = std::make_unique<MprisService>(
            QDBusConnection::sessionBus(),
            MprisService::Hooks{
                .raise = [this] { ++raised; },
                .stop = [this](PlayerScreenModel* player) { stopped = player; },
                .openUri = [this](const QString& uri) { opened.append(uri); },
            });
        ASSERT_TRUE(service->start());
        // sessionBus() would hand back the service's own connection, and Qt answers calls to
        // itself without going over the bus. A connection under its own name makes the test a
        // separate client.
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"mpris-test-client"_s));
        ASSERT_TRUE(client->isConnected());
        const QString name = service->serviceName();
        const QString path = QString::fromLatin1(MprisService::objectPath);
        // Subscribed before a player is set, so the first changes are caught too. The SLOT texts
        // are matched at run time only, so a changed parameter type in BusListener shows up as a
        // failed connect().
        ASSERT_TRUE(client->connect(name, path, u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s,
                                    &listener, SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        ASSERT_TRUE(client->connect(name, path, QString::fromLatin1(playerInterface), u"Seeked"_s, &listener,
                                    SLOT(seeked(qlonglong))));
    }

    void TearDown() override
    {
        // The player goes first, while the service that follows it and the session it points to
        // still exist. The session goes last for the same reason.
        if (model)
            model->close();
        model.reset();
        service.reset();
        client.reset();
        // Frees the name, so the next test can open a fresh connection under it. The connection
        // closes only when no QDBusConnection object refers to it, which is why client is reset
        // before.
        QDBusConnection::disconnectFromBus(u"mpris-test-client"_s);
        // Static state: without this, a PlayerScreenModel made by a later test would still get
        // this engine setup.
        PlayerScreenModel::setEngineSetupForTests(std::nullopt);
        session.reset();
    }

    QDBusMessage call(const char* interface, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service->serviceName(),
                                                              QString::fromLatin1(MprisService::objectPath),
                                                              QString::fromLatin1(interface), method);
        message.setArguments(arguments);
        // Runs the event loop while waiting, so the service (on this thread) can answer.
        const QDBusMessage reply = client->call(message, QDBus::BlockWithGui);
        // An error reply marks the test as failed but is still returned, so the caller goes on
        // with an empty value.
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
        return reply;
    }

    QVariant property(const char* interface, const QString& name)
    {
        const QDBusMessage reply =
            call("org.freedesktop.DBus.Properties", u"Get"_s, {QString::fromLatin1(interface), name});
        // Get wraps its answer in a D-Bus variant, so two layers come off here. value(0) gives an
        // invalid variant if the reply has no arguments.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    void setProperty(const QString& name, const QVariant& value)
    {
        // Set expects its third argument as a D-Bus variant. A bare double would be sent with
        // another signature and would not match the method.
        call("org.freedesktop.DBus.Properties", u"Set"_s,
             {QString::fromLatin1(playerInterface), name, QVariant::fromValue(QDBusVariant(value))});
    }

    QString status() { return property(playerInterface, u"PlaybackStatus"_s).toString(); }
    QString title()
    {
        return asMap(property(playerInterface, u"Metadata"_s)).value(u"xesam:title"_s).toString();
    }
    qlonglong position() { return property(playerInterface, u"Position"_s).toLongLong(); }

    // Fills the player completely before the service sees it, and starts it last, so the service
    // follows it from its first state. It returns once the position has moved, up to 20 s later.
    // The index is used only together with a channel sequence.
    void play(const Playable& playable, std::optional<ChannelSequence> channels = std::nullopt,
              int index = -1)
    {
        model = std::make_unique<PlayerScreenModel>();
        model->setSession(session.get());
        model->setPlayable(QVariant::fromValue(playable));
        if (channels) {
            model->setChannels(QVariant::fromValue(*channels));
            model->setChannelIndex(index);
        }
        service->setPlayer(model.get());
        model->start();
        ASSERT_TRUE(spinUntil([&] { return model->controller()->position() > 0; }, 20000))
            << "the stream did not start";
    }

    Playable channel(int row) const
    {
        return Playable::liveChannel((*listing)[std::size_t(row)], session->catalog().client(),
                                     StreamFormat::ts);
    }

    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<Session> session;
    SharedList<Channel> listing;
    std::unique_ptr<MprisService> service;
    std::unique_ptr<QDBusConnection> client;
    BusListener listener;
    std::unique_ptr<PlayerScreenModel> model;
    int raised = 0;
    PlayerScreenModel* stopped = nullptr;
    QStringList opened;
};

TEST_F(MprisTest, IdentifiesItselfAndRaisesTheWindow)
{
    EXPECT_EQ(service->serviceName(), u"org.mpris.MediaPlayer2.ondril"_s);
    EXPECT_EQ(property(rootInterface, u"Identity"_s).toString(), u"Talvero Ondril"_s);
    EXPECT_EQ(property(rootInterface, u"DesktopEntry"_s).toString(), u"com.talvero.Ondril"_s);
    EXPECT_TRUE(property(rootInterface, u"CanRaise"_s).toBool());
    EXPECT_FALSE(property(rootInterface, u"HasTrackList"_s).toBool());
    EXPECT_TRUE(
        property(rootInterface, u"SupportedMimeTypes"_s).toStringList().contains(u"audio/x-mpegurl"_s));
    call(rootInterface, u"Raise"_s);
    // There is no wait here, so the service has to run the hook before it replies to Raise.
    EXPECT_EQ(raised, 1);

    // With no player open: stopped, and the commands do nothing.
    EXPECT_EQ(status(), u"Stopped"_s);
    EXPECT_FALSE(property(playerInterface, u"CanPlay"_s).toBool());
    EXPECT_TRUE(property(playerInterface, u"CanControl"_s).toBool());
    // Without a player these must still get a normal reply, because call() counts a D-Bus error as
    // a failure.
    call(playerInterface, u"PlayPause"_s);
    call(playerInterface, u"Next"_s);
    EXPECT_EQ(status(), u"Stopped"_s);

    call(playerInterface, u"OpenUri"_s, {u"http://127.0.0.1:9/tv.m3u"_s});
    EXPECT_EQ(opened, QStringList{u"http://127.0.0.1:9/tv.m3u"_s});

    // A second program on the same bus takes a name of its own.
    MprisService second(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"second"_s), {});
    ASSERT_TRUE(second.start());
    // The first service holds the plain name, so the second falls back to one with the process id.
    // Both live in this process, hence getpid().
    EXPECT_EQ(second.serviceName(), u"org.mpris.MediaPlayer2.ondril.instance%1"_s.arg(::getpid()));
}

TEST_F(MprisTest, LiveChannelStepsPausesAndStopsOverTheBus)
{
    play(channel(0), ChannelSequence(listing), 0);
    EXPECT_TRUE(spinUntil([&] { return status() == u"Playing"_s; }));
    const QVariantMap metadata = asMap(property(playerInterface, u"Metadata"_s));
    EXPECT_EQ(metadata.value(u"xesam:title"_s).toString(), (*listing)[0].name);
    EXPECT_TRUE(metadata.value(u"mpris:trackid"_s)
                    .value<QDBusObjectPath>()
                    .path()
                    .startsWith(u"/com/talvero/Ondril/track/"_s));
    if ((*listing)[0].streamIcon)
        EXPECT_EQ(metadata.value(u"mpris:artUrl"_s).toString(), *(*listing)[0].streamIcon);
    EXPECT_TRUE(property(playerInterface, u"CanGoNext"_s).toBool());
    // Previous is on offer even though row 0 is the first of the sequence.
    EXPECT_TRUE(property(playerInterface, u"CanGoPrevious"_s).toBool());
    EXPECT_FALSE(property(playerInterface, u"CanSeek"_s).toBool()) << "a live channel";
    EXPECT_EQ(listener.lastChange(u"PlaybackStatus"_s).toString(), u"Playing"_s);

    call(playerInterface, u"Next"_s);
    ASSERT_TRUE(spinUntil([&] { return title() == (*listing)[1].name; }));
    // The title is checked as announced too, since a desktop shell that relies on the signal would
    // otherwise go on showing the old channel.
    ASSERT_TRUE(spinUntil([&] {
        return asMap(listener.lastChange(u"Metadata"_s)).value(u"xesam:title"_s).toString() ==
               (*listing)[1].name;
    })) << "the new channel was announced";
    // SetPosition names the track it is meant for, so the id has to change with the channel. With
    // the same id, a late request could hit the wrong one.
    EXPECT_NE(
        asMap(property(playerInterface, u"Metadata"_s)).value(u"mpris:trackid"_s).value<QDBusObjectPath>(),
        metadata.value(u"mpris:trackid"_s).value<QDBusObjectPath>());
    call(playerInterface, u"Previous"_s);
    ASSERT_TRUE(spinUntil([&] { return title() == (*listing)[0].name; }));

    // PlayPause toggles, so its effect depends on the state it meets. Waiting for Playing makes
    // sure that it pauses here.
    ASSERT_TRUE(spinUntil([&] { return model->controller()->phase() == PlaybackPhase::Playing; }, 20000));
    call(playerInterface, u"PlayPause"_s);
    ASSERT_TRUE(spinUntil([&] { return status() == u"Paused"_s; }));
    EXPECT_TRUE(
        spinUntil([&] { return listener.lastChange(u"PlaybackStatus"_s).toString() == u"Paused"_s; }));
    call(playerInterface, u"Pause"_s);
    EXPECT_EQ(status(), u"Paused"_s) << "Pause on a paused player keeps it paused";
    call(playerInterface, u"Play"_s);
    ASSERT_TRUE(spinUntil([&] { return status() == u"Playing"_s; }));

    // MPRIS counts volume from 0 to 1 and the controller up to 100, so 0.5 becomes 50 and is
    // announced as 0.5 again. Both numbers are exact in binary, so == works.
    setProperty(u"Volume"_s, 0.5);
    EXPECT_TRUE(spinUntil([&] { return model->controller()->volume() == 50.0; }));
    EXPECT_TRUE(spinUntil([&] { return listener.lastChange(u"Volume"_s).toDouble() == 0.5; }));

    call(playerInterface, u"Stop"_s);
    // Stop has two effects: the hook receives the player, and the player is closed. The object
    // itself stays alive, as model still owns it.
    EXPECT_EQ(stopped, model.get());
    EXPECT_TRUE(model->isClosed());
    EXPECT_EQ(status(), u"Stopped"_s);
    EXPECT_TRUE(
        spinUntil([&] { return listener.lastChange(u"PlaybackStatus"_s).toString() == u"Stopped"_s; }));
}

TEST_F(MprisTest, FilmReportsItsLengthAndSeeks)
{
    Movie film;
    film.streamId = u"1000001"_s;
    film.name = u"The Film"_s;
    film.containerExtension = u"mp4"_s;
    // No channel sequence is passed, so there is nothing to step to and CanGoNext is expected to
    // be false.
    play(Playable::movie(film, session->catalog().client()));
    // The length can become known later than the first position, so the metadata is read only
    // after this wait.
    ASSERT_TRUE(spinUntil([&] { return model->controller()->duration() > 0; }, 20000));
    EXPECT_TRUE(spinUntil([&] { return property(playerInterface, u"CanSeek"_s).toBool(); }));
    EXPECT_FALSE(property(playerInterface, u"CanGoNext"_s).toBool());
    const QVariantMap metadata = asMap(property(playerInterface, u"Metadata"_s));
    EXPECT_EQ(metadata.value(u"xesam:title"_s).toString(), u"The Film"_s);
    // The controller counts in milliseconds and MPRIS in microseconds: 90'000 for a film of 90 s
    // becomes 90'000'000.
    EXPECT_EQ(metadata.value(u"mpris:length"_s).toLongLong(), model->controller()->duration() * 1000);
    const auto track = metadata.value(u"mpris:trackid"_s).value<QDBusObjectPath>();

    // A request for another track is stale and ignored; this one lands at 60 s.
    call(
        playerInterface, u"SetPosition"_s,
        {QVariant::fromValue(QDBusObjectPath(u"/com/talvero/Ondril/track/other"_s)), qlonglong(120'000'000)});
    // This carries the id just read from the metadata, so it counts as a request for the current
    // track.
    call(playerInterface, u"SetPosition"_s, {QVariant::fromValue(track), qlonglong(60'000'000)});
    ASSERT_TRUE(spinUntil([&] { return !listener.seeks.isEmpty(); }, 15000)) << "no Seeked signal";
    // A seek need not land on the exact time, so 57 to 63 s is accepted. The position gets 5 s of
    // room, because the film plays on until it is asked for.
    EXPECT_NEAR(double(listener.seeks.last()), 60e6, 3e6);
    EXPECT_NEAR(double(position()), 60e6, 5e6);

    // Seek is relative: 20 s back from about 60 s gives about 40 s. The margin of 4 s leaves room
    // for the first seek's error and the playing time since.
    call(playerInterface, u"Seek"_s, {qlonglong(-20'000'000)});
    ASSERT_TRUE(spinUntil([&] { return listener.seeks.size() >= 2; }, 15000));
    EXPECT_NEAR(double(listener.seeks.last()), 40e6, 4e6);

    setProperty(u"Rate"_s, 1.5);
    EXPECT_TRUE(spinUntil([&] { return model->controller()->rate() == 1.5; }));
}

TEST(MprisNoBusTest, StaysOffWithoutASessionBus)
{
    // The session bus can be found through its address or through a socket in the runtime folder,
    // so both leads are removed for the check. They are put back right after it, because the
    // environment belongs to the whole process.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", "/nonexistent-runtime");
    EXPECT_FALSE(MprisService::sessionBusExpected());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_RUNTIME_DIR", runtime);

    MprisService service(QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"nobus"_s), {});
    EXPECT_FALSE(service.start());
    EXPECT_FALSE(service.isRegistered());
    PlayerScreenModel idle;
    // The service did not start, yet it takes a player and direct commands and goes on reporting
    // Stopped. Callers can use it the same way with or without a bus.
    service.setPlayer(&idle);
    service.player()->PlayPause();
    service.player()->Stop();
    EXPECT_EQ(service.player()->playbackStatus(), u"Stopped"_s);
    QDBusConnection::disconnectFromBus(u"nobus"_s);
}

// Runs itself again inside a private session bus (dbus-run-session), so no desktop's bus is touched.
int main(int argc, char** argv)
{
    // The variable marks the second run. Without it the new process would start itself again
    // without end.
    if (qEnvironmentVariableIsEmpty("ONDRIL_PRIVATE_BUS")) {
        qputenv("ONDRIL_PRIVATE_BUS", "1");
        std::vector<char*> command{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        // The whole argument list is passed on, so test filters still work in the second run. The
        // list becomes "dbus-run-session -- program arguments", and execvp finds its end by the
        // null pointer.
        command.insert(command.end(), argv, argv + argc);
        command.push_back(nullptr);
        ::execvp(command[0], command.data());
        // Reached only if execvp failed, for instance because dbus-run-session is not installed.
        // The run then ends with an error instead of using the desktop's bus.
        std::perror("dbus-run-session");
        return 1;
    }
    // Has to come before QGuiApplication, which picks its platform when it is built. A value set
    // from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    // libmpv needs the C locale for numbers and does not create a player under another one.
    // QGuiApplication sets the locale from the environment, so this line has to follow it.
    std::setlocale(LC_NUMERIC, "C");
    if (qEnvironmentVariableIsEmpty("ONDRIL_TEST_ECHO"))
        log().setEcho(false);
    const int failed = RUN_ALL_TESTS();
    // Engine replies queued as the player closed finish before exit, as in the shared test main.
    for (int round = 0; round < 3; ++round) {
        // processEvents() alone leaves deleteLater() deletions undone outside a running event
        // loop, so they are sent by hand. One round can queue more work, hence the repeats.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return failed;
}

#include "mpris_test.moc"
