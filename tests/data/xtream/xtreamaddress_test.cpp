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
        EXPECT_EQ(address.api({{u"action"_s, u"x"_s}}).toString(QUrl::FullyEncoded), QString::fromUtf8(c.api));
        EXPECT_EQ(address.stream(u"live"_s, u"5.ts"_s).toString(QUrl::FullyEncoded), QString::fromUtf8(c.live));
    }
}

TEST(XtreamAddress, CatchUpStartIsLocalTimeAndDurationWholeMinutes)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Budapest");
    tzset();
    const XtreamAddress address(QUrl(u"http://tv.example:80/"_s), u"u"_s, u"p"_s);
    const QDateTime start = QDateTime::fromString(u"2024-03-05T19:30:00Z"_s, Qt::ISODate);
    const QUrl url = address.timeshift(u"9"_s, start, 45min);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              u"http://tv.example:80/streaming/timeshift.php?username=u&password=p&stream=9&start=2024-03-05%3A20-30&duration=45"_s);
    EXPECT_EQ(QUrlQuery(url).queryItemValue(u"start"_s, QUrl::FullyDecoded), u"2024-03-05:20-30"_s);
    EXPECT_TRUE(address.timeshift(u"9"_s, start, 44min + 59s).toString().endsWith(u"&duration=44"_s));
    EXPECT_EQ(address.hostAndPort(), u"tv.example:80"_s);
    qputenv("TZ", zone);
    tzset();
}
