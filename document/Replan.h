#pragma once

#include <QString>
#include <atomic>
#include <utility>
#include <vector>

#include "Conditions.h"
#include "GridLayout.h"
#include "HandEntries.h"

class GridStore;

// Computed assignments of days fromDay..toDay that break one of the planner's rules as the
// worker rows now stand: a worker on his excluded shift or on a Sunday off, a day beyond the
// consecutive-days limit, the first shift right after the last, more workers on a shift than
// it takes. Hand entries are never among them, and neither is any day outside the window.
// Day by day: removing an assignment can only mend later days, never break them, so the
// earliest conflicts go first and a later one that they mend stays. (col, row) pairs, ascending
// by day. `stop` ends it by throwing the planner's EInterrotto. With `only`, just those cells
// may go: a conflict of a cell outside them is mended by the latest of them that causes it.
std::vector<std::pair<int, int>> conflictingAssignments(const GridStore& g, const HandEntries& hand,
    const Conditions& c, const PreviousGrid& previous, int fromDay, int toDay,
    const std::atomic<bool>* stop = nullptr, const HandEntries* only = nullptr);

// A shift for a worker on a day.
struct Placement {
    int col = 0;
    int row = 0;
    int shift = 0;
};
// Places of days fromDay..toDay still short of workers: each goes to a worker whose day is
// free (an empty cell, no mark), fewest days worked first, when it breaks no rule the rota
// did not already break. What stays empty then is a place no worker may take.
std::vector<Placement> placesToFill(const GridStore& g, const HandEntries& hand,
    const Conditions& c, const PreviousGrid& previous, int fromDay, int toDay,
    const std::atomic<bool>* stop = nullptr);

// The worker cells two grids of the same layout hold differently, (col, row) pairs by worker
// and then day.
std::vector<std::pair<int, int>> changedWorkerCells(
    const GridStore& before, const GridStore& after, int workers, int days);

// "12 celle per 2 lavoratori": the size of a change, for the status line.
QString changeSummary(const std::vector<std::pair<int, int>>& cells);
// One line per worker: "Op2: 1 lug, 2 lug, …", with the names or labels of column 0 of `g`.
QString changeListText(const GridStore& g, const std::vector<std::pair<int, int>>& cells);
