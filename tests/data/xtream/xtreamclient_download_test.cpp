/*
 * Downloads whole listings through XtreamClient::downloadList from a local test panel and checks
 * the file, the progress reports and the failures. Each test starts the panel, sets faults where
 * it needs them, runs the download to its end and then compares the result with what the panel
 * logged or serves directly. The body is compressed on its way to disk, while progress counts the
 * bytes before compression.
 */
#include "xtreampanel.h"

#include "core/gzip.h"
#include "support/panel/httpfetch.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that can't be opened gives nullopt instead of empty bytes, so a missing download can't
// pass for an empty listing.
std::optional<QByteArray> gunzipFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Gzip::decompress(file.readAll());
}

} // namespace

TEST_F(XtreamPanelTest, ListingIsStreamedIntoAGzipFileWithProgress)
{
    startPanel({{u"sizes"_s, QJsonObject{{u"vod"_s, 400}}}, {u"chunked"_s, true}});
    // A slow body arrives in several pieces however busy the machine is.
    panel->setFaults(QJsonArray{QJsonObject{{u"action"_s, u"get_vod_streams"_s}, {u"drip_bytes_per_s"_s, 400000}}});
    QTemporaryDir dir;
    const QString file = dir.filePath(u"vod.json.gz"_s);
    qint64 lastReceived = 0;
    int calls = 0;
    bool increasing = true;
    // Starts at -1 so that the empty value expected at the end can only have come from the
    // callback.
    std::optional<qint64> total = -1;
    const Result<void> result =
        runTask(makeClient().downloadList(MediaKind::movie, file, [&](qint64 received, std::optional<qint64> announced) {
            // The comparison is strict and the flag stays false once it fails, so a repeated or
            // falling count anywhere in the download is caught.
            increasing = increasing && received > lastReceived;
            lastReceived = received;
            total = announced;
            ++calls;
        }));
    ASSERT_TRUE(result.isOk()) << result.toString().toStdString();

    // Fetching the same listing without the client gives the reference bytes. It comes after the
    // download, so the download remains the first entry in the panel's request log, which the last
    // check reads.
    const Fetched direct = fetch(panel->apiUrl(u"get_vod_streams"_s));
    const std::optional<QByteArray> written = gunzipFile(file);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, direct.body);
    // The final count must equal the plain body's size, not the size of the gzip file.
    EXPECT_EQ(lastReceived, direct.body.size());
    EXPECT_TRUE(increasing);
    EXPECT_GT(calls, 1);
    // Chunked answers announce no length.
    EXPECT_EQ(total, std::nullopt);
    EXPECT_EQ(panel->apiRequests(u"get_vod_streams"_s).first()[u"bytes"_s].toInteger(), lastReceived);
}

TEST_F(XtreamPanelTest, AnnouncedLengthReachesTheProgress)
{
    startPanel({{u"sizes"_s, QJsonObject{{u"live"_s, 500}}}});
    QTemporaryDir dir;
    // Left empty until the callback sets it. An empty optional never equals a number, so the check
    // at the end fails if no length was announced.
    std::optional<qint64> total;
    qint64 lastReceived = 0;
    const Result<void> result = runTask(makeClient().downloadList(
        MediaKind::live, dir.filePath(u"live.gz"_s), [&](qint64 received, std::optional<qint64> announced) {
            lastReceived = received;
            total = announced;
        }));
    ASSERT_TRUE(result.isOk());
    EXPECT_EQ(total, lastReceived);
}

TEST_F(XtreamPanelTest, DownloadFailuresMapAndAreNotRetried)
{
    struct Case
    {
        const char* name;
        QJsonObject fault;
        QString expected;
        // Qt itself sends a request again once when the connection closes in the middle of a body.
        int mostRequests = 1;
    };
    // Each row holds only the effect; the loop adds the action it applies to. Expected texts have
    // the form kind | message | key.
    const std::vector<Case> cases{
        {"401", {{u"status"_s, 401}}, u"auth | Your username or password was rejected. | failure.auth.body"_s},
        {"500", {{u"status"_s, 500}}, u"server | The server reported an error (500). | failure.server.body"_s},
        {"stalled body", {{u"stall_after_bytes"_s, 2000}},
         u"timeout | The server took too long to respond. | failure.timeout.body"_s},
        {"late headers", {{u"delay_ms"_s, 2000}}, u"timeout | The server took too long to respond. | failure.timeout.body"_s},
        {"truncated body", {{u"truncate_after_bytes"_s, 2000}},
         u"network | Could not reach the server. Check your internet connection. | failure.network.body"_s, 2},
    };
    startPanel({{u"sizes"_s, QJsonObject{{u"series"_s, 400}}}});
    XtreamTiming timing = quickTiming();
    // Both limits lie well below the 2000 ms header delay, so that row ends in a timeout long
    // before the panel answers.
    timing.downloadInactivity = 600ms;
    timing.downloadHeaders = 600ms;
    XtreamClient& xtream = makeClient(timing);
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject rule = c.fault;
        rule.insert(u"action"_s, u"get_series"_s);
        panel->setFaults(QJsonArray{rule});
        // Clears the requests of earlier rows, because the counts below are per row.
        panel->resetLog();
        const Result<void> result = runTask(xtream.downloadList(MediaKind::series, dir.filePath(u"series.gz"_s), {}));
        ASSERT_FALSE(result.isOk());
        EXPECT_EQ(describe(result.failure()), c.expected);
        // The lower bound proves that the failure came after a request reached the panel, and the
        // upper bound catches a retry by the client.
        EXPECT_GE(panel->apiRequests(u"get_series"_s).size(), 1);
        EXPECT_LE(panel->apiRequests(u"get_series"_s).size(), c.mostRequests);
    }
}

TEST_F(XtreamPanelTest, UnwritableDestinationIsAStorageFailure)
{
    startPanel();
    // Linux doesn't let ordinary directories be created under /proc, not even by root, so opening
    // this path fails whoever runs the test.
    const Result<void> result = runTask(makeClient().downloadList(MediaKind::live, u"/proc/no/such/dir/x.gz"_s, {}));
    ASSERT_FALSE(result.isOk());
    EXPECT_EQ(result.failure().kind(), FailureKind::storage);
}
