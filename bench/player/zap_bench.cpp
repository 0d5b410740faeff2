// Channel-change time of the player screen against the mpv command-line player, on the fake
// panel's live channels (.ts and HLS), and a film resumed at a stored point against mpv --start.
//
// Ours: from the Page Down key event sent to the real window to the first frame of the new channel
// on screen (the engine reports the new item playing, then the window swaps its next frame).
// mpv: the whole `mpv --no-config --vo=null --ao=null --frames=1 URL` process, start to exit,
// for the same addresses in the same run. Run under a display (scripts/bench_player starts Xvfb).

#include "app/fullscreen.h"
#include "app/ondrilapp.h"
#include "core/log.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/profilerepository.h"
#include "data/repo/userdatarepository.h"
#include "data/secrets/passwordvault.h"
#include "features/player/channelsequence.h"
#include "features/player/playerscreenmodel.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <clocale>
#include <cstdio>

// Times channel changes and a resumed film in the real player screen, and the mpv process on the
// same addresses. Bench.start must succeed first: it starts the panel, stores a profile that
// points at it, brings up the app in a window and fetches the channel listing. Each run then times
// mpv, puts a player screen over the app with push, and lets untilFirstFrame stop the clock. The
// window, the current screen and its model are shared by these steps, so runs go one after
// another. Both lists of times end in report.
Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_PlayerPlugin)

using namespace Qt::StringLiterals;

namespace {

// Row 0 is the opening channel, so the timed changes land on rows 1 to 20.
constexpr int zaps = 20;

struct Summary
{
    double median = 0;
    double worst = 0;
};

// Takes its list by value: sorting leaves the caller's times in run order, which report prints
// afterwards. Twenty times give the mean of the sorted entries 9 and 10, five times give entry 2;
// an empty list gives zeros.
Summary summarise(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.isEmpty())
        return {};
    const qsizetype n = ms.size();
    const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    return {median, ms.last()};
}

