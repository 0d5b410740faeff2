/*
 * Checks how a media listing becomes the rows shown on a poster grid, and how many columns that
 * grid gets. The tests build small lists of films or series, hand them to MediaItems with setList,
 * describe what to show in a MediaSelection and compare the ids of the visible rows with an
 * expected order. The filter tests take their expectation from CatalogFilter::allows on the
 * records themselves, so two ways of deciding are held against one another. Worked-out facts
 * belong to the list last set, so setList comes before the other calls on a MediaItems.
 */
#include "features/media/mediaitems.h"
#include "features/media/posterlayout.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Date and rating may be left out because a missing value has a meaning of its own in these tests:
// no date puts a film behind the dated ones. A missing category is hidden by a separate rule.
Movie film(const QString& id, const QString& name, const std::optional<QString>& category,
           std::optional<QDateTime> added = std::nullopt, std::optional<double> rating = std::nullopt)
{
    Movie m;
    m.streamId = id;
    m.name = name;
    m.categoryId = category;
    m.added = std::move(added);
    m.rating = rating;
    return m;
}

// Noon UTC makes equal dates equal instants whatever the time zone of the machine, so day(2020)
// given to two films is a true tie for the sort.
QDateTime day(int year, int month = 1, int d = 1)
{
    return QDateTime(QDate(year, month, d), QTime(12, 0), Qt::UTC);
}

// The records keep the order they are given in. That is the catalogue order which equal dates and
// searches fall back on.
template <typename T> SharedList<T> listOf(std::initializer_list<T> records)
{
    auto list = std::make_shared<RecordList<T>>();
    for (const T& r : records)
        list->push_back(r);
    return list;
}

// The rows hold indexes into items.list(), not records, so they must be read against the list they
// were worked out for. Ids come out in row order, which lets one comparison check both membership
// and sorting.
template <typename T> QStringList idsOf(const MediaItems<T>& items, const RecordRows& rows)
{
    QStringList ids;
    for (int index : *rows)
        ids.append(mediaIdOf((*items.list())[std::size_t(index)]));
    return ids;
}

// Uppercase "Beta" sorts before "alpha two" by code unit, after it ignoring case; "Aardvark" has the
// same date as "Alpha", after it in the catalogue; "Zed" has no category.
SharedList<Movie> catalogue()
{
    // Sorted, this gives 3 (2021), 1 and 8 (both 2020), 5 (2019), then the undated 4, 2, 6 and 7,
    // whose names ignoring case run alpha two, beta, en - echo 4k, zed.
    return listOf<Movie>({
        film(u"1"_s, u"Alpha"_s, u"c1"_s, day(2020), 7.0),
        film(u"2"_s, u"Beta"_s, u"c2"_s),
        film(u"3"_s, u"Gamma"_s, u"c1"_s, day(2021)),
        film(u"4"_s, u"alpha two"_s, u"c2"_s),
        film(u"5"_s, u"Delta"_s, u"c3"_s, day(2019)),
        film(u"6"_s, u"EN - Echo 4K"_s, u"c1"_s, std::nullopt, 9.0),
        film(u"7"_s, u"Zed"_s, std::nullopt),
        film(u"8"_s, u"Aardvark"_s, u"c2"_s, day(2020)),
    });
}

// Filled by position in the table below, so the order of the fields must match the rows. An empty
// expected list means that nothing may show.
struct Case
{
    const char* name;
    QString category;
    QString query;
    QStringList favourites;
    QStringList hiddenCategories;
    bool hideUncategorised;
    CatalogFilter filter;
    QStringList expected;
};

// Leaves the other criteria at their defaults, so of the catalogue above only film 6, "EN - Echo
// 4K", passes.
CatalogFilter only4k()
{
    CatalogFilter f;
    f.only4k = true;
    return f;
}

