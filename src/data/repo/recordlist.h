/*
 * Stores records in a vector of blocks and turns an index into a block and a slot by division and
 * remainder. push_back fills the last block and opens a new one when it is full, so the blocks
 * before the last are full and the arithmetic holds. Iterators are a list pointer plus an index
 * and read through the same operator[].
 */
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>
#include <vector>

// An append-only list of records kept in blocks of a fixed size. Growing never moves a record, so the
// peak stays at the records' own size (a vector's doubling needs up to three times that), and a block
// is one allocation for many records (a deque of records this size allocates one node per record).
template <typename T>
class RecordList
{
public:
    static constexpr std::size_t blockSize = 512;

    // Holding an index instead of a record pointer lets an iterator step across blocks and stay
    // usable after an append, but the list must outlive it.
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;

        reference operator*() const { return (*m_list)[m_index]; }
        pointer operator->() const { return &(*m_list)[m_index]; }
        // The sum is done in signed numbers so that a negative n steps back: index 5 with n = -2
        // reads record 3.
        reference operator[](difference_type n) const { return (*m_list)[std::size_t(difference_type(m_index) + n)]; }

        const_iterator& operator++() { ++m_index; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++m_index; return old; }
        const_iterator& operator--() { --m_index; return *this; }
        const_iterator operator--(int) { const_iterator old = *this; --m_index; return old; }
        const_iterator& operator+=(difference_type n) { m_index = std::size_t(difference_type(m_index) + n); return *this; }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return difference_type(a.m_index) - difference_type(b.m_index);
        }
        // Compares positions only, so both iterators must come from the same list.
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_index == b.m_index; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_index <=> b.m_index; }

    private:
        friend class RecordList;
        const_iterator(const RecordList* list, std::size_t index) : m_list(list), m_index(index) {}

        const RecordList* m_list = nullptr;
        std::size_t m_index = 0;
    };

    void push_back(T&& record)
    {
        // Reserving the whole block up front means that filling it does not reallocate. The 513th
        // record is the first to open a second block.
        if (m_blocks.empty() || m_blocks.back().size() == blockSize) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(blockSize);
        }
        m_blocks.back().push_back(std::move(record));
        ++m_size;
    }
    void push_back(const T& record) { push_back(T(record)); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // There is no bounds check. Index 1300 gives block 2 and slot 276, as 1300 - 2 * 512 = 276.
    const T& operator[](std::size_t index) const { return m_blocks[index / blockSize][index % blockSize]; }
    T& operator[](std::size_t index) { return m_blocks[index / blockSize][index % blockSize]; }
    const T& front() const { return (*this)[0]; }
    // Needs a non-empty list, as front does.
    const T& back() const { return m_blocks.back().back(); }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

    bool operator==(const RecordList& other) const
    {
        // Sizes are compared first because std::equal reads the other list without knowing its
        // end.
        return m_size == other.m_size && std::equal(begin(), end(), other.begin());
    }

private:
    std::vector<std::vector<T>> m_blocks;
    std::size_t m_size = 0;
};
