/*
 * Turns edits of the rota into steps on an undo stack, in two ways. Small edits end in writeCells,
 * which only works out old and new cells; pushing the command makes QUndoStack run its redo, and
 * the change reaches the grid then. Whole-grid changes put the new content in place first and push
 * a command holding the states before and after. The conditions stay outside the history and are
 * compared with a saved copy instead.
 */
#include "RotaDocument.h"

#include <algorithm>

#include "GridCommands.h"
#include "GridLayout.h"
#include "Holidays.h"
#include "StopRequest.h"

namespace {

// Whole-grid steps keep two copies of the grid each: the history is bounded so that a long
// session on a large grid cannot fill the memory.
constexpr int kUndoSteps = 30;

} // namespace

RotaDocument::RotaDocument(QObject* parent)
    : QObject(parent)
{
    // Qt accepts an undo limit only while the stack is empty, so it is set before any step can be
    // pushed.
    m_undo.setUndoLimit(kUndoSteps);
    connect(&m_undo, &QUndoStack::cleanChanged, this, &RotaDocument::modificationChanged);
    m_model.setEditHandler(
        [this](int col, int row, const QString& text) { editCell(col, row, text); });
}

// The history's steps act on the document: they must go before the cells they point into.
RotaDocument::~RotaDocument()
{
    m_undo.clear();
}

std::vector<QString> RotaDocument::names() const
{
    return namesFromText(m_names);
}

void RotaDocument::setConditions(const ConditionFields& fields)
{
    if (fields == m_conditions)
        return;
    m_conditions = fields;
    // Every day of a year has its column, so 367 columns hold any year's holidays.
    m_model.setHolidays(holidayColumnsOfFields(fields.anno, fields.localHolidays, 367),
        fields.holidaysAsSundays);
    emit modificationChanged();
}

bool RotaDocument::isModified() const
{
    // Conditions are compared by value: typing a field back to its saved value makes the plan
    // unmodified again without an undo.
    return !m_undo.isClean() || m_conditions != m_savedConditions;
}

void RotaDocument::markSaved(const QString& path)
{
    m_path = path;
    m_undo.setClean();
    m_savedConditions = m_conditions;
    // setClean may already have signalled, but with the old saved conditions still in place, and
    // it stays silent on a clean stack; this signal comes once path and conditions are both
    // settled.
    emit modificationChanged();
}

size_t RotaDocument::writeCells(
    const QString& text, std::vector<CellWrite> cells, const QString* names)
{
    std::vector<CellWrite> before;
    std::vector<CellWrite> after;
    for (CellWrite& c : cells) {
        const QString& old = m_store.cell(c.col, c.row);
        const bool wasHand = isHandEntry(c.col, c.row);
        // An emptied cell never counts as a hand entry. Typing "2" over a computed "2" leaves the
        // text alone but sets the mark, so it still makes a step.
        if (old == c.text && wasHand == (c.manual && !c.text.isEmpty()))
            continue;
        before.push_back({ c.col, c.row, old, wasHand });
        after.push_back(std::move(c));
    }
    std::unique_ptr<WriteCellsCommand::Names> withNames;
    if (names && *names != m_names)
        withNames.reset(new WriteCellsCommand::Names { m_names, *names });
    // A new name list alone still makes a step, though the answer is then 0 cells.
    if (after.empty() && !withNames)
        return 0;
    const size_t changed = after.size();
    m_undo.push(new WriteCellsCommand(
        *this, text, std::move(before), std::move(after), std::move(withNames)));
    return changed;
}

void RotaDocument::editCell(int col, int row, const QString& text)
{
    const bool entry = row >= 1 && row <= m_workerRows && col >= 1;
    writeCells(QStringLiteral("Modifica di una cella"), { { col, row, text, entry } });
}

void RotaDocument::setNames(const QString& text)
{
    if (text == m_names)
        return;
    std::vector<CellWrite> cells;
    if (const auto l = layoutOfGrid(m_store, yearOfDate(m_store.cell(1, 0)))) {
        // The names are written into a copy and only the cells that differ go into the step, each
        // with its present hand mark. Without a recognised layout the step carries the name list
        // alone.
        GridStore labelled = m_store;
        writeNames(labelled, *l, namesFromText(text));
        const int rows = std::min(labelled.rowCount(), m_store.rowCount());
        const int cols = std::min(labelled.colCount(), m_store.colCount());
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r)
                if (labelled.cell(c, r) != m_store.cell(c, r))
                    cells.push_back({ c, r, labelled.cell(c, r), isHandEntry(c, r) });
    }
    writeCells(QStringLiteral("Nomi dei lavoratori"), std::move(cells), &text);
}

