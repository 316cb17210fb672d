#include "RotaBalancer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>

#include "Numeri.h"

namespace {

// Shift changes per worker and per shift beyond the first, in halves: at most this many in
// all while fairness is sought first, and at most this many once runs are mended (or as
// many as there were, when more).
constexpr int32_t FIRST_BUDGET_HALVES = 5;
// The same in quarters after rows were handed on whole: each worker has passed through
// every shift already, and the trades only finish the counts.
constexpr int32_t ROTATED_BUDGET_QUARTERS = 9;
constexpr int32_t ALLOWANCE_HALVES = 6;
// How much a short span's two cut points may cost, each counted alone, for the span to be
// recounted while runs are mended: where they meet they can make up only so much.
constexpr int64_t SHORT_SPAN_SLACK = 8;
// Rows are handed on between workers only in teams up to this size.
constexpr int32_t MAX_ROTATED_TEAM = 200;

int32_t spreadOf(const std::vector<int32_t>& values)
{
    if (values.empty())
        return 0;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return *hi - *lo;
}

int32_t boundOf(const std::vector<int32_t>& values)
{
    int64_t total = 0;
    for (int32_t v : values)
        total += v;
    return values.empty() || total % int64_t(values.size()) == 0 ? 0 : 1;
}

// How far the spreads are above their bounds, in all.
int64_t excessOf(const BalanceFigures& f)
{
    int64_t e
        = std::max(0, f.daysSpread - f.daysBound) + std::max(0, f.sundaysSpread - f.sundaysBound);
    for (size_t s = 0; s < f.shiftSpread.size(); ++s)
        e += std::max(0, f.shiftSpread[s] - f.shiftBound[s]);
    return e;
}

} // namespace

int32_t BalanceFigures::largestShiftSpread() const
{
    return shiftSpread.empty() ? 0 : *std::max_element(shiftSpread.begin(), shiftSpread.end());
}

int32_t BalanceFigures::largestShiftBound() const
{
    return shiftBound.empty() ? 0 : *std::max_element(shiftBound.begin(), shiftBound.end());
}

// ---------------------------------------------------------------------------------------
// The rota

void RotaBalancer::setConditions(const BalanceConditions& conditions)
{
    m_cond = conditions;
    m_cond.workers = std::max(0, m_cond.workers);
    m_cond.shifts = std::clamp(m_cond.shifts, 0, 12);
    m_days = GiorniDellAnno(m_cond.year);
    const size_t cells = size_t(m_cond.workers + 1) * stride();
    m_shift.assign(cells, 0);
    m_worked.assign(cells, 0);
    m_fixed.assign(cells, 0);
    m_fixedBlank.assign(cells, 0);
    m_fixedText.clear();
    m_excluded.assign(m_cond.workers + 1, 0);
    m_preferred.assign(m_cond.workers + 1, 0);
    m_sunday.assign(stride(), 0);
    m_closed.assign(stride(), 0);
    for (int32_t d : m_cond.sundayDays)
        if (d >= 1 && d <= m_days)
            m_sunday[d] = 1;
    for (int32_t d = 1; d <= m_days; ++d) {
        const TDateTime date = DataDelGiorno(m_cond.year, d);
        m_sunday[d] = m_sunday[d] || EDomenica(date);
        m_closed[d] = (m_cond.noSundayWork && m_sunday[d]) || date < m_cond.windowFrom
            || date > m_cond.windowTo;
    }
}

void RotaBalancer::setCell(int32_t worker, int32_t day, std::string_view text, bool handEntry)
{
    if (worker < 1 || worker > m_cond.workers || day < 1 || day > m_days)
        return;
    const size_t i = at(worker, day);
    m_fixedText.erase(int64_t(i));
    int32_t value = 0;
    const bool number = ProvaStrToInt(text, value);
    const bool shift = number && value >= 1 && value <= m_cond.shifts;
    m_shift[i] = shift ? int8_t(value) : 0;
    m_worked[i] = number && value > 0;
    // Only a free day or a shift the pass could have written itself may move: a shift
    // written another way ("07"), or found on a closed day, is someone's decision.
    const bool movable = !handEntry
        && (text.empty() || (shift && std::to_string(value) == text && !m_closed[day]));
    m_fixed[i] = !movable;
    m_fixedBlank[i] = !movable && text.empty();
    if (!movable)
        m_fixedText.emplace(int64_t(i), std::string(text));
}

std::string RotaBalancer::cell(int32_t worker, int32_t day) const
{
    if (worker < 1 || worker > m_cond.workers || day < 1 || day > m_days)
        return {};
    const size_t i = at(worker, day);
    if (m_fixed[i])
        return m_fixedText.at(int64_t(i));
    return m_shift[i] ? std::to_string(m_shift[i]) : std::string();
}

void RotaBalancer::setExcludedShift(int32_t worker, int32_t shift)
{
    if (worker >= 1 && worker <= m_cond.workers)
        m_excluded[worker] = shift;
}

void RotaBalancer::setPreferredShift(int32_t worker, int32_t shift)
{
    if (worker >= 1 && worker <= m_cond.workers)
        m_preferred[worker] = shift;
}

BalanceFigures RotaBalancer::figures() const
{
    BalanceFigures f;
    const int32_t W = m_cond.workers, N = m_cond.shifts, R = m_cond.runLength;
    std::vector<int32_t> days, sundays;
    std::vector<std::vector<int32_t>> perShift(N);
    for (int32_t w = 1; w <= W; ++w) {
        int32_t worked = 0, sun = 0, prev = 0, run = 0, runShift = 0;
        std::array<int32_t, 12> on {};
        for (int32_t d = 1; d <= m_days; ++d) {
            const size_t i = at(w, d);
            const int32_t s = m_shift[i];
            worked += m_worked[i];
            sun += m_worked[i] && m_sunday[d];
            if (s > 0) {
                ++on[s - 1];
                if (prev > 0 && s != prev)
                    ++f.shiftChanges;
                prev = s;
            }
            const int32_t next = d < m_days ? m_shift[i + 1] : 0;
            if (d < m_days && s > 0 && next > 0 && s != next)
                ++f.adjacentChanges;
            if (N >= 2 && s == N && next == 1)
                ++f.quickReturns;
            // A free closed day neither counts in a run nor ends it.
            if (s == 0 && m_closed[d])
                continue;
            if (s > 0 && s == runShift) {
                ++run;
            } else {
                if (runShift > 0) {
                    ++f.runs;
                    f.exactRuns += run == R;
                }
                runShift = s;
                run = s > 0;
            }
        }
        if (runShift > 0) {
            ++f.runs;
            f.exactRuns += run == R;
        }
        days.push_back(worked);
        sundays.push_back(sun);
        for (int32_t s = 1; s <= N; ++s)
            if (m_excluded[w] != s)
                perShift[s - 1].push_back(on[s - 1]);
    }
    // Trades keep every day's staffing, so these stay as the planner left them.
    std::vector<int32_t> staffed(size_t(std::max(N, 1)));
    for (int32_t d = 1; d <= m_days; ++d) {
        if (m_closed[d])
            continue;
        std::fill(staffed.begin(), staffed.end(), 0);
        for (int32_t w = 1; w <= W; ++w)
            if (const int32_t s = m_shift[at(w, d)]; s > 0)
                ++staffed[s - 1];
        for (int32_t s = 0; s < N; ++s)
            f.uncoveredPlaces += std::max(0, m_cond.perShift - staffed[s]);
    }
    f.daysSpread = spreadOf(days);
    f.daysBound = boundOf(days);
    f.sundaysSpread = spreadOf(sundays);
    f.sundaysBound = boundOf(sundays);
    for (const auto& v : perShift) {
        f.shiftSpread.push_back(spreadOf(v));
        f.shiftBound.push_back(boundOf(v));
    }
    return f;
}

// ---------------------------------------------------------------------------------------
// The search

// What a stretch of one or two rows holds that a trade can change at its cut points.
struct RotaBalancer::Local {
    int32_t quick = 0;
    int32_t adjacent = 0;
    int32_t changes = 0;
    int32_t runs = 0;
    int32_t exactRuns = 0;
    int32_t shortRest = 0; // last shift, one free day, then the first shift
    int32_t rest = 0; // days the planner made that the rest rule would refuse
    int32_t restFixed = 0; // the same, on shifts typed by hand

    // Added and taken in the innermost loops of the search: always inline.
    [[gnu::always_inline]] Local& operator+=(const Local& o)
    {
        quick += o.quick;
        adjacent += o.adjacent;
        changes += o.changes;
        runs += o.runs;
        exactRuns += o.exactRuns;
        shortRest += o.shortRest;
        rest += o.rest;
        restFixed += o.restFixed;
        return *this;
    }
    Local operator+(const Local& o) const
    {
        Local r = *this;
        r += o;
        return r;
    }
    [[gnu::always_inline]] Local operator-(const Local& o) const
    {
        Local r = *this;
        r.quick -= o.quick;
        r.adjacent -= o.adjacent;
        r.changes -= o.changes;
        r.runs -= o.runs;
        r.exactRuns -= o.exactRuns;
        r.shortRest -= o.shortRest;
        r.rest -= o.rest;
        r.restFixed -= o.restFixed;
        return r;
    }
    // What no trade may add: each is a finding of the rota check.
    bool breaksARule() const
    {
        return quick > 0 || adjacent > 0 || shortRest > 0 || rest > 0 || restFixed > 0;
    }
    // Shift changes weigh most, then runs cut away from the preferred length.
    // Runs away from the preferred length, less those at it.
    int64_t runCost() const { return int64_t(runs - exactRuns) - exactRuns; }
    // While fairness is sought, shift changes weigh most; once it is settled and the
    // changes are within their allowance, runs weigh most. Rows handed on whole have spent
    // few changes and kept their runs: from there on, runs weigh most while fairness is
    // sought too.
    int64_t soft(bool mending, bool runsFirst = false) const
    {
        if (mending)
            return int64_t(changes) + 4 * runCost();
        return runsFirst ? int64_t(changes) + 3 * runCost() : 4 * int64_t(changes) + runCost();
    }
};

// The lexicographic objective; smaller is better.
struct RotaBalancer::Score {
    static constexpr int SIZE = 9;
    std::array<int64_t, SIZE> v {};
    bool operator<(const Score& o) const { return v < o.v; }
};

// A row as it would read after a trade: row `a`, with `b`'s cells from `from` to `to`.
struct RotaBalancer::View {
    int32_t a, b, from, to;
    int32_t row(int32_t day) const { return day >= from && day <= to ? b : a; }
};

// A cut point between day c - 1 and day c, for one pair of workers.
struct RotaBalancer::Cut {
    bool valid = false;
    Local delta;
};

class RotaBalancer::Search {
public:
    Search(RotaBalancer& r, bool rotate);
    BalanceResult run();
    bool rotated() const { return m_rotated; }

private:
    RotaBalancer& m_r;
    const int32_t W, N, D, M, R, S;
    const bool m_rotate; // try handing whole rows on first
    bool m_rotated = false; // and they were
    int32_t m_reach; // days either side of a cut whose patterns a trade can change
    int32_t m_long; // spans at least this long have cut points that do not interact
    std::vector<int32_t> m_winFrom, m_winTo; // rest rule look-back window of each day
    // What step() reads of a cell, at hand: the cells' shifts (their vector is never
    // resized while the search runs), whether a cell holds a mark (fixed, not blank: no
    // trade moves it), and the closed days.
    const int8_t* m_cellShift = nullptr;
    std::vector<uint8_t> m_mark;
    const uint8_t* m_closedDay = nullptr;
    size_t m_stride = 0;
    // Per worker prefix sums over the days: work, Sunday work, each shift.
    // m_pShift holds the shifts of one day side by side: a span's counts read four blocks.
    std::vector<int32_t> m_pWorked, m_pSunday, m_pShift;
    // Per worker prefix sums of the days the rest rule refuses as the row stands: the
    // planner's days, and the shifts typed by hand.
    std::vector<int32_t> m_pRest, m_pRestFixed;
    std::vector<int32_t> m_days, m_sundays, m_on; // per worker; m_on[w * 12 + s - 1]
    std::vector<int32_t> m_initDays, m_initPref;
    int32_t m_initDaysSpread = 0, m_initSunSpread = 0;
    std::vector<int32_t> m_initShiftSpread;
    // Histograms of the counts, for spreads in a few steps.
    std::vector<int32_t> m_hDays, m_hSun, m_hShift; // m_hShift[(s - 1) * (D + 2) + count]
    std::vector<int32_t> m_shiftSpread;
    int32_t m_daysLo = 0, m_daysHi = 0, m_sunLo = 0, m_sunHi = 0;
    std::vector<int32_t> m_shiftLo, m_shiftHi;
    int64_t m_quick = 0, m_soft = 0;
    // Shift changes: as many as the rows hold, at most this many added while fairness is
    // sought, and at most this many once it is settled.
    int64_t m_changes = 0, m_budget = 0, m_allowance = 0;
    int32_t m_round = 0;
    // Once fairness is as good as the main phase gets it: trades that keep every count
    // figure where it is and only mend the runs.
    bool m_cleanup = false;
    std::vector<int64_t> m_version; // [worker]: trades that touched the row
    Score m_score;
    BalanceResult m_result;

    int32_t pw(int32_t w, int32_t d) const { return m_pWorked[size_t(w) * (D + 2) + d]; }
    int32_t pSun(int32_t w, int32_t d) const { return m_pSunday[size_t(w) * (D + 2) + d]; }
    int32_t pOn(int32_t w, int32_t s, int32_t d) const
    {
        return m_pShift[(size_t(w) * (D + 2) + d) * 12 + s - 1];
    }
    int32_t& on(int32_t w, int32_t s) { return m_on[size_t(w) * 12 + s - 1]; }
    bool eligible(int32_t w, int32_t s) const { return m_r.m_excluded[w] != s; }

