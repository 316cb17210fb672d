#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "HandEntries.h"

// Hand entries as bits: the set answers like a set of keys, walks them in ascending order
// across word and column boundaries, and survives removal while walking.
TEST(HandEntries, BehavesAsASetOfKeysInOrder)
{
    const std::vector<quint64> chiavi = { cellKey(0, 0), cellKey(0, 63), cellKey(0, 64),
        cellKey(0, 1000), cellKey(2, 127), cellKey(2, 128), cellKey(7, 5) };
    HandEntries m;
    for (auto it = chiavi.rbegin(); it != chiavi.rend(); ++it)
        EXPECT_TRUE(m.insert(*it));
    EXPECT_FALSE(m.insert(cellKey(2, 127)));
    EXPECT_EQ(m.size(), chiavi.size());
    EXPECT_EQ(std::vector<quint64>(m.begin(), m.end()), chiavi);
    EXPECT_EQ(m.count(cellKey(0, 63)), 1u);
    EXPECT_EQ(m.count(cellKey(1, 63)), 0u);
    EXPECT_EQ(m.count(cellKey(0, 5000)), 0u);
    EXPECT_EQ(m.count(cellKey(99, 0)), 0u);

    // Equal whatever the order of insertion and whatever room removed keys left behind.
    HandEntries altra = { cellKey(7, 5), cellKey(0, 0), cellKey(9, 9000) };
    altra.erase(cellKey(9, 9000));
    for (quint64 k : chiavi)
        altra.insert(k);
    EXPECT_EQ(altra, m);
    EXPECT_EQ(altra.erase(cellKey(9, 9000)), 0u);

    // Removal while walking, as a re-plan drops the entries that no longer hold a text.
    for (auto it = m.begin(); it != m.end();)
        it = (*it & 1) ? m.erase(it) : std::next(it);
    EXPECT_EQ(std::vector<quint64>(m.begin(), m.end()),
        (std::vector<quint64> {
            cellKey(0, 0), cellKey(0, 64), cellKey(0, 1000), cellKey(2, 128) }));
    EXPECT_NE(altra, m);
    m.clear();
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.begin(), m.end());
}
