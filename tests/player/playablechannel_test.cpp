/*
 * Parses short M3U playlists, turns the resulting channel into a Playable, and compares the
 * address and request headers with exact expected values. The profile supplies the fallback user
 * agent through M3uClient, while the playlist text supplies the channel's own settings. The live
 * path checks which headers win, and the catch-up path checks how an archive address is built from
 * a programme's start and a pinned clock.
 */
#include "data/m3u/m3uclient.h"
#include "data/m3u/m3uparser.h"
#include "data/models/clock.h"
#include "player/playable.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Passing std::nullopt gives a profile with no user agent, so an agent found in the headers must
// have come from the playlist.
Profile m3uProfile(std::optional<QString> userAgent)
{
    Profile p;
    p.id = u"p1"_s;
    p.kind = PlaylistKind::m3u;
    p.baseUrl = QUrl(u"http://lists.test/list.m3u"_s);
    p.userAgent = std::move(userAgent);
    return p;
}

// The size check records a failure without stopping, and value(0) then yields a default Channel
// for an empty list instead of reading out of range.
Channel firstChannel(const QString& playlist)
{
    const M3uPlaylist parsed = M3uParser::parse(playlist);
    EXPECT_EQ(parsed.channels.size(), 1);
    return parsed.channels.value(0);
}

} // namespace

// The channel's own headers win; the playlist's apply where the entry sets none.
TEST(PlayableChannel, EntryHeadersOverThePlaylistsOwn)
{
    const M3uClient client(m3uProfile(u"Profile/1"_s));
    const Channel channel = firstChannel(u"#EXTM3U\n#EXTINF:-1,A\n#EXTVLCOPT:http-referrer=https://r.example/\n"
                                         "http://cdn.test/a.m3u8|user-agent=Entry/2\n"_s);
    const Playable live = Playable::liveChannel(channel, client, StreamFormat::ts);
    EXPECT_EQ(live.url(), QUrl(u"http://cdn.test/a.m3u8"_s));
    EXPECT_EQ(live.headers(), (QMap<QString, QString>{{u"User-Agent"_s, u"Entry/2"_s},
                                                      {u"Referer"_s, u"https://r.example/"_s},
                                                      {u"Accept"_s, u"*/*"_s}}));

    const Channel plain = firstChannel(u"#EXTM3U\n#EXTINF:-1,B\nhttp://cdn.test/b.m3u8\n"_s);
    EXPECT_EQ(Playable::liveChannel(plain, client, StreamFormat::ts).headers(),
              (QMap<QString, QString>{{u"User-Agent"_s, u"Profile/1"_s}, {u"Accept"_s, u"*/*"_s}}));
}

TEST(PlayableChannel, M3uCatchupPlaysTheArchiveAddressWithTheChannelsHeaders)
{
    const M3uClient client(m3uProfile(std::nullopt));
    // The expected lutc comes from this instant, 1709719200, so without the pin the address would
    // differ on each run.
    Clock::Pinned now(QDateTime::fromString(u"2024-03-06T10:00:00Z"_s, Qt::ISODate));
    const Channel channel = firstChannel(u"#EXTM3U catchup-days=\"7\"\n"
                                         "#EXTINF:-1 catchup=\"shift\" http-user-agent=\"Box/1\",A\n"
                                         "http://cdn.test/a.m3u8?t=1\n"_s);
    EXPECT_TRUE(channel.hasArchive);
    EXPECT_EQ(channel.tvArchiveDuration, 7);
    Programme programme;
    programme.channelId = u"a"_s;
    programme.title = u"Before"_s;
    programme.start = QDateTime::fromString(u"2024-03-05T22:30:00Z"_s, Qt::ISODate);
    programme.end = programme.start.addSecs(3600);
    const Playable archive = Playable::catchup(channel, programme, client);
    // The programme's start, 22:30 UTC on 5 March, is 1709677800. The address already has a query,
    // so the two times are appended with & after t=1.
    EXPECT_EQ(archive.url(), QUrl(u"http://cdn.test/a.m3u8?t=1&utc=1709677800&lutc=1709719200"_s));
    EXPECT_EQ(archive.alternateUrl(), std::nullopt);
    EXPECT_EQ(archive.headers().value(u"User-Agent"_s), u"Box/1"_s);

    // A channel without catch-up still plays its live address.
    const Channel live = firstChannel(u"#EXTM3U\n#EXTINF:-1,B\nhttp://cdn.test/b.ts\n"_s);
    EXPECT_EQ(Playable::catchup(live, programme, client).url(), QUrl(u"http://cdn.test/b.ts"_s));
}