// Runs the cases through one MediaItems, so a result left over from the previous selection would
// show up as a wrong list. Some cases rest on chosen letters: "aalpha" could be found only by
// joining the end of "Gamma" to the start of "alpha two", and "e" also occurs in "Zed", which
// drops out of that case solely because it has no category.
TEST(MediaItemsTest, VisibleItemsFollowCategoryQueryFavouritesLocksAndFilter)
{
    const QString all = MediaCategory::all;
    const QString favourites = MediaCategory::favourites;
    const Case cases[] = {
        // Dated newest first (equal dates keep the catalogue's order), then undated by name ignoring case.
        {"all sorted", all, {}, {}, {}, false, {}, {u"3"_s, u"1"_s, u"8"_s, u"5"_s, u"4"_s, u"2"_s, u"6"_s, u"7"_s}},
        {"one category", u"c2"_s, {}, {}, {}, false, {}, {u"8"_s, u"4"_s, u"2"_s}},
        {"spaces-only query is no query", u"c2"_s, u"   "_s, {}, {}, false, {}, {u"8"_s, u"4"_s, u"2"_s}},
        // A search ignores the category and keeps the catalogue's order.
        {"query over all categories", u"c2"_s, u" ALPHA "_s, {}, {}, false, {}, {u"1"_s, u"4"_s}},
        {"query matching nothing", all, u"zzq"_s, {}, {}, false, {}, {}},
        {"query does not span names", all, u"aalpha"_s, {}, {}, false, {}, {}},
        {"favourites sorted, unknown and repeated ids dropped", favourites, {},
         {u"6"_s, u"1"_s, u"99"_s, u"1"_s}, {}, false, {}, {u"1"_s, u"6"_s}},
        {"no favourites", favourites, {}, {}, {}, false, {}, {}},
        {"locked category gone from all", all, {}, {}, {u"c3"_s}, false, {},
         {u"3"_s, u"1"_s, u"8"_s, u"4"_s, u"2"_s, u"6"_s, u"7"_s}},
        {"locked category gone from search", all, u"delta"_s, {}, {u"c3"_s}, false, {}, {}},
        {"locked category gone from favourites", favourites, {}, {u"5"_s, u"3"_s}, {u"c3"_s}, false, {}, {u"3"_s}},
        {"uncategorised item hidden", all, u"e"_s, {}, {}, true, {}, {u"2"_s, u"5"_s, u"6"_s}},
        {"filter", all, {}, {}, {}, false, only4k(), {u"6"_s}},
        {"filter with a query", all, u"e"_s, {}, {}, false, only4k(), {u"6"_s}},
        {"unknown category", u"nope"_s, {}, {}, {}, false, {}, {}},
    };
    MediaItems<Movie> items;
    items.setList(catalogue());
    for (const Case& c : cases) {
        MediaSelection selection;
        selection.category = c.category;
        selection.query = c.query;
        selection.favourites = c.favourites;
        selection.filter = c.filter;
        const QStringList hidden = c.hiddenCategories;
        const bool hideNone = c.hideUncategorised;
        // A film without a category has no id to look up among the hidden ones, so a flag decides
        // for it. Both values are captured by copy, which leaves the callback independent of the
        // case it came from.
        selection.hides = [hidden, hideNone](const std::optional<QString>& id) {
            return id ? hidden.contains(*id) : hideNone;
        };
        EXPECT_EQ(idsOf(items, items.visible(selection)), c.expected) << c.name;
    }
}

// The grid checks the filter over facts it works out once per listing; it must agree with the record's
// own check for every criterion.
TEST(MediaItemsTest, FilterAgreesWithTheRecordsOwnCheck)
{
    // Ids run from 1 in list order, so id minus 1 is the index used below. One film has no rating
    // and another has 0.0, so a filter that mixed up the two would be noticed if the records' own
    // check tells them apart.
    const SharedList<Movie> list = listOf<Movie>({
        film(u"1"_s, u"EN - Alpha (1999) 4K"_s, u"c"_s, day(2020), 7.5),
        film(u"2"_s, u"FR| Bravo (2005)"_s, u"c"_s, day(2019)),
        film(u"3"_s, u"Charlie"_s, u"c"_s, std::nullopt, 6.5),
        film(u"4"_s, u"DE: Delta (1980) FHD"_s, u"c"_s, std::nullopt, 9.0),
        film(u"5"_s, u"EN - Echo UHD"_s, u"c"_s, day(2018), 0.0),
        film(u"6"_s, u"Foxtrot (2000) SD"_s, u"c"_s, day(2017), 10.0),
    });
    // Starts from a default filter, so an entry states only the criteria it tests.
    auto make = [](auto change) {
        CatalogFilter f;
        change(f);
        return f;
    };
    const std::pair<const char*, CatalogFilter> filters[] = {
        {"one language", make([](CatalogFilter& f) { f.languages = {u"EN"_s}; })},
        {"two languages", make([](CatalogFilter& f) { f.languages = {u"EN"_s, u"FR"_s}; })},
        {"minimum rating on a rating", make([](CatalogFilter& f) { f.minRating = 6.5; })},
        {"maximum rating on a rating", make([](CatalogFilter& f) { f.maxRating = 6.5; })},
        {"rating range", make([](CatalogFilter& f) { f.minRating = 7; f.maxRating = 9.5; })},
        {"first year", make([](CatalogFilter& f) { f.yearFrom = 1999; })},
        {"last year", make([](CatalogFilter& f) { f.yearTo = 2000; })},
        {"year range", make([](CatalogFilter& f) { f.yearFrom = 1980; f.yearTo = 1999; })},
        {"4K", make([](CatalogFilter& f) { f.only4k = true; })},
        {"everything", make([](CatalogFilter& f) {
             f.languages = {u"EN"_s};
             f.minRating = 5;
             f.yearFrom = 1990;
             f.only4k = true;
         })},
        {"minimum quality", make([](CatalogFilter& f) { f.minQuality = ChannelQuality::fullHd; })},
        {"catch-up", make([](CatalogFilter& f) { f.onlyArchive = true; })},
    };
    MediaItems<Movie> items;
    items.setList(list);
    MediaSelection all;
    all.category = MediaCategory::all;
    // The unfiltered order is the base of each expectation: a filter may drop rows but must not
    // move them.
    const QStringList order = idsOf(items, items.visible(all));
    for (const auto& [name, filter] : filters) {
        QStringList expected;
        for (const QString& id : order) {
            const Movie& m = (*list)[std::size_t(id.toInt() - 1)];
            if (filter.allows(m))
                expected.append(id);
        }
        MediaSelection selection = all;
        selection.filter = filter;
        EXPECT_EQ(idsOf(items, items.visible(selection)), expected) << name;
        // Guards against a case that passes without testing anything: at least one film has to be
        // dropped.
        EXPECT_NE(expected.size(), order.size()) << name << ": the case filters nothing out";
    }
}

