/*
 * Sorts addresses into playlist or stream, and streams into live or finished, at two levels. The
 * table test hands raw bytes to AddressKind::ofHead with a flag for an answer that does not end;
 * the fixture tests run AddressProbe::probe on temp files and on a fake panel over HTTP. The
 * sample lists at the top serve both levels, so a change to one of them shifts several
 * expectations. Stream is also the fallback verdict: empty, missing and refused addresses end
 * there.
 */
#include "desktop/addressprobe.h"
#include "support/panel/fakepanel.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = AddressKind::Kind;

namespace {

const QByteArray iptvList =
    "#EXTM3U x-tvg-url=\"http://g/e.xml\"\n#EXTINF:-1 tvg-id=\"a\" group-title=\"News\",A\n"
    "http://p/live/u/p/1.ts\n";
// Without an end tag or a playlist type more segments may follow, so this one is expected to be
// live. hlsFilm below carries EXT-X-PLAYLIST-TYPE:VOD and EXT-X-ENDLIST and is expected to be
// finished.
const QByteArray hlsLive = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:7\n"
                           "#EXTINF:2.0,\n7.ts\n";
const QByteArray hlsFilm = "#EXTM3U\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\n0.ts\n"
                           "#EXT-X-ENDLIST\n";
const QByteArray hlsMaster = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow.m3u8\n";

QByteArray transportStream()
{
    // Four packets of 188 bytes, 752 in all, filled with 0xff. The loop sets the sync byte 0x47 at
    // offsets 0, 188, 376 and 564, so a check for its spacing has more than one to find.
    QByteArray ts(188 * 4, '\xff');
    for (int i = 0; i < 4; ++i)
        ts[i * 188] = 0x47;
    return ts;
}

} // namespace

TEST(AddressKindTest, TellsPlaylistsFromStreamsByTheirFirstBytes)
{
    struct Case
    {
        const char* name;
        QByteArray head;
        bool endless;
        Kind kind;
        bool live;
    };
    // The film row splits its literal after \x20, because the escape would otherwise take in the f
    // of ftyp. It also passes the length 12, since the bytes start with zeros and would be cut to
    // nothing as a C string. The HTML row holds #EXTM3U in its body to show that the header counts
    // only at the start.
    const Case cases[] = {
        {"IPTV playlist", iptvList, false, Kind::Playlist, false},
        {"playlist with BOM, CRLF and blank lines first",
         "\xEF\xBB\xBF\r\n\r\n#extm3u\r\n#EXTINF:-1,A\r\nhttp://p/1\r\n", false, Kind::Playlist, false},
        {"playlist that never ends is still a playlist", iptvList, true, Kind::Playlist, false},
        {"live HLS media playlist", hlsLive, false, Kind::Stream, true},
        {"finished HLS playlist is a film", hlsFilm, false, Kind::Stream, false},
        {"HLS master list", hlsMaster, false, Kind::Stream, true},
        {"endless transport stream", transportStream(), true, Kind::Stream, true},
        {"film file with a length",
         QByteArray("\0\0\0\x20"
                    "ftypisom",
                    12),
         false, Kind::Stream, false},
        {"list of links without the header", "http://p/1.ts\nhttp://p/2.ts\n", false, Kind::Stream, false},
        {"HTML page", "<!DOCTYPE html><html><body>#EXTM3U</body></html>", false, Kind::Stream, false},
        {"nothing read", "", false, Kind::Stream, false},
    };
    for (const Case& c : cases) {
        const AddressKind kind = AddressKind::ofHead(QByteArrayView(c.head), c.endless);
        EXPECT_EQ(kind.kind, c.kind) << c.name;
        EXPECT_EQ(kind.live, c.live) << c.name;
    }
}

class AddressProbeTest : public TempDirTest
{
protected:
    AddressKind probe(const QUrl& url) { return runTask(AddressProbe::probe(url, &http)); }

    // The file is closed, and so written out, when f leaves scope, before the caller probes the
    // returned URL.
    QUrl file(const QString& name, const QByteArray& content)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return QUrl::fromLocalFile(path(name));
    }

    QNetworkAccessManager http;
};

TEST_F(AddressProbeTest, LocalFilesAreJudgedByContentNotName)
{
    EXPECT_EQ(probe(file(u"tv.m3u"_s, iptvList)).kind, Kind::Playlist);
    // Named like a playlist, but an HLS stream or a recording.
    EXPECT_EQ(probe(file(u"channel.m3u8"_s, hlsLive)).kind, Kind::Stream);
    // The same bytes count as live in the table above when the answer is endless. A local file has
    // an end, so here they are a recording.
    const AddressKind recording = probe(file(u"recording.m3u"_s, transportStream()));
    EXPECT_EQ(recording.kind, Kind::Stream);
    EXPECT_FALSE(recording.live);
    // Named like a stream, but a playlist.
    EXPECT_EQ(probe(file(u"download.ts"_s, iptvList)).kind, Kind::Playlist);
    // A missing file goes to the player, which says why it cannot play it.
    EXPECT_EQ(probe(QUrl::fromLocalFile(path(u"gone.m3u"_s))).kind, Kind::Stream);
}

TEST_F(AddressProbeTest, PanelAddressesOverHttp)
{
    auto panel = FakePanel::start(
        {.scenario = QJsonObject{
             {u"playlists"_s, QJsonArray{QJsonObject{{u"path"_s, u"/lists/a.m3u"_s}, {u"channels"_s, 5}}}},
         }});
    ASSERT_TRUE(panel);
    struct Case
    {
        const char* name;
        QUrl url;
        Kind kind;
        bool live;
    };
    // The last two rows use the same closed port but differ in scheme: the http one fails and is
    // not live, while the rtsp one is judged live by its address alone.
    const Case cases[] = {
        {"get.php playlist", panel->m3uUrl(), Kind::Playlist, false},
        {"plain playlist file", panel->url(u"/lists/a.m3u"_s), Kind::Playlist, false},
        {"endless live TS", panel->streamUrl(u"live"_s, u"1001"_s, u"ts"_s), Kind::Stream, true},
        {"live HLS", panel->streamUrl(u"live"_s, u"1001"_s, u"m3u8"_s), Kind::Stream, true},
        {"film file", panel->streamUrl(u"movie"_s, u"1000001"_s, u"mp4"_s), Kind::Stream, false},
        {"missing address", panel->url(u"/lists/none.m3u"_s), Kind::Stream, false},
        {"refused connection", QUrl(u"http://127.0.0.1:1/tv.m3u"_s), Kind::Stream, false},
        {"rtsp is never fetched", QUrl(u"rtsp://127.0.0.1:1/cam"_s), Kind::Stream, true},
    };
    for (const Case& c : cases) {
        const AddressKind kind = probe(c.url);
        EXPECT_EQ(kind.kind, c.kind) << c.name;
        EXPECT_EQ(kind.live, c.live) << c.name;
    }
}
