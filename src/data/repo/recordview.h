#pragma once

#include "data/repo/recordlist.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// Which records of a shared list are shown, in which order: indexes into the list. Shared and
// immutable, so a list model and the player can hold the same order without copying it.
using RecordRows = std::shared_ptr<const std::vector<int>>;

// A shared listing seen through an index vector: what a list shows, handed on without copying a
// record (the player zaps through the channel list it was opened from). Null rows mean every record
// in list order.
template <typename T> class RecordView
{
public:
    RecordView() = default;
    RecordView(std::shared_ptr<const RecordList<T>> list, RecordRows rows = {})
        : m_list(std::move(list)), m_rows(std::move(rows))
    {
    }

    const std::shared_ptr<const RecordList<T>>& list() const { return m_list; }
    const RecordRows& rows() const { return m_rows; }

    int size() const
    {
        if (!m_list)
            return 0;
        return m_rows ? int(m_rows->size()) : int(m_list->size());
    }
    bool empty() const { return size() == 0; }

    // The list index of the record at a row; the row must be below size().
    int indexAt(int row) const { return m_rows ? (*m_rows)[std::size_t(row)] : row; }
    const T& operator[](int row) const { return (*m_list)[std::size_t(indexAt(row))]; }

    // The first row whose record satisfies `match`.
    template <typename Match> std::optional<int> findRow(Match match) const
    {
        for (int row = 0, n = size(); row < n; ++row) {
            if (match((*this)[row]))
                return row;
        }
        return std::nullopt;
    }

    // Whether every index points into the list (rows computed elsewhere may not).
    bool isValid() const
    {
        if (!m_rows)
            return true;
        const std::size_t count = m_list ? m_list->size() : 0;
        return std::all_of(m_rows->begin(), m_rows->end(),
                           [count](int index) { return index >= 0 && std::size_t(index) < count; });
    }

private:
    std::shared_ptr<const RecordList<T>> m_list;
    RecordRows m_rows;
};

namespace RecordRowsOf {

// The indexes of the records that `keep` accepts, in list order.
template <typename T, typename Keep> std::vector<int> where(const RecordList<T>& list, Keep keep)
{
    std::vector<int> rows;
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        if (keep(list[i]))
            rows.push_back(int(i));
    }
    return rows;
}

// Orders rows by their records; records that compare equal keep their order.
template <typename T, typename Less> void sort(std::vector<int>& rows, const RecordList<T>& list, Less less)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return less(list[std::size_t(a)], list[std::size_t(b)]); });
}

} // namespace RecordRowsOf