    // From day `from` on: the sums before it, and the rest rule's days before it, which look
    // back only, stand.
    void buildPrefix(int32_t w, int32_t from = 1);
    void buildCounts();
    int32_t workedIn(const View& v, int32_t x, int32_t y) const;
    // The patterns of one stretch read day by day; a walk can be stopped at a cut point
    // and carried on along another row.
    struct Walk {
        Local l;
        int32_t lo = 0;
        int32_t prev = 0, runShift = 0, run = 0;
        int32_t s1 = 0, s2 = 0; // the shifts one and two days before
        bool blank1 = false; // the day before holds nothing
    };
    void step(Walk& k, int32_t w, int32_t d) const;
    void finish(Walk& k) const;
    // Two walks in the same state before a day count alike from there on.
    static bool sameState(const Walk& x, const Walk& y)
    {
        return x.prev == y.prev && x.runShift == y.runShift && x.run == y.run && x.s1 == y.s1
            && x.s2 == y.s2 && x.blank1 == y.blank1 && x.lo == y.lo;
    }
    // Days the planner made that the rest rule would refuse, from restLo to restHi.
    void restIn(const View& v, int32_t restLo, int32_t restHi, Local& l) const;
    void restRaw(const View& v, int32_t restLo, int32_t restHi, Local& l) const;
    Local local(const View& v, int32_t lo, int32_t hi, int32_t restLo, int32_t restHi) const;
    Local pairLocal(int32_t a, int32_t b, int32_t from, int32_t to, int32_t lo, int32_t hi,
        int32_t restLo, int32_t restHi) const;
    // A row's walk over the whole year, with its state before each day, kept while the row
    // does not change.
    struct RowWhole {
        int64_t version = -1;
        Local whole;
        std::vector<Walk> states;
    };
    mutable std::vector<RowWhole> m_rowWhole;
    const RowWhole& rowWhole(int32_t w) const;
    // The patterns of row a over the whole year with b's days from..to.
    Local wholeTraded(int32_t a, int32_t b, int32_t from, int32_t to) const;
    // The short spans from one day, asked for in order of their last day: what pairLocal
    // gives about them, with the walks along the traded days and along each row's own
    // days carried from one span to the next.
    struct ShortSpans {
        int32_t a = 0, b = 0, from = 0, traded = 0, own = 0;
        // The walks are copied in only once a span from the day is asked for: most days
        // have none worth counting.
        bool started = false;
        Walk tradedWalk[2], ownWalk[2];
        // [r][d - from]: ownWalk[r] before day d, so that a traded row that reads as its
        // own again is counted no further.
        std::vector<Walk> ownStates[2];
    };
    void startShortSpans(ShortSpans& z, int32_t a, int32_t b, int32_t from) const;
    void startWalks(ShortSpans& z) const;
    // Without the rest rule, which only ever turns a trade down: restChange adds it once
    // the patterns have let the trade through.
    Local shortSpan(ShortSpans& z, int32_t to) const;
    Local restChange(int32_t a, int32_t b, int32_t from, int32_t to) const;
    // A trade's change from the walks of its rows traded (after) and as they are (before),
    // with the rest rule counted on the days restLo..restHi.
    Local settle(Walk (&after)[2], Walk (&before)[2], int32_t a, int32_t b, int32_t from,
        int32_t to, int32_t restLo, int32_t restHi) const;
    // The spread once two counts move, starting the scans from the present extremes.
    static int32_t spreadAfter(std::vector<int32_t>& hist, size_t base, int32_t size, int32_t lo,
        int32_t hi, int32_t o1, int32_t n1, bool in1, int32_t o2, int32_t n2, bool in2);
    static void extremes(
        const std::vector<int32_t>& hist, size_t base, int32_t size, int32_t& lo, int32_t& hi);
    void refreshExtremes();
    Score scoreNow() const;
    // What a trade moves from row b to row a: days, Sundays, days on each shift.
    struct Shift {
        int32_t days = 0, sundays = 0;
        std::array<int32_t, 12> on {};
        bool any() const
        {
            return days != 0 || sundays != 0
                || std::any_of(on.begin(), on.end(), [](int32_t v) { return v != 0; });
        }
        Shift& operator+=(const Shift& o)
        {
            days += o.days;
            sundays += o.sundays;
            for (size_t i = 0; i < on.size(); ++i)
                on[i] += o.on[i];
            return *this;
        }
    };
    Shift shiftOf(int32_t a, int32_t b, int32_t from, int32_t to) const;
    // The most a trade moves of Sundays or of any one shift, either way.
    int32_t farthest(const Shift& m) const;
    bool keepsExclusions(int32_t a, int32_t b, int32_t from, int32_t to) const;
    // The score of a trade from its counts alone; false when it breaks a rule they show.
    bool scoreCounts(int32_t a, int32_t b, int32_t from, int32_t to, Score& out);
    // A quick look at days and Sundays: false when the trade surely makes them worse.
    bool countsMayFit(int32_t a, int32_t b, int32_t from, int32_t to) const;
    bool scoreShift(int32_t a, int32_t b, const Shift& m, Score& out);
    // The score once the cut points' change is known: false unless strictly better.
    bool scoreMove(const Local& delta, Score& sc) const;
    // What scoreMove turns down whatever the counts: tried first where the cut points are
    // known before the counts.
    bool deltaMayFit(const Local& delta) const;
    bool bestMove(int32_t a, int32_t b);
    // The ends grouped as PairCuts::gapEnds, of those whose cut point costs less than a limit
    // while runs are mended.
    struct SoftEnds {
        std::vector<int32_t> gapStart, gapEnds;
    };
    // The ends of a few neighbouring groups of gapEnds, read together in order. An end is
    // in one group only, so once the end next() gave is passed, only its own list moves;
    // lists read to their end are dropped.
    struct GapScan {
        static constexpr int MAX = 5;
        std::array<const int32_t*, MAX> at {}, stop {};
        int lists = 0;
        int given = -1; // the list whose end next() gave, -1 for none
        size_t givenEnd = 0;
        void open(const std::vector<int32_t>& gapStart, const std::vector<int32_t>& gapEnds,
            int32_t lo, int32_t hi, size_t k)
        {
            lists = 0;
            given = -1;
            for (int32_t v = std::max(lo, 0);
                 v <= hi && v + 1 < int32_t(gapStart.size()) && lists < MAX; ++v) {
                const int32_t* end = gapEnds.data() + gapStart[size_t(v) + 1];
                const int32_t* first
                    = std::lower_bound(gapEnds.data() + gapStart[size_t(v)], end, int32_t(k));
                if (first == end)
                    continue;
                at[size_t(lists)] = first;
                stop[size_t(lists)] = end;
                ++lists;
            }
        }
        // As open, each group read from where the last opening left it: the first end a
        // scan asks for never falls from one start day to the next, so the groups are read
        // once over all of them instead of searched at every day.
        void openFrom(const std::vector<int32_t>& gapStart, const std::vector<int32_t>& gapEnds,
            std::vector<int32_t>& cursor, int32_t lo, int32_t hi, size_t k)
        {
            lists = 0;
            given = -1;
            for (int32_t v = std::max(lo, 0);
                 v <= hi && v + 1 < int32_t(gapStart.size()) && lists < MAX; ++v) {
                int32_t& c = cursor[size_t(v)];
                const int32_t end = gapStart[size_t(v) + 1];
                while (c < end && size_t(gapEnds[size_t(c)]) < k)
                    ++c;
                if (c == end)
                    continue;
                at[size_t(lists)] = gapEnds.data() + c;
                stop[size_t(lists)] = gapEnds.data() + end;
                ++lists;
            }
        }
        size_t next(size_t none)
        {
            size_t k = none;
            given = -1;
            for (int l = 0; l < lists; ++l)
                if (size_t(*at[size_t(l)]) < k) {
                    k = size_t(*at[size_t(l)]);
                    given = l;
                }
            givenEnd = k;
            return k;
        }
        void pass(size_t k)
        {
            if (given >= 0 && k == givenEnd + 1) {
                // Every other list is past the end given already.
                if (++at[size_t(given)] == stop[size_t(given)])
                    drop(given);
                given = -1;
                return;
            }
            given = -1;
            for (int l = 0; l < lists;) {
                // A few steps, then a search: ends passed over may be many.
                for (int step = 0;
                     step < 4 && at[size_t(l)] != stop[size_t(l)] && size_t(*at[size_t(l)]) < k;
                     ++step)
                    ++at[size_t(l)];
                if (at[size_t(l)] != stop[size_t(l)] && size_t(*at[size_t(l)]) < k)
                    at[size_t(l)] = std::lower_bound(at[size_t(l)], stop[size_t(l)], int32_t(k));
                if (at[size_t(l)] == stop[size_t(l)])
                    drop(l);
                else
                    ++l;
            }
        }
        void drop(int l)
        {
            --lists;
            at[size_t(l)] = at[size_t(lists)];
            stop[size_t(l)] = stop[size_t(lists)];
        }
    };
    // The first part of the objective a trade between a and b could improve at all: a
    // spread falls only when the pair holds every count at one of its extremes.
    int lowestLevel(int32_t a, int32_t b) const;
    // Seeking fairness, with no quick return left: two rows that hold every count within one
    // of each other cannot be made fairer. Moving d of a count from b to a changes its sum
    // of squares by 2d(d + a - b), never below 0, and leaves the two counts at least as far
    // apart, so no spread narrows either.
    bool nothingToGain(int32_t a, int32_t b) const;
    // The first part of the objective a better score improves.
    int levelOf(const Score& sc) const
    {
        int i = 0;
        while (i < Score::SIZE - 1 && sc.v[i] == m_score.v[i])
            ++i;
        return i;
    }
    // The days two rows can trade, and where a span of them may start and end.
    struct PairCuts {
        int32_t a = 0, b = 0;
        int64_t versionA = -1, versionB = -1;
        bool differs = false;
        std::vector<uint8_t> blocked, stale;
        std::vector<int32_t> differ, blockedBefore, ends;
        // [k]: the least a span ending at ends[k] or later pays at its end while runs are
        // mended, so that the long spans left from one day are passed over at once.
        std::vector<int64_t> endSoftFloor;
        // The same while fairness is sought.
        std::vector<int64_t> endSoftFloorFair;
        // daysGap[d]: days worked by b less a's up to d. gapEnds: the indices in `ends`,
        // grouped by the gap at their end (from gapStart[gap - gapLo]), in order.
        std::vector<int32_t> daysGap, gapStart, gapEnds;
        // Where a scan over the start days has read each group of gapEnds to.
        std::vector<int32_t> gapCursor;
        int32_t gapLo = 0;
        std::vector<Cut> cuts;
        // [from]: the first index in `ends` of a span from `from` that changes a cell.
        std::vector<int32_t> firstEnd;
        // [d]: the first index in `ends` of an end on or after day d.
        std::vector<int32_t> endFrom;
        // [n]: the first day by which the rows differ on n days (D + 1 past the last).
        std::vector<int32_t> nthDiffer;
        // softEnds, by limit: kept while the pair's rows are as they were. The scans ask
        // for a few small limits over and over, every start day: those are found by index.
        std::map<int64_t, SoftEnds> softEnds;
        static constexpr int64_t NEAR_LIMITS = 64;
        std::array<const SoftEnds*, NEAR_LIMITS> nearSoftEnds {};
    };
    mutable PairCuts m_pair;
    // bestMove's scores of the counts, [changed]: of the spans from after `group` days the
    // rows differ on that change `changed` cells.
    struct CountsMemo {
        int32_t group = -1;
        bool fit = false;
        Score counted;
    };
    std::vector<CountsMemo> m_countsMemo;
    // The same for bestDoubleMove: how far past what it takes the span moves a count
    // (`miss`), else whether it is kept, its key and what it moves.
    struct DoubleMemo {
        int32_t group = -1;
        int32_t miss = 0;
        bool kept = false;
        uint64_t key = 0;
        Shift moved;
    };
    std::vector<DoubleMemo> m_doubleMemo;
    // The first end a span from `from` may have that changes a cell.
    size_t firstEnd(const PairCuts& p, int32_t from) const;
    // A span ending at `to` that misses a range of what it moves by `miss`: the first later
    // end that might not miss too. A count moves only on the days the rows differ, by one
    // at most, so the ends before the next `miss` such days miss as well.
    int32_t nextUnmissed(const PairCuts& p, int32_t to, int32_t miss) const
    {
        const size_t n = size_t(p.differ[size_t(to)]) + size_t(miss);
        return n < p.nthDiffer.size() ? p.nthDiffer[n] : D + 1;
    }
    const SoftEnds& softEnds(PairCuts& p, int64_t limit) const;
    // Per worker, the patterns about each cut point as the row stands, kept while the row
    // does not change: one half of every cut point of the worker's pairs.
    mutable std::vector<std::vector<Local>> m_rowCuts;
    // [w][c]: the walk of the row's own days up to c - 1 that its cut point c starts from,
    // carried on along the other row of a pair.
    mutable std::vector<std::vector<Walk>> m_rowWalks;
    mutable std::vector<int64_t> m_rowCutsVersion;
    // [w]: the days traded since the row's cut points were last counted; only the cut
    // points within reach of them are counted again.
    mutable std::vector<int32_t> m_dirtyFrom, m_dirtyTo;
    const std::vector<Local>& rowCuts(int32_t w) const;
    bool preparePair(int32_t a, int32_t b, PairCuts& p) const;
    struct KeptCuts {
        int64_t versionA = 0, versionB = 0;
        std::vector<Cut> cuts;
    };
    static constexpr size_t MAX_KEPT_PAIRS = 1024;
    mutable std::unordered_map<uint64_t, KeptCuts> m_kept;
    // [w][v]: the days traded when row w went from version v to v + 1.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> m_traded;
    // Two far-apart spans traded together, when no single trade helps.
    bool bestDoubleMove(int32_t a, int32_t b);
    // Whether a short span bestDoubleMove would keep mends runs on its own.
    bool mendingShortSpan(int32_t a, int32_t b) const;
    // Recounts two rows with two spans traded; false unless the trade still mends them.
    bool confirmDouble(int32_t a, int32_t b, const std::array<int32_t, 4>& spans, Local& delta);
    void apply(int32_t a, int32_t b, int32_t from, int32_t to, const Local& delta);
    std::vector<std::pair<int32_t, int32_t>> candidatePairs();
    std::vector<std::pair<int32_t, int32_t>> cleanupPairs();
    int64_t excess() const;
    // A team whose every worker holds one shift all year: each worker is passed through
    // every shift by handing whole rows on from one worker to the next, where the rows
    // rest, so that runs stay whole; false, with the rota as it was, where that does not fit.
    bool rotateRows();
    // The rules about one row over the days lo..hi, counted from its cells as they stand.
    Local rowRules(int32_t w, int32_t lo, int32_t hi) const;
};

RotaBalancer::Search::Search(RotaBalancer& r, bool rotate)
    : m_r(r)
    , W(r.m_cond.workers)
    , N(r.m_cond.shifts)
    , D(r.m_days)
    , M(r.m_cond.maxConsecutive)
    , R(r.m_cond.runLength)
    , S(N)
    , m_rotate(rotate)
{
    m_reach = std::clamp(std::max(M, R) + 3, 4, 40);
    m_cellShift = r.m_shift.data();
    m_closedDay = r.m_closed.data();
    m_stride = size_t(r.stride());
    m_mark.assign(r.m_fixed.size(), 0);
    for (size_t i = 0; i < m_mark.size(); ++i)
        m_mark[i] = r.m_fixed[i] && !r.m_fixedBlank[i];
    m_long = std::max(m_reach, M + 2);
    // The planner's own look-back window: the days before, as many as the longest stretch
    // allowed, one more when a Sunday off falls among them.
    m_winFrom.assign(D + 2, 1);
    m_winTo.assign(D + 2, 0);
    for (int32_t g = 1; g <= D; ++g) {
        int64_t from = std::max<int64_t>(1, int64_t(g) - M);
        if (r.m_cond.noSundayWork) {
            bool sunday = false;
            for (int64_t i = from; i <= from + M; ++i) {
                if (i >= 1 && i <= D && r.m_sunday[i]) {
                    sunday = true;
                    break;
                }
                if (i > g)
                    break;
            }
            if (sunday)
                from = std::max<int64_t>(1, from - 1);
        }
        m_winFrom[g] = int32_t(from);
        m_winTo[g] = int32_t(std::min<int64_t>(from + M, int64_t(g) - 1));
    }
}

void RotaBalancer::Search::buildPrefix(int32_t w, int32_t from)
{
    from = std::max(from, 1);
    const size_t base = size_t(w) * (D + 2);
    m_pWorked[base] = 0;
    m_pSunday[base] = 0;
    for (int32_t s = 1; s <= S; ++s)
        m_pShift[size_t(w) * (D + 2) * 12 + s - 1] = 0;
    for (int32_t d = from; d <= D + 1; ++d) {
        const size_t i = m_r.at(w, d);
        const bool worked = d <= D && m_r.m_worked[i];
        m_pWorked[base + d] = m_pWorked[base + d - 1] + worked;
        m_pSunday[base + d] = m_pSunday[base + d - 1] + (worked && m_r.m_sunday[d]);
        const int32_t here = d <= D ? m_r.m_shift[i] : 0;
        for (int32_t s = 1; s <= S; ++s) {
            const size_t k = (size_t(w) * (D + 2) + d) * 12 + s - 1;
            m_pShift[k] = m_pShift[k - 12] + (here == s);
        }
    }
    // Needs the days worked counted first: the look-back reads them.
    m_pRest[base] = m_pRestFixed[base] = 0;
    for (int32_t g = from; g <= D + 1; ++g) {
        Local one;
        if (g <= D)
            restRaw({ w, w, 0, -1 }, g, g, one);
        m_pRest[base + g] = m_pRest[base + g - 1] + one.rest;
        m_pRestFixed[base + g] = m_pRestFixed[base + g - 1] + one.restFixed;
    }
}

