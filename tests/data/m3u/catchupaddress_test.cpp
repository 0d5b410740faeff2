/*
 * Checks how the address of a past programme is built from a channel's catch-up form, its optional
 * template and the programme's start and length. Each row pairs a channel with the exact address
 * expected for one fixed programme, or with nothing when no address can be made. The whole table
 * is run under two device time zones, because the results must be in UTC wherever the device is.
 */
#include "data/m3u/catchupaddress.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One programme for every row: 23:30 to 01:00 in a zone one hour ahead of UTC, so 22:30 on 5 March
// to 00:00 on 6 March in UTC; "now" is 10:00 UTC on 6 March.
// start 1709677800, end 1709683200, now 1709719200, now − start 41400 s, length 5400 s.
const QDateTime start = QDateTime::fromString(u"2024-03-05T23:30:00+01:00"_s, Qt::ISODate);
// Passed in as an argument instead of being read from the clock, which keeps {lutc}, {timestamp}
// and {offset} the same on every run.
const QDateTime now = QDateTime::fromString(u"2024-03-06T10:00:00Z"_s, Qt::ISODate);
constexpr std::chrono::seconds length = 90min;

// A source left out means the channel has no template of its own, which for some forms decides
// whether an address can be built at all.
Channel channel(const QString& url, CatchupForm form, std::optional<QString> source = std::nullopt)
{
    Channel c;
    c.streamId = url;
    c.name = u"C"_s;
    c.url = url;
    c.catchup = form;
    c.catchupSource = std::move(source);
    return c;
}

} // namespace

TEST(CatchupAddress, TemplatesForAFixedProgramme)
{
    // An empty expected value means build() must decline, not return the live address.
    struct Row
    {
        const char* name;
        Channel channel;
        std::optional<QString> expected;
    };
    // Divided placeholders use whole units: {duration:60} is 5400 / 60 = 90 and {offset:60} is
    // 41400 / 60 = 690. A divisor of 0, an unknown name or a missing closing brace leaves the text
    // as written. Append adds its source to the live address; shift joins with ? or & depending on
    // whether a query exists. The xc form moves user, password and id into a timeshift path with
    // the length in minutes, and a source of its own takes precedence. Replace without a source
    // gives nothing, and so does the form none even with one.
    const std::vector<Row> rows = {
        {"default with epoch placeholders",
         channel(u"http://h/live.m3u8"_s, CatchupForm::replace,
                 u"http://h/archive.m3u8?utc={utc}&end={utcend}&lutc={lutc}&d={duration}&o={offset}"_s),
         u"http://h/archive.m3u8?utc=1709677800&end=1709683200&lutc=1709719200&d=5400&o=41400"_s},
        {"dollar forms and timestamp",
         channel(u"http://h/live.m3u8"_s, CatchupForm::replace,
                 u"http://h/a?s=${start}&e=${end}&t=${timestamp}&n={timestamp}&s2={start}&e2={end}"_s),
         u"http://h/a?s=1709677800&e=1709683200&t=1709719200&n=1709719200&s2=1709677800&e2=1709683200"_s},
        {"calendar parts in UTC, end on the next day",
         channel(u"http://h/live.m3u8"_s, CatchupForm::replace,
                 u"http://h/{Y}/{m}/{d}/{H}-{M}-{S}/to/{utcend:Ymd-HMS}.ts"_s),
         u"http://h/2024/03/05/22-30-00/to/20240306-000000.ts"_s},
        {"formatted starts and divided lengths",
         channel(u"http://h/live.m3u8"_s, CatchupForm::replace,
                 u"http://h/x?from={utc:Y-m-dTH:M:S}&${start:YmdHM}&min={duration:60}&back={offset:60}"_s),
         u"http://h/x?from=2024-03-05T22:30:00&202403052230&min=90&back=690"_s},
        {"unknown placeholders stay",
         channel(u"http://h/live.m3u8"_s, CatchupForm::replace, u"http://h/x?{channel}&{duration:0}&{utc"_s),
         u"http://h/x?{channel}&{duration:0}&{utc"_s},
        {"append", channel(u"http://h/live/index.m3u8?token=1"_s, CatchupForm::append, u"&utc={utc}&lutc={lutc}"_s),
         u"http://h/live/index.m3u8?token=1&utc=1709677800&lutc=1709719200"_s},
        {"shift without a query", channel(u"http://h/ch1/mono.m3u8"_s, CatchupForm::shift),
         u"http://h/ch1/mono.m3u8?utc=1709677800&lutc=1709719200"_s},
        {"shift with a query", channel(u"http://h/ch1/mono.m3u8?token=abc"_s, CatchupForm::shift),
         u"http://h/ch1/mono.m3u8?token=abc&utc=1709677800&lutc=1709719200"_s},
        {"flussonic hls", channel(u"http://fs.example:8080/ch1/index.m3u8?token=abc"_s, CatchupForm::flussonic),
         u"http://fs.example:8080/ch1/index-1709677800-5400.m3u8?token=abc"_s},
        {"flussonic mpegts", channel(u"http://fs.example/ch1/mpegts"_s, CatchupForm::flussonic),
         u"http://fs.example/ch1/timeshift_abs-1709677800.ts"_s},
        {"flussonic of another path", channel(u"http://fs.example/ch1/video.mp4"_s, CatchupForm::flussonic),
         std::nullopt},
        {"xc", channel(u"http://xc.example:8080/live/user/pass/1234.m3u8"_s, CatchupForm::xc),
         u"http://xc.example:8080/timeshift/user/pass/90/2024-03-05:22-30/1234.ts"_s},
        {"xc without the live folder", channel(u"http://xc.example:8080/user/pass/1234"_s, CatchupForm::xc),
         u"http://xc.example:8080/timeshift/user/pass/90/2024-03-05:22-30/1234.ts"_s},
        {"xc with its own source", channel(u"http://xc.example/user/pass/1"_s, CatchupForm::xc, u"http://a/{utc}"_s),
         u"http://a/1709677800"_s},
        {"default without a source", channel(u"http://h/live.m3u8"_s, CatchupForm::replace), std::nullopt},
        {"no form", channel(u"http://h/live.m3u8"_s, CatchupForm::none, u"http://a/{utc}"_s), std::nullopt},
    };
    // The device's own zone must not matter.
    const QByteArray zone = qgetenv("TZ");
    // One zone lies behind UTC and the other ahead by a half-hour offset. The start, 22:30 UTC on
    // 5 March, is 17:30 in New York but 04:00 on 6 March in Kolkata, so any use of local time
    // would change the hour, and in Kolkata the date as well.
    for (const char* deviceZone : {"America/New_York", "Asia/Kolkata"}) {
        qputenv("TZ", deviceZone);
        // Changing the variable is not enough by itself; tzset() makes the C library read it
        // again.
        tzset();
        for (const Row& row : rows)
            EXPECT_EQ(CatchupAddress::build(row.channel, start, length, now), row.expected)
                << row.name << " in " << deviceZone;
    }
    // The environment is shared by the whole process, so the zone is put back for the tests that
    // follow.
    qputenv("TZ", zone);
    tzset();
}
