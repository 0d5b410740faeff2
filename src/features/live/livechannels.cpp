/*
 * Turns a loaded channel listing into the rows to show for a selection. setList does the work that
 * holds for the whole listing: it folds the names, numbers the categories and sorts once into
 * m_sorted, with m_rank as its inverse. visible then walks that order or a list of ids and keeps
 * the indexes that pass the selection. The filter reads m_facts, which workOutFacts fills in steps
 * and prepare completes when needed, so prepare has to run before keeps. Facts, kept flags and the
 * stream id table belong to one listing, and setList resets them.
 */
#include "livechannels.h"

#include "data/models/channelnaming.h"

#include <algorithm>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <string_view>

using namespace Qt::StringLiterals;

const QString LiveChannels::allId = u"__all__"_s;
const QString LiveChannels::favouritesId = u"__favourites__"_s;
const QString LiveChannels::recentId = u"__recent__"_s;

namespace {

// Appends the lower-cased name in UTF-8. Most names are ASCII and need no QString made for them.
void appendFolded(QByteArray& out, const QString& name)
{
    const qsizetype at = out.size();
    const QChar* units = name.constData();
    const qsizetype length = name.size();
    out.resize(at + length);
    char* to = out.data() + at;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = units[i].unicode();
        if (unit >= 0x80) {
            // The bytes written so far are dropped and Qt folds the whole name, since its result
            // can differ in length from the count of UTF-16 units.
            out.truncate(at);
            out += name.toLower().toUtf8();
            break;
        }
        to[i] = unit >= u'A' && unit <= u'Z' ? char(unit + (u'a' - u'A')) : char(unit);
    }
    // A NUL inside a name would split it in two for the search.
    std::replace(out.begin() + at, out.end(), '\0', ' ');
}

// Up to eight bytes from `from` on, in comparison order; zero past the end.
quint64 eightBytes(std::string_view text, std::size_t from)
{
    // Names hold no NUL after appendFolded, so the zero padding sorts a name before a longer one
    // that starts with it: "bbc" comes before "bbc one".
    unsigned char bytes[8] = {};
    if (from < text.size())
        std::memcpy(bytes, text.data() + from, std::min<std::size_t>(8, text.size() - from));
    // Read as big-endian, the first byte weighs most, so comparing two numbers orders them as
    // comparing their bytes one by one would.
    return qFromBigEndian<quint64>(bytes);
}

} // namespace

QList<Channel> LiveChannels::head(int count) const
{
    QList<Channel> head;
    for (std::size_t i = 0; i < m_sorted.size() && head.size() < count; ++i)
        head.append((*m_list)[std::size_t(m_sorted[i])]);
    return head;
}

void LiveChannels::setList(SharedList<Channel> list)
{
    // Everything derived from the previous listing is reset before the early return for a null or
    // empty one, so no stale index outlives its listing.
    m_list = std::move(list);
    m_byStreamId.clear();
    m_byStreamIdMade = false;
    m_categories.clear();
    m_search = SearchIndex();
    m_keptValid = false;
    m_facts.clear();
    m_factsDone = 0;
    m_prefixes.clear();
    const int count = m_list ? int(m_list->size()) : 0;
    m_sorted.resize(std::size_t(count));
    m_rank.resize(std::size_t(count));
    m_categoryOf.resize(std::size_t(count));
    if (count == 0)
        return;

    const RecordList<Channel>& channels = *m_list;
    qsizetype total = 0;
    for (const Channel& channel : channels)
        total += channel.name.size() + 1;
    // Lower-cased names in UTF-8, each followed by a NUL: the search's buffer, and what the sort reads.
    QByteArray names;
    names.reserve(total + total / 8);
    std::vector<qsizetype> starts(static_cast<std::size_t>(count));
    QHash<QString, int> categoryNumbers;
    // Category number of the last channel that had one. Within a run of one category, a string
    // comparison then replaces the hash lookup.
    int last = -1;
    for (int i = 0; i < count; ++i) {
        const Channel& channel = channels[std::size_t(i)];
        starts[std::size_t(i)] = names.size();
        appendFolded(names, channel.name);
        names += '\0';
        if (channel.categoryId && last >= 0 && *channel.categoryId == m_categories[last]) {
            // Listings mostly come grouped by category.
            m_categoryOf[std::size_t(i)] = last;
        } else if (channel.categoryId) {
            auto found = categoryNumbers.constFind(*channel.categoryId);
            if (found == categoryNumbers.cend()) {
                // Numbers follow first appearance: the ids "7", "3", "7" make m_categories {"7",
                // "3"} and give the channels 0, 1, 0.
                found = categoryNumbers.insert(*channel.categoryId, int(m_categories.size()));
                m_categories.append(*channel.categoryId);
            }
            m_categoryOf[std::size_t(i)] = last = *found;
        } else {
            m_categoryOf[std::size_t(i)] = -1;
        }
    }
    // The name without its closing NUL. With "abc" and "de" stored, starts is {0, 4} and the
    // buffer has 7 bytes, so index 1 gives 7 - 4 - 1 = 2 bytes. The view points into names and
    // must not be used once names has been moved.
    const auto nameOf = [&](int index) {
        const qsizetype at = starts[std::size_t(index)];
        const qsizetype end = index + 1 < count ? starts[std::size_t(index) + 1] : names.size();
        return std::string_view(names.constData() + at, std::size_t(end - at - 1));
    };

    // Numbered channels first by number, then equal numbers (and every numberless one) by folded name,
    // then by listing order. Sorted on compact keys: reading each record inside the comparison made
    // this most of a listing's set-up, and many names share their first letters ("UK: ").
    struct SortKey
    {
        quint64 number;
        quint64 head;
        quint64 next;
        int index;
    };
    std::vector<SortKey> keys(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const qint64 number = channels[std::size_t(i)].num;
        const std::string_view name = nameOf(i);
        // Numbers below 1 count as none and take the largest value, which puts them last: 5, 0, 2
        // sorts as 2, 5, 0.
        keys[std::size_t(i)] = {number >= 1 ? quint64(number) : std::numeric_limits<quint64>::max(),
                                eightBytes(name, 0), eightBytes(name, 8), i};
    }
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (a.number != b.number)
            return a.number < b.number;
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        // Reached only when the first sixteen bytes agree. The view compares bytes as unsigned,
        // the order the two keys also follow, so the steps cannot contradict each other.
        if (const int byName = nameOf(a.index).compare(nameOf(b.index)); byName != 0)
            return byName < 0;
        // The index settles full ties, so equal names keep listing order although std::sort is not
        // stable.
        return a.index < b.index;
    });
    for (int place = 0; place < count; ++place) {
        const int index = keys[std::size_t(place)].index;
        m_sorted[std::size_t(place)] = index;
        m_rank[std::size_t(index)] = place;
    }
    // This has to come last, because the sort reads both buffers through nameOf.
    m_search.assign(std::move(names), std::move(starts));
}

