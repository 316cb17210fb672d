#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "Conditions.h"
#include "GridLayout.h"
#include "RotaBalancer.h"
#include "RotaDocument.h"

// "Equilibra": the fairness pass over the rota on screen, as a job that runs on either
// thread. It reads the document, which no step changes while it runs, and prepares the whole
// grid with the traded cells, rosters and statistics rewritten, which the document then puts
// in place as one step.
struct BalanceJob {
    Conditions conditions;
    GridLayout layout;
    std::vector<QString> names;
    RotaBalancer balancer;
    BalanceResult result;
    PreparedGrid grid;
    // Cells that changed, as (column, row) keys of the grid.
    std::vector<quint64> changed;
};

// Sets the pass to the conditions and each worker's excluded and preferred shift. Null, with
// an Italian reason in *error, when the grid holds no rota of the conditions' shape. Quick:
// it runs on the window's thread.
std::shared_ptr<BalanceJob> startBalance(
    const RotaDocument& document, const Conditions& c, QString* error);
// Reads the worker rows and hand entries into the pass and runs it; a stop keeps the best rota found so far, which is still prepared: the
// grid's states are ready once `grid.after` is set.
void runBalance(BalanceJob& job, const RotaDocument& document, const std::atomic<bool>& stop);

// The status line after the pass: how many cells changed and the spreads before and after.
QString balanceStatus(const BalanceJob& job);
// What was guaranteed and what could not be reached, one line.
QString balanceSummary(const BalanceJob& job);
// One line of the before/after scorecard; `best` is empty where no bound applies.
struct BalanceComparisonRow {
    QString measure;
    QString before;
    QString after;
    QString best;
    QString tip;
};
// The scorecard of the pass: each spread before and after with its best possible value, then
// the patterns of the runs and the places no trade can fill.
std::vector<BalanceComparisonRow> balanceComparison(const BalanceJob& job);
// The trades, one line each ("Op2 e Op5 scambiati dal 3 al 17 marzo").
QStringList balanceSwaps(const BalanceJob& job);
