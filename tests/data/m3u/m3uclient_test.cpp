/*
 * Runs the playlist client against a fake HTTP server that records requests and can be told to
 * misbehave. Signing in downloads and parses the playlist, the categories are then answered from
 * that result, and downloading a list fetches the playlist again and writes it as compressed JSON.
 * The tests count the recorded requests to show which calls touch the network. They also cover how
 * bad answers become failures and what still works once the client is closed.
 */
#include "core/gzip.h"
#include "core/json/jsondocument.h"
#include "data/m3u/m3uclient.h"
#include "support/panel/fakepanel.h"
#include "support/panel/httpfetch.h"
#include "support/qtprinters.h"
#include "support/taskrunner.h"

#include <QFile>
#include <algorithm>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Describes one playlist for the server to generate: where it is served, how many channels it has
// and which defects to put in.
QJsonObject playlistFile(const QString& path, int channels, const QStringList& quirks = {})
{
    return QJsonObject{
        {u"path"_s, path}, {u"channels"_s, channels}, {u"quirks"_s, QJsonArray::fromStringList(quirks)}};
}

// Data that does not decompress comes back as a readable marker, so a failed comparison shows the
// reason in its output.
QByteArray gunzip(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return Gzip::decompress(file.readAll()).value_or(QByteArray("<not gzip>"));
}

class M3uClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test gets a server of its own, so request counts start at zero and faults set by
        // one test cannot reach another. The 60 live channels are the number the listing test
        // expects to read back.
        panel = FakePanel::start(
            {.scenario = {{u"sizes"_s, QJsonObject{{u"live"_s, 60}}},
                          {u"playlists"_s, QJsonArray{playlistFile(u"/lists/empty.m3u"_s, 0),
                                                      playlistFile(u"/lists/broken.m3u"_s, 10,
                                                                   {u"invalid_utf8"_s, u"no_url"_s}),
                                                      playlistFile(u"/lists/big.m3u"_s, 5000)}}}});
        // A fatal failure in SetUp keeps the test body from running, so the tests can use panel
        // without checking it.
        ASSERT_TRUE(panel);
    }

    // Returns a pointer so that a test can destroy the client at a chosen moment, even while one
    // of its downloads is running.
    std::unique_ptr<M3uClient> clientFor(const QUrl& link)
    {
        Profile profile;
        profile.id = u"m"_s;
        profile.name = u"List"_s;
        profile.kind = PlaylistKind::m3u;
        profile.baseUrl = link;
        return std::make_unique<M3uClient>(profile);
    }

    qsizetype requestsTo(const QString& path) const
    {
        qsizetype count = 0;
        for (const QJsonValue request : panel->requests())
            count += request[u"path"_s].toString() == path;
        return count;
    }

    std::unique_ptr<FakePanel> panel;
    QTemporaryDir dir;
};

} // namespace

