/*
 * Shows a GridModel as a table whose first row and column stay put as headers while the store has
 * them fixed. View sections count only the scrolling cells, grid coordinates count the fixed ones
 * too; gridColumn and gridRow turn the first into the second, and methods that take or give a cell
 * use grid coordinates. Headers, corner and body cells are painted along separate paths that meet
 * in displayText and callHook, so text and hook behave alike. Model resets, label changes and a
 * new cell size lead to fitLabelColumn, which remembers its last measure in m_fitted. Clipboard,
 * undo and delete keys leave as signals.
 */
#include "GridView.h"

#include <QAbstractButton>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>

#include "GridLayout.h"
#include "GridModel.h"
#include "GridStore.h"
#include "Holidays.h"

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;

// Text stands 2 pixels from the cell's left and top edges in every cell, so a cell that the
// draw-cell hook repaints keeps its text in place.
QRect textRect(const QRect& cell)
{
    return cell.adjusted(2, 2, 0, 0);
}

// Shows grid row 0 (horizontal) or column 0 (vertical) while they are fixed.
class FixedHeader : public QHeaderView {
public:
    FixedHeader(Qt::Orientation orientation, GridView* view)
        : QHeaderView(orientation, view)
        , m_view(view)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
        setMinimumSectionSize(0);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const GridModel* model = m_view->gridModel();
        if (!model || !rect.isValid())
            return;
        // logicalIndex counts scrolling sections, so it is converted first: with one fixed column,
        // section 0 is grid column 1.
        if (orientation() == Qt::Horizontal)
            m_view->paintFixedCell(painter, model->gridColumn(logicalIndex), 0, rect);
        else
            m_view->paintFixedCell(painter, 0, model->gridRow(logicalIndex), rect);
    }

private:
    GridView* m_view;
};

// Plain text on a flat background: cheaper than the styled item drawing, and the same
// text position as the fixed cells.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(GridView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    // Paints in layers whose order matters: background, text and focus frame, then the hook, which
    // may cover the whole cell, and last the hand-entry corner, the change frame and the mark, so
    // that the hook cannot hide them. The save and restore keep one cell's pen, brush and font
    // from reaching the next.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        const GridModel* model = m_view->gridModel();
        if (!model)
            return;
        const int col = model->gridColumn(index.column());
        const int row = model->gridRow(index.row());
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled)
            ? QPalette::Disabled
            : (option.state & QStyle::State_Active) ? QPalette::Active
                                                    : QPalette::Inactive;
        const bool selected = option.state & QStyle::State_Selected;

        painter->save();
        // A holiday's day shows its shade; the draw-cell hook paints a Sunday over it.
        const QVariant shade = selected ? QVariant() : index.data(Qt::BackgroundRole);
        painter->fillRect(option.rect,
            shade.isValid()
                ? shade.value<QColor>()
                : option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // A hand entry reads differently, not only by colour: bold italic, with a mark in
        // its bottom-left corner.
        const bool manual = model->isManual(col, row);
        QFont font = option.font;
        if (manual) {
            font.setBold(true);
            font.setItalic(true);
        }
        // Font and pen stay set on the painter when the hook runs, so a hook that draws the text
        // again gets the bold italic too unless it sets its own.
        painter->setFont(font);
        painter->drawText(textRect(option.rect), kTextFlags, m_view->displayText(col, row));
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor
                = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
            m_view->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_view);
        }
        m_view->callHook(painter, col, row, option.rect,
            { selected, (option.state & QStyle::State_HasFocus) != 0 });
        if (manual) {
            const QRect r = option.rect;
            const int lato = std::max(4, r.height() / 4);
            const QPoint angolo[3] = { r.bottomLeft(), r.bottomLeft() - QPoint(0, lato),
                r.bottomLeft() + QPoint(lato, 0) };
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(255, 200, 0));
            painter->drawPolygon(angolo, 3);
        }
        if (model->isChanged(col, row)) {
            // A cell a re-plan changed: a frame, so that a Sunday keeps its green.
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(QColor(0, 90, 220), 2));
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
        m_view->paintMark(painter, col, row, option.rect);
        painter->restore();
    }

private:
    GridView* m_view;
};

} // namespace

