/*
 * Checks the XMLTV time parser, the reader that takes a guide in pieces, and the reading of guide
 * files, plain or gzipped. Most reader tests go through readBytes(), which feeds bytes to a reader
 * and gathers the delivered records, the error and the skip count in one Read. guideWith() wraps a
 * fragment in a complete document, so a case shows just the part it is about. The cases sit in
 * tables whose names appear in the failure messages. Two tests use real guide files and are
 * skipped when those are not there.
 */
#include "core/gzip.h"
#include "data/xmltv/xmltvfile.h"
#include "data/xmltv/xmltvreader.h"
#include "data/xmltv/xmltvtime.h"
#include "support/qtprinters.h"
#include "support/realdata/realdata.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The records are those delivered up to the point where reading stopped, so they mean a complete
// guide just when ok is true.
struct Read
{
    bool ok = false;
    QString error;
    std::vector<XmltvChannel> channels;
    std::vector<XmltvProgramme> programmes;
    qint64 skipped = 0;
};

// Feeds the bytes in pieces of the given sizes, in turn, so element ends fall everywhere.
Read readBytes(QByteArrayView bytes, const QString& language = u"en"_s, std::vector<qsizetype> pieces = {})
{
    Read out;
    // Both callbacks write into out by reference, which works because the reader does not outlive
    // this function.
    XmltvReader reader({.channel = [&](XmltvChannel&& c) { out.channels.push_back(std::move(c)); },
                        .programme = [&](XmltvProgramme&& p) { out.programmes.push_back(std::move(p)); }},
                       language);
    bool fed = true;
    if (pieces.empty()) {
        fed = reader.feed(bytes);
    } else {
        // The sizes are used in a cycle and the last piece is cut to what is left: 10 bytes with
        // sizes 2 and 5 arrive as 2, 5, 2 and 1. Sizes must be above zero, or the loop would not
        // advance. It stops at the first piece the reader refuses.
        for (qsizetype at = 0, turn = 0; fed && at < bytes.size(); ++turn) {
            const qsizetype size = std::min(pieces[size_t(turn) % pieces.size()], bytes.size() - at);
            fed = reader.feed(bytes.sliced(at, size));
            at += size;
        }
    }
    // finish() runs just when every piece was accepted. It is needed because a guide that is cut
    // short can look right up to its last byte.
    out.ok = fed && reader.finish();
    out.error = reader.errorString();
    out.skipped = reader.skipped();
    return out;
}

// Turns times into text so that a failed comparison prints a date instead of a count of
// milliseconds.
QString utc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

// Declares UTF-8 and a DOCTYPE, so those are read in every case built with it; input in another
// encoding has to be written out in full.
QByteArray guideWith(const QByteArray& programme)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv>\n" + programme
           + "\n</tv>\n";
}

} // namespace

