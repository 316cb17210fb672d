#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

inline quint64 cellKey(int col, int row)
{
    return (quint64(quint32(col)) << 32) | quint32(row);
}
inline int cellKeyCol(quint64 key)
{
    return int(key >> 32);
}
inline int cellKeyRow(quint64 key)
{
    return int(key & 0xffffffffu);
}

// Cells the user typed, pasted or loaded as a mark, keyed by cellKey(col, row). One bit per
// row of each column that has any: a grid loaded from a text file can hold millions of hand
// entries, and a hash set of them took about forty bytes each, twice over for the undo
// history. Columns and rows are those of a grid, so the bits stay within its size.
class HandEntries {
public:
    HandEntries() = default;
    HandEntries(std::initializer_list<quint64> keys);

    // Answers whether the key was not there before.
    bool insert(quint64 key);
    // Answers how many keys went (0 or 1).
    size_t erase(quint64 key);
    size_t count(quint64 key) const;
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear();
    bool operator==(const HandEntries& other) const;

    // Keys in ascending order: column by column, rows top to bottom.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = quint64;
        using difference_type = std::ptrdiff_t;
        using pointer = const quint64*;
        using reference = quint64;

        const_iterator() = default;
        quint64 operator*() const { return cellKey(int(m_col), int(m_bit)); }
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& o) const
        {
            return m_col == o.m_col && m_bit == o.m_bit;
        }

    private:
        friend class HandEntries;
        const_iterator(const HandEntries* cells, size_t col, size_t bit);
        // Moves to the first key at or after (m_col, m_bit), or to the end.
        void settle();
        const HandEntries* m_cells = nullptr;
        size_t m_col = 0;
        size_t m_bit = 0;
    };
    using iterator = const_iterator;

    const_iterator begin() const;
    const_iterator end() const;
    // Removes the key at `it`; answers the key after it.
    const_iterator erase(const_iterator it);

private:
    std::vector<std::vector<uint64_t>> m_columns;
    size_t m_size = 0;
};
