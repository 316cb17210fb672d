#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

#include "GridStore.h"
#include "HandEntries.h"

// Serves the grid cell store to a QTableView. The fixed row and column are not model cells:
// they are shown by the view's header views, so they neither scroll nor take edits. Model
// (row, column) is therefore grid (row - fixedRows, column - fixedCols); once a count rule
// has dropped the fixed row or column, grid row 0 or column 0 becomes an ordinary cell.
// One cell's text and whether the user made it (a hand entry) rather than the planner.
struct CellWrite {
    int col = 0;
    int row = 0;
    QString text;
    bool manual = false;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // True for a hand entry; the view draws it so that it reads differently.
    static constexpr int ManualRole = Qt::UserRole + 1;
    // The name of the public holiday a cell's day is, empty on any other day.
    static constexpr int HolidayRole = Qt::UserRole + 2;

    explicit GridModel(GridStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const GridStore& store() const { return m_store; }
    const HandEntries& manualCells() const { return m_manual; }
    bool isManual(int col, int row) const { return m_manual.count(cellKey(col, row)) != 0; }

    // An edit through the view goes to this handler instead of the store when one is set,
    // so that the window can make it a step that can be undone.
    using EditHandler = std::function<void(int col, int row, const QString& text)>;
    void setEditHandler(EditHandler handler) { m_editHandler = std::move(handler); }

    // Cells the last re-plan changed, drawn apart until the next step; empty for none.
    void setChangedCells(HandEntries cells);
    bool isChanged(int col, int row) const { return m_changed.count(cellKey(col, row)) != 0; }
    const HandEntries& changedCells() const { return m_changed; }

    // Writes texts and hand-entry marks, telling the views about each changed cell.
    void writeCells(const std::vector<CellWrite>& writes);

    // Characters of a cell that any drawing or size hint looks at. Laying out a 10 MB text
    // took seconds on every repaint; no cell is wide enough to show more than this.
    static constexpr qsizetype kMaxShownChars = 1000;
    // The start of a cell's text that the grid shows: whole unless it is longer than
    // kMaxShownChars. Editing and every command still get the whole text.
    QString shownText(int col, int row) const
    {
        return m_store.cellPrefix(col, row, kMaxShownChars);
    }

    int gridColumn(int modelColumn) const { return modelColumn + m_store.fixedCols(); }
    int gridRow(int modelRow) const { return modelRow + m_store.fixedRows(); }
    // Invalid for a fixed cell or a cell outside the grid.
    QModelIndex indexOfCell(int col, int row) const;

    // The public holidays of the grid's days, one name per column (column g is day g of the
    // year, empty for a working day), and whether they count as Sundays, which the
    // "Dom.Lavorate" header's tooltip tells. Holiday cells get the holiday shade as their
    // background and the name as their tooltip, in the body and in the date header.
    void setHolidays(std::vector<QString> namesByColumn, bool asSundays);
    QString holidayOf(int col) const
    {
        return col >= 0 && static_cast<size_t>(col) < m_holidays.size()
            ? m_holidays[static_cast<size_t>(col)]
            : QString();
    }
    bool holidaysAsSundays() const { return m_holidaysAsSundays; }
    // Which of the columns 0..count-1 are holidays, as the workbook takes them.
    std::vector<bool> holidayFlags(int count) const;

    // Lets `fill` rewrite the store, size and fixed counts included, inside one model reset:
    // attached views rebuild once instead of hearing about every cell. The reset ends even
    // when `fill` throws, and the exception goes on to the caller.
    void replaceContent(const std::function<void(GridStore&)>& fill);
    // As replaceContent, replacing the hand-entry marks too.
    void replaceContent(const std::function<void(GridStore&, HandEntries&)>& fill);

signals:
    // A cell changed through the view's editor, in grid coordinates.
    void cellEdited(int col, int row);

private:
    GridStore& m_store;
    HandEntries m_manual;
    HandEntries m_changed;
    EditHandler m_editHandler;
    std::vector<QString> m_holidays;
    bool m_holidaysAsSundays = false;
};
