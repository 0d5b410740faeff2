#include "livechannels.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

const QString LiveChannels::allId = u"__all__"_s;
const QString LiveChannels::favouritesId = u"__favourites__"_s;
const QString LiveChannels::recentId = u"__recent__"_s;

void LiveChannels::setList(SharedList<Channel> list)
{
    m_list = std::move(list);
    m_byStreamId.clear();
    m_byStreamIdMade = false;
    m_categories.clear();
    m_folded.clear();
    m_search = SearchIndex();
    m_keptValid = false;
    m_facts.clear();
    m_prefixes.clear();
    const int count = m_list ? int(m_list->size()) : 0;
    m_sorted.resize(std::size_t(count));
    m_rank.resize(std::size_t(count));
    m_foldedAt.resize(std::size_t(count));
    m_categoryOf.resize(std::size_t(count));
    if (count == 0)
        return;

    const RecordList<Channel>& channels = *m_list;
    qsizetype total = 0;
    for (const Channel& channel : channels)
        total += channel.name.size() + 1;
    m_folded.reserve(total);
    QHash<QString, int> categoryNumbers;
    for (int i = 0; i < count; ++i) {
        const Channel& channel = channels[std::size_t(i)];
        const int at = int(m_folded.size());
        QString folded = channel.name.toLower();
        // A NUL inside a name would split it in two for the search.
        folded.replace(QChar(0), u' ');
        m_folded += folded;
        m_foldedAt[std::size_t(i)] = {at, int(m_folded.size()) - at};
        m_folded += QChar(0);
        if (channel.categoryId) {
            auto found = categoryNumbers.constFind(*channel.categoryId);
            if (found == categoryNumbers.cend()) {
                found = categoryNumbers.insert(*channel.categoryId, int(m_categories.size()));
                m_categories.append(*channel.categoryId);
            }
            m_categoryOf[std::size_t(i)] = *found;
        } else {
            m_categoryOf[std::size_t(i)] = -1;
        }
        m_sorted[std::size_t(i)] = i;
    }

    // Numbered channels first by number, then equal numbers (and every numberless one) by folded name.
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [&](int a, int b) {
        const qint64 na = channels[std::size_t(a)].num;
        const qint64 nb = channels[std::size_t(b)].num;
        const bool numberedA = na >= 1;
        const bool numberedB = nb >= 1;
        if (numberedA != numberedB)
            return numberedA;
        if (numberedA && na != nb)
            return na < nb;
        return foldedName(a).compare(foldedName(b)) < 0;
    });
    for (int place = 0; place < count; ++place)
        m_rank[std::size_t(m_sorted[std::size_t(place)])] = place;
    // A query is looked for in a UTF-8 copy of the same names, where memchr and memmem do the scan.
    m_search.assign(m_folded.toUtf8());
}

QStringView LiveChannels::foldedName(int index) const
{
    const auto [at, length] = m_foldedAt[std::size_t(index)];
    return QStringView(m_folded).mid(at, length);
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

LiveChannels::FastFilter LiveChannels::prepare(const CatalogFilter& filter)
{
    FastFilter fast;
    if (filter.isEmpty())
        return fast;
    fast.active = true;
    // Channels have no rating; a year bound needs each title's year, which only the general check reads.
    if (filter.yearFrom || filter.yearTo) {
        fast.general = true;
        return fast;
    }
    if (m_facts.empty() && m_list) {
        m_facts.resize(m_list->size());
        QHash<QString, int> prefixNumbers;
        for (std::size_t i = 0; i < m_list->size(); ++i) {
            const Channel& channel = (*m_list)[i];
            const TitleTags& tags = channel.titleTags();
            Facts& facts = m_facts[i];
            facts.fourK = tags.fourK;
            facts.hasArchive = channel.hasArchive;
            facts.quality = channel.quality();
            if (tags.prefix) {
                auto found = prefixNumbers.constFind(*tags.prefix);
                if (found == prefixNumbers.cend()) {
                    found = prefixNumbers.insert(*tags.prefix, int(m_prefixes.size()));
                    m_prefixes.append(*tags.prefix);
                }
                facts.prefix = *found;
            }
        }
    }
    fast.prefixAllowed.assign(std::size_t(m_prefixes.size()), 0);
    for (qsizetype i = 0; i < m_prefixes.size(); ++i)
        fast.prefixAllowed[std::size_t(i)] = filter.languages.contains(m_prefixes[i]) ? 1 : 0;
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
    if (!filter.languages.isEmpty() && (facts.prefix < 0 || !fast.prefixAllowed[std::size_t(facts.prefix)]))
        return false;
    if (filter.only4k && !facts.fourK)
        return false;
    if (filter.minQuality && facts.quality != ChannelQuality::unknown && facts.quality < *filter.minQuality)
        return false;
    return true;
}

std::vector<char> LiveChannels::matching(const QString& query) const
{
    std::vector<char> matched(m_foldedAt.size(), 0);
    for (const std::size_t index : m_search.find(query, std::numeric_limits<std::size_t>::max()))
        matched[index] = 1;
    return matched;
}

std::optional<int> LiveChannels::indexOf(const QString& streamId)
{
    if (!m_byStreamIdMade) {
        m_byStreamId.reserve(qsizetype(m_list->size()));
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
