/*
 * Checks how the filter sheet turns slider positions, chips and switches into a CatalogFilter.
 * Each test builds a FilterSheetModel from a starting filter, languages with their counts, the
 * sections to offer and the current year, then drives the setters and reads the outcome through
 * filter() and the label getters. The current year is passed in as a fixed number, so the upper
 * end of the year slider does not move with the clock.
 */
#include "features/filter/filtersheetmodel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int thisYear = 2026;

FilterSheetModel::Sections films()
{
    return {};
}

TEST(FilterSheet, YearRangeLabelAndOpenEnds)
{
    CatalogFilter filter;
    filter.yearFrom = 2000;
    filter.yearTo = thisYear;
    FilterSheetModel sheet(filter, {}, films(), thisYear);
    EXPECT_EQ(sheet.yearRange(), u"2000-2026"_s);
    EXPECT_EQ(sheet.yearLow(), 2000);
    EXPECT_EQ(sheet.yearHigh(), thisYear);

    // Back to 1950 on the lower handle with the upper at the current year: no year condition.
    sheet.setYears(1950, thisYear);
    EXPECT_EQ(sheet.yearRange(), QString());
    EXPECT_FALSE(sheet.filter().yearFrom);
    EXPECT_FALSE(sheet.filter().yearTo);

    // Handles between whole years round; a closed range sets both ends.
    sheet.setYears(1979.6, 1990.2);
    EXPECT_EQ(sheet.filter().yearFrom, 1980);
    EXPECT_EQ(sheet.filter().yearTo, 1990);
    EXPECT_EQ(sheet.yearRange(), u"1980-1990"_s);
    // 1950 is kept as a lower bound here because the upper handle has left the current year. The
    // pair 1950 and thisYear above left both ends unset.
    sheet.setYears(1950, 2010);
    EXPECT_EQ(sheet.filter().yearFrom, 1950);
    EXPECT_EQ(sheet.filter().yearTo, 2010);
}

TEST(FilterSheet, RatingRangeLabelAndOpenEnds)
{
    FilterSheetModel sheet(CatalogFilter(), {}, films(), thisYear);
    struct Case
    {
        const char* name;
        double low, high;
        std::optional<double> min, max;
        QString label;
    };
    // Snapping goes to the nearest half: 3.3 becomes 3.5 and 7.8 becomes 8.0. Clamping -2 and 12
    // gives 0 and 10, the full range, and so no condition.
    const Case cases[] = {
        {"0 to 10 is no condition", 0, 10, {}, {}, {}},
        {"0 to 9.5 sets only the maximum", 0, 9.5, {}, 9.5, u"0.0-9.5"_s},
        {"6.5 to 10 sets only the minimum", 6.5, 10, 6.5, {}, u"6.5-10.0"_s},
        {"values snap to halves", 3.3, 7.8, 3.5, 8.0, u"3.5-8.0"_s},
        {"outside the slider clamps", -2, 12, {}, {}, {}},
    };
    // One sheet serves all the cases, so each call must also drop what the last one set: 6.5 to 10
    // has to remove the maximum of 9.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet.setRating(c.low, c.high);
        EXPECT_EQ(sheet.filter().minRating, c.min);
        EXPECT_EQ(sheet.filter().maxRating, c.max);
        EXPECT_EQ(sheet.ratingRange(), c.label);
    }
}

TEST(FilterSheet, LanguagesQualityAndClearAll)
{
    FilterSheetModel sheet(CatalogFilter(), {{u"FR"_s, 10}, {u"EN"_s, 7}},
                           {.rating = false, .year = false, .archive = true, .quality = true}, thisYear);
    QSignalSpy changed(&sheet, &FilterSheetModel::changed);
    EXPECT_FALSE(sheet.canClear());

    const QVariantList languages = sheet.languageList();
    ASSERT_EQ(languages.size(), 2);
    EXPECT_EQ(languages[0].toMap()[u"label"_s], u"FR  10"_s);
    EXPECT_EQ(languages[1].toMap()[u"label"_s], u"EN  7"_s);

    sheet.toggleLanguage(u"EN"_s);
    EXPECT_TRUE(sheet.languageList()[1].toMap()[u"on"_s].toBool());
    sheet.toggleQuality(int(ChannelQuality::fullHd));
    EXPECT_EQ(sheet.qualityName(), u"FHD"_s);
    // Picking another chip replaces the minimum, so the switch from fullHd to hd needs no toggling
    // off in between.
    sheet.toggleQuality(int(ChannelQuality::hd));
    EXPECT_EQ(sheet.filter().minQuality, ChannelQuality::hd);
    // Turning the chosen chip off clears the minimum.
    sheet.toggleQuality(int(ChannelQuality::hd));
    EXPECT_FALSE(sheet.filter().minQuality);
    EXPECT_EQ(sheet.qualityName(), QString());
    sheet.setOnlyArchive(true);
    EXPECT_TRUE(sheet.canClear());
    // Two conditions remain, the language EN and the archive switch, since the quality was cleared
    // again.
    EXPECT_EQ(sheet.filter().activeCount(), 2);

    sheet.clear();
    EXPECT_TRUE(sheet.filter().isEmpty());
    EXPECT_FALSE(sheet.canClear());
    // Six calls changed the filter: one language, three quality toggles, the archive switch and
    // clear(). The lower bound leaves room for extra signals.
    EXPECT_GE(changed.count(), 6);
}

TEST(FilterSheet, UntouchedValuesKeepTheCallersFilter)
{
    CatalogFilter filter;
    filter.onlyArchive = true;
    filter.minRating = 7;
    // The film browser shows no catch-up switch; the live screen no rating: both stay.
    FilterSheetModel sheet(filter, {}, films(), thisYear);
    sheet.setOnly4k(true);
    EXPECT_TRUE(sheet.filter().onlyArchive);
    EXPECT_EQ(sheet.filter().minRating, 7.0);
    // The three are the archive and rating conditions that came with the caller's filter, plus the
    // 4K switch.
    EXPECT_EQ(sheet.filter().activeCount(), 3);
}

} // namespace
