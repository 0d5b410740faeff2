/*
 * Runs the libmpv engine against local HTTP servers and checks its state, signals, error texts and
 * shutdown. Most tests link a fixture into the panel's folder with serve(), start it with
 * openAndPlay() and then wait with spinUntil() for the state they expect. The waiting matters
 * because an ok answer means only that libmpv took the command; its effect is reported later.
 * Signal spies are attached before or after the open, depending on whether the events of the
 * opening should count.
 */
#include "core/log.h"
#include "player/mpvengine.h"
#include "player/subtitlestyle.h"
#include "support/media/mediafixtures.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads stand at global scope
// and not in the unnamed namespace below, where that lookup would miss them.
void PrintTo(const MediaTrack& track, std::ostream* out)
{
    *out << '{' << qPrintable(track.id) << ", " << qPrintable(track.title) << ", "
         << qPrintable(track.language) << '}';
}

void PrintTo(MediaFixture fixture, std::ostream* out)
{
    *out << (fixture == MediaFixture::mp4 ? "mp4" : "mpegts");
}

namespace {

// A controller-only player (no window, no sound device) against the fake panel, which serves a
// folder of links to the media fixtures.
class MpvEngineTest : public ::testing::Test
{
protected:
    // When an ASSERT fails here, GoogleTest skips the test body, so the tests can use panel and
    // engine without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        panel = FakePanel::start(
            {.scenario = {{u"static"_s, QJsonArray{QJsonObject{{u"prefix"_s, u"/"_s}, {u"dir"_s, files.path()}}}}}});
        ASSERT_TRUE(panel);
        ASSERT_TRUE(engine->isValid());
    }

    // The fixture's address at the path with the fixture's extension added (the type follows it).
    QString serve(MediaFixture fixture, const QString& path)
    {
        const QString file = mediaFixturePath(fixture);
        EXPECT_FALSE(file.isEmpty());
        // The extension is added even when the path already has one: `/film.mp4` with the mp4
        // fixture is served as `/film.mp4.mp4`.
        const QString served = path + (fixture == MediaFixture::mp4 ? u".mp4"_s : u".ts"_s);
        // mid(1) drops the leading slash to get a name inside the folder, so `/with.ts` becomes
        // `with.ts`. QFile::link does not replace an existing file, so a path can be served once
        // per test.
        EXPECT_TRUE(QFile::link(file, files.filePath(served.mid(1)))) << served.toStdString();
        return panel->url(served).toString();
    }

    // Compares the whole path, so callers include the extension that serve() added, as in
    // `/with.ts`. The result is a list because libmpv may ask for one file several times.
    QList<QJsonObject> requestsFor(const QString& path) const
    {
        QList<QJsonObject> found;
        for (const auto& request : panel->requests())
            if (request[u"path"_s].toString() == path)
                found.append(request.toObject());
        return found;
    }

    void openAndPlay(const QString& address, QMap<QString, QString> headers = {})
    {
        const Result<void> opened = runTask(engine->open(address, headers));
        ASSERT_TRUE(opened.isOk()) << qPrintable(opened.toString());
        // The open has been accepted by now, but playing is reported only once libmpv has fetched
        // and decoded something, hence the long limit.
        ASSERT_TRUE(spinUntil([&] { return engine->isPlaying(); }, 15000)) << "never started playing";
    }

    // The order of these members matters: they are destroyed in reverse, so the engine goes before
    // the panel it reads from, and the panel before the folder it serves.
    QTemporaryDir files;
    std::unique_ptr<FakePanel> panel;
    std::unique_ptr<MpvEngine> engine = std::make_unique<MpvEngine>(MpvEngine::Options{.video = false, .audio = false});
};

// Takes the container as a parameter, so the TEST_P body runs once for mp4 and once for MPEG-TS.
class MpvEnginePlaysFixture : public MpvEngineTest, public ::testing::WithParamInterface<MediaFixture>
{
};

