/*
 * Adapts the grid store to Qt's table model, shifting between view indexes and grid coordinates by
 * the fixed row and column counts. Reads go straight to the store, while hand-entry marks, changed
 * cells and holiday names are kept here beside it and served through roles or accessors. An edit
 * from a view goes to the edit handler if one is set, otherwise into the store. Changes from the
 * program come in through writeCells, which signals cell by cell, or replaceContent, which wraps
 * them in one model reset. A write made to the store by another path reaches no view.
 */
#include "GridModel.h"

#include <QColor>
#include <algorithm>

#include "Holidays.h"

namespace {

// What a cell says about its day, or the statistics column it heads.
QVariant tipOf(const GridModel& model, int col, int row)
{
    // The holiday is asked first, so it wins over the statistics tip when a column has both.
    const QString holiday = model.holidayOf(col);
    if (!holiday.isEmpty())
        return holiday;
    if (model.store().cell(col, row) == QLatin1String("Dom.Lavorate"))
        return model.holidaysAsSundays()
            ? QStringLiteral("Domeniche e festivi lavorati («Festivi come domenica»)")
            : QStringLiteral("Domeniche lavorate");
    return {};
}

} // namespace

// Only a reference to the store is kept, so the store has to outlive the model.
GridModel::GridModel(GridStore& store, QObject* parent)
    : QAbstractTableModel(parent)
    , m_store(store)
{
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children; Qt expects zero for any valid parent.
    if (parent.isValid())
        return 0;
    return m_store.rowCount() - m_store.fixedRows();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_store.colCount() - m_store.fixedCols();
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int col = gridColumn(index.column());
    const int row = gridRow(index.row());
    if (role == ManualRole)
        return isManual(col, row);
    // Display text is cut at kMaxShownChars, but the edit role below hands out the whole cell: an
    // editor opened on a cut text would write back the cut one.
    if (role == Qt::DisplayRole)
        return shownText(col, row);
    if (role == Qt::EditRole)
        return m_store.cell(col, row);
    if (role == HolidayRole)
        return holidayOf(col);
    if (role == Qt::BackgroundRole)
        return holidayOf(col).isEmpty() ? QVariant() : QVariant(kHolidayShade);
    if (role == Qt::ToolTipRole)
        return tipOf(*this, col, row);
    return {};
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int col = gridColumn(index.column());
    const int row = gridRow(index.row());
    const QString text = value.toString();
    // Closing an editor without a change succeeds here, before the handler, so it causes neither a
    // write nor a signal.
    if (m_store.cell(col, row) == text)
        return true;
    // With a handler set, nothing is stored or signalled here, and the view is told the edit
    // succeeded whatever the handler did with it.
    if (m_editHandler) {
        m_editHandler(col, row, text);
        return true;
    }
    m_store.setCell(col, row, text);
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    emit cellEdited(col, row);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Holiday roles are answered before the filter on DisplayRole below, and only while a fixed
    // row exists to act as date header. With one fixed column, section 0 is grid column 1, the
    // first day of the year.
    if (orientation == Qt::Horizontal && m_store.fixedRows() > 0 && section >= 0
        && section < columnCount()) {
        const int col = gridColumn(section);
        if (role == HolidayRole)
            return holidayOf(col);
        if (role == Qt::BackgroundRole)
            return holidayOf(col).isEmpty() ? QVariant() : QVariant(kHolidayShade);
        if (role == Qt::ToolTipRole)
            return tipOf(*this, col, 0);
    }
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (m_store.fixedRows() == 0 || section < 0 || section >= columnCount())
            return {};
        return shownText(gridColumn(section), 0);
    }
    if (m_store.fixedCols() == 0 || section < 0 || section >= rowCount())
        return {};
    return shownText(0, gridRow(section));
}

void GridModel::setHolidays(std::vector<QString> namesByColumn, bool asSundays)
{
    // Compared before the move below; an unchanged list costs no repaint of the grid.
    if (namesByColumn == m_holidays && asSundays == m_holidaysAsSundays)
        return;
    m_holidays = std::move(namesByColumn);
    m_holidaysAsSundays = asSundays;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
            { Qt::BackgroundRole, Qt::ToolTipRole, HolidayRole });
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

std::vector<bool> GridModel::holidayFlags(int count) const
{
    // A negative count gives an empty list, and columns beyond the known holidays stay false.
    std::vector<bool> flags(static_cast<size_t>(std::max(count, 0)), false);
    for (size_t c = 0; c < flags.size() && c < m_holidays.size(); ++c)
        flags[c] = !m_holidays[c].isEmpty();
    return flags;
}

QModelIndex GridModel::indexOfCell(int col, int row) const
{
    // With one fixed row, grid row 0 becomes model row -1, for which index() answers an invalid
    // index; writeCells relies on that to recognise header cells.
    return index(row - m_store.fixedRows(), col - m_store.fixedCols());
}

void GridModel::setChangedCells(HandEntries cells)
{
    if (cells.empty() && m_changed.empty())
        return;
    m_changed = std::move(cells);
    // Being changed has no role of its own, so ManualRole is signalled to make the views redraw.
    // The whole body is covered because the cells that just lost the mark need it too.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), { ManualRole });
}

void GridModel::writeCells(const std::vector<CellWrite>& writes)
{
    for (const CellWrite& w : writes) {
        m_store.setCell(w.col, w.row, w.text);
        // An empty cell never keeps a mark: writing an empty text erases it even when the write
        // says manual.
        if (w.manual && !w.text.isEmpty())
            m_manual.insert(cellKey(w.col, w.row));
        else
            m_manual.erase(cellKey(w.col, w.row));
        const QModelIndex i = indexOfCell(w.col, w.row);
        // A body cell is signalled by its index. A cell in the fixed row or column has none, so
        // its whole header is announced instead.
        if (i.isValid())
            emit dataChanged(i, i, { Qt::DisplayRole, Qt::EditRole, ManualRole });
        else if (w.row == 0 || w.col == 0)
            emit headerDataChanged(w.row == 0 ? Qt::Horizontal : Qt::Vertical, 0,
                w.row == 0 ? columnCount() - 1 : rowCount() - 1);
        emit cellEdited(w.col, w.row);
    }
}

void GridModel::replaceContent(const std::function<void(GridStore&, HandEntries&)>& fill)
{
    beginResetModel();
    try {
        fill(m_store, m_manual);
    } catch (...) {
        // A reset that was begun has to be ended, or attached views stay in the middle of it.
        // Whatever `fill` wrote before throwing stays in the store.
        endResetModel();
        throw;
    }
    endResetModel();
}

// The hand-entry marks are left as they are, so this suits a `fill` after which they still belong
// to the same cells.
void GridModel::replaceContent(const std::function<void(GridStore&)>& fill)
{
    beginResetModel();
    try {
        fill(m_store);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}
