/*
 * Checks how XtreamAddress turns a panel's base address and credentials into request, stream and
 * catch-up addresses, and how AccountInfo works out the zone a panel's clock runs in. The two meet
 * in catch-up: the start time in a timeshift address is wall-clock time, in a zone passed by the
 * caller or otherwise in the process's own zone. The address tests need no server, since they
 * compare finished URLs as text.
 */
#include "data/xtream/xtreamaddress.h"

#include <QUrlQuery>

#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

TEST(XtreamAddress, PathsKeepFoldersDropScriptsAndEncodeEachSegment)
{
    struct Case
    {
        const char* base;
        const char* password;
        const char* api;
        const char* live;
    };
    // The rows cover a plain host, a script at the end, a script between folders, and a last
    // segment that looks like a script but is expected to stay. In the third row
    // "//a/player_api.php/b/" shrinks to "/a/b", and the slash in the password becomes %2F so that
    // it can't split the path.
    const Case cases[] = {
        {"http://tv.example:8080", "pw", "http://tv.example:8080/player_api.php?username=u&password=pw&action=x",
         "http://tv.example:8080/live/u/pw/5.ts"},
        {"http://tv.example/panel/index.php", "pw", "http://tv.example/panel/player_api.php?username=u&password=pw&action=x",
         "http://tv.example/panel/live/u/pw/5.ts"},
        {"https://tv.example:8443//a/player_api.php/b/", "a/b?c#d e",
         "https://tv.example:8443/a/b/player_api.php?username=u&password=a%2Fb%3Fc%23d%20e&action=x",
         "https://tv.example:8443/a/b/live/u/a%2Fb%3Fc%23d%20e/5.ts"},
        {"http://tv.example/Panel.PHP/", "p&q=r+s", "http://tv.example/Panel.PHP/player_api.php?username=u&password=p%26q%3Dr%2Bs&action=x",
         "http://tv.example/Panel.PHP/live/u/p%26q%3Dr%2Bs/5.ts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const XtreamAddress address(QUrl(QString::fromUtf8(c.base)), u"u"_s, QString::fromUtf8(c.password));
        // FullyEncoded keeps the percent escapes in the text; the default form of toString would
        // decode some of them and hide an encoding mistake.
        EXPECT_EQ(address.api({{u"action"_s, u"x"_s}}).toString(QUrl::FullyEncoded), QString::fromUtf8(c.api));
        EXPECT_EQ(address.stream(u"live"_s, u"5.ts"_s).toString(QUrl::FullyEncoded), QString::fromUtf8(c.live));
    }
}

TEST(XtreamAddress, CatchUpStartIsLocalTimeAndDurationWholeMinutes)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Budapest");
    // The C library reads TZ again only when told to, so each change of the variable is followed
    // by tzset.
    tzset();
    const XtreamAddress address(QUrl(u"http://tv.example:80/"_s), u"u"_s, u"p"_s);
    // Budapest is one hour ahead of UTC in early March, so 19:30Z must come out as 20-30.
    const QDateTime start = QDateTime::fromString(u"2024-03-05T19:30:00Z"_s, Qt::ISODate);
    const QUrl url = address.timeshift(u"9"_s, start, 45min);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              u"http://tv.example:80/streaming/timeshift.php?username=u&password=p&stream=9&start=2024-03-05%3A20-30&duration=45"_s);
    EXPECT_EQ(QUrlQuery(url).queryItemValue(u"start"_s, QUrl::FullyDecoded), u"2024-03-05:20-30"_s);
    // Seconds are cut off, not rounded: 44 min 59 s gives 44.
    EXPECT_TRUE(address.timeshift(u"9"_s, start, 44min + 59s).toString().endsWith(u"&duration=44"_s));
    EXPECT_EQ(address.hostAndPort(), u"tv.example:80"_s);
    qputenv("TZ", zone);
    tzset();
}

#include "data/accountinfo.h"

// The zone a panel's clock runs in, from its sign-in answer's server_info.
TEST(XtreamAddress, PanelZoneFromServerInfo)
{
    struct Row
    {
        const char* name;
        std::optional<QString> timezone;
        std::optional<QString> timeNow;
        std::optional<qint64> timestampNow;
        std::optional<int> offsetAt; // seconds ahead of UTC on 5 March 2024
    };
    // 1709677800 is 2024-03-05 22:30:00 UTC. A clock text of 19:30:00 is therefore three hours
    // behind, and 04:00:40 on the next day is 5 h 30 min 40 s ahead, which must settle on 5 h 30
    // min. The London row's clock would give one hour, so an answer of 0 shows that the name was
    // used.
    const std::vector<Row> rows = {
        {"named zone", u"Asia/Tokyo"_s, std::nullopt, std::nullopt, 9 * 3600},
        {"named zone wins over the clock", u"Europe/London"_s, u"2024-03-05 23:30:00"_s, 1709677800, 0},
        // A real answer from 2018 with a zone this system may not know spelled differently.
        {"unknown name: clock text against epoch, read 2 s apart", u"Europe/Atlantis"_s,
         u"2018-08-25 21:47:00"_s, 1535230018, 3600},
        {"behind UTC", std::nullopt, u"2024-03-05 19:30:00"_s, 1709677800, -3 * 3600},
        {"half-hour zone", std::nullopt, u"2024-03-06 04:00:40"_s, 1709677800, 5 * 3600 + 1800},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"unreadable clock", std::nullopt, u"yesterday"_s, 1709677800, std::nullopt},
    };
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1709677800, Qt::UTC);
    for (const Row& row : rows) {
        AccountInfo account;
        account.serverTimezone = row.timezone;
        account.serverTimeNow = row.timeNow;
        account.serverTimestampNow = row.timestampNow;
        const std::optional<QTimeZone> zone = account.serverZone();
        // A missing zone becomes an empty optional, so the rows without a usable clock compare
        // empty with empty.
        EXPECT_EQ(zone ? std::optional<int>(zone->offsetFromUtc(at)) : std::nullopt, row.offsetAt) << row.name;
    }
}

TEST(XtreamAddress, CatchUpInThePanelsZoneInBothForms)
{
    const XtreamAddress address(QUrl(u"http://tv.example:8080/sub/"_s), u"u s"_s, u"p/w"_s);
    const QDateTime start = QDateTime::fromString(u"2024-03-05T22:30:00Z"_s, Qt::ISODate);
    const QTimeZone tokyo("Asia/Tokyo");
    // 22:30Z plus Tokyo's nine hours crosses midnight, so the date has to move along with the
    // hour.
    EXPECT_EQ(QUrlQuery(address.timeshift(u"9"_s, start, 45min, tokyo)).queryItemValue(u"start"_s, QUrl::FullyDecoded),
              u"2024-03-06:07-30"_s);
    // The path form puts the minutes before the start and leaves the colon unescaped, while the
    // query form writes it as %3A. The extra 30 seconds are dropped here too.
    EXPECT_EQ(address.timeshiftPath(u"9"_s, start, 45min + 30s, tokyo).toString(QUrl::FullyEncoded),
              u"http://tv.example:8080/sub/timeshift/u%20s/p%2Fw/45/2024-03-06:07-30/9.ts"_s);
}
