#pragma once

#include "data/models/catalogfilter.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "data/repo/cataloglistings.h"
#include "data/repo/recordview.h"
#include "features/filter/prefixtable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

// What a rebuild of a film or series grid depends on besides the listing.
struct MediaSelection
{
    CatalogFilter filter;
    // As typed; trimmed and lower-cased before it is matched.
    QString query;
    QString category;
    // The viewer's favourite ids of the section's kind.
    QStringList favourites;
    // Whether the viewer may not see a category; null hides nothing.
    std::function<bool(const std::optional<QString>&)> hides;
};

// The ids of the two categories every film and series section lists before the provider's.
namespace MediaCategory {
inline const QString all = QStringLiteral("__all__");
inline const QString favourites = QStringLiteral("__favourites__");
} // namespace MediaCategory

// What the grid reads of a film or a series: its id and the date it sorts by.
inline const QString& mediaIdOf(const Movie& movie) { return movie.streamId; }
inline const QString& mediaIdOf(const Series& series) { return series.seriesId; }
inline const std::optional<QDateTime>& mediaDateOf(const Movie& movie) { return movie.added; }
inline const std::optional<QDateTime>& mediaDateOf(const Series& series) { return series.lastModified; }

// Which films (or series) of the loaded listing the grid shows, in which order. The listing is sorted
// once when it arrives (dated items newest first, then undated ones by name ignoring case), its names
// are case-folded into one buffer and its categories numbered, so a keystroke, a category or a filter
// only walks that order and compares.
template <typename T> class MediaItems
{
public:
    void setList(SharedList<T> list)
    {
        m_list = std::move(list);
        m_byId.clear();
        m_byIdMade = false;
        m_categories.clear();
        m_folded.clear();
        m_facts.clear();
        m_factsDone = 0;
        m_prefixes.clear();
        m_categoryAt.clear();
        const int count = m_list ? int(m_list->size()) : 0;
        m_sorted.resize(std::size_t(count));
        m_rank.resize(std::size_t(count));
        m_foldedAt.resize(std::size_t(count));
        m_categoryOf.resize(std::size_t(count));
        if (count == 0)
            return;

        const RecordList<T>& items = *m_list;
        std::size_t total = 0;
        for (const T& item : items)
            total += std::size_t(item.name.size()) + 1;
        m_folded.reserve(total + total / 4);
        // Dates as numbers: comparing QDateTime values in a sort of 300k items costs more than the sort.
        std::vector<qint64> dates(static_cast<std::size_t>(count));
        std::vector<char> dated(static_cast<std::size_t>(count));
        QHash<QString, int> categoryNumbers;
        for (int i = 0; i < count; ++i) {
            const T& item = items[std::size_t(i)];
            const int at = int(m_folded.size());
            m_folded += item.name.toLower().toStdString();
            m_foldedAt[std::size_t(i)] = {at, int(m_folded.size()) - at};
            m_folded += '\0';
            const std::optional<QDateTime>& date = mediaDateOf(item);
            dated[std::size_t(i)] = date && date->isValid() ? 1 : 0;
            dates[std::size_t(i)] = dated[std::size_t(i)] ? date->toMSecsSinceEpoch() : 0;
            if (item.categoryId) {
                auto found = categoryNumbers.constFind(*item.categoryId);
                if (found == categoryNumbers.cend()) {
                    found = categoryNumbers.insert(*item.categoryId, int(m_categories.size()));
                    m_categories.append(*item.categoryId);
                }
                m_categoryOf[std::size_t(i)] = *found;
            } else {
                m_categoryOf[std::size_t(i)] = -1;
            }
            m_sorted[std::size_t(i)] = i;
        }

        // Equal dates (and equal names) keep the catalogue's order.
        std::stable_sort(m_sorted.begin(), m_sorted.end(), [&](int a, int b) {
            const bool datedA = dated[std::size_t(a)];
            const bool datedB = dated[std::size_t(b)];
            if (datedA != datedB)
                return datedA;
            if (datedA)
                return dates[std::size_t(a)] > dates[std::size_t(b)];
            return foldedName(a).compare(foldedName(b)) < 0;
        });
        m_categoryAt.resize(std::size_t(count));
        for (int place = 0; place < count; ++place) {
            const int index = m_sorted[std::size_t(place)];
            m_rank[std::size_t(index)] = place;
            m_categoryAt[std::size_t(place)] = m_categoryOf[std::size_t(index)];
        }
    }

    const SharedList<T>& list() const { return m_list; }

    // Works out what the filter reads of the next `budget` items (title tags, rating), so that the
    // first filter or filter sheet need not wait for all of them; true once every item has them.
    // The section calls it in slices after a listing arrives; a filter before the end does the rest.
    bool workOutFacts(int budget)
    {
        const std::size_t count = m_list ? m_list->size() : 0;
        if (m_factsDone >= count)
            return true;
        if (m_facts.size() != count)
            m_facts.resize(count);
        for (; m_factsDone < count && budget > 0; ++m_factsDone, --budget) {
            const T& item = (*m_list)[m_factsDone];
            // Read from the title here rather than through the record, which would keep a copy of
            // the tags with each of its hundreds of thousands of records.
            const TitleTags tags = TitleTags::of(item.name);
            Facts& facts = m_facts[std::size_t(m_rank[m_factsDone])];
            facts.rated = item.rating.has_value();
            facts.rating = item.rating.value_or(0);
            facts.fourK = tags.fourK;
            facts.year = short(tags.year.value_or(0));
            if (tags.prefix)
                facts.prefix = m_prefixes.add(*tags.prefix);
        }
        if (m_factsDone == count)
            m_prefixes.finish();
        return m_factsDone == count;
    }
    bool factsReady() const { return !m_list || m_factsDone >= m_list->size(); }

    // The languages the filter sheet offers for this listing.
    QList<LanguageTagCount> languages()
    {
        workOutFacts(std::numeric_limits<int>::max());
        return m_prefixes.languages();
    }

    // Indexes into the listing, in display order.
    RecordRows visible(const MediaSelection& selection)
    {
        auto rows = std::make_shared<std::vector<int>>();
        if (!m_list || m_list->size() == 0)
            return rows;
        const std::vector<char> hidden = hiddenCategories(selection);
        const bool anyHidden = std::find(hidden.begin(), hidden.end(), 1) != hidden.end();
        const CatalogFilter& filter = selection.filter;
        const bool plain = !anyHidden && filter.isEmpty();
        const FastFilter fast = prepare(filter);
        // Walks in display order read the per-place arrays, which lie in that order.
        auto keepsAt = [&](int place) {
            const int category = m_categoryAt[std::size_t(place)];
            if (hidden[category < 0 ? hidden.size() - 1 : std::size_t(category)])
                return false;
            return passes(m_sorted[std::size_t(place)], place, filter, fast);
        };
        auto keeps = [&](int index) { return keepsAt(m_rank[std::size_t(index)]); };

        // A search runs over every category and keeps the catalogue's order.
        const QString query = selection.query.trimmed().toLower();
        if (!query.isEmpty()) {
            const std::vector<char> matched = matching(query);
            for (int index = 0, n = int(matched.size()); index < n; ++index) {
                if (matched[std::size_t(index)] && (plain || keeps(index)))
                    rows->push_back(index);
            }
            return rows;
        }

        if (selection.category == MediaCategory::favourites) {
            for (const QString& id : selection.favourites) {
                const std::optional<int> index = indexOf(id);
                if (index && (plain || keeps(*index)))
                    rows->push_back(*index);
            }
            std::sort(rows->begin(), rows->end(),
                      [&](int a, int b) { return m_rank[std::size_t(a)] < m_rank[std::size_t(b)]; });
            rows->erase(std::unique(rows->begin(), rows->end()), rows->end());
            return rows;
        }

        const int count = int(m_sorted.size());
        if (selection.category == MediaCategory::all) {
            if (plain) {
                *rows = m_sorted;
                return rows;
            }
            for (int place = 0; place < count; ++place) {
                if (keepsAt(place))
                    rows->push_back(m_sorted[std::size_t(place)]);
            }
            return rows;
        }

        const int category = int(m_categories.indexOf(selection.category));
        if (category < 0)
            return rows;
        for (int place = 0; place < count; ++place) {
            if (m_categoryAt[std::size_t(place)] == category && (plain || keepsAt(place)))
                rows->push_back(m_sorted[std::size_t(place)]);
        }
        return rows;
    }

private:
    // What the filter reads of each item, worked out on the first filtered rebuild of a listing: the
    // records themselves lie far apart in memory, these side by side.
    struct Facts
    {
        double rating = 0;
        bool rated = false;
        bool fourK = false;
        short year = 0;
        int prefix = -1;
    };
    // The filter as plain tests over Facts; `general` when it holds a criterion the browser never sets
    // (catch-up, a minimum quality), which the record's own check handles.
    struct FastFilter
    {
        bool active = false;
        bool general = false;
        std::vector<char> prefixAllowed;
    };

    FastFilter prepare(const CatalogFilter& filter)
    {
        FastFilter fast;
        if (filter.isEmpty())
            return fast;
        fast.active = true;
        if (filter.onlyArchive || filter.minQuality) {
            fast.general = true;
            return fast;
        }
        workOutFacts(std::numeric_limits<int>::max());
        fast.prefixAllowed = m_prefixes.allowed(filter.languages);
        return fast;
    }

    // The same tests as CatalogFilter::allows for a film or series; `place` is the item's place in
    // display order.
    bool passes(int index, int place, const CatalogFilter& filter, const FastFilter& fast) const
    {
        if (!fast.active)
            return true;
        if (fast.general)
            return filter.allows((*m_list)[std::size_t(index)]);
        const Facts& facts = m_facts[std::size_t(place)];
        if (!filter.languages.isEmpty() && (facts.prefix < 0 || !fast.prefixAllowed[std::size_t(facts.prefix)]))
            return false;
        if (filter.only4k && !facts.fourK)
            return false;
        // An unrated item passes a rating bound, as the record's own check lets it.
        if (facts.rated && ((filter.minRating && facts.rating < *filter.minRating)
                            || (filter.maxRating && facts.rating > *filter.maxRating)))
            return false;
        if (!filter.yearFrom && !filter.yearTo)
            return true;
        if (facts.year == 0)
            return false;
        return !(filter.yearFrom && facts.year < *filter.yearFrom) && !(filter.yearTo && facts.year > *filter.yearTo);
    }

    std::string_view foldedName(int index) const
    {
        const auto [at, length] = m_foldedAt[std::size_t(index)];
        return std::string_view(m_folded).substr(std::size_t(at), std::size_t(length));
    }

    // One entry per category number, then one for items without a category.
    std::vector<char> hiddenCategories(const MediaSelection& selection) const
    {
        std::vector<char> hidden(std::size_t(m_categories.size()) + 1, 0);
        if (!selection.hides)
            return hidden;
        for (qsizetype i = 0; i < m_categories.size(); ++i)
            hidden[std::size_t(i)] = selection.hides(m_categories[i]) ? 1 : 0;
        hidden.back() = selection.hides(std::nullopt) ? 1 : 0;
        return hidden;
    }

    // Marks the items whose folded name contains the query: the C library's substring search over the
    // NUL-separated names, a hit skipping the rest of its name. UTF-8 is self-synchronising, so a byte
    // match of the query is a match of its characters.
    std::vector<char> matching(const QString& query) const
    {
        std::vector<char> matched(m_foldedAt.size(), 0);
        const std::string needle = query.toStdString();
        if (needle.empty() || needle.find('\0') != std::string::npos)
            return matched;
        const char* const base = m_folded.data();
        const std::size_t total = m_folded.size();
        std::size_t from = 0;
        std::size_t name = 0;
        while (from < total) {
            const void* hit = ::memmem(base + from, total - from, needle.data(), needle.size());
            if (!hit)
                break;
            const std::size_t at = std::size_t(static_cast<const char*>(hit) - base);
            while (std::size_t(m_foldedAt[name].first + m_foldedAt[name].second) <= at)
                ++name;
            matched[name] = 1;
            from = std::size_t(m_foldedAt[name].first + m_foldedAt[name].second) + 1;
        }
        return matched;
    }

    std::optional<int> indexOf(const QString& id)
    {
        if (!m_byIdMade) {
            m_byId.reserve(qsizetype(m_list->size()));
            for (int i = int(m_list->size()) - 1; i >= 0; --i)
                m_byId.insert(mediaIdOf((*m_list)[std::size_t(i)]), i);
            m_byIdMade = true;
        }
        const auto found = m_byId.constFind(id);
        if (found == m_byId.cend())
            return std::nullopt;
        return *found;
    }

    SharedList<T> m_list;
    std::vector<int> m_sorted;
    std::vector<int> m_rank;
    // Lower-cased names in UTF-8, each followed by a NUL so a match never spans two names.
    std::string m_folded;
    std::vector<std::pair<int, int>> m_foldedAt;
    // Each item's category as a number into m_categories (-1 for none), by listing index and by place.
    std::vector<int> m_categoryOf;
    std::vector<int> m_categoryAt;
    QStringList m_categories;
    // By place in display order.
    std::vector<Facts> m_facts;
    // Items (in listing order) whose facts are worked out.
    std::size_t m_factsDone = 0;
    PrefixTable m_prefixes;
    // First listing index of each id, made when favourites first need it.
    QHash<QString, int> m_byId;
    bool m_byIdMade = false;
};