void RotaBalancer::Search::buildCounts()
{
    m_pWorked.assign(size_t(W + 1) * (D + 2), 0);
    m_pSunday.assign(size_t(W + 1) * (D + 2), 0);
    m_pRest.assign(size_t(W + 1) * (D + 2), 0);
    m_pRestFixed.assign(size_t(W + 1) * (D + 2), 0);
    m_pShift.assign(size_t(W + 1) * 12 * (D + 2), 0);
    m_days.assign(W + 1, 0);
    m_sundays.assign(W + 1, 0);
    m_on.assign(size_t(W + 1) * 12, 0);
    m_hDays.assign(D + 2, 0);
    m_hSun.assign(D + 2, 0);
    m_hShift.assign(size_t(std::max(S, 1)) * (D + 2), 0);
    for (int32_t w = 1; w <= W; ++w) {
        buildPrefix(w);
        m_days[w] = pw(w, D);
        m_sundays[w] = pSun(w, D);
        ++m_hDays[m_days[w]];
        ++m_hSun[m_sundays[w]];
        for (int32_t s = 1; s <= S; ++s) {
            on(w, s) = pOn(w, s, D);
            if (eligible(w, s))
                ++m_hShift[size_t(s - 1) * (D + 2) + on(w, s)];
        }
    }
    m_shiftSpread.assign(S, 0);
    refreshExtremes();
}

int32_t RotaBalancer::Search::workedIn(const View& v, int32_t x, int32_t y) const
{
    if (y < x)
        return 0;
    int32_t total = pw(v.a, y) - pw(v.a, x - 1);
    const int32_t ix = std::max(x, v.from), iy = std::min(y, v.to);
    if (ix <= iy)
        total += (pw(v.b, iy) - pw(v.b, ix - 1)) - (pw(v.a, iy) - pw(v.a, ix - 1));
    return total;
}

[[gnu::always_inline]] inline void RotaBalancer::Search::step(Walk& k, int32_t w, int32_t d) const
{
    const size_t i = size_t(w) * m_stride + size_t(d);
    const int32_t s = m_cellShift[i];
    Local& l = k.l;
    if (d > k.lo) {
        if (s > 0 && k.s1 > 0 && s != k.s1)
            ++l.adjacent;
        if (N >= 2 && k.s1 == N && s == 1)
            ++l.quick;
    }
    if (s > 0) {
        if (k.prev > 0 && s != k.prev)
            ++l.changes;
        k.prev = s;
    }
    if (N >= 2 && d >= k.lo + 2 && (s == 1 || (s == 2 && N == 4)) && k.s2 == N && k.blank1)
        ++l.shortRest;
    // Nothing in the cell, not even a mark: the free day the check's short rest looks for.
    // A fixed blank cell holds no shift, so a cell is blank when it holds neither.
    k.blank1 = s == 0 && !m_mark[i];
    k.s2 = k.s1;
    k.s1 = s;
    if (s == 0 && m_closedDay[d])
        return;
    if (s > 0 && s == k.runShift) {
        ++k.run;
    } else {
        if (k.runShift > 0) {
            ++l.runs;
            l.exactRuns += k.run == R;
        }
        k.runShift = s;
        k.run = s > 0;
    }
}

inline void RotaBalancer::Search::finish(Walk& k) const
{
    if (k.runShift > 0) {
        ++k.l.runs;
        k.l.exactRuns += k.run == R;
    }
    k.runShift = 0;
}

void RotaBalancer::Search::restIn(const View& v, int32_t restLo, int32_t restHi, Local& l) const
{
    if (v.a == v.b) {
        if (restLo > restHi)
            return;
        const size_t base = size_t(v.a) * (D + 2);
        l.rest += m_pRest[base + restHi] - m_pRest[base + restLo - 1];
        l.restFixed += m_pRestFixed[base + restHi] - m_pRestFixed[base + restLo - 1];
        return;
    }
    restRaw(v, restLo, restHi, l);
}

void RotaBalancer::Search::restRaw(const View& v, int32_t restLo, int32_t restHi, Local& l) const
{
    for (int32_t g = restLo; g <= restHi; ++g) {
        const size_t i = m_r.at(v.row(g), g);
        // The check judges every shift, typed or not; the planner's days must keep the rule.
        const bool fixed = m_r.m_fixed[i];
        if (!m_r.m_worked[i] || (fixed && m_r.m_shift[i] == 0))
            continue;
        const int32_t worked
            = m_winFrom[g] <= m_winTo[g] ? workedIn(v, m_winFrom[g], m_winTo[g]) : 0;
        (fixed ? l.restFixed : l.rest) += worked >= M;
    }
}

RotaBalancer::Local RotaBalancer::Search::local(
    const View& v, int32_t lo, int32_t hi, int32_t restLo, int32_t restHi) const
{
    Walk k;
    k.lo = lo;
    for (int32_t d = lo; d <= hi; ++d)
        step(k, v.row(d), d);
    finish(k);
    restIn(v, restLo, restHi, k.l);
    return k.l;
}

// The change a trade of [from, to] between rows a and b makes to the days lo..hi.
RotaBalancer::Local RotaBalancer::Search::pairLocal(int32_t a, int32_t b, int32_t from, int32_t to,
    int32_t lo, int32_t hi, int32_t restLo, int32_t restHi) const
{
    lo = std::max(lo, 1);
    hi = std::min(hi, D);
    restHi = std::min(restHi, D);
    if (lo == std::max(1, from - m_reach) && from <= hi) {
        // Each row's own walk up to the span is kept with its cut points: carried on along
        // the traded days and along its own.
        rowCuts(a);
        rowCuts(b);
        Walk start[2];
        start[0].lo = start[1].lo = lo;
        if (from >= 2) {
            start[0] = m_rowWalks[a][from];
            start[1] = m_rowWalks[b][from];
        }
        Walk after[2] = { start[0], start[1] }, before[2] = { start[0], start[1] };
        for (int32_t d = from; d <= hi; ++d) {
            const bool inside = d <= to;
            step(after[0], inside ? b : a, d);
            step(after[1], inside ? a : b, d);
            step(before[0], a, d);
            step(before[1], b, d);
        }
        return settle(after, before, a, b, from, to, restLo, restHi);
    }
    if (lo == 1 && hi == D) {
        // The whole rows: each traded row is walked only until it reads as its own row
        // again, and takes the rest of its own row's walk from there.
        Local after = wholeTraded(a, b, from, to);
        after += wholeTraded(b, a, from, to);
        restIn({ a, b, from, to }, restLo, restHi, after);
        restIn({ b, a, from, to }, restLo, restHi, after);
        Local before = rowWhole(a).whole;
        before += rowWhole(b).whole;
        restIn({ a, a, 0, -1 }, restLo, restHi, before);
        restIn({ b, b, 0, -1 }, restLo, restHi, before);
        return after - before;
    }
    Local after = local({ a, b, from, to }, lo, hi, restLo, restHi);
    after += local({ b, a, from, to }, lo, hi, restLo, restHi);
    Local before = local({ a, a, 0, -1 }, lo, hi, restLo, restHi);
    before += local({ b, b, 0, -1 }, lo, hi, restLo, restHi);
    return after - before;
}

const RotaBalancer::Search::RowWhole& RotaBalancer::Search::rowWhole(int32_t w) const
{
    if (m_rowWhole.size() != size_t(W + 1))
        m_rowWhole.assign(W + 1, RowWhole {});
    RowWhole& r = m_rowWhole[size_t(w)];
    if (r.version == m_version[size_t(w)])
        return r;
    r.version = m_version[size_t(w)];
    r.states.assign(D + 2, Walk {});
    Walk k;
    k.lo = 1;
    for (int32_t d = 1; d <= D; ++d) {
        r.states[size_t(d)] = k;
        step(k, w, d);
    }
    r.states[size_t(D + 1)] = k;
    finish(k);
    r.whole = k.l;
    return r;
}

RotaBalancer::Local RotaBalancer::Search::wholeTraded(
    int32_t a, int32_t b, int32_t from, int32_t to) const
{
    const RowWhole& own = rowWhole(a);
    Walk k = own.states[size_t(from)];
    for (int32_t d = from; d <= to; ++d)
        step(k, b, d);
    for (int32_t d = to + 1; d <= D; ++d) {
        const Walk& o = own.states[size_t(d)];
        // The same state as the row's own walk before this day: the rest reads alike.
        if (sameState(k, o))
            return k.l + (own.whole - o.l);
        step(k, a, d);
    }
    finish(k);
    return k.l;
}

void RotaBalancer::Search::startShortSpans(ShortSpans& z, int32_t a, int32_t b, int32_t from) const
{
    // The rows' walks are up to date: preparePair has counted the pair's cut points.
    z.a = a;
    z.b = b;
    z.from = from;
    z.traded = z.own = from - 1;
    z.started = false;
}

void RotaBalancer::Search::startWalks(ShortSpans& z) const
{
    const int32_t a = z.a, b = z.b, from = z.from;
    z.started = true;
    Walk start[2];
    start[0].lo = start[1].lo = std::max(1, from - m_reach);
    if (from >= 2) {
        start[0] = m_rowWalks[a][from];
        start[1] = m_rowWalks[b][from];
    }
    z.tradedWalk[0] = z.ownWalk[0] = start[0];
    z.tradedWalk[1] = z.ownWalk[1] = start[1];
    z.ownStates[0].clear();
    z.ownStates[1].clear();
}

RotaBalancer::Local RotaBalancer::Search::shortSpan(ShortSpans& z, int32_t to) const
{
    if (!z.started)
        startWalks(z);
    const int32_t a = z.a, b = z.b, from = z.from;
    const int32_t hi = std::min(D, to + m_reach);
    if (to < z.traded || hi < z.own)
        return pairLocal(a, b, from, to, from - m_reach, to + m_reach, from, from - 1);
    for (; z.traded < to; ++z.traded) {
        step(z.tradedWalk[0], b, z.traded + 1);
        step(z.tradedWalk[1], a, z.traded + 1);
    }
    for (; z.own < hi; ++z.own) {
        z.ownStates[0].push_back(z.ownWalk[0]);
        z.ownStates[1].push_back(z.ownWalk[1]);
        step(z.ownWalk[0], a, z.own + 1);
        step(z.ownWalk[1], b, z.own + 1);
    }
    // Each traded row walked on along its own days until it reads as its own row again:
    // from there both count alike. No rest rule here: restChange adds it.
    Local change;
    for (int r = 0; r < 2; ++r) {
        Walk k = z.tradedWalk[r];
        const int32_t w = r == 0 ? a : b;
        int32_t d = to + 1;
        for (; d <= hi; ++d) {
            const Walk& own = z.ownStates[r][size_t(d - from)];
            if (sameState(k, own)) {
                change += k.l - own.l;
                break;
            }
            step(k, w, d);
        }
        if (d > hi) {
            Walk own = z.ownWalk[r];
            finish(k);
            finish(own);
            change += k.l - own.l;
        }
    }
    return change;
}

RotaBalancer::Local RotaBalancer::Search::restChange(
    int32_t a, int32_t b, int32_t from, int32_t to) const
{
    const int32_t hi = std::min(D, to + M + 1);
    Local after, before;
    restIn({ a, b, from, to }, from, hi, after);
    restIn({ b, a, from, to }, from, hi, after);
    restIn({ a, a, 0, -1 }, from, hi, before);
    restIn({ b, b, 0, -1 }, from, hi, before);
    return after - before;
}

RotaBalancer::Local RotaBalancer::Search::settle(Walk (&after)[2], Walk (&before)[2], int32_t a,
    int32_t b, int32_t from, int32_t to, int32_t restLo, int32_t restHi) const
{
    for (Walk* k : { &after[0], &after[1], &before[0], &before[1] })
        finish(*k);
    restIn({ a, b, from, to }, restLo, restHi, after[0].l);
    restIn({ b, a, from, to }, restLo, restHi, after[1].l);
    restIn({ a, a, 0, -1 }, restLo, restHi, before[0].l);
    restIn({ b, b, 0, -1 }, restLo, restHi, before[1].l);
    after[0].l += after[1].l;
    before[0].l += before[1].l;
    return after[0].l - before[0].l;
}

void RotaBalancer::Search::extremes(
    const std::vector<int32_t>& hist, size_t base, int32_t size, int32_t& lo, int32_t& hi)
{
    lo = 0;
    hi = size - 1;
    while (lo < size && hist[base + lo] == 0)
        ++lo;
    if (lo == size) {
        lo = hi = 0;
        return;
    }
    while (hist[base + hi] == 0)
        --hi;
}

void RotaBalancer::Search::refreshExtremes()
{
    extremes(m_hDays, 0, D + 2, m_daysLo, m_daysHi);
    extremes(m_hSun, 0, D + 2, m_sunLo, m_sunHi);
    m_shiftLo.assign(S, 0);
    m_shiftHi.assign(S, 0);
    for (int32_t s = 0; s < S; ++s) {
        extremes(m_hShift, size_t(s) * (D + 2), D + 2, m_shiftLo[s], m_shiftHi[s]);
        m_shiftSpread[s] = m_shiftHi[s] - m_shiftLo[s];
    }
}

int32_t RotaBalancer::Search::spreadAfter(std::vector<int32_t>& hist, size_t base, int32_t size,
    int32_t lo, int32_t hi, int32_t o1, int32_t n1, bool in1, int32_t o2, int32_t n2, bool in2)
{
    // Neither count holds an extreme nor passes one: the spread stays.
    const bool inside1 = !in1 || (o1 != lo && o1 != hi && n1 >= lo && n1 <= hi);
    const bool inside2 = !in2 || (o2 != lo && o2 != hi && n2 >= lo && n2 <= hi);
    if (inside1 && inside2)
        return hi - lo;
    if (in1) {
        --hist[base + o1];
        ++hist[base + n1];
        lo = std::min(lo, n1);
        hi = std::max(hi, n1);
    }
    if (in2) {
        --hist[base + o2];
        ++hist[base + n2];
        lo = std::min(lo, n2);
        hi = std::max(hi, n2);
    }
    while (lo < size && hist[base + lo] == 0)
        ++lo;
    while (hi > lo && hist[base + hi] == 0)
        --hi;
    const int32_t spread = lo < size ? hi - lo : 0;
    if (in1) {
        ++hist[base + o1];
        --hist[base + n1];
    }
    if (in2) {
        ++hist[base + o2];
        --hist[base + n2];
    }
    return spread;
}

RotaBalancer::Score RotaBalancer::Search::scoreNow() const
{
    Score sc;
    sc.v[0] = m_quick;
    sc.v[1] = m_daysHi - m_daysLo;
    sc.v[3] = m_sunHi - m_sunLo;
    for (int32_t w = 1; w <= W; ++w) {
        sc.v[2] += int64_t(m_days[w]) * m_days[w];
        sc.v[4] += int64_t(m_sundays[w]) * m_sundays[w];
        for (int32_t s = 1; s <= S; ++s)
            if (eligible(w, s))
                sc.v[7] += int64_t(m_on[size_t(w) * 12 + s - 1]) * m_on[size_t(w) * 12 + s - 1];
    }
    for (int32_t s = 0; s < S; ++s) {
        sc.v[5] = std::max<int64_t>(sc.v[5], m_shiftSpread[s]);
        sc.v[6] += m_shiftSpread[s];
    }
    sc.v[8] = m_soft;
    return sc;
}