std::vector<char> LiveChannels::hiddenCategories(const LiveSelection& selection) const
{
    // One entry per category number plus one for channels without a category (the last).
    std::vector<char> hidden(std::size_t(m_categories.size()) + 1, 0);
    if (!selection.hides)
        return hidden;
    for (qsizetype i = 0; i < m_categories.size(); ++i)
        hidden[std::size_t(i)] = selection.hides(m_categories[i]) ? 1 : 0;
    hidden.back() = selection.hides(std::nullopt) ? 1 : 0;
    return hidden;
}

bool LiveChannels::workOutFacts(int budget)
{
    const std::size_t count = m_list ? m_list->size() : 0;
    // This covers an empty listing and calls after the end, so finish below runs once per listing.
    if (m_factsDone >= count)
        return true;
    if (m_facts.size() != count)
        m_facts.resize(count);
    // m_factsDone carries over between calls: 2500 channels with a budget of 1000 take three
    // calls, which return false, false and true.
    for (; m_factsDone < count && budget > 0; ++m_factsDone, --budget) {
        const Channel& channel = (*m_list)[m_factsDone];
        // Read from the name here rather than through the record, which would keep a copy of the tags
        // with each of its hundreds of thousands of records.
        const TitleTags tags = TitleTags::of(channel.name);
        Facts& facts = m_facts[m_factsDone];
        facts.fourK = tags.fourK;
        facts.hasArchive = channel.hasArchive;
        facts.quality = ChannelNaming::qualityOf(channel.name);
        if (tags.prefix)
            facts.prefix = m_prefixes.add(*tags.prefix);
    }
    if (m_factsDone == count)
        m_prefixes.finish();
    return m_factsDone == count;
}

QList<LanguageTagCount> LiveChannels::languages()
{
    workOutFacts(std::numeric_limits<int>::max());
    return m_prefixes.languages();
}

LiveChannels::FastFilter LiveChannels::prepare(const CatalogFilter& filter)
{
    FastFilter fast;
    // An inactive result makes keeps stop after the hidden categories, so no facts have to be
    // worked out for it.
    if (filter.isEmpty())
        return fast;
    fast.active = true;
    // Channels have no rating; a year bound needs each title's year, which only the general check reads.
    if (filter.yearFrom || filter.yearTo) {
        fast.general = true;
        return fast;
    }
    workOutFacts(std::numeric_limits<int>::max());
    fast.prefixAllowed = m_prefixes.allowed(filter.languages);
    return fast;
}

bool LiveChannels::keeps(int index, const std::vector<char>& hidden, const CatalogFilter& filter,
                         const FastFilter& fast) const
{
    const int category = m_categoryOf[std::size_t(index)];
    if (hidden[category < 0 ? hidden.size() - 1 : std::size_t(category)])
        return false;
    if (!fast.active)
        return true;
    if (fast.general)
        return filter.allows((*m_list)[std::size_t(index)]);
    // The same tests as CatalogFilter::allows for a channel, over facts worked out once.
    const Facts& facts = m_facts[std::size_t(index)];
    if (filter.onlyArchive && !facts.hasArchive)
        return false;
    // Once languages are chosen, a channel without a prefix is dropped. Testing for a negative
    // number first also keeps the index in range.
    if (!filter.languages.isEmpty() && (facts.prefix < 0 || !fast.prefixAllowed[std::size_t(facts.prefix)]))
        return false;
    if (filter.only4k && !facts.fourK)
        return false;
    // A channel of unknown quality passes whatever minimum is set.
    if (filter.minQuality && facts.quality != ChannelQuality::unknown && facts.quality < *filter.minQuality)
        return false;
    return true;
}

