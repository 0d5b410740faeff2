#include "core/localzone.h"
#include "heap/arenalimit.h"
#include "heap/hugepageheap.h"
#include "features/live/livechannels.h"
#include "features/live/livescreenmodel.h"
#include "data/models/serverurl.h"
#include "state/session.h"
#include "support/framebench.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <string>

Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_PlayerPlugin)

using namespace Qt::StringLiterals;

// Live TV as drawn, under a real display (Xvfb), on a cached listing of generated channels from
// tools/fake-panel:
// - opening: from the screen's creation to the first frame that shows channel rows, next to
//   `ondril-cli connect` loading the same cached listing (its own "elapsedMs"), taken in the same run;
// - typing: the synchronous rebuild after each keystroke of a query, a category change and the filter,
//   through the screen's own model (what the view sees, not the bare computation);
// - scrolling: frame intervals while the list scrolls at a steady speed for 10 s;
// - the next visit: the same opening with a new session on the same store, where the first rows are
//   those the first visit kept, and when the whole list is there.
// usage: bench_live_screen [channels]   (default 300000)
namespace {

QString sibling(const QString& relative)
{
    return QCoreApplication::applicationDirPath() + u"/../../"_s + relative;
}

struct Panel
{
    QProcess process;
    QJsonObject ready;
};

constexpr int logoVariety = 24;

bool startPanel(Panel& panel, const QDir& folder, int channels)
{
    const QString scenario = folder.filePath(u"scenario.json"_s);
    QFile file(scenario);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A real server's logos cost this machine nothing to make: the panel draws few pictures (made
    // before the clock starts, see warmLogos) while the screen still fetches and decodes each address.
    file.write(QJsonDocument(QJsonObject{{u"sizes"_s, QJsonObject{{u"live"_s, channels}}},
                                         {u"images"_s, QJsonObject{{u"variety"_s, logoVariety}}}})
                   .toJson());
    file.close();
    panel.process.start(sibling(u"tools/fake-panel/fake-panel"_s),
                        {u"--port"_s, u"0"_s, u"--scenario"_s, scenario, u"--cache"_s, folder.filePath(u"panel"_s)});
    if (!panel.process.waitForReadyRead(60000))
        return false;
    panel.ready = QJsonDocument::fromJson(panel.process.readLine()).object();
    return !panel.ready.isEmpty();
}

// Has the panel make every picture it will serve for logos, so no picture is drawn while timing.
bool warmLogos(const Panel& panel)
{
    QNetworkAccessManager network;
    int pending = logoVariety;
    bool allMade = true;
    for (int id = 0; id < logoVariety; ++id) {
        const QUrl url(panel.ready.value(u"base_url"_s).toString() + u"/images/logo/"_s + QString::number(id) + u".png"_s);
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            allMade = allMade && reply->error() == QNetworkReply::NoError;
            --pending;
            reply->deleteLater();
        });
    }
    return bench::spinUntil([&] { return pending == 0; }, 120000) && allMade;
}

// One `ondril-cli connect` loading the live listing into (or from) the store; its "live" line.
QJsonObject cliConnect(const Panel& panel, const QString& store)
{
    const QJsonObject account = panel.ready.value(u"accounts"_s).toArray().first().toObject();
    QProcess cli;
    cli.start(sibling(u"tools/ondril-cli/ondril-cli"_s),
              {u"connect"_s, u"--xtream"_s, panel.ready.value(u"base_url"_s).toString(), u"--username"_s,
               account.value(u"username"_s).toString(), u"--store"_s, store, u"--load"_s, u"live"_s});
    cli.write(account.value(u"password"_s).toString().toUtf8() + '\n');
    cli.closeWriteChannel();
    cli.waitForFinished(600000);
    for (const QByteArray& line : cli.readAllStandardOutput().split('\n')) {
        const QJsonObject json = QJsonDocument::fromJson(line).object();
        if (json.value(u"kind"_s).toString() == u"live"_s)
            return json;
    }
    std::fprintf(stderr, "ondril-cli connect failed: %s\n", cli.readAllStandardError().constData());
    return {};
}

