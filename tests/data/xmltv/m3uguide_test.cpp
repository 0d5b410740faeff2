/*
 * Runs a playlist client and its guide against a fake HTTP panel and checks what is downloaded,
 * what is cached and what survives a failed download. The fixture starts the panel, opens a store
 * in a temporary directory and parses the panel's playlist into the channels the tests ask about.
 * Clients made by connect() share that store and one profile id, so a later client finds the
 * caches an earlier one left. The tests judge the outcome by counting requests at the panel,
 * reading cache files and counting log entries. The last test needs no fixture and checks how
 * guide addresses are gathered.
 */
#include "core/gzip.h"
#include "core/log.h"
#include "data/m3u/m3uclient.h"
#include "data/m3u/m3uguide.h"
#include "data/m3u/m3uparser.h"
#include "data/store/documentcache.h"
#include "data/store/localstore.h"
#include "support/panel/fakepanel.h"
#include "support/panel/httpfetch.h"
#include "support/qtprinters.h"
#include "support/taskrunner.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened reads as empty, so callers test for a non-empty result to prove
// that a cache exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class M3uGuideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counts in the tests rest on these 12 channels: 12 guide ids in the listing, and 6
        // guided channels when one file fails.
        panel = FakePanel::start({.scenario = {{u"sizes"_s, QJsonObject{{u"live"_s, 12}}}}});
        ASSERT_TRUE(panel);
        const Result<LocalStore> opened = runTask(LocalStore::open(dir.path()));
        ASSERT_TRUE(opened.isOk());
        store = opened.value();
        // Parsed here apart from any client; the tests pass these stream ids to clients, so both
        // must derive the same ids from the same playlist.
        channels = M3uParser::parse(QByteArrayView(fetch(panel->m3uUrl()).body)).channels;
        ASSERT_EQ(channels.size(), 12);
    }

    // Without an interval a client keeps using the caches it finds; zero seconds makes them due
    // for a refresh at once. Failures are reported with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::unique_ptr<M3uClient> connect(std::optional<std::chrono::seconds> refreshInterval = std::nullopt)
    {
        Profile profile;
        profile.id = u"p1"_s;
        profile.kind = PlaylistKind::m3u;
        profile.baseUrl = panel->m3uUrl();
        auto client = std::make_unique<M3uClient>(profile);
        // The interval is captured by value, since the parameter is gone once connect() returns
        // and the client may call this later.
        client->attachStore(*store, profile.id, [refreshInterval] { return refreshInterval; });
        EXPECT_TRUE(runTask(client->authenticate()).isOk());
        return client;
    }

    // Compares the whole path, so requests for the .gz file are not counted with those for the
    // plain one. Requests answered with a fault count too.
    qsizetype requestsTo(const QString& path) const
    {
        qsizetype count = 0;
        for (const QJsonValue request : panel->requests())
            count += request[u"path"_s].toString() == path;
        return count;
    }

    QString cacheOf(const QString& path) const
    {
        // The profile id must be the one connect() uses, or the path would name a cache no client
        // writes.
        return store->cacheFile(DocumentCache::key(u"p1"_s, M3uGuide::cacheName(panel->url(path))));
    }

    // Members are destroyed in reverse order, so the store goes before the directory that holds
    // its files.
    std::unique_ptr<FakePanel> panel;
    QTemporaryDir dir;
    std::optional<LocalStore> store;
    QList<Channel> channels;
};

} // namespace