GridView::GridView(QWidget* parent)
    : QTableView(parent)
{
    setHorizontalHeader(new FixedHeader(Qt::Horizontal, this));
    setVerticalHeader(new FixedHeader(Qt::Vertical, this));
    setItemDelegate(new CellDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Tab leaves the grid for the next control instead of walking hundreds of cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The corner button is looked up as the view's direct child, since Qt gives no accessor for
    // it. eventFilter paints grid cell 0,0 on it, which neither header covers.
    m_corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_corner)
        m_corner->installEventFilter(this);
    setCellSize(64, 24);
}

void GridView::setGridModel(GridModel* model)
{
    m_model = model;
    setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &GridView::syncFixed);
    // A rename writes a label cell at a time: one fit after them all.
    connect(model, &QAbstractItemModel::headerDataChanged, this,
        [this](Qt::Orientation orientation) {
            if (orientation == Qt::Vertical)
                fitLabelColumnSoon();
        });
    syncFixed();
}

// Takes sizes in pixels at 96 dpi and scales them to the screen: 64 by 24 at 120 dpi becomes 80 by
// 30. m_cellWidth keeps the unscaled width because fitLabelColumn does its own scaling.
void GridView::setCellSize(int width, int height)
{
    const double scale = logicalDpiY() / 96.0;
    const int w = static_cast<int>(std::lround(width * scale));
    const int h = static_cast<int>(std::lround(height * scale));
    horizontalHeader()->setDefaultSectionSize(w);
    verticalHeader()->setDefaultSectionSize(h);
    horizontalHeader()->setFixedHeight(h);
    m_cellWidth = width;
    fitLabelColumn();
}

// Sets the label column's width and widens the day columns under statistics headers. Measuring is
// the slow part, so the width is reused when labels, row count, scale, font and base width all
// match the last fit.
void GridView::fitLabelColumn()
{
    // Cancels a fit queued by fitLabelColumnSoon, which this call makes needless.
    m_fitPending = false;
    const double scale = logicalDpiY() / 96.0;
    int width = static_cast<int>(std::lround(m_cellWidth * scale));
    if (m_model && m_model->store().fixedCols() > 0) {
        const GridStore& store = m_model->store();
        // The same hold as last time is taken to mean the same labels, which saves even the
        // digest. A different hold falls back to comparing digests, so labels rewritten with equal
        // text still reuse the width; a null hold always leads to a new measure.
        std::shared_ptr<const void> labels = store.columnHold(0);
        const bool sameColumn = labels && labels == m_fitted.labels;
        const std::size_t digest = sameColumn ? m_fitted.digest : labelsDigest(store);
        const bool same = (sameColumn || (labels && digest == m_fitted.digest))
            && store.rowCount() == m_fitted.rows && scale == m_fitted.scale
            && font() == m_fitted.font && width == m_fitted.base;
        const int base = width;
        width = same ? m_fitted.width : labelColumnWidth(width, scale);
        m_fitted = { std::move(labels), digest, store.rowCount(), scale, font(), base, width };
        const QFontMetrics metrics(font());
        const int padding = static_cast<int>(std::lround(8 * scale));
        const int widest = static_cast<int>(std::lround(kMaxLabelWidth * scale));
        // The statistics headers ("Dom.Lavorate") stand in day columns: those columns widen
        // to read them whole.
        if (const int header = findGridLayout(store).statisticsRow; header >= 0) {
            for (int c = store.fixedCols(); c < store.colCount(); ++c) {
                if (store.cellLength(c, header) == 0)
                    continue;
                // Sections leave out the fixed columns: grid column 31 behind one fixed column is
                // section 30.
                const int section = c - store.fixedCols();
                const int needed = std::min(widest,
                    metrics.horizontalAdvance(store.cellPrefix(c, header, kMaxLabelChars))
                        + padding);
                // Columns are only widened here, never narrowed, and not beyond the cap.
                if (needed > horizontalHeader()->sectionSize(section))
                    horizontalHeader()->resizeSection(section, needed);
            }
        }
    }
    verticalHeader()->setFixedWidth(width);
}

// Condenses the labels into one number by chaining a hash per row, so row order counts as well as
// text. The digest only decides whether to measure again.
std::size_t GridView::labelsDigest(const GridStore& store)
{
    std::size_t digest = std::hash<int>()(store.rowCount());
    const GridStore::ColumnReader column = store.columnReader(0);
    for (int r = 0; r < store.rowCount(); ++r) {
        std::string_view latin1;
        const std::size_t h = column.latin1Cell(r, latin1)
            ? std::hash<std::string_view>()(latin1)
            : std::size_t(qHash(store.cell(0, r)));
        digest ^= h + 0x9e3779b97f4a7c15ULL + (digest << 6) + (digest >> 2);
    }
    return digest;
}

