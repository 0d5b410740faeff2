#include "core/localzone.h"
#include "data/models/movie.h"
#include "data/repo/cataloglistings.h"
#include "ui/artworkprovider.h"
#include "ui/models/movielistmodel.h"
#include "support/framebench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Ondril_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Ondril_PlayerPlugin)

using namespace Qt::StringLiterals;

// The film grid as drawn, under a real display (Xvfb): scrolled at a steady speed to measure the
// frame intervals, then paged through 10,000 posters, each page waiting for its posters to be
// decoded, to measure how much resident memory the posters leave behind. Posters are PNG files
// (300x450) that tools/fake-panel serves over loopback HTTP from a folder: 48 pictures, each linked
// under many names, so every poster has its own address as on a real panel and goes through the same
// network, disk cache, decoding and image caches.
// usage: bench_poster_scroll [films] [posters to page through] [0: no posters, 2: plain tiles]
//        [a QML file drawn instead of the grid]
//
// Measured in the release build under xvfb-run on the 2-core machine while two other builds ran
// (load average 8 to 9, so the frame figures are far from an idle machine's), 300k films, 1400x900:
//   GridView (Qt 6.4 never reuses its tiles; every tile scrolled in is built anew):
//     real tiles  +2676 MB after 10,000 posters; no posters +1678 MB; plain tiles +111 MB
//     scroll, real tiles (old grid drawn from a QML file, runs alternated with the new one):
//     159-238 frames in 10 s, p50 32-50 ms, worst 153-582 ms, 100 % of frames over 16.7 ms,
//     46-84 % over 33.4 ms
//   TableView over GridTableModel (tiles reused; 32 tiles alive):
//     real tiles  +0 to +7 MB after 10,000 posters; no posters +0 MB; plain tiles +0 MB
//     scroll, real tiles: 162-387 frames in 10 s, p50 22-52 ms, worst 80-322 ms,
//     71-100 % of frames over 16.7 ms, 13-88 % over 33.4 ms; plain tiles 601 frames, p50 13.5 ms
//   The frame figures swing with the other builds from run to run; only runs taken side by side
//   compare, and in those the reused tiles gave about 1.5 to 2 times the frames.
namespace {

constexpr int pictures = 48;

qint64 residentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void writePosters(const QDir& folder, int count)
{
    for (int p = 0; p < pictures; ++p) {
        QImage image(300, 450, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(p * 360 / pictures, 120, 110));
        QPainter painter(&image);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(36);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(image.rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                         u"Poster %1"_s.arg(p));
        painter.end();
        image.save(folder.filePath(u"picture-%1.png"_s.arg(p)));
    }
    for (int i = 0; i < count; ++i) {
        const QByteArray from = QFile::encodeName(folder.filePath(u"picture-%1.png"_s.arg(i % pictures)));
        const QByteArray to = QFile::encodeName(folder.filePath(u"poster-%1.png"_s.arg(i)));
        if (::link(from.constData(), to.constData()) != 0)
            QFile::copy(QString::fromLocal8Bit(from), QString::fromLocal8Bit(to));
    }
}

SharedList<Movie> films(const QString& origin, int count, int withPosters)
{
    auto list = std::make_shared<RecordList<Movie>>();
    for (int i = 0; i < count; ++i) {
        Movie m;
        m.streamId = QString::number(100000 + i);
        m.name = u"EN - A film with a longer title number %1 (%2)"_s.arg(i).arg(1960 + i % 64);
        m.rating = (i % 90) / 10.0;
        if (i < withPosters)
            m.streamIcon = origin + u"/files/poster-%1.png"_s.arg(i);
        list->push_back(std::move(m));
    }
    return list;
}

// The items of that name under `item`, through the item tree (a view's delegates need not be its QObject
// children).
QList<QQuickItem*> itemsNamed(QQuickItem* item, const QString& name)
{
    QList<QQuickItem*> found;
    if (!item)
        return found;
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name)
            found.append(child);
        found += itemsNamed(child, name);
    }
    return found;
}