TEST_F(M3uGuideTest, LiveLinesAndGuidesComeFromBothFilesThePlaylistNames)
{
    auto client = connect();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int withTvgId = 0;
    for (const Channel& channel : channels) {
        const Result<ChannelGuide> guide = runTask(client->shortEpg(channel.streamId));
        ASSERT_TRUE(guide.isOk()) << guide.toString().toStdString();
        // Asserted before the list is used, because first() below needs a guide that is not empty.
        ASSERT_TRUE(guide.value().now(now)) << channel.name.toStdString() << " has no programme on now";
        EXPECT_LE(guide.value().programmes().size(), M3uClient::shortGuideLength);
        EXPECT_TRUE(guide.value().programmes().first().isLive(now));
        // Adds 1 for a channel with its own guide id and 0 otherwise; the two checks after the
        // loop make sure both ways of matching were exercised.
        withTvgId += channel.epgChannelId.has_value();
    }
    EXPECT_GT(withTvgId, 0);
    EXPECT_LT(withTvgId, channels.size()) << "some channels must be matched by name";

    const Result<ChannelGuide> full = runTask(client->fullEpg(channels[1].streamId));
    ASSERT_TRUE(full.isOk());
    // The short guide begins with the programme on now, while the full one must reach more than 12
    // hours to either side.
    EXPECT_LT(full.value().programmes().first().start, now.addSecs(-12 * 3600));
    EXPECT_GT(full.value().programmes().last().end, now.addSecs(12 * 3600));
    // One download of each file, however many channels asked.
    EXPECT_EQ(requestsTo(u"/epg/guide.xml"_s), 1);
    EXPECT_EQ(requestsTo(u"/epg/guide.xml.gz"_s), 1);
    EXPECT_FALSE(readFile(cacheOf(u"/epg/guide.xml"_s)).isEmpty());

    // The listing names a guide id for every channel, so screens ask for the name-matched ones too.
    const QString listing = dir.filePath(u"live.jsonz"_s);
    ASSERT_TRUE(runTask(client->downloadList(MediaKind::live, listing, {})).isOk());
    QFile file(listing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = *Gzip::decompress(file.readAll());
    // Matches the exact text, without a space after the colon, so the count of 12 below also
    // guards against this one passing because the format changed.
    EXPECT_EQ(text.count("\"epg_channel_id\":null"), 0);
    EXPECT_EQ(text.count("\"epg_channel_id\":\""), 12);

    // The next connection reads the caches and asks nothing.
    auto again = connect();
    EXPECT_TRUE(runTask(again->shortEpg(channels[0].streamId)).value().now(now));
    EXPECT_EQ(requestsTo(u"/epg/guide.xml"_s) + requestsTo(u"/epg/guide.xml.gz"_s), 2);
}

TEST_F(M3uGuideTest, AFailedFileLeavesTheOthersAndItsOwnPreviousCache)
{
    {
        // First connection: the plain file answers a page, the gzip one is fine.
        panel->addFault({{u"path"_s, u"/epg/guide.xml"_s}, {u"body"_s, u"<html><body>busy</body></html>"_s},
                         {u"content_type"_s, u"text/html"_s}, {u"times"_s, 1}});
        // The fault is used up by this client's one request for the plain file, so the next client
        // gets the real guide.
        auto client = connect();
        int guided = 0;
        for (const Channel& channel : channels)
            guided += !runTask(client->shortEpg(channel.streamId)).value().isEmpty();
        EXPECT_EQ(guided, 6) << "the odd channels of the gzip file";
        EXPECT_FALSE(QFile::exists(cacheOf(u"/epg/guide.xml"_s)));
    }
    // The plain file has no cache yet, so this client fetches it again, and now all the channels
    // have a guide.
    auto client = connect();
    for (const Channel& channel : channels)
        EXPECT_FALSE(runTask(client->shortEpg(channel.streamId)).value().isEmpty()) << channel.name.toStdString();
    const QByteArray plainCache = readFile(cacheOf(u"/epg/guide.xml"_s));
    const QByteArray gzipCache = readFile(cacheOf(u"/epg/guide.xml.gz"_s));
    ASSERT_FALSE(plainCache.isEmpty());

    // Stale caches: served at once while the files are fetched again, and both fetches fail: one
    // guide cut short (the server said it was whole), one that is not XML at all.
    const QByteArray plain = fetch(panel->url(u"/epg/guide.xml"_s)).body;
    panel->addFault({{u"path"_s, u"/epg/guide.xml"_s}, {u"body"_s, QString::fromUtf8(plain.first(plain.size() / 2))},
                     {u"content_type"_s, u"application/xml"_s}, {u"times"_s, 1}});
    panel->addFault({{u"path"_s, u"/epg/guide.xml.gz"_s}, {u"body"_s, u"not a guide"_s}, {u"times"_s, 1}});
    const qsizetype before = requestsTo(u"/epg/guide.xml"_s) + requestsTo(u"/epg/guide.xml.gz"_s);
    // The log is shared by the whole process and may hold earlier failures, so the test compares
    // against a count taken beforehand.
    auto failures = [] {
        const QList<LogEntry> entries = log().entries();
        return std::count_if(entries.begin(), entries.end(), [](const LogEntry& e) {
            return e.tag == u"m3u"_s && e.message.startsWith(u"guide "_s) && e.message.contains(u" failed: "_s);
        });
    };
    const auto failedBefore = failures();
    auto stale = connect(std::chrono::seconds(0));
    EXPECT_FALSE(runTask(stale->shortEpg(channels[0].streamId)).value().isEmpty());
    // A request shows up at the panel before its failure is logged, so both counts have to be
    // reached before the test goes on.
    ASSERT_TRUE(spinUntil([&] {
        return requestsTo(u"/epg/guide.xml"_s) + requestsTo(u"/epg/guide.xml.gz"_s) == before + 2
               && failures() == failedBefore + 2;
    }));

    // The same through a refresh that answers: a body broken off on the way is the network failure.
    M3uGuide guide(u"en"_s);
    // Uses the clients' store and profile id, so a refresh that wrongly wrote its result would
    // change the very cache files compared below.
    guide.attach({.store = *store, .profileId = u"p1"_s, .refreshInterval = {}});
    QNetworkAccessManager http;
    struct Refresh
    {
        QString path;
        QJsonObject fault;
        FailureKind kind;
    };
    // A shortened body sent as a complete answer is a bad response; a transfer that stops after
    // 3000 bytes is a network failure.
    const Refresh refreshes[] = {
        {u"/epg/guide.xml"_s, {{u"body"_s, QString::fromUtf8(plain.first(4000))}}, FailureKind::badResponse},
        {u"/epg/guide.xml"_s, {{u"truncate_after_bytes"_s, 3000}}, FailureKind::network},
        {u"/epg/guide.xml.gz"_s, {{u"body"_s, u"<html>busy</html>"_s}}, FailureKind::badResponse},
    };
    for (const Refresh& r : refreshes) {
        QJsonObject fault = r.fault;
        fault[u"path"_s] = r.path;
        fault[u"times"_s] = 1;
        panel->addFault(fault);
        const auto refreshed = runTask(guide.refresh({.http = &http, .channels = channels}, panel->url(r.path)));
        ASSERT_FALSE(refreshed.isOk()) << r.path.toStdString();
        EXPECT_EQ(refreshed.failure().kind(), r.kind) << r.path.toStdString() << " " << QJsonDocument(r.fault).toJson().toStdString();
    }
    // By now three refreshes of the plain file and two of the gzip file have failed, and the
    // caches must still be the same byte for byte.
    EXPECT_EQ(readFile(cacheOf(u"/epg/guide.xml"_s)), plainCache);
    EXPECT_EQ(readFile(cacheOf(u"/epg/guide.xml.gz"_s)), gzipCache);
    EXPECT_FALSE(runTask(stale->shortEpg(channels[1].streamId)).value().isEmpty());
}

TEST(M3uGuideSources, TheProfileAddressFirstThenTheHeaderResolvedWithoutRepeats)
{
    Profile profile;
    profile.baseUrl = QUrl(u"http://host/lists/get.php?u=1"_s);
    profile.epgUrl = QUrl(u"https://mine/guide.xml.gz"_s);
    const QList<QUrl> sources = M3uGuide::sourcesFor(
        profile, {u"http://a/epg.xml"_s, u"epg/b.xml"_s, u"https://mine/guide.xml.gz"_s, u"ftp://x/y.xml"_s,
                  u"http://a/epg.xml"_s, u"/root.xml"_s});
    EXPECT_EQ(sources, (QList<QUrl>{QUrl(u"https://mine/guide.xml.gz"_s), QUrl(u"http://a/epg.xml"_s),
                                     QUrl(u"http://host/lists/epg/b.xml"_s), QUrl(u"http://host/root.xml"_s)}));
    profile.epgUrl = QUrl();
    // With neither a profile address nor a header there is nothing to fetch; the playlist address
    // does not stand in.
    EXPECT_TRUE(M3uGuide::sourcesFor(profile, {}).isEmpty());
}
