#pragma once

#include <QString>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

// The result grid's cells: every text is kept by (column, row) whatever the grid's size,
// so shrinking the grid and growing it back shows the same texts again. A cell that was
// never written reads as empty, and writing never fails because of the size.
class GridStore {
    struct Column;

public:
    // Texts of more characters are kept whole, not in a column's arena.
    static constexpr size_t kMaxArenaChars = 4096;

    // A new grid is 5 x 5 with one fixed row and one fixed column.
    GridStore();
    // A large grid going, a dropped undo step's say, hands its memory back to the system.
    ~GridStore();
    GridStore(const GridStore&) = default;
    GridStore(GridStore&&) noexcept = default;
    GridStore& operator=(const GridStore&) = default;
    GridStore& operator=(GridStore&&) noexcept = default;

    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    qint64 cellCount() const { return qint64(colCount()) * rowCount(); }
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

    QString cell(int col, int row) const;
    // Length in UTF-16 units, without building the text.
    qsizetype cellLength(int col, int row) const;
    // At most the first `maxChars` units of the text, never ending inside a surrogate pair:
    // enough for whatever a screen or a column width can show of a huge cell.
    QString cellPrefix(int col, int row, qsizetype maxChars) const;
    void setCell(int col, int row, const QString& text);

    // The text of a cell kept one byte per character, as Latin-1, without building a QString:
    // true with `latin1` set (empty for an empty cell), false for a cell that only cell()
    // reads. Rotas and grid files are written, read and saved a column at a time through it.
    bool latin1Cell(int col, int row, std::string_view& latin1) const;
    // latin1Cell for one column's rows in turn, without looking the column up again for
    // every cell: the passes that read a whole rota read it a day at a time.
    class ColumnReader {
    public:
        // Rows from 0 up to this may hold a text; every row beyond reads as empty.
        int rowsKept() const
        {
            return m_column ? static_cast<int>(std::min<size_t>(m_column->refs.size(), INT_MAX))
                            : 0;
        }
        bool latin1Cell(int row, std::string_view& latin1) const
        {
            if (!m_column || row < 0 || static_cast<size_t>(row) >= m_column->refs.size()) {
                latin1 = {};
                return true;
            }
            const Slot& s = m_column->refs[static_cast<size_t>(row)];
            if (s.info & (kLong | kWide))
                return false;
            latin1 = std::string_view(m_column->bytes.data() + s.offset, s.info & kSizeMask);
            return true;
        }

    private:
        friend class GridStore;
        explicit ColumnReader(const Column* column)
            : m_column(column)
        {
        }
        const Column* m_column;
    };
    ColumnReader columnReader(int col) const;
    // A hold on one column as it is now. While it is kept, any write to that column goes to a
    // copy of it, so a later hold equals this one only while the column is unchanged: what
    // was worked out from a column need not be worked out again.
    std::shared_ptr<const void> columnHold(int col) const
    {
        if (col < 0 || static_cast<size_t>(col) >= m_columns.size())
            return nullptr;
        return m_columns[static_cast<size_t>(col)];
    }
    // setCellLatin1 for one column's rows in turn: the column is made this grid's own once,
    // and a text goes into its arena at once, in the place of the one it replaces when that
    // is as long, at the end otherwise. The grid may be written otherwise meanwhile, but not
    // copied.
    class ColumnWriter {
    public:
        inline void setLatin1(int row, std::string_view latin1);

    private:
        friend class GridStore;
        ColumnWriter(GridStore* store, int col, Column* column)
            : m_store(store)
            , m_col(col)
            , m_column(column)
        {
        }
        GridStore* m_store;
        int m_col;
        Column* m_column;
    };
    ColumnWriter columnWriter(int col);
    // setCell(col, row, QString::fromLatin1(latin1)) without the QString.
    void setCellLatin1(int col, int row, std::string_view latin1);

    // Makes room for `rows` cells of a column and `bytes` bytes of their texts, so a load
    // that knows its sizes grows nothing twice.
    void reserveColumn(int col, int rows, size_t bytes);

