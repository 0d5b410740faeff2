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
                const QUrl url(line, QUrl::StrictMode);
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
