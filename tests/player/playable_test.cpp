/*
 * Checks how channels, films, episodes and past programmes are turned into a Playable with its
 * addresses, identity, labels and headers. Each factory gets an item and a client, and the
 * expected addresses follow from the base URL and credentials in that client's profile. Nothing is
 * opened or played; the tests compare values only. The fixture sets the time zone of the process
 * for the whole suite, because catch-up addresses contain local time.
 */
#include "data/m3u/m3uclient.h"
#include "data/xtream/xtreamclient.h"
#include "player/playable.h"

#include <QTimeZone>
#include <QUrlQuery>
#include "support/qtprinters.h"

#include <gtest/gtest.h>
#include <time.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Equal arguments give equal channels, so a test can compare a Playable's channel with a fresh
// channel() instead of keeping the first one.
Channel channel(const QString& streamId = u"42"_s)
{
    Channel c;
    c.streamId = streamId;
    c.name = u"News One"_s;
    c.streamIcon = u"http://img.test/logo.png"_s;
    return c;
}

// The length is in milliseconds, so a row can end within a minute, as 44min + 59s does. The end
// keeps the time zone of the start.
Programme programme(const QDateTime& start, std::chrono::milliseconds length)
{
    Programme p;
    p.channelId = u"news.one"_s;
    p.title = u"Evening News"_s;
    p.start = start;
    p.end = start.addMSecs(length.count());
    return p;
}

// Catch-up starts are written in the device's zone; the tests pin one with daylight saving.
class PlayableTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Kept for TearDownTestSuite, since the environment belongs to the whole process and other
        // suites may run after this one.
        s_oldZone = qgetenv("TZ");
        qputenv("TZ", "Europe/Budapest");
        // Makes the C library read TZ again; changing the variable alone need not affect local
        // time that is already set up.
        tzset();
    }
    static void TearDownTestSuite()
    {
        qputenv("TZ", s_oldZone);
        tzset();
    }

    static Profile profile(PlaylistKind kind, const QString& address, const QString& user,
                           const QString& password)
    {
        Profile p;
        p.id = u"p1"_s;
        p.kind = kind;
        p.baseUrl = QUrl(address);
        p.username = user;
        p.password = password;
        return p;
    }

    // A panel under a folder, given with its script name as users often paste it. Building a
    // client sends nothing.
    XtreamClient xtream{profile(PlaylistKind::xtream, u"http://panel.test:8080/iptv/player_api.php"_s,
                                u"user"_s, u"p/ss#?"_s)};
    // The list's own address is only needed to build the client. The M3U tests expect the
    // addresses that the channels carry.
    M3uClient m3u{profile(PlaylistKind::m3u, u"http://lists.test/get.php?x=1"_s, {}, {})};

    static inline QByteArray s_oldZone;
};