    // Drops every text, outside the current size too, and hands the memory back to the
    // system.
    void clearAll();

private:
    // A text lives in its column's byte arena: one byte per character when every character
    // fits Latin-1 (as the texts of grid files and rotas do), UTF-16 otherwise. 8 bytes per
    // cell instead of a 24-byte QString plus a heap block of its own is what lets a file of
    // 20 million distinct cells load in a few times its size.
    struct Slot {
        uint32_t offset = 0; // in the arena, or nothing for a long text
        uint32_t info = 0; // byte count and kind
    };
    struct Column {
        std::vector<Slot> refs; // by row, grown on demand
        std::vector<char> bytes;
        size_t garbage = 0; // arena bytes no slot refers to any more
    };
    static constexpr uint32_t kWide = 1u << 31;
    static constexpr uint32_t kLong = 1u << 30;
    static constexpr uint32_t kSizeMask = kLong - 1;
    // Dead bytes a column's arena may hold before a write drops them.
    static constexpr size_t kMostGarbageKept = size_t(1) << 16;

    const Slot* slotAt(int col, int row) const;
    QString longText(int col, int row) const;
    // The first `chars` units of an arena text.
    QString text(int col, const Slot& s, qsizetype chars) const;
    void compact(Column& column);
    // Where setCell and setCellLatin1 meet: makes room for `n` bytes in the cell's slot, or
    // keeps `longText()` whole when it is too long for an arena; answers where to copy the
    // bytes, null when there is nothing to copy.
    template <typename LongText>
    char* place(int col, int row, qsizetype chars, bool wide, const LongText& longText);

    // Columns are shared between copies of a grid until one of them writes: an undo state, a
    // grid prepared off the window's thread and the grid on screen cost one grid, and putting
    // any of them in place is a few hundred pointer copies, not a copy of every text. A column
    // never written is null. Copies may be made on another thread while no one writes.
    const Column* columnAt(int col) const;
    Column& writableColumn(int col);
    std::vector<std::shared_ptr<Column>> m_columns;
    // Texts too long for an arena stay whole QStrings, shared with whoever shows them.
    std::unordered_map<uint64_t, QString> m_long;
    int m_cols = 5;
    int m_rows = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
};

[[gnu::always_inline]] inline void GridStore::ColumnWriter::setLatin1(int row, std::string_view latin1)
{
    const size_t n = latin1.size();
    if (m_column && row >= 0 && n > 0 && n <= kMaxArenaChars
        && m_column->bytes.size() + n <= kSizeMask) {
        std::vector<Slot>& refs = m_column->refs;
        if (static_cast<size_t>(row) >= refs.size())
            refs.resize(static_cast<size_t>(row) + 1);
        Slot& slot = refs[static_cast<size_t>(row)];
        const size_t had = slot.info & kSizeMask;
        // Past a text kept whole, or with dead texts about to be dropped, setCellLatin1 knows.
        if (!(slot.info & (kLong | kWide)) && m_column->garbage + had <= kMostGarbageKept) {
            std::vector<char>& bytes = m_column->bytes;
            if (n <= had) {
                m_column->garbage += had - n;
                std::memcpy(bytes.data() + slot.offset, latin1.data(), n);
            } else {
                m_column->garbage += had;
                slot.offset = static_cast<uint32_t>(bytes.size());
                // Most texts are a shift's one or two digits, or a roster's worker number:
                // no call to copy them.
                if (n <= 8)
                    for (const char c : latin1)
                        bytes.push_back(c);
                else
                    bytes.insert(bytes.end(), latin1.begin(), latin1.end());
            }
            slot.info = static_cast<uint32_t>(n);
            return;
        }
    }
    m_store->setCellLatin1(m_col, row, latin1);
}

// Whether two grids hold the same text in one cell, compared in place where both can.
bool sameCell(const GridStore& a, const GridStore& b, int col, int row);