bool RotaBalancer::Search::scoreMove(const Local& delta, Score& sc) const
{
    if (delta.breaksARule())
        return false;
    sc.v[0] += delta.quick;
    sc.v[8] += delta.soft(m_cleanup, m_rotated);
    if (m_budget > 0 && delta.changes > 0 && m_changes + delta.changes > m_budget)
        return false;
    // Mending runs never gives up a run of the preferred length nor adds another; it adds
    // shift changes only within their allowance, and only to mend runs.
    if (m_cleanup) {
        if (sc.v[0] > m_score.v[0] || delta.exactRuns < 0 || delta.runs - delta.exactRuns > 0)
            return false;
        if (delta.changes > 0 && m_changes + delta.changes > m_allowance)
            return false;
        return delta.runCost() < 0 || (delta.runCost() == 0 && delta.changes < 0);
    }
    if (sc.v[0] < m_score.v[0])
        return true;
    if (sc.v[0] > m_score.v[0])
        return false;
    return std::lexicographical_compare(
        sc.v.begin() + 1, sc.v.begin() + 8, m_score.v.begin() + 1, m_score.v.begin() + 8);
}

[[gnu::always_inline]] inline bool RotaBalancer::Search::deltaMayFit(const Local& delta) const
{
    if (delta.breaksARule())
        return false;
    if (m_budget > 0 && delta.changes > 0 && m_changes + delta.changes > m_budget)
        return false;
    if (!m_cleanup)
        return true;
    if (delta.exactRuns < 0 || delta.runs - delta.exactRuns > 0)
        return false;
    if (delta.changes > 0 && m_changes + delta.changes > m_allowance)
        return false;
    return delta.runCost() < 0 || (delta.runCost() == 0 && delta.changes < 0);
}

RotaBalancer::Search::Shift RotaBalancer::Search::shiftOf(
    int32_t a, int32_t b, int32_t from, int32_t to) const
{
    Shift m;
    m.days = (pw(b, to) - pw(b, from - 1)) - (pw(a, to) - pw(a, from - 1));
    m.sundays = (pSun(b, to) - pSun(b, from - 1)) - (pSun(a, to) - pSun(a, from - 1));
    // All twelve places: those beyond the last shift are 0 on every day.
    const int32_t* bTo = &m_pShift[(size_t(b) * (D + 2) + to) * 12];
    const int32_t* bFrom = &m_pShift[(size_t(b) * (D + 2) + from - 1) * 12];
    const int32_t* aTo = &m_pShift[(size_t(a) * (D + 2) + to) * 12];
    const int32_t* aFrom = &m_pShift[(size_t(a) * (D + 2) + from - 1) * 12];
    for (size_t s = 0; s < 12; ++s)
        m.on[s] = (bTo[s] - bFrom[s]) - (aTo[s] - aFrom[s]);
    return m;
}

int32_t RotaBalancer::Search::farthest(const Shift& m) const
{
    int32_t far = std::abs(m.sundays);
    // The places beyond the last shift are 0.
    for (size_t s = 0; s < size_t(S); ++s)
        far = std::max(far, m.on[s] < 0 ? -m.on[s] : m.on[s]);
    return far;
}

bool RotaBalancer::Search::keepsExclusions(int32_t a, int32_t b, int32_t from, int32_t to) const
{
    // Neither may take one of its excluded shifts over from the other.
    const int32_t ea = m_r.m_excluded[a], eb = m_r.m_excluded[b];
    if (ea >= 1 && ea <= S && pOn(b, ea, to) - pOn(b, ea, from - 1) > 0)
        return false;
    if (eb >= 1 && eb <= S && pOn(a, eb, to) - pOn(a, eb, from - 1) > 0)
        return false;
    return true;
}

bool RotaBalancer::Search::countsMayFit(int32_t a, int32_t b, int32_t from, int32_t to) const
{
    if (m_quick != 0)
        return true;
    // With a spread at its bound, two counts may only trade places: anything else scatters
    // them, which no later figure makes up for.
    auto fits = [](int32_t x, int32_t ca, int32_t cb) { return int64_t(x) * (x + ca - cb) <= 0; };
    const int32_t dDays = (pw(b, to) - pw(b, from - 1)) - (pw(a, to) - pw(a, from - 1));
    if (m_score.v[1] <= m_result.before.daysBound && !fits(dDays, m_days[a], m_days[b]))
        return false;
    if (dDays != 0 || m_score.v[3] > m_result.before.sundaysBound)
        return true;
    const int32_t dSun = (pSun(b, to) - pSun(b, from - 1)) - (pSun(a, to) - pSun(a, from - 1));
    return fits(dSun, m_sundays[a], m_sundays[b]);
}

bool RotaBalancer::Search::scoreCounts(int32_t a, int32_t b, int32_t from, int32_t to, Score& out)
{
    const Shift m = shiftOf(a, b, from, to);
    // A trade that moves no count is taken only to remove a quick return, or to mend runs
    // once fairness is settled: chasing shift changes alone during the main phase costs a
    // sweep over every pair for little.
    if (!m.any() && m_quick == 0 && !m_cleanup)
        return false;
    if (!keepsExclusions(a, b, from, to))
        return false;
    return scoreShift(a, b, m, out);
}

bool RotaBalancer::Search::scoreShift(int32_t a, int32_t b, const Shift& m, Score& out)
{
    const int32_t dDays = m.days, dSun = m.sundays;
    const std::array<int32_t, 12>& dOn = m.on;
    // The preferred shift keeps at least the share of the days it had at the start.
    for (int32_t x : { a, b }) {
        const int32_t p = m_r.m_preferred[x];
        if (p < 1 || p > S)
            continue;
        const int32_t sign = x == a ? 1 : -1;
        const int64_t pref = on(x, p) + sign * dOn[p - 1];
        const int64_t days = m_days[x] + sign * dDays;
        if (pref * m_initDays[x] < int64_t(m_initPref[x]) * days)
            return false;
    }
    // The sums of squares tell first, in constant time, what the spreads would only confirm:
    // mending runs may raise none of them, and seeking fairness with days and Sundays where
    // they are, counts that hold no extreme cannot narrow a spread, so their squares must fall.
    if (m_quick == 0 && (m_cleanup || (dDays == 0 && dSun == 0))) {
        auto grows = [](int32_t o, int32_t n) { return int64_t(n) * n - int64_t(o) * o; };
        if (m_cleanup
            && (grows(m_days[a], m_days[a] + dDays) + grows(m_days[b], m_days[b] - dDays) > 0
                || grows(m_sundays[a], m_sundays[a] + dSun) + grows(m_sundays[b], m_sundays[b] - dSun)
                    > 0))
            return false;
        int64_t squares = 0;
        bool extreme = false;
        for (int32_t s = 1; s <= S; ++s) {
            const int32_t d = dOn[s - 1];
            if (d == 0)
                continue;
            const int32_t lo = m_shiftLo[s - 1], hi = m_shiftHi[s - 1];
            const int32_t oa = on(a, s), ob = on(b, s);
            if (eligible(a, s)) {
                squares += grows(oa, oa + d);
                extreme = extreme || oa == lo || oa == hi;
            }
            if (eligible(b, s)) {
                squares += grows(ob, ob - d);
                extreme = extreme || ob == lo || ob == hi;
            }
        }
        if (m_cleanup ? squares > 0 : squares >= 0 && !extreme)
            return false;
    }
    Score sc = m_score;
    if (dDays != 0) {
        const int32_t na = m_days[a] + dDays, nb = m_days[b] - dDays;
        const int64_t squares = int64_t(na) * na + int64_t(nb) * nb - int64_t(m_days[a]) * m_days[a]
            - int64_t(m_days[b]) * m_days[b];
        // A spread at its bound cannot fall, so more scattered counts are worse already.
        if (m_quick == 0 && squares > 0 && m_score.v[1] <= m_result.before.daysBound)
            return false;
        sc.v[1] = spreadAfter(
            m_hDays, 0, D + 2, m_daysLo, m_daysHi, m_days[a], na, true, m_days[b], nb, true);
        if (sc.v[1] > m_initDaysSpread)
            return false;
        sc.v[2] += int64_t(na) * na + int64_t(nb) * nb - int64_t(m_days[a]) * m_days[a]
            - int64_t(m_days[b]) * m_days[b];
        // Worse days cannot be made up by anything after them.
        if (m_quick == 0 && std::pair(sc.v[1], sc.v[2]) > std::pair(m_score.v[1], m_score.v[2]))
            return false;
    }
    if (dSun != 0) {
        const int32_t na = m_sundays[a] + dSun, nb = m_sundays[b] - dSun;
        if (m_quick == 0 && sc.v[1] == m_score.v[1] && sc.v[2] == m_score.v[2]
            && m_score.v[3] <= m_result.before.sundaysBound
            && int64_t(na) * na + int64_t(nb) * nb
                > int64_t(m_sundays[a]) * m_sundays[a] + int64_t(m_sundays[b]) * m_sundays[b])
            return false;
        sc.v[3] = spreadAfter(
            m_hSun, 0, D + 2, m_sunLo, m_sunHi, m_sundays[a], na, true, m_sundays[b], nb, true);
        if (sc.v[3] > m_initSunSpread)
            return false;
        sc.v[4] += int64_t(na) * na + int64_t(nb) * nb - int64_t(m_sundays[a]) * m_sundays[a]
            - int64_t(m_sundays[b]) * m_sundays[b];
        if (m_quick == 0 && sc.v[1] == m_score.v[1] && sc.v[2] == m_score.v[2]
            && std::pair(sc.v[3], sc.v[4]) > std::pair(m_score.v[3], m_score.v[4]))
            return false;
    }
    int64_t largest = 0, sum = 0;
    for (int32_t s = 1; s <= S; ++s) {
        int32_t spread = m_shiftSpread[s - 1];
        const int32_t d = dOn[s - 1];
        if (d != 0) {
            const bool ia = eligible(a, s), ib = eligible(b, s);
            const int32_t oa = on(a, s), ob = on(b, s), na = oa + d, nb = ob - d;
            spread = spreadAfter(m_hShift, size_t(s - 1) * (D + 2), D + 2, m_shiftLo[s - 1],
                m_shiftHi[s - 1], oa, na, ia, ob, nb, ib);
            if (spread > m_initShiftSpread[s - 1] || (m_cleanup && spread > m_shiftSpread[s - 1]))
                return false;
            if (ia)
                sc.v[7] += int64_t(na) * na - int64_t(oa) * oa;
            if (ib)
                sc.v[7] += int64_t(nb) * nb - int64_t(ob) * ob;
        }
        largest = std::max<int64_t>(largest, spread);
        sum += spread;
    }
    sc.v[5] = largest;
    sc.v[6] = sum;
    out = sc;
    if (m_cleanup) {
        for (int i = 1; i < 8; ++i)
            if (sc.v[i] > m_score.v[i])
                return false;
        return true;
    }
    // Counts must get strictly fairer, or a quick return go: the cut points' cost only
    // chooses among such trades, so the pass always ends.
    for (int i = 1; i < 8; ++i)
        if (sc.v[i] != m_score.v[i])
            return sc.v[i] < m_score.v[i] || m_quick > 0;
    return m_quick > 0;
}

const std::vector<RotaBalancer::Local>& RotaBalancer::Search::rowCuts(int32_t w) const
{
    if (m_rowCutsVersion.size() != size_t(W + 1)) {
        m_rowCutsVersion.assign(W + 1, -1);
        m_rowCuts.assign(W + 1, {});
        m_rowWalks.assign(W + 1, {});
    }
    std::vector<Local>& row = m_rowCuts[w];
    if (m_rowCutsVersion[w] == m_version[w])
        return row;
    std::vector<Walk>& walks = m_rowWalks[w];
    int32_t first = 2, last = D;
    if (m_rowCutsVersion[w] < 0) {
        row.assign(D + 2, Local {});
        walks.assign(D + 2, Walk {});
    } else {
        // A cut point looks at most m_reach days either side of it.
        first = std::max(2, m_dirtyFrom[w] - m_reach - 1);
        last = std::min(D, m_dirtyTo[w] + m_reach + 1);
    }
    m_rowCutsVersion[w] = m_version[w];
    m_dirtyFrom[w] = D + 1;
    m_dirtyTo[w] = 0;
    for (int32_t c = first; c <= last; ++c) {
        Walk k;
        k.lo = std::max(1, c - m_reach);
        for (int32_t d = k.lo; d < c; ++d)
            step(k, w, d);
        walks[c] = k;
        const int32_t hi = std::min(D, c + m_reach - 1);
        for (int32_t d = c; d <= hi; ++d)
            step(k, w, d);
        finish(k);
        restIn({ w, w, 0, -1 }, c, std::min(D, c + M + 1), k.l);
        row[c] = k.l;
    }
    return row;
}

