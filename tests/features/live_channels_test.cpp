/*
 * Pins down which channels LiveChannels shows and in what order. setList() gives it a shared
 * listing; visible() answers a LiveSelection with rows, which are indexes into that listing, and
 * the fixture turns them into stream ids for comparison. Rows follow the sorted order, except for
 * recently watched channels, which keep their viewing order. workOutFacts() prepares ahead what
 * filters and languages need, and visible() and languages() must give full answers even when that
 * work is unfinished. Each new listing has to replace whatever was derived from the one before.
 */
#include "features/live/livechannels.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The defaults make an unnumbered news channel without an archive, so a test spells out only what
// matters to it.
Channel channel(const QString& id, const QString& name, qint64 num = 0, const QString& category = u"news"_s,
                bool archive = false)
{
    Channel c;
    c.streamId = id;
    c.name = name;
    c.num = num;
    c.categoryId = category;
    c.hasArchive = archive;
    return c;
}

// The elements of an initializer_list are const, so the channels are copied into the new list and
// cannot be moved.
SharedList<Channel> listOf(std::initializer_list<Channel> channels)
{
    auto list = std::make_shared<RecordList<Channel>>();
    for (const Channel& c : channels)
        list->push_back(c);
    return list;
}

// Rows mean something only together with the list they were made from, so they must be translated
// before the next setList(). The rows pointer is dereferenced and must not be null.
QStringList idsOf(const LiveChannels& live, const RecordRows& rows)
{
    QStringList ids;
    for (int index : *rows)
        ids.append((*live.list())[std::size_t(index)].streamId);
    return ids;
}

class LiveChannelsTest : public ::testing::Test
{
protected:
    QStringList visible(const LiveSelection& selection) { return idsOf(live, live.visible(selection)); }
    LiveSelection all() const
    {
        LiveSelection s;
        s.category = LiveChannels::allId;
        return s;
    }
    // An empty optional compares unequal to any value, so a channel without a category is not
    // hidden by this rule.
    static bool hidesKids(const std::optional<QString>& id) { return id == u"kids"_s; }

    LiveChannels live;
};

TEST_F(LiveChannelsTest, NumberedChannelsComeFirstThenNamesWithoutRegardToCase)
{
    // Yankee and alpha share number 1. Compared by character code the capital Y would come first,
    // so alpha in front shows that case is ignored. The channel a2 has number -4 and is sorted by
    // name, between A and b, instead of ahead of the numbered ones.
    live.setList(listOf({channel(u"three"_s, u"Zulu"_s, 3), channel(u"b"_s, u"b"_s), channel(u"one"_s, u"Yankee"_s, 1),
                         channel(u"a"_s, u"A"_s), channel(u"neg"_s, u"a2"_s, -4),
                         channel(u"one2"_s, u"alpha"_s, 1)}));
    // Equal numbers go by name; a number below 1 counts as none.
    EXPECT_EQ(visible(all()), (QStringList{u"one2"_s, u"one"_s, u"three"_s, u"a"_s, u"neg"_s, u"b"_s}));

    // Long names alike in their first letters, a name that begins another, and equal names (listing order).
    live.setList(listOf({channel(u"two"_s, u"News Two"_s), channel(u"24"_s, u"news 24"_s), channel(u"same2"_s, u"Zed"_s),
                         channel(u"one"_s, u"NEWS ONE"_s), channel(u"news"_s, u"News"_s), channel(u"same1"_s, u"zed"_s)}));
    // With case folded, "news" precedes the longer names it begins, and the digit in "news 24"
    // sorts before the letters of "news one" and "news two". Zed and zed are equal, so same2 stays
    // ahead of same1 as listed.
    EXPECT_EQ(visible(all()), (QStringList{u"news"_s, u"24"_s, u"one"_s, u"two"_s, u"same2"_s, u"same1"_s}));
}

TEST_F(LiveChannelsTest, CategoriesFavouritesAndHiddenCategories)
{
    live.setList(listOf({channel(u"1"_s, u"News One"_s, 1), channel(u"2"_s, u"Cartoons"_s, 2, u"kids"_s),
                         channel(u"3"_s, u"News Two"_s, 3), channel(u"4"_s, u"Sport"_s, 4, u"sport"_s)}));
    struct Case
    {
        const char* name;
        QString category;
        QStringList favourites;
        bool hideKids;
        QStringList expected;
    };
    // Favourites act as a set: 4, x, 1, 2 come out as 1, 2, 4, because the channel numbers decide
    // the order. Hiding a category outranks both selecting it and having a favourite in it.
    const Case cases[] = {
        {"all", LiveChannels::allId, {}, false, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}},
        {"all without the hidden category", LiveChannels::allId, {}, true, {u"1"_s, u"3"_s, u"4"_s}},
        {"one category", u"news"_s, {}, false, {u"1"_s, u"3"_s}},
        {"a hidden category selected", u"kids"_s, {}, true, {}},
        {"unknown category", u"gone"_s, {}, false, {}},
        {"favourites in list order, unknown ids skipped", LiveChannels::favouritesId,
         {u"4"_s, u"x"_s, u"1"_s, u"2"_s}, false, {u"1"_s, u"2"_s, u"4"_s}},
        {"favourites never from a hidden category", LiveChannels::favouritesId, {u"4"_s, u"2"_s}, true, {u"4"_s}},
        {"no favourites", LiveChannels::favouritesId, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveSelection s;
        s.category = c.category;
        s.favourites = c.favourites;
        // Cases that hide nothing leave hides unset, so visible() must also cope with having no
        // rule at all.
        if (c.hideKids)
            s.hides = hidesKids;
        EXPECT_EQ(visible(s), c.expected);
    }
}

