#pragma once

#include <QString>
#include <vector>

// The result grid's cells: every text is kept by (column, row) whatever the grid's size,
// so shrinking the grid and growing it back shows the same texts again. A cell that was
// never written reads as empty, and writing never fails because of the size.
class GridStore {
public:
    // A new grid is 5 x 5 with one fixed row and one fixed column.
    GridStore();

    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    int fixedCols() const { return m_fixedCols; }
    int fixedRows() const { return m_fixedRows; }

    // A count below 1 is taken as 1; a count not larger than the fixed columns (rows)
    // reduces them to count - 1. No text is cleared or moved.
    void setColCount(int count);
    void setRowCount(int count);

    // One fixed row and one fixed column again, whenever the grid is at least 2 x 2.
    // Commands call it after laying the grid out, so a grid that once shrank to a single
    // row or column does not stay without its headers for good.
    void restoreFixed();

    const QString& cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    // Drops every text, outside the current size too.
    void clearAll();

private:
    std::vector<std::vector<QString>> m_columns; // [column][row], grown on demand
    int m_cols = 5;
    int m_rows = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
};
