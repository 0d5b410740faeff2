/*
 * Checks that the programme guides served by a running fake panel agree with its other answers.
 * Both tests start a panel from a small scenario, fetch over HTTP and pass the guide bytes through
 * read(), which gathers the reader's callbacks into one Guide keyed by channel id. The first test
 * compares the full guide with the channel list and the short guides, the second compares two
 * guide files with the playlist that names them. A Guide's maps are used only after its ok has
 * been asserted.
 */
#include "core/gzip.h"
#include "data/xmltv/xmltvreader.h"
#include "support/panel/fakepanel.h"
#include "support/panel/httpfetch.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Programmes keep the order of the file, so front() and back() below mean first and last in the
// file, not the result of a sort.
struct Guide
{
    bool ok = false;
    QHash<QString, QString> names;
    QHash<QString, std::vector<XmltvProgramme>> programmes;
};

Guide read(const QByteArray& bytes)
{
    Guide guide;
    // The callbacks write into guide by reference, so guide is declared first and outlives the
    // reader. The move out of p happens inside push_back, after p.channel has served as the key.
    XmltvReader reader({.channel = [&](XmltvChannel&& c) { guide.names.insert(c.id, c.displayNames.value(0)); },
                        .programme = [&](XmltvProgramme&& p) { guide.programmes[p.channel].push_back(std::move(p)); }});
    // finish() runs only if feed() succeeded; a failure in either leaves ok false.
    guide.ok = reader.feed(bytes) && reader.finish();
    return guide;
}

} // namespace

TEST(PanelGuide, XmltvPhpHoldsWhatTheShortGuidesSay)
{
    auto panel = FakePanel::start({.scenario = {{u"sizes"_s, QJsonObject{{u"live"_s, 30}}}}});
    ASSERT_TRUE(panel);
    const Fetched refused = fetch(panel->url(u"/xmltv.php?username=demo&password=wrong"_s));
    EXPECT_EQ(refused.status, 401);
    QUrl url = panel->url(u"/xmltv.php"_s);
    url.setQuery(QUrlQuery{{u"username"_s, panel->username()}, {u"password"_s, panel->password()}});
    const Fetched answer = fetch(url);
    ASSERT_EQ(answer.status, 200);
    const Guide guide = read(answer.body);
    ASSERT_TRUE(guide.ok);

    const QJsonArray channels = fetch(panel->apiUrl(u"get_live_streams"_s)).json().array();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int guided = 0;
    for (const QJsonValue channel : channels) {
        const QString epgId = channel[u"epg_channel_id"_s].toString();
        // Having an id and having programmes must go together. read() makes a key only along with
        // its first programme, so a key that is present also means front() and back() have
        // something to return.
        ASSERT_EQ(guide.programmes.contains(epgId), !epgId.isEmpty()) << epgId.toStdString();
        if (epgId.isEmpty())
            continue;
        ++guided;
        const QString streamId = QString::number(channel[u"stream_id"_s].toVariant().toLongLong());
        const QJsonArray shortGuide
            = fetch(panel->apiUrl(u"get_short_epg"_s, {{u"stream_id"_s, streamId}, {u"limit"_s, u"3"_s}}))
                  .json()[u"epg_listings"_s]
                  .toArray();
        // On a const QHash operator[] returns a value, and binding it to this reference keeps it
        // alive for the whole pass.
        const std::vector<XmltvProgramme>& full = guide.programmes[epgId];
        EXPECT_EQ(guide.names.value(epgId), channel[u"name"_s].toString());
        EXPECT_LT(full.front().startMs / 1000, now - 12 * 3600) << "yesterday is in the guide";
        EXPECT_GT(*full.back().stopMs / 1000, now + 12 * 3600) << "tomorrow is in the guide";
        for (const QJsonValue entry : shortGuide) {
            const qint64 start = entry[u"start_timestamp"_s].toString().toLongLong();
            // Short guide titles are Base64 over UTF-8, and the start is a string of seconds,
            // while startMs is in milliseconds.
            const QString title = QString::fromUtf8(QByteArray::fromBase64(entry[u"title"_s].toString().toLatin1()));
            const auto same = std::find_if(full.begin(), full.end(), [&](const XmltvProgramme& p) {
                return p.startMs / 1000 == start && p.title == title;
            });
            EXPECT_NE(same, full.end()) << title.toStdString() << " at " << start;
        }
    }
    // Without this, a panel that gave no channel a guide id would pass with nothing compared.
    EXPECT_GT(guided, 0);
}

TEST(PanelGuide, ThePlaylistNamesAPlainAndAGzipGuideThatTogetherCoverItsChannels)
{
    auto panel = FakePanel::start({.scenario = {{u"sizes"_s, QJsonObject{{u"live"_s, 20}}}}});
    ASSERT_TRUE(panel);
    const QString playlist = QString::fromUtf8(fetch(panel->m3uUrl()).body);
    const QString base = panel->baseUrl().toString();
    ASSERT_TRUE(playlist.startsWith(u"#EXTM3U x-tvg-url=\""_s + base + u"/epg/guide.xml, "_s));

    const Fetched plain = fetch(panel->url(u"/epg/guide.xml"_s));
    const Fetched packed = fetch(panel->url(u"/epg/guide.xml.gz"_s));
    ASSERT_EQ(plain.status, 200);
    ASSERT_EQ(packed.status, 200);
    EXPECT_TRUE(plain.body.startsWith("<?xml"));
    ASSERT_TRUE(Gzip::looksCompressed(packed.body));
    const Guide even = read(plain.body);
    const Guide odd = read(*Gzip::decompress(packed.body));
    ASSERT_TRUE(even.ok && odd.ok);
    EXPECT_EQ(even.names.size() + odd.names.size(), 20);
    QSet<QString> names;
    for (const QString& name : even.names.values() + odd.names.values())
        names.insert(name);
    int named = 0;
    for (const QString& name : std::as_const(names))
        named += playlist.contains(u","_s + name + u"\n"_s);
    EXPECT_EQ(named, names.size()) << "every guide channel is named as in the playlist";
    // Times come in several zone offsets; the instants agree with the plain UTC reading.
    QSet<QString> offsets;
    // Between the first pair of quotes stands the start time, and after its space the zone:
    // "20260101100000 +0100" gives "+0100".
    for (const QString& line : QString::fromUtf8(plain.body).split(u'\n')) {
        if (line.contains(u"<programme start=\""_s))
            offsets.insert(line.section(u'"', 1, 1).section(u' ', 1, 1));
    }
    EXPECT_GE(offsets.size(), 3) << QStringList(offsets.values()).join(u',').toStdString();
}
