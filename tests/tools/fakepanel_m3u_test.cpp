/*
 * Checks the M3U playlists a fake panel serves, both the one built from its live channels and the
 * playlist files a scenario lists. Each test starts its own panel, so no state passes from one
 * test to the next. The account playlist is tested by counting entries, matching their addresses
 * and playing one of them. Playlist files with a quirk are judged by a table of predicates that
 * run on the raw bytes, with a plain playlist as the counterexample. The last test compares a
 * served file with its source on disk.
 */
#include "support/panel/httpfetch.h"
#include "support/panel/fakepanel.h"
#include "support/realdata/realdata.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PanelM3u, GetPhpListsTheLiveChannelsWithPlayableAddresses)
{
    auto panel = FakePanel::start(
        {.scenario = {{u"sizes"_s, QJsonObject{{u"live"_s, 37}}},
                      {u"accounts"_s,
                       QJsonArray{QJsonObject{{u"username"_s, u"ann"_s}, {u"password"_s, u"p/w 1"_s}}}}}});
    ASSERT_TRUE(panel);
    const Fetched plus = fetch(panel->m3uUrl());
    ASSERT_EQ(plus.status, 200);
    const QString text = QString::fromUtf8(plus.body);
    const QString base = panel->baseUrl().toString();
    EXPECT_TRUE(text.startsWith(u"#EXTM3U x-tvg-url=\""_s + base + u"/epg/guide.xml, "_s + base + u"/epg/guide.xml.gz\"\n"_s))
        << text.left(200).toStdString();
    EXPECT_EQ(text.count(u"#EXTINF:-1 tvg-id="_s), 37);
    EXPECT_EQ(text.count(u"group-title="_s), 37);
    // The password holding "/" and a space stays one path segment.
    const QString origin = panel->origin().toString();
    // The origin is escaped because its dots would otherwise match any character. In the path, "/"
    // must appear as %2F and the space as %20; a bare "/" would split the password into two
    // segments and the count would fall short of 37.
    const QRegularExpression address(QRegularExpression::escape(origin) +
                                     u"/live/ann/p%2Fw%201/\\d+\\.ts\n"_s);
    EXPECT_EQ(text.count(address), 37);
    // The first address really plays.
    const QString first = address.match(text).captured(0).trimmed();
    // A live stream has no end, so the fetch stops after 1880 bytes, ten transport stream packets
    // of 188 bytes. Each such packet starts with the sync byte 0x47.
    EXPECT_TRUE(fetch(QUrl(first), {.timeoutMs = 60000, .maxBytes = 188 * 10}).body.startsWith('\x47'));

    QUrl hls = panel->m3uUrl();
    QUrlQuery query(hls);
    // Each key is removed before it is added, because addQueryItem would append a second value
    // beside the old one.
    query.removeAllQueryItems(u"output"_s);
    query.addQueryItem(u"output"_s, u"m3u8"_s);
    query.removeAllQueryItems(u"type"_s);
    query.addQueryItem(u"type"_s, u"m3u"_s);
    hls.setQuery(query);
    const QString simple = QString::fromUtf8(fetch(hls).body);
    // In the simple form the comma follows -1 directly, so an entry that still carried attributes
    // would not be counted.
    EXPECT_EQ(simple.count(u"#EXTINF:-1,"_s), 37);
    EXPECT_EQ(simple.count(u".m3u8\n"_s), 37);

    QUrl wrong = panel->m3uUrl();
    QUrlQuery bad(wrong);
    bad.removeAllQueryItems(u"password"_s);
    bad.addQueryItem(u"password"_s, u"nope"_s);
    wrong.setQuery(bad);
    EXPECT_EQ(fetch(wrong).status, 401);
}

