/*
 * Checks the functions that turn a position, a running time, a rating and genres into display
 * text, and the choice of the episode to offer next. Tables pair inputs with expected results. The
 * choice of episode takes a lookup function for resume points, so the tests supply watched
 * fractions directly and need no stored data.
 */
#include "features/detail/detailfacts.h"
#include "features/detail/nextup.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

TEST(DetailFacts, ResumeStampHasHoursOnlyFromOneHourOn)
{
    // Minutes and seconds are padded to two digits, hours are not. Milliseconds are cut and not
    // rounded: 61.999 s gives 01:01.
    const struct
    {
        const char* name;
        std::chrono::milliseconds position;
        QString stamp;
    } cases[] = {
        {"59 minutes 5 seconds", 59min + 5s, u"59:05"_s},
        {"1 hour 2 minutes 3 seconds", 1h + 2min + 3s, u"1:02:03"_s},
        {"just past a minute, milliseconds cut", 61s + 999ms, u"01:01"_s},
        {"exactly an hour", 1h, u"1:00:00"_s},
        {"ten hours are not padded", 10h + 5s, u"10:00:05"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetailFacts::stamp(c.position), c.stamp) << c.name;
}

TEST(DetailFacts, RunningTimeInHoursAndMinutes)
{
    // Seconds are cut to whole minutes, and zero minutes after an hour are dropped: 7259 s is 2 h
    // 0 min 59 s and gives 2h, while 59 s gives 0m. Zero, negative and absent lengths give no
    // text.
    const struct
    {
        std::optional<qint64> seconds;
        std::optional<QString> text;
    } cases[] = {
        {3600, u"1h"_s},     {5400, u"1h 30m"_s},  {59, u"0m"_s},         {0, std::nullopt},
        {std::nullopt, std::nullopt}, {-60, std::nullopt}, {2700, u"45m"_s}, {7259, u"2h"_s},
    };
    // The -1 only labels an absent length in the failure message.
    for (const auto& c : cases)
        EXPECT_EQ(DetailFacts::runtime(c.seconds), c.text) << (c.seconds ? *c.seconds : -1);
}

TEST(DetailFacts, RatingAndGenres)
{
    // Rounded to one decimal, so 7.46 becomes 7.5. A rating of zero is treated like none.
    EXPECT_EQ(DetailFacts::rating(7.46), u"★ 7.5"_s);
    EXPECT_EQ(DetailFacts::rating(0.0), std::nullopt);
    EXPECT_EQ(DetailFacts::rating(std::nullopt), std::nullopt);
    // Of the first three, a blank genre gets no chip; the fourth is never shown.
    EXPECT_EQ(DetailFacts::genres({u"Drama"_s, u"  "_s, u" War "_s, u"Comedy"_s}), (QStringList{u"Drama"_s, u"War"_s}));
}

Episode episode(const QString& id, qint64 season, qint64 number)
{
    Episode e;
    e.id = id;
    e.season = season;
    e.episodeNum = number;
    return e;
}

ResumePoint pointAt(const QString& id, double fraction)
{
    ResumePoint p;
    p.id = id;
    p.duration = 100000s;
    // The duration is 100000000 ms, so a fraction of 0.5 becomes 50000000 ms. The long duration
    // keeps 0.949 and 0.95 clearly apart in whole milliseconds.
    p.position = std::chrono::milliseconds(qint64(fraction * 100000000));
    return p;
}

// Seasons 2, 0, 1 as an answer may list them: specials first once sorted.
SeriesDetail threeSeasons()
{
    SeriesDetail d;
    d.episodes = {Season{2, {episode(u"21"_s, 2, 1)}},
                  Season{0, {episode(u"01"_s, 0, 1), episode(u"02"_s, 0, 2)}},
                  Season{1, {episode(u"11"_s, 1, 1), episode(u"12"_s, 1, 2)}}};
    return d;
}

TEST(NextUp, FirstEpisodeNotWatchedToTheEnd)
{
    // Episodes are tried by season number, 01, 02, 11, 12, 21, although the list starts with
    // season 2. Reaching 95 % finishes an episode, and once all are finished the choice starts
    // over at 01.
    const struct
    {
        const char* name;
        QMap<QString, double> watched;
        std::optional<QString> next;
    } cases[] = {
        {"nothing watched: the first special", {}, u"01"_s},
        {"a special at exactly 95 % is finished", {{u"01"_s, 0.95}}, u"02"_s},
        {"one half watched is next", {{u"01"_s, 0.99}, {u"02"_s, 0.5}}, u"02"_s},
        {"just under 95 % is still next", {{u"01"_s, 0.949}}, u"01"_s},
        {"specials done: season 1", {{u"01"_s, 1.0}, {u"02"_s, 0.96}}, u"11"_s},
        {"all finished: the very first again",
         {{u"01"_s, 1}, {u"02"_s, 1}, {u"11"_s, 1}, {u"12"_s, 1}, {u"21"_s, 0.97}},
         u"01"_s},
    };
    const SeriesDetail detail = threeSeasons();
    for (const auto& c : cases) {
        // An episode without a point counts as not watched, so it can be the next one.
        const auto next = NextUp::of(detail, [&](const QString& id) -> std::optional<ResumePoint> {
            if (!c.watched.contains(id))
                return std::nullopt;
            return pointAt(id, c.watched.value(id));
        });
        ASSERT_TRUE(next.has_value()) << c.name;
        EXPECT_EQ(next->id, *c.next) << c.name;
    }
    // Without episodes there is nothing to start over with, so the result is empty.
    EXPECT_FALSE(NextUp::of(SeriesDetail{}, [](const QString&) { return std::nullopt; }).has_value());
}

} // namespace