// The whole mpv process for one address, in milliseconds; negative when it failed.
double mpvFirstFrame(const QString& url, const QStringList& extra = {})
{
    QProcess mpv;
    QStringList args{u"--no-config"_s, u"--vo=null"_s, u"--ao=null"_s, u"--frames=1"_s, u"--really-quiet"_s};
    args += extra;
    args << url;
    // Started before the process, so the figure includes launching mpv as well as opening the
    // address.
    QElapsedTimer clock;
    clock.start();
    mpv.start(u"mpv"_s, args);
    if (!mpv.waitForFinished(30000) || mpv.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

class Bench
{
public:
    bool start()
    {
        QQuickStyle::setStyle(u"Material"_s);
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        panel = FakePanel::start({.scenario = QJsonObject{{u"media"_s, QJsonObject{{u"film_s"_s, 150}}}}});
        if (!panel)
            return false;
        // The vault is shared: the repository that saves the profile below and the app that later
        // reads it work with the same one.
        const SessionOptions options{dir.filePath(u"store"_s),
                                     std::make_shared<PasswordVault>(UserKey::Location{dir.filePath(u"key"_s), false})};
        {
            // The store and repository live only in this block, so they are gone before the app is
            // built on the same path. The profile must be saved and active by then, as the session
            // starts from it.
            Result<LocalStore> store = runTask(LocalStore::open(dir.filePath(u"store"_s)));
            ProfileRepository repository(store.value(), options.vault);
            Profile p;
            p.id = u"a"_s;
            p.name = u"Bench"_s;
            p.kind = PlaylistKind::xtream;
            p.baseUrl = panel->baseUrl();
            p.username = panel->username();
            p.password = panel->password();
            p.createdAt = QDateTime::currentDateTimeUtc();
            runTask(repository.save(p));
            runTask(repository.setActive(u"a"_s));
        }
        app = std::make_unique<OndrilApp>(options, QLocale(QLocale::English));
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(u"qrc:/"_s);
        app->attach(*view->engine());
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1280, 720);
        view->setSource(QUrl(u"qrc:/Ondril/App/Localised.qml"_s));
        view->show();
        Fullscreen::instance().attachWindow(view.get());
        // The catalog is asked for channels only once the session is ready; waiting ends after 30
        // s.
        if (!spinUntil([&] { return app->session()->phase() == Session::Phase::ready; }, 30000))
            return false;
        listing = runTask(app->session()->catalog().channels()).value();
        // Requires at least 22 channels: rows 0 to 20 are used, and one more follows the last
        // change.
        return listing && listing->size() > zaps + 1;
    }

    Playable channelAt(int row, StreamFormat format) const
    {
        return Playable::liveChannel((*listing)[std::size_t(row)], app->session()->catalog().client(), format);
    }

    // Replaces the current screen. A film passes no channels and index -1; a channel passes its
    // sequence and its row in it.
    void push(const Playable& playable, std::optional<ChannelSequence> channels, int index)
    {
        // The old screen goes before the new one is built, so two players never run at once. From
        // here until the end of push, model must not be used.
        screen.reset();
        QQmlComponent component(view->engine(), QUrl(u"qrc:/Ondril/Features/player/PlayerScreen.qml"_s));
        QVariantMap inputs{{u"playable"_s, QVariant::fromValue(playable)}, {u"channelIndex"_s, index}};
        if (channels)
            inputs.insert(u"channels"_s, QVariant::fromValue(*channels));
        screen.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(inputs)));
        if (!screen) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::exit(2);
        }
        // The parent item only places the screen in the window; the unique_ptr still owns it. The
        // size is set once and does not follow the window.
        screen->setParentItem(view->contentItem());
        screen->setSize(view->contentItem()->size());
        screen->setZ(100);
        // Key events go to the window, which hands them to the focused item; without focus Page
        // Down would not reach the player.
        screen->forceActiveFocus();
        model = screen->property("model").value<PlayerScreenModel*>();
    }

    // Milliseconds until the current item shows its first frame at or past `from` ms, or -1.
    double untilFirstFrame(const QElapsedTimer& clock, const QString& id, qint64 from = 0)
    {
        // The id matters as much as the phase: just after a key press the previous channel may
        // still be playing, which would stop the clock at once.
        const bool shown = spinUntil(
            [&] {
                const PlaybackController* c = model->controller();
                return c->playable() && c->playable()->id() == id && c->phase() == PlaybackPhase::playing &&
                       c->engine()->position() >= from;
            },
            30000);
        if (!shown)
            return -1;
        // The frame reaches the screen with the window's next swap.
        bool swapped = false;
        // Connected only now, so swaps from before the item played do not count. The lambda refers
        // to a local, so it must be disconnected before returning.
        const auto connection = QObject::connect(view.get(), &QQuickWindow::frameSwapped, [&] { swapped = true; });
        // Asks for a frame, since a window with nothing to redraw need not swap.
        view->update();
        spinUntilPrecise([&] { return swapped; });
        QObject::disconnect(connection);
        return double(clock.nsecsElapsed()) / 1e6;
    }

    // Like spinUntil, but it checks at every event, not every 10 ms.
    static void spinUntilPrecise(const std::function<bool()>& done)
    {
        // The 10 s limit keeps the bench from hanging if the condition never comes true.
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }

    void zapRun(StreamFormat format, const char* name)
    {
        // Built from the same listing that channelAt indexes, so the i-th Page Down is expected to
        // reach row i.
        const ChannelSequence all(listing);
        // mpv first, which also makes sure the panel has made every channel's media.
        QList<double> theirs;
        for (int i = 1; i <= zaps; ++i)
            theirs << mpvFirstFrame(channelAt(i, format).url().toString());

        push(channelAt(0, format), all, 0);
        QElapsedTimer clock;
        clock.start();
        // The opening channel's time is dropped: it includes building the screen, which a channel
        // change does not.
        untilFirstFrame(clock, channelAt(0, format).id());
        QTest::qWait(500);
        QList<double> ours;
        for (int i = 1; i <= zaps; ++i) {
            // Restarts from zero before the key is sent, so handling the key is part of the time.
            clock.start();
            QTest::keyClick(view.get(), Qt::Key_PageDown);
            ours << untilFirstFrame(clock, u"live:"_s + (*listing)[std::size_t(i)].streamId);
            // A pause outside the timing, so the next press meets a channel that has been playing
            // for a moment.
            QTest::qWait(300);
        }
        screen.reset();
        report(name, ours, theirs);
    }

    void filmRun()
    {
        Movie m;
        m.streamId = u"1000001"_s;
        m.name = u"The Film"_s;
        m.containerExtension = u"mp4"_s;
        const Playable film = Playable::movie(m, app->session()->catalog().client());
        QList<double> ours;
        QList<double> theirs;
        for (int i = 0; i < 5; ++i) {
            theirs << mpvFirstFrame(film.url().toString(), {u"--start=90"_s});
            // Written anew each round so every start has the same stored point: 90000 ms here is
            // the --start=90 given to mpv.
            app->session()->userData().saveResume(film.id(), m.name, std::chrono::milliseconds(90000),
                                                  std::chrono::milliseconds(150000));
            QElapsedTimer clock;
            clock.start();
            // Unlike a channel change, this time includes building the player screen.
            push(film, std::nullopt, -1);
            // Accepts a position up to one second short of the stored 90000 ms, but not a film
            // that began from the start.
            ours << untilFirstFrame(clock, film.id(), 89000);
            screen.reset();
            QTest::qWait(300);
        }
        report("film resumed at 90 s", ours, theirs);
    }

    static void report(const char* name, const QList<double>& ours, const QList<double>& theirs)
    {
        const Summary a = summarise(ours);
        const Summary b = summarise(theirs);
        // A ratio below 1 means ours was faster: medians of 150 and 300 ms print 0.50. It prints
        // 0.00 when mpv's median is not above zero.
        std::printf("%-22s ours median %7.1f ms worst %7.1f ms | mpv median %7.1f ms worst %7.1f ms | ratio %.2f\n",
                    name, a.median, a.worst, b.median, b.worst, b.median > 0 ? a.median / b.median : 0.0);
        QStringList all;
        for (double v : ours)
            all << QString::number(v, 'f', 0);
        std::printf("  ours: %s\n", qPrintable(all.join(u' ')));
        all.clear();
        for (double v : theirs)
            all << QString::number(v, 'f', 0);
        std::printf("  mpv:  %s\n", qPrintable(all.join(u' ')));
        std::fflush(stdout);
    }

    // Members are destroyed in reverse order, so the order here matters: the screen goes before
    // the view whose engine made it, the view before the app attached to that engine, then the
    // panel, and last the folder holding the store and key.
    QTemporaryDir dir;
    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<OndrilApp> app;
    std::unique_ptr<QQuickView> view;
    SharedList<Channel> listing;
    std::unique_ptr<QQuickItem> screen;
    PlayerScreenModel* model = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    // Must follow the application object, which on Unix takes up the environment's locale; this
    // puts the decimal point back for C number formatting.
    std::setlocale(LC_NUMERIC, "C");
    log().setEcho(false);
    // Declared after the application, so its window and screen are destroyed while the application
    // still exists.
    Bench bench;
    if (!bench.start()) {
        std::fprintf(stderr, "the bench could not connect to the fake panel\n");
        return 1;
    }
    bench.zapRun(StreamFormat::ts, "zap .ts");
    bench.zapRun(StreamFormat::hls, "zap HLS");
    bench.filmRun();
    return 0;
}