bool RotaBalancer::Search::preparePair(int32_t a, int32_t b, PairCuts& p) const
{
    // The rows are as they were when this pair was last prepared: nothing to recount.
    if (p.a == a && p.b == b && p.versionA == m_version[a] && p.versionB == m_version[b])
        return p.differs;
    p.a = a;
    p.b = b;
    p.versionA = m_version[a];
    p.versionB = m_version[b];
    p.differs = false;
    // Days the two rows cannot trade: a fixed cell on either side, unless both hold the
    // very same fixed text. Days they differ on: the cells a trade changes.
    auto& blocked = p.blocked;
    auto& differ = p.differ;
    auto& blockedBefore = p.blockedBefore;
    blocked.assign(D + 2, 1);
    differ.assign(D + 2, 0);
    blockedBefore.assign(D + 2, 0);
    for (int32_t d = 1; d <= D; ++d) {
        const size_t i = m_r.at(a, d), j = m_r.at(b, d);
        const bool fi = m_r.m_fixed[i], fj = m_r.m_fixed[j];
        bool same = m_r.m_shift[i] == m_r.m_shift[j] && m_r.m_worked[i] == m_r.m_worked[j];
        if (fi || fj)
            same = same && fi && fj
                && m_r.m_fixedText.at(int64_t(i)) == m_r.m_fixedText.at(int64_t(j));
        blocked[d] = (fi || fj) && !same;
        differ[d] = differ[d - 1] + !same;
        blockedBefore[d] = blockedBefore[d - 1] + blocked[d];
    }
    if (differ[D] == 0)
        return false;
    p.differs = true;
    p.nthDiffer.assign(size_t(differ[D]) + 1, 0);
    for (int32_t d = D; d >= 1; --d)
        p.nthDiffer[size_t(differ[d])] = d;
    auto& cuts = p.cuts;
    const std::vector<Local>& rowA = rowCuts(a);
    const std::vector<Local>& rowB = rowCuts(b);
    // The pair's cut points as last counted, kept while few pairs have been: only those
    // within reach of the days either row has traded since are counted again.
    const uint64_t key = uint64_t(a) * uint64_t(W + 1) + uint64_t(b);
    if (m_kept.size() >= MAX_KEPT_PAIRS && m_kept.find(key) == m_kept.end())
        m_kept.clear();
    KeptCuts& kept = m_kept[key];
    auto& stale = p.stale;
    stale.assign(D + 2, 0);
    if (kept.cuts.empty()) {
        kept.cuts.assign(D + 2, Cut {});
        kept.cuts[1].valid = kept.cuts[D + 1].valid = true;
        std::fill(stale.begin() + 2, stale.begin() + D + 1, 1);
    } else {
        for (const auto& [w, since] : { std::pair(a, kept.versionA), std::pair(b, kept.versionB) })
            for (int64_t v = since; v < m_version[w]; ++v) {
                const auto [from, to] = m_traded[w][size_t(v)];
                const int32_t lo = std::max(2, from - m_reach - 1), hi = std::min(D, to + m_reach + 1);
                std::fill(stale.begin() + lo, stale.begin() + hi + 1, 1);
            }
    }
    kept.versionA = m_version[a];
    kept.versionB = m_version[b];
    for (int32_t c = 2; c <= D; ++c) {
        if (!stale[c])
            continue;
        Cut& cut = kept.cuts[c];
        cut = Cut {};
        if (blocked[c - 1] && blocked[c])
            continue;
        const int32_t hi = std::min(D, c + m_reach - 1);
        // Rows alike on either side of the cut, as far as any pattern or rest window looks,
        // read the same after a trade as before.
        if (differ[hi] == differ[c - 1] || differ[c - 1] == differ[std::max(1, c - m_reach) - 1]) {
            cut.valid = true;
            continue;
        }
        const int32_t restHi = std::min(D, c + M + 1);
        // Each row's own walk up to the cut, carried on along the other row.
        Walk x = m_rowWalks[a][c], y = m_rowWalks[b][c];
        for (int32_t d = c; d <= hi; ++d) {
            step(x, b, d);
            step(y, a, d);
        }
        finish(x);
        finish(y);
        // The rest rule only when the patterns let the cut through: it can only refuse it.
        Local patterns = x.l;
        patterns += y.l;
        patterns = patterns - rowA[c] - rowB[c];
        if (patterns.breaksARule()) {
            cut.delta = patterns;
            continue;
        }
        restIn({ a, b, c, D + 1 }, c, restHi, x.l);
        restIn({ b, a, c, D + 1 }, c, restHi, y.l);
        x.l += y.l;
        cut.delta = x.l - rowA[c] - rowB[c];
        cut.valid = !cut.delta.breaksARule();
    }
    cuts = kept.cuts;
    p.ends.clear(); // days after which a span may end
    for (int32_t c = 2; c <= D + 1; ++c)
        if (cuts[c].valid)
            p.ends.push_back(c - 1);
    p.daysGap.assign(D + 2, 0);
    for (int32_t d = 0; d <= D + 1; ++d)
        p.daysGap[size_t(d)] = pw(b, d) - pw(a, d);
    int32_t gapHi = 0;
    p.gapLo = 0;
    for (int32_t d = 0; d <= D; ++d) {
        p.gapLo = std::min(p.gapLo, p.daysGap[size_t(d)]);
        gapHi = std::max(gapHi, p.daysGap[size_t(d)]);
    }
    p.gapStart.assign(size_t(gapHi - p.gapLo + 2), 0);
    for (int32_t e : p.ends)
        ++p.gapStart[size_t(p.daysGap[size_t(e)] - p.gapLo) + 1];
    for (size_t v = 1; v < p.gapStart.size(); ++v)
        p.gapStart[v] += p.gapStart[v - 1];
    p.gapEnds.assign(p.ends.size(), 0);
    {
        std::vector<int32_t> fill(p.gapStart.begin(), p.gapStart.end() - 1);
        for (size_t k = 0; k < p.ends.size(); ++k)
            p.gapEnds[size_t(fill[size_t(p.daysGap[size_t(p.ends[k])] - p.gapLo)]++)] = int32_t(k);
    }
    p.softEnds.clear();
    p.nearSoftEnds.fill(nullptr);
    p.firstEnd.assign(D + 2, int32_t(p.ends.size()));
    {
        // Walked back: the first end on or after each day, and the first day on or after
        // each day that the rows differ on.
        int32_t end = int32_t(p.ends.size()), day = D + 1;
        std::vector<int32_t>& endFrom = p.endFrom;
        endFrom.assign(D + 2, end);
        for (int32_t d = D; d >= 1; --d) {
            while (end > 0 && p.ends[size_t(end - 1)] >= d)
                --end;
            endFrom[size_t(d)] = end;
        }
        for (int32_t d = D; d >= 1; --d) {
            if (differ[size_t(d)] != differ[size_t(d - 1)])
                day = d;
            p.firstEnd[size_t(d)] = day <= D ? endFrom[size_t(day)] : int32_t(p.ends.size());
        }
    }
    p.endSoftFloor.assign(p.ends.size(), 0);
    p.endSoftFloorFair.assign(p.ends.size(), 0);
    int64_t floor = std::numeric_limits<int64_t>::max(), floorFair = floor;
    for (size_t k = p.ends.size(); k-- > 0;) {
        floor = std::min(floor, cuts[p.ends[k] + 1].delta.soft(true));
        floorFair = std::min(floorFair, cuts[p.ends[k] + 1].delta.soft(false, m_rotated));
        p.endSoftFloor[k] = floor;
        p.endSoftFloorFair[k] = floorFair;
    }
    return true;
}

int RotaBalancer::Search::lowestLevel(int32_t a, int32_t b) const
{
    if (m_quick > 0)
        return 0;
    auto canNarrow = [&](const std::vector<int32_t>& hist, size_t base, int32_t lo, int32_t hi,
                         int32_t ca, bool ia, int32_t cb, bool ib) {
        if (hi <= lo)
            return false;
        const int32_t atLo = (ia && ca == lo) + (ib && cb == lo);
        const int32_t atHi = (ia && ca == hi) + (ib && cb == hi);
        return hist[base + lo] <= atLo || hist[base + hi] <= atHi;
    };
    const BalanceFigures& b0 = m_result.before;
    if (m_score.v[1] > b0.daysBound)
        return canNarrow(m_hDays, 0, m_daysLo, m_daysHi, m_days[a], true, m_days[b], true) ? 1 : 2;
    if (m_score.v[3] > b0.sundaysBound)
        return canNarrow(m_hSun, 0, m_sunLo, m_sunHi, m_sundays[a], true, m_sundays[b], true) ? 3
                                                                                               : 4;
    // Days and Sundays at their bounds hold at most two neighbouring counts each, in fixed
    // numbers: their sums of squares cannot fall either.
    bool all = true, any = false;
    for (int32_t s = 1; s <= S; ++s) {
        const bool narrows = canNarrow(m_hShift, size_t(s - 1) * (D + 2), m_shiftLo[s - 1],
            m_shiftHi[s - 1], m_on[size_t(a) * 12 + s - 1], eligible(a, s),
            m_on[size_t(b) * 12 + s - 1], eligible(b, s));
        any = any || narrows;
        if (m_shiftSpread[s - 1] == m_score.v[5])
            all = all && narrows;
    }
    return all ? 5 : any ? 6 : 7;
}

bool RotaBalancer::Search::nothingToGain(int32_t a, int32_t b) const
{
    if (m_cleanup || m_quick > 0 || std::abs(m_days[a] - m_days[b]) > 1
        || std::abs(m_sundays[a] - m_sundays[b]) > 1)
        return false;
    for (int32_t s = 1; s <= S; ++s) {
        // A count only one of the two rows is counted by is another matter.
        if (eligible(a, s) != eligible(b, s))
            return false;
        if (eligible(a, s)
            && std::abs(m_on[size_t(a) * 12 + s - 1] - m_on[size_t(b) * 12 + s - 1]) > 1)
            return false;
    }
    return true;
}

bool RotaBalancer::Search::bestMove(int32_t a, int32_t b)
{
    if (nothingToGain(a, b))
        return false;
    PairCuts& p = m_pair;
    if (!preparePair(a, b, p))
        return false;
    const auto& blocked = p.blocked;
    const auto& differ = p.differ;
    const auto& blockedBefore = p.blockedBefore;
    const auto& cuts = p.cuts;
    const auto& ends = p.ends;
    Score best = m_score;
    bool found = false;
    int bestLevel = 0;
    int64_t bestSoft = 0;
    int32_t bestFrom = 0, bestTo = 0, bestChanged = 0;
    Local bestDelta;
    // Mirrors countsMayFit: with days at their bound, a span must leave them or trade them.
    const bool byDays = m_quick == 0 && m_score.v[1] <= m_result.before.daysBound;
    // Seeking fairness, once a trade improves the lowest part of the objective this pair can,
    // only spans whose cut points cost no more can beat it, and those of a long span cost
    // what they cost alone.
    const int lowest = m_cleanup ? -1 : lowestLevel(a, b);
    // Seeking fairness with days above their bound, the days a span moves to `a` must lie
    // between 0 and the pair's difference: else the two counts end further apart, their
    // sum of squares grows and the spread cannot narrow, which nothing after them makes up
    // for. They change by at most one a day as the span's end moves on, and only on the
    // days the rows differ on, so a span that misses by x tells that the ends before x more
    // such days miss too.
    const bool daysRange = m_quick == 0 && !byDays;
    const int32_t daysLo = std::min(0, m_days[b] - m_days[a]),
                  daysHi = std::max(0, m_days[b] - m_days[a]);
    // Seeking fairness with days at their bound, the spans scanned leave the days' spread
    // and squares as they are; then the Sundays a span moves must lie between 0 and the
    // pair's difference as well, or their squares grow. With Sundays at their bound too,
    // some shift must move strictly between 0 and its difference: else every shift's two
    // counts end at least as far apart, and nothing narrows. Each count changes by at most
    // one a day as the span's end moves on, and only on the days the rows differ on, which
    // tells how many ends after a span turned down must be turned down too.
    const bool countsRange = byDays && !m_cleanup;
    const int32_t sunGap = m_sundays[b] - m_sundays[a];
    const int32_t sunLo = std::min(0, sunGap), sunHi = std::max(0, sunGap);
    bool shiftRange = countsRange && m_score.v[3] <= m_result.before.sundaysBound;
    // Only the shifts whose two counts lie 2 or more apart can narrow: the others' places,
    // their gaps and which way they point, read once for every span.
    std::array<int32_t, 12> wideShift {}, wideGap {};
    std::array<bool, 12> wideDown {};
    int32_t wide = 0;
    for (int32_t s = 1; s <= S; ++s) {
        shiftRange = shiftRange && eligible(a, s) == eligible(b, s);
        const int32_t g = eligible(a, s) ? on(b, s) - on(a, s) : 0;
        if (std::abs(g) >= 2) {
            wideShift[size_t(wide)] = s - 1;
            wideGap[size_t(wide)] = std::abs(g);
            wideDown[size_t(wide)] = g < 0;
            ++wide;
        }
    }
    auto countsMiss = [&](int32_t from, int32_t to) {
        const int32_t sun = (pSun(b, to) - pSun(b, from - 1)) - (pSun(a, to) - pSun(a, from - 1));
        const int32_t sunMiss = std::max({ 0, sunLo - sun, sun - sunHi });
        if (sunMiss > 0 || !shiftRange)
            return sunMiss;
        int32_t miss = D + 2;
        const int32_t* bTo = &m_pShift[(size_t(b) * (D + 2) + to) * 12];
        const int32_t* bFrom = &m_pShift[(size_t(b) * (D + 2) + from - 1) * 12];
        const int32_t* aTo = &m_pShift[(size_t(a) * (D + 2) + to) * 12];
        const int32_t* aFrom = &m_pShift[(size_t(a) * (D + 2) + from - 1) * 12];
        for (int32_t i = 0; i < wide; ++i) {
            const size_t s = size_t(wideShift[size_t(i)]);
            const int32_t moved = (bTo[s] - bFrom[s]) - (aTo[s] - aFrom[s]);
            const int32_t d = wideDown[size_t(i)] ? -moved : moved;
            const int32_t g = wideGap[size_t(i)];
            miss = std::min(miss, std::max({ 0, 1 - d, d - (g - 1) }));
        }
        return miss;
    };
    int32_t nextTo = 0;
    ShortSpans spans;
    p.gapCursor.assign(p.gapStart.begin(), p.gapStart.end() - 1);
    // Spans that change the same cells move the same counts, and nothing else of theirs
    // tells how the counts score but whether one row takes an excluded shift of the other,
    // which can lie on a day both rows share: without excluded shifts, the spans from the
    // days before the same day the rows differ on are scored once for each count of cells
    // changed.
    const bool memoOn = m_r.m_excluded[a] == 0 && m_r.m_excluded[b] == 0;
    if (memoOn)
        m_countsMemo.assign(size_t(differ[D]) + 1, CountsMemo {});
    for (int32_t from = 1; from <= D; ++from) {
        if (!cuts[from].valid || blocked[from])
            continue;
        startShortSpans(spans, a, b, from);
        int32_t countedChanged = -1;
        bool countsFit = false;
        Score counted;
        // false once no later end can do: the spans from `from` are done.
        auto visit = [&](size_t k) {
            const int32_t to = ends[k];
            if (blockedBefore[to] != blockedBefore[from - 1])
                return false;
            const int32_t changed = differ[to] - differ[from - 1];
            if (changed == 0)
                return true;
            if (daysRange) {
                const int32_t moved = p.daysGap[size_t(to)] - p.daysGap[size_t(from - 1)];
                const int32_t miss = std::max(daysLo - moved, moved - daysHi);
                if (miss > 0) {
                    nextTo = nextUnmissed(p, to, miss);
                    return true;
                }
            }
            if (countsRange) {
                if (const int32_t miss = countsMiss(from, to); miss > 0) {
                    nextTo = nextUnmissed(p, to, miss);
                    return true;
                }
            }
            const bool longSpan = to - from + 1 >= m_long;
            if (lowest >= 0 && found && bestLevel <= lowest && longSpan) {
                const int64_t limit = bestSoft - cuts[from].delta.soft(false, m_rotated);
                if (p.endSoftFloorFair[k] > limit)
                    return false;
                if (cuts[to + 1].delta.soft(false, m_rotated) > limit)
                    return true;
            }
            // Mending runs: a long span's cut points tell at once whether it can help, and
            // every span after a long one is long.
            if (m_cleanup && longSpan) {
                const int64_t limit = std::min<int64_t>(0, bestSoft) - cuts[from].delta.soft(true);
                if (p.endSoftFloor[k] >= limit)
                    return false;
                if (cuts[to + 1].delta.soft(true) >= limit)
                    return true;
            }
            Local delta;
            if (longSpan) {
                delta = cuts[from].delta;
                delta += cuts[to + 1].delta;
                if (!deltaMayFit(delta))
                    return true;
            }
            // Spans from one day that differ only by days the rows share move the same
            // counts: they are scored once.
            if (changed != countedChanged) {
                countedChanged = changed;
                CountsMemo* memo = memoOn ? &m_countsMemo[size_t(changed)] : nullptr;
                if (memo && memo->group == differ[from - 1]) {
                    countsFit = memo->fit;
                    counted = memo->counted;
                } else {
                    countsFit = countsMayFit(a, b, from, to) && scoreCounts(a, b, from, to, counted);
                    if (memo)
                        *memo = { differ[from - 1], countsFit, counted };
                }
            }
            if (!countsFit)
                return true;
            Score sc = counted;
            if (!longSpan)
                delta = shortSpan(spans, to);
            const Score counts = sc;
            if (!scoreMove(delta, sc))
                return true;
            if (!longSpan) {
                delta += restChange(a, b, from, to);
                if (delta.breaksARule())
                    return true;
            }
            // Mending runs: the cut points' estimate can miss a change of shift across a long
            // rest or two cuts that meet in one run, so a trade about to be chosen is
            // recounted over the two whole rows.
            if (m_cleanup && (!found || sc.v[8] - m_score.v[8] < bestSoft)) {
                delta = pairLocal(a, b, from, to, 1, D, from, to + M + 1);
                sc = counts;
                if (!scoreMove(delta, sc))
                    return true;
            }
            // The most important count a trade improves decides first; among trades that
            // improve the same one, the one that cuts fewer runs and adds fewer shift
            // changes, then the fairer, then the one that changes fewer cells.
            const int level = levelOf(sc);
            const int64_t soft = sc.v[8] - m_score.v[8];
            const bool better = !found || level < bestLevel
                || (level == bestLevel
                    && (soft < bestSoft
                        || (soft == bestSoft
                            && (sc < best || (!(best < sc) && changed < bestChanged)))));
            if (better) {
                bestLevel = level;
                bestSoft = soft;
                best = sc;
                found = true;
                bestFrom = from;
                bestTo = to;
                bestChanged = changed;
                bestDelta = delta;
            }
            return true;
        };
        // The next end to look at after end k: past the ends that visit(k) found would be
        // turned down too.
        auto following = [&](size_t k) {
            return nextTo > ends[k] + 1
                ? size_t(p.endFrom[size_t(nextTo)])
                : k + 1;
        };
        // Spans that end before the first day the rows differ on change nothing.
        const size_t first = firstEnd(p, from);
        if (!byDays && daysRange && daysHi - daysLo < GapScan::MAX) {
            // Only the ends whose days moved lie within the pair's difference, from their
            // groups: the others would be turned down for them or, past a blocked day, stop
            // the scan, as the next end read then does.
            const int32_t base = p.daysGap[size_t(from - 1)] - p.gapLo;
            GapScan scan;
            scan.openFrom(p.gapStart, p.gapEnds, p.gapCursor, base + daysLo, base + daysHi, first);
            while (true) {
                const size_t k = scan.next(ends.size());
                if (k >= ends.size())
                    break;
                nextTo = 0;
                if (!visit(k))
                    break;
                scan.pass(following(k));
            }
            continue;
        }
        if (!byDays) {
            // What stops a scan stops every later end too: passing over ends that would be
            // turned down keeps the trade chosen.
            for (size_t k = first; k < ends.size();) {
                nextTo = 0;
                if (!visit(k))
                    break;
                k = following(k);
            }
            continue;
        }
        // Days at their bound: only the ends whose days moved keep the two counts in place
        // or trade them, the rest would be turned down by their counts.
        const int32_t base = p.daysGap[size_t(from - 1)] - p.gapLo;
        const int32_t k0 = std::min(0, m_days[b] - m_days[a]), k1 = std::max(0, m_days[b] - m_days[a]);
        GapScan scan;
        scan.openFrom(p.gapStart, p.gapEnds, p.gapCursor, base + k0, base + k1, first);
        // Mending runs, the long spans are read from the ends whose cut point pays for the
        // start's (the others are passed over by visit at once), as long as what the start's
        // cut point leaves to pay stays the same.
        int64_t limit = 0;
        const SoftEnds* cheap = nullptr;
        size_t pos = first;
        while (true) {
            size_t k = scan.next(ends.size());
            if (m_cleanup && k < ends.size() && ends[k] - from + 1 >= m_long) {
                const int64_t now = std::min<int64_t>(0, bestSoft) - cuts[from].delta.soft(true);
                if (!cheap || now != limit) {
                    limit = now;
                    cheap = &softEnds(p, limit);
                    scan.open(cheap->gapStart, cheap->gapEnds, base + k0, base + k1, pos);
                    k = scan.next(ends.size());
                }
            }
            if (k >= ends.size())
                break;
            nextTo = 0;
            if (!visit(k))
                break;
            pos = following(k);
            scan.pass(pos);
        }
    }
    if (found)
        apply(a, b, bestFrom, bestTo, bestDelta);
    return found;
}

