/*
 * Checks the table of languages AppLocale offers and the three ways of picking one from it: by
 * exact code, by a system language tag and by a QLocale. The exact lookup may find nothing, while
 * the other two fall back to English. The table's order is part of what is tested, since the
 * expected lists are compared element by element.
 */
#include "l10n/applocale.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AppLocale, offersTheFortyLanguagesInSettingsOrder)
{
    // A language added to the table must be added here at the same position.
    const QStringList expected = {
        u"en"_s, u"hu"_s, u"de"_s, u"sk"_s, u"cs"_s, u"pl"_s, u"ro"_s, u"hr"_s, u"sr"_s, u"sl"_s,
        u"fr"_s, u"it"_s, u"es"_s, u"pt"_s, u"nl"_s, u"tr"_s, u"el"_s, u"ru"_s, u"uk"_s, u"sv"_s,
        u"nb"_s, u"da"_s, u"fi"_s, u"ar"_s, u"bg"_s, u"zh"_s, u"sq"_s, u"mk"_s, u"bs"_s, u"lt"_s,
        u"lv"_s, u"et"_s, u"fa"_s, u"he"_s, u"ja"_s, u"ko"_s, u"hi"_s, u"vi"_s, u"id"_s, u"th"_s,
    };
    QStringList codes;
    for (const AppLocale& language : AppLocale::all())
        codes.append(language.code);
    EXPECT_EQ(codes, expected);

    QStringList localeNames;
    // name() gives language and territory, such as "de_DE"; the part before the underscore is
    // "de". This ties each locale to the code at the same place in the table.
    for (const QLocale& locale : AppLocale::supportedLocales())
        localeNames.append(locale.name().section(u'_', 0, 0));
    EXPECT_EQ(localeNames, expected);
}

TEST(AppLocale, namesEachLanguageInEnglishAndInItself)
{
    struct Row
    {
        QString code, englishName, nativeName;
    };
    const Row rows[] = {
        {u"en"_s, u"English"_s, u"English"_s}, {u"sl"_s, u"Slovenian"_s, u"Slovenščina"_s},
        {u"nb"_s, u"Norwegian"_s, u"Norsk"_s}, {u"zh"_s, u"Chinese"_s, u"中文"_s},
        {u"hi"_s, u"Hindi"_s, u"हिन्दी"_s},     {u"id"_s, u"Indonesian"_s, u"Bahasa Indonesia"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code.toStdString());
        const auto language = AppLocale::byCode(row.code);
        // Stops before the optional is dereferenced when a code is not offered.
        ASSERT_TRUE(language);
        EXPECT_EQ(language->englishName, row.englishName);
        EXPECT_EQ(language->nativeName, row.nativeName);
    }
}

TEST(AppLocale, byCodeMatchesOnlyAnExactCode)
{
    EXPECT_EQ(AppLocale::byCode(u"de")->englishName, u"German"_s);
    // Case, a territory and a hyphenated region each prevent a match; "sw" is simply not offered.
    for (const QString& other : {u"DE"_s, u"de_DE"_s, u"pt-BR"_s, u"sw"_s, u""_s})
        EXPECT_FALSE(AppLocale::byCode(other)) << other.toStdString();
}

TEST(AppLocale, readsTheLanguageOfASystemTag)
{
    struct Row
    {
        const char* tag;
        const char* code;
    };
    // The old codes "iw", "in" and "mo" stand for Hebrew, Indonesian and Romanian. Otherwise the
    // part before the first '_', '-', '@' or '.' counts, in either case: "de_AT.UTF-8" gives "de"
    // and "NB_no" gives "nb". An unoffered language, "C" and an empty tag give English.
    const Row rows[] = {
        {"iw", "he"},    {"iw_IL", "he"},       {"in", "id"},         {"mo", "ro"},       {"pt_BR", "pt"},
        {"pt-BR", "pt"}, {"de_AT.UTF-8", "de"}, {"sr_Latn_RS", "sr"}, {"sr@latin", "sr"}, {"NB_no", "nb"},
        {"sw", "en"},    {"sw_KE", "en"},       {"C", "en"},          {"", "en"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AppLocale::forLanguageTag(QString::fromUtf8(row.tag)).code, QString::fromUtf8(row.code))
            << row.tag;
}

TEST(AppLocale, readsTheLanguageOfASystemLocale)
{
    EXPECT_EQ(AppLocale::forSystem(QLocale(u"iw"_s)).code, u"he"_s);
    EXPECT_EQ(AppLocale::forSystem(QLocale(QLocale::Portuguese, QLocale::Brazil)).code, u"pt"_s);
    EXPECT_EQ(AppLocale::forSystem(QLocale(QLocale::Swahili, QLocale::Kenya)).code, u"en"_s);
    EXPECT_EQ(AppLocale::forSystem(QLocale(QLocale::NorwegianBokmal)).code, u"nb"_s);
    EXPECT_EQ(AppLocale::forSystem(QLocale::c()).code, u"en"_s);
}

TEST(AppLocale, onlyArabicPersianAndHebrewRunRightToLeft)
{
    QStringList rightToLeft;
    for (const AppLocale& language : AppLocale::all()) {
        if (language.isRightToLeft())
            rightToLeft.append(language.code);
        // Qt's own text direction serves as a second source, so a wrong flag shows up for
        // whichever language has it.
        EXPECT_EQ(language.isRightToLeft(), language.locale().textDirection() == Qt::RightToLeft)
            << language.code.toStdString();
    }
    // The codes come out in table order: "ar" is 24th, "fa" 33rd and "he" 34th.
    EXPECT_EQ(rightToLeft, (QStringList{u"ar"_s, u"fa"_s, u"he"_s}));
}