// Narrows the rows in three steps: by character count, then by estimated width, then by real
// shaping of at most 64 labels. Starts from the given base width, so the result falls below that
// only when the cap does. Needs m_model, which fitLabelColumn has checked.
int GridView::labelColumnWidth(int width, double scale) const
{
    const GridStore& store = m_model->store();
    // Only the labels near the longest in characters can be the widest: a team of
    // thousands is measured in a few calls, not one per row.
    qsizetype longest = 0;
    for (int r = 0; r < store.rowCount(); ++r)
        longest = std::max(longest, std::min(store.cellLength(0, r), kMaxLabelChars));
    const QFontMetrics metrics(font());
    const int padding = static_cast<int>(std::lround(8 * scale));
    const int widest = static_cast<int>(std::lround(kMaxLabelWidth * scale));
    // Shaping every one of them is still too slow for a team of thousands ("Op10000" to
    // "Op27000" are all as long): each is first estimated from the advances of its
    // characters alone, and only the widest few by that estimate are shaped.
    QHash<char32_t, int> advances;
    // Adds up single-character advances, each measured once and then taken from the table. Kerning
    // and joining are left out, which is good enough for ranking but not for the final width.
    auto estimate = [&](const QString& label) {
        int total = 0;
        for (qsizetype i = 0; i < label.size(); ++i) {
            const bool pair = label[i].isHighSurrogate() && i + 1 < label.size()
                && label[i + 1].isLowSurrogate();
            const char32_t key = pair
                ? QChar::surrogateToUcs4(label[i], label[i + 1])
                : label[i].unicode();
            auto it = advances.constFind(key);
            if (it == advances.constEnd())
                it = advances.insert(key, metrics.horizontalAdvance(label.mid(i, pair ? 2 : 1)));
            total += *it;
            i += pair;
        }
        return total;
    };
    std::vector<std::pair<int, int>> candidates; // (estimate, row)
    // Keeps labels with at least two thirds of the longest length: with 12 characters as the
    // longest, 8 passes (24 >= 24) and 7 does not (21). If all are empty, longest is 0 and every
    // row passes.
    for (int r = 0; r < store.rowCount(); ++r)
        if (std::min(store.cellLength(0, r), kMaxLabelChars) * 3 >= longest * 2)
            candidates.emplace_back(estimate(store.cellPrefix(0, r, kMaxLabelChars)), r);
    constexpr std::size_t kShaped = 64;
    const auto shapedEnd = candidates.begin()
        + static_cast<std::ptrdiff_t>(std::min(kShaped, candidates.size()));
    std::partial_sort(candidates.begin(), shapedEnd, candidates.end(),
        [](const auto& x, const auto& y) { return x.first > y.first; });
    for (auto it = candidates.begin(); it != shapedEnd && width < widest; ++it)
        width = std::max(width,
            metrics.horizontalAdvance(store.cellPrefix(0, it->second, kMaxLabelChars))
                + padding);
    width = std::min(width, widest);
    return width;
}

// The flag lets a burst of label changes queue one timer: of ten changes, the first sets it and
// the other nine return at once. If fitLabelColumn runs before the timer fires, the flag is down
// and the timer does nothing.
void GridView::fitLabelColumnSoon()
{
    if (std::exchange(m_fitPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        if (m_fitPending)
            fitLabelColumn();
    });
}

// Gives grid coordinates with inclusive corners: sections 2 to 4 behind one fixed column become
// columns 3 to 5. With nothing selected it is the current cell, one by one; without a model, a
// null rectangle.
QRect GridView::selectionRect() const
{
    if (!m_model)
        return {};
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) {
        const QPoint cell = currentCell();
        return QRect(cell, cell);
    }
    int left = selection.first().left();
    int top = selection.first().top();
    int right = selection.first().right();
    int bottom = selection.first().bottom();
    for (const QItemSelectionRange& range : selection) {
        left = std::min(left, range.left());
        top = std::min(top, range.top());
        right = std::max(right, range.right());
        bottom = std::max(bottom, range.bottom());
    }
    return QRect(QPoint(m_model->gridColumn(left), m_model->gridRow(top)),
        QPoint(m_model->gridColumn(right), m_model->gridRow(bottom)));
}