std::vector<char> LiveChannels::matching(const QString& query) const
{
    std::vector<char> matched(m_sorted.size(), 0);
    // The hits are not limited: they become flags by listing index, and a limit would lose
    // channels before the display order is applied.
    for (const std::size_t index : m_search.find(query, std::numeric_limits<std::size_t>::max()))
        matched[index] = 1;
    return matched;
}

std::optional<int> LiveChannels::indexOf(const QString& streamId)
{
    if (!m_byStreamIdMade) {
        m_byStreamId.reserve(qsizetype(m_list->size()));
        // Walked backwards because insert replaces: with one id at 3 and 7, 7 goes in first and 3
        // overwrites it, so the first channel wins.
        for (int i = int(m_list->size()) - 1; i >= 0; --i)
            m_byStreamId.insert((*m_list)[std::size_t(i)].streamId, i);
        m_byStreamIdMade = true;
    }
    const auto found = m_byStreamId.constFind(streamId);
    if (found == m_byStreamId.cend())
        return std::nullopt;
    return *found;
}

RecordRows LiveChannels::visible(const LiveSelection& selection)
{
    auto rows = std::make_shared<std::vector<int>>();
    if (!m_list || m_list->size() == 0)
        return rows;
    const std::vector<char> hidden = hiddenCategories(selection);
    const bool anyHidden = std::find(hidden.begin(), hidden.end(), 1) != hidden.end();
    const CatalogFilter& filter = selection.filter;
    const bool plain = !anyHidden && filter.isEmpty();
    const QString query = selection.query.trimmed().toLower();
    const FastFilter fast = prepare(filter);

    // A query searches the whole listing: the chosen category plays no part, while hidden
    // categories and the filter still apply.
    if (!query.isEmpty()) {
        const std::vector<char> matched = matching(query);
        const std::vector<char>* passes = plain ? nullptr : &kept(hidden, filter, fast);
        for (int index : m_sorted) {
            if (matched[std::size_t(index)] && (!passes || (*passes)[std::size_t(index)]))
                rows->push_back(index);
        }
        return rows;
    }

    if (selection.category == recentId) {
        // Viewing order, no filter and no sort; only hidden categories stay out.
        for (const QString& id : selection.recent) {
            const std::optional<int> index = indexOf(id);
            if (index && keeps(*index, hidden, CatalogFilter(), FastFilter()))
                rows->push_back(*index);
        }
        return rows;
    }

    if (selection.category == favouritesId) {
        for (const QString& id : selection.favourites) {
            const std::optional<int> index = indexOf(id);
            if (index && keeps(*index, hidden, filter, fast))
                rows->push_back(*index);
        }
        // The ids come in the order of the favourites list, and the ranks bring them into display
        // order. Each rank belongs to one index, so a repeated id ends up next to its double,
        // where unique can remove it.
        std::sort(rows->begin(), rows->end(), [&](int a, int b) { return m_rank[std::size_t(a)] < m_rank[std::size_t(b)]; });
        rows->erase(std::unique(rows->begin(), rows->end()), rows->end());
        return rows;
    }

    if (selection.category == allId) {
        if (plain) {
            *rows = m_sorted;
            return rows;
        }
        const std::vector<char>& passes = kept(hidden, filter, fast);
        for (int index : m_sorted) {
            if (passes[std::size_t(index)])
                rows->push_back(index);
        }
        return rows;
    }

    // An id that no channel carries is not in m_categories and gives an empty result.
    const int category = int(m_categories.indexOf(selection.category));
    if (category < 0)
        return rows;
    const std::vector<char>* passes = plain ? nullptr : &kept(hidden, filter, fast);
    for (int index : m_sorted) {
        if (m_categoryOf[std::size_t(index)] == category && (!passes || (*passes)[std::size_t(index)]))
            rows->push_back(index);
    }
    return rows;
}

// Holds the result for the latest filter and hidden categories only. fast is not compared, as
// prepare derives it from the filter. The returned reference is to m_kept itself, so a later call
// with another pair changes what it shows.
const std::vector<char>& LiveChannels::kept(const std::vector<char>& hidden, const CatalogFilter& filter,
                                            const FastFilter& fast)
{
    if (m_keptValid && m_keptFilter == filter && m_keptHidden == hidden)
        return m_kept;
    m_kept.resize(m_sorted.size());
    for (std::size_t index = 0; index < m_kept.size(); ++index)
        m_kept[index] = keeps(int(index), hidden, filter, fast) ? 1 : 0;
    m_keptFilter = filter;
    m_keptHidden = hidden;
    m_keptValid = true;
    return m_kept;
}
