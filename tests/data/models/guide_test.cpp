/*
 * Checks programme entries and the channel guide built from them. Provider JSON is read by
 * fromJson, which decodes and validates, while the cache form is written by toJson and read back
 * by fromCache without decoding again. Lists of programmes pass through ChannelGuide::normalised,
 * which sorts and thins them, before now() looks one up. Answers that depend on the current time
 * read a clock that the tests pin, so the results do not depend on when they run.
 */
#include "data/models/channelguide.h"
#include "data/models/clock.h"
#include "data/models/programme.h"
#include "jsonfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fixes the day and uses UTC, so that times in the tests can be written as HH:mm and do not depend
// on the machine's zone. Both ends of an entry therefore lie on the same day.
QDateTime at(const QString& hhmm)
{
    return QDateTime(QDate(2025, 3, 3), QTime::fromString(hhmm, u"HH:mm"_s), Qt::UTC);
}

Programme entry(const QString& from, const QString& to, const QString& title = u"Show"_s)
{
    Programme programme;
    programme.channelId = u"c"_s;
    programme.title = title;
    programme.start = at(from);
    programme.end = at(to);
    return programme;
}

// The stream id stands in as channel id when the element names no channel, which is why cases
// below expect 77.
std::optional<Programme> providerEntry(const std::string& text, const QString& streamId = u"77"_s)
{
    return Programme::fromJson(JsonFixture(text).json(), streamId);
}

// Writes each programme as "from-to" in guide order, so one list comparison covers order, count
// and times. Titles are not part of it.
QStringList spans(const ChannelGuide& guide)
{
    QStringList out;
    for (const auto& p : guide.programmes())
        out << p.start.toUTC().toString(u"HH:mm"_s) + u"-"_s + p.end.toUTC().toString(u"HH:mm"_s);
    return out;
}

} // namespace

TEST(Programmes, ProviderEntries)
{
    // The sample answer: base64 texts, start as a date text, end as an epoch text.
    auto decoded = providerEntry(R"({"title":"ZmFrZSBwcm9ncmFtbWU=","start":"2025-03-03 13:57:02","end":"1741012393",
        "description":"ZmFrZSBkZXNjcmlwdGlvbg==","channel_id":"C679.262.ersatztv.org","has_archive":"1"})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->title, u"fake programme"_s);
    EXPECT_EQ(decoded->description, u"fake description"_s);
    EXPECT_EQ(decoded->channelId, u"C679.262.ersatztv.org"_s);
    // The date text is read as UTC: 13:57:02 is 50222 seconds into the day that starts at
    // 1740960000, which gives 1741010222.
    EXPECT_EQ(decoded->start.toSecsSinceEpoch(), 1741010222);
    EXPECT_EQ(decoded->end.toSecsSinceEpoch(), 1741012393);
    EXPECT_TRUE(decoded->hasArchive);

    // An unset title means that the element must be rejected. A programme needs a readable start
    // and an end later than it; a missing title is no reason to reject and becomes "No title".
    struct Case
    {
        const char* name;
        std::string element;
        std::optional<QString> title;
        QString channelId;
    };
    const Case cases[] = {
        {"no title", R"({"start_timestamp":100000000,"stop_timestamp":100000060})", u"No title"_s, u"77"_s},
        {"plain title, epg channel id", R"({"title":"News","epg_channel_id":"e","start":1e9,"stop":"1000000060"})",
         u"News"_s, u"e"_s},
        {"end equals start", R"({"title":"x","start":"1000000000","end":"1000000000"})", std::nullopt, {}},
        {"end before start", R"({"title":"x","start":"1000000060","end":"1000000000"})", std::nullopt, {}},
        {"no end", R"({"title":"x","start":"1000000000"})", std::nullopt, {}},
        {"unreadable start", R"({"title":"x","start":"soon","end":"1000000000"})", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        auto programme = providerEntry(c.element);
        // Both sides are compared as present or absent first, so the block below runs only when
        // there is a programme and one was expected.
        EXPECT_EQ(programme.has_value(), c.title.has_value()) << c.name;
        if (programme && c.title) {
            EXPECT_EQ(programme->title, *c.title) << c.name;
            EXPECT_EQ(programme->channelId, c.channelId) << c.name;
        }
    }
}

TEST(Programmes, CacheFormKeepsEverythingExactly)
{
    auto programme = providerEntry(R"({"title":"ICBOZXdzIA==","start":"1741010222","end":"1741012393"})");
    ASSERT_TRUE(programme);
    // The spaces around the decoded title are kept, not trimmed.
    EXPECT_EQ(programme->title, u"  News "_s);
    const auto json = programme->toJson();
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"channel_id", "title", "start_ms", "end_ms", "description",
                                                      "has_archive"}));
    // The cache holds milliseconds, so the 1741010222 seconds sent by the provider are stored
    // multiplied by 1000.
    EXPECT_EQ(json.at("start_ms").as_int64(), 1'741'010'222'000);
    EXPECT_EQ(throughCompactForm(*programme, Programme::fromCache), programme);

    // A cached title that happens to look like base64 is not decoded a second time.
    Programme literal = entry(u"10:00"_s, u"11:00"_s, u"Zm9v"_s);
    EXPECT_EQ(throughCompactForm(literal, Programme::fromCache)->title, u"Zm9v"_s);
    // The cache reader applies the same rule as the provider reader: an end equal to the start is
    // rejected.
    EXPECT_FALSE(Programme::fromCache(JsonFixture(R"({"title":"x","start_ms":5,"end_ms":5})").json()));
}

