/*
 * Keeps a set of grid cells as bitmaps, one vector of 64-bit words per column, with the number of
 * set bits counted alongside in m_size. Inserting grows the vectors just far enough; erasing
 * clears a bit but never shrinks them, and clear() gives the memory back. Iterators hold a column
 * and a row and skip over unset bits, so they depend on that layout.
 */
#include "HandEntries.h"

#include <bit>

HandEntries::HandEntries(std::initializer_list<quint64> keys)
{
    for (quint64 k : keys)
        insert(k);
}

bool HandEntries::insert(quint64 key)
{
    // Neither part may be negative, as size_t would make it a huge index. Row 130 lands in word 2,
    // bit 2.
    const size_t col = size_t(cellKeyCol(key)), row = size_t(cellKeyRow(key));
    if (col >= m_columns.size())
        m_columns.resize(col + 1);
    std::vector<uint64_t>& bits = m_columns[col];
    if (row / 64 >= bits.size())
        bits.resize(row / 64 + 1);
    const uint64_t mask = uint64_t(1) << (row % 64);
    if (bits[row / 64] & mask)
        return false;
    bits[row / 64] |= mask;
    ++m_size;
    return true;
}

size_t HandEntries::erase(quint64 key)
{
    if (!count(key))
        return 0;
    const size_t col = size_t(cellKeyCol(key)), row = size_t(cellKeyRow(key));
    m_columns[col][row / 64] &= ~(uint64_t(1) << (row % 64));
    --m_size;
    return 1;
}

size_t HandEntries::count(quint64 key) const
{
    const size_t col = size_t(cellKeyCol(key)), row = size_t(cellKeyRow(key));
    if (col >= m_columns.size() || row / 64 >= m_columns[col].size())
        return 0;
    return (m_columns[col][row / 64] >> (row % 64)) & 1;
}

void HandEntries::clear()
{
    std::vector<std::vector<uint64_t>>().swap(m_columns);
    m_size = 0;
}

bool HandEntries::operator==(const HandEntries& other) const
{
    // The vectors can't be compared directly, since erased keys leave zero words behind. With
    // equal sizes, finding each key of one set in the other is enough.
    if (m_size != other.m_size)
        return false;
    for (quint64 k : *this)
        if (!other.count(k))
            return false;
    return true;
}

HandEntries::const_iterator::const_iterator(const HandEntries* cells, size_t col, size_t bit)
    : m_cells(cells)
    , m_col(col)
    , m_bit(bit)
{
    settle();
}

void HandEntries::const_iterator::settle()
{
    const auto& columns = m_cells->m_columns;
    while (m_col < columns.size()) {
        const std::vector<uint64_t>& bits = columns[m_col];
        // Starting at m_bit = 70 means word 1 with its lowest 6 bits masked off; if bit 9 is the
        // next one set, m_bit becomes 73.
        for (size_t w = m_bit / 64; w < bits.size(); ++w) {
            // The bits of this word from m_bit on, the first word only.
            const uint64_t rest
                = w == m_bit / 64 ? bits[w] >> (m_bit % 64) << (m_bit % 64) : bits[w];
            if (rest) {
                m_bit = w * 64 + size_t(std::countr_zero(rest));
                return;
            }
        }
        ++m_col;
        m_bit = 0;
    }
    // Together with m_col at the column count this is exactly the position end() builds, which is
    // what stops a loop.
    m_bit = 0;
}

HandEntries::const_iterator& HandEntries::const_iterator::operator++()
{
    ++m_bit;
    settle();
    return *this;
}

HandEntries::const_iterator HandEntries::begin() const
{
    return const_iterator(this, 0, 0);
}

HandEntries::const_iterator HandEntries::end() const
{
    const_iterator e;
    e.m_cells = this;
    e.m_col = m_columns.size();
    return e;
}

HandEntries::const_iterator HandEntries::erase(const_iterator it)
{
    // Erasing leaves the vectors' sizes alone, so `it` remains usable and can step on from the
    // cleared bit.
    erase(*it);
    return ++it;
}
