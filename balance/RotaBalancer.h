#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Calendario.h"

// The conditions the planner worked under, as the pass must keep them.
struct BalanceConditions {
    int32_t year = 2026;
    int32_t workers = 0;
    int32_t shifts = 0;
    int32_t perShift = 0;
    int32_t runLength = 0; // preferred length of a run on one shift
    int32_t maxConsecutive = 0;
    bool noSundayWork = false;
    // Day numbers (1 = 1 January) taken for Sundays by every rule, as the planner is given
    // them: the holidays when "Festivi come domenica" is on.
    std::vector<int32_t> sundayDays;
    TDateTime windowFrom = 0;
    TDateTime windowTo = 0;
};

// How fair a rota is, counted from its cells. A spread is the largest count less the
// smallest over the workers it concerns; its bound is the best any rota can do with the same
// total: 0 when the total divides evenly among those workers, else 1.
struct BalanceFigures {
    int32_t daysSpread = 0;
    int32_t daysBound = 0;
    int32_t sundaysSpread = 0;
    int32_t sundaysBound = 0;
    std::vector<int32_t> shiftSpread; // [shift - 1], over the workers not excluded from it
    std::vector<int32_t> shiftBound;
    int32_t quickReturns = 0; // last shift, then shift 1 the next day
    int32_t adjacentChanges = 0; // another shift on the very next day
    int32_t shiftChanges = 0; // another shift at the next day worked, rest days between or not
    int32_t runs = 0; // runs of days on one shift
    int32_t exactRuns = 0; // of them, those exactly as long as the preferred run
    int64_t uncoveredPlaces = 0; // places of the open days that no worker fills

    int32_t largestShiftSpread() const;
    int32_t largestShiftBound() const;
};

// One exchange the pass made: the two workers' cells traded from one day to another.
struct BalanceSwap {
    int32_t first = 0;
    int32_t second = 0;
    int32_t fromDay = 0;
    int32_t toDay = 0;
};

struct BalanceResult {
    BalanceFigures before;
    BalanceFigures after;
    std::vector<BalanceSwap> swaps;
    int32_t changedCells = 0;
    bool stopped = false; // the stop flag ended the pass; the rota is the best found so far
};

// The fairness pass: improves a finished rota by trading two workers' cells over spans of
// consecutive days. Every day keeps its staffing, so coverage never changes; a trade is
// taken only when it keeps every rule the planner guarantees (hand entries and marks stay,
// excluded shifts, closed days, the rest rule on every day the planner made, no new "last
// shift then shift 1", no new change of shift from one day to the next, no lower share of
// the preferred shift, no spread worse than at the start) and makes the rota strictly
// fairer, in this order: fewer quick returns, then days worked, Sundays worked and days per
// shift closer together, then fewer shift changes and more runs of the preferred length.
// Where no single trade helps, two far-apart spans of the same two workers are traded
// together.
class RotaBalancer {
public:
    // Sizes the rota: every cell free, nobody excluded or preferring a shift.
    void setConditions(const BalanceConditions& conditions);
    const BalanceConditions& conditions() const { return m_cond; }

    // `text` as the grid holds it: empty is a free day, the decimal number of a shift is
    // that shift worked. A hand entry, and any other text, is fixed: the pass never moves
    // it, and it counts as work when it holds a number above 0.
    void setCell(int32_t worker, int32_t day, std::string_view text, bool handEntry = false);
    std::string cell(int32_t worker, int32_t day) const;
    void setExcludedShift(int32_t worker, int32_t shift);
    void setPreferredShift(int32_t worker, int32_t shift);

    // Looked at between moves; once set, the pass stops and keeps the best rota so far.
    void setStopFlag(const std::atomic<bool>* flag) { m_stop = flag; }
    // Told 0..100 as the pass goes.
    void setProgress(std::function<void(int)> progress) { m_progress = std::move(progress); }

    BalanceResult run();

    // Counted afresh from the cells.
    BalanceFigures figures() const;

private:
    struct Cut;
    struct Local;
    struct Score;
    struct View;
    class Search;
    friend class Search;

    int32_t days() const { return m_days; }
    int32_t stride() const { return m_days + 2; }
    size_t at(int32_t worker, int32_t day) const { return size_t(worker) * stride() + day; }

    BalanceConditions m_cond;
    int32_t m_days = 0;
    // Per cell: the shift 1..N it holds, else 0; whether it is work; whether it is fixed.
    std::vector<int8_t> m_shift;
    std::vector<uint8_t> m_worked;
    std::vector<uint8_t> m_fixed;
    std::vector<uint8_t> m_fixedBlank; // fixed, and holding nothing
    std::map<int64_t, std::string> m_fixedText;
    std::vector<int32_t> m_excluded; // [worker], 0 for none
    std::vector<int32_t> m_preferred;
    std::vector<uint8_t> m_sunday; // [day]
    std::vector<uint8_t> m_closed; // [day]: Sunday off, or outside the window
    const std::atomic<bool>* m_stop = nullptr;
    std::function<void(int)> m_progress;
};