// The playlist `ondril-cli connect` signed in with, under the id it derives from the address and user.
Profile cliProfile(const Panel& panel)
{
    const QJsonObject account = panel.ready.value(u"accounts"_s).toArray().first().toObject();
    Profile profile;
    profile.name = u"ondril-cli"_s;
    profile.kind = PlaylistKind::xtream;
    profile.baseUrl = ServerUrl::parse(panel.ready.value(u"base_url"_s).toString())->baseUrl;
    profile.username = account.value(u"username"_s).toString();
    profile.password = account.value(u"password"_s).toString();
    profile.createdAt = QDateTime::currentDateTimeUtc();
    const QByteArray identity = "xtream|" + profile.baseUrl.toEncoded() + '|' + profile.username.toUtf8();
    profile.id = u"cli"_s + QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(12));
    return profile;
}

} // namespace

int main(int argc, char** argv)
{
    // As the application does: its heap set-up, and the listing's dates read in the local zone.
    restartWithHugePageHeap(argv);
    limitHeapArenas();
    pinLocalTimeZone();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    const int channelCount = argc > 1 ? std::atoi(argv[1]) : 300000;

    QTemporaryDir dir;
    QDir folder(dir.path());
    Panel panel;
    if (!startPanel(panel, folder, channelCount)) {
        std::fprintf(stderr, "tools/fake-panel did not start (build the fake-panel and ondril-cli targets)\n");
        return 1;
    }
    if (!warmLogos(panel)) {
        std::fprintf(stderr, "the panel made no logos (is ImageMagick installed?)\n");
        return 1;
    }
    const QString store = folder.filePath(u"store"_s);
    // The first connection downloads and compacts the listing; later ones read the compact copy.
    const QJsonObject first = cliConnect(panel, store);
    if (first.isEmpty())
        return 1;
    qint64 cliBest = -1;
    for (int i = 0; i < 3; ++i) {
        const QJsonObject again = cliConnect(panel, store);
        const qint64 ms = again.value(u"elapsedMs"_s).toInteger(-1);
        if (again.value(u"source"_s).toString() != u"compact"_s || ms < 0) {
            std::fprintf(stderr, "ondril-cli did not load the cached listing\n");
            return 1;
        }
        cliBest = cliBest < 0 ? ms : std::min(cliBest, ms);
    }
    std::printf("channels: %d; ondril-cli connect loads the cached listing in %lld ms (best of 3)\n",
                int(first.value(u"count"_s).toInt()), cliBest);

    Session session(SessionOptions{store, {}});
    QCoro::waitFor(session.start());
    // ondril-cli signs in without saving the playlist: sign in with the same one here, under the id
    // ondril-cli gives it, so the listing comes from the cache it left.
    if (session.phase() == Session::Phase::NeedsProfile)
        QCoro::waitFor(session.use(cliProfile(panel)));
    if (session.phase() != Session::Phase::Ready) {
        std::fprintf(stderr, "the session did not resume the stored playlist\n");
        return 1;
    }

    QQuickView view;
    view.engine()->addImportPath(u"qrc:/"_s);
    view.resize(1400, 900);
    view.show();
    bench::spinUntil([&] { return view.isExposed(); }, 10000);

    QElapsedTimer clock;
    std::atomic<bool> rowsInScene = false;
    std::atomic<qint64> rowsShownAt = -1;
    std::atomic<bool> recording = false;
    std::atomic<qint64> lastSwap = -1;
    std::atomic<int> framesWhileOpening = 0;
    std::vector<qint64> scrolling;
    // A change made at changedAt is on screen with the first frame synchronised after it.
    std::atomic<qint64> changedAt = std::numeric_limits<qint64>::max();
    std::atomic<bool> changeSynced = false;
    std::atomic<qint64> changeShownAt = -1;
    QObject::connect(&view, &QQuickWindow::afterSynchronizing, &view, [&] {
        if (clock.nsecsElapsed() > changedAt)
            changeSynced = true;
    }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (changeSynced && changeShownAt < 0)
            changeShownAt = now;
        if (rowsInScene && rowsShownAt < 0)
            rowsShownAt = now;
        if (rowsShownAt < 0)
            ++framesWhileOpening;
        if (recording) {
            if (lastSwap >= 0)
                scrolling.push_back(now - lastSwap);
            lastSwap = now;
        }
    }, Qt::DirectConnection);

    QQmlComponent component(view.engine());
    component.setData("import Ondril.Features\nLiveScreen {}", QUrl(u"qrc:/bench/Live.qml"_s));
    QQuickItem* list = nullptr;
    auto findList = [&] {
        if (!list && view.contentItem())
            list = view.contentItem()->findChild<QQuickItem*>(u"channelList"_s);
        return list;
    };
    // Checked on the GUI thread before each frame is synchronised: rows in this frame are on screen
    // once it is swapped.
    QObject::connect(&view, &QQuickWindow::afterAnimating, &view, [&] {
        // Delegates hang in the view's content item, not under the view as QObject children.
        const auto* content = findList() ? list->property("contentItem").value<QQuickItem*>() : nullptr;
        if (!rowsInScene && content && list->isVisible() && list->property("count").toInt() > 0
            && !content->childItems().isEmpty())
            rowsInScene = true;
    });

    clock.start();
    auto* screen = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{u"session"_s, QVariant::fromValue(&session)}}));
    if (!screen) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, screen);
    screen->setSize(QSizeF(1400, 900));
    if (!bench::spinUntil([&] { return rowsShownAt >= 0; }, 120000)) {
        auto* model = screen->property("model").value<LiveScreenModel*>();
        std::fprintf(stderr, "Live TV showed no rows (list %s, %d rows; category %s; empty state %d; session %d)\n",
                     findList() ? "found" : "missing", list ? list->property("count").toInt() : -1,
                     model ? qPrintable(model->category()) : "?", model ? int(model->empty()) : -1,
                     int(session.phase()));
        return 1;
    }
    const double openMs = double(rowsShownAt) / 1e6;
    std::printf("open: first rows on screen %.0f ms after the screen was made; %.2f x ondril-cli's cached load "
                "(target at most 1.5 x); %d frames drawn meanwhile\n",
                openMs, openMs / double(std::max<qint64>(1, cliBest)), int(framesWhileOpening));

    // Rebuilds as the user causes them, through the screen's model.
    auto* model = screen->property("model").value<LiveScreenModel*>();
    // Each change's synchronous part (the model's rebuild and what the view does at once), and the
    // time until the frame showing it is on screen (the view lays out its rows when it polishes).
    struct Timing
    {
        double sync;
        double shown;
    };
    const auto timed = [&](auto change) {
        changeSynced = false;
        changeShownAt = -1;
        const qint64 start = clock.nsecsElapsed();
        changedAt = start;
        change();
        const double sync = double(clock.nsecsElapsed() - start) / 1e6;
        view.update();
        bench::spinUntil([&] { return changeShownAt >= 0; }, 5000, 1);
        const double shown = changeShownAt >= 0 ? double(changeShownAt - start) / 1e6 : -1;
        changedAt = std::numeric_limits<qint64>::max();
        bench::spinUntil([] { return false; }, 30);
        return Timing{sync, shown};
    };
    const auto summary = [](std::vector<Timing> timings) {
        std::vector<double> sync, shown;
        for (const Timing& t : timings) {
            sync.push_back(t.sync);
            shown.push_back(t.shown);
        }
        std::sort(sync.begin(), sync.end());
        std::sort(shown.begin(), shown.end());
        char text[160];
        std::snprintf(text, sizeof text, "rebuild median %.2f ms, worst %.2f ms; on screen median %.1f ms, worst %.1f ms",
                      sync[sync.size() / 2], sync.back(), shown[shown.size() / 2], shown.back());
        return std::string(text);
    };
    std::vector<Timing> keystrokes;
    const QString word = u"sport news"_s;
    for (int round = 0; round < 3; ++round) {
        for (qsizetype n = 1; n <= word.size(); ++n)
            keystrokes.push_back(timed([&] { model->setQuery(word.left(n)); }));
        for (qsizetype n = word.size() - 1; n >= 0; --n)
            keystrokes.push_back(timed([&] { model->setQuery(word.left(n)); }));
    }
    std::printf("keystrokes: %zu, %s (target 10 ms)\n", keystrokes.size(), summary(keystrokes).c_str());
    std::vector<Timing> categories;
    const QVariantList entries = model->categories();
    for (int i = 0; i < std::min<int>(40, int(entries.size())); ++i)
        categories.push_back(timed([&] { model->setCategory(entries[i].toMap().value(u"id"_s).toString()); }));
    std::printf("category changes: %zu, %s\n", categories.size(), summary(categories).c_str());
    model->setCategory(LiveChannels::allId);
    bench::spinUntil([] { return false; }, 100);
    CatalogFilter filter;
    filter.minQuality = ChannelQuality::hd;
    filter.onlyArchive = true;
    const Timing filtered = timed([&] { model->setFilter(filter); });
    const Timing cleared = timed([&] { model->setFilter(CatalogFilter{}); });
    std::printf("filter: rebuild %.2f ms, on screen "
                "%.1f ms; cleared: %.2f ms, %.1f ms\n",
                filtered.sync, filtered.shown, cleared.sync, cleared.shown);

    // Scrolling at a steady 2000 px/s for 10 s.
    bench::spinUntil([] { return false; }, 500);
    QQmlComponent animation(view.engine());
    animation.setData("import QtQuick\nNumberAnimation { property: \"contentY\"; from: 0; to: 20000; duration: 10000 }",
                      QUrl(u"qrc:/bench/Scroll.qml"_s));
    QObject* scroll = animation.create();
    scroll->setProperty("target", QVariant::fromValue(static_cast<QObject*>(list)));
    recording = true;
    QMetaObject::invokeMethod(scroll, "start");
    bench::spinUntil([&] { return !scroll->property("running").toBool(); }, 60000);
    recording = false;
    bench::printFrameIntervals("scroll", std::move(scrolling));
    delete scroll;

    // The next visit, as at the program's next start: a new session on the same store. Its first
    // rows are those this visit kept; the whole list follows once the listing is read.
    delete screen;
    list = nullptr;
    session.dispose();
    Session again(SessionOptions{store, {}});
    QCoro::waitFor(again.start());
    if (again.phase() == Session::Phase::NeedsProfile)
        QCoro::waitFor(again.use(cliProfile(panel)));
    rowsInScene = false;
    rowsShownAt = -1;
    framesWhileOpening = 0;
    clock.restart();
    screen = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{u"session"_s, QVariant::fromValue(&again)}}));
    view.setContent(QUrl(), &component, screen);
    screen->setSize(QSizeF(1400, 900));
    auto* returning = screen->property("model").value<LiveScreenModel*>();
    const bool shown = bench::spinUntil([&] { return rowsShownAt >= 0; }, 120000);
    const bool previewed = returning->previewing();
    bench::spinUntil([&] { return !returning->previewing() && returning->channelLoad()->hasValue(); }, 120000);
    const double wholeMs = double(clock.nsecsElapsed()) / 1e6;
    if (shown) {
        const double againMs = double(rowsShownAt) / 1e6;
        std::printf("next visit: first rows on screen %.0f ms (%s), %.2f x ondril-cli's cached load (target at "
                    "most 1.5 x); the whole list %.0f ms, %.2f x\n",
                    againMs, previewed ? "those the last visit kept" : "from the listing",
                    againMs / double(std::max<qint64>(1, cliBest)), wholeMs,
                    wholeMs / double(std::max<qint64>(1, cliBest)));
    } else {
        std::fprintf(stderr, "the next visit showed no rows\n");
    }

    delete screen;
    again.dispose();
    panel.process.terminate();
    panel.process.waitForFinished(5000);
    return 0;
}