TEST_F(LiveChannelsTest, RecentChannelsInViewingOrderWithoutFilterButNeverHidden)
{
    live.setList(listOf({channel(u"1"_s, u"EN - News"_s, 1), channel(u"2"_s, u"FR| Cartoons"_s, 2, u"kids"_s),
                         channel(u"3"_s, u"FR| Films"_s, 3), channel(u"4"_s, u"EN - Sport"_s, 4)}));
    LiveSelection s;
    s.category = LiveChannels::recentId;
    s.recent = {u"3"_s, u"gone"_s, u"2"_s, u"1"_s};
    // Channel 4 would pass this language filter but is not among the recent ids, so it must not
    // appear either.
    s.filter.languages = {u"EN"_s};
    s.hides = hidesKids;
    // The filter would hide 3; the recent list shows it anyway, in viewing order, and skips the id no
    // longer listed and the channel of the hidden category.
    EXPECT_EQ(visible(s), (QStringList{u"3"_s, u"1"_s}));
}

TEST_F(LiveChannelsTest, TypedQueryIgnoresTheCategoryButKeepsFilterAndHiddenCategories)
{
    live.setList(listOf({channel(u"1"_s, u"BBC News"_s, 1), channel(u"2"_s, u"News Kids"_s, 2, u"kids"_s),
                         channel(u"3"_s, u"Sky NEWS HD"_s, 3, u"sport"_s), channel(u"4"_s, u"Ärzte nEws"_s, 4),
                         channel(u"5"_s, u"Weather"_s, 5), channel(u"6"_s, u"CNN"_s, 6, u"news"_s, true)}));
    struct Case
    {
        const char* name;
        QString query;
        QString category;
        bool hideKids;
        bool onlyArchive;
        QStringList expected;
    };
    // A query is trimmed, folded and looked for anywhere in the name, so "  NEWS " finds "Sky NEWS
    // HD". The first case selects favourites while none are set, and still expects four rows.
    // Three spaces trim down to nothing, so the category sport counts again and leaves only
    // channel 3. The query "n" matches five names, of which only CNN has an archive.
    const Case cases[] = {
        {"case and spaces do not matter", u"  NEWS "_s, LiveChannels::favouritesId, false, false,
         {u"1"_s, u"2"_s, u"3"_s, u"4"_s}},
        {"whatever category", u"news"_s, u"sport"_s, false, false, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}},
        {"hidden category stays out", u"news"_s, LiveChannels::allId, true, false, {u"1"_s, u"3"_s, u"4"_s}},
        {"non-ASCII names fold too", u"ärz"_s, LiveChannels::allId, false, false, {u"4"_s}},
        {"the filter applies", u"n"_s, LiveChannels::allId, false, true, {u"6"_s}},
        {"nothing matches", u"zzz"_s, LiveChannels::allId, false, false, {}},
        {"only spaces is no query", u"   "_s, u"sport"_s, false, false, {u"3"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveSelection s;
        s.query = c.query;
        s.category = c.category;
        s.filter.onlyArchive = c.onlyArchive;
        if (c.hideKids)
            s.hides = hidesKids;
        EXPECT_EQ(visible(s), c.expected);
    }
}

TEST_F(LiveChannelsTest, FilterKeepsTheSortedOrder)
{
    // By number the order is 4, 2, 3, 1. The minimum removes only 1, whose name says SD, and the
    // others keep their places.
    live.setList(listOf({channel(u"1"_s, u"Sport SD"_s, 9), channel(u"2"_s, u"Sport HD"_s, 2),
                         channel(u"3"_s, u"Sport"_s, 5), channel(u"4"_s, u"Sport FHD"_s, 1)}));
    LiveSelection s = all();
    s.filter.minQuality = ChannelQuality::hd;
    // A name without a quality word passes a minimum quality.
    EXPECT_EQ(visible(s), (QStringList{u"4"_s, u"2"_s, u"3"_s}));
}

TEST_F(LiveChannelsTest, FilterAnswersAsTheCatalogFilterDoes)
{
    // The list keeps its own copy of what the filter reads; it must agree with CatalogFilter::allows.
    const QStringList names{u"EN - News HD"_s, u"FR| Sport ᶠᴴᴰ"_s,   u"DE: Kino SD"_s,    u"UK| Film 4K"_s,
                            u"News"_s,         u"EN - Docs (1999)"_s, u"4K-FR - Nature"_s, u"USA: Talk 720p"_s};
    auto list = std::make_shared<RecordList<Channel>>();
    // Numbers start at 1 because 0 would count as unnumbered, and they rise with the index, so the
    // sorted order is the listing order. Even indexes get an archive, which mixes that condition
    // with the languages.
    for (qsizetype i = 0; i < names.size(); ++i)
        list->push_back(channel(QString::number(i), names[i], i + 1, u"news"_s, i % 2 == 0));
    live.setList(list);
    // Part of the facts worked out between frames, as after a load; the first filter does the rest.
    EXPECT_FALSE(live.workOutFacts(3));
    // The filters cover single conditions and also two pairs, archive with language and minimum
    // quality with 4K, since each condition could be right alone and wrong in combination.
    std::vector<CatalogFilter> filters(6);
    filters[0].languages = {u"EN"_s, u"FR"_s};
    filters[1].only4k = true;
    filters[2].minQuality = ChannelQuality::fullHd;
    filters[3].onlyArchive = true;
    filters[3].languages = {u"FR"_s};
    filters[4].yearFrom = 1990;
    filters[5].minQuality = ChannelQuality::sd;
    filters[5].only4k = true;
    for (std::size_t f = 0; f < filters.size(); ++f) {
        SCOPED_TRACE(f);
        LiveSelection s = all();
        s.filter = filters[f];
        // The expected ids are asked of CatalogFilter::allows for each channel and not written
        // out, so the test fails when the two answers differ, whatever the rules for reading names
        // are.
        QStringList expected;
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7})
            if (filters[f].allows((*list)[std::size_t(i)]))
                expected.append(QString::number(i));
        EXPECT_EQ(visible(s), expected);
    }
}