TEST_P(MpvEnginePlaysFixture, reportsPlayingAdvancingPositionDurationAndBuffer)
{
    // Both signals write to one list, since two separate spies would lose the order between a
    // playing and a buffering event.
    QStringList flags;
    QObject::connect(engine.get(), &MediaEngine::playingChanged,
                     [&](bool on) { flags << u"playing %1"_s.arg(on); });
    QObject::connect(engine.get(), &MediaEngine::bufferingChanged,
                     [&](bool on) { flags << u"buffering %1"_s.arg(on); });
    QSignalSpy buffer(engine.get(), &MediaEngine::bufferChanged);
    EXPECT_FALSE(engine->isPlaying());

    openAndPlay(serve(GetParam(), u"/stream"_s));
    // openAndPlay returns as soon as playing is up, which can be before buffering ends; the
    // comparison below needs that third event too.
    ASSERT_TRUE(spinUntil([&] { return !engine->isBuffering(); }));

    // Listeners see the opening as buffering, and the first frame as playing before it ends.
    EXPECT_EQ(flags, (QStringList{u"buffering 1"_s, u"playing 1"_s, u"buffering 0"_s}));
    ASSERT_TRUE(spinUntil([&] { return engine->duration() > 0; }));
    // Accepts 5700 to 6300 ms, as the two containers need not report exactly the same length.
    EXPECT_NEAR(double(engine->duration()), 6000.0, 300.0);
    // Progress is measured from wherever playback is by now, so a slow start does not matter; 500
    // ms more shows that the position really advances.
    const qint64 start = engine->position();
    EXPECT_TRUE(spinUntil([&] { return engine->position() >= start + 500; }))
        << "position stayed at " << engine->position();
    EXPECT_GT(buffer.count(), 0);
    EXPECT_GT(engine->position(), 0);
}

// The last argument names each case after its container. Such names may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Containers, MpvEnginePlaysFixture,
                         ::testing::Values(MediaFixture::mp4, MediaFixture::mpegts),
                         [](const auto& info) { return info.param == MediaFixture::mp4 ? "mp4" : "mpegts"; });

TEST_F(MpvEngineTest, sendsHeadersWithEveryRequestAndClearsThemWhenOmitted)
{
    // Each value is a case of its own: a plain one, one with a comma, which separates the items of
    // libmpv's string lists, and one with a line break, which would start a new header if it were
    // sent as it is.
    openAndPlay(serve(MediaFixture::mpegts, u"/with"_s),
                {{u"User-Agent"_s, u"OndrilTest/1.0"_s},
                 {u"Referer"_s, u"http://example.test/a,b"_s},
                 {u"X-Token"_s, u"abc\r\nX-Injected: 1"_s}});
    const auto with = requestsFor(u"/with.ts"_s);
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(with.isEmpty());
    for (const auto& request : with) {
        const QJsonObject headers = request[u"headers"_s].toObject();
        EXPECT_EQ(headers[u"user-agent"_s].toString(), u"OndrilTest/1.0"_s);
        EXPECT_EQ(headers[u"referer"_s].toString(), u"http://example.test/a,b"_s); // a comma does not split it
        EXPECT_EQ(headers[u"x-token"_s].toString(), u"abcX-Injected: 1"_s);        // no header smuggled in
        EXPECT_FALSE(headers.contains(u"x-injected"_s));
    }

    // The same engine opens a second address without headers, so a value kept from the first open
    // would show up in these requests. The user agent is expected to fall back to `libmpv`.
    openAndPlay(serve(MediaFixture::mpegts, u"/without"_s));
    const auto without = requestsFor(u"/without.ts"_s);
    ASSERT_FALSE(without.isEmpty());
    for (const auto& request : without) {
        const QJsonObject headers = request[u"headers"_s].toObject();
        EXPECT_EQ(headers[u"user-agent"_s].toString(), u"libmpv"_s);
        EXPECT_FALSE(headers.contains(u"referer"_s));
        EXPECT_FALSE(headers.contains(u"x-token"_s));
    }
}

