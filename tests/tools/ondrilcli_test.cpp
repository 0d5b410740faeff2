/*
 * Runs the ondril-cli binary as a child process and checks its exit code, its JSON on standard
 * output and its text on standard error. The fixture writes input files, plain or gzip, into a
 * temporary folder; runCli() starts the tool, feeds its standard input and returns everything it
 * printed as a CliRun. The parsing tests need files only, while the connect test also starts a
 * fake panel and runs the tool repeatedly against one store. The binary is looked up below the
 * folder named by ONDRIL_BUILD_DIR, so that variable must be set and the tool built beforehand.
 */
#include "core/gzip.h"
#include "support/panel/fakepanel.h"
#include "support/qtprinters.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The tool as support staff and the benchmark run it: the real binary, JSON on standard output.
namespace {

// An exit code of -1 means the tool did not end normally. The accessors parse the output anew on
// each call and do not fail on bad JSON: they return an empty object or array, so the checks on
// its contents fail instead.
struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Expects the whole output to be one document. Commands that print several objects have to be
    // read with lines().
    QJsonObject object() const { return QJsonDocument::fromJson(out).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(out).array(); }
    // One JSON object per line (connect).
    QList<QJsonObject> lines() const
    {
        // The output ends in a newline, so split() leaves an empty last piece; blank pieces are
        // dropped and do not count as lines.
        QList<QJsonObject> lines;
        for (const QByteArray& line : out.split('\n'))
            if (!line.trimmed().isEmpty())
                lines << QJsonDocument::fromJson(line).object();
        return lines;
    }
};

CliRun runCli(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QDir(qEnvironmentVariable("ONDRIL_BUILD_DIR")).filePath(u"tools/ondril-cli/ondril-cli"_s),
                  arguments);
    // EXPECT is used because ASSERT returns without a value, which a function with a result cannot
    // do.
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input);
    // Tells the tool that its input is over, so a command that reads standard input does not wait
    // for more. Data already written is still delivered first.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(u' ').toStdString();
    // exitCode() has no meaning after a crash, so that case is reported as -1, which no check here
    // takes for success or for an orderly error.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

class OndrilCliTest : public TempDirTest
{
protected:
    // Returns the full path, ready to be used as an argument. Whether the content is packed
    // depends on the flag alone and not on the name, so a test can store gzip data under a plain
    // name. The file is closed on return, so the tool sees all of it.
    QString write(const QString& name, const QByteArray& content, bool gzip = false)
    {
        const QString path = TempDirTest::path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        if (gzip) {
            GzipWriter writer(&file);
            // finish() completes the gzip data, so it must succeed before the file is used.
            EXPECT_TRUE(writer.write(content) && writer.finish());
        } else {
            file.write(content);
        }
        return path;
    }
};

} // namespace

