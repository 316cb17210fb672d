/*
 * Finds which computed shifts of a rota must go and which open places can be filled, and words the
 * differences between two grids in Italian. Both searches load the grid into a RotaChecker with a
 * worker-by-day table of shifts beside it, then alternate trial edits with fresh checks, so
 * checker and table must change together. The grids are only read: results come back as lists of
 * cells. The remaining functions compare two grids and turn such lists into text.
 */
#include "Replan.h"

#include <QDate>
#include <algorithm>
#include <map>
#include <set>

#include "Absences.h"
#include "Cp1252.h"
#include "Errori.h"
#include "GridStore.h"
#include "RotaCheck.h"
#include "RotaCheckBridge.h"

namespace {

TDateTime dateOf(const QDate& d)
{
    return CodificaData(d.year(), d.month(), d.day());
}

// The checker for the window fromDay..toDay, fed with the worker rows, and shift[worker][day]
// beside it: the shift each cell holds, 0 for none.
void loadChecker(RotaChecker& checker, std::vector<std::vector<int>>& shift, const GridStore& g,
    const Conditions& c, const PreviousGrid& previous, int workers, int days, int fromDay,
    int toDay)
{
    // The days taken for Sundays too, so that a re-plan keeps what the check would keep.
    CheckConditions k = checkConditionsFor(c, workers);
    // Day numbers count from 1 January as day 1, hence the - 1: day 32 is 1 February.
    const QDate first(c.anno, 1, 1);
    k.windowFrom = dateOf(first.addDays(fromDay - 1));
    k.windowTo = dateOf(first.addDays(toDay - 1));
    checker.setConditions(k);
    checker.setDaysSupplied(days);
    // One extra row and column, so that worker and day numbers index directly; index 0 stays 0.
    shift.assign(size_t(workers) + 1, std::vector<int>(size_t(days) + 1));
    for (int w = 1; w <= workers; ++w) {
        for (int d = 1; d <= days; ++d) {
            const QString& text = g.cell(d, w);
            checker.setCell(w, d, toCp1252(text));
            shift[w][d] = shiftOfCell(text, c.numTurni);
        }
        // noTurno counts from 0 and workers from 1. A worker beyond its end gets no excluded shift
        // here.
        if (size_t(w) <= previous.noTurno.size())
            checker.setExcludedShift(w, toCp1252(previous.noTurno[size_t(w) - 1]));
    }
}

int brokenRules(const CheckReport& report)
{
    // Understaffing is left out because filling a place can remove such a finding: one gone and
    // one new breach would leave the total unchanged and hide the breach.
    int n = 0;
    for (const CheckItem& item : report.items)
        n += item.severity == Severity::Problem && item.kind != CheckKind::Understaffed;
    return n;
}

} // namespace

