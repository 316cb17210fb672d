#include "GridStore.h"

#include <algorithm>

namespace {
const QString kEmpty;
}

GridStore::GridStore() = default;

void GridStore::setColCount(int count)
{
    m_cols = std::max(count, 1);
    if (m_cols <= m_fixedCols)
        m_fixedCols = m_cols - 1;
}

void GridStore::setRowCount(int count)
{
    m_rows = std::max(count, 1);
    if (m_rows <= m_fixedRows)
        m_fixedRows = m_rows - 1;
}

void GridStore::restoreFixed()
{
    if (m_cols >= 2 && m_rows >= 2) {
        m_fixedCols = 1;
        m_fixedRows = 1;
    }
}

const QString& GridStore::cell(int col, int row) const
{
    if (col < 0 || row < 0 || static_cast<size_t>(col) >= m_columns.size())
        return kEmpty;
    const auto& column = m_columns[col];
    if (static_cast<size_t>(row) >= column.size())
        return kEmpty;
    return column[row];
}

void GridStore::setCell(int col, int row, const QString& text)
{
    if (col < 0 || row < 0)
        return;
    if (static_cast<size_t>(col) >= m_columns.size()) {
        if (text.isEmpty())
            return; // reads as empty anyway: no need to grow
        m_columns.resize(col + 1);
    }
    auto& column = m_columns[col];
    if (static_cast<size_t>(row) >= column.size()) {
        if (text.isEmpty())
            return;
        column.resize(row + 1);
    }
    column[row] = text;
}

void GridStore::clearAll()
{
    // Swapped out rather than cleared, so the memory of a large grid goes back at once.
    std::vector<std::vector<QString>>().swap(m_columns);
}