TEST_F(M3uClientTest, SignsInParsesOnceAndWritesTheChannelListing)
{
    auto client = clientFor(panel->m3uUrl());
    const Result<AccountInfo> account = runTask(client->authenticate());
    ASSERT_TRUE(account.isOk()) << account.toString().toStdString();
    EXPECT_TRUE(account.value().isActive());
    // A playlist address has no account behind it, so a successful sign-in is reported as active,
    // with no message and no limit on connections.
    EXPECT_EQ(account.value().status, u"Active"_s);
    EXPECT_EQ(account.value().message, std::nullopt);
    EXPECT_EQ(account.value().maxConnections, std::nullopt);

    const Result<QList<Category>> groups = runTask(client->categories(MediaKind::live));
    ASSERT_TRUE(groups.isOk());
    EXPECT_FALSE(groups.value().isEmpty());
    // Still one request after two calls: the groups come from the playlist parsed during sign-in.
    EXPECT_EQ(requestsTo(u"/get.php"_s), 1);
    const QJsonArray headers = panel->requests();
    EXPECT_EQ(headers.first()[u"headers"_s][u"user-agent"_s].toString(), u"VLC/3.0.20 LibVLC/3.0.20"_s);
    EXPECT_EQ(headers.first()[u"headers"_s][u"accept"_s].toString(), u"*/*"_s);

    // The cache folder does not exist yet, so the download has to create it.
    const QString file = dir.filePath(u"cache/live.json.gz"_s);
    qint64 received = 0;
    // The callback reports a running total, not the size of each piece, so the last value seen has
    // to equal the whole body.
    const Result<void> written = runTask(client->downloadList(
        MediaKind::live, file, [&](qint64 bytes, std::optional<qint64>) { received = bytes; }));
    ASSERT_TRUE(written.isOk());
    // The listing is fetched anew instead of being kept in memory from the sign-in. This count
    // must be checked before the line below, whose own fetch adds another request to the same
    // path.
    EXPECT_EQ(requestsTo(u"/get.php"_s), 2);
    EXPECT_EQ(received, fetch(panel->m3uUrl()).body.size());
    const auto listing = JsonDocument::parse(gunzip(file).toStdString());
    ASSERT_TRUE(listing);
    const auto channels = listing->root().get_array();
    ASSERT_EQ(channels.size(), 60u);
    const Channel first = *Channel::fromJson(Json::of(channels.at(0).value()));
    EXPECT_TRUE(first.url);
    // The requested stream format makes no difference here, as a playlist gives each channel one
    // finished address. The archive address for this channel is that same one.
    EXPECT_EQ(client->liveStreamUrl(first, StreamFormat::hls), QUrl(*first.url));
    EXPECT_EQ(client->timeshiftUrl(first, QDateTime::currentDateTimeUtc(), std::chrono::minutes(30)),
              QUrl(*first.url));
}

TEST_F(M3uClientTest, OperationsWithoutAPlaylistPartSendNothing)
{
    auto client = clientFor(panel->m3uUrl());
    const QString file = dir.filePath(u"movie.json.gz"_s);
    // A playlist has no films, but the caller still gets a valid file: an empty array written
    // without asking the server.
    EXPECT_TRUE(runTask(client->downloadList(MediaKind::movie, file, {})).isOk());
    EXPECT_EQ(gunzip(file), QByteArray("[]"));
    const Result<QList<Category>> series = runTask(client->categories(MediaKind::series));
    ASSERT_TRUE(series.isOk());
    EXPECT_TRUE(series.value().isEmpty());
    // Lists of something the playlist lacks are empty and succeed, while details of a single item
    // fail with notFound, because there is no empty value that could stand for one film.
    const Result<MovieDetail> film = runTask(client->movieInfo(u"1"_s));
    EXPECT_EQ(film.failure().kind(), FailureKind::notFound);
    EXPECT_EQ(film.failure().message(), u"That film could not be found."_s);
    EXPECT_EQ(runTask(client->seriesInfo(u"1"_s)).failure().message(), u"That series could not be found."_s);
    EXPECT_FALSE(client->hasVod());
    // Zero requests also covers creating the client, which must not contact the server by itself.
    EXPECT_EQ(panel->requests().size(), 0);
}