size_t RotaBalancer::Search::firstEnd(const PairCuts& p, int32_t from) const
{
    return size_t(p.firstEnd[size_t(from)]);
}

const RotaBalancer::Search::SoftEnds& RotaBalancer::Search::softEnds(
    PairCuts& p, int64_t limit) const
{
    const int64_t slot = limit + PairCuts::NEAR_LIMITS / 2;
    const bool near = slot >= 0 && slot < PairCuts::NEAR_LIMITS;
    if (near && p.nearSoftEnds[size_t(slot)])
        return *p.nearSoftEnds[size_t(slot)];
    auto [it, fresh] = p.softEnds.try_emplace(limit);
    SoftEnds& e = it->second;
    if (near)
        p.nearSoftEnds[size_t(slot)] = &e;
    if (!fresh)
        return e;
    e.gapStart.assign(p.gapStart.size(), 0);
    for (size_t v = 0; v + 1 < p.gapStart.size(); ++v) {
        for (int32_t i = p.gapStart[v]; i < p.gapStart[v + 1]; ++i) {
            const int32_t k = p.gapEnds[size_t(i)];
            if (p.cuts[size_t(p.ends[size_t(k)] + 1)].delta.soft(true) < limit)
                e.gapEnds.push_back(k);
        }
        e.gapStart[v + 1] = int32_t(e.gapEnds.size());
    }
    return e;
}

bool RotaBalancer::Search::mendingShortSpan(int32_t a, int32_t b) const
{
    // The filters of bestDoubleMove's short spans, in the same order.
    const PairCuts& p = m_pair;
    constexpr int32_t SMALL = 2;
    auto small = [&](int32_t v) { return v >= -SMALL && v <= SMALL; };
    ShortSpans z;
    for (int32_t from = 1; from <= D; ++from) {
        if (!p.cuts[from].valid || p.blocked[from])
            continue;
        startShortSpans(z, a, b, from);
        for (auto e = p.ends.begin() + std::ptrdiff_t(firstEnd(p, from));
             e != p.ends.end() && *e - from + 1 < m_long; ++e) {
            const int32_t to = *e;
            if (p.blockedBefore[to] != p.blockedBefore[from - 1])
                break;
            if (p.differ[to] == p.differ[from - 1])
                continue;
            if (p.cuts[to + 1].delta.soft(true) > SHORT_SPAN_SLACK - p.cuts[from].delta.soft(true))
                continue;
            if (!small((pw(b, to) - pw(b, from - 1)) - (pw(a, to) - pw(a, from - 1))))
                continue;
            const Shift m = shiftOf(a, b, from, to);
            if (!m.any() || !small(m.days) || !small(m.sundays)
                || !std::all_of(m.on.begin(), m.on.begin() + S, small)
                || !keepsExclusions(a, b, from, to))
                continue;
            Local delta = shortSpan(z, to);
            if (delta.breaksARule() || delta.soft(true) > 0
                || !(delta.runCost() < 0 || delta.changes < 0))
                continue;
            if (!(delta += restChange(a, b, from, to)).breaksARule())
                return true;
        }
    }
    return false;
}

bool RotaBalancer::Search::bestDoubleMove(int32_t a, int32_t b)
{
    if (nothingToGain(a, b))
        return false;
    PairCuts& p = m_pair;
    if (!preparePair(a, b, p))
        return false;
    // Mending runs, one of the two spans must mend a run or drop a shift change on its own.
    // A long span does so only through a cut point that does: without one, the short spans
    // are looked at first, and without one of them either there is nothing to find.
    if (m_cleanup) {
        bool mendingCut = false;
        for (int32_t c = 1; c <= D + 1 && !mendingCut; ++c)
            mendingCut = p.cuts[c].valid
                && (p.cuts[c].delta.runCost() < 0 || p.cuts[c].delta.changes < 0);
        if (!mendingCut && !mendingShortSpan(a, b))
            return false;
    }
    // Spans that move only a little of each count, grouped by what they move; of each
    // group the span that ends first, the one that starts last, and (mending runs) the
    // few that cost least, so that two groups find a pair of spans far enough apart
    // whenever they have one.
    constexpr int32_t SMALL = 2;
    constexpr size_t CHEAPEST = 3;
    struct Span {
        int32_t from = 0, to = 0, changed = 0;
        Local delta;
    };
    struct Group {
        Shift moved;
        std::vector<Span> spans; // [0] ends first, [1] starts last, then the cheapest
    };
    std::map<uint64_t, Group> groups;
    auto keyOf = [&](const Shift& m) {
        uint64_t k = uint64_t(m.days + SMALL) * 8 + uint64_t(m.sundays + SMALL);
        for (int32_t s = 0; s < S; ++s)
            k = k * 8 + uint64_t(m.on[s] + SMALL);
        return k;
    };
    auto small = [&](int32_t v) { return v >= -SMALL && v <= SMALL; };
    ShortSpans shortSpans;
    // A span that moves little enough: kept in its group when its cut points let it through.
    struct Found {
        int32_t from = 0, to = 0, changed = 0;
        bool longSpan = false;
        uint64_t key = 0;
        Shift moved;
    };
    auto keep = [&](const Found& f) {
        const int32_t from = f.from, to = f.to, changed = f.changed;
        const bool longSpan = f.longSpan;
        const Shift& m = f.moved;
        auto [it, fresh] = groups.try_emplace(f.key);
        Group& g = it->second;
        // Seeking fairness, a span is kept only as the first or the last of its group.
        if (!m_cleanup && !fresh && to >= g.spans[0].to && from <= g.spans[1].from)
            return;
        Local delta;
        if (longSpan) {
            delta = p.cuts[from].delta;
            delta += p.cuts[to + 1].delta;
        } else {
            delta = shortSpan(shortSpans, to);
        }
        bool refused = delta.breaksARule() || (m_cleanup && delta.soft(m_cleanup, m_rotated) > 0);
        if (!refused && !longSpan) {
            delta += restChange(a, b, from, to);
            refused = delta.breaksARule();
        }
        if (refused) {
            if (fresh)
                groups.erase(it);
            return;
        }
        const Span span { from, to, changed, delta };
        if (fresh) {
            g.moved = m;
            g.spans = { span, span };
        }
        if (to < g.spans[0].to)
            g.spans[0] = span;
        if (from > g.spans[1].from)
            g.spans[1] = span;
        if (m_cleanup) {
            // Kept sorted by cost, the cheapest few only.
            auto cost = [](const Span& x) { return std::pair(x.delta.soft(true), x.changed); };
            auto pos = std::upper_bound(g.spans.begin() + 2, g.spans.end(), span,
                [&](const Span& x, const Span& y) { return cost(x) < cost(y); });
            if (size_t(pos - g.spans.begin()) < 2 + CHEAPEST) {
                g.spans.insert(pos, span);
                if (g.spans.size() > 2 + CHEAPEST)
                    g.spans.pop_back();
            }
        }
    };
    // Mending runs keeps only pairs of spans that move opposite counts: the spans are
    // gathered first, and only those whose opposite was found too are counted.
    std::vector<Found> found;
    // Each count a span moves changes by at most one a day as its end moves on, and only on
    // the days the rows differ on: a span that moves one of them by more than SMALL + x
    // tells that no span from the same day ending before x more such days can be small
    // either.
    int32_t nextTo = 0;
    p.gapCursor.assign(p.gapStart.begin(), p.gapStart.end() - 1);
    const bool memoOn = m_r.m_excluded[a] == 0 && m_r.m_excluded[b] == 0;
    if (memoOn)
        m_doubleMemo.assign(size_t(p.differ[D]) + 1, DoubleMemo {});
    DoubleMemo memoLess;
    for (int32_t from = 1; from <= D; ++from) {
        if (!p.cuts[from].valid || p.blocked[from])
            continue;
        startShortSpans(shortSpans, a, b, from);
        // false once no later end can do; a span turned down for what it moves sets nextTo.
        auto visit = [&](size_t k) {
            nextTo = 0;
            const int32_t to = p.ends[k];
            if (p.blockedBefore[to] != p.blockedBefore[from - 1])
                return false;
            const int32_t changed = p.differ[to] - p.differ[from - 1];
            if (changed == 0)
                return true;
            const bool longSpan = to - from + 1 >= m_long;
            // Mending runs: the cut points tell a long span's cost at once, and a short
            // span whose cut points cost much is not worth recounting.
            if (m_cleanup) {
                const int64_t limit = (longSpan ? 0 : SHORT_SPAN_SLACK) - p.cuts[from].delta.soft(true);
                if (longSpan && p.endSoftFloor[k] > limit)
                    return false;
                if (p.cuts[to + 1].delta.soft(true) > limit)
                    return true;
            }
            // What the span moves tells the rest: spans that change the same cells read it
            // from the memo (see bestMove's).
            DoubleMemo* memo = memoOn ? &m_doubleMemo[size_t(changed)] : nullptr;
            if (!memo || memo->group != p.differ[from - 1]) {
                DoubleMemo fresh;
                fresh.group = p.differ[from - 1];
                const int32_t days
                    = (pw(b, to) - pw(b, from - 1)) - (pw(a, to) - pw(a, from - 1));
                if (!small(days)) {
                    fresh.miss = std::abs(days) - SMALL;
                } else {
                    // What the span moves, read once: most spans are turned down for it.
                    fresh.moved = shiftOf(a, b, from, to);
                    if (const int32_t far = farthest(fresh.moved); far > SMALL) {
                        fresh.miss = far - SMALL;
                    } else {
                        fresh.kept = fresh.moved.any() && keepsExclusions(a, b, from, to);
                        if (fresh.kept)
                            fresh.key = keyOf(fresh.moved);
                    }
                }
                if (!memo) {
                    memoLess = fresh;
                    memo = &memoLess;
                } else {
                    *memo = fresh;
                }
            }
            if (memo->miss > 0) {
                nextTo = nextUnmissed(p, to, memo->miss);
                return true;
            }
            if (!memo->kept)
                return true;
            const Shift& m = memo->moved;
            const Found f { from, to, changed, longSpan, memo->key, m };
            if (m_cleanup)
                found.push_back(f);
            else
                keep(f);
            return true;
        };
        // Only the ends whose days moved by at most SMALL, and (mending runs, long spans)
        // whose cut point pays for the start's, in order; the ends passed over by nextTo
        // would all be turned down for what they move. What stops a scan stops every later
        // end too: the spans kept are the same as reading every end.
        const int32_t base = p.daysGap[size_t(from - 1)] - p.gapLo;
        const size_t first = firstEnd(p, from);
        GapScan scan;
        scan.openFrom(p.gapStart, p.gapEnds, p.gapCursor, base - SMALL, base + SMALL, first);
        size_t pos = first;
        bool longSpans = false;
        while (true) {
            size_t k = scan.next(p.ends.size());
            if (m_cleanup && !longSpans && k < p.ends.size() && p.ends[k] - from + 1 >= m_long) {
                longSpans = true;
                const SoftEnds& cheap = softEnds(p, 1 - p.cuts[from].delta.soft(true));
                scan.open(cheap.gapStart, cheap.gapEnds, base - SMALL, base + SMALL, pos);
                k = scan.next(p.ends.size());
            }
            if (k >= p.ends.size())
                break;
            nextTo = 0;
            if (!visit(k))
                break;
            pos = nextTo > p.ends[k] + 1 ? size_t(p.endFrom[size_t(nextTo)]) : k + 1;
            scan.pass(pos);
        }
    }
    if (m_cleanup) {
        // The keys found, in an open table. Every count of a span found moves by at most
        // SMALL, so each digit of its key lies within 0..2 SMALL, and the key of the
        // opposite span is the key with every digit d turned into 2 SMALL - d.
        uint64_t mirror = 0;
        for (int32_t i = 0; i < 2 + S; ++i)
            mirror = mirror * 8 + uint64_t(2 * SMALL);
        int bits = 4;
        while ((size_t(1) << bits) < 2 * found.size())
            ++bits;
        constexpr uint64_t EMPTY = ~uint64_t(0);
        std::vector<uint64_t> table(size_t(1) << bits, EMPTY);
        const size_t mask = table.size() - 1;
        auto slot = [&](uint64_t key) {
            size_t i = size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
            while (table[i] != EMPTY && table[i] != key)
                i = (i + 1) & mask;
            return i;
        };
        for (const Found& f : found)
            table[slot(f.key)] = f.key;
        int32_t started = 0;
        for (const Found& f : found) {
            if (table[slot(mirror - f.key)] == EMPTY)
                continue;
            if (f.from != started) {
                startShortSpans(shortSpans, a, b, f.from);
                started = f.from;
            }
            keep(f);
        }
    }
    // Two spans this far apart share no day that a rule or a pattern looks at.
    const int32_t gap = 2 * m_reach + M + 2;
    struct Choice {
        Score sc;
        int level = 0;
        int64_t soft = 0;
        int32_t changed = 0;
        const Span* x = nullptr;
        const Span* y = nullptr;
    };
    std::vector<Choice> choices;
    auto consider = [&](const Group& g, const Group& h) {
        Shift total = g.moved;
        total += h.moved;
        // Fairness needs the counts to move; mending runs keeps them all where they are.
        if (m_cleanup ? total.any() : !total.any())
            return;
        Score counts;
        if (!scoreShift(a, b, total, counts))
            return;
        for (const Span& x : g.spans)
            for (const Span& y : h.spans) {
                if (x.to + gap >= y.from)
                    continue;
                Local delta = x.delta;
                delta += y.delta;
                Score sc = counts;
                if (!scoreMove(delta, sc))
                    continue;
                choices.push_back(
                    { sc, levelOf(sc), sc.v[8] - m_score.v[8], x.changed + y.changed, &x, &y });
            }
    };
    std::vector<const Group*> list;
    for (const auto& [key, g] : groups)
        list.push_back(&g);
    if (m_cleanup) {
        for (const Group* g : list) {
            Shift back;
            back.days = -g->moved.days;
            back.sundays = -g->moved.sundays;
            for (int32_t s = 0; s < S; ++s)
                back.on[s] = -g->moved.on[s];
            const auto h = groups.find(keyOf(back));
            if (h != groups.end())
                consider(*g, h->second);
        }
    } else {
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i; j < list.size(); ++j) {
                consider(*list[i], *list[j]);
                if (j != i)
                    consider(*list[j], *list[i]);
            }
    }
    // The most important count a move improves decides first; then the one that cuts fewer
    // runs and adds fewer shift changes, then the fairer, then the one changing fewer cells.
    std::sort(choices.begin(), choices.end(), [](const Choice& x, const Choice& y) {
        if (x.level != y.level)
            return x.level < y.level;
        if (x.soft != y.soft)
            return x.soft < y.soft;
        if (x.sc < y.sc || y.sc < x.sc)
            return x.sc < y.sc;
        return x.changed < y.changed;
    });
    constexpr size_t TRIES = 8;
    for (size_t k = 0; k < choices.size() && k < TRIES; ++k) {
        const Choice& c = choices[k];
        Local delta = c.x->delta;
        delta += c.y->delta;
        // Mending runs: the cut points' estimate can miss a change of shift across a long
        // rest, so the two whole rows are recounted first.
        if (m_cleanup && !confirmDouble(a, b, { c.x->from, c.x->to, c.y->from, c.y->to }, delta))
            continue;
        apply(a, b, c.x->from, c.x->to, c.x->delta);
        apply(a, b, c.y->from, c.y->to, delta - c.x->delta);
        return true;
    }
    return false;
}