TEST_F(LiveChannelsTest, FilterLanguagesAreThoseOfTheListing)
{
    auto list = std::make_shared<RecordList<Channel>>();
    int id = 0;
    // Sixteen channels in all: six EN, five FR, two DE and three without a prefix. Two languages
    // are expected, so DE with two channels is too rare to be offered.
    for (const auto& [prefix, count] : {std::pair{u"EN - "_s, 6}, {u"FR| "_s, 5}, {u"DE: "_s, 2}, {u""_s, 3}})
        for (int i = 0; i < count; ++i, ++id)
            list->push_back(channel(QString::number(id), prefix + u"Channel "_s + QString::number(id), id + 1));
    live.setList(list);
    live.workOutFacts(4);
    EXPECT_EQ(live.languages(), TitleTags::languagesOf(*list));
    EXPECT_EQ(live.languages().size(), 2);
    // A new listing counts again.
    list = std::make_shared<RecordList<Channel>>(*list);
    // These go into a copy, because the model still shares the earlier list. They raise DE from
    // two channels to five, as many as FR has, and so it becomes the third language.
    list->push_back(channel(u"x"_s, u"DE: More"_s, 99));
    list->push_back(channel(u"y"_s, u"DE: Most"_s, 100));
    list->push_back(channel(u"z"_s, u"DE: Last"_s, 101));
    live.setList(list);
    EXPECT_EQ(live.languages(), TitleTags::languagesOf(*list));
    EXPECT_EQ(live.languages().size(), 3);
}

TEST_F(LiveChannelsTest, NoListingShowsNothing)
{
    // Even before the first setList() the rows must be an empty list and not a null pointer, since
    // the result is dereferenced at once.
    EXPECT_TRUE(live.visible(all())->empty());
    live.setList(listOf({}));
    EXPECT_TRUE(live.visible(all())->empty());
}

} // namespace

TEST_F(LiveChannelsTest, ANewListingForgetsWhatTheLastOneKeptAndANulDoesNotSplitAName)
{
    // The same selection is asked before and after the listing changes. Both listings have two
    // channels, so an answer kept by selection or by size alone would wrongly come back as channel
    // 1.
    LiveSelection s = all();
    s.filter.onlyArchive = true;
    live.setList(listOf({channel(u"1"_s, u"One"_s, 1, u"news"_s, true), channel(u"2"_s, u"Two"_s, 2)}));
    EXPECT_EQ(visible(s), QStringList{u"1"_s});
    // Same size, the other channel with an archive now; and a name holding a NUL.
    live.setList(listOf({channel(u"1"_s, u"One"_s, 1), channel(u"2"_s, u"Fox"_s + QChar(0) + u"News"_s, 2, u"news"_s, true)}));
    EXPECT_EQ(visible(s), QStringList{u"2"_s});
    // The NUL inside the name has to match the space typed in the query. The archive condition is
    // still set, and channel 2 meets it.
    s.query = u"fox news"_s;
    EXPECT_EQ(visible(s), QStringList{u"2"_s});
}
