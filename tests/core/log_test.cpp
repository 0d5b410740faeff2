/*
 * Checks the shared logger behind log(): how many entries it keeps, its revision counter and
 * change signal, the text form of an entry, and the masking of secrets. All tests write to the
 * same logger, so the fixture empties it and drops the secrets before each one, and drops the
 * secrets again afterwards. Revisions are compared with a value read at the start of the test
 * because clearing counts as a revision too.
 */
#include "core/log.h"

#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log().clear();
        log().setSecrets({});
    }
    // Secrets left behind would go on masking text logged by later tests in the same process.
    void TearDown() override { log().setSecrets({}); }
};

TEST_F(LogTest, RingKeepsTheLast500AndCountsRevisions)
{
    const int start = log().revision();
    // One more than the ring holds: "1" is pushed out and "2" becomes the oldest. The revision
    // still rises by 501, since it counts changes and not stored entries.
    for (int i = 1; i <= 501; ++i)
        log().info(u"t"_s, QString::number(i));
    const auto entries = log().entries();
    ASSERT_EQ(entries.size(), 500);
    EXPECT_EQ(entries.first().message, u"2"_s);
    EXPECT_EQ(entries.last().message, u"501"_s);
    EXPECT_EQ(log().revision(), start + 501);
}

TEST_F(LogTest, ClearOnEmptyLogStillNotifies)
{
    QSignalSpy spy(&log(), &Logger::changed);
    const int before = log().revision();
    log().clear();
    EXPECT_EQ(log().revision(), before + 1);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(LogTest, ErrorEntryCarriesItsTextAsCause)
{
    // No separate cause is given here, so the message itself is repeated on the cause line.
    log().error(u"zone"_s, u"boom happened"_s, StackTrace::current());
    const LogEntry entry = log().entries().last();
    EXPECT_EQ(entry.level, LogLevel::error);
    EXPECT_EQ(entry.message, u"boom happened"_s);
    EXPECT_TRUE(entry.stackTrace.has_value());
    EXPECT_TRUE(entry.toText().endsWith(u"[ERROR] zone: boom happened\n  cause: boom happened"_s));
}

TEST_F(LogTest, TextFormShowsMillisecondsAndMicrosecondsWhenPresent)
{
    using namespace std::chrono;
    // The time is built as local time and the expected text shows the same wall clock, so the
    // check does not depend on the machine's zone.
    const QDateTime local(QDate(2024, 3, 5), QTime(20, 30, 1, 123));
    const auto atMs = system_clock::time_point(milliseconds(local.toMSecsSinceEpoch()));
    LogEntry entry{LogLevel::warn, u"store"_s, u"hello"_s, std::nullopt, std::nullopt, atMs};
    EXPECT_EQ(entry.toText(), u"2024-03-05T20:30:01.123 [WARN] store: hello"_s);
    // 45 microseconds after .123 reads .123045; with nothing below the millisecond only three
    // digits are written.
    entry.time = atMs + microseconds(45);
    EXPECT_EQ(entry.toText(), u"2024-03-05T20:30:01.123045 [WARN] store: hello"_s);
}

TEST_F(LogTest, SecretIsMaskedInMessagesAndErrorsInEveryForm)
{
    log().setSecrets({u"p@ss word/1"_s, u"t0ken"_s, {}});
    // The logged forms differ from the secret as it was set: a space may be encoded as %20 or as
    // +, and both have to be caught along with the plain text.
    log().warn(u"xtream"_s, u"GET http://h/player_api.php?username=u&password=p%40ss%20word%2F1 failed"_s);
    log().error(u"xtream"_s, u"refused for p@ss word/1 and p%40ss+word%2F1"_s);
    log().info(u"m3u"_s, u"GET http://h/get.php?token=t0ken"_s);
    for (const LogEntry& entry : log().entries()) {
        const QString text = entry.toText();
        EXPECT_FALSE(text.contains(u"p@ss"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"p%40ss"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"t0ken"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf16(Logger::mask))) << text.toStdString();
    }
    log().setSecrets({});
    // Masking is applied with the secrets in force when an entry is logged, so the same word now
    // passes unchanged.
    log().info(u"m3u"_s, u"t0ken"_s);
    EXPECT_EQ(log().entries().back().message, u"t0ken"_s);
}

TEST_F(LogTest, QtMessagesAreRoutedUnderTheToolkitTag)
{
    routeQtMessagesToLog();
    qWarning("a toolkit warning");
    qDebug("a toolkit debug line");
    const auto entries = log().entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].tag, u"qt"_s);
    EXPECT_EQ(entries[0].level, LogLevel::warn);
    EXPECT_EQ(entries[1].level, LogLevel::debug);
    // The message handler belongs to the whole process; nullptr puts Qt's default back so later
    // tests do not log through this route.
    qInstallMessageHandler(nullptr);
}
