/*
 * Checks how XMLTV records become guides for the channels of a playlist. Records go through a
 * collector, which keeps the guide channels the playlist can match, and the result is joined with
 * the playlist to look up a guide by stream id. The small builders make playlist channels,
 * programmes and times, so that each test can state its data as a table. A last test writes a kept
 * channel as JSON text and reads it back.
 */
#include "core/json/jsondocument.h"
#include "data/xmltv/xmltvguide.h"
#include "support/qtprinters.h"

#include <QDateTime>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Channel channel(const QString& streamId, const QString& name, std::optional<QString> tvgId)
{
    Channel c;
    c.streamId = streamId;
    c.name = name;
    c.epgChannelId = std::move(tvgId);
    return c;
}

// The trailing Z in the text makes Qt read it as UTC, so the results do not depend on the time
// zone of the machine.
qint64 at(const char* isoUtc)
{
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate).toMSecsSinceEpoch();
}

// Feeds records through the collector as a reader would.
std::vector<XmltvGuideChannel> collect(const QList<Channel>& playlist, const std::vector<XmltvChannel>& channels,
                                       const std::vector<XmltvProgramme>& programmes,
                                       std::optional<XmltvGuideCollector::Window> window = std::nullopt)
{
    XmltvGuideCollector collector(playlist, window);
    const XmltvReader::Handler handler = collector.handler();
    // Copied on purpose: the handler takes its records by move, and the caller's vectors are
    // const. Channels go in before programmes, and take() comes after both.
    for (XmltvChannel c : channels)
        handler.channel(std::move(c));
    for (XmltvProgramme p : programmes)
        handler.programme(std::move(p));
    return collector.take();
}

// Without a stop the programme is left open, and its end has to be worked out from what follows
// it.
XmltvProgramme programme(const QString& channelId, const char* start, std::optional<const char*> stop, const QString& title)
{
    XmltvProgramme p;
    p.channel = channelId;
    p.startMs = at(start);
    if (stop)
        p.stopMs = at(*stop);
    p.title = title;
    return p;
}

QStringList titles(const ChannelGuide& guide)
{
    QStringList out;
    for (const Programme& p : guide.programmes())
        out << p.title;
    return out;
}

} // namespace

