/*
 * Fetches streams, films, episodes, recordings, artwork and plain files from a fake panel and
 * checks that they play and obey HTTP rules. The PanelMedia tests share one panel, started before
 * the first of them and deleted after the last, so clips made and connections left open by one
 * test are still there for the next. Playability is judged by passing the fetched bytes to probe()
 * and reading codecs and duration from its answer. First requests get long timeouts because media
 * may have to be made for them. The folder test runs its own panel, whose request log it reads.
 */
#include "support/panel/httpfetch.h"
#include "support/panel/fakepanel.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Owns the shared panel through a raw static pointer. Tests may dereference it freely, since SetUp
// stops a test whose panel did not start.
class PanelMedia : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The demo account comes first and is the one streamUrl() puts into its addresses. The
        // second account exists for the connection limit test: it allows one connection and
        // enforces that. The short media lengths are the source of the durations expected below.
        const QJsonObject scenario{
            {u"sizes"_s, QJsonObject{{u"live"_s, 40}, {u"vod"_s, 10}, {u"series"_s, 3}}},
            {u"media"_s, QJsonObject{{u"live_loop_s"_s, 4}, {u"film_s"_s, 4}, {u"episode_s"_s, 3}}},
            {u"accounts"_s, QJsonArray{QJsonObject{{u"username"_s, u"demo"_s}, {u"password"_s, u"demo"_s}},
                                       QJsonObject{{u"username"_s, u"one"_s},
                                                   {u"password"_s, u"1"_s},
                                                   {u"max_connections"_s, 1},
                                                   {u"enforce_max_connections"_s, true}}}}};
        // release() hands ownership to the static pointer; TearDownTestSuite deletes it.
        panel = FakePanel::start({.scenario = scenario}).release();
    }
    static void TearDownTestSuite()
    {
        delete panel;
        panel = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so a panel that failed to start
    // gives failed assertions instead of a null dereference.
    void SetUp() override { ASSERT_TRUE(panel); }

    // Returns the id of the first channel whose archive flag matches, passing over names that
    // start with "#" or "=". The result is empty if there is none, which the caller has to check.
    // Going through toVariant() accepts an id sent as a number or as a string.
    static QString channelWith(bool archive)
    {
        for (const auto& ch : fetch(panel->apiUrl(u"get_live_streams"_s)).json().array())
            if ((ch[u"tv_archive"_s].toInt() == 1) == archive && !ch[u"name"_s].toString().startsWith(u'#') &&
                !ch[u"name"_s].toString().startsWith(u'='))
                return ch[u"stream_id"_s].toVariant().toString();
        return {};
    }

    static inline FakePanel* panel = nullptr;
};

TEST_F(PanelMedia, LiveTsIsPlayableAndPacedInRealTime)
{
    // The first request makes the channel's clip; the one measured below finds it made.
    const QUrl url = panel->streamUrl(u"live"_s, u"1001"_s, u"ts"_s);
    ASSERT_EQ(fetch(url, {.timeoutMs = 60000, .maxBytes = 188}).status, 200);
    // A live stream does not end by itself, so running into the 4 second timeout is the expected
    // outcome here. A fetch that finished earlier would mean the panel had closed the stream.
    const Fetched live = fetch(url, {.timeoutMs = 4000});
    EXPECT_TRUE(live.timedOut);
    EXPECT_EQ(live.header("Content-Type"), "video/mp2t");
    ASSERT_GT(live.body.size(), 188 * 50);
    // Stepping by the packet size checks that the stream starts on a packet boundary and never
    // slips off it. An incomplete last packet passes too, because only its first byte is read.
    for (qsizetype at = 0; at < live.body.size(); at += 188)
        ASSERT_EQ(live.body[at], '\x47') << "packet " << at / 188;
    const QJsonObject probed = probe(live.body, u"ts"_s);
    EXPECT_EQ(probedCodecs(probed), u"h264,aac"_s);
    // What arrives is the few seconds sent at once, then real time: far less than a download would give.
    const double seconds = probedDuration(probed);
    EXPECT_GT(seconds, 2.0);
    // For a fetch of 4.0 seconds the limit is 7.5 seconds of media: the time that passed plus 3.5
    // for what is sent in advance.
    EXPECT_LT(seconds, live.elapsedMs / 1000.0 + 3.5);
}