TEST_F(PlayableTest, liveChannelPicksAddressesByStreamFormat)
{
    // The script name is gone but the `/iptv` folder stays. In the password `/` becomes %2F, `#`
    // becomes %23 and `?` becomes %3F; left as they are, they would split the path or end it
    // early.
    const QString base = u"http://panel.test:8080/iptv/live/user/p%2Fss%23%3F/42"_s;
    struct Row
    {
        StreamFormat format;
        QString url;
        std::optional<QString> alternate;
    };
    // Only the automatic format has a second address to fall back on: it starts with .ts and
    // offers .m3u8. A format chosen by the user stands alone.
    const Row rows[] = {
        {StreamFormat::automatic, base + u".ts"_s, base + u".m3u8"_s},
        {StreamFormat::ts, base + u".ts"_s, std::nullopt},
        {StreamFormat::hls, base + u".m3u8"_s, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(streamFormatName(row.format).toStdString());
        const Playable p = Playable::liveChannel(channel(), xtream, row.format);
        // Compared fully encoded, so that the escapes in the password are part of the check.
        EXPECT_EQ(p.url().toString(QUrl::FullyEncoded), row.url);
        const auto alternate = p.alternateUrl();
        EXPECT_EQ(alternate ? std::optional(alternate->toString(QUrl::FullyEncoded)) : std::nullopt,
                  row.alternate);
    }
}

TEST_F(PlayableTest, liveChannelCarriesChannelFieldsAndTheProgrammeOnAir)
{
    // Without a programme the subtitle is absent, not empty, which is why it is compared with
    // nullopt.
    const Playable bare = Playable::liveChannel(channel(), xtream, StreamFormat::ts);
    EXPECT_EQ(bare.id(), u"live:42"_s);
    EXPECT_EQ(bare.title(), u"News One"_s);
    EXPECT_EQ(bare.subtitle(), std::nullopt);
    EXPECT_TRUE(bare.isLive());
    EXPECT_EQ(bare.kind(), MediaKind::live);
    EXPECT_EQ(bare.artwork(), u"http://img.test/logo.png"_s);
    EXPECT_EQ(bare.channel(), channel());
    EXPECT_EQ(bare.resumeFrom(), std::nullopt);
    EXPECT_EQ(bare.headers(), (QMap<QString, QString>{{u"User-Agent"_s, u"VLC/3.0.20 LibVLC/3.0.20"_s}}));

    // A programme that starts now and lasts 30 minutes is on air for as long as the test runs.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const Playable onAir =
        Playable::liveChannel(channel(), xtream, StreamFormat::ts, programme(start, 30min));
    EXPECT_EQ(onAir.subtitle(), u"Evening News"_s);
}

TEST_F(PlayableTest, filmAndEpisodeAddressesKeepTheFolderAndDefaultToMp4)
{
    Movie film;
    film.streamId = u"7"_s;
    film.name = u"The Film"_s;
    film.streamIcon = u"http://img.test/poster.png"_s;
    // The film has no container extension yet, so the address ends in .mp4; once `mkv` is set
    // below, the same film ends in .mkv.
    EXPECT_EQ(Playable::movie(film, xtream).url().toString(QUrl::FullyEncoded),
              u"http://panel.test:8080/iptv/movie/user/p%2Fss%23%3F/7.mp4"_s);
    film.containerExtension = u"mkv"_s;
    const Playable p = Playable::movie(film, xtream, 95s);
    EXPECT_EQ(p.url().toString(QUrl::FullyEncoded),
              u"http://panel.test:8080/iptv/movie/user/p%2Fss%23%3F/7.mkv"_s);
    EXPECT_EQ(p.id(), u"movie:7"_s);
    EXPECT_EQ(p.title(), u"The Film"_s);
    EXPECT_EQ(p.subtitle(), std::nullopt);
    EXPECT_EQ(p.artwork(), u"http://img.test/poster.png"_s);
    EXPECT_FALSE(p.isLive());
    EXPECT_EQ(p.kind(), MediaKind::movie);
    // 95 seconds given to the factory come back as 95000 ms, the unit in which the resume point is
    // compared.
    EXPECT_EQ(p.resumeFrom(), std::optional(95000ms));
    EXPECT_EQ(p.alternateUrl(), std::nullopt);
    EXPECT_EQ(p.channel(), std::nullopt);

    Episode ep;
    ep.id = u"1001"_s;
    ep.title = u"Pilot"_s;
    ep.season = 1;
    ep.episodeNum = 5;
    Series show;
    show.seriesId = u"77"_s;
    show.name = u"The Show"_s;
    show.cover = u"http://img.test/cover.png"_s;
    const Playable e = Playable::episode(ep, show, xtream, std::nullopt);
    // The address is built from the episode's id, 1001. The series id, 77, is not part of it and
    // is reported through seriesId() instead.
    EXPECT_EQ(e.url().toString(QUrl::FullyEncoded),
              u"http://panel.test:8080/iptv/series/user/p%2Fss%23%3F/1001.mp4"_s);
    EXPECT_EQ(e.id(), u"episode:1001"_s);
    EXPECT_EQ(e.title(), u"Pilot"_s);
    // Season and episode are padded to two digits: season 1, episode 5 gives `S01E05`.
    EXPECT_EQ(e.subtitle(), u"The Show · S01E05"_s);
    EXPECT_EQ(e.artwork(), u"http://img.test/cover.png"_s); // no still: the series' cover
    EXPECT_EQ(e.kind(), MediaKind::series);
    EXPECT_EQ(e.seriesId(), u"77"_s);
    EXPECT_FALSE(e.isLive());
    // Once the episode has a picture of its own, it wins over the series' cover.
    ep.image = u"http://img.test/still.png"_s;
    EXPECT_EQ(Playable::episode(ep, show, xtream, 5s).artwork(), u"http://img.test/still.png"_s);
}

TEST_F(PlayableTest, catchupWritesLocalStartAndWholeMinutes)
{
    // 19:30 UTC is 20:30 in Budapest in March (CET), and 18:30 UTC is 20:30 in July (CEST).
    struct Row
    {
        const char* name;
        QDateTime startUtc;
        std::chrono::milliseconds length;
        QString start;
        QString minutes;
    };
    // The first two rows have different UTC starts and the same local time, so a fixed offset
    // would fail one of them. The third shows that a started minute is cut off: 44 min 59 s is
    // written as 44, not 45.
    const Row rows[] = {
        {"winter", QDateTime(QDate(2024, 3, 5), QTime(19, 30), QTimeZone::utc()), 45min,
         u"2024-03-05:20-30"_s, u"45"_s},
        {"summer", QDateTime(QDate(2024, 7, 5), QTime(18, 30), QTimeZone::utc()), 45min,
         u"2024-07-05:20-30"_s, u"45"_s},
        {"truncated", QDateTime(QDate(2024, 3, 5), QTime(19, 30), QTimeZone::utc()), 44min + 59s,
         u"2024-03-05:20-30"_s, u"44"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Playable p = Playable::catchup(channel(), programme(row.startUtc, row.length), xtream);
        // The query is removed here and its items are checked one by one below, so their order
        // does not matter.
        EXPECT_EQ(p.url().toString(QUrl::FullyEncoded | QUrl::RemoveQuery),
                  u"http://panel.test:8080/iptv/streaming/timeshift.php"_s);
        const QUrlQuery query(p.url());
        EXPECT_EQ(query.queryItemValue(u"username"_s), u"user"_s);
        // Decoded before comparing, because the password's special characters are escaped in the
        // query; the start is treated the same way for its colon.
        EXPECT_EQ(query.queryItemValue(u"password"_s, QUrl::FullyDecoded), u"p/ss#?"_s);
        EXPECT_EQ(query.queryItemValue(u"stream"_s), u"42"_s);
        EXPECT_EQ(query.queryItemValue(u"start"_s, QUrl::FullyDecoded), row.start);
        EXPECT_EQ(query.queryItemValue(u"duration"_s), row.minutes);
        // The id holds the start in milliseconds since the epoch, so it depends neither on the
        // time zone nor on how the address writes the time.
        EXPECT_EQ(p.id(), u"catchup:42:"_s + QString::number(row.startUtc.toMSecsSinceEpoch()));
    }

    const QDateTime start(QDate(2024, 3, 5), QTime(19, 30), QTimeZone::utc());
    const Playable p = Playable::catchup(channel(), programme(start, 45min), xtream);
    EXPECT_EQ(p.title(), u"Evening News"_s);
    EXPECT_EQ(p.subtitle(), u"News One · catch-up"_s);
    EXPECT_FALSE(p.isLive());
    // The kind stays live because the item comes from a live channel; isLive() is what tells the
    // recording from the broadcast.
    EXPECT_EQ(p.kind(), MediaKind::live);
    EXPECT_EQ(p.channel(), channel());
    // The path form of the same archive, for panels that do not answer the query form.
    EXPECT_EQ(p.alternateUrl(),
              QUrl(u"http://panel.test:8080/iptv/timeshift/user/p%2Fss%23%3F/45/2024-03-05:20-30/42.ts"_s));
    EXPECT_EQ(p.artwork(), u"http://img.test/logo.png"_s);

    // A shift of one millisecond is enough for a new id, although the address, written in whole
    // minutes, would have the same start.
    const Playable later = Playable::catchup(channel(), programme(start.addMSecs(1), 45min), xtream);
    EXPECT_NE(later.id(), p.id());
}

TEST_F(PlayableTest, withUrlKeepsIdentityAndDropsTheAlternate)
{
    // The automatic format is used because it is the one that provides an alternate address to
    // move to.
    const Playable live = Playable::liveChannel(channel(), xtream, StreamFormat::automatic);
    ASSERT_TRUE(live.alternateUrl());
    const Playable moved = live.withUrl(*live.alternateUrl());
    // withUrl returns a new Playable and leaves `live` as it was, so the original can still be
    // used for the comparisons here.
    EXPECT_EQ(moved.url(), *live.alternateUrl());
    EXPECT_EQ(moved.alternateUrl(), std::nullopt);
    EXPECT_EQ(moved.id(), live.id());
    EXPECT_TRUE(moved.isLive());
    EXPECT_EQ(moved.channel(), live.channel());
    EXPECT_EQ(moved.headers(), live.headers());
    EXPECT_EQ(moved.title(), live.title());
}

TEST_F(PlayableTest, m3uChannelsPlayTheirListedAddressOrTheirStreamId)
{
    Channel listed = channel(u"http://cdn.test/a.m3u8"_s);
    // The stream id is an address as well, so this shows which one wins: the listed url, b.ts, and
    // not a.m3u8.
    listed.url.emplace(u"http://cdn.test/b.ts"_s);
    const Playable withUrl = Playable::liveChannel(listed, m3u, StreamFormat::automatic);
    EXPECT_EQ(withUrl.url(), QUrl(u"http://cdn.test/b.ts"_s));
    EXPECT_EQ(withUrl.alternateUrl(), QUrl(u"http://cdn.test/b.ts"_s)); // the format means nothing here
    EXPECT_EQ(withUrl.headers(), (QMap<QString, QString>{{u"User-Agent"_s, u"VLC/3.0.20 LibVLC/3.0.20"_s},
                                                         {u"Accept"_s, u"*/*"_s}}));

    // With no listed url the stream id itself is played. It is taken as it stands, so the rtmp
    // scheme stays and the ts format adds no extension.
    const Channel bare = channel(u"rtmp://cdn.test/live/c"_s);
    EXPECT_EQ(Playable::liveChannel(bare, m3u, StreamFormat::ts).url(), QUrl(u"rtmp://cdn.test/live/c"_s));

    const QDateTime start(QDate(2024, 3, 5), QTime(19, 30), QTimeZone::utc());
    // With an M3U client the programme's time leaves no trace in the address: catch-up plays the
    // same listed url as the live channel.
    EXPECT_EQ(Playable::catchup(listed, programme(start, 45min), m3u).url(), QUrl(u"http://cdn.test/b.ts"_s));
}

} // namespace