// A programme is live from its start up to but not including its end, and finished only after the
// end. At exactly 11:00 it is therefore neither, with progress already 1. Progress is held between
// 0 and 1 outside the programme; 15 of 60 minutes gives 0.25.
TEST(Programmes, TimeDependentAnswers)
{
    const Programme show = entry(u"10:00"_s, u"11:00"_s);
    struct Case
    {
        QString now;
        double progress;
        bool live;
        bool finished;
    };
    const Case cases[] = {
        {u"09:00"_s, 0.0, false, false},
        {u"10:00"_s, 0.0, true, false},
        {u"10:15"_s, 0.25, true, false},
        {u"11:00"_s, 1.0, false, false},
        {u"12:00"_s, 1.0, false, true},
    };
    for (const auto& c : cases) {
        // The calls below pass no time, so they take it from this pinned clock.
        Clock::Pinned pinned(at(c.now));
        EXPECT_DOUBLE_EQ(show.progress(), c.progress) << c.now.toStdString();
        EXPECT_EQ(show.isLive(), c.live) << c.now.toStdString();
        EXPECT_EQ(show.isFinished(), c.finished) << c.now.toStdString();
    }
    EXPECT_EQ(show.duration(), std::chrono::hours(1));

    Programme blink = show;
    blink.end = blink.start.addMSecs(900);
    // For a programme shorter than one second progress stays 0, even 500 ms into its 900 ms. The
    // moment is passed in here, so no clock is pinned.
    EXPECT_EQ(blink.progress(blink.start.addMSecs(500)), 0.0);
}

// Entries are ordered by start, and one is dropped if it repeats the start and title of the last
// kept entry or lies wholly inside it. An entry that runs past that end stays, so kept programmes
// may overlap. In the last case 11:00-11:30 begins where the dropped 10:30-11:00 ends, but it goes
// too because the comparison is with 10:00-12:00.
TEST(ChannelGuides, Normalisation)
{
    struct Case
    {
        const char* name;
        QList<Programme> input;
        QStringList kept;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"same start and title collapse", {entry(u"10:00"_s, u"11:00"_s), entry(u"10:00"_s, u"11:00"_s)},
         {u"10:00-11:00"_s}},
        {"same start, other title, inside",
         {entry(u"10:00"_s, u"11:00"_s, u"A"_s), entry(u"10:00"_s, u"10:30"_s, u"B"_s)},
         {u"10:00-11:00"_s}},
        {"inside is dropped", {entry(u"10:00"_s, u"11:00"_s), entry(u"10:15"_s, u"10:45"_s, u"Other"_s)},
         {u"10:00-11:00"_s}},
        {"overlapping past the end stays", {entry(u"10:30"_s, u"11:30"_s, u"B"_s), entry(u"10:00"_s, u"11:00"_s)},
         {u"10:00-11:00"_s, u"10:30-11:30"_s}},
        {"sorted by start",
         {entry(u"12:00"_s, u"13:00"_s), entry(u"10:00"_s, u"11:00"_s), entry(u"11:00"_s, u"12:00"_s)},
         {u"10:00-11:00"_s, u"11:00-12:00"_s, u"12:00-13:00"_s}},
        {"compared with the last kept, not the last seen",
         {entry(u"10:00"_s, u"12:00"_s, u"Long"_s), entry(u"10:30"_s, u"11:00"_s), entry(u"11:00"_s, u"11:30"_s)},
         {u"10:00-12:00"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spans(ChannelGuide::normalised(c.input)), c.kept) << c.name;
    EXPECT_TRUE(ChannelGuide::empty().isEmpty());
}

// At a shared boundary the later programme wins: 11:00 ends First and begins Second. Once the last
// one has ended, or in an empty guide, there is nothing to return.
TEST(ChannelGuides, NowIsTheEntryOnTheAir)
{
    const auto guide = ChannelGuide::normalised({entry(u"10:00"_s, u"11:00"_s, u"First"_s),
                                                 entry(u"11:00"_s, u"12:00"_s, u"Second"_s)});
    Clock::Pinned pinned(at(u"10:59"_s));
    EXPECT_EQ(guide.now()->title, u"First"_s);
    pinned.set(at(u"11:00"_s));
    EXPECT_EQ(guide.now()->title, u"Second"_s);
    pinned.set(at(u"12:00"_s));
    EXPECT_FALSE(guide.now());
    EXPECT_FALSE(ChannelGuide::empty().now());
}