TEST_F(PanelMedia, LiveHlsListsRecentSegmentsThatPlay)
{
    const Fetched playlist = fetch(panel->streamUrl(u"live"_s, u"1002"_s, u"m3u8"_s), {.timeoutMs = 60000});
    ASSERT_EQ(playlist.status, 200);
    const QString text = QString::fromUtf8(playlist.body);
    EXPECT_TRUE(text.startsWith(u"#EXTM3U"_s));
    EXPECT_TRUE(text.contains(u"#EXT-X-MEDIA-SEQUENCE:"_s));
    // The newlines around the group make the address a whole line of its own, with no scheme or
    // leading slash.
    const auto segment = QRegularExpression(u"\n(1002/\\d+\\.ts)\n"_s).match(text);
    ASSERT_TRUE(segment.hasMatch()) << text.toStdString();
    // Resolving replaces the last path segment of the playlist's address, so "1002.m3u8" gives way
    // to "1002/" and the segment's file name.
    const QUrl segmentUrl =
        panel->streamUrl(u"live"_s, u"1002"_s, u"m3u8"_s).resolved(QUrl(segment.captured(1)));
    const Fetched bytes = fetch(segmentUrl);
    ASSERT_EQ(bytes.status, 200);
    const QJsonObject probed = probe(bytes.body, u"ts"_s);
    EXPECT_EQ(probedCodecs(probed), u"h264,aac"_s);
    EXPECT_NEAR(probedDuration(probed), 2.0, 0.5);
}

