#pragma once

#include <memory>

#include <QRect>
#include <QTableView>
#include <cstddef>
#include <functional>

class GridModel;
class GridStore;
class QAbstractButton;

// The result grid's view. Grid row 0 and column 0, while fixed, are drawn by the header
// views and the corner button; every other cell by a light delegate. All of them are drawn
// flat by this class (the platform style would paint headers as gradients) and then handed
// to the draw-cell hook, which may paint over them.
class GridView : public QTableView {
    Q_OBJECT

public:
    // How a cell is drawn: a hook that paints over it keeps the selection visible.
    struct CellState {
        bool selected = false;
        bool current = false;
    };
    // Called after the default drawing of every painted cell, fixed cells included, with
    // the cell's grid column and row and its rectangle without the grid lines.
    using DrawCellHook = std::function<void(
        QPainter* painter, int col, int row, const QRect& rect, CellState state)>;

    explicit GridView(QWidget* parent = nullptr);

    void setGridModel(GridModel* model);
    GridModel* gridModel() const { return m_model; }
    void setDrawCellHook(DrawCellHook hook) { m_hook = std::move(hook); }
    // Which cells carry a finding of the rota check: they get a red corner, drawn after the
    // hook so that a Sunday keeps its green. Asked once per painted cell.
    using MarkLookup = std::function<bool(int col, int row)>;
    void setMarkLookup(MarkLookup lookup) { m_marks = std::move(lookup); }
    void paintMark(QPainter* painter, int col, int row, const QRect& rect) const;

    // Column and row width in pixels at 96 dots per inch; scaled with the font resolution.
    void setCellSize(int width, int height);
    // Widens the label column to its longest label, and the columns under the statistics
    // headers to them, within bounds: the names and "Dom.Lavorate" read whole, and a huge
    // label costs no more than a long one.
    void fitLabelColumn();
    // The label column's widest, at 96 dots per inch, and the characters measured of a label.
    static constexpr int kMaxLabelWidth = 260;
    static constexpr qsizetype kMaxLabelChars = 100;

    // Selected rectangle in grid coordinates (left, top, right, bottom, all inclusive); the
    // current cell alone when no range is selected.
    QRect selectionRect() const;
    // Current cell in grid coordinates.
    QPoint currentCell() const;
    // Makes a cell current and the only one selected, clamped into the non-fixed cells.
    void setCurrentCell(int col, int row);

    // Writes what the user is typing into the cell, so commands see it.
    void commitOpenEditor();
    // Closes an open cell editor, leaving the cell as it was.
    void cancelOpenEditor();
    // The text being typed into the open cell editor; null when none is open.
    QString openEditorText() const;
    // A cell's editor is open.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

    // The text to draw in a cell: the model's shownText, empty without a model. Draw hooks
    // use it too, so no painting ever lays out a huge text.
    QString displayText(int col, int row) const;

    // Paints one cell the way a fixed cell looks, then calls the hook. Used by the headers.
    void paintFixedCell(QPainter* painter, int col, int row, const QRect& sectionRect) const;
    void callHook(QPainter* painter, int col, int row, const QRect& rect, CellState state) const;

signals:
    // Keys the grid gives to the window's commands instead of handling them as a table
    // view does (a view copies only the current cell).
    void copyRequested();
    void pasteRequested();
    void deleteRequested();
    void undoRequested();
    void redoRequested();
    // F2: rename when the current cell is in a worker's row, otherwise edit it.
    void renameOrEditRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void syncFixed();

    void fitLabelColumnSoon();

    GridModel* m_model = nullptr;
    QAbstractButton* m_corner = nullptr;
    int m_cellWidth = 64;
    // The label column's width for the labels of now, at least `width`.
    int labelColumnWidth(int width, double scale) const;
    static std::size_t labelsDigest(const GridStore& store);
    bool m_fitPending = false;
    // The labels the label column was last fitted to, and what it took: a grid put in place
    // with the same labels (a computation's, an undo's) is not measured again. The same
    // column is known from its hold; the same texts in a column written anew, as every
    // computation writes it, from a digest of them.
    struct FittedLabels {
        std::shared_ptr<const void> labels;
        std::size_t digest = 0;
        int rows = -1;
        double scale = 0;
        QFont font;
        int base = 0;
        int width = 0;
    } m_fitted;
    DrawCellHook m_hook;
    MarkLookup m_marks;
};