bool RotaBalancer::Search::confirmDouble(
    int32_t a, int32_t b, const std::array<int32_t, 4>& spans, Local& delta)
{
    auto trade = [&] {
        for (int32_t k : { 0, 2 })
            for (int32_t d = spans[k]; d <= spans[k + 1]; ++d) {
                std::swap(m_r.m_shift[m_r.at(a, d)], m_r.m_shift[m_r.at(b, d)]);
                std::swap(m_r.m_worked[m_r.at(a, d)], m_r.m_worked[m_r.at(b, d)]);
            }
    };
    // The patterns only: the rest rule looks a few days back, which the cut points cover.
    auto patterns = [&] {
        Local l = local({ a, a, 0, -1 }, 1, D, 1, 0);
        l += local({ b, b, 0, -1 }, 1, D, 1, 0);
        return l;
    };
    const Local before = rowWhole(a).whole + rowWhole(b).whole;
    trade();
    const Local after = patterns();
    trade();
    Local whole = after - before;
    whole.rest = delta.rest;
    whole.restFixed = delta.restFixed;
    Score sc = m_score;
    if (!scoreMove(whole, sc))
        return false;
    delta = whole;
    return true;
}

void RotaBalancer::Search::apply(int32_t a, int32_t b, int32_t from, int32_t to, const Local& delta)
{
    auto unCount = [&](int32_t w, int32_t sign) {
        m_hDays[m_days[w]] -= sign;
        m_hSun[m_sundays[w]] -= sign;
        for (int32_t s = 1; s <= S; ++s)
            if (eligible(w, s))
                m_hShift[size_t(s - 1) * (D + 2) + on(w, s)] -= sign;
    };
    unCount(a, 1);
    unCount(b, 1);
    for (int32_t d = from; d <= to; ++d) {
        const size_t i = m_r.at(a, d), j = m_r.at(b, d);
        // Fixed cells inside a span are the same on both sides: trading them is a no-op.
        std::swap(m_r.m_shift[i], m_r.m_shift[j]);
        std::swap(m_r.m_worked[i], m_r.m_worked[j]);
    }
    for (int32_t w : { a, b }) {
        ++m_version[w];
        m_traded[w].push_back({ from, to });
        m_dirtyFrom[w] = std::min(m_dirtyFrom[w], from);
        m_dirtyTo[w] = std::max(m_dirtyTo[w], to);
        buildPrefix(w, from);
        m_days[w] = pw(w, D);
        m_sundays[w] = pSun(w, D);
        for (int32_t s = 1; s <= S; ++s)
            on(w, s) = pOn(w, s, D);
    }
    unCount(a, -1);
    unCount(b, -1);
    refreshExtremes();
    m_quick += delta.quick;
    m_changes += delta.changes;
    m_soft += delta.soft(m_cleanup, m_rotated);
    m_score = scoreNow();
    m_result.swaps.push_back({ a, b, from, to });
}

std::vector<std::pair<int32_t, int32_t>> RotaBalancer::Search::candidatePairs()
{
    auto imbalance = [&](int32_t a, int32_t b) {
        int64_t v = 1000 * int64_t(std::abs(m_days[a] - m_days[b]))
            + 100 * int64_t(std::abs(m_sundays[a] - m_sundays[b]));
        for (int32_t s = 1; s <= S; ++s)
            v += std::abs(on(a, s) - on(b, s));
        return v;
    };
    std::vector<std::pair<int32_t, int32_t>> pairs;
    constexpr int32_t SMALL_TEAM = 16;
    if (W <= SMALL_TEAM) {
        for (int32_t a = 1; a <= W; ++a)
            for (int32_t b = a + 1; b <= W; ++b)
                if (imbalance(a, b) > 0)
                    pairs.push_back({ a, b });
    } else {
        // A team beyond a few workers works in groups: on the first count still above its bound,
        // the workers with most beside those with least, regrouped on every round; ties are broken
        // differently each round, so a group that found nothing gives way.
        constexpr int32_t GROUP = 48;
        const BalanceFigures& b = m_result.before;
        std::vector<int32_t> focus;
        if (m_daysHi - m_daysLo > b.daysBound)
            focus = { 0 };
        else if (m_sunHi - m_sunLo > b.sundaysBound)
            focus = { 1 };
        else
            for (int32_t s = 1; s <= S; ++s)
                if (m_shiftSpread[s - 1] > b.shiftBound[s - 1])
                    focus.push_back(s + 1);
        ++m_round;
        std::vector<int32_t> order;
        for (int32_t k : focus) {
            order.clear();
            for (int32_t w = 1; w <= W; ++w)
                if (k < 2 || eligible(w, k - 1))
                    order.push_back(w);
            auto count = [&](int32_t w) {
                return k == 0 ? m_days[w] : k == 1 ? m_sundays[w] : on(w, k - 1);
            };
            auto mix = [&](int32_t w) {
                return (uint32_t(w) * 2654435761u) ^ (uint32_t(m_round) * 40503u);
            };
            std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
                return count(x) != count(y) ? count(x) < count(y) : mix(x) < mix(y);
            });
            // Mostly disjoint pairs, least with most, so that nearly every pair has a trade
            // to make and a round moves many workers; each also meets its next neighbour.
            const int32_t n = int32_t(order.size()), g = std::min(GROUP, n / 2);
            for (int32_t i = 0; i < g; ++i)
                for (int32_t j : { i, i + 1 }) {
                    if (j >= n / 2)
                        continue;
                    const int32_t lo = order[i], hi = order[n - 1 - j];
                    if (lo != hi && count(lo) != count(hi))
                        pairs.push_back({ std::min(lo, hi), std::max(lo, hi) });
                }
        }
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    }
    std::vector<std::pair<int64_t, size_t>> keyed;
    for (size_t i = 0; i < pairs.size(); ++i)
        keyed.push_back({ -imbalance(pairs[i].first, pairs[i].second), i });
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::pair<int32_t, int32_t>> sorted;
    for (const auto& k : keyed)
        sorted.push_back(pairs[k.second]);
    return sorted;
}

std::vector<std::pair<int32_t, int32_t>> RotaBalancer::Search::cleanupPairs()
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    constexpr int32_t ALL_PAIRS = 32, NEIGHBOURS = 6;
    if (W <= ALL_PAIRS) {
        for (int32_t a = 1; a <= W; ++a)
            for (int32_t b = a + 1; b <= W; ++b)
                pairs.push_back({ a, b });
        return pairs;
    }
    // A large team: each worker meets a few others, different ones every round.
    ++m_round;
    std::vector<int32_t> order(W);
    for (int32_t w = 1; w <= W; ++w)
        order[w - 1] = w;
    std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
        return ((uint32_t(x) * 2654435761u) ^ (uint32_t(m_round) * 40503u))
            < ((uint32_t(y) * 2654435761u) ^ (uint32_t(m_round) * 40503u));
    });
    for (int32_t i = 0; i < W; ++i)
        for (int32_t k = 1; k <= NEIGHBOURS; ++k) {
            const int32_t x = order[i], y = order[(i + k) % W];
            if (x != y)
                pairs.push_back({ std::min(x, y), std::max(x, y) });
        }
    return pairs;
}

int64_t RotaBalancer::Search::excess() const
{
    const BalanceFigures& b = m_result.before;
    int64_t e = m_quick + std::max<int64_t>(0, m_score.v[1] - b.daysBound)
        + std::max<int64_t>(0, m_score.v[3] - b.sundaysBound);
    for (int32_t s = 0; s < S; ++s)
        e += std::max<int64_t>(0, m_shiftSpread[s] - b.shiftBound[s]);
    return e;
}

RotaBalancer::Local RotaBalancer::Search::rowRules(int32_t w, int32_t lo, int32_t hi) const
{
    lo = std::max(lo, 1);
    hi = std::min(hi, D);
    Walk k;
    k.lo = lo;
    for (int32_t d = lo; d <= hi; ++d)
        step(k, w, d);
    finish(k);
    // Read from the cells: the prefix sums are not kept while rows are handed on.
    for (int32_t g = lo; g <= hi; ++g) {
        const size_t i = m_r.at(w, g);
        const bool fixed = m_r.m_fixed[i];
        if (!m_r.m_worked[i] || (fixed && m_r.m_shift[i] == 0))
            continue;
        int32_t worked = 0;
        for (int32_t x = m_winFrom[g]; x <= m_winTo[g]; ++x)
            worked += m_r.m_worked[m_r.at(w, x)];
        (fixed ? k.l.restFixed : k.l.rest) += worked >= M;
    }
    return k.l;
}