TEST(PanelM3u, PlaylistFilesCarryTheQuirksAskedFor)
{
    // The quirk's name does three jobs: it is the value in the scenario, the name of the playlist
    // file and the trace text on failure. A new row therefore needs no other change in this test.
    struct Row
    {
        const char* quirk;
        std::function<bool(const QByteArray&)> shows;
    };
    const auto lines = [](const QByteArray& body) { return body.split('\n'); };
    // The predicates take bytes rather than a QString because decoding would replace the invalid
    // ones. Each must be false for the plain playlist. The "crlf" row also asks for more than 10
    // newlines, since a body without newlines would meet the equality with 0 == 0.
    const Row rows[] = {
        {"bom", [](const QByteArray& b) { return b.startsWith("\xEF\xBB\xBF#EXTM3U"); }},
        {"crlf", [](const QByteArray& b) { return b.count("\r\n") == b.count('\n') && b.count('\n') > 10; }},
        {"lowercase_header", [](const QByteArray& b) { return b.startsWith("#extm3u"); }},
        {"no_header", [](const QByteArray& b) { return b.startsWith("#EXTINF"); }},
        {"comma_in_quotes", [](const QByteArray& b) { return b.contains(", More\""); }},
        {"extgrp",
         [&](const QByteArray& b) {
             const auto all = lines(b);
             // The loop starts at 1 because each line is checked together with the one before it:
             // the group line must come right after an entry that has no group-title of its own.
             for (qsizetype i = 1; i < all.size(); ++i)
                 if (all[i].startsWith("#EXTGRP:") && all[i - 1].startsWith("#EXTINF") &&
                     !all[i - 1].contains("group-title"))
                     return true;
             return false;
         }},
        {"no_url",
         [&](const QByteArray& b) {
             const auto all = lines(b);
             int missing = 0;
             // An entry without an address shows as two #EXTINF lines in a row.
             for (qsizetype i = 0; i + 1 < all.size(); ++i)
                 missing += all[i].startsWith("#EXTINF") && all[i + 1].startsWith("#EXTINF");
             // The body ends in a newline, so split() leaves an empty last element and the last
             // real line is at size() - 2. For example, two entries give three elements and index
             // 1. A positive missing count already proves there are at least two elements, so the
             // index is in range.
             return missing > 0 && all[all.size() - 2].startsWith("#EXTINF");
         }},
        {"invalid_utf8",
         [](const QByteArray& b) {
             // The bytes FF and FE occur nowhere in valid UTF-8, so decoding must yield the
             // replacement character.
             return QString::fromUtf8(b).contains(QChar::ReplacementCharacter) && b.contains("\xFF\xFE");
         }},
        {"tvg_name_only",
         [&](const QByteArray& b) {
             // A line that ends in a quote and a comma has its attributes but no name after them.
             for (const auto& line : lines(b))
                 if (line.startsWith("#EXTINF") && line.endsWith("\","))
                     return true;
             return false;
         }},
        {"blank_lines",
         [](const QByteArray& b) { return b.contains("\n\n#EXTINF") && b.contains("\n\nhttp"); }},
        {"non_http", [](const QByteArray& b) { return b.contains("\nrtmp://") && b.contains("\nudp://"); }},
        {"relative", [](const QByteArray& b) { return b.contains("\nstreams/"); }},
        {"no_final_newline", [](const QByteArray& b) { return !b.endsWith('\n'); }},
    };
    QJsonArray playlists;
    for (const Row& row : rows)
        playlists.append(QJsonObject{{u"path"_s, u"/lists/"_s + QString::fromLatin1(row.quirk) + u".m3u"_s},
                                     {u"channels"_s, 24},
                                     {u"quirks"_s, QJsonArray{QString::fromLatin1(row.quirk)}}});
    playlists.append(QJsonObject{{u"path"_s, u"/lists/plain.m3u"_s}, {u"channels"_s, 24}});
    auto panel = FakePanel::start({.scenario = {{u"playlists"_s, playlists}}});
    ASSERT_TRUE(panel);

    // This playlist is the control: the same 24 channels, but no quirks.
    const QByteArray plain = fetch(panel->url(u"/lists/plain.m3u"_s)).body;
    ASSERT_TRUE(plain.startsWith("#EXTM3U"));
    EXPECT_EQ(plain.count("#EXTINF"), 24);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.quirk);
        // No quirk shows in the plain playlist, and each shows in its own.
        EXPECT_FALSE(row.shows(plain));
        EXPECT_TRUE(
            row.shows(fetch(panel->url(u"/lists/"_s + QString::fromLatin1(row.quirk) + u".m3u"_s)).body));
    }
}

TEST(PanelM3u, ServesAPlaylistFileAsIs)
{
    // This has to come before the file is opened, because the assertion on open() would otherwise
    // fail where the data is absent.
    ONDRIL_SKIP_WITHOUT_REALDATA();
    const QString file = RealData::path(u"m3u/Borewit_lizzy/playlist-utf8-bom.m3u"_s);
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    auto panel = FakePanel::start(
        {.scenario = {
             {u"playlists"_s, QJsonArray{QJsonObject{{u"path"_s, u"/my.m3u"_s}, {u"file"_s, file}}}}}});
    ASSERT_TRUE(panel);
    const Fetched answer = fetch(panel->url(u"/my.m3u"_s));
    // The comparison is byte for byte, so a byte order mark or line ending changed on the way
    // would show.
    EXPECT_EQ(answer.body, original.readAll());
    EXPECT_EQ(answer.header("Content-Type"), "audio/x-mpegurl");
}

} // namespace