TEST_F(OndrilCliTest, ParseM3uListsChannelsGroupsAndUnusableEntries)
{
    // The second entry has a line in place of its address that is no URL. It must be left out of
    // the channels but still be counted as unusable.
    const QString path = write(u"list.m3u"_s, "#EXTM3U\n"
                                              "#EXTINF:-1 tvg-id=\"one.uk\" tvg-logo=\"http://h/1.png\" "
                                              "group-title=\"News\",One\nhttp://h/1.ts\n"
                                              "#EXTINF:-1 group-title=\"News\",Broken\nnot an address\n"
                                              "#EXTINF:-1 group-title=\"Sport\",Two\nhttp://h/2.ts\n");
    const CliRun run = runCli({u"parse-m3u"_s, path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject answer = run.object();
    const QJsonArray channels = answer[u"channels"_s].toArray();
    ASSERT_EQ(channels.size(), 2);
    const QJsonObject one = channels[0].toObject();
    EXPECT_EQ(one[u"name"_s].toString(), u"One"_s);
    EXPECT_EQ(one[u"url"_s].toString(), u"http://h/1.ts"_s);
    EXPECT_EQ(one[u"streamIcon"_s].toString(), u"http://h/1.png"_s);
    EXPECT_EQ(one[u"epgChannelId"_s].toString(), u"one.uk"_s);
    EXPECT_EQ(one[u"num"_s].toInt(), 1);
    const QJsonArray groups = answer[u"groups"_s].toArray();
    // News occurs in two entries but is listed once, and the groups keep the order in which they
    // appear.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].toObject()[u"categoryName"_s].toString(), u"News"_s);
    // A channel points to its group by this id, so both sides have to use the same value.
    EXPECT_EQ(one[u"categoryId"_s], groups[0].toObject()[u"categoryId"_s]);
    EXPECT_EQ(answer[u"unusable"_s].toInt(), 1);
}

TEST_F(OndrilCliTest, ParseM3uShowsHeadersAndCatchup)
{
    // Request headers come from two places here, the #EXTVLCOPT line and the part of the address
    // after "|". The day count stands only in the playlist's header line and applies to entries
    // that give none.
    const QString path = write(u"extras.m3u"_s, "#EXTM3U catchup-days=\"4\"\n"
                                                "#EXTINF:-1 catchup=\"default\" catchup-source=\"http://h/a?s={utc}\",One\n"
                                                "#EXTVLCOPT:http-referrer=https://r.example/\n"
                                                "http://h/1.m3u8|User-Agent=Box%2F1&Origin=https://o.example\n"
                                                "#EXTINF:-1,Two\nhttp://h/2.m3u8\n");
    const CliRun run = runCli({u"parse-m3u"_s, path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray channels = run.object()[u"channels"_s].toArray();
    ASSERT_EQ(channels.size(), 2);
    const QJsonObject one = channels[0].toObject();
    EXPECT_EQ(one[u"url"_s].toString(), u"http://h/1.m3u8"_s);
    // Both sources end up in one object, the option http-referrer under the name Referer, and
    // escapes are decoded: Box%2F1 becomes Box/1. The parentheses keep the macro from taking the
    // commas as separate arguments.
    EXPECT_EQ(one[u"headers"_s].toObject(), (QJsonObject{{u"User-Agent"_s, u"Box/1"_s},
                                                          {u"Referer"_s, u"https://r.example/"_s},
                                                          {u"Origin"_s, u"https://o.example"_s}}));
    EXPECT_EQ(one[u"catchup"_s].toString(), u"default"_s);
    EXPECT_EQ(one[u"catchupSource"_s].toString(), u"http://h/a?s={utc}"_s);
    EXPECT_EQ(one[u"catchupDays"_s].toInt(), 4);
    const QJsonObject two = channels[1].toObject();
    // Headers belong to one entry and must not carry over to the next.
    EXPECT_EQ(two[u"headers"_s].toObject(), QJsonObject{});
    // Days alone (here the header's) mean the "utc"/"lutc" query form.
    EXPECT_EQ(two[u"catchup"_s].toString(), u"shift"_s);
}

TEST_F(OndrilCliTest, ParseListingReadsPlainAndGzipFilesIntoTheCompactForm)
{
    // Three records with mixed types: ids as a number and as a string, numbers as strings and an
    // icon that is the word "null". The second has no id and must count as unusable; the third has
    // a title in place of a name.
    const QByteArray listing = R"json([{"stream_id": 7, "name": "EN - Film (2001)", "category_id": "3",
        "stream_icon": "null", "rating": "7.5", "container_extension": "mkv", "added": "1700000000"},
        {"name": "no id"}, {"stream_id": "8", "title": "Second"}])json";
    for (const bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        const QString path = write(gzip ? u"films.json.gz"_s : u"films.json"_s, listing, gzip);
        const CliRun run = runCli({u"parse-listing"_s, u"--kind"_s, u"movie"_s, path});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonObject answer = run.object();
        EXPECT_EQ(answer[u"count"_s].toInt(), 2);
        EXPECT_EQ(answer[u"unusable"_s].toInt(), 1);
        const QJsonArray records = answer[u"records"_s].toArray();
        ASSERT_EQ(records.size(), 2);
        const QJsonObject first = records[0].toObject();
        EXPECT_EQ(first[u"stream_id"_s].toString(), u"7"_s);
        // A missing key would be undefined and not null, so this also proves that the key is
        // written.
        EXPECT_TRUE(first[u"stream_icon"_s].isNull());
        EXPECT_DOUBLE_EQ(first[u"rating"_s].toDouble(), 7.5);
        // The listing gives seconds and the compact form milliseconds, so 1700000000 becomes
        // 1700000000000. That is too large for toInt(), hence the double.
        EXPECT_EQ(first[u"added"_s].toDouble(), 1700000000000.0);
        EXPECT_EQ(records[1].toObject()[u"name"_s].toString(), u"Second"_s);

        // With --summary the counts stay and the records are left out.
        const CliRun summary = runCli({u"parse-listing"_s, u"--kind"_s, u"movie"_s, u"--summary"_s, path});
        ASSERT_EQ(summary.exitCode, 0);
        EXPECT_EQ(summary.object()[u"count"_s].toInt(), 2);
        EXPECT_TRUE(summary.object()[u"elapsedMs"_s].isDouble());
        EXPECT_FALSE(summary.object().contains(u"records"_s));
    }

    // A failure is reported as JSON on standard output as well, along with exit code 1.
    const CliRun notJson = runCli({u"parse-listing"_s, u"--kind"_s, u"live"_s, write(u"bad.json"_s, "<html>")});
    EXPECT_EQ(notJson.exitCode, 1);
    EXPECT_EQ(notJson.object()[u"error"_s].toObject()[u"kind"_s].toString(), u"badResponse"_s);
}

TEST_F(OndrilCliTest, ParseXmltvSummarisesEachChannelInOrderOfAppearance)
{
    // The first programme of a.tv runs from 09:00 to 10:00 UTC, the second from 08:00 to 09:00, so
    // the file is not in order of time. The earliest start therefore comes from the second and the
    // latest stop from the first. The third programme names a channel that is not declared and has
    // neither a stop nor a zone.
    const QByteArray guide = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="b.tv"><display-name>Bee</display-name><display-name>B</display-name></channel>
  <channel id="a.tv"><display-name>Ay</display-name></channel>
  <programme start="20260101100000 +0100" stop="20260101110000 +0100" channel="a.tv"><title>1</title></programme>
  <programme start="20260101080000 +0000" stop="20260101090000 +0000" channel="a.tv"><title>2</title></programme>
  <programme start="202601011200" channel="undeclared"><title>3</title></programme>
</tv>
)";
    for (const bool gzip : {false, true}) {
        // The packed file is called g.xml, so it has to be recognised by its content and not by a
        // .gz ending.
        const CliRun run = runCli({u"parse-xmltv"_s, write(gzip ? u"g.xml"_s : u"p.xml"_s, guide, gzip)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QList<QJsonObject> lines = run.lines();
        // Three channels, the undeclared one included, and one closing line with the totals.
        ASSERT_EQ(lines.size(), 4);
        // A channel without programmes is still listed, with a count of 0 and null for both times.
        EXPECT_EQ(lines[0], (QJsonObject{{u"id"_s, u"b.tv"_s}, {u"displayName"_s, u"Bee"_s}, {u"programmes"_s, 0},
                                         {u"firstStart"_s, QJsonValue()}, {u"lastStop"_s, QJsonValue()}}));
        EXPECT_EQ(lines[1], (QJsonObject{{u"id"_s, u"a.tv"_s}, {u"displayName"_s, u"Ay"_s}, {u"programmes"_s, 2},
                                         {u"firstStart"_s, u"2026-01-01T08:00:00Z"_s},
                                         {u"lastStop"_s, u"2026-01-01T10:00:00Z"_s}}));
        EXPECT_EQ(lines[2][u"id"_s], u"undeclared"_s);
        // QJsonValue() is null and differs from undefined, so the key must be present even without
        // a name.
        EXPECT_EQ(lines[2][u"displayName"_s], QJsonValue());
        EXPECT_EQ(lines[3][u"channels"_s], 3);
        EXPECT_EQ(lines[3][u"programmes"_s], 3);
        EXPECT_TRUE(lines[3][u"elapsedMs"_s].isDouble());
    }

    struct Failing
    {
        const char* name;
        QString path;
        QString kind;
    };
    // The last 20 bytes hold the closing tags of the programme and the guide and the final ">" of
    // the title, so the cut file ends in the middle of a tag. The web page is well-formed markup
    // but no guide, and it must be refused in the same way. The third file is never written, which
    // is a storage error and not a bad response.
    const Failing failing[] = {
        {"truncated", write(u"cut.xml"_s, guide.first(guide.size() - 20)), u"badResponse"_s},
        {"not XML", write(u"page.xml"_s, "<html><body>502 Bad Gateway</body></html>"), u"badResponse"_s},
        {"missing", path(u"missing.xml"_s), u"storage"_s},
    };
    for (const Failing& f : failing) {
        const CliRun run = runCli({u"parse-xmltv"_s, f.path});
        EXPECT_EQ(run.exitCode, 1) << f.name;
        // Only the last line is checked for the error, because a guide that breaks off late may
        // have had output before it.
        EXPECT_EQ(run.lines().last()[u"error"_s][u"kind"_s].toString(), f.kind) << f.name << run.out.toStdString();
    }
}

TEST_F(OndrilCliTest, ServerUrlTitleTagsAndWrongCommandLines)
{
    // A full API address is reduced to scheme, host and port. The user name is shown, while of the
    // password only the fact that credentials were present may appear.
    const CliRun server =
        runCli({u"server-url"_s, u"https://tv.example.com:8443/player_api.php?username=ann&password=s3cret"_s});
    ASSERT_EQ(server.exitCode, 0) << server.err.toStdString();
    EXPECT_EQ(server.object()[u"baseUrl"_s].toString(), u"https://tv.example.com:8443"_s);
    EXPECT_EQ(server.object()[u"username"_s].toString(), u"ann"_s);
    EXPECT_TRUE(server.object()[u"hasCredentials"_s].toBool());
    EXPECT_FALSE(server.out.contains("s3cret")) << server.out.toStdString();

    const CliRun unreadable = runCli({u"server-url"_s, u"ftp://"_s});
    EXPECT_EQ(unreadable.exitCode, 1);
    const QJsonObject error = unreadable.object()[u"error"_s].toObject();
    EXPECT_FALSE(error[u"message"_s].toString().isEmpty());
    EXPECT_TRUE(error.contains(u"key"_s));

    // Each argument is one title, and the answers come back in the same order.
    const CliRun tags = runCli({u"title-tags"_s, u"EN - News (2019) 4K"_s, u"Plain"_s});
    ASSERT_EQ(tags.exitCode, 0);
    const QJsonArray titles = tags.array();
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0].toObject()[u"prefix"_s].toString(), u"EN"_s);
    EXPECT_EQ(titles[0].toObject()[u"year"_s].toInt(), 2019);
    EXPECT_TRUE(titles[0].toObject()[u"fourK"_s].toBool());
    EXPECT_EQ(titles[0].toObject()[u"quality"_s].toString(), u"ultraHd"_s);
    EXPECT_TRUE(titles[1].toObject()[u"prefix"_s].isNull());

    // No command, an unknown command and a command without its titles. Each must give an error in
    // JSON on standard output and the usage text on standard error, so a program reading the
    // output still gets JSON.
    for (const QStringList& wrong : {QStringList{}, QStringList{u"fly"_s}, QStringList{u"title-tags"_s}}) {
        const CliRun run = runCli(wrong);
        EXPECT_EQ(run.exitCode, 1) << wrong.join(u' ').toStdString();
        EXPECT_TRUE(run.object().contains(u"error"_s));
        EXPECT_TRUE(run.err.contains("usage:"));
    }
}