TEST(XmltvTime, ReadsEveryFormTheFormatAllows)
{
    struct Case
    {
        const char* name;
        const char* text;
        // No value means the parser must reject the text.
        std::optional<QString> utc;
    };
    // An offset is subtracted to get UTC: 11:51 at +0800 is 03:51, and 09:00 at -05:30 is 14:30.
    // BST is one hour ahead, so 00:05 falls at 23:05 on the day before. Without a zone the time is
    // already UTC. Dates are checked against the calendar, so 29 February passes in 2024 and fails
    // in 2023.
    const Case cases[] = {
        {"full with offset", "20260817115100 +0800", u"2026-08-17T03:51:00Z"_s},
        {"no seconds, no zone (UTC)", "200006031633", u"2000-06-03T16:33:00Z"_s},
        {"seconds, no zone", "20021010090000", u"2002-10-10T09:00:00Z"_s},
        {"negative offset with colon", "20021010090000 -05:30", u"2002-10-10T14:30:00Z"_s},
        {"offset hours only", "20021010090000 +01", u"2002-10-10T08:00:00Z"_s},
        {"offset without space", "20021010090000+0100", u"2002-10-10T08:00:00Z"_s},
        {"named zone BST", "20010829000500 BST", u"2001-08-28T23:05:00Z"_s},
        {"named zone in lower case", "20010829000500 utc", u"2001-08-29T00:05:00Z"_s},
        {"day only", "20021010", u"2002-10-10T00:00:00Z"_s},
        {"leap day", "20240229120000 +0000", u"2024-02-29T12:00:00Z"_s},
        {"crosses the year backwards", "20270101003000 +0100", u"2026-12-31T23:30:00Z"_s},
        {"not a leap year", "20230229120000", std::nullopt},
        {"month 13", "20231301120000", std::nullopt},
        {"hour 24", "20231001240000", std::nullopt},
        {"odd digit count", "2023100112000", std::nullopt},
        {"unknown zone", "20231001120000 XYZ", std::nullopt},
        {"offset out of range", "20231001120000 +2500", std::nullopt},
        {"empty", "", std::nullopt},
        {"words", "tomorrow", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<qint64> ms = XmltvTime::parse(QByteArrayView(c.text));
        // Comparing optionals covers both outcomes at once: a rejected text must give no value,
        // and an accepted one the exact time.
        EXPECT_EQ(ms ? std::optional<QString>(utc(*ms)) : std::nullopt, c.utc) << c.name;
    }
}

TEST(XmltvReader, ReadsTheOddFormsOfProgrammes)
{
    struct Case
    {
        const char* name;
        QByteArray programme;
        // The interface language handed to the reader, with or without a region.
        QString language;
        QString start;
        std::optional<QString> stop;
        QString title;
        std::optional<QString> description;
    };
    // Languages compare without their region: en_GB takes the en title, and pt-BR takes the pt
    // title because it comes before the pt-BR one. When nothing matches, the first title is used.
    // An entity that XML does not predefine, such as &nbsp;, stays as written. A comment inside a
    // title vanishes, so A and B join as AB, while an end tag inside CDATA is plain text. White
    // space around a title is trimmed.
    const Case cases[] = {
        {"start without seconds or offset, no stop", R"(<programme start="200006031633" channel="c"><title>A</title></programme>)",
         u"en"_s, u"2000-06-03T16:33:00Z"_s, std::nullopt, u"A"_s, std::nullopt},
        {"start and stop with offsets", R"(<programme start="20021010090000 +0100" stop="20021010095500 +0100" channel="c"><title>News</title></programme>)",
         u"en"_s, u"2002-10-10T08:00:00Z"_s, u"2002-10-10T08:55:00Z"_s, u"News"_s, std::nullopt},
        {"title in the interface language wins", R"(<programme start="20020101000000" channel="c"><title lang="de">Nachrichten</title><title lang="en">News</title><desc lang="de">Heute</desc><desc lang="en">Today</desc></programme>)",
         u"en_GB"_s, u"2002-01-01T00:00:00Z"_s, std::nullopt, u"News"_s, u"Today"_s},
        {"without the interface language the first wins", R"(<programme start="20020101000000" channel="c"><title lang="de">Nachrichten</title><title lang="en">News</title></programme>)",
         u"fr"_s, u"2002-01-01T00:00:00Z"_s, std::nullopt, u"Nachrichten"_s, std::nullopt},
        {"region of the language", R"(<programme start="20020101000000" channel="c"><title lang="pt">Notícias</title><title lang="pt-BR">Jornal</title></programme>)",
         u"pt-BR"_s, u"2002-01-01T00:00:00Z"_s, std::nullopt, u"Notícias"_s, std::nullopt},
        {"entities and character references", R"(<programme start="20020101000000" channel="c"><title>Tom &amp; Jerry &#x263A; &lt;3 &#169; &quot;x&apos; &nbsp;</title></programme>)",
         u"en"_s, u"2002-01-01T00:00:00Z"_s, std::nullopt, u"Tom & Jerry ☺ <3 © \"x' &nbsp;"_s, std::nullopt},
        {"CDATA holding markup and the end tag", R"(<programme start="20020101000000" channel="c"><title>A<!-- note -->B</title><desc><![CDATA[a <b>bold</b> & </programme> too]]></desc></programme>)",
         u"en"_s, u"2002-01-01T00:00:00Z"_s, std::nullopt, u"AB"_s, u"a <b>bold</b> & </programme> too"_s},
        {"single quotes, spaces around =, nested children", "<programme channel = 'c' start='20020101000000'><credits><actor>Someone</actor></credits><title>\n  Padded\n </title></programme>",
         u"en"_s, u"2002-01-01T00:00:00Z"_s, std::nullopt, u"Padded"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        const Read read = readBytes(guideWith(c.programme), c.language);
        ASSERT_TRUE(read.ok) << c.name << ": " << read.error.toStdString();
        // Asserted, because front() below needs an element.
        ASSERT_EQ(read.programmes.size(), 1u) << c.name;
        const XmltvProgramme& p = read.programmes.front();
        EXPECT_EQ(p.channel, u"c"_s) << c.name;
        EXPECT_EQ(utc(p.startMs), c.start) << c.name;
        // A programme without a stop must be reported without one; the reader does not make up an
        // end.
        EXPECT_EQ(p.stopMs ? std::optional<QString>(utc(*p.stopMs)) : std::nullopt, c.stop) << c.name;
        EXPECT_EQ(p.title, c.title) << c.name;
        EXPECT_EQ(p.description, c.description) << c.name;
    }
}

TEST(XmltvReader, ReadsCategoriesEpisodesIconsAndChannels)
{
    // The first programme puts a numbering scheme that gives no episode text before the one that
    // does, and repeats a category. The second carries both an onscreen number and an xmltv_ns one
    // that disagree.
    const Read read = readBytes(guideWith(R"(
  <channel id="das-erste.de"><display-name lang="de">ARD</display-name><display-name>Das Erste</display-name><icon src="http://logo/ard.png"/></channel>
  <programme start="20020101000000" channel="das-erste.de">
    <title>Show</title><sub-title>Part one</sub-title>
    <category lang="de">Komödie</category><category lang="en">Comedy</category><category lang="en">Comedy</category>
    <episode-num system="dd_progid">EP0001</episode-num><episode-num system="xmltv_ns">1 . 9 . 0/1</episode-num>
    <icon src="http://img/show.jpg" width="10"/>
  </programme>
  <programme start="20020101010000" channel="das-erste.de"><title>Other</title><episode-num system="onscreen">S01E02</episode-num><episode-num system="xmltv_ns">4.5.</episode-num></programme>
  <programme start="20020101020000" channel="das-erste.de"><title>Long run</title><episode-num system="xmltv_ns">2147483647 . 4 .</episode-num></programme>)"));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(read.channels.size(), 1u);
    EXPECT_EQ(read.channels[0].id, u"das-erste.de"_s);
    // All display names are kept in document order whatever their language, since a playlist may
    // use any of them.
    EXPECT_EQ(read.channels[0].displayNames, (QStringList{u"ARD"_s, u"Das Erste"_s}));
    EXPECT_EQ(read.channels[0].icon, u"http://logo/ard.png"_s);
    ASSERT_EQ(read.programmes.size(), 3u);
    EXPECT_EQ(read.programmes[0].subTitle, u"Part one"_s);
    // With English as the language the German category is left out, and the repeated Comedy is
    // listed once.
    EXPECT_EQ(read.programmes[0].categories, QStringList{u"Comedy"_s});
    // The xmltv_ns numbers count from zero, so 1 . 9 becomes season 2, episode 10; the part 0/1 is
    // not shown.
    EXPECT_EQ(read.programmes[0].episode, u"S2E10"_s);
    EXPECT_EQ(read.programmes[0].icon, u"http://img/show.jpg"_s);
    // The onscreen text wins as it stands; the xmltv_ns value 4.5. would have given S5E6.
    EXPECT_EQ(read.programmes[1].episode, u"S01E02"_s);
    // A season number past any real one is left out rather than counted on from.
    EXPECT_EQ(read.programmes[2].episode, u"E5"_s);
}

TEST(XmltvReader, TakesAByteOrderMarkThatArrivesInPieces)
{
    const QByteArray guide = "\xEF\xBB\xBF" + guideWith(R"(<programme start="20020101000000" channel="c"><title>A</title></programme>)");
    // One byte at a time splits the mark twice, sizes 2 and 5 split it before its last byte, and
    // size 3 delivers it alone with the first tag still to come.
    for (const std::vector<qsizetype>& pieces : {std::vector<qsizetype>{1}, {2, 5}, {3}}) {
        const Read read = readBytes(guide, u"en"_s, pieces);
        EXPECT_TRUE(read.ok) << pieces[0] << ": " << read.error.toStdString();
        EXPECT_EQ(read.programmes.size(), 1u) << pieces[0];
    }
    // Half a mark and nothing else is still not a guide.
    EXPECT_FALSE(readBytes("\xEF\xBB", u"en"_s, {1}).ok);
}

TEST(XmltvReader, AcceptsEmptyGuidesAndSkipsProgrammesItCannotPlace)
{
    struct Case
    {
        const char* name;
        QByteArray xml;
        size_t channels;
        size_t programmes;
        // Counts programmes dropped for want of a start or a channel. A channel without an id is
        // dropped too but adds nothing here.
        qint64 skipped;
    };
    // An empty guide is valid, so success with no records is not an error. The > inside the
    // comment and the brackets of the DOCTYPE must not end those constructs early. A programme
    // nested in an unknown element is still delivered, even without a title.
    const Case cases[] = {
        {"empty root", "<?xml version=\"1.0\"?><tv></tv>", 0, 0, 0},
        {"self-closing root after a BOM", "\xEF\xBB\xBF<tv/>", 0, 0, 0},
        {"DOCTYPE with an internal subset", "<!DOCTYPE tv [<!ENTITY x \"y\">]><tv><!-- > --></tv>", 0, 0, 0},
        {"programme without start or channel", guideWith(R"(<programme channel="c"><title>A</title></programme><programme start="20020101000000"><title>B</title></programme>)"), 0, 0, 2},
        {"channel without id", guideWith(R"(<channel><display-name>X</display-name></channel>)"), 0, 0, 0},
        {"unknown elements around", guideWith(R"(<extra a="1"><programme start="20020101000000" channel="c"/></extra>)"), 0, 1, 0},
    };
    for (const Case& c : cases) {
        const Read read = readBytes(c.xml);
        EXPECT_TRUE(read.ok) << c.name << ": " << read.error.toStdString();
        EXPECT_EQ(read.channels.size(), c.channels) << c.name;
        EXPECT_EQ(read.programmes.size(), c.programmes) << c.name;
        EXPECT_EQ(read.skipped, c.skipped) << c.name;
    }
}

TEST(XmltvReader, FailsOnWhatIsNotAWellFormedGuide)
{
    // A guide that reads correctly, so each cut made from it below fails because of the cut and
    // nothing else.
    const QByteArray good = guideWith(R"(<programme start="20020101000000" channel="c"><title>A</title></programme>)");
    struct Case
    {
        const char* name;
        QByteArray xml;
    };
    // The HTML page is well formed but has the wrong root, so being XML is not enough. Cut before
    // the root ends, the guide has its programme complete and must still fail, or a broken
    // download would pass for a whole guide. The cut inside a tag stops after "chan", in the
    // middle of an attribute name.
    const Case cases[] = {
        {"empty file", ""},
        {"only white space", "  \n"},
        {"an HTML page", "<!DOCTYPE html><html><body>Service unavailable</body></html>"},
        {"plain text", "Service unavailable"},
        {"JSON", R"({"epg_listings":[]})"},
        {"cut inside a programme", good.first(good.indexOf("</title>"))},
        {"cut before the root ends", good.first(good.lastIndexOf("</tv>"))},
        {"cut inside a tag", good.first(good.indexOf("channel=") + 4)},
        {"mismatched end tag", guideWith(R"(<programme start="20020101000000" channel="c"><title>A</desc></programme>)")},
        {"unclosed child", guideWith(R"(<programme start="20020101000000" channel="c"><title>A</programme>)")},
        {"attribute without quotes", guideWith(R"(<programme start=20020101000000 channel="c"></programme>)")},
        {"attribute without value", guideWith(R"(<programme start channel="c"></programme>)")},
        {"stray < in text", guideWith(R"(<programme start="20020101000000" channel="c"><title>1 < 2</title></programme>)")},
        {"unclosed CDATA", guideWith(R"(<programme start="20020101000000" channel="c"><desc><![CDATA[x</desc></programme>)")},
        {"end tag of the root it never opened", "<tv></channel></tv>"},
        {"a second root", "<tv></tv><tv></tv>"},
    };
    for (const Case& c : cases) {
        const Read read = readBytes(c.xml);
        EXPECT_FALSE(read.ok) << c.name;
        // A failure must come with a message, whether a piece was refused or the end came too
        // early.
        EXPECT_FALSE(read.error.isEmpty()) << c.name;
    }
}

TEST(XmltvReader, GivesTheSameRecordsHoweverTheBytesArrive)
{
    ONDRIL_SKIP_WITHOUT_REALDATA();
    QFile file(RealData::path(u"xmltv/DamianFlynn_Freeview-EPG/epg.xml"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comments and processing instructions may follow the root element, so the reader has to
    // accept them after the closing tag.
    const QByteArray bytes = file.readAll() + "<!-- trailing --><?pi x?>\n";
    // Read in one piece, this is the reference the split reading is compared with.
    const Read whole = readBytes(bytes);
    ASSERT_TRUE(whole.ok) << whole.error.toStdString();
    // One round of sizes covers 4184 bytes, mixing tiny pieces with a large one, so cuts land
    // inside names, text and multi-byte characters as well as between elements.
    const Read pieces = readBytes(bytes, u"en"_s, {1, 7, 3, 64, 2, 4096, 11});
    ASSERT_TRUE(pieces.ok) << pieces.error.toStdString();
    // The sizes are asserted first because the loop uses one index for both lists.
    ASSERT_EQ(pieces.channels.size(), whole.channels.size());
    ASSERT_EQ(pieces.programmes.size(), whole.programmes.size());
    for (size_t i = 0; i < whole.programmes.size(); ++i) {
        EXPECT_EQ(pieces.programmes[i].startMs, whole.programmes[i].startMs) << i;
        EXPECT_EQ(pieces.programmes[i].title, whole.programmes[i].title) << i;
        EXPECT_EQ(pieces.programmes[i].description, whole.programmes[i].description) << i;
    }
    EXPECT_EQ(whole.channels[0].displayNames, QStringList{u"RTÉ News"_s});
}

// Counted once with a regular-expression pass (Python: re.findall(rb'<channel[\s>]') and
// rb'<programme[\s>]' over the bytes, the .gz inflated first).
TEST(XmltvReader, ReadsEveryRealGuide)
{
    ONDRIL_SKIP_WITHOUT_REALDATA();
    struct Case
    {
        const char* file;
        qint64 channels;
        qint64 programmes;
    };
    // Zero channels is normal here: many of these files hold programmes alone, and they must still
    // read without an error.
    const Case cases[] = {
        {"5iClub_CN.EPG/epg.xml.gz", 132, 31255},
        {"DamianFlynn_Freeview-EPG/epg.xml", 9, 2070},
        {"XMLTV_xmltv/amp.xml", 0, 2},
        {"XMLTV_xmltv/attrs.xml", 0, 1},
        {"XMLTV_xmltv/clump.xml", 0, 2},
        {"XMLTV_xmltv/clump_extract.xml", 0, 2},
        {"XMLTV_xmltv/clump_extract_1.xml", 0, 3},
        {"XMLTV_xmltv/dups.xml", 0, 7},
        {"XMLTV_xmltv/empty.xml", 0, 0},
        {"XMLTV_xmltv/intervals.xml", 0, 6},
        {"XMLTV_xmltv/length.xml", 0, 1},
        {"XMLTV_xmltv/overlap.xml", 0, 14},
        {"XMLTV_xmltv/simple.xml", 0, 2},
        {"XMLTV_xmltv/sort.xml", 0, 4},
        {"XMLTV_xmltv/sort1.xml", 0, 6},
        {"XMLTV_xmltv/sort2.xml", 0, 3},
        {"XMLTV_xmltv/test.xml", 2, 1},
        {"XMLTV_xmltv/test_empty.xml", 0, 1},
        {"XMLTV_xmltv/test_livre.xml", 0, 1},
        {"XMLTV_xmltv/test_remove_some_overlapping.xml", 0, 12},
        {"XMLTV_xmltv/test_sort_by_channel.xml", 0, 3},
        {"XMLTV_xmltv/whitespace.xml", 0, 5},
        {"XMLTV_xmltv/x-whatever.xml", 0, 2},
    };
    // Guides lie one folder deep, as folder/file. Counting them on disk makes the test fail when a
    // file has no row in the table, so a new guide cannot go unread unnoticed.
    const QStringList onDisk = QDir(RealData::path(u"xmltv"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    qsizetype files = 0;
    for (const QString& folder : onDisk)
        files += QDir(RealData::path(u"xmltv/"_s + folder)).entryList(QDir::Files).size();
    EXPECT_EQ(files, qsizetype(std::size(cases))) << "a guide file was added or removed";

    for (const Case& c : cases) {
        // No callbacks are set: the reader keeps its own counts, so even the largest guide is
        // checked without storing its records. Each file needs a fresh reader, because the counts
        // belong to one guide.
        XmltvReader reader({});
        const Result<void> read = XmltvFile::read(RealData::path(u"xmltv/"_s + QString::fromUtf8(c.file)), reader);
        EXPECT_TRUE(read.isOk()) << c.file << ": " << read.toString().toStdString();
        EXPECT_EQ(reader.channels(), c.channels) << c.file;
        EXPECT_EQ(reader.programmes(), c.programmes) << c.file;
        // None of the real guides holds a programme without a start or a channel, so any skip
        // means the reader misread something.
        EXPECT_EQ(reader.skipped(), 0) << c.file;
    }
}

TEST(XmltvReader, DecodesLatin1WhenTheDeclarationSaysSo)
{
    // Written out in full because guideWith() declares UTF-8. The bytes A3 and E9 are one
    // character each in Latin-1 but are not valid UTF-8 here, so the right title proves that the
    // declaration was followed.
    const Read read = readBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tv><programme start=\"20011211180000\" "
                                "channel=\"c\"><title>\xA3 caf\xE9</title></programme></tv>");
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(read.programmes.size(), 1u);
    EXPECT_EQ(read.programmes[0].title, u"£ café"_s);
}

TEST(XmltvFile, ReadsGzipByItsBytesNotItsName)
{
    QTemporaryDir dir;
    const QByteArray xml = guideWith(R"(<programme start="20020101000000" channel="c"><title>A</title></programme>)");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::optional<FailureKind> failure;
    };
    const QByteArray packed = Gzip::compress(xml);
    // The first two names contradict their contents, so a choice made by file extension would fail
    // both. A gzip file ends in 8 bytes of checksum and length, so cutting 12 also removes the end
    // of the compressed data. The page is readable as a file but is not a guide.
    const Case cases[] = {
        {"plain.xml.gz", xml, std::nullopt},
        {"packed.xml", packed, std::nullopt},
        {"cut.xml", packed.first(packed.size() - 12), FailureKind::badResponse},
        {"page.xml", "<html><body>Not found</body></html>", FailureKind::badResponse},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closed before reading, so that the bytes have left the write buffer and are in the file.
        file.close();
        XmltvReader reader({});
        const Result<void> read = XmltvFile::read(path, reader);
        // Success maps to no failure kind, so one comparison checks both whether the read failed
        // and why.
        EXPECT_EQ(read.isOk() ? std::nullopt : std::optional(read.failure().kind()), c.failure) << c.name;
        if (read.isOk())
            EXPECT_EQ(reader.programmes(), 1) << c.name;
    }
    XmltvReader reader({});
    // A file that cannot be opened is a storage failure, kept apart from the bad response given
    // for contents that are not a guide.
    EXPECT_EQ(XmltvFile::read(dir.filePath(u"missing.xml"_s), reader).failure().kind(), FailureKind::storage);
}
