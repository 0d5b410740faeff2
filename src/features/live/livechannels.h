#pragma once

#include "data/models/catalogfilter.h"
#include "data/models/channel.h"
#include "data/repo/cataloglistings.h"
#include "data/repo/recordview.h"
#include "features/filter/prefixtable.h"
#include "features/search/searchindex.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// What a rebuild of the channel list depends on besides the listing.
struct LiveSelection
{
    CatalogFilter filter;
    QString query;
    QString category;
    // The viewer's live favourites and recent channel ids (most recent first).
    QStringList favourites;
    QStringList recent;
    // Whether the viewer may not see a category; null hides nothing.
    std::function<bool(const std::optional<QString>&)> hides;
};

// Which channels of the loaded listing the Live TV list shows, in which order. The work that does not
// depend on the selection (the sort, the case-folded names, the category of each channel) is done once
// per listing, so a keystroke or a new category only walks the sorted order and compares.
class LiveChannels
{
public:
    static const QString allId;
    static const QString favouritesId;
    static const QString recentId;

    void setList(SharedList<Channel> list);
    const SharedList<Channel>& list() const { return m_list; }

    // Indexes into the listing.
    RecordRows visible(const LiveSelection& selection);
    // The first `count` channels of the whole list in display order, hidden categories included.
    QList<Channel> head(int count) const;

    // Works out what the filter reads of the next `budget` channels, so that the first filter need
    // not wait for all of them; true once every channel has them. Called in slices after a listing
    // arrives; a filter before the end does the rest.
    bool workOutFacts(int budget);
    // The languages the filter sheet offers, by the rules of TitleTags::languagesOf.
    QList<LanguageTagCount> languages();

private:
    // What the filter reads of each channel.
    struct Facts
    {
        int prefix = -1;
        ChannelQuality quality = ChannelQuality::unknown;
        bool fourK = false;
        bool hasArchive = false;
    };
    // The filter as plain tests over Facts; null when it needs the general check (a year bound).
    struct FastFilter
    {
        bool active = false;
        bool general = false;
        std::vector<char> prefixAllowed;
    };

    bool keeps(int index, const std::vector<char>& hidden, const CatalogFilter& filter, const FastFilter& fast) const;
    FastFilter prepare(const CatalogFilter& filter);
    // Marks the channels whose folded name contains the query, in one scan over all names.
    std::vector<char> matching(const QString& query) const;
    std::vector<char> hiddenCategories(const LiveSelection& selection) const;
    // Which channels the filter and the hidden categories keep, by listing index. Worked out once per
    // pair, so typing or changing category with a filter on costs what it does without one.
    const std::vector<char>& kept(const std::vector<char>& hidden, const CatalogFilter& filter, const FastFilter& fast);
    std::optional<int> indexOf(const QString& streamId);

    SharedList<Channel> m_list;
    // Listing indexes in display order, and each index's place in it.
    std::vector<int> m_sorted;
    std::vector<int> m_rank;
    // The lower-cased names: one search over them finds every channel a query matches.
    SearchIndex m_search;
    // Each channel's category as a number into m_categories; -1 for none.
    std::vector<int> m_categoryOf;
    std::vector<Facts> m_facts;
    std::size_t m_factsDone = 0;
    std::vector<char> m_kept;
    CatalogFilter m_keptFilter;
    std::vector<char> m_keptHidden;
    bool m_keptValid = false;
    PrefixTable m_prefixes;
    QStringList m_categories;
    // First listing index of each stream id, made when favourites or recents first need it.
    QHash<QString, int> m_byStreamId;
    bool m_byStreamIdMade = false;
};