std::vector<std::pair<int, int>> conflictingAssignments(const GridStore& g, const HandEntries& hand,
    const Conditions& c, const PreviousGrid& previous, int fromDay, int toDay,
    const std::atomic<bool>* stop, const HandEntries* only)
{
    // Row 0 and column 0 hold dates and names, so neither counts as a worker or a day.
    const int days = std::min(c.giorniAnno(), g.colCount() - 1);
    const int workers = std::min({ c.lavoratori, previous.lavoratori, g.rowCount() - 1 });
    fromDay = std::max(fromDay, 1);
    toDay = std::min(toDay, days);
    std::vector<std::pair<int, int>> removed;
    if (workers < 1 || fromDay > toDay)
        return removed;

    RotaChecker checker;
    std::vector<std::vector<int>> shift;
    loadChecker(checker, shift, g, c, previous, workers, days, fromDay, toDay);
    // The bounds come first, as callers pass d - 1 or a finding's worker unchecked and shift would
    // be read out of range. Cells cleared in an earlier round hold 0 and are refused, so each
    // round removes something new and the loop ends.
    auto removable = [&](int w, int d) {
        return w >= 1 && w <= workers && d >= fromDay && d <= toDay && shift[w][d] != 0
            && hand.count(cellKey(d, w)) == 0 && (!only || only->count(cellKey(d, w)) != 0);
    };

    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            throw EInterrotto();
        const CheckReport& report = checker.check();
        // The earliest day with a conflict that a computed cell can mend; only its cells go in
        // this round, since they may mend the later ones.
        int day = 0;
        // A set, since two findings may name one cell, such as an excluded shift worked on a
        // Sunday off, and it must be reported once.
        std::set<std::pair<int, int>> take; // (worker, day)
        for (const CheckItem& item : report.items) {
            if (item.severity != Severity::Problem || item.day < fromDay || item.day > toDay)
                continue;
            // Relies on the report listing its findings by day. Days whose findings gave no picks
            // leave day at 0, so they don't hold up later ones.
            if (day != 0 && item.day != day)
                break;
            const int w = item.worker, d = item.day;
            std::vector<std::pair<int, int>> picks;
            switch (item.kind) {
            case CheckKind::ExcludedShift:
            case CheckKind::SundayWork:
                if (removable(w, d))
                    picks.push_back({ w, d });
                break;
            case CheckKind::TooManyDays:
                if (removable(w, d)) {
                    picks.push_back({ w, d });
                } else {
                    // A typed shift at the end of the run: the latest computed day before it.
                    for (int b = d - 1; b >= std::max(fromDay, d - c.maxGGCons - 1); --b)
                        if (removable(w, b)) {
                            picks.push_back({ w, b });
                            break;
                        }
                }
                break;
            // The finding stands on the day of the first shift. If that cell must stay, the last
            // shift of the day before goes instead, provided it lies in the window.
            case CheckKind::NoRestAfterLastShift:
                if (removable(w, d))
                    picks.push_back({ w, d });
                else if (removable(w, d - 1))
                    picks.push_back({ w, d - 1 });
                break;
            case CheckKind::Overstaffed: {
                // The last workers by number give way, as many as are too many.
                int over = 0;
                for (int v = 1; v <= workers; ++v)
                    over += shift[v][d] == item.shift;
                // With 2 places and workers 1, 3, 5 and 7 on the shift, over is 2 and 7 and 5 go;
                // if 7 was typed by hand, 5 and 3 go.
                over -= c.lavPerTurno;
                for (int v = workers; v >= 1 && over > 0; --v)
                    if (shift[v][d] == item.shift && removable(v, d)) {
                        picks.push_back({ v, d });
                        --over;
                    }
                break;
            }
            default:
                break;
            }
            if (picks.empty())
                continue;
            day = d;
            take.insert(picks.begin(), picks.end());
        }
        // Whatever conflicts remain have no cell that may be removed.
        if (take.empty())
            break;
        // The table feeds removable and the checker the next report, so both are cleared. The pair
        // is turned round to (day, worker), which makes the final sort go by day.
        for (const auto& [w, d] : take) {
            shift[w][d] = 0;
            checker.setCell(w, d, std::string_view());
            removed.push_back({ d, w });
        }
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

std::vector<std::pair<int, int>> changedWorkerCells(
    const GridStore& before, const GridStore& after, int workers, int days)
{
    std::vector<std::pair<int, int>> cells;
    for (int w = 1; w <= workers; ++w)
        for (int d = 1; d <= days; ++d)
            if (!sameCell(before, after, d, w))
                cells.push_back({ d, w });
    return cells;
}

QString changeSummary(const std::vector<std::pair<int, int>>& cells)
{
    // Counts each worker once, however many of his cells changed.
    std::set<int> workers;
    for (const auto& cell : cells)
        workers.insert(cell.second);
    const qsizetype n = qsizetype(cells.size());
    const qsizetype w = qsizetype(workers.size());
    return QStringLiteral("%1 %2 per %3 %4")
        .arg(n)
        .arg(n == 1 ? QStringLiteral("cella cambiata") : QStringLiteral("celle cambiate"))
        .arg(w)
        .arg(w == 1 ? QStringLiteral("lavoratore") : QStringLiteral("lavoratori"));
}

QString changeListText(const GridStore& g, const std::vector<std::pair<int, int>>& cells)
{
    // Orders the lines by row; within a line the days keep the order of cells.
    std::map<int, QStringList> perWorker;
    const int year = yearOfDate(g.cell(1, 0));
    for (const auto& [col, row] : cells) {
        // In a year of 365 days column 182 is 1 July. Without a readable year in the first date
        // cell, the column number stands in.
        const QString day
            = year ? shortDateText(QDate(year, 1, 1).addDays(col - 1)) : QString::number(col);
        const QString now = g.cell(col, row);
        perWorker[row] << QStringLiteral("%1 %2").arg(
            day, now.isEmpty() ? QStringLiteral("libero") : now);
    }
    QStringList lines;
    for (const auto& [row, days] : perWorker) {
        const QString label
            = g.cell(0, row).isEmpty() ? QStringLiteral("Op%1").arg(row) : g.cell(0, row);
        lines << QStringLiteral("%1 (%2): %3")
                     .arg(label)
                     .arg(days.size())
                     .arg(days.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

std::vector<Placement> placesToFill(const GridStore& g, const HandEntries& hand,
    const Conditions& c, const PreviousGrid& previous, int fromDay, int toDay,
    const std::atomic<bool>* stop)
{
    const int days = std::min(c.giorniAnno(), g.colCount() - 1);
    const int workers = std::min({ c.lavoratori, previous.lavoratori, g.rowCount() - 1 });
    fromDay = std::max(fromDay, 1);
    toDay = std::min(toDay, days);
    std::vector<Placement> placed;
    if (workers < 1 || fromDay > toDay)
        return placed;
    RotaChecker checker;
    std::vector<std::vector<int>> shift;
    loadChecker(checker, shift, g, c, previous, workers, days, fromDay, toDay);
    // Counts all the days loaded, not just the window, so shifts worked outside it weigh in the
    // choice too.
    std::vector<int> worked(size_t(workers) + 1);
    for (int w = 1; w <= workers; ++w)
        worked[w]
            = int(std::count_if(shift[w].begin(), shift[w].end(), [](int k) { return k != 0; }));
    const CheckReport& first = checker.check();
    // The baseline for every trial: with 3 breaches already there, a placement that gives 4 is
    // undone and one that leaves 3 stays.
    const int broken = brokenRules(first);
    // Copied out, because the trials below call check() again and may replace the report.
    std::vector<CheckItem> understaffed;
    for (const CheckItem& item : first.items)
        if (item.kind == CheckKind::Understaffed && item.day >= fromDay && item.day <= toDay)
            understaffed.push_back(item);
    std::vector<int> order(static_cast<size_t>(workers), 0);
    for (const CheckItem& item : understaffed) {
        const int d = item.day;
        // Counted from the table, so it includes places filled earlier in this call.
        int missing = c.lavPerTurno;
        for (int w = 1; w <= workers; ++w)
            missing -= shift[w][d] == item.shift;
        // Back to number order before each stable sort, so that ties go to the lowest number: days
        // worked 5, 3, 3 give workers 2, 3, 1.
        for (int w = 1; w <= workers; ++w)
            order[size_t(w) - 1] = w;
        std::stable_sort(
            order.begin(), order.end(), [&](int a, int b) { return worked[a] < worked[b]; });
        for (int w : order) {
            if (missing <= 0)
                break;
            if (stop && stop->load(std::memory_order_relaxed))
                throw EInterrotto();
            // Each test catches something else: text that is no shift, a place given earlier in
            // this call, which g doesn't show, and a hand entry left empty.
            if (!g.cell(d, w).isEmpty() || shift[w][d] != 0 || hand.count(cellKey(d, w)))
                continue;
            const std::string text = std::to_string(item.shift);
            checker.setCell(w, d, text);
            if (brokenRules(checker.check()) > broken) {
                // Empty is what the cell held before the trial, so this restores it fully.
                checker.setCell(w, d, std::string_view());
                continue;
            }
            // Later places count and sort by these, so they change only once a trial is accepted.
            // An accepted placement is not reconsidered.
            shift[w][d] = item.shift;
            ++worked[w];
            --missing;
            placed.push_back({ d, w, item.shift });
        }
    }
    return placed;
}