TEST(XmltvGuide, MatchesChannelsByTvgIdThenByName)
{
    const QList<Channel> playlist{
        channel(u"s1"_s, u"Anything"_s, u"A.ID"_s),             // id, case-folded
        channel(u"s2"_s, u"das erste"_s, std::nullopt),         // no id: a display name
        channel(u"s3"_s, u"Nothing"_s, u"nomatch"_s),           // neither
        channel(u"s4"_s, u"SPORT ONE"_s, u"not-in-guide"_s),    // an id the guide lacks: the name
        channel(u"s5"_s, u"unlisted.tv"_s, std::nullopt),       // no id: the guide channel's own id
        channel(u"s6"_s, u"Channel A"_s, u"das-erste.de"_s),    // the id wins over a name naming another
    };
    // There is no entry for unlisted.tv: that guide channel is known just from its programme, and
    // s5 must still find it by id.
    const std::vector<XmltvChannel> channels{
        {u"a.id"_s, {u"Channel A"_s}, std::nullopt},
        {u"das-erste.de"_s, {u"ARD"_s, u"Das Erste"_s}, std::nullopt},
        {u"sport1"_s, {u"Sport One"_s}, std::nullopt},
        {u"other"_s, {u"Other"_s}, std::nullopt},
    };
    const std::vector<XmltvProgramme> programmes{
        programme(u"a.id"_s, "2026-01-01T10:00:00Z", "2026-01-01T11:00:00Z", u"A news"_s),
        programme(u"das-erste.de"_s, "2026-01-01T10:00:00Z", "2026-01-01T11:00:00Z", u"Tagesschau"_s),
        programme(u"sport1"_s, "2026-01-01T10:00:00Z", "2026-01-01T11:00:00Z", u"Football"_s),
        programme(u"unlisted.tv"_s, "2026-01-01T10:00:00Z", "2026-01-01T11:00:00Z", u"Undeclared"_s),
        programme(u"other"_s, "2026-01-01T10:00:00Z", "2026-01-01T11:00:00Z", u"Not wanted"_s),
    };
    const std::vector<XmltvGuideChannel> kept = collect(playlist, channels, programmes);
    // Programmes arrive for five guide channels; a.id, das-erste.de, sport1 and unlisted.tv stay,
    // and other goes.
    EXPECT_EQ(kept.size(), 4u) << "the channel no playlist entry can match is not kept";

    const XmltvGuide guide(kept, playlist);
    struct Case
    {
        const char* streamId;
        QStringList titles;
    };
    // s2 and s6 reach the same guide channel, one by display name and one by id, so a guide
    // channel can serve several playlist entries.
    const Case cases[] = {
        {"s1", {u"A news"_s}}, {"s2", {u"Tagesschau"_s}},  {"s3", {}},
        {"s4", {u"Football"_s}}, {"s5", {u"Undeclared"_s}}, {"s6", {u"Tagesschau"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titles(guide.guideFor(QString::fromLatin1(c.streamId))), c.titles) << c.streamId;
    // Counts playlist entries rather than guide channels: all but s3 match, which gives 5,
    // although 4 guide channels were kept.
    EXPECT_EQ(guide.matchedChannels(), 5);
}

TEST(XmltvGuide, EndsOpenProgrammesAtTheNextStartAndKeepsTheWindow)
{
    const QList<Channel> playlist{channel(u"s"_s, u"C"_s, u"c"_s)};
    // Given out of order, so the kept list also shows the sorting by start, which open ends depend
    // on.
    const std::vector<XmltvProgramme> programmes{
        programme(u"c"_s, "2026-01-01T12:00:00Z", std::nullopt, u"Last, open"_s),
        programme(u"c"_s, "2026-01-01T10:00:00Z", std::nullopt, u"First, open"_s),
        programme(u"c"_s, "2026-01-01T11:00:00Z", "2026-01-01T11:30:00Z", u"Second"_s),
        programme(u"c"_s, "2025-06-01T10:00:00Z", "2025-06-01T11:00:00Z", u"Long ago"_s),
        programme(u"c"_s, "2027-06-01T10:00:00Z", "2027-06-01T11:00:00Z", u"Far ahead"_s),
        programme(u"c"_s, "2026-01-01T13:00:00Z", "2026-01-01T13:00:00Z", u"Ends as it starts"_s),
    };
    // The window runs from 25 December to 15 January, which removes the programmes of June 2025
    // and June 2027.
    const std::vector<XmltvGuideChannel> kept
        = collect(playlist, {}, programmes, XmltvGuideCollector::Window{at("2025-12-25T00:00:00Z"), at("2026-01-15T00:00:00Z")});
    ASSERT_EQ(kept.size(), 1u);
    const QList<Programme>& list = kept[0].programmes;
    // Of six programmes, two fall outside the window and one has no length, which leaves three.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].title, u"First, open"_s);
    // Open at 10:00, it ends at 11:00, where Second starts.
    EXPECT_EQ(list[0].end.toMSecsSinceEpoch(), at("2026-01-01T11:00:00Z"));
    EXPECT_EQ(list[1].title, u"Second"_s);
    EXPECT_EQ(list[2].title, u"Last, open"_s);
    // Open at 12:00, it ends at 13:00, the start of the entry without length, although that entry
    // is itself not in the list.
    EXPECT_EQ(list[2].end.toMSecsSinceEpoch(), at("2026-01-01T13:00:00Z"));
}

TEST(XmltvGuide, CacheFormReadsBackAsWritten)
{
    // The quotes, accents, symbol and line break in this test are there to exercise JSON escaping
    // and UTF-8.
    XmltvGuideChannel channel{.id = u"ch \"1\""_s, .names = {u"Één"_s, u"One"_s}, .programmes = {}};
    Programme withText;
    withText.channelId = channel.id;
    withText.title = u"Title ☺"_s;
    withText.start = QDateTime::fromMSecsSinceEpoch(at("2026-01-01T10:00:00Z"), Qt::UTC);
    withText.end = QDateTime::fromMSecsSinceEpoch(at("2026-01-01T11:00:00Z"), Qt::UTC);
    withText.description = u"Line\nbreak"_s;
    // Follows directly on the first programme, from 11:00 to 11:01, and has no description.
    Programme bare = withText;
    bare.start = withText.end;
    bare.end = bare.start.addSecs(60);
    bare.description.reset();
    channel.programmes = {withText, bare};

    // Goes through real text rather than handing the JSON value straight back, so that writing and
    // parsing are both covered.
    const std::string text = boost::json::serialize(channel.toJson());
    const std::optional<JsonDocument> document = JsonDocument::parse(text);
    ASSERT_TRUE(document) << text;
    const std::optional<XmltvGuideChannel> back = XmltvGuideChannel::fromJson(Json::of(document->root()));
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->id, channel.id);
    EXPECT_EQ(back->names, channel.names);
    ASSERT_EQ(back->programmes.size(), 2);
    EXPECT_EQ(back->programmes[0].title, withText.title);
    EXPECT_EQ(back->programmes[0].description, withText.description);
    EXPECT_EQ(back->programmes[0].start, withText.start);
    EXPECT_EQ(back->programmes[1].end, bare.end);
    // A missing description must come back as missing, not as an empty string.
    EXPECT_EQ(back->programmes[1].description, std::nullopt);
}