TEST_F(PanelMedia, FilmsAndEpisodesAreFilesWithRangesAndTracks)
{
    const QUrl film = panel->streamUrl(u"movie"_s, u"1000001"_s, u"mp4"_s);
    const Fetched whole = fetch(film, {.timeoutMs = 60000});
    ASSERT_EQ(whole.status, 200);
    EXPECT_EQ(whole.header("Accept-Ranges"), "bytes");
    const QJsonObject probed = probe(whole.body, u"mp4"_s);
    EXPECT_NEAR(probedDuration(probed), 4.0, 0.2);
    // One video track, two audio tracks and a subtitle track, in this order.
    EXPECT_EQ(probedCodecs(probed), u"h264,aac,aac,mov_text"_s);
    EXPECT_EQ(probedStreams(probed, u"audio"_s), 2);

    struct Row
    {
        const char* name;
        QByteArray range;
        int status;
        // Both ends are inclusive, as in an HTTP Range header.
        qsizetype from, to;
    };
    const qsizetype size = whole.body.size();
    // The expected bounds come from the real size, so the rows hold whatever length the film turns
    // out to have. The last row asks for the first position after the end, and its pair 0 and -1
    // stands for an empty body.
    const Row rows[] = {
        {"middle", "bytes=100-199", 206, 100, 199},
        {"open end", "bytes=" + QByteArray::number(size - 50) + "-", 206, size - 50, size - 1},
        {"suffix", "bytes=-30", 206, size - 30, size - 1},
        {"past the end", "bytes=" + QByteArray::number(size) + "-", 416, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Fetched part = fetch(film, {.headers = {{"Range", row.range}}});
        EXPECT_EQ(part.status, row.status);
        // Both ends count, hence the + 1: 100 to 199 gives 100 bytes, and 0 to -1 gives none.
        EXPECT_EQ(part.body, whole.body.mid(row.from, row.to - row.from + 1));
        if (row.status == 206)
            EXPECT_EQ(part.header("Content-Range"), "bytes " + QByteArray::number(row.from) + "-" +
                                                        QByteArray::number(row.to) + "/" +
                                                        QByteArray::number(size));
    }

    const Fetched mkv = fetch(panel->streamUrl(u"movie"_s, u"1000002"_s, u"mkv"_s), {.timeoutMs = 60000});
    EXPECT_EQ(mkv.header("Content-Type"), "video/x-matroska");
    // Matroska files open with this four-byte EBML signature.
    EXPECT_TRUE(mkv.body.startsWith("\x1A\x45\xDF\xA3"));

    const QJsonDocument info = fetch(panel->apiUrl(u"get_series_info"_s, {{u"series_id"_s, u"1"_s}})).json();
    const QJsonValue episodes = info[u"episodes"_s];
    // The episodes may come as an object whose values are arrays of episodes, or as an array. In
    // the first case the first episode of the first value is taken, in the second the array's
    // first element.
    const QJsonValue firstEpisode =
        episodes.isObject() ? episodes.toObject().begin()->toArray().first() : episodes.toArray().first();
    const QString episodeId = firstEpisode[u"id"_s].toVariant().toString();
    const Fetched episode = fetch(panel->streamUrl(u"series"_s, episodeId, u"mp4"_s), {.timeoutMs = 60000});
    ASSERT_EQ(episode.status, 200);
    EXPECT_NEAR(probedDuration(probe(episode.body, u"mp4"_s)), 3.0, 0.2);

    EXPECT_EQ(fetch(panel->streamUrl(u"movie"_s, u"7"_s, u"mp4"_s)).status, 404);
    QUrl wrong = film;
    // path() returns a copy, so replace() leaves film alone. Only the password segment changes,
    // which makes the 401 a matter of credentials and not of a missing film.
    wrong.setPath(film.path().replace(u"/demo/demo/"_s, u"/demo/nope/"_s));
    EXPECT_EQ(fetch(wrong).status, 401);
}

TEST_F(PanelMedia, CatchUpServesAFiniteRecordingForArchivedChannels)
{
    const QString archived = channelWith(true), plain = channelWith(false);
    // The test needs one channel of each sort; with an empty id the requests below would prove
    // nothing.
    ASSERT_FALSE(archived.isEmpty() || plain.isEmpty());
    // The path is appended to that of the base address, so a panel that lives below a path prefix
    // is still reached.
    const auto timeshift = [](const QString& stream, const QString& start, const QString& minutes) {
        QUrl u = panel->baseUrl();
        u.setPath(u.path() + u"/streaming/timeshift.php"_s);
        u.setQuery(QUrlQuery{{u"username"_s, u"demo"_s},
                             {u"password"_s, u"demo"_s},
                             {u"stream"_s, stream},
                             {u"start"_s, start},
                             {u"duration"_s, minutes}});
        return u;
    };
    // The accepted form has a colon between date and time and a dash between hours and minutes, as
    // in 2024-03-05:20-30. The request below that expects 400 uses a space and a colon in their
    // place.
    const QString start = QDateTime::currentDateTime().addSecs(-3600).toString(u"yyyy-MM-dd:HH-mm"_s);
    const Fetched recording = fetch(timeshift(archived, start, u"1"_s), {.timeoutMs = 30000});
    ASSERT_EQ(recording.status, 200);
    // A stated length equal to the body is what makes the recording finite, unlike the live
    // stream.
    EXPECT_EQ(recording.header("Content-Length").toLongLong(), recording.body.size());
    EXPECT_NEAR(probedDuration(probe(recording.body, u"ts"_s)), 60.0, 2.0);

    EXPECT_EQ(fetch(timeshift(archived, u"2024-03-05 20:30"_s, u"1"_s)).status, 400);
    EXPECT_EQ(fetch(timeshift(archived, start, u"0"_s)).status, 400);
    EXPECT_EQ(fetch(timeshift(plain, start, u"1"_s)).status, 404);
}

TEST_F(PanelMedia, ArtworkIsAnImageOnThePanel)
{
    const QJsonArray films = fetch(panel->apiUrl(u"get_vod_streams"_s)).json().array();
    QUrl poster;
    // Some films may have no icon, so empty ones are passed over. The loop does not stop at a
    // match: the last icon found is used, and if there is none poster stays an invalid QUrl.
    for (const auto& f : films)
        if (!f[u"stream_icon"_s].toString().isEmpty())
            poster = QUrl(f[u"stream_icon"_s].toString());
    ASSERT_TRUE(poster.isValid());
    EXPECT_EQ(poster.host(), u"127.0.0.1"_s);
    const Fetched image = fetch(poster, {.timeoutMs = 30000});
    EXPECT_EQ(image.header("Content-Type"), "image/png");
    EXPECT_TRUE(image.body.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(fetch(panel->url(u"/images/poster/5.png"_s)).status, 404);
}

TEST_F(PanelMedia, StreamsCountAsConnectionsAndCanBeRefusedPastTheLimit)
{
    // For "live" the credentials are part of the path; for anything else they go into the query of
    // player_api.php.
    const auto url = [](const QString& user, const QString& password, const QString& action = {}) {
        QUrl u = panel->baseUrl();
        if (action == u"live"_s) {
            u.setPath(u.path() + u"/live/"_s + user + u'/' + password + u"/1005.ts"_s);
            return u;
        }
        u.setPath(u.path() + u"/player_api.php"_s);
        u.setQuery(QUrlQuery{{u"username"_s, user}, {u"password"_s, password}});
        return u;
    };
    QNetworkAccessManager manager;
    // This reply is held open to the end of the test, so its connection counts during the checks
    // below. It is declared after the manager and so is destroyed first, before the manager would
    // delete it as its child.
    std::unique_ptr<QNetworkReply> first(manager.get(QNetworkRequest(url(u"one"_s, u"1"_s, u"live"_s))));
    QEventLoop loop;
    QObject::connect(first.get(), &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
    // Ends the wait if no byte arrives within a minute; the assertion after the loop tells the two
    // ways out apart.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_GT(first->bytesAvailable(), 0);

    // The answer is one although this request is under way too, so an API call does not count as a
    // connection. It also shows that the API still answers a line that is at its limit.
    EXPECT_EQ(fetch(url(u"one"_s, u"1"_s)).json()[u"user_info"_s][u"active_cons"_s].toString(), u"1"_s);
    EXPECT_EQ(fetch(url(u"one"_s, u"1"_s, u"live"_s)).status, 403);
    // Other lines are not limited by this one.
    EXPECT_EQ(fetch(url(u"demo"_s, u"demo"_s, u"live"_s), {.timeoutMs = 60000, .maxBytes = 1000}).status, 200);
}

// A folder of files, as playback tests use it: read at each request, media with ranges, every request
// header in the log.
TEST(PanelStatic, ServesAFolderWithRangesAndLogsEveryHeader)
{
    // Declared before the panel, so the folder is removed only after the panel is gone.
    QTemporaryDir dir;
    auto panel = FakePanel::start(
        {.scenario = {{u"static"_s, QJsonArray{QJsonObject{{u"prefix"_s, u"/files/"_s}, {u"dir"_s, dir.path()}}}}}});
    ASSERT_TRUE(panel);
    // The bytes follow a pattern that repeats every 256 positions, so a range cut at the wrong
    // place shows in the comparison. Position 1000 holds 7000 mod 256, which is 88, while position
    // 0 holds 0.
    QByteArray bytes(100000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    QFile clip(dir.filePath(u"clip.ts"_s));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.write(bytes);
    // Closing flushes the data, so the panel finds the complete file when the first request comes.
    clip.close();

    // The comma in the Referer is there to show that a header value is logged whole and not split
    // into a list. This has to stay the first request to the panel, because the log check below
    // reads the first entry.
    const Fetched whole = fetch(panel->url(u"/files/clip.ts"_s),
                                {.headers = {{"Referer", "http://example.test/a,b"}, {"X-Token", "abc"},
                                             {"Authorization", "Bearer secret"}}});
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, bytes);
    EXPECT_EQ(whole.header("Content-Type"), "video/mp2t");
    EXPECT_EQ(whole.header("Accept-Ranges"), "bytes");
    const Fetched part = fetch(panel->url(u"/files/clip.ts"_s), {.headers = {{"Range", "bytes=1000-1999"}}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, bytes.mid(1000, 1000));
    EXPECT_EQ(part.header("Content-Range"), "bytes 1000-1999/100000");

    EXPECT_EQ(fetch(panel->url(u"/files/missing.ts"_s)).status, 404);
    // An escaped ".." segment gets the same 404 as a file that does not exist.
    EXPECT_EQ(fetch(panel->url(u"/files/%2e%2e/clip.ts"_s)).status, 404);
    EXPECT_EQ(fetch(panel->url(u"/files/"_s)).status, 404); // the folder itself is no file

    const QJsonArray log = panel->requests();
    ASSERT_GE(log.size(), 1);
    const QJsonObject headers = log.first()[u"headers"_s].toObject();
    EXPECT_EQ(headers[u"referer"_s].toString(), u"http://example.test/a,b"_s);
    EXPECT_EQ(headers[u"x-token"_s].toString(), u"abc"_s);
    // Header names are logged in lower case. Values are logged as sent, but that of Authorization
    // is replaced by asterisks.
    EXPECT_EQ(headers[u"authorization"_s].toString(), u"***"_s);
}

} // namespace
