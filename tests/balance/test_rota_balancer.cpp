/*
 * Plans rotas for a range of conditions, lets a RotaBalancer rework them and compares the cells
 * before and after. cellsOf takes a snapshot of the balancer; count, restBreaks and findings work
 * out their figures from such a snapshot, so the same code measures both sides. The first snapshot
 * has to be taken before run, which changes the balancer's own cells. The planner keeps its
 * original rota throughout and goes on supplying the excluded and preferred shifts. Further tests
 * cover stopping early, a team too small to trade and fixed numeric targets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "PlannedRota.h"
#include "RotaCheck.h"
#include "TurniAperti.h"

// The pass's guarantees, each recounted from the cells before and after, never from the
// pass's own counters.

namespace {

using Grid = std::vector<std::vector<std::string>>; // [worker][day], both from 1

// Row 0 and column 0 stay empty, so that worker and day numbers index the grid directly.
Grid cellsOf(const RotaBalancer& b)
{
    const BalanceConditions& k = b.conditions();
    Grid g(k.workers + 1, std::vector<std::string>(GiorniDellAnno(k.year) + 1));
    for (int32_t w = 1; w <= k.workers; ++w)
        for (int32_t d = 1; d < int32_t(g[w].size()); ++d)
            g[w][d] = b.cell(w, d);
    return g;
}

// Gives 0 for whatever is not a shift of this rota: an empty cell, a mark such as "F", or "9" when
// there are three shifts.
int32_t shiftOf(const std::string& text, int32_t shifts)
{
    int32_t v = 0;
    return ProvaStrToInt(text, v) && v >= 1 && v <= shifts ? v : 0;
}

// Wider than shiftOf: a number above the last shift still counts as a day worked, as it does in
// the planner's own look-back bits.
bool worked(const std::string& text)
{
    int32_t v = 0;
    return ProvaStrToInt(text, v) && v > 0;
}

struct Counts {
    // Worker w is at [w - 1], as the rows are pushed in worker order.
    std::vector<int32_t> days, sundays;
    // Leaving workers out shifts the positions, so an index here does not identify a worker; only
    // the spread is meaningful.
    std::vector<std::vector<int32_t>> perShift; // [shift][worker], excluded workers left out
    std::map<std::pair<int32_t, int32_t>, int32_t> staffing; // (day, shift) -> workers
    int32_t quickReturns = 0, adjacentChanges = 0;
};

Counts count(const Grid& g, const BalanceConditions& k, const TTurni& t)
{
    Counts c;
    c.perShift.resize(k.shifts + 1);
    for (int32_t w = 1; w <= k.workers; ++w) {
        int32_t days = 0, sundays = 0;
        std::vector<int32_t> on(k.shifts + 1);
        for (int32_t d = 1; d < int32_t(g[w].size()); ++d) {
            const int32_t s = shiftOf(g[w][d], k.shifts);
            days += worked(g[w][d]);
            // Real Sundays only: holidays listed in sundayDays are not counted here, though the
            // closed-day check below includes them.
            sundays += worked(g[w][d]) && EDomenica(DataDelGiorno(k.year, d));
            // Slot 0 gathers free days and marks, and is never read.
            ++on[s];
            if (s > 0)
                ++c.staffing[{ d, s }];
            if (d + 1 < int32_t(g[w].size())) {
                const int32_t next = shiftOf(g[w][d + 1], k.shifts);
                // Both days must hold a shift, so a free day or a mark between two different
                // shifts means no change is counted.
                c.adjacentChanges += s > 0 && next > 0 && s != next;
                // With three shifts, "3" followed by "1" the next day is a quick return, and an
                // adjacent change as well. With a single shift the last is also the first, so two
                // ordinary days in a row would match; hence the test for at least two.
                c.quickReturns += k.shifts >= 2 && s == k.shifts && next == 1;
            }
        }
        c.days.push_back(days);
        c.sundays.push_back(sundays);
        for (int32_t s = 1; s <= k.shifts; ++s)
            if (t.GetNoTurno(w) != s)
                c.perShift[s].push_back(on[s]);
    }
    return c;
}

// Largest minus smallest: 120, 122 and 121 give 2. The list is empty when every worker is excluded
// from a shift, and there is then no element to read.
int32_t spread(const std::vector<int32_t>& v)
{
    return v.empty()
        ? 0
        : *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
}

// Days the planner's own rest rule refuses: work on a day whose look-back window is full.
std::set<std::pair<int32_t, int32_t>> restBreaks(
    const Grid& g, const TTurni& t, const PlannedRota& p)
{
    // The cells go into a second planner so that its own look-back does the counting, and the test
    // needs no copy of the rest rule that could drift from it.
    TurniAperti a(t.GetAnno(), t.GetLavoratori());
    a.SetMaxGGCons(t.GetMaxGGCons());
    a.SetNoLavDomenica(t.GetNoLavDomenica());
    std::set<std::pair<int32_t, int32_t>> breaks;
    for (int32_t w = 1; w < int32_t(g.size()); ++w)
        for (int32_t d = 1; d < int32_t(g[w].size()); ++d)
            a.SetRisultato(w, d, g[w][d]);
    for (int32_t w = 1; w < int32_t(g.size()); ++w)
        for (int32_t d = 1; d < int32_t(g[w].size()); ++d)
            if (worked(g[w][d]) && !p.handEntries.count({ w, d })
                && a.GiorniLavoratiPrecedenti(w, d) >= t.GetMaxGGCons())
                breaks.insert({ w, d });
    return breaks;
}

// What the rota check finds in the cells, kind by kind.
std::array<int32_t, kCheckKinds> findings(
    const Grid& g, const BalanceConditions& k, const PlannedRota& p)
{
    CheckConditions c = CheckConditions::wholeYear(k.year);
    c.workers = k.workers;
    c.shifts = k.shifts;
    c.perShift = k.perShift;
    c.runLength = k.runLength;
    c.maxConsecutive = k.maxConsecutive;
    c.noSundayWork = k.noSundayWork;
    c.sundayDays = k.sundayDays;
    c.windowFrom = k.windowFrom;
    c.windowTo = k.windowTo;
    RotaChecker checker(c);
    for (int32_t w = 1; w < int32_t(g.size()); ++w) {
        // Drops the unused day 0, so the span begins with 1 January.
        checker.setRow(w, std::span<const std::string>(g[w]).subspan(1));
        if (p.planner.GetNoTurno(w) > 0)
            checker.setExcludedShift(w, std::to_string(p.planner.GetNoTurno(w)));
        if (p.planner.GetTurnoPref(w) > 0)
            checker.setPreferredShift(w, std::to_string(p.planner.GetTurnoPref(w)));
    }
    for (const auto& [w, d] : p.handEntries)
        checker.setHandEntry(w, d, true);
    return checker.check().countByKind;
}

PlanCase team(std::string name, int32_t workers, int32_t shifts = 3, int32_t perShift = 1)
{
    PlanCase c;
    c.name = std::move(name);
    c.workers = workers;
    c.shifts = shifts;
    c.perShift = perShift;
    return c;
}

std::vector<PlanCase> guaranteeCases()
{
    std::vector<PlanCase> cases;
    cases.push_back(team("4 x 3 x 1", 4));
    cases.push_back(team("12 x 3 x 2", 12, 3, 2));
    PlanCase hand = team("hand entries", 6);
    // Mixes marks, which make a day unavailable, with typed shift numbers, which count as work;
    // the pass must leave both kinds where they are.
    hand.typed
        = { { 2, 30, 45, "F" }, { 3, 100, 104, "2" }, { 5, 200, 200, "M" }, { 1, 10, 12, "3" } };
    cases.push_back(hand);
    PlanCase excluded = team("excluded shifts", 6);
    excluded.excluded = { { 1, 3 }, { 4, 1 } };
    cases.push_back(excluded);
    PlanCase preferred = team("preferred shift", 6);
    preferred.preferred = { { 2, 2 }, { 5, 3 } };
    cases.push_back(preferred);
    PlanCase sunday = team("Sunday off", 6);
    sunday.noSundayWork = true;
    cases.push_back(sunday);
    // Holidays taken for Sundays are closed days too: 1 and 6 January, Easter Monday,
    // 25 April, 1 May, 2 June, 15 August of 2026.
    PlanCase holidays = team("Sunday off, holidays taken for Sundays", 6);
    holidays.noSundayWork = true;
    // Day numbers of a year with a 28-day February: Easter Monday, 6 April, is 31 + 28 + 31 + 6 =
    // 96.
    holidays.sundayDays = { 1, 6, 96, 115, 121, 153, 227 };
    cases.push_back(holidays);
    PlanCase narrow = team("narrow window", 6);
    narrow.fromMonth = 3;
    narrow.fromDay = 1;
    narrow.toMonth = 4;
    narrow.toDay = 15;
    cases.push_back(narrow);
    // The two conditions in which the planner gives shift 1 the day after the last shift.
    PlanCase quick2020 = team("2020, 11 x 3 x 3, quick returns", 11, 3, 3);
    // The word "quick" in this name and the next is what RemovesThePlannersQuickReturns selects
    // by, so renaming either case drops it from that test.
    quick2020.year = 2020;
    quick2020.runLength = 1;
    quick2020.staggering = 3;
    quick2020.maxConsecutive = 5;
    cases.push_back(quick2020);
    PlanCase quick2026 = team("2026, 14 x 4 x 3, quick return", 14, 4, 3);
    quick2026.maxConsecutive = 7;
    cases.push_back(quick2026);
    return cases;
}

} // namespace

TEST(RotaBalancer, KeepsEveryRuleThePlannerGuarantees)
{
    for (const PlanCase& c : guaranteeCases()) {
        SCOPED_TRACE(c.name);
        PlannedRota p;
        plan(c, p);
        RotaBalancer b;
        load(b, p);
        const BalanceConditions k = b.conditions();
        const Grid before = cellsOf(b);
        const BalanceResult r = b.run();
        const Grid after = cellsOf(b);
        const Counts c0 = count(before, k, p.planner), c1 = count(after, k, p.planner);

        int32_t changed = 0;
        for (int32_t w = 1; w <= k.workers; ++w)
            for (int32_t d = 1; d < int32_t(after[w].size()); ++d) {
                changed += before[w][d] != after[w][d];
                if (before[w][d] == after[w][d])
                    continue;
                const TDateTime date = DataDelGiorno(k.year, d);
                const bool sunday = EDomenica(date)
                    || std::find(k.sundayDays.begin(), k.sundayDays.end(), d) != k.sundayDays.end();
                // A closed day may still lose work, but a changed cell there must not end up
                // worked.
                const bool closed
                    = (k.noSundayWork && sunday) || date < k.windowFrom || date > k.windowTo;
                EXPECT_FALSE(p.handEntries.count({ w, d }))
                    << "hand entry moved: " << w << ", " << d;
                EXPECT_FALSE(closed && worked(after[w][d])) << "closed day: " << w << ", " << d;
                EXPECT_TRUE(after[w][d].empty() || shiftOf(after[w][d], k.shifts) > 0);
                if (worked(after[w][d]))
                    EXPECT_NE(shiftOf(after[w][d], k.shifts), p.planner.GetNoTurno(w))
                        << "excluded shift: " << w << ", " << d;
            }
        // Counts cells that differ in the end, so a cell changed and later restored must not be
        // reported.
        EXPECT_EQ(changed, r.changedCells);
        // Work may pass from one worker to another, but each shift of each day keeps its number of
        // workers.
        EXPECT_EQ(c1.staffing, c0.staffing);
        EXPECT_LE(c1.quickReturns, c0.quickReturns);
        EXPECT_LE(c1.adjacentChanges, c0.adjacentChanges);
        const auto restAfter = restBreaks(after, p.planner, p);
        EXPECT_TRUE(
            std::includes(restAfter.begin(), restAfter.end(),
                restBreaks(before, p.planner, p).begin(), restBreaks(before, p.planner, p).end())
            || restAfter.empty());
        EXPECT_LE(restAfter.size(), restBreaks(before, p.planner, p).size());
        for (int32_t w = 1; w <= k.workers; ++w) {
            const int32_t pref = p.planner.GetTurnoPref(w);
            if (pref < 1)
                continue;
            auto share = [&](const Grid& g) {
                int32_t on = 0, days = 0;
                for (int32_t d = 1; d < int32_t(g[w].size()); ++d) {
                    on += shiftOf(g[w][d], k.shifts) == pref;
                    days += worked(g[w][d]);
                }
                return std::pair { on, days };
            };
            const auto [on0, days0] = share(before);
            const auto [on1, days1] = share(after);
            // Compares the shares on1 / days1 and on0 / days0 by cross-multiplying, which avoids
            // rounding and division by zero. Going from 40 of 100 days to 45 of 110 passes, as 45
            // x 100 = 4500 is at least 40 x 110 = 4400. A worker without days gives 0 on both
            // sides.
            EXPECT_GE(int64_t(on1) * days0, int64_t(on0) * days1) << "preferred share of " << w;
        }
        EXPECT_LE(spread(c1.days), spread(c0.days));
        EXPECT_LE(spread(c1.sundays), spread(c0.sundays));
        for (int32_t s = 1; s <= k.shifts; ++s)
            EXPECT_LE(spread(c1.perShift[s]), spread(c0.perShift[s])) << "shift " << s;
        // Nothing the rota check finds is new, an unfair count aside, which may only fall.
        const auto found0 = findings(before, k, p), found1 = findings(after, k, p);
        for (size_t kind = 0; kind < kCheckKinds; ++kind)
            EXPECT_LE(found1[kind], found0[kind]) << "check kind " << kind;
        // The figures the pass reports are those of its cells.
        EXPECT_EQ(r.after.daysSpread, spread(c1.days));
        EXPECT_EQ(r.after.quickReturns, c1.quickReturns);
        EXPECT_EQ(r.before.quickReturns, c0.quickReturns);
    }
}

// Elsewhere the planner makes none, and the guarantees above keep it so.
TEST(RotaBalancer, RemovesThePlannersQuickReturns)
{
    for (const PlanCase& c : guaranteeCases()) {
        if (c.name.find("quick") == std::string::npos)
            continue;
        PlannedRota p;
        plan(c, p);
        RotaBalancer b;
        load(b, p);
        const BalanceResult r = b.run();
        // Makes sure the planner's rota still has quick returns; without any, the zero afterwards
        // would prove nothing.
        EXPECT_GT(r.before.quickReturns, 0) << c.name;
        EXPECT_EQ(r.after.quickReturns, 0) << c.name;
    }
}

TEST(RotaBalancer, StoppedEarlyKeepsAValidRota)
{
    PlannedRota p;
    plan(team("6 x 3 x 1", 6), p);
    RotaBalancer b;
    load(b, p);
    const Grid before = cellsOf(b);
    std::atomic<bool> stop { false };
    int calls = 0;
    b.setStopFlag(&stop);
    // Raises the flag from inside run, at the third progress call, so the stop comes at the same
    // point every time without a second thread.
    b.setProgress([&](int) {
        if (++calls == 3)
            stop = true;
    });
    const BalanceResult r = b.run();
    EXPECT_TRUE(r.stopped);
    const Grid after = cellsOf(b);
    const BalanceConditions k = b.conditions();
    EXPECT_EQ(count(after, k, p.planner).staffing, count(before, k, p.planner).staffing);
    EXPECT_LE(r.after.largestShiftSpread(), r.before.largestShiftSpread());
    // Some swaps must have been made before the stop, or the checks above would merely compare an
    // untouched rota with itself.
    EXPECT_FALSE(r.swaps.empty());
}

TEST(RotaBalancer, NothingToDoLeavesTheRota)
{
    // One worker alone has nobody to trade with.
    PlannedRota p;
    plan(team("1 x 3 x 1", 1), p);
    RotaBalancer b;
    load(b, p);
    const BalanceResult r = b.run();
    EXPECT_EQ(r.changedCells, 0);
    EXPECT_TRUE(r.swaps.empty());
}

// Year 2026, runs of 5, checkerboard -1, at most 6 days in a row, the whole year: each
// spread at the best an integer program of the same rules reaches. The runs: at least 80 %
// of them exactly 5 days long, and at most the shift changes the pass reaches today, within
// 3 x workers x (shifts - 1) where the planner's rota has none.
TEST(RotaBalancer, MeetsTheTargets)
{
    // The three spreads are matched exactly; exactPercent is a lower limit and changes an upper
    // one.
    struct Target {
        int32_t workers, shifts, perShift, days, sundays, perShiftSpread;
        int32_t exactPercent, changes;
    };
    // With every slot filled, the spreads follow from division. Four workers share 365 x 3 = 1095
    // days, which does not divide evenly, so 1 is the least; five get 219 each, so 0. The 52
    // Sundays give 156 duties: 39 each for four workers, but 31.2 for five, hence 0 and 1.
    for (const Target& t : std::vector<Target> { { 4, 3, 1, 1, 0, 1, 80, 219 },
             { 5, 3, 1, 0, 1, 0, 80, 181 }, { 10, 3, 2, 0, 1, 0, 80, 335 },
             { 6, 3, 1, 1, 0, 1, 80, 32 }, { 12, 3, 2, 1, 0, 1, 80, 64 },
             { 30, 3, 5, 1, 0, 1, 80, 140 }, { 20, 3, 3, 1, 1, 1, 80, 315 } }) {
        const std::string name = std::to_string(t.workers) + " x " + std::to_string(t.shifts)
            + " x " + std::to_string(t.perShift);
        PlannedRota p;
        plan(team(name, t.workers, t.shifts, t.perShift), p);
        RotaBalancer b;
        load(b, p);
        const BalanceResult r = b.run();
        const Counts c = count(cellsOf(b), b.conditions(), p.planner);
        int32_t perShift = 0;
        for (int32_t s = 1; s <= t.shifts; ++s)
            perShift = std::max(perShift, spread(c.perShift[s]));
        EXPECT_EQ(spread(c.days), t.days) << name;
        EXPECT_EQ(spread(c.sundays), t.sundays) << name;
        EXPECT_EQ(perShift, t.perShiftSpread) << name;
        EXPECT_EQ(c.quickReturns, 0) << name;
        // Demands 0 where the planner's rota had no adjacent changes; otherwise the count is
        // compared with itself and the line always passes.
        EXPECT_EQ(c.adjacentChanges, r.before.adjacentChanges == 0 ? 0 : c.adjacentChanges) << name;
        // Stays in whole numbers: at 80 %, 73 runs need 59 exact ones, since 5900 reaches 5840 and
        // 5800 does not.
        EXPECT_GE(100 * r.after.exactRuns, t.exactPercent * r.after.runs) << name;
        EXPECT_LE(r.after.shiftChanges, t.changes) << name;
    }
}
