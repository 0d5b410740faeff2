#include "data/m3u/m3uparser.h"
#include "support/realdata/realdata.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(M3uParser, LooksLikeM3u)
{
    struct Row
    {
        const char* name;
        QString text;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"plain header", u"#EXTM3U\n#EXTINF:-1,A\nhttp://h/a"_s, true},
        {"lower case after blank lines and a BOM", u"\uFEFF\n  \n#extm3u x-tvg-url=\"a\"\n"_s, true},
        {"CRLF", u"#EXTM3U\r\n"_s, true},
        {"html page", u"<!DOCTYPE html><html>#EXTM3U</html>"_s, false},
        {"header not first", u"hello\n#EXTM3U\n"_s, false},
        {"empty", u""_s, false},
        {"only blanks", u" \n\t\n"_s, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(M3uParser::looksLikeM3u(row.text), row.expected) << row.name;
}

TEST(M3uParser, TheHeaderNamesTheGuides)
{
    struct Case
    {
        const char* name;
        QString text;
        QStringList urls;
    };
    const Case cases[] = {
        {"none", u"#EXTM3U\n"_s, {}},
        {"empty x-tvg-url", u"#EXTM3U x-tvg-url=\"\"\n"_s, {}},
        {"url-tvg list, x-tvg-url after, repeats dropped",
         u"#EXTM3U url-tvg=\"http://a/1.xml,http://a/2.xml.gz\" x-tvg-url=\" http://a/2.xml.gz , http://b/3.xml \"\n"_s,
         {u"http://a/1.xml"_s, u"http://a/2.xml.gz"_s, u"http://b/3.xml"_s}},
        {"lower case, unquoted, a second header adds", u"#extm3u URL-TVG=http://a/1.xml\n#EXTM3U tvg-url=\"http://c/4.xml\"\n"_s,
         {u"http://a/1.xml"_s, u"http://c/4.xml"_s}},
        {"entries' tvg-url is not a playlist guide", u"#EXTM3U\n#EXTINF:-1 tvg-url=\"http://d/5.xml\",X\nhttp://h/1.ts\n"_s, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M3uParser::parse(c.text).guideUrls, c.urls) << c.name;
}

TEST(M3uParser, EntriesBecomeChannels)
{
    const QString text = uR"(#EXTM3U x-tvg-url="http://guide"
#EXTINF:-1 tvg-id="one.uk" tvg-logo=" http://img/1.png " group-title="News, World",BBC One, HD
http://h:8080/live/u/p/1.ts
#EXTINF:-1 tvg-name="Named By Attribute" group-title="Sport",
http://h/live/2.m3u8
#EXTINF:-1,
http://h/path/My%20Channel.m3u8?token=1
#EXTINF:-1 group-title="News, World",
http://justhost.example/
)"_s;
    const M3uPlaylist playlist = M3uParser::parse(text);
    ASSERT_EQ(playlist.channels.size(), 4);
    EXPECT_EQ(playlist.unusable, 0);

    const Channel& first = playlist.channels[0];
    EXPECT_EQ(first.streamId, u"http://h:8080/live/u/p/1.ts"_s);
    EXPECT_EQ(first.name, u"BBC One, HD"_s);
    EXPECT_EQ(first.num, 1);
    EXPECT_EQ(first.categoryId, u"g0"_s);
    EXPECT_EQ(first.streamIcon, u"http://img/1.png"_s);
    EXPECT_EQ(first.epgChannelId, u"one.uk"_s);
    EXPECT_FALSE(first.hasArchive);
    EXPECT_EQ(first.url, u"http://h:8080/live/u/p/1.ts"_s);

    EXPECT_EQ(playlist.channels[1].name, u"Named By Attribute"_s);
    EXPECT_EQ(playlist.channels[1].categoryId, u"g1"_s);
    EXPECT_EQ(playlist.channels[2].name, u"My Channel"_s);
    EXPECT_FALSE(playlist.channels[2].categoryId);
    EXPECT_FALSE(playlist.channels[2].epgChannelId);
    EXPECT_EQ(playlist.channels[3].name, u"justhost.example"_s);
    EXPECT_EQ(playlist.channels[3].categoryId, u"g0"_s);

    ASSERT_EQ(playlist.groups.size(), 2);
    EXPECT_EQ(playlist.groups[0].categoryId, u"g0"_s);
    EXPECT_EQ(playlist.groups[0].categoryName, u"News, World"_s);
    EXPECT_EQ(playlist.groups[0].kind, MediaKind::live);
    EXPECT_EQ(playlist.groups[1].categoryName, u"Sport"_s);
}

TEST(M3uParser, UnusableEntriesAndDirectives)
{
    struct Row
    {
        const char* name;
        QString text;
        QStringList names;
        QStringList groups;
        int unusable;
    };
    const std::vector<Row> rows = {
        {"two info lines in a row: the second is used", u"#EXTINF:-1,First\n#EXTINF:-1,Second\nhttp://h/x"_s,
         {u"Second"_s}, {}, 1},
        {"relative address and bare word are counted",
         u"#EXTINF:-1,A\nstream/chunklist.m3u8\n#EXTINF:-1,B\nnothing\n"_s, {}, {}, 2},
        {"windows path is not an address", u"#EXTINF:-1,A\nC:\\Videos\\a.mp4"_s, {}, {}, 1},
        {"last info line without address", u"#EXTINF:-1,A\nhttp://h/a\n#EXTINF:-1,B"_s, {u"A"_s}, {}, 1},
        {"address without info line", u"#EXTM3U\nudp://@239.0.0.1:1234\n"_s, {u"239.0.0.1"_s}, {}, 0},
        {"groups A B A", u"#EXTINF:-1 group-title=\"A\",1\nhttp://h/1\n#EXTINF:-1 group-title=\"B\",2\nhttp://h/2\n"
                         u"#EXTINF:-1 group-title=\"A\",3\nhttp://h/3\n"_s,
         {u"1"_s, u"2"_s, u"3"_s}, {u"A"_s, u"B"_s}, 0},
        {"EXTGRP after EXTINF replaces group-title",
         u"#EXTINF:-1 group-title=\"X\",1\n#EXTGRP: Movies \nhttp://h/1\n"_s, {u"1"_s}, {u"Movies"_s}, 0},
        {"EXTGRP before EXTINF is replaced by it", u"#EXTGRP:Early\n#EXTINF:-1,1\nhttp://h/1\n"_s, {u"1"_s}, {}, 0},
        {"CR only line ends and blank lines", u"#EXTM3U\r#EXTINF:-1,A\r\r\nhttp://h/a\r"_s, {u"A"_s}, {}, 0},
        {"an unclosed quote swallows the comma: no title",
         u"#EXTINF:-1 prop-one=\"value prop-two=\"value\",Title\nhttp://h/a"_s, {u"a"_s}, {}, 0},
        {"no comma: no title, name from address", u"#EXTINF:-1 group-title=\"G\"\nhttp://h/dir/news.ts"_s,
         {u"news"_s}, {u"G"_s}, 0},
        {"comment lines and other directives are ignored",
         u"#EXTINF:-1,A\n#EXTVLCOPT:http-user-agent=x\n# a comment\nhttp://h/a"_s, {u"A"_s}, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const M3uPlaylist playlist = M3uParser::parse(row.text);
        QStringList names;
        for (const Channel& channel : playlist.channels)
            names << channel.name;
        QStringList groups;
        for (const Category& group : playlist.groups)
            groups << group.categoryName;
        EXPECT_EQ(names, row.names);
        EXPECT_EQ(groups, row.groups);
        EXPECT_EQ(playlist.unusable, row.unusable);
    }
}

TEST(M3uParser, ChannelNumbersCountOnlyUsableAddresses)
{
    const M3uPlaylist playlist =
        M3uParser::parse(u"#EXTINF:-1,A\nhttp://h/a\n#EXTINF:-1,B\nbad\n#EXTINF:-1,C\nrtmp://h/c\n"_s);
    ASSERT_EQ(playlist.channels.size(), 2);
    EXPECT_EQ(playlist.channels[0].num, 1);
    EXPECT_EQ(playlist.channels[1].num, 2);
    EXPECT_EQ(playlist.channels[1].name, u"C"_s);
}

// Every collected playlist parses, and the counts add up: each information line ends as a channel or
// as an unusable entry, and each address without one ends as a channel when it reads as an address.
TEST(M3uParser, RealPlaylistsCountsAddUp)
{
    ONDRIL_SKIP_WITHOUT_REALDATA();
    QDirIterator it(RealData::path(u"m3u"_s), {u"*.m3u"_s, u"*.m3u8"_s}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        const M3uPlaylist playlist = M3uParser::parse(text);
        ++files;

        int infoLines = 0;
        int bareAddresses = 0;
        bool waiting = false;
        for (QString line : text.split(QRegularExpression(u"\r\n|\r|\n"_s))) {
            line.remove(QChar(0xFEFF));
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            if (line.startsWith(u"#EXTINF"_s, Qt::CaseInsensitive)) {
                ++infoLines;
                waiting = true;
            } else if (!line.startsWith(u'#')) {
                // Headers may follow the address after a "|".
                const QUrl url(line.section(u'|', 0, 0).trimmed(), QUrl::StrictMode);
                if (!waiting && url.isValid() && !url.host().isEmpty() && line.contains(u"://"_s))
                    ++bareAddresses;
                waiting = false;
            }
        }
        EXPECT_EQ(playlist.channels.size() + playlist.unusable, infoLines + bareAddresses) << path.toStdString();
        for (const Channel& channel : playlist.channels)
            EXPECT_FALSE(channel.name.isEmpty()) << path.toStdString();
    }
    EXPECT_GE(files, 600);
}

// Header forms as real playlists write them (lines taken from ../shared/realdata/m3u unless noted):
// each is the whole text after the header line, and the first channel's address and headers are checked.
TEST(M3uParser, RequestHeaderForms)
{
    using Headers = QMap<QString, QString>;
    struct Row
    {
        const char* name;
        QString body;
        QString url;
        Headers headers;
    };
    const QString chrome = u"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/144.0.0.0 Safari/537.36"_s;
    const QString iphone = u"Mozilla/5.0 (iPhone; CPU iPhone OS 17_7 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Mobile/15E148 Safari/604.1"_s;
    const std::vector<Row> rows = {
        {"vlc user agent", u"#EXTINF:-1,A\n#EXTVLCOPT:http-user-agent="_s + chrome + u"\nhttp://h/a.m3u8\n"_s,
         u"http://h/a.m3u8"_s, {{u"User-Agent"_s, chrome}}},
        {"vlc referrer", u"#EXTINF:-1,A\n#EXTVLCOPT:http-referrer=https://www.dens.tv/\nhttp://h/a.m3u8\n"_s,
         u"http://h/a.m3u8"_s, {{u"Referer"_s, u"https://www.dens.tv/"_s}}},
        {"vlc value in quotes",
         u"#EXTINF:0 tvg-name=\"TestChannel\",Test Channel\n#EXTVLCOPT:http-user-agent=\"Dalvik/2.1.0 (Linux; U; Android 6.0.1;)\"\nhttp://h/a\n"_s,
         u"http://h/a"_s, {{u"User-Agent"_s, u"Dalvik/2.1.0 (Linux; U; Android 6.0.1;)"_s}}},
        {"vlc origin and header (made up)",
         u"#EXTINF:-1,A\n#EXTVLCOPT:http-origin=https://o.example\n#EXTVLCOPT:http-header=X-Token: abc\nhttp://h/a\n"_s,
         u"http://h/a"_s, {{u"Origin"_s, u"https://o.example"_s}, {u"X-Token"_s, u"abc"_s}}},
        {"options before the information line",
         u"#EXTVLCOPT:http-referrer=http://imn.iq\n#EXTINF:-1,A\nhttp://h/a\n"_s, u"http://h/a"_s,
         {{u"Referer"_s, u"http://imn.iq"_s}}},
        {"information line attributes",
         u"#EXTINF:-1 tvg-id=\"Agromais.br\" user-agent=\"Mozilla/5.0 (iPhone; CPU iPhone OS 12_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148\" group-title=\"Entertainment\",Agromais\nhttps://agromais/playlist.m3u8\n"_s,
         u"https://agromais/playlist.m3u8"_s,
         {{u"User-Agent"_s, u"Mozilla/5.0 (iPhone; CPU iPhone OS 12_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148"_s}}},
        {"kodi tail with & and a space in a value",
         u"#EXTINF:-1,A\nhttp://192.54.104.122:8080/d/abcdef/video.mp4|User-Agent=Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; AS; rv:11.0) like Gecko&Referer=http://180upload.abc/embed-uaqmgcckhpcl.html\n"_s,
         u"http://192.54.104.122:8080/d/abcdef/video.mp4"_s,
         {{u"User-Agent"_s, u"Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; AS; rv:11.0) like Gecko"_s},
          {u"Referer"_s, u"http://180upload.abc/embed-uaqmgcckhpcl.html"_s}}},
        {"kodi tail in lower case",
         u"#EXTINF:-1,A\nhttps://streaming-live.rtp.pt/liverepeater/rtpClean1HD.smil/playlist.m3u8|user-agent=RTP Play/2.0.26 (Linux;Android 11) ExoPlayerLib/2.11.8\n"_s,
         u"https://streaming-live.rtp.pt/liverepeater/rtpClean1HD.smil/playlist.m3u8"_s,
         {{u"User-Agent"_s, u"RTP Play/2.0.26 (Linux;Android 11) ExoPlayerLib/2.11.8"_s}}},
        {"quoted values split at |",
         u"#EXTINF:-1 tvg-id=\"AndorraTV.ad@SD\",ATV\nhttps://iptv-all.lanesh4d0w.repl.co/andorra/atv|Referer=\"https://referer.xyz/\"|User-Agent=\""_s +
             iphone + u"\"|Origin=\"https://origin.xyz\"\n"_s,
         u"https://iptv-all.lanesh4d0w.repl.co/andorra/atv"_s,
         {{u"Referer"_s, u"https://referer.xyz/"_s}, {u"User-Agent"_s, iphone}, {u"Origin"_s, u"https://origin.xyz"_s}}},
        {"quoted values are not decoded, an empty query stays",
         u"#EXTINF:-1,NPO\nhttp://stream.tvtap.net:8081/live/nl-npo2.stream/playlist.m3u8?|Referer=\"https://referer.xyz/\"|User-Agent=\"Mozilla/5.0+(iPhone;+CPU)%20x\"\n"_s,
         u"http://stream.tvtap.net:8081/live/nl-npo2.stream/playlist.m3u8?"_s,
         {{u"Referer"_s, u"https://referer.xyz/"_s}, {u"User-Agent"_s, u"Mozilla/5.0+(iPhone;+CPU)%20x"_s}}},
        {"percent-encoded values with = and & (made up)",
         u"#EXTINF:-1,A\nhttp://h/a.m3u8|Referer=https%3A%2F%2Fr.example%2F%3Fa%3Db%26c%3Dd&User-Agent=My%20Player%2F1.0\n"_s,
         u"http://h/a.m3u8"_s,
         {{u"Referer"_s, u"https://r.example/?a=b&c=d"_s}, {u"User-Agent"_s, u"My Player/1.0"_s}}},
        {"raw = and & inside a value (made up)",
         u"#EXTINF:-1,A\nhttp://h/a.m3u8|Referer=http://r.example/?a=b&c\n"_s, u"http://h/a.m3u8"_s,
         {{u"Referer"_s, u"http://r.example/?a=b&c"_s}}},
        {"encoded line breaks are removed (made up)",
         u"#EXTINF:-1,A\nhttp://h/a.m3u8|User-Agent=A%0D%0AX-Injected:%201\n"_s, u"http://h/a.m3u8"_s,
         {{u"User-Agent"_s, u"AX-Injected: 1"_s}}},
        {"| with nothing after it", u"#EXTINF:-1,A\nhttp://h/a.m3u8|\n"_s, u"http://h/a.m3u8"_s, {}},
        {"kodi stream headers (made up)",
         u"#EXTINF:-1,A\n#KODIPROP:inputstream.adaptive.manifest_type=mpd\n#KODIPROP:inputstream.adaptive.stream_headers=User-Agent=K%2F1&Referer=https%3A%2F%2Fk.example%2F\nhttp://h/a.mpd\n"_s,
         u"http://h/a.mpd"_s, {{u"User-Agent"_s, u"K/1"_s}, {u"Referer"_s, u"https://k.example/"_s}}},
        {"extended http json",
         u"#EXTINF:-1,Test tv 1\n#EXTHTTP:{\"User-Agent\":\"Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:90.0) Gecko/20100101 Firefox/90.0\"}\nhttp://iptv.test1.com/playlist.m3u8\n"_s,
         u"http://iptv.test1.com/playlist.m3u8"_s,
         {{u"User-Agent"_s, u"Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:90.0) Gecko/20100101 Firefox/90.0"_s}}},
        {"several forms on one entry: later forms win",
         u"#EXTINF:1 catchup=\"shift\" http-referrer=\"http://test.com\" http-user-agent=\"Mozilla/5.0\",TRT 1 HD\n#EXTVLCOPT:http-user-agent="_s +
             chrome + u"\nhttp://h/trt.m3u8|Origin=https://o.example&referer=http://tail.example\n"_s,
         u"http://h/trt.m3u8"_s,
         {{u"User-Agent"_s, chrome}, {u"Referer"_s, u"http://tail.example"_s}, {u"Origin"_s, u"https://o.example"_s}}},
    };
    for (const Row& row : rows) {
        const M3uPlaylist playlist = M3uParser::parse(u"#EXTM3U\n"_s + row.body);
        ASSERT_EQ(playlist.channels.size(), 1) << row.name;
        const Channel& channel = playlist.channels.first();
        EXPECT_EQ(channel.url, row.url) << row.name;
        EXPECT_EQ(channel.streamId, row.url) << row.name;
        EXPECT_EQ(channel.headers, row.headers) << row.name;
    }
}

// Header lines belong to the entry they precede and to no other.
TEST(M3uParser, HeaderLinesBelongToTheirEntryOnly)
{
    const M3uPlaylist playlist = M3uParser::parse(uR"(#EXTM3U
#EXTINF:-1,With
#EXTVLCOPT:http-user-agent=Agent/1
http://h/with.ts
#EXTINF:-1,Without
http://h/without.ts
#EXTVLCOPT:http-referrer=http://lost.example/
#EXTINF:-1,Unusable
not an address
#EXTINF:-1,After the unusable one
http://h/after.ts
#EXTVLCOPT:http-user-agent=Nobody/1
)"_s);
    ASSERT_EQ(playlist.channels.size(), 3);
    EXPECT_EQ(playlist.channels[0].headers, (QMap<QString, QString>{{u"User-Agent"_s, u"Agent/1"_s}}));
    EXPECT_TRUE(playlist.channels[1].headers.isEmpty());
    EXPECT_TRUE(playlist.channels[2].headers.isEmpty());
    EXPECT_EQ(playlist.unusable, 1);
}

TEST(M3uParser, CatchupAttributesAndHeaderDefaults)
{
    const M3uPlaylist playlist = M3uParser::parse(uR"(#EXTM3U catchup="append" catchup-days="5" catchup-source="?archive={utc}"
#EXTINF:1 tvg-shift="-4.5" timeshift="3" catchup="shift" catchup-days="3" catchup-source="https://m3u-server/hls-apple-s4-c494-abcdef.m3u8?utc=325234234&lutc=3123125324" lang="tur",TRT 1 HD
http://h/trt.m3u8
#EXTINF:-1 tvg-id="2",Defaults only
http://h/two.m3u8
#EXTINF:-1 catchup-type="fs" timeshift="2",Flussonic by timeshift days
http://h/fs/index.m3u8
#EXTINF:-1 catchup="vod",Unknown form
http://h/vod.m3u8
#EXTM3U
#EXTINF:-1 tvg-rec="3",Days by tvg-rec after a second header
http://h/rec.m3u8
#EXTINF:-1 catchup-source="http://h/archive?start={utc}",Source without a form
http://h/src.m3u8
#EXTINF:-1,Nothing
http://h/none.m3u8
)"_s);
    struct Row
    {
        CatchupForm form;
        std::optional<QString> source;
        qint64 days;
    };
    const std::vector<Row> expected = {
        {CatchupForm::shift, u"https://m3u-server/hls-apple-s4-c494-abcdef.m3u8?utc=325234234&lutc=3123125324"_s, 3},
        {CatchupForm::append, u"?archive={utc}"_s, 5},
        {CatchupForm::flussonic, u"?archive={utc}"_s, 2},
        {CatchupForm::none, std::nullopt, 0},
        {CatchupForm::shift, std::nullopt, 3},
        {CatchupForm::replace, u"http://h/archive?start={utc}"_s, 0},
        {CatchupForm::none, std::nullopt, 0},
    };
    ASSERT_EQ(playlist.channels.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const Channel& channel = playlist.channels[qsizetype(i)];
        SCOPED_TRACE(channel.name.toStdString());
        EXPECT_EQ(channel.catchup, expected[i].form);
        EXPECT_EQ(channel.catchupSource, expected[i].source);
        EXPECT_EQ(channel.tvArchiveDuration, expected[i].days);
        EXPECT_EQ(channel.hasArchive, expected[i].form != CatchupForm::none);
    }
}

// The parser reads the downloaded UTF-8 as it is: white space beyond ASCII is trimmed, malformed
// bytes become replacement characters in the fields kept, and CRLF or a BOM change nothing.
TEST(M3uParser, ReadsUtf8BytesAsTheyCame)
{
    const QByteArray bytes = "\xEF\xBB\xBF#EXTM3U\r\n"
                             "#EXTINF:-1 tvg-id=\"a\xC2\xA0\" group-title=\"Caf\xC3\xA9\",\xE2\x80\x83" "Caf\xC3\xA9 \xFF TV\xE3\x80\x80\r\n"
                             "\xC2\xA0http://h/caf%C3%A9.ts\xE2\x80\x8A\r\n"
                             "#EXTINF:-1 group-title=\"Caf\xC3\xA9\",Second \xE2\x80\r\n"
                             "http://h/2.ts\r\n";
    EXPECT_TRUE(M3uParser::looksLikeM3u(QByteArrayView(bytes)));
    const M3uPlaylist playlist = M3uParser::parse(QByteArrayView(bytes));
    ASSERT_EQ(playlist.channels.size(), 2);
    EXPECT_EQ(playlist.channels[0].name, u"Café \uFFFD TV"_s);
    EXPECT_EQ(playlist.channels[0].streamId, u"http://h/caf%C3%A9.ts"_s);
    EXPECT_EQ(playlist.channels[0].epgChannelId, u"a"_s);
    // As the whole text decoded at once would read.
    EXPECT_EQ(playlist.channels[1].name, QString::fromUtf8("Second \xE2\x80"));
    ASSERT_EQ(playlist.groups.size(), 1);
    EXPECT_EQ(playlist.groups[0].categoryName, u"Café"_s);
    EXPECT_EQ(playlist.unusable, 0);
}

// Fields are trimmed of the same white space the JSON readers trim, so a channel read back from its
// cached form keeps its name and group: a title made only of such a space is no title at all.
TEST(M3uParser, TrimsEveryWhiteSpaceTheJsonReadersTrim)
{
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (!QChar::isSpace(c) || c == u'\n' || c == u'\r')
            continue;
        SCOPED_TRACE("U+" + QString::number(uint(c), 16).toStdString());
        const QByteArray space = QString(QChar(c)).toUtf8();
        const QByteArray bytes = "#EXTM3U\n#EXTINF:-1 tvg-name=\"Named\" group-title=\"" + space + "Sport" + space +
                                 "\"," + space + "\n" + space + "http://h/1.ts" + space + "\n";
        const M3uPlaylist playlist = M3uParser::parse(QByteArrayView(bytes));
        ASSERT_EQ(playlist.channels.size(), 1);
        EXPECT_EQ(playlist.channels[0].name, u"Named"_s);
        EXPECT_EQ(playlist.channels[0].streamId, u"http://h/1.ts"_s);
        ASSERT_EQ(playlist.groups.size(), 1);
        EXPECT_EQ(playlist.groups[0].categoryName, u"Sport"_s);
    }
}

// Counted once with Python: the header's x-tvg-url split at "," gives 101 distinct addresses.
TEST(M3uParser, ARealHeaderNamesItsHundredGuides)
{
    ONDRIL_SKIP_WITHOUT_REALDATA();
    QFile file(RealData::path(u"m3u/Free-TV_IPTV/playlist.m3u8"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList urls = M3uParser::parse(QByteArrayView(file.readAll())).guideUrls;
    ASSERT_EQ(urls.size(), 101);
    EXPECT_EQ(urls.first(), u"https://epgshare01.online/epgshare01/epg_ripper_AL1.xml.gz"_s);
    EXPECT_EQ(urls.last(), u"https://epgshare01.online/epgshare01/locomotiontv.xml.gz"_s);
}

// A name taken from the address is trimmed too: a segment of white space names the channel after its host.
TEST(M3uParser, NameFromAddressIsTrimmed)
{
    const M3uPlaylist playlist = M3uParser::parse(QByteArrayView("http://h/%C2%A0News%C2%A0.ts\nhttp://h/%C2%A0.ts\n"));
    ASSERT_EQ(playlist.channels.size(), 2);
    EXPECT_EQ(playlist.channels[0].name, u"News"_s);
    EXPECT_EQ(playlist.channels[1].name, u"h"_s);
}