// The facts the filter reads are worked out in slices after a listing arrives; a filter or the sheet's
// languages asked for halfway, or before any slice, give the same answers as the records' own tags.
TEST(MediaItemsTest, FactsWorkedOutInSlicesGiveTheSameFilterAndLanguages)
{
    auto list = std::make_shared<RecordList<Movie>>();
    const QString prefixes[] = {u"EN - "_s, u"FR| "_s, u"DE: "_s, u""_s, u"EN - "_s, u"IT - "_s};
    // The remainders spread the features over the list: i % 6 picks the prefix, i % 7 == 0 adds
    // 4K, i % 4 == 0 leaves out the date and i % 3 == 0 the rating. Title years run from 1970 to
    // 2029, so there are 4K titles on both sides of 1980: film 7 says 1977 and film 14 says 1984.
    for (int i = 0; i < 60; ++i) {
        const QString name = prefixes[i % 6] + u"Film %1 (%2)%3"_s.arg(i).arg(1970 + i).arg(i % 7 == 0 ? u" 4K"_s : u""_s);
        list->push_back(film(QString::number(i), name, u"c"_s, i % 4 ? std::optional(day(2000 + i)) : std::nullopt,
                             i % 3 ? std::optional(i / 6.0) : std::nullopt));
    }
    auto make = [](auto change) {
        CatalogFilter f;
        change(f);
        return f;
    };
    const std::pair<const char*, CatalogFilter> filters[] = {
        {"languages", make([](CatalogFilter& f) { f.languages = {u"EN"_s, u"DE"_s}; })},
        {"rating", make([](CatalogFilter& f) { f.minRating = 4; })},
        {"years and 4K", make([](CatalogFilter& f) { f.yearFrom = 1980; f.only4k = true; })},
    };
    MediaSelection all;
    all.category = MediaCategory::all;

    // In slices, all at once on the first filter, and stopped halfway.
    MediaItems<Movie> sliced;
    sliced.setList(list);
    // Starts at 1 to count the call that ends the loop, since workOutFacts returns true once
    // nothing is left. Sixty films in steps of 7 take eight full slices (56 films) and a ninth for
    // the last 4, hence 9.
    int slices = 1;
    while (!sliced.workOutFacts(7)) {
        EXPECT_FALSE(sliced.factsReady());
        ++slices;
    }
    EXPECT_EQ(slices, 9);
    EXPECT_TRUE(sliced.factsReady());
    MediaItems<Movie> atOnce;
    atOnce.setList(list);
    MediaItems<Movie> halfway;
    halfway.setList(list);
    // Covers 30 of the 60 films, so the filters below meet facts that are only half worked out.
    halfway.workOutFacts(30);

    const QStringList order = idsOf(atOnce, atOnce.visible(all));
    for (const auto& [name, filter] : filters) {
        QStringList expected;
        for (const QString& id : order) {
            // Ids start at 0 in this list, so the id is the index itself, unlike in the test
            // above.
            if (filter.allows((*list)[std::size_t(id.toInt())]))
                expected.append(id);
        }
        // With an empty expectation, three empty results would agree without proving anything.
        ASSERT_FALSE(expected.isEmpty()) << name;
        MediaSelection selection = all;
        selection.filter = filter;
        EXPECT_EQ(idsOf(sliced, sliced.visible(selection)), expected) << name;
        EXPECT_EQ(idsOf(atOnce, atOnce.visible(selection)), expected) << name;
        EXPECT_EQ(idsOf(halfway, halfway.visible(selection)), expected) << name;
    }
    const QList<LanguageTagCount> languages = TitleTags::languagesOf(*list);
    // Two of the six prefixes are EN, which makes 20 of 60. FR, DE and IT have 10 each, and films
    // with no prefix are not counted. Equal counts are expected in the order of their codes.
    EXPECT_EQ(languages, (QList<LanguageTagCount>{{u"EN"_s, 20}, {u"DE"_s, 10}, {u"FR"_s, 10}, {u"IT"_s, 10}}));
    EXPECT_EQ(sliced.languages(), languages);
    MediaItems<Movie> fresh;
    fresh.setList(list);
    EXPECT_EQ(fresh.languages(), languages);

    // A new listing starts over.
    sliced.setList(listOf<Movie>({film(u"1"_s, u"PT - Um"_s, u"c"_s)}));
    // Must be read before languages(), because asking for the languages finishes the facts, as the
    // last check shows. The single tagged film is expected to give no language to offer.
    EXPECT_FALSE(sliced.factsReady());
    EXPECT_TRUE(sliced.languages().isEmpty());
    EXPECT_TRUE(sliced.factsReady());
}