bool RotaBalancer::Search::rotateRows()
{
    if (S < 2 || W < 2 || W % S != 0 || W > MAX_ROTATED_TEAM)
        return false;
    for (int32_t w = 1; w <= W; ++w)
        if (m_r.m_excluded[w] != 0 || m_r.m_preferred[w] != 0)
            return false;
    if (std::any_of(m_r.m_fixed.begin(), m_r.m_fixed.end(), [](uint8_t f) { return f != 0; }))
        return false;
    // The rows of each shift, in the order of their first day worked.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> byShift(S);
    for (int32_t w = 1; w <= W; ++w) {
        int32_t shift = 0, first = 0;
        for (int32_t d = 1; d <= D; ++d) {
            const int32_t s = m_r.m_shift[m_r.at(w, d)];
            if (s == 0)
                continue;
            if (shift != 0 && s != shift)
                return false;
            if (shift == 0)
                first = d;
            shift = s;
        }
        if (shift == 0)
            return false;
        byShift[shift - 1].push_back({ first, w });
    }
    const int32_t G = W / S;
    for (auto& rows : byShift) {
        if (int32_t(rows.size()) != G)
            return false;
        std::sort(rows.begin(), rows.end());
    }
    // Each hand-over falls within this many days of an even share of the open days, far
    // enough from the next that their cut points do not meet.
    std::vector<int32_t> open;
    for (int32_t d = 1; d <= D; ++d)
        if (!m_r.m_closed[d])
            open.push_back(d);
    std::vector<int32_t> targets;
    for (int32_t k = 1; k < S; ++k)
        targets.push_back(open.empty() ? 1 : open[size_t(int64_t(k) * int64_t(open.size()) / S)]);
    // A run and its rest either side, and a few days more: the rows rest somewhere within.
    const int32_t span
        = std::min<int32_t>(2 * std::max(R, 1) + 5, int32_t(open.size()) / (2 * S) - m_reach - 1);
    if (span < 0)
        return false;
    const std::vector<int8_t> shift0 = m_r.m_shift;
    const std::vector<uint8_t> worked0 = m_r.m_worked;
    Local rules0;
    for (int32_t w = 1; w <= W; ++w)
        rules0 += rowRules(w, 1, D);
    auto giveUp = [&] {
        m_r.m_shift = shift0;
        m_r.m_worked = worked0;
        return false;
    };
    // The runs away from the preferred length about each day of each row as the planner
    // left it, so that a hand-over is charged only for the runs it cuts.
    auto offRuns = [&](int32_t w, int32_t c) {
        const Local l = rowRules(w, c - m_reach, c + m_reach);
        return l.runs - l.exactRuns;
    };
    std::vector<int32_t> offRuns0(size_t(W + 1) * (D + 2), 0);
    for (int32_t w = 1; w <= W; ++w)
        for (int32_t c = 2; c <= D; ++c)
            offRuns0[size_t(w) * (D + 2) + c] = offRuns(w, c);
    // Each worker's counts follow from the days the hand-overs fall on, through the rows'
    // prefix sums as the planner left them.
    std::vector<int32_t> pDays(size_t(W + 1) * (D + 2), 0), pSundays(pDays.size(), 0);
    for (int32_t w = 1; w <= W; ++w)
        for (int32_t d = 1; d <= D; ++d) {
            const size_t i = size_t(w) * (D + 2) + d;
            const bool worked = worked0[m_r.at(w, d)];
            pDays[i] = pDays[i - 1] + worked;
            pSundays[i] = pSundays[i - 1] + (worked && m_r.m_sunday[d]);
        }
    const BalanceFigures& before = m_result.before;

    // Cycle j is made of the j-th row of the first shift, the (j + offset)-th of the second,
    // the (j + 2 offset)-th of the third and so on: its workers hand their rows on along it,
    // so that each holds every shift for about an even share of the year.
    int32_t offset = 0;
    std::vector<int32_t> rows(size_t(S) * G);
    auto arrange = [&] {
        for (int32_t s = 0; s < S; ++s)
            for (int32_t j = 0; j < G; ++j)
                rows[size_t(s) * G + j] = byShift[s][(j + s * offset) % G].second;
    };
    // s counts on along the cycle, past the last shift.
    auto row = [&](int32_t s, int32_t j) { return rows[size_t(s % S) * G + j]; };
    // cuts[j][k - 1]: the first day on which the workers of cycle j hold the rows of the
    // k-th shift after their own.
    std::vector<std::vector<int32_t>> cuts(G, std::vector<int32_t>(S - 1));
    auto compose = [&](int32_t j, int32_t lo, int32_t hi) {
        lo = std::max(lo, 1);
        hi = std::min(hi, D);
        for (int32_t s = 0; s < S; ++s) {
            const int32_t w = row(s, j);
            int32_t k = 0;
            for (int32_t d = lo; d <= hi; ++d) {
                while (k < S - 1 && cuts[j][k] <= d)
                    ++k;
                const size_t from = m_r.at(row(s + k, j), d), to = m_r.at(w, d);
                m_r.m_shift[to] = shift0[from];
                m_r.m_worked[to] = worked0[from];
            }
        }
    };
    struct Candidate {
        int32_t day, cost;
    };
    std::vector<std::vector<std::vector<Candidate>>> candidates;
    std::vector<int32_t> days(W + 1), sundays(W + 1), onShift(size_t(W + 1) * S), cost(G);
    auto recount = [&](int32_t j) {
        for (int32_t s = 0; s < S; ++s) {
            const int32_t w = row(s, j);
            days[w] = sundays[w] = 0;
            for (int32_t k = 0; k < S; ++k) {
                const int32_t lo = k == 0 ? 1 : cuts[j][k - 1];
                const int32_t hi = k == S - 1 ? D : cuts[j][k] - 1;
                const size_t base = size_t(row(s + k, j)) * (D + 2);
                const int32_t n = pDays[base + hi] - pDays[base + lo - 1];
                days[w] += n;
                sundays[w] += pSundays[base + hi] - pSundays[base + lo - 1];
                onShift[size_t(w) * S + (s + k) % S] = n;
            }
        }
        cost[j] = 0;
        for (int32_t k = 1; k < S; ++k)
            for (const Candidate& x : candidates[j][k - 1])
                if (x.day == cuts[j][k - 1])
                    cost[j] += x.cost;
    };
    // First nothing wider than the planner left it, then the runs the hand-overs cut, then
    // the spreads and sums of squares as the pass weighs them. The counts of the workers of
    // all cycles but the one being moved are gathered once: moving it reads only its own.
    using Rating = std::array<int64_t, 8>;
    const int32_t figures = 2 + S; // days, Sundays, each shift
    auto figure = [&](int32_t w, int32_t f) {
        return f == 0 ? days[w] : f == 1 ? sundays[w] : onShift[size_t(w) * S + f - 2];
    };
    std::vector<int32_t> limit(figures), baseLo(figures), baseHi(figures);
    std::vector<int64_t> baseSquares(figures);
    limit[0] = before.daysSpread;
    limit[1] = before.sundaysSpread;
    for (int32_t s = 0; s < S; ++s)
        limit[2 + s] = before.shiftSpread[s];
    std::vector<int32_t> cycleOf(W + 1);
    int64_t baseCost = 0;
    auto gather = [&](int32_t moving) {
        std::fill(baseLo.begin(), baseLo.end(), std::numeric_limits<int32_t>::max());
        std::fill(baseHi.begin(), baseHi.end(), std::numeric_limits<int32_t>::min());
        std::fill(baseSquares.begin(), baseSquares.end(), 0);
        for (int32_t w = 1; w <= W; ++w) {
            if (cycleOf[w] == moving)
                continue;
            for (int32_t f = 0; f < figures; ++f) {
                const int32_t x = figure(w, f);
                baseLo[f] = std::min(baseLo[f], x);
                baseHi[f] = std::max(baseHi[f], x);
                baseSquares[f] += int64_t(x) * x;
            }
        }
        baseCost = 0;
        for (int32_t j = 0; j < G; ++j)
            if (j != moving)
                baseCost += cost[j];
    };
    auto rate = [&](int32_t moving) {
        Rating v {};
        v[1] = baseCost + (moving >= 0 ? cost[moving] : 0);
        for (int32_t f = 0; f < figures; ++f) {
            int32_t lo = baseLo[f], hi = baseHi[f];
            int64_t squares = baseSquares[f];
            for (int32_t s = 0; s < S && moving >= 0; ++s) {
                const int32_t x = figure(row(s, moving), f);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
                squares += int64_t(x) * x;
            }
            v[0] += std::max(0, hi - lo - limit[f]);
            if (f < 2) {
                v[2 + f] = hi - lo;
                v[5 + f] = squares;
            } else {
                v[4] = std::max<int64_t>(v[4], hi - lo);
                v[7] += squares;
            }
        }
        return v;
    };
    Rating best {};
    best[0] = std::numeric_limits<int64_t>::max();
    int32_t bestOffset = 0;
    std::vector<std::vector<int32_t>> bestCuts;
    for (offset = 0; offset < G; ++offset) {
        arrange();
        // The days a hand-over may fall on: every rule kept about it; what it costs is the
        // runs it cuts away from the preferred length.
        candidates.assign(G, std::vector<std::vector<Candidate>>(S - 1));
        bool possible = true;
        for (int32_t j = 0; j < G && possible; ++j)
            for (int32_t k = 1; k < S && possible; ++k) {
                const int32_t target = targets[k - 1];
                auto& list = candidates[j][k - 1];
                // Days between which every row of the cycle rests hand over the same cells:
                // one of them stands for all, the nearest the even share.
                int32_t last = 0;
                for (int32_t c = std::max(2, target - span); c <= std::min(D, target + span); ++c) {
                    bool same = last > 0;
                    for (int32_t s = 0; s < S && same; ++s)
                        same = shift0[m_r.at(row(s, j), c - 1)] == 0;
                    if (same) {
                        if (std::abs(c - target) < std::abs(list.back().day - target))
                            list.back().day = c;
                        continue;
                    }
                    last = 0;
                    cuts[j][k - 1] = c;
                    compose(j, c - m_reach - M - 1, c + m_reach);
                    bool clean = true;
                    int32_t runs = 0;
                    for (int32_t s = 0; s < S && clean; ++s) {
                        const int32_t w = row(s, j);
                        const Local l = rowRules(w, c - m_reach, c + m_reach);
                        clean = !l.breaksARule();
                        runs += l.runs - l.exactRuns - offRuns0[size_t(w) * (D + 2) + c];
                    }
                    if (clean) {
                        list.push_back({ c, runs });
                        last = c;
                    }
                }
                possible = !candidates[j][k - 1].empty();
                if (possible)
                    cuts[j][k - 1] = std::min_element(candidates[j][k - 1].begin(),
                        candidates[j][k - 1].end(), [&](const Candidate& x, const Candidate& y) {
                            return std::pair(x.cost, std::abs(x.day - target))
                                < std::pair(y.cost, std::abs(y.day - target));
                        })->day;
            }
        if (!possible)
            continue;
        for (int32_t j = 0; j < G; ++j) {
            recount(j);
            for (int32_t s = 0; s < S; ++s)
                cycleOf[row(s, j)] = j;
        }
        gather(-1);
        Rating now = rate(-1);
        // Every pair of hand-overs of a cycle together, the others held, while that helps.
        for (int32_t round = 0; round < 16; ++round) {
            bool moved = false;
            for (int32_t j = 0; j < G; ++j)
                for (int32_t k1 = 1; k1 < S; ++k1)
                    for (int32_t k2 = std::min(k1 + 1, S - 1); k2 < S; ++k2) {
                        gather(j);
                        const int32_t kept1 = cuts[j][k1 - 1], kept2 = cuts[j][k2 - 1];
                        int32_t best1 = kept1, best2 = kept2;
                        for (const Candidate& x : candidates[j][k1 - 1])
                            for (const Candidate& y : candidates[j][k2 - 1]) {
                                if (k1 == k2 && y.day != x.day)
                                    continue;
                                cuts[j][k1 - 1] = x.day;
                                cuts[j][k2 - 1] = y.day;
                                recount(j);
                                if (const Rating v = rate(j); v < now) {
                                    now = v;
                                    best1 = x.day;
                                    best2 = y.day;
                                }
                            }
                        moved = moved || best1 != kept1 || best2 != kept2;
                        cuts[j][k1 - 1] = best1;
                        cuts[j][k2 - 1] = best2;
                        recount(j);
                    }
            if (!moved)
                break;
        }
        if (now < best) {
            best = now;
            bestOffset = offset;
            bestCuts = cuts;
        }
    }
    if (bestCuts.empty() || best[0] > 0)
        return giveUp();
    offset = bestOffset;
    arrange();
    cuts = bestCuts;
    for (int32_t j = 0; j < G; ++j)
        compose(j, 1, D);
    // The rows handed on keep every rule over the whole rota, and no spread ends wider.
    Local rules;
    for (int32_t w = 1; w <= W; ++w)
        rules += rowRules(w, 1, D);
    const BalanceFigures f = m_r.figures();
    bool wider = f.daysSpread > before.daysSpread || f.sundaysSpread > before.sundaysSpread;
    for (int32_t s = 0; s < S; ++s)
        wider = wider || f.shiftSpread[s] > before.shiftSpread[s];
    if (wider || rules.quick > rules0.quick || rules.adjacent > rules0.adjacent
        || rules.shortRest > rules0.shortRest || rules.rest > rules0.rest
        || rules.restFixed > rules0.restFixed)
        return giveUp();
    // As trades the window can list: at each hand-over, the rows from that day on passed
    // along the cycle.
    for (int32_t j = 0; j < G; ++j) {
        std::vector<int32_t> h(S);
        for (int32_t s = 0; s < S; ++s)
            h[s] = row(s, j);
        for (int32_t k = 1; k < S; ++k) {
            for (int32_t s = 0; s + 1 < S; ++s)
                m_result.swaps.push_back({ h[s], h[s + 1], cuts[j][k - 1], D });
            std::rotate(h.rbegin(), h.rbegin() + 1, h.rend());
        }
    }
    return true;
}

BalanceResult RotaBalancer::Search::run()
{
    m_result.before = m_r.figures();
    const std::vector<int8_t> start = m_r.m_shift;
    // Handing rows on is one step: a pass stopped before it starts leaves the rota as it is.
    m_rotated
        = m_rotate && !(m_r.m_stop && m_r.m_stop->load(std::memory_order_relaxed)) && rotateRows();
    buildCounts();
    m_initDays = m_days;
    m_version.assign(W + 1, 0);
    m_traded.assign(W + 1, {});
    m_dirtyFrom.assign(W + 1, D + 1);
    m_dirtyTo.assign(W + 1, 0);
    m_initPref.assign(W + 1, 0);
    for (int32_t w = 1; w <= W; ++w) {
        const int32_t p = m_r.m_preferred[w];
        if (p >= 1 && p <= S)
            m_initPref[w] = on(w, p);
    }
    m_initDaysSpread = m_result.before.daysSpread;
    m_initSunSpread = m_result.before.sundaysSpread;
    m_initShiftSpread = m_result.before.shiftSpread;
    m_quick = m_r.figures().quickReturns;
    m_score = scoreNow();
    const int64_t excess0 = std::max<int64_t>(1, excess());
    auto stopped = [&] { return m_r.m_stop && m_r.m_stop->load(std::memory_order_relaxed); };
    bool improved = W >= 2 && S >= 1;
    m_changes = m_r.figures().shiftChanges;
    // A pair whose two rows are as they were when it last found nothing is passed over
    // until a sweep finds nothing; then every pair is looked at once more.
    std::map<std::pair<int32_t, int32_t>, std::pair<int64_t, int64_t>> failed;
    auto sweep = [&](bool skipFailed) {
        bool any = false;
        for (const auto& [a, b] : candidatePairs()) {
            if (stopped()) {
                m_result.stopped = true;
                break;
            }
            const auto key = std::pair(a, b);
            const auto versions = std::pair(m_version[a], m_version[b]);
            if (skipFailed) {
                const auto it = failed.find(key);
                if (it != failed.end() && it->second == versions)
                    continue;
            }
            const bool f = bestMove(a, b);
            if (f)
                any = true;
            else
                failed[key] = versions;
            if (m_r.m_progress)
                m_r.m_progress(
                    int(std::clamp<int64_t>(100 * (excess0 - excess()) / excess0, 0, 99)));
        }
        return any;
    };
    for (int pass = 0; pass < 2 && !m_result.stopped; ++pass) {
        // First with few shift changes added, so that workers pass through the shifts in
        // long stretches; then, for what is left above its bound, without that limit.
        m_budget = pass == 0 ? std::max<int64_t>(m_changes,
                       m_rotated ? int64_t(ROTATED_BUDGET_QUARTERS) * W * std::max(0, S - 1) / 4
                                 : int64_t(FIRST_BUDGET_HALVES) * W * std::max(0, S - 1) / 2)
                             : 0;
        if (pass == 1 && excess() == 0)
            break;
        failed.clear();
        while (!m_result.stopped) {
            if (sweep(true))
                continue;
            if (m_result.stopped)
                break;
            m_changes = m_r.figures().shiftChanges;
            if (sweep(false))
                continue;
            // Single trades exhausted with a spread still above its bound: two spans
            // between the same two workers whose counts add up to a fairer pair of rows.
            bool doubled = false;
            if (!m_result.stopped && excess() > 0)
                for (const auto& [a, b] : candidatePairs()) {
                    if (stopped()) {
                        m_result.stopped = true;
                        break;
                    }
                    if (bestDoubleMove(a, b)) {
                        doubled = true;
                        break;
                    }
                }
            if (!doubled)
                break;
        }
    }
    // Fairness settled: mend the runs the trades cut, keeping every count figure.
    m_cleanup = true;
    m_changes = m_r.figures().shiftChanges;
    m_allowance
        = std::max<int64_t>(m_changes, int64_t(ALLOWANCE_HALVES) * W * std::max(0, S - 1) / 2);
    m_soft = 0;
    m_score = scoreNow();
    improved = W >= 2 && S >= 2;
    // A pair whose two rows are as they were when it last found nothing is not looked at
    // again.
    std::map<std::pair<int32_t, int32_t>, std::pair<int64_t, int64_t>> seen;
    // After rows were handed on whole few runs are left to mend: a last round that would
    // only confirm there is nothing left is spared.
    const int32_t rounds = m_rotated ? 3 : 8;
    for (int32_t round = 0; improved && !m_result.stopped && round < rounds; ++round) {
        improved = false;
        for (const auto& [a, b] : cleanupPairs()) {
            if (stopped()) {
                m_result.stopped = true;
                break;
            }
            const auto key = std::pair(a, b);
            const auto it = seen.find(key);
            if (it != seen.end() && it->second == std::pair(m_version[a], m_version[b]))
                continue;
            while (bestMove(a, b) || bestDoubleMove(a, b))
                improved = true;
            seen[key] = { m_version[a], m_version[b] };
        }
    }
    if (m_r.m_progress)
        m_r.m_progress(100);
    m_result.after = m_r.figures();
    for (size_t i = 0; i < start.size(); ++i)
        m_result.changedCells += start[i] != m_r.m_shift[i];
    return m_result;
}

BalanceResult RotaBalancer::run()
{
    if (m_cond.workers < 1 || m_days < 1) {
        BalanceResult r;
        r.before = r.after = figures();
        return r;
    }
    // Rows handed on whole first, where the team allows it; where that leaves a spread above
    // its bound, the pass alone from the planner's rota, and the better of the two.
    const RotaBalancer planned = *this;
    Search rotating(*this, true);
    BalanceResult r = rotating.run();
    if (!rotating.rotated() || r.stopped || excessOf(r.after) == 0)
        return r;
    RotaBalancer alone = planned;
    BalanceResult a = Search(alone, false).run();
    auto rank = [](const BalanceResult& x) {
        return std::tuple(x.after.quickReturns, excessOf(x.after),
            -int64_t(x.after.exactRuns) * 1000 / std::max(1, x.after.runs));
    };
    if (a.stopped || !(rank(a) < rank(r)))
        return r;
    m_shift = alone.m_shift;
    m_worked = alone.m_worked;
    return a;
}
