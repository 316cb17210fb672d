#include "GridStore.h"

#include <algorithm>
#include <cstring>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Longer texts are kept as QStrings of their own: an arena copy would gain nothing, and a
// bounded arena text keeps every column's arena far from the 32-bit offsets.

// Below this much freed memory, handing it back to the system costs more than it saves.
constexpr size_t kTrimBytes = size_t(16) << 20;

uint64_t longKey(int col, int row)
{
    return (uint64_t(uint32_t(col)) << 32) | uint32_t(row);
}

bool fitsLatin1(const QString& text)
{
    for (const QChar ch : text)
        if (ch.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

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

// Inline: every cell read of a whole grid goes through these two.
[[gnu::always_inline]] inline const GridStore::Column* GridStore::columnAt(int col) const
{
    if (col < 0 || static_cast<size_t>(col) >= m_columns.size())
        return nullptr;
    return m_columns[static_cast<size_t>(col)].get();
}

GridStore::Column& GridStore::writableColumn(int col)
{
    if (static_cast<size_t>(col) >= m_columns.size())
        m_columns.resize(static_cast<size_t>(col) + 1);
    std::shared_ptr<Column>& column = m_columns[static_cast<size_t>(col)];
    if (!column)
        column = std::make_shared<Column>();
    else if (column.use_count() > 1)
        column = std::make_shared<Column>(*column); // another copy of the grid keeps the old one
    return *column;
}

[[gnu::always_inline]] inline const GridStore::Slot* GridStore::slotAt(int col, int row) const
{
    const Column* column = row < 0 ? nullptr : columnAt(col);
    if (!column)
        return nullptr;
    const auto& refs = column->refs;
    if (static_cast<size_t>(row) >= refs.size())
        return nullptr;
    const Slot& s = refs[static_cast<size_t>(row)];
    return s.info == 0 ? nullptr : &s;
}

QString GridStore::longText(int col, int row) const
{
    const auto it = m_long.find(longKey(col, row));
    return it == m_long.end() ? QString() : it->second;
}

QString GridStore::text(int col, const Slot& s, qsizetype chars) const
{
    const char* d = m_columns[static_cast<size_t>(col)]->bytes.data() + s.offset;
    if (!(s.info & kWide))
        return QString::fromLatin1(d, chars);
    QString text(chars, Qt::Uninitialized);
    std::memcpy(text.data(), d, static_cast<size_t>(chars) * 2);
    return text;
}

QString GridStore::cell(int col, int row) const
{
    const Slot* s = slotAt(col, row);
    if (!s)
        return {};
    if (s->info & kLong)
        return longText(col, row);
    return text(col, *s, cellLength(col, row));
}

qsizetype GridStore::cellLength(int col, int row) const
{
    const Slot* s = slotAt(col, row);
    if (!s)
        return 0;
    if (s->info & kLong)
        return longText(col, row).size();
    const qsizetype n = s->info & kSizeMask;
    return (s->info & kWide) ? n / 2 : n;
}

QString GridStore::cellPrefix(int col, int row, qsizetype maxChars) const
{
    const qsizetype length = cellLength(col, row);
    if (length <= maxChars)
        return cell(col, row);
    const Slot* s = slotAt(col, row);
    const QString whole = (s->info & kLong) ? longText(col, row) : QString();
    const auto unit = [&](qsizetype i) {
        if (!whole.isNull())
            return whole[i];
        char16_t u;
        const char* d = m_columns[static_cast<size_t>(col)]->bytes.data() + s->offset;
        if (!(s->info & kWide))
            return QChar(static_cast<unsigned char>(d[i]));
        std::memcpy(&u, d + 2 * i, 2);
        return QChar(u);
    };
    qsizetype keep = std::max<qsizetype>(maxChars, 0);
    if (keep > 0 && unit(keep - 1).isHighSurrogate())
        --keep;
    return whole.isNull() ? text(col, *s, keep) : whole.left(keep);
}

void GridStore::reserveColumn(int col, int rows, size_t bytes)
{
    if (col < 0 || rows <= 0)
        return;
    Column& column = writableColumn(col);
    // Sized at once: a column written row after row then never grows its slots one by one.
    if (column.refs.size() < static_cast<size_t>(rows))
        column.refs.resize(static_cast<size_t>(rows));
    column.bytes.reserve(std::min<size_t>(bytes, std::numeric_limits<uint32_t>::max()));
}

void GridStore::compact(Column& column)
{
    std::vector<char> live;
    live.reserve(column.bytes.size() - column.garbage);
    for (Slot& s : column.refs) {
        if (s.info == 0 || (s.info & kLong))
            continue;
        const size_t n = s.info & kSizeMask;
        const uint32_t at = static_cast<uint32_t>(live.size());
        live.insert(
            live.end(), column.bytes.begin() + s.offset, column.bytes.begin() + s.offset + n);
        s.offset = at;
    }
    column.bytes.swap(live);
    column.garbage = 0;
}

template <typename LongText>
char* GridStore::place(int col, int row, qsizetype chars, bool wide, const LongText& longText)
{
    if (col < 0 || row < 0)
        return nullptr;
    if (chars == 0) {
        // Reads as empty anyway: no need to grow, nor to part from a shared column.
        const Column* c = columnAt(col);
        if (!c || static_cast<size_t>(row) >= c->refs.size() || c->refs[size_t(row)].info == 0)
            return nullptr;
    }
    Column& column = writableColumn(col);
    if (static_cast<size_t>(row) >= column.refs.size())
        column.refs.resize(static_cast<size_t>(row) + 1);

    Slot& slot = column.refs[static_cast<size_t>(row)];
    const size_t oldBytes = (slot.info & kLong) ? 0 : (slot.info & kSizeMask);
    if (slot.info & kLong)
        m_long.erase(longKey(col, row));

    const size_t n = static_cast<size_t>(chars) * (wide ? 2 : 1);
    if (n <= oldBytes && chars <= qsizetype(kMaxArenaChars)) {
        // A text no longer than the one it replaces takes its place: recomputing a rota
        // rewrites the same cells with texts of the same length.
        column.garbage += oldBytes - n;
    } else {
        column.garbage += oldBytes;
        slot = {};
        if (chars == 0)
            return nullptr;
        const size_t limit = std::numeric_limits<uint32_t>::max();
        // Dead texts are dropped once they outweigh the live ones, so rewriting a cell over
        // and over takes bounded memory.
        if (column.bytes.size() + n > limit
            || (column.garbage > kMostGarbageKept && column.garbage > column.bytes.size() / 2))
            compact(column);
        if (chars > qsizetype(kMaxArenaChars) || column.bytes.size() + n > limit) {
            m_long[longKey(col, row)] = longText();
            slot = { 0, kLong };
            return nullptr;
        }
        slot.offset = static_cast<uint32_t>(column.bytes.size());
        column.bytes.resize(column.bytes.size() + n);
    }
    slot.info = static_cast<uint32_t>(n) | (wide ? kWide : 0);
    return column.bytes.data() + slot.offset;
}

void GridStore::setCell(int col, int row, const QString& text)
{
    const bool wide = !fitsLatin1(text);
    char* d = place(col, row, text.size(), wide, [&] { return text; });
    if (!d)
        return;
    const size_t n = static_cast<size_t>(text.size());
    if (wide) {
        std::memcpy(d, text.constData(), n * 2);
    } else {
        const QChar* s = text.constData();
        for (size_t i = 0; i < n; ++i)
            d[i] = static_cast<char>(s[i].unicode());
    }
}

GridStore::~GridStore()
{
    clearAll();
}

void GridStore::setCellLatin1(int col, int row, std::string_view latin1)
{
    const auto chars = static_cast<qsizetype>(latin1.size());
    char* d
        = place(col, row, chars, false, [&] { return QString::fromLatin1(latin1.data(), chars); });
    if (d && chars > 0)
        std::memcpy(d, latin1.data(), latin1.size());
}

bool sameCell(const GridStore& a, const GridStore& b, int col, int row)
{
    std::string_view x, y;
    if (a.latin1Cell(col, row, x) && b.latin1Cell(col, row, y))
        return x == y;
    return a.cell(col, row) == b.cell(col, row);
}

GridStore::ColumnReader GridStore::columnReader(int col) const
{
    return ColumnReader(columnAt(col));
}

GridStore::ColumnWriter GridStore::columnWriter(int col)
{
    return ColumnWriter(this, col, col < 0 ? nullptr : &writableColumn(col));
}

bool GridStore::latin1Cell(int col, int row, std::string_view& latin1) const
{
    return columnReader(col).latin1Cell(row, latin1);
}

void GridStore::clearAll()
{
    size_t freed = m_long.size() * sizeof(QString);
    for (const auto& c : m_columns)
        if (c && c.use_count() == 1) // a column another copy keeps stays
            freed += c->bytes.capacity() + c->refs.capacity() * sizeof(Slot);
    // Swapped out rather than cleared, so the memory of a large grid goes back at once.
    std::vector<std::shared_ptr<Column>>().swap(m_columns);
    std::unordered_map<uint64_t, QString>().swap(m_long);
#if defined(__GLIBC__)
    // Free heap pages below live blocks stay with the process until trimmed: without this
    // a large load followed by a small one keeps the large one's footprint.
    if (freed >= kTrimBytes)
        malloc_trim(0);
#endif
}
