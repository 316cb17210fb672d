#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <vector>

#include "Conditions.h"
#include "GridModel.h"
#include "GridStore.h"
#include "HandEntries.h"

// What a whole-grid step keeps to undo and redo it.
struct GridState {
    GridStore store;
    HandEntries hand;
    QString names;
};

// A grid made ready off the window's thread, with the two states undo moves between, which
// are whole copies of the grid too: the document only puts it in place.
struct PreparedGrid {
    GridStore grid;
    HandEntries hand;
    QString names; // the name list that goes with it
    std::shared_ptr<const GridState> before;
    std::shared_ptr<GridState> after;
};

// The plan the user edits: the conditions as typed, the worker names, the grid's cells with
// their hand-entry marks, the file it was saved to and its undo history, whose clean state
// means "saved". Every change goes through here as one step that can be undone; views follow
// the model and the signals. No widgets: commands and their undo steps are tested headless.
class RotaDocument : public QObject {
    Q_OBJECT

public:
    explicit RotaDocument(QObject* parent = nullptr);
    ~RotaDocument() override;

    const GridStore& store() const { return m_store; }
    GridModel* model() { return &m_model; }
    const HandEntries& handEntries() const { return m_model.manualCells(); }
    bool isHandEntry(int col, int row) const { return m_model.isManual(col, row); }
    QUndoStack* undoStack() { return &m_undo; }
    const QUndoStack* undoStack() const { return &m_undo; }
    // Worker rows 1..workerRows() of the grid as it stands: their typed cells are hand entries.
    int workerRows() const { return m_workerRows; }

    // The name list as last written into the grid, one name per line.
    const QString& namesText() const { return m_names; }
    std::vector<QString> names() const;

    // The conditions as typed; the window mirrors its fields here as the user types.
    const ConditionFields& conditions() const { return m_conditions; }
    void setConditions(const ConditionFields& fields);

    // The file the plan was last saved to or loaded from; empty for a new plan.
    const QString& filePath() const { return m_path; }
    // Changed since the last save or load: the grid (as far as undo goes back) or the
    // conditions as typed.
    bool isModified() const;
    // The plan now matches `path`: nothing is modified until the next change.
    void markSaved(const QString& path);

    // Writes `cells` as one step named `text`; `names`, when given, is the name list that goes
    // with them. Cells that would not change are left out of the step, and no step is made
    // when nothing changes. Answers how many cells the step changed.
    size_t writeCells(
        const QString& text, std::vector<CellWrite> cells, const QString* names = nullptr);
    // One cell typed through the grid: a hand entry in a worker row, plain text elsewhere.
    void editCell(int col, int row, const QString& text);
    // Writes a new name list into the worker labels and rosters as one step.
    void setNames(const QString& text);
    // Renames worker n (1-based); an empty name gives back "Op" + number. A line break would
    // shift every later name, so it becomes a blank.
    void renameWorker(int n, const QString& name);
    // The 1-based worker whose row (in the worker rows or the statistics) is `gridRow`; 0 for
    // any other row.
    int workerOfRow(int gridRow) const;

    // Lets `fill` rewrite the grid, size included, as one step named `text`; a `fill` that
    // throws leaves the grid as it was. Afterwards a grid of at least 2 x 2 has one fixed row
    // and column again.
    void replaceGrid(
        const QString& text, const std::function<void(GridStore&, HandEntries&)>& fill);
    // Puts a prepared grid and its name list in place as one step named `text`.
    void placeGrid(const QString& text, PreparedGrid& prepared);
    // Copies the document as it stands as the state before `prepared`, and `prepared` as the
    // state after it. Only reads the document, so it runs off the window's thread while no
    // step changes it; stoppable there.
    void prepareStates(PreparedGrid& prepared) const;

    // Brings back a whole-grid state; for the undo steps.
    void restoreState(const GridState& state);
    // Applies cell writes and, with `names`, a name list; for the undo steps.
    void applyCells(const std::vector<CellWrite>& cells, const QString* names);

signals:
    // The name list changed by a step, an undo or a redo: the names editor shows it.
    void namesChanged(const QString& text);
    // The grid was brought back by undo or redo; its dates are of `year`. A grid keeps its
    // own year, as a loaded one does: the Sundays and the next computation follow it.
    void gridYearRestored(int year);
    // isModified() or filePath() may have changed.
    void modificationChanged();

private:
    void gridChanged();
    GridState currentState() const;

    GridStore m_store;
    GridModel m_model { m_store };
    QUndoStack m_undo;
    ConditionFields m_conditions;
    ConditionFields m_savedConditions;
    QString m_path;
    QString m_names;
    int m_workerRows = 0;
};