// One way for an open to fail. The address is a function because the rows are built before any
// fixture exists, while the panel it may need is started in SetUp.
struct FailedOpen
{
    friend void PrintTo(const FailedOpen& row, std::ostream* out) { *out << row.name; }

    const char* name;
    std::function<QString(FakePanel&)> address;
    const char* expected; // part of libmpv's own words
};

class MpvEngineFailedOpen : public MpvEngineTest, public ::testing::WithParamInterface<FailedOpen>
{
};

TEST_P(MpvEngineFailedOpen, reportsLibmpvErrorTextWithoutTheAddress)
{
    // Both spies are attached before the open, so a brief playing event ahead of the error would
    // be counted too.
    QSignalSpy errors(engine.get(), &MediaEngine::errorOccurred);
    QSignalSpy playing(engine.get(), &MediaEngine::playingChanged);
    const QString address = GetParam().address(*panel);

    // The open itself answers ok even though nothing can be played: the command was accepted, and
    // the failure arrives later as errorOccurred.
    ASSERT_TRUE(runTask(engine->open(address, {})).isOk());
    ASSERT_TRUE(spinUntil([&] { return errors.count() > 0; }, 15000)) << "no error event";

    const QString text = errors.first().at(0).toString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().expected), Qt::CaseInsensitive))
        << qPrintable(text);
    // Every address in the table has this segment in its path, so finding it in the text would
    // mean that the address leaked into the message.
    EXPECT_FALSE(text.contains(u"s3cret"_s)) << qPrintable(text);
    EXPECT_EQ(playing.count(), 0);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_TRUE(engine->isBuffering()); // until the next open, so a failed open never looks paused
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MpvEngineFailedOpen,
    ::testing::Values(
        FailedOpen{"notFound",
                   [](FakePanel& p) { return p.url(u"/files/user/s3cret/1.ts"_s).toString(); }, "404"},
        FailedOpen{"forbidden",
                   [](FakePanel& p) {
                       // The fault has to be in place before the address is opened, so the row's
                       // address function adds it and then returns the matching URL.
                       p.addFault({{u"path"_s, u"/files/user/s3cret/2.ts"_s}, {u"status"_s, 403}});
                       return p.url(u"/files/user/s3cret/2.ts"_s).toString();
                   },
                   "403"},
        FailedOpen{"refused",
                   [](FakePanel&) {
                       // Listening on port 0 lets the system pick a free port. Once the server is
                       // closed nothing listens there, so a connection is refused at once instead
                       // of timing out.
                       QTcpServer closed;
                       closed.listen(QHostAddress::LocalHost, 0);
                       // Read before close(), because a server that is not listening reports port
                       // 0.
                       const quint16 port = closed.serverPort();
                       closed.close();
                       return u"http://127.0.0.1:%1/live/user/s3cret/3.ts"_s.arg(port);
                   },
                   "connection refused"},
        FailedOpen{"notMedia",
                   [](FakePanel& p) {
                       // This row sets a body and a type but no error status, so the failure comes
                       // from libmpv not recognising the content, and the expected word is about
                       // the format instead of an HTTP code.
                       p.addFault({{u"path"_s, u"/files/user/s3cret/4.ts"_s},
                                   {u"body"_s, u"<html><body>Welcome</body></html>"_s},
                                   {u"content_type"_s, u"text/html"_s}});
                       return p.url(u"/files/user/s3cret/4.ts"_s).toString();
                   },
                   "format"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MpvEngineTest, seekMovesThePositionAndTheEndIsReportedAsCompleted)
{
    QSignalSpy completed(engine.get(), &MediaEngine::completedChanged);
    openAndPlay(serve(MediaFixture::mp4, u"/film.mp4"_s));

    // Jumping to 4000 ms of a film of about 6000 ms tests the seek and also leaves only some two
    // seconds to play before the end.
    ASSERT_TRUE(runTask(engine->seek(4000)).isOk());
    EXPECT_TRUE(spinUntil([&] { return engine->position() >= 4000; })) << engine->position();

    ASSERT_TRUE(spinUntil([&] { return engine->isCompleted(); }, 10000));
    // The last event is compared, not the number of events, so an earlier completedChanged(false)
    // would do no harm.
    EXPECT_TRUE(completed.last().at(0).toBool());
    EXPECT_FALSE(engine->isPlaying());
}

TEST_F(MpvEngineTest, playPauseTogglesAndPauseHolds)
{
    openAndPlay(serve(MediaFixture::mp4, u"/film.mp4"_s));
    ASSERT_TRUE(runTask(engine->playPause()).isOk());
    // Each toggle is awaited before the next one is sent; two toggles in a row would cancel out
    // and leave nothing to observe.
    EXPECT_TRUE(spinUntil([&] { return !engine->isPlaying(); }));
    ASSERT_TRUE(runTask(engine->playPause()).isOk());
    EXPECT_TRUE(spinUntil([&] { return engine->isPlaying(); }));
    ASSERT_TRUE(runTask(engine->pause()).isOk());
    // Sent twice on purpose: if pause were a toggle, the second call would start playback again.
    ASSERT_TRUE(runTask(engine->pause()).isOk());
    EXPECT_TRUE(spinUntil([&] { return !engine->isPlaying(); }));
}

TEST_F(MpvEngineTest, propertiesTravelAsTextAndErrorsCarryLibmpvWords)
{
    // No media is open here; libmpv takes these properties while idle. It writes floating-point
    // values with six decimals, so 50 reads back as `50.000000`.
    ASSERT_TRUE(runTask(engine->setVolume(50)).isOk());
    EXPECT_EQ(runTask(engine->engineProperty(u"volume"_s)).valueOr({}), u"50.000000"_s);
    // The rate is stored in libmpv's `speed` property, which is why it is read back under that
    // name.
    ASSERT_TRUE(runTask(engine->setRate(2)).isOk());
    EXPECT_EQ(runTask(engine->engineProperty(u"speed"_s)).valueOr({}), u"2.000000"_s);
    ASSERT_TRUE(runTask(engine->setEngineProperty(u"hwdec"_s, u"no"_s)).isOk());
    EXPECT_EQ(runTask(engine->engineProperty(u"hwdec"_s)).valueOr({}), u"no"_s);

    // Nothing loaded: the engine has no width, which is an empty value rather than an error.
    const Result<QString> width = runTask(engine->engineProperty(u"width"_s));
    ASSERT_TRUE(width.isOk());
    EXPECT_TRUE(width.value().isEmpty());

    // Unlike `width`, which exists but has no value yet, this name is unknown to libmpv, so the
    // read has to fail.
    const Result<QString> unknown = runTask(engine->engineProperty(u"no-such-property"_s));
    ASSERT_FALSE(unknown.isOk());
    EXPECT_EQ(unknown.failure().message(), u"property not found"_s);
    // The name is valid and only the value cannot be read as a number. The check asks for some
    // text and leaves the wording open.
    const Result<void> badValue = runTask(engine->setEngineProperty(u"volume"_s, u"loud"_s));
    ASSERT_FALSE(badValue.isOk());
    EXPECT_FALSE(badValue.failure().message().isEmpty());
}

TEST_F(MpvEngineTest, viewPropertiesAreAcceptedByLibmpv)
{
    SubtitleStyle style;
    style.backgroundColor = QColor(0, 0, 0, 0xAA);
    style.outlineSize = 1.5;
    style.shadowOffset = 2;
    style.blur = 0.5;
    // The argument is the view height in pixels. At 360 it is half of libmpv's 720 rows, so view
    // pixels double on the way.
    QList<std::pair<QString, QString>> properties = style.mpvProperties(360);
    properties += {{u"keepaspect"_s, u"no"_s}, {u"panscan"_s, u"1.0"_s}};
    for (const auto& [name, value] : properties) {
        // Written one at a time, so that a refused property is reported with its own name and
        // value.
        const Result<void> set = runTask(engine->setEngineProperty(name, value));
        EXPECT_TRUE(set.isOk()) << qPrintable(name) << "=" << qPrintable(value) << ": "
                                << qPrintable(set.toString());
    }
    // 32 view pixels in a 360-pixel view are 64 on libmpv's 720-row scale.
    EXPECT_EQ(runTask(engine->engineProperty(u"sub-font-size"_s)).valueOr({}), u"64.000000"_s);
    // libmpv keeps this margin as an integer, so it reads back without the decimals that the font
    // size has.
    EXPECT_EQ(runTask(engine->engineProperty(u"sub-margin-y"_s)).valueOr({}), u"48"_s);
    // libmpv writes the alpha first, as #AARRGGBB, so black with an alpha of 0xAA becomes
    // `#AA000000`.
    EXPECT_EQ(runTask(engine->engineProperty(u"sub-back-color"_s)).valueOr({}), u"#AA000000"_s);
}

TEST_F(MpvEngineTest, trackListsStartWithAutoAndNoAndFollowTheChoice)
{
    openAndPlay(serve(MediaFixture::mp4, u"/film.mp4"_s));
    // The automatic and none entries are there before anything is loaded, so a size above two
    // means that the file's own tracks have arrived.
    ASSERT_TRUE(spinUntil([&] { return engine->audioTracks().size() > 2; }));

    // libmpv numbers tracks separately for each type, so the first audio and the first subtitle
    // track both have id `1`. With the same language and no title they equal this one value, which
    // therefore serves for both lists.
    const MediaTrack english{u"1"_s, u""_s, u"eng"_s};
    EXPECT_EQ(engine->audioTracks(),
              (QList<MediaTrack>{MediaTrack::automatic(), MediaTrack::none(), english}));
    EXPECT_EQ(engine->subtitleTracks(),
              (QList<MediaTrack>{MediaTrack::automatic(), MediaTrack::none(), english}));
    EXPECT_EQ(engine->selectedAudioTrack(), english);

    // Attached after the track lists have arrived, so what it counts comes from the changes of
    // selection below and not from loading the file.
    QSignalSpy tracks(engine.get(), &MediaEngine::tracksChanged);
    ASSERT_TRUE(runTask(engine->setAudioTrack(MediaTrack::none())).isOk());
    EXPECT_TRUE(spinUntil([&] { return engine->selectedAudioTrack() == MediaTrack::none(); }));
    EXPECT_GT(tracks.count(), 0);
    ASSERT_TRUE(runTask(engine->setAudioTrack(english)).isOk());
    EXPECT_TRUE(spinUntil([&] { return engine->selectedAudioTrack() == english; }));

    ASSERT_TRUE(runTask(engine->setSubtitleTrack(english)).isOk());
    EXPECT_TRUE(spinUntil([&] { return engine->selectedSubtitleTrack() == english; }));
    ASSERT_TRUE(runTask(engine->setSubtitleTrack(MediaTrack::none())).isOk());
    EXPECT_TRUE(spinUntil([&] { return engine->selectedSubtitleTrack() == MediaTrack::none(); }));
}

TEST_F(MpvEngineTest, positionReachesListenersAtMostFivePerSecond)
{
    openAndPlay(serve(MediaFixture::mp4, u"/film.mp4"_s));
    // Attached once playback runs, so position events from the opening do not count towards the
    // limit.
    QSignalSpy position(engine.get(), &MediaEngine::positionChanged);
    QElapsedTimer watched;
    watched.start();
    const qint64 from = engine->position();
    // Two seconds of the film: libmpv reports every frame (25 a second); coalescing lets through
    // one per interval of the time that really passed.
    ASSERT_TRUE(spinUntil([&] { return engine->position() >= from + 2000; }, 15000));
    EXPECT_GE(position.count(), 3);
    // One event per interval, plus two for the partial intervals at both ends. With an interval of
    // 200 ms, 2000 ms of watching would allow 2000 / 200 + 2 = 12 events, against about 50 frames.
    EXPECT_LE(position.count(), watched.elapsed() / MpvEngine::fastPropertyIntervalMs + 2);

    // The last value held back is still delivered once the position stops moving.
    ASSERT_TRUE(runTask(engine->pause()).isOk());
    EXPECT_TRUE(spinUntil([&] { return position.last().at(0).toLongLong() == engine->position(); }));
}

TEST_F(MpvEngineTest, disposeSilencesEverythingAndAnswersPendingCalls)
{
    openAndPlay(serve(MediaFixture::mp4, u"/film.mp4"_s));
    // Held by pointer because a QSignalSpy is a QObject and cannot be moved when the vector grows.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject& meta = MediaEngine::staticMetaObject;
    // Walks the meta-object, so a signal added to MediaEngine later is covered without a change
    // here. Starting at methodOffset() leaves out the signals inherited from QObject.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            spies.push_back(std::make_unique<QSignalSpy>(engine.get(), meta.method(i)));
    }
    // Makes sure the loop did find the signals; with no spies the final check would pass without
    // testing anything.
    ASSERT_GE(spies.size(), 8u);

    // A QCoro task starts running when it is called, so the request is already on its way here.
    // dispose() must then complete it with a failure, or the runTask below would wait for an
    // answer that never comes.
    auto pending = engine->engineProperty(u"time-pos"_s); // libmpv has not answered yet
    engine->dispose();
    const Result<QString> answered = runTask(std::move(pending));
    ASSERT_FALSE(answered.isOk());
    EXPECT_EQ(answered.failure().message(), u"the player was disposed"_s);
    EXPECT_FALSE(runTask(engine->playPause()).isOk());
    EXPECT_FALSE(runTask(engine->open(u"http://127.0.0.1:1/x"_s, {})).isOk());

    // Anything libmpv posted before dispose runs before this; nothing can be posted after it.
    bool drained = false;
    QMetaObject::invokeMethod(
        engine.get(), [&] { drained = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(spinUntil([&] { return drained; }));
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 0) << spy->signal().constData();
}

TEST_F(MpvEngineTest, destroyingWhileAStreamStallsNeitherHangsNorReports)
{
    // A server that sends a stream's headers and then nothing, and shows when libmpv lets go of it.
    QTcpServer stalling;
    ASSERT_TRUE(stalling.listen(QHostAddress::LocalHost));
    int open = 0;
    int requested = 0;
    QObject::connect(&stalling, &QTcpServer::newConnection, [&] {
        // One newConnection signal can stand for several waiting connections, so the loop takes
        // them until none is left.
        while (QTcpSocket* socket = stalling.nextPendingConnection()) {
            ++open;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &requested] {
                if (socket->readAll().contains("\r\n\r\n") && !socket->property("answered").toBool()) {
                    // Marks the socket so that the headers go out once per connection, even if
                    // more data arrives later.
                    socket->setProperty("answered", true);
                    // There is no Content-Length and no body follows, so the player accepts the
                    // response and keeps waiting for data.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n");
                    ++requested;
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, &open] {
                --open;
                socket->deleteLater();
            });
        }
    });
    const QString address = u"http://127.0.0.1:%1/stalled.ts"_s.arg(stalling.serverPort());
    ASSERT_TRUE(runTask(engine->open(address, {})).isOk());
    // Only after the response headers have gone out is libmpv waiting on the stalled stream, which
    // is the state this test wants to destroy the engine in.
    ASSERT_TRUE(spinUntil([&] { return requested > 0; }));
    EXPECT_TRUE(engine->isBuffering());

    // Emptied just before the destruction, so the loop at the end judges only what was logged
    // during and after it.
    log().clear();
    // The destructor runs here without a dispose() before it, so it has to stop the stalled stream
    // by itself.
    engine.reset();
    // libmpv shuts down on its own thread; it has let go once its connection closes.
    ASSERT_TRUE(spinUntil([&] { return open == 0; }, 15000)) << "libmpv still holds the stream";
    for (const LogEntry& entry : log().entries())
        EXPECT_LT(int(entry.level), int(LogLevel::warn))
            << entry.tag.toStdString() << ": " << entry.message.toStdString();
}

} // namespace