TEST(MediaItemsTest, SeriesSortByLastModifiedAndANewListingIsSortedAgain)
{
    auto show = [](const QString& id, const QString& name, std::optional<QDateTime> modified) {
        Series s;
        s.seriesId = id;
        s.name = name;
        s.categoryId = u"s"_s;
        s.lastModified = std::move(modified);
        return s;
    };
    MediaItems<Series> items;
    MediaSelection selection;
    selection.category = MediaCategory::all;
    // Ids and names disagree, so an order by id cannot pass for one by name: by id the undated
    // pair would come out as a, d.
    items.setList(listOf<Series>({show(u"a"_s, u"b"_s, std::nullopt), show(u"b"_s, u"a"_s, day(2001)),
                                  show(u"c"_s, u"C"_s, day(2003)), show(u"d"_s, u"A"_s, std::nullopt)}));
    // Undated by folded name: "A" (d) before "b" (a).
    EXPECT_EQ(idsOf(items, items.visible(selection)), (QStringList{u"c"_s, u"b"_s, u"d"_s, u"a"_s}));

    // Queries match beyond ASCII, ignoring case; an empty name matches nothing.
    items.setList(listOf<Series>({show(u"e"_s, u"Éclair à Düsseldorf"_s, std::nullopt), show(u"n"_s, QString(), std::nullopt),
                                  show(u"k"_s, u"東京物語"_s, std::nullopt)}));
    // Part of "ss东" occurs in the first title, but 东 is a different character from the 東 in the
    // third, and no single name holds the whole query. "r à d" crosses two spaces and meets a
    // capital D.
    for (const auto& [query, expected] : {std::pair{u"ÉCLAIR À"_s, QStringList{u"e"_s}},
                                          std::pair{u"düss"_s, QStringList{u"e"_s}},
                                          std::pair{u"物語"_s, QStringList{u"k"_s}},
                                          std::pair{u"r à d"_s, QStringList{u"e"_s}},
                                          std::pair{u"ss东"_s, QStringList{}}}) {
        MediaSelection searching = selection;
        searching.query = query;
        EXPECT_EQ(idsOf(items, items.visible(searching)), expected) << query.toStdString();
    }

    // The later date stands second in this list, so simply keeping the list's own order would give
    // x, y and fail.
    items.setList(listOf<Series>({show(u"x"_s, u"x"_s, day(1999)), show(u"y"_s, u"y"_s, day(2000))}));
    EXPECT_EQ(idsOf(items, items.visible(selection)), (QStringList{u"y"_s, u"x"_s}));
    // With no list, visible() still returns something that can be followed: an empty set of rows,
    // not a null pointer.
    items.setList(nullptr);
    EXPECT_TRUE(items.visible(selection)->empty());
}

// The expected values fit (width - 24) / 170 rounded down and held between 2 and 10. A width of
// 534 gives exactly 3 and 533 falls to 2, while 1900 would give 11 and is capped at 10. Zero,
// negative and NaN widths end at the minimum; NaN needs a case of its own because converting it to
// an integer is undefined in C++.
TEST(PosterLayoutTest, ColumnsFollowTheWidth)
{
    const std::pair<double, int> cases[] = {
        {200, 2}, {1000, 5}, {1900, 10}, {2500, 10},
        // Exactly at the edge of a column, and just short of it.
        {24 + 3 * 170, 3}, {24 + 3 * 170 - 1, 2},
        {0, 2}, {-50, 2}, {NAN, 2},
    };
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(PosterLayout::columns(width), columns) << width;
}

} // namespace