// tools/fake-panel serving the folder under /files/; its origin, or empty when it did not start.
QString startPanel(QProcess& panel, const QDir& folder)
{
    const QString scenario = folder.filePath(u"scenario.json"_s);
    QFile file(scenario);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QJsonDocument(QJsonObject{{u"static"_s, QJsonArray{QJsonObject{{u"prefix"_s, u"/files/"_s},
                                                                              {u"dir"_s, folder.path()}}}}})
                   .toJson());
    file.close();
    const QString exe = QCoreApplication::applicationDirPath() + u"/../../tools/fake-panel/fake-panel"_s;
    panel.start(exe, {u"--port"_s, u"0"_s, u"--scenario"_s, scenario, u"--cache"_s, folder.filePath(u"panel"_s)});
    if (!panel.waitForReadyRead(20000))
        return {};
    return QJsonDocument::fromJson(panel.readLine()).object().value(u"origin"_s).toString();
}

} // namespace

int main(int argc, char** argv)
{
    // As the application does: the listing's dates are read in the local zone.
    pinLocalTimeZone();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    const int filmCount = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int pageThrough = argc > 2 ? std::atoi(argv[2]) : 10000;

    QTemporaryDir dir;
    QDir folder(dir.path());
    writePosters(folder, pageThrough + 400);
    QProcess panel;
    const QString origin = startPanel(panel, folder);
    if (origin.isEmpty()) {
        std::fprintf(stderr, "tools/fake-panel did not start (build the fake-panel target)\n");
        return 1;
    }
    MovieListModel model;
    // A third argument of 0 leaves the films without posters: what the grid alone costs.
    const bool withPosters = argc > 3 ? std::atoi(argv[3]) == 1 : true;
    model.setList(films(origin, filmCount, withPosters ? pageThrough + 400 : 0));

    QQuickView view;
    view.engine()->addImportPath(u"qrc:/"_s);
    ArtworkSource::useCacheFolder(*view.engine(), folder.filePath(u"cache"_s));
    QQmlComponent component(view.engine());
    // A fifth argument names a file whose QML replaces the grid below (same root properties): a way
    // to try out a tile's parts one by one without building again.
    QByteArray custom;
    if (argc > 4) {
        QFile file(QString::fromLocal8Bit(argv[4]));
        if (file.open(QIODevice::ReadOnly))
            custom = file.readAll();
    }
    // A third argument of 2 draws plain rectangles instead of poster tiles: what the grid costs by itself.
    const int mode = argc > 3 ? std::atoi(argv[3]) : 1;
    // 3 and 4 draw one part of a tile alone (the focusable frame, the artwork), to tell their costs apart.
    const QByteArray part = mode == 3 ? "FocusableItem { Text { text: name } }" : "Artwork { title: name; source: \"\" }";
    const bool plainTiles = mode >= 2;
    component.setData(!custom.isEmpty() ? custom : plainTiles ? QByteArray(R"(
import QtQuick
import Ondril.Ui
import Ondril.Features
Rectangle {
    color: Theme.surface
    required property var films
    property alias grid: grid
    PosterGrid {
        id: grid
        anchors.fill: parent
        model: films
        delegate: Rectangle {
            id: cell
            required property string name
            width: grid.tileWidth
            height: grid.tileHeight
            color: "#334"
            Text { anchors.bottom: parent.bottom; text: parent.name; color: "white" }
            Loader { anchors.fill: parent; active: PART_ON; sourceComponent: Component { PART } }
        }
    }
    NumberAnimation { id: scroll; objectName: "scroll"; target: grid; property: "contentY" }
})").replace("PART_ON", mode > 2 ? "true" : "false").replace("PART", mode > 2 ? QByteArray(part).replace("name", "cell.name") : QByteArray("Item {}")) : QByteArray(R"(
import QtQuick
import Ondril.Ui
import Ondril.Features
Rectangle {
    color: Theme.surface
    required property var films
    property alias grid: grid
    PosterGrid {
        id: grid
        anchors.fill: parent
        model: films
        delegate: FocusScope {
            id: cell
            required property int itemIndex
            required property string name
            required property string artwork
            focus: itemIndex === grid.currentIndex
            opacity: itemIndex >= 0 ? 1 : 0
            PosterTile {
                width: parent.width
                height: Math.min(parent.height, implicitHeight)
                focus: true
                title: cell.name
                poster: cell.artwork
                rating: 0
                progress: 0
                favourite: false
            }
        }
    }
    NumberAnimation { id: scroll; objectName: "scroll"; target: grid; property: "contentY" }
})"),
                      QUrl(u"qrc:/bench/Grid.qml"_s));
    auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{u"films"_s, QVariant::fromValue(static_cast<QObject*>(&model))}}));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, root);
    view.resize(1400, 900);
    root->setSize(QSizeF(1400, 900));
    view.show();
    auto* grid = root->property("grid").value<QQuickItem*>();

    // Every poster on screen decoded (or failed): the page is drawn.
    auto pageLoaded = [&] {
        auto* content = grid->property("contentItem").value<QQuickItem*>();
        const QList<QQuickItem*> items = itemsNamed(content, u"posterArtwork"_s);
        const double top = grid->property("contentY").toDouble();
        for (QQuickItem* art : items) {
            const QRectF at = art->mapRectToItem(content, art->boundingRect());
            if (!art->isVisible() || at.bottom() < top || at.top() > top + grid->height())
                continue;
            if (!art->property("hasImage").toBool() && !art->property("source").toString().isEmpty())
                return false;
        }
        return true;
    };
    bench::spinUntil(pageLoaded, 10000, 20);

    // Frame intervals while the grid scrolls at a steady 1200 px/s for 10 s.
    std::vector<qint64> intervals;
    QElapsedTimer clock;
    qint64 last = -1;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            intervals.push_back(now - last);
        last = now;
    }, Qt::DirectConnection);
    auto* scroll = root->findChild<QObject*>(u"scroll"_s);
    scroll->setProperty("from", 0);
    scroll->setProperty("to", 12000);
    scroll->setProperty("duration", 10000);
    clock.start();
    QMetaObject::invokeMethod(scroll, "start");
    bench::spinUntil([&] { return !scroll->property("running").toBool(); }, 30000, 20);
    QObject::disconnect(&view, &QQuickWindow::frameSwapped, nullptr, nullptr);
    bench::printFrameIntervals("scroll, 10 s", std::move(intervals));

    // Back to the top, posters decoded: the resident memory before paging.
    grid->setProperty("contentY", 0);
    bench::spinUntil(pageLoaded, 10000, 20);
    view.engine()->collectGarbage();
    bench::spinUntil([] { return false; }, 500);
    const qint64 before = residentKb();
    if (auto* content = grid->property("contentItem").value<QQuickItem*>())
        std::printf("tiles: %lld items under the grid's content before\n", qint64(content->childItems().size()));
    const int columns = grid->property("columns").toInt();
    const double rowHeight = grid->property("cellHeight").toDouble();
    const double page = std::floor(grid->height() / rowHeight) * rowHeight;
    int seen = 0;
    int slowPages = 0;
    QElapsedTimer paging;
    paging.start();
    while (seen < pageThrough) {
        grid->setProperty("contentY", grid->property("contentY").toDouble() + page);
        if (!bench::spinUntil(pageLoaded, 5000, 20))
            ++slowPages;
        seen = int((grid->property("contentY").toDouble() + grid->height()) / rowHeight) * columns;
    }
    // What the JavaScript heap holds until its next collection is not kept by the posters.
    view.engine()->collectGarbage();
    bench::spinUntil([] { return false; }, 500);
    const qint64 after = residentKb();
    auto* content = grid->property("contentItem").value<QQuickItem*>();
    std::printf("tiles: %lld items under the grid's content\n", content ? qint64(content->childItems().size()) : -1LL);
    std::printf("memory: %d posters paged through in %.0f s (%d pages slow to load); resident %lld MB before, "
                "%lld MB after (+%lld MB)\n",
                seen, double(paging.elapsed()) / 1000, slowPages, before / 1024, after / 1024, (after - before) / 1024);
    panel.terminate();
    panel.waitForFinished(5000);
    return 0;
}
