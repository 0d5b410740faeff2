#include "searchindex.h"

#include <algorithm>
#include <cstring>

void SearchIndex::build(std::size_t count, const std::function<QString(std::size_t)>& nameOf)
{
    m_names.clear();
    m_starts.clear();
    m_starts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        m_starts.push_back(m_names.size());
        // A NUL inside a name would let a match cross into the next one.
        QByteArray folded = nameOf(i).toLower().toUtf8();
        folded.replace('\0', ' ');
        m_names.append(folded);
        m_names.append('\0');
    }
}

void SearchIndex::assign(QByteArray endedNames, std::vector<qsizetype> starts)
{
    m_names = std::move(endedNames);
    m_starts = std::move(starts);
}

std::vector<std::size_t> SearchIndex::find(const QString& query, std::size_t limit,
                                           const std::function<bool(std::size_t)>& skip) const
{
    std::vector<std::size_t> found;
    const QByteArray needle = query.toLower().toUtf8();
    if (needle.isEmpty() || needle.contains('\0') || limit == 0)
        return found;
    const char* begin = m_names.constData();
    const char* end = begin + m_names.size();
    const char* from = begin;
    std::size_t item = 0;
    while (from < end) {
        // One letter, the commonest query while typing, needs no substring search.
        const void* hit = needle.size() == 1
            ? std::memchr(from, needle.front(), std::size_t(end - from))
            : memmem(from, std::size_t(end - from), needle.constData(), std::size_t(needle.size()));
        if (!hit)
            break;
        const qsizetype at = static_cast<const char*>(hit) - begin;
        // The name holding the match: the last start at or before it. Matches come in order, so the
        // search gallops on from the last one's name instead of searching every start again.
        std::size_t low = item;
        std::size_t high = item + 1;
        for (std::size_t step = 1; high < m_starts.size() && m_starts[high] <= at; step *= 2) {
            low = high;
            high = low + step;
        }
        high = std::min(high, m_starts.size());
        item = std::size_t(std::upper_bound(m_starts.begin() + qsizetype(low), m_starts.begin() + qsizetype(high), at) -
                           m_starts.begin()) - 1;
        if (!skip || !skip(item)) {
            found.push_back(item);
            if (found.size() == limit)
                break;
        }
        // On to the next name: one item counts once.
        from = item + 1 == m_starts.size() ? end : begin + m_starts[item + 1];
    }
    return found;
}
