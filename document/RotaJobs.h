#pragma once

#include <QLocale>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "Conditions.h"
#include "GridLayout.h"
#include "RotaDocument.h"

class TTurni;

// The long parts of the commands as plain functions. Each reads the document, which no step
// changes while it runs, and builds what the document then puts in place, so it runs on
// either thread; off the window's thread it stops at the next StopRequest check.

GridLayout layoutFor(const Conditions& c);
// "anno 2024, 12 lavoratori, 3 turni da 2", for the status line.
QString describeConditions(const Conditions& c);

// "Calcola!" and "Ricalcola": the planner plans a copy of itself, which replaces the window's
// own only once it has succeeded, so a computation that fails or is stopped leaves both the
// grid and the planner as they were.
struct ComputeJob {
    Conditions conditions;
    bool handOnly = false;
    // "Ripianifica dal…": the first day planned again; 0 for "Calcola!" and "Ricalcola".
    int replanFrom = 0;
    // The computed cells the re-plan took away, and every worker cell a re-plan or "Ricalcola"
    // changed ("Calcola!" leaves it empty).
    std::vector<std::pair<int, int>> removed;
    std::vector<std::pair<int, int>> changed;
    PreviousGrid previous;
    GridLayout layout;
    std::vector<QString> names;
    std::shared_ptr<TTurni> planner;
    PreparedGrid result;
    // The worker cells of `result` as the planner wrote them, for its check; none after a
    // re-plan, which changes cells after that.
    std::optional<RotaCodes> codes;
};

// Reads what the new layout takes over. Quick: it runs on the window's thread, before the
// work is handed out; runCompute then gives a new planner the conditions and every worker
// entry of the grid as it stands (with `handOnly` the hand entries, and the cells of days
// outside the working window of a grid of the same year). The grid is all a computation
// starts from: the planner of the one before holds nothing it needs.
std::shared_ptr<ComputeJob> startCompute(
    const RotaDocument& document, const Conditions& c, bool handOnly);
// "Ripianifica dal…" from day `fromDay` to the window's last day: everything stays where it
// is, but runCompute first takes away the computed assignments from that day on that now
// break a rule, and the planner fills only the places left empty. Empty when the grid is not
// a computed grid of these conditions; `error` then says why.
std::shared_ptr<ComputeJob> startReplan(
    const RotaDocument& document, const Conditions& c, int fromDay, QString* error);
// Plans the year and lays out the new grid with its undo states. `stop` is the planner's own
// stop flag, which it looks at once a day.
void runCompute(ComputeJob& job, const RotaDocument& document, const QLocale& locale,
    const std::atomic<bool>& stop);

// "Azzera": the empty layout of the conditions, keeping each worker's excluded and preferred
// shift and the names.
PreparedGrid resetGrid(
    const RotaDocument& document, const GridLayout& layout, const QLocale& locale);

// Load: a plan file or a grid text file, told apart by their first bytes; everything is read,
// checked and laid out before the document changes.
struct LoadResult {
    bool plan = false;
    bool ok = false;
    QString error;
    // Plan only: the conditions as typed.
    ConditionFields conditions;
    // Grid text file only: why it may not be what its user saved.
    QString defect;
    // Plan only: which of its conditions the fields would refuse.
    QString warning;
    PreparedGrid grid;
};
LoadResult loadPlanOrGrid(const QString& path, const RotaDocument& document);

// Save: the plan file, or the grid alone as a text file.
struct SaveResult {
    bool ok = false;
    QString error;
};
SaveResult savePlanOrGrid(const RotaDocument& document, const QString& path, bool asText);
