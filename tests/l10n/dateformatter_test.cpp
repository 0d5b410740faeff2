/*
 * Checks that DateFormatter turns a moment into local time and writes it by skeleton and language
 * code. The suite first sets the process's time zone to Berlin, because the expected hours and
 * even the day depend on it. The shared sample moment is given in UTC and falls on the next day
 * there.
 */
#include "l10n/dateformatter.h"

#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DateFormatterTest : public ::testing::Test
{
protected:
    // tzset() makes the C library take up the new TZ value. Both act on the whole process and are
    // not undone afterwards.
    static void SetUpTestSuite()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // 23:30 UTC on Friday 15 March 2024 is already Saturday the 16th in Berlin.
    const QDateTime lateFriday = QDateTime(QDate(2024, 3, 15), QTime(23, 30), Qt::UTC);
};

} // namespace

TEST_F(DateFormatterTest, writesEachSkeletonTheWayTheLanguageDoes)
{
    struct Row
    {
        const char* code;
        const char* skeleton;
        QString expected;
    };
    // Berlin is one hour ahead of UTC in March, so 23:30 on the 15th becomes 00:30 on the 16th.
    const Row rows[] = {
        {"en", "MMMEd", u"Sat, Mar 16"_s},  {"en", "Hm", u"00:30"_s},
        {"en", "yMMMd", u"Mar 16, 2024"_s}, {"de", "MMMEd", u"Sa., 16. März"_s},
        {"de", "Hm", u"00:30"_s},           {"de", "yMMMd", u"16. März 2024"_s},
        {"ar", "Hm", u"٠٠:٣٠"_s},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(
            DateFormatter::format(lateFriday, QString::fromUtf8(row.skeleton), QString::fromUtf8(row.code)),
            row.expected)
            << row.code << " " << row.skeleton;
    }
}

TEST_F(DateFormatterTest, arabicUsesArabicIndicDigits)
{
    for (const QString& skeleton : {u"MMMEd"_s, u"yMMMd"_s}) {
        const QString text = DateFormatter::format(lateFriday, skeleton, u"ar");
        SCOPED_TRACE(text.toStdString());
        // These are the Arabic-Indic digits for 16.
        EXPECT_TRUE(text.contains(u"١٦"_s));
        EXPECT_FALSE(text.contains(u"16"_s));
    }
}

TEST_F(DateFormatterTest, followsSummerTimeOfTheLocalZone)
{
    // In July Berlin is two hours ahead, so 12:00 UTC reads 14:00.
    const QDateTime noonUtc(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(DateFormatter::format(noonUtc, u"Hm", u"de"), u"14:00"_s);
    // The same instant is 21:00 in Tokyo; the result must still be 14:00, because the zone carried
    // by the value does not count.
    EXPECT_EQ(DateFormatter::format(noonUtc.toTimeZone(QTimeZone("Asia/Tokyo")), u"Hm", u"de"), u"14:00"_s);
}

TEST_F(DateFormatterTest, writesSerbianInLatinLetters)
{
    const QString text = DateFormatter::format(lateFriday, u"yMMMd", u"sr");
    SCOPED_TRACE(text.toStdString());
    // The Cyrillic "мар" has different code points and would not match.
    EXPECT_TRUE(text.contains(u"mar"_s));
}

TEST_F(DateFormatterTest, anInvalidDateGivesNoText)
{
    EXPECT_EQ(DateFormatter::format(QDateTime(), u"Hm", u"en"), QString());
}