QPoint GridView::currentCell() const
{
    if (!m_model)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QPoint(m_model->gridColumn(0), m_model->gridRow(0));
    return QPoint(m_model->gridColumn(current.column()), m_model->gridRow(current.row()));
}

void GridView::setCurrentCell(int col, int row)
{
    // An empty model must stop here: an upper bound below would be -1, and std::clamp is undefined
    // with bounds the wrong way round.
    if (!m_model || m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return;
    // A fixed or outside cell goes to the nearest scrolling one: column 0 behind one fixed column
    // gives -1, clamped to 0.
    const int c = std::clamp(col - m_model->gridColumn(0), 0, m_model->columnCount() - 1);
    const int r = std::clamp(row - m_model->gridRow(0), 0, m_model->rowCount() - 1);
    selectionModel()->setCurrentIndex(m_model->index(r, c), QItemSelectionModel::ClearAndSelect);
}

// Writes the text being typed into the model and closes the editor. closeEvent calls it before
// asking whether the document is modified, or the last edit would be missed; commitData must come
// before closeEditor, which would otherwise drop the text.
void GridView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::cancelOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// Returns text not yet in the model. An empty result can mean no editor, an editor that is not a
// line edit, or a line edit left blank.
QString GridView::openEditorText() const
{
    if (!isEditing())
        return {};
    const auto* editor = qobject_cast<const QLineEdit*>(indexWidget(currentIndex()));
    return editor ? editor->text() : QString();
}

QString GridView::displayText(int col, int row) const
{
    return m_model ? m_model->shownText(col, row) : QString();
}

void GridView::paintFixedCell(QPainter* painter, int col, int row, const QRect& sectionRect) const
{
    // The cell proper leaves its right and bottom pixel to the grid lines, as body cells do.
    const QRect cell = sectionRect.adjusted(0, 0, -1, -1);
    painter->save();
    const QString holiday = row == 0 && m_model ? m_model->holidayOf(col) : QString();
    painter->fillRect(
        sectionRect, holiday.isEmpty() ? palette().color(QPalette::Button) : kHolidayShade);
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(sectionRect.topRight(), sectionRect.bottomRight());
    painter->drawLine(sectionRect.bottomLeft(), sectionRect.bottomRight());
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->setFont(font());
    painter->drawText(textRect(cell), kTextFlags, displayText(col, row));
    callHook(painter, col, row, cell, CellState {});
    painter->restore();
}

// The hook is free to change the painter, because both callers save it before and restore it
// afterwards.
void GridView::callHook(
    QPainter* painter, int col, int row, const QRect& rect, CellState state) const
{
    if (m_hook)
        m_hook(painter, col, row, rect, state);
}

void GridView::paintMark(QPainter* painter, int col, int row, const QRect& rect) const
{
    if (!m_marks || !m_marks(col, row))
        return;
    const int side = std::max(5, rect.height() / 3);
    // QRect's right() is the last pixel inside, so one is added to reach the cell's true edge. The
    // side is a third of the height, 8 for a 24-pixel cell, and never under 5.
    const QPoint corner(rect.right() + 1, rect.top());
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(220, 0, 0));
    painter->drawPolygon(QPolygon({ corner - QPoint(side, 0), corner, corner + QPoint(0, side) }));
    painter->restore();
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        paintFixedCell(&painter, 0, 0, m_corner->rect());
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    // The platform's own redo key may be only one of these, so Ctrl+Y and Ctrl+Shift+Z are both
    // taken everywhere.
    const bool redo = event->matches(QKeySequence::Redo)
        || event->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y)
        || event->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z);
    if (event->matches(QKeySequence::Copy))
        emit copyRequested();
    else if (event->matches(QKeySequence::Paste))
        emit pasteRequested();
    else if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace)
        emit deleteRequested();
    else if (redo)
        emit redoRequested();
    else if (event->matches(QKeySequence::Undo))
        emit undoRequested();
    else if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier)
        emit renameOrEditRequested();
    else {
        // Keys not handled above go to the table, which moves the current cell or opens an editor
        // and decides by itself whether to accept the event; hence the return before accept().
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void GridView::syncFixed()
{
    if (!m_model)
        return;
    horizontalHeader()->setVisible(m_model->store().fixedRows() > 0);
    verticalHeader()->setVisible(m_model->store().fixedCols() > 0);
    fitLabelColumn();
}
