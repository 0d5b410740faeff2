// Channel-change time of the player screen against the mpv command-line player, on the fake
// panel's live channels (.ts and HLS), and a film resumed at a stored point against mpv --start.
//
// Ours: from the Page Down key event sent to the real window to the first frame of the new channel
// on screen (the engine reports the new item playing, then the window swaps its next frame).
// mpv: the whole `mpv --no-config --vo=null --ao=null --frames=1 URL` process, start to exit,
// for the same addresses in the same run, after an uncounted pass that has the panel make each
// channel's media. Run under a display (scripts/bench_player starts Xvfb).

#include "app/fullscreen.h"
#include "app/ondrilapp.h"
#include "core/log.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/profilerepository.h"
#include "data/repo/userdatarepository.h"
#include "data/secrets/passwordvault.h"
#include "features/player/channelsequence.h"
#include "features/player/playerscreenmodel.h"
#include "core/zone.h"
#include "ui/navigator.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <clocale>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_PlayerPlugin)

using namespace Qt::StringLiterals;

namespace {

constexpr int zaps = 20;

struct Summary
{
    double median = 0;
    double worst = 0;
};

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
        const SessionOptions options{dir.filePath(u"store"_s),
                                     std::make_shared<PasswordVault>(UserKey::Location{dir.filePath(u"key"_s), false})};
        {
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
        if (!spinUntil([&] { return app->session()->phase() == Session::Phase::Ready; }, 30000))
            return false;
        listing = runTask(app->session()->catalog().channels()).value();
        return listing && listing->size() > zaps + 1;
    }

    Playable channelAt(int row, StreamFormat format) const
    {
        return Playable::liveChannel((*listing)[std::size_t(row)], app->session()->catalog().client(), format);
    }

    // Opens the player page through the navigator, as the browsing screens do.
    void push(const Playable& playable, std::optional<ChannelSequence> channels, int index)
    {
        Navigator* navigator = Navigator::of(view->rootObject());
        QVariantMap inputs{{u"playable"_s, QVariant::fromValue(playable)}, {u"channelIndex"_s, index}};
        if (channels)
            inputs.insert(u"channels"_s, QVariant::fromValue(*channels));
        runDetached([](Navigator* navigator, QVariantMap inputs) -> QCoro::Task<void> {
            co_await navigator->show(Navigator::Page::Player, inputs);
        }(navigator, inputs));
        QQuickItem* page = nullptr;
        spinUntil([&] {
            page = find(view->contentItem(), u"playerScreen"_s);
            return page != nullptr;
        });
        model = page->property("model").value<PlayerScreenModel*>();
        spinUntil([&] { return page->hasActiveFocus(); });
    }

    void leave()
    {
        Navigator::of(view->rootObject())->closeAll();
        spinUntil([&] { return !find(view->contentItem(), u"playerScreen"_s); });
        model = nullptr;
    }

    static QQuickItem* find(QQuickItem* at, const QString& name)
    {
        if (!at)
            return nullptr;
        if (at->objectName() == name)
            return at;
        for (QQuickItem* child : at->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }

    // Milliseconds until the current item shows its first frame at or past `from` ms, or -1.
    double untilFirstFrame(const QElapsedTimer& clock, const QString& id, qint64 from = 0)
    {
        const bool shown = spinUntil(
            [&] {
                const PlaybackController* c = model->controller();
                return c->playable() && c->playable()->id() == id && c->phase() == PlaybackPhase::Playing &&
                       c->engine()->position() >= from;
            },
            30000);
        if (!shown)
            return -1;
        // The frame reaches the screen with the window's next swap.
        bool swapped = false;
        const auto connection = QObject::connect(view.get(), &QQuickWindow::frameSwapped, [&] { swapped = true; });
        view->update();
        spinUntilPrecise([&] { return swapped; });
        QObject::disconnect(connection);
        return double(clock.nsecsElapsed()) / 1e6;
    }

    // Like spinUntil, but it checks at every event, not every 10 ms.
    static void spinUntilPrecise(const std::function<bool()>& done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }

    void zapRun(StreamFormat format, const char* name)
    {
        const ChannelSequence all(listing);
        // A first pass, not counted, makes the panel make every channel's media.
        for (int i = 0; i <= zaps; ++i)
            mpvFirstFrame(channelAt(i, format).url().toString());
        QList<double> theirs;
        QList<double> theirsHw;
        for (int i = 1; i <= zaps; ++i) {
            theirs << mpvFirstFrame(channelAt(i, format).url().toString());
            theirsHw << mpvFirstFrame(channelAt(i, format).url().toString(), {u"--hwdec=auto"_s});
        }

        push(channelAt(0, format), all, 0);
        QElapsedTimer clock;
        clock.start();
        untilFirstFrame(clock, channelAt(0, format).id());
        QTest::qWait(500);
        QList<double> ours;
        QList<double> toLoad;
        for (int i = 1; i <= zaps; ++i) {
            // The engine starts loading once the controller has set its properties.
            double loading = -1;
            const auto connection = QObject::connect(model->controller()->engine(), &MediaEngine::bufferingChanged,
                                                     [&](bool buffering) {
                                                         if (buffering && loading < 0)
                                                             loading = double(clock.nsecsElapsed()) / 1e6;
                                                     });
            clock.start();
            QTest::keyClick(view.get(), Qt::Key_PageDown);
            ours << untilFirstFrame(clock, u"live:"_s + (*listing)[std::size_t(i)].streamId);
            QObject::disconnect(connection);
            toLoad << loading;
            QTest::qWait(300);
        }
        leave();
        report(name, ours, theirs);
        report("  (mpv --hwdec=auto)", ours, theirsHw);
        report("  (ours to loadfile)", toLoad, theirs);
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
        mpvFirstFrame(film.url().toString(), {u"--start=90"_s}); // the panel makes the film first
        QList<double> theirsHw;
        for (int i = 0; i < 5; ++i) {
            theirs << mpvFirstFrame(film.url().toString(), {u"--start=90"_s});
            theirsHw << mpvFirstFrame(film.url().toString(), {u"--start=90"_s, u"--hwdec=auto"_s});
            app->session()->userData().saveResume(film.id(), m.name, std::chrono::milliseconds(90000),
                                                  std::chrono::milliseconds(150000));
            QElapsedTimer clock;
            clock.start();
            push(film, std::nullopt, -1);
            ours << untilFirstFrame(clock, film.id(), 89000);
            leave();
            QTest::qWait(300);
        }
        report("film resumed at 90 s", ours, theirs);
        report("  (mpv --hwdec=auto)", ours, theirsHw);
    }

    static void report(const char* name, const QList<double>& ours, const QList<double>& theirs)
    {
        const Summary a = summarise(ours);
        const Summary b = summarise(theirs);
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

    QTemporaryDir dir;
    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<OndrilApp> app;
    std::unique_ptr<QQuickView> view;
    SharedList<Channel> listing;
    PlayerScreenModel* model = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    log().setEcho(false);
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