void RotaDocument::renameWorker(int n, const QString& name)
{
    if (n < 1)
        return;
    std::vector<QString> list = names();
    // Naming worker 5 in a list of two adds empty names for 3 and 4, so that line n stays worker
    // n.
    if (static_cast<int>(list.size()) < n)
        list.resize(static_cast<size_t>(n));
    list[n - 1] = boundedName(name.trimmed()).trimmed();
    setNames(textFromNames(list));
}

int RotaDocument::workerOfRow(int gridRow) const
{
    const FoundLayout l = findGridLayout(m_store);
    if (gridRow >= 1 && gridRow <= l.workers)
        return gridRow;
    // With 10 workers and the statistics header on row 12, row 15 is worker 3, while rows 11 and
    // 12 give 0.
    if (l.statisticsRow >= 0 && gridRow > l.statisticsRow && gridRow <= l.statisticsRow + l.workers)
        return gridRow - l.statisticsRow;
    return 0;
}

GridState RotaDocument::currentState() const
{
    return { m_store, handEntries(), m_names };
}

void RotaDocument::replaceGrid(
    const QString& text, const std::function<void(GridStore&, HandEntries&)>& fill)
{
    auto before = std::make_shared<const GridState>(currentState());
    try {
        m_model.replaceContent([&](GridStore& g, HandEntries& h) {
            try {
                fill(g, h);
            } catch (...) {
                g.restoreFixed();
                throw;
            }
            g.restoreFixed();
        });
    } catch (...) {
        // A command that fails half-way leaves the grid as it was.
        restoreState(*before);
        // No step has been pushed at this point, so a failed fill leaves the history untouched.
        throw;
    }
    gridChanged();
    auto after = std::make_shared<const GridState>(currentState());
    m_undo.push(new ReplaceGridCommand(*this, text, std::move(before), std::move(after)));
}

void RotaDocument::prepareStates(PreparedGrid& prepared) const
{
    throwIfStopRequested();
    prepared.before = std::make_shared<const GridState>(currentState());
    throwIfStopRequested();
    prepared.after
        = std::make_shared<GridState>(GridState { prepared.grid, prepared.hand, prepared.names });
}

// Needs prepareStates to have run on `prepared`, with no change to the document since, or undo
// would bring back an outdated state. The grid and hand marks are moved out, so `prepared` serves
// once.
void RotaDocument::placeGrid(const QString& text, PreparedGrid& prepared)
{
    m_model.replaceContent([&](GridStore& g, HandEntries& h) {
        g = std::move(prepared.grid);
        h = std::move(prepared.hand);
        g.restoreFixed();
    });
    if (prepared.names != m_names) {
        m_names = prepared.names;
        emit namesChanged(m_names);
    }
    gridChanged();
    m_undo.push(new ReplaceGridCommand(*this, text, prepared.before, prepared.after));
}

void RotaDocument::restoreState(const GridState& state)
{
    m_model.replaceContent([&](GridStore& g, HandEntries& h) {
        g = state.store;
        h = state.hand;
    });
    // Said even when the list is the same: names still being typed, not yet a step, give way
    // to the list of the state brought back.
    m_names = state.names;
    emit namesChanged(m_names);
    gridChanged();
    if (const int year = yearOfDate(m_store.cell(1, 0)))
        emit gridYearRestored(year);
}

void RotaDocument::applyCells(const std::vector<CellWrite>& cells, const QString* names)
{
    m_model.writeCells(cells);
    if (names && *names != m_names) {
        m_names = *names;
        emit namesChanged(m_names);
    }
    gridChanged();
}

// editCell relies on this cached count to tell hand entries from plain text, so whatever changes
// the store must end here.
void RotaDocument::gridChanged()
{
    // After every edit: the layout alone, not each worker's settings, which readPreviousGrid
    // would copy.
    m_workerRows = findGridLayout(m_store).workers;
}
