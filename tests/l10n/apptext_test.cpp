/*
 * Checks how interface texts are found and filled in: lookup in the chosen language, then English,
 * then the key itself, followed by the replacement of {placeholders}. It also covers the AppText
 * object, which holds a current language, signals a change of it and words failures. Tests that
 * read tables use the fixture, which points TextCatalog at a folder of small tables and back to
 * the built-in one; the fill tests need no table.
 */
#include "core/failures.h"
#include "core/log.h"
#include "l10n/apptext.h"
#include "l10n/textcatalog.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The code must be one AppLocale offers, because the result is dereferenced without a check.
AppLocale language(const char* code)
{
    return *AppLocale::byCode(QString::fromUtf8(code));
}

// Small tables: English, German with one key of its own missing, French as an empty file,
// Italian as a broken file, and no file for the other languages.
class AppTextTest : public ::testing::Test
{
protected:
    // The folder is set on TextCatalog itself and outlives the test, so TearDown must put the
    // built-in one back.
    void SetUp() override { TextCatalog::setFolder(QString::fromUtf8(L10N_FIXTURES)); }
    void TearDown() override { TextCatalog::setFolder(TextCatalog::builtInFolder()); }
};

} // namespace

TEST_F(AppTextTest, looksUpInTheLanguageThenEnglishThenShowsTheKey)
{
    struct Row
    {
        const char* language;
        const char* key;
        const char* expected;
    };
    const Row rows[] = {
        {"de", "common.cancel", "Abbrechen"}, {"de", "only.english", "Only in English"},
        {"de", "no.such.key", "no.such.key"}, {"de", "not.text", "not.text"},
        {"en", "common.cancel", "Cancel"},    {"en", "no.such.key", "no.such.key"},
        {"fr", "common.cancel", "Cancel"}, // empty file
        {"it", "common.cancel", "Cancel"}, // broken file
        {"ja", "common.cancel", "Cancel"}, // no file
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AppText::lookup(language(row.language), QString::fromUtf8(row.key)),
                  QString::fromUtf8(row.expected))
            << row.language << " " << row.key;
    }
}

TEST_F(AppTextTest, aBrokenTableIsReportedInTheLog)
{
    // Emptying the log ties the single entry asserted below to this lookup. The test counts on the
    // table being read here, even if an earlier test in the same run has already looked up
    // Italian.
    log().clear();
    AppText::lookup(language("it"), u"common.cancel"_s);
    const auto entries = log().entries();
    // Also guards the front() calls below, which need an entry.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front().level, LogLevel::warn);
    EXPECT_EQ(entries.front().tag, u"l10n"_s);
    EXPECT_TRUE(entries.front().message.contains(u"it.json"_s));
}

// Values are applied one after another, each to the whole text as it then stands. With a={b}
// followed by b=x, "{a}" becomes "{b}" and then "x". With b first, its pass finds nothing, and the
// "{b}" brought in by a stays.
TEST(AppTextFill, replacesPlaceholdersInOrder)
{
    struct Row
    {
        const char* name;
        QString text;
        // The order of the pairs matters, so two rows with the same pairs can expect different
        // texts.
        TextValues values;
        QString expected;
    };
    const Row rows[] = {
        {"one value",
         u"The server reported an error ({status})."_s,
         {{u"status"_s, u"503"_s}},
         u"The server reported an error (503)."_s},
        {"no values keep the braces", u"{date} (in {days} days)"_s, {}, u"{date} (in {days} days)"_s},
        {"a placeholder without a value stays",
         u"{date} (in {days} days)"_s,
         {{u"date"_s, u"1 May"_s}},
         u"1 May (in {days} days)"_s},
        {"every occurrence", u"{a} and {a}"_s, {{u"a"_s, u"x"_s}}, u"x and x"_s},
        {"a value that is not a placeholder", u"{a}"_s, {{u"b"_s, u"x"_s}}, u"{a}"_s},
        {"an earlier value brings a later placeholder",
         u"{a}"_s,
         {{u"a"_s, u"{b}"_s}, {u"b"_s, u"x"_s}},
         u"x"_s},
        {"a later value is not revisited", u"{a}"_s, {{u"b"_s, u"x"_s}, {u"a"_s, u"{b}"_s}}, u"{b}"_s},
        {"a value with braces of its own stays literal",
         u"Play {label}"_s,
         {{u"label"_s, u"{x}"_s}},
         u"Play {x}"_s},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AppText::fill(row.text, row.values), row.expected) << row.name;
}

TEST_F(AppTextTest, qmlValuesAreAppliedInOrderOfTheirNames)
{
    AppText text(language("de"));
    // The value is a number here, and t() has to turn 503 into text itself.
    EXPECT_EQ(text.t(u"failure.server.body"_s, {{u"status"_s, 503}}),
              u"Der Server meldete einen Fehler (503)."_s);
    EXPECT_EQ(text.t(u"failure.server.body"_s), u"Der Server meldete einen Fehler ({status})."_s);
    // "a" is applied before "b" whatever order the JavaScript object was written in (an unknown
    // key is its own text, so "{a}" is the text here).
    EXPECT_EQ(text.t(u"{a}"_s, {{u"b"_s, u"x"_s}, {u"a"_s, u"{b}"_s}}), u"x"_s);
}

TEST_F(AppTextTest, announcesOnlyARealChangeOfLanguage)
{
    AppText text(language("en"));
    // The spy counts from its creation on and is not reset, so the counts below are running
    // totals: 0, 1, 2.
    QSignalSpy changed(&text, &AppText::localeChanged);
    // Setting the language already in use must stay silent.
    text.setLocale(language("en"));
    EXPECT_EQ(changed.count(), 0);
    text.setLocale(language("de"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(text.code(), u"de"_s);
    EXPECT_EQ(text.text(u"common.cancel"_s), u"Abbrechen"_s);
    text.setLocale(language("he"));
    EXPECT_EQ(changed.count(), 2);
    // Hebrew has no table in the fixture folder; the direction comes from the language, not from
    // its texts.
    EXPECT_TRUE(text.isRightToLeft());
}

TEST_F(AppTextTest, putsAFailureIntoWords)
{
    AppText text(language("de"));
    EXPECT_EQ(text.failureBody(Failures::server(503)), u"Der Server meldete einen Fehler (503)."_s);
    // The object is German but the expected title is English, as the fallback gives for a key
    // without a German text.
    EXPECT_EQ(text.failureTitle(FailureKind::network), u"No connection"_s);
    // A provider's own refusal has no key and reads the same in every language.
    EXPECT_EQ(text.failureBody(Failures::auth(u"Account disabled"_s)), u"Account disabled"_s);
}