TEST_F(M3uClientTest, DownloadAnswersMapToFailures)
{
    // An empty fault leaves the server behaving normally, as in the 404 case, where the path alone
    // is the problem.
    struct Case
    {
        const char* name;
        QString path;
        QJsonObject fault;
        QString message;
    };
    // The first row is the subtle one: the status is 200 and only the content shows that it is no
    // playlist. The others fail through the status code, a lost connection or headers that come
    // too late.
    const std::vector<Case> cases{
        {"html with 200",
         u"/get.php"_s,
         {{u"html"_s, true}},
         u"That address answered, but it was not a playlist. Check the link."_s},
        {"404", u"/lists/missing.m3u"_s, {}, u"That playlist could not be found."_s},
        {"401", u"/get.php"_s, {{u"status"_s, 401}}, u"Your username or password was rejected."_s},
        {"500", u"/get.php"_s, {{u"status"_s, 500}}, u"The server reported an error (500)."_s},
        {"dropped",
         u"/get.php"_s,
         {{u"drop"_s, true}},
         u"Could not reach the server. Check your internet connection."_s},
        {"late headers", u"/get.php"_s, {{u"delay_ms"_s, 1500}}, u"The server took too long to respond."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Most cases use the same path, so a rule left from the previous case would decide the
        // outcome of the next one.
        panel->clearFaults();
        if (!c.fault.isEmpty()) {
            QJsonObject rule = c.fault;
            // The path is added here so that the table does not have to state it twice; the rule
            // then applies to that path.
            rule.insert(u"path"_s, c.path);
            panel->setFaults(QJsonArray{rule});
        }
        QUrl link = c.path == u"/get.php"_s ? panel->m3uUrl() : panel->url(c.path);
        auto client = clientFor(link);
        // The delayed answer takes 1500 ms, three times this limit, so the timeout case fails
        // quickly and reliably while the other answers have time to arrive.
        client->setHeadersLimit(std::chrono::milliseconds(500));
        const Result<AccountInfo> result = runTask(client->authenticate());
        ASSERT_FALSE(result.isOk());
        EXPECT_EQ(result.failure().message(), c.message);
    }
}

TEST_F(M3uClientTest, EmptyAndBrokenPlaylistsStillSignIn)
{
    auto empty = clientFor(panel->url(u"/lists/empty.m3u"_s));
    const Result<AccountInfo> emptyAccount = runTask(empty->authenticate());
    ASSERT_TRUE(emptyAccount.isOk());
    // A playlist without channels is a successful sign-in that carries a message, not a failure,
    // so the user can be told without being refused.
    EXPECT_EQ(emptyAccount.value().message, u"This playlist has no channels."_s);

    // A playlist with defects must get through all three steps, sign-in, groups and listing; bad
    // entries may not bring down the rest.
    auto broken = clientFor(panel->url(u"/lists/broken.m3u"_s));
    ASSERT_TRUE(runTask(broken->authenticate()).isOk());
    const Result<QList<Category>> groups = runTask(broken->categories(MediaKind::live));
    ASSERT_TRUE(groups.isOk());
    const QString file = dir.filePath(u"live.gz"_s);
    ASSERT_TRUE(runTask(broken->downloadList(MediaKind::live, file, {})).isOk());
    EXPECT_TRUE(QString::fromUtf8(gunzip(file)).contains(QChar(0xFFFD)));
}

TEST_F(M3uClientTest, CloseRefusesDownloadsButKeepsTheParsedGroups)
{
    auto client = clientFor(panel->m3uUrl());
    ASSERT_TRUE(runTask(client->authenticate()).isOk());
    client->close();
    // Closing a second time must do no harm.
    client->close();
    // Taken after closing, so the comparison at the end shows that neither the refused calls nor
    // the groups sent anything.
    const qsizetype sent = panel->requests().size();
    EXPECT_EQ(runTask(client->authenticate()).failure().message(), u"This connection was already closed."_s);
    EXPECT_EQ(runTask(client->downloadList(MediaKind::live, dir.filePath(u"x.gz"_s), {})).failure().message(),
              u"This connection was already closed."_s);
    // The groups were parsed before closing and need no connection, so they remain available.
    const Result<QList<Category>> groups = runTask(client->categories(MediaKind::live));
    ASSERT_TRUE(groups.isOk());
    EXPECT_FALSE(groups.value().isEmpty());
    EXPECT_EQ(panel->requests().size(), sent);
}

TEST_F(M3uClientTest, ClosingDuringADownloadEndsItAsANetworkFailure)
{
    // The server sends 5000 bytes and then holds back the rest. With 5000 channels the playlist is
    // far longer than that, so the download cannot finish before the client is destroyed.
    panel->setFaults(
        QJsonArray{QJsonObject{{u"path"_s, u"/lists/big.m3u"_s}, {u"stall_after_bytes"_s, 5000}}});
    auto client = clientFor(panel->url(u"/lists/big.m3u"_s));
    // The task starts running when it is created and is not awaited yet, which leaves the test
    // free to act while the download is in progress.
    auto running = client->authenticate();
    // The panel has the request and holds the body back: the download is under way.
    ASSERT_TRUE(spinUntil([&] { return panel->stats()[u"requests"_s].toInt() >= 1; }));
    // Destroys the client under its own running task. The task must still come to an end with a
    // failure, not hang or use the client after it is gone.
    client.reset();
    const Result<AccountInfo> result = runTask(std::move(running));
    ASSERT_FALSE(result.isOk());
    EXPECT_EQ(result.failure().kind(), FailureKind::network);
}

// A real playlist with request headers and catch-up: what the client writes for the catalog keeps them.
TEST_F(M3uClientTest, CachedListingKeepsHeadersAndCatchup)
{
    const QString real = qEnvironmentVariable("ONDRIL_SOURCE_DIR") +
                         u"/../shared/realdata/m3u/freearhey_iptv-playlist-parser/npm-0.15.2/base.m3u"_s;
    // The playlist lies outside the repository, so a machine without it skips the test and does
    // not fail.
    if (!QFile::exists(real))
        GTEST_SKIP() << "no real playlists next to the repository (../shared/realdata)";
    // A second server is started because the fixture's scenario only generates playlists, while
    // this one serves a real file from disk.
    auto served = FakePanel::start({.scenario = {{u"playlists"_s, QJsonArray{QJsonObject{
                                                     {u"path"_s, u"/lists/base.m3u"_s}, {u"file"_s, real}}}}}});
    ASSERT_TRUE(served);
    auto client = clientFor(served->url(u"/lists/base.m3u"_s));
    const QString file = dir.filePath(u"cache/live.json.gz"_s);
    // No sign-in comes first: a listing can be downloaded directly with a new client.
    ASSERT_TRUE(runTask(client->downloadList(MediaKind::live, file, {})).isOk());
    const auto listing = JsonDocument::parse(gunzip(file).toStdString());
    ASSERT_TRUE(listing);
    QList<Channel> channels;
    for (const auto element : listing->root().get_array())
        channels.append(*Channel::fromJson(Json::of(element)));

    // Finds the first channel whose name starts with the prefix and copies it. The result is
    // dereferenced straight away, so the prefix has to match a channel in the list.
    const auto named = [&](const QString& prefix) {
        return *std::find_if(channels.begin(), channels.end(), [&](const Channel& c) { return c.name.startsWith(prefix); });
    };
    const Channel first = named(u"Channel 1"_s);
    // These must survive the whole way from the playlist through the compressed JSON and back,
    // since the channels here are read from the written file and not from the client.
    EXPECT_EQ(first.headers,
              (QMap<QString, QString>{{u"Referer"_s, u"http://player.livesports.pw/la2/"_s},
                                      {u"User-Agent"_s, u"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_14_5) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/76.0.3809.25 Safari/537.36"_s}}));
    EXPECT_EQ(first.catchup, CatchupForm::shift); // tvg-rec="3"
    EXPECT_EQ(first.tvArchiveDuration, 3);
    const Channel trt = named(u"TRT 1 HD"_s);
    EXPECT_EQ(trt.headers, (QMap<QString, QString>{{u"Referer"_s, u"http://test.com"_s}, {u"User-Agent"_s, u"Mozilla/5.0"_s}}));
    EXPECT_EQ(trt.catchup, CatchupForm::shift);
    EXPECT_TRUE(trt.hasArchive);

    // 22:30 UTC on 5 March 2024, given in whole seconds so that the utc parameter can be compared
    // exactly.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1709677800, Qt::UTC);
    const QUrl archive = client->timeshiftUrl(trt, start, std::chrono::minutes(30));
    // Only the host and the parameters are compared, as the shift form keeps the channel's address
    // and adds to its query.
    EXPECT_EQ(archive.host(), QUrl(*trt.url).host());
    EXPECT_EQ(QUrlQuery(archive).queryItemValue(u"utc"_s), u"1709677800"_s);
    // timeshiftUrl is not given the current time, so the value of lutc differs from run to run and
    // only its presence can be checked.
    EXPECT_TRUE(QUrlQuery(archive).hasQueryItem(u"lutc"_s));
}