TEST_F(OndrilCliTest, ConnectDownloadsThenServesTheCompactCopyAndNeverShowsThePassword)
{
    const QJsonObject account{{u"username"_s, u"ann"_s}, {u"password"_s, u"Pw-9x!z"_s}, {u"state"_s, u"active"_s}};
    auto panel = FakePanel::start({.scenario = QJsonObject{{u"accounts"_s, QJsonArray{account}},
                                                           {u"sizes"_s, QJsonObject{{u"live"_s, 40}, {u"vod"_s, 30}}}}});
    ASSERT_TRUE(panel);
    // All three runs use this one store, which is how the second finds what the first has saved.
    const QString store = path(u"store"_s);
    const QStringList arguments = {u"connect"_s, u"--xtream"_s, panel->baseUrl().toString(), u"--username"_s,
                                   panel->username(), u"--store"_s, store, u"--load"_s, u"live,movie"_s};
    // The password goes in as a line on standard input and not among the arguments, where a list
    // of processes would show it.
    const QByteArray password = panel->password().toUtf8() + '\n';

    const CliRun first = runCli(arguments, password);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QList<QJsonObject> firstLines = first.lines();
    // One line each for the account, the two listings and the end, in the order given to --load.
    ASSERT_EQ(firstLines.size(), 4) << first.out.toStdString();
    EXPECT_TRUE(firstLines[0][u"account"_s].toObject()[u"auth"_s].toBool());
    EXPECT_EQ(firstLines[1][u"kind"_s].toString(), u"live"_s);
    EXPECT_EQ(firstLines[1][u"count"_s].toInt(), 40);
    EXPECT_EQ(firstLines[1][u"source"_s].toString(), u"download"_s);
    EXPECT_EQ(firstLines[2][u"kind"_s].toString(), u"movie"_s);
    EXPECT_EQ(firstLines[2][u"count"_s].toInt(), 30);
    EXPECT_TRUE(firstLines[3][u"done"_s].toBool());

    // Counted between the runs, so the comparison below shows that the second run fetched no live
    // listing. Other requests, such as the one for the account, are not ruled out by it.
    const qsizetype requestsBefore = panel->apiRequests(u"get_live_streams"_s).size();
    const CliRun second = runCli(arguments, password);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    const QList<QJsonObject> secondLines = second.lines();
    ASSERT_EQ(secondLines.size(), 4);
    EXPECT_EQ(secondLines[1][u"source"_s].toString(), u"compact"_s);
    EXPECT_EQ(secondLines[1][u"count"_s].toInt(), 40);
    EXPECT_EQ(secondLines[2][u"source"_s].toString(), u"compact"_s);
    EXPECT_EQ(panel->apiRequests(u"get_live_streams"_s).size(), requestsBefore);

    // Both output streams of both runs are searched, since a password could slip into a log
    // message as easily as into the JSON.
    for (const CliRun* run : {&first, &second}) {
        EXPECT_FALSE(run->out.contains(panel->password().toUtf8()));
        EXPECT_FALSE(run->err.contains(panel->password().toUtf8()));
    }

    // The store now holds complete copies, but they must not cover for a failed login: the wrong
    // password still has to end in an auth error.
    const CliRun refused = runCli(arguments, "wrong\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.lines().last()[u"error"_s].toObject()[u"kind"_s].toString(), u"auth"_s)
        << refused.out.toStdString();
}
