/*
 * Checks three parts of the playback logic on plain values, with no engine, panel or real clock:
 * sorting engine error texts into failures, reading and wording the playback statistics, and
 * deciding when a resumed film needs another seek. The first two are driven by tables whose rows
 * run under SCOPED_TRACE, so a failed expectation names its row. The resume tests send made-up
 * position reports through a small driver that keeps the time and collects the seeks asked for.
 */
#include "player/playbackfailures.h"
#include "player/playbackstats.h"
#include "player/resumecheck.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

TEST(PlaybackFailures, engineTextsAreClassifiedByTheirFirstMatchingWords)
{
    struct Row
    {
        const char* text;
        const char* key;
    };
    // Each key is the last part of "failure.playback.<key>". The mixed spellings UNAUTHORIZED and
    // Timeout show that letter case does not matter, and "Connection refused" must end as
    // unreachable although it contains the word refused. An empty text still gives a failure, the
    // generic one.
    const Row rows[] = {
        {"loading failed: http: HTTP error 401 Unauthorized", "refused"},
        {"HTTP error 403 Forbidden", "refused"},
        {"Server returned UNAUTHORIZED", "refused"},
        {"HTTP error 403 after the connection timed out", "refused"}, // first rule wins
        {"loading failed: http: HTTP error 404 Not Found", "gone"},
        {"tcp: Connection timed out", "timeout"},
        {"read Timeout", "timeout"},
        {"tcp: Connection refused", "unreachable"},
        {"Network is unreachable", "unreachable"},
        {"unrecognized file format: Failed to recognize file format.", "format"},
        {"demuxer error", "format"},
        {"no codec for this stream", "format"},
        {"loading failed", "generic"},
        {"", "generic"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const Failure failure = PlaybackFailures::fromEngineText(QString::fromUtf8(row.text));
        EXPECT_EQ(failure.kind(), FailureKind::playback);
        EXPECT_EQ(failure.messageKey(), u"failure.playback."_s + QString::fromUtf8(row.key));
        EXPECT_EQ(failure.cause(), QString::fromUtf8(row.text));
    }
    // The bare digits are enough to pick the rule, without the words HTTP error around them.
    EXPECT_EQ(
        PlaybackFailures::fromEngineText(u"403"_s).message(),
        u"The server refused this stream. The subscription may have expired, or too many devices may be "
        u"connected."_s);
    EXPECT_EQ(PlaybackFailures::fromEngineText(u"?"_s).message(), u"This stream could not be played."_s);

    const Failure lost = PlaybackFailures::lost(u"the stream stopped advancing"_s);
    EXPECT_EQ(lost.messageKey(), u"failure.playback.lost"_s);
    EXPECT_EQ(lost.cause(), u"the stream stopped advancing"_s);
    EXPECT_TRUE(
        lost.message().startsWith(u"Lost the connection to this stream and could not get it back."_s));
}

TEST(PlaybackStats, readingsAreLabelledAndWrittenForTheLog)
{
    struct Row
    {
        const char* name;
        PlaybackStats stats;
        QString text;
        bool struggling;
    };
    // The texts are, in order, decoder, codec, width, height, frame rate and dropped frames. A
    // decoder of "no" or an empty one reads as software, 59.94 is written as 60fps, and a size
    // with one side missing is written as unknown. One known side is enough to count as struggling
    // in software: 1440 high in the third row, 4096 wide in the fourth.
    const Row rows[] = {
        {"hardware 1080p",
         PlaybackStats::fromTexts(u"d3d11va"_s, u"h264"_s, u"1920"_s, u"1080"_s, u"25.000"_s, u"0"_s),
         u"h264 1920x1080 @ 25fps - d3d11va (hardware)"_s, false},
        {"software 1440p with drops",
         PlaybackStats::fromTexts(u"no"_s, u"hevc"_s, u"2560"_s, u"1440"_s, u"59.94"_s, u"12"_s),
         u"hevc 2560x1440 @ 60fps - software, 12 dropped"_s, true},
        {"software, only a tall picture known",
         PlaybackStats::fromTexts(QString(), QString(), QString(), u"1440"_s, QString(), QString()),
         u"? unknown - software"_s, true},
        {"width without height",
         PlaybackStats::fromTexts(u"no"_s, u"h264"_s, u"4096"_s, u"tall"_s, u""_s, u"x"_s),
         u"h264 unknown - software"_s, true},
        {"4K in hardware",
         PlaybackStats::fromTexts(u"vaapi"_s, u"hevc"_s, u"3840"_s, u"2160"_s, u"50"_s, QString()),
         u"hevc 3840x2160 @ 50fps - vaapi (hardware)"_s, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.stats.toText(), row.text);
        EXPECT_EQ(row.stats.isStruggling(), row.struggling);
    }
    // Index 3 is the "width without height" row, so this depends on the order of the table. Texts
    // that are empty or not numbers become nullopt, not 0, and do not spoil the width that could
    // be read.
    const PlaybackStats partial = rows[3].stats;
    EXPECT_EQ(partial.width, 4096);
    EXPECT_EQ(partial.height, std::nullopt);
    EXPECT_EQ(partial.fps, std::nullopt);
    EXPECT_EQ(partial.droppedFrames, std::nullopt);
}

// Drives a resume check the way position reports do, on a clock the test moves.
struct ResumeDriver
{
    ResumeCheck check;
    ResumeCheck::Clock::time_point now{};
    QList<qint64> seeks;

    // Moves the clock before asking, so `later` is the time since the previous report. Positions
    // and durations are in milliseconds, and a seek is recorded only when the check returns a
    // target.
    void report(qint64 position, qint64 duration, std::chrono::milliseconds later)
    {
        now += later;
        if (const auto target = check.check(position, duration, now))
            seeks.append(*target);
    }
};

TEST(ResumeCheck, seeksUntilNearTheTargetAtMostSixTimesAndNeverTooOften)
{
    // An engine that ignores every seek: reports every 100 ms for five seconds.
    ResumeDriver stuck{ResumeCheck(120s, 800ms)};
    stuck.report(0, 0, 0ms); // no duration yet: wait
    EXPECT_TRUE(stuck.seeks.isEmpty());
    // The first seek comes at 100 ms and the others 800 ms apart, the sixth at 4100 ms. A seventh
    // would be due at 4900 ms, still inside the loop, so it is the limit of six that stops them
    // and not the end of the reports.
    for (int i = 0; i < 50; ++i)
        stuck.report(100, 3600000, 100ms);
    EXPECT_EQ(stuck.seeks, QList<qint64>(6, 120000));
    EXPECT_TRUE(stuck.check.isDone());

    // The engine started at the target: one seek confirms it, and the next report finishes.
    ResumeDriver honoured{ResumeCheck(120s, 800ms)};
    honoured.report(120000, 3600000, 0ms);
    honoured.report(120200, 3600000, 200ms);
    EXPECT_EQ(honoured.seeks, QList<qint64>{120000});
    EXPECT_TRUE(honoured.check.isDone());

    // Within ten seconds before the target counts as arrived; the tries are 0.8 s apart.
    ResumeDriver slow{ResumeCheck(120s, 800ms)};
    slow.report(0, 3600000, 0ms);
    // 799 ms after the first seek is one too early; the next report makes it 800 and brings the
    // second seek. 110000 is exactly ten seconds before the target, the edge that still counts as
    // arrived.
    slow.report(0, 3600000, 799ms);
    slow.report(0, 3600000, 1ms);
    slow.report(110000, 3600000, 100ms);
    EXPECT_EQ(slow.seeks, (QList<qint64>{120000, 120000}));
    EXPECT_TRUE(slow.check.isDone());
}

TEST(ResumeCheck, aTargetNearTheEndOrNoneAtAllNeedsNoSeek)
{
    // 40 minutes into a 40:05 film: inside the last ten seconds.
    ResumeDriver nearEnd{ResumeCheck(2400s, 800ms)};
    // 2405000 - 2400000 leaves 5000 ms to play, so the very first report finishes the check.
    nearEnd.report(2400000, 2405000, 0ms);
    EXPECT_TRUE(nearEnd.seeks.isEmpty());
    EXPECT_TRUE(nearEnd.check.isDone());

    ResumeDriver none{ResumeCheck(std::nullopt, 800ms)};
    none.report(0, 60000, 0ms);
    EXPECT_TRUE(none.seeks.isEmpty());
    EXPECT_TRUE(none.check.isDone());
}

} // namespace
