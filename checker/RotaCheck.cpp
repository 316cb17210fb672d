#include "RotaCheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <type_traits>

#include "Numeri.h"
#include "TTurniUnit.h"

namespace {

// Running figures of one per-worker count, turned into a WorkerSpread at the end.
struct Accumulator {
    int64_t smallest = 0;
    int64_t largest = 0;
    int64_t total = 0;
    double squares = 0;
    int64_t seen = 0;

    void add(int64_t v)
    {
        smallest = seen == 0 ? v : std::min(smallest, v);
        largest = seen == 0 ? v : std::max(largest, v);
        total += v;
        squares += double(v) * double(v);
        ++seen;
    }

    // Workers without a row worked nothing: they count as zeros.
    WorkerSpread spread(int64_t workers) const
    {
        WorkerSpread s;
        if (workers <= 0)
            return s;
        s.smallest = smallest;
        s.largest = largest;
        if (seen < workers) {
            s.smallest = seen == 0 ? 0 : std::min<int64_t>(smallest, 0);
            s.largest = seen == 0 ? 0 : std::max<int64_t>(largest, 0);
        }
        s.spread = s.largest - s.smallest;
        s.best = total % workers == 0 ? 0 : 1;
        s.mean = double(total) / double(workers);
        s.stdDev = std::sqrt(std::max(0.0, squares / double(workers) - s.mean * s.mean));
        return s;
    }
};

void appendDate(std::string& s, TDateTime serial)
{
    int32_t y = 0, m = 0, d = 0;
    DecodificaData(serial, y, m, d);
    auto two = [&](int32_t v) {
        s += char('0' + v / 10 % 10);
        s += char('0' + v % 10);
    };
    two(d);
    s += '/';
    two(m);
    s += '/';
    if (y < 1000)
        s.append(y < 10 ? "000" : y < 100 ? "00" : "0");
    s += std::to_string(y);
}

} // namespace

CheckConditions CheckConditions::wholeYear(int32_t year)
{
    CheckConditions c;
    c.year = year;
    try {
        c.windowFrom = DataDelGiorno(year, 1);
        c.windowTo = DataDelGiorno(year, GiorniDellAnno(year));
    } catch (const std::exception&) {
        // A year the calendar cannot build: the check says so itself.
    }
    return c;
}

Severity severityOf(CheckKind kind)
{
    return kind < CheckKind::ShortRest ? Severity::Problem : Severity::Warning;
}

double FairnessTolerance::of(double mean) const
{
    return std::max(double(std::max(days, 0)), double(std::max(percent, 0)) / 100.0 * mean);
}

RotaChecker::RotaChecker(const CheckConditions& conditions)
    : m_conditions(conditions)
{
}

void RotaChecker::setConditions(const CheckConditions& conditions)
{
    m_conditions = conditions;
    m_calendarReady = false;
}

void RotaChecker::setDaysSupplied(int32_t days)
{
    m_daysSupplied = days;
    m_calendarReady = false;
}

RotaChecker::Row& RotaChecker::addRow(int32_t worker)
{
    if (worker >= kIndexedWorkers)
        return m_rows[worker];
    std::vector<Row*>& index = m_rowIndex.rows;
    // Rows mostly come in ascending order as a grid is read: each goes at the end of the map.
    auto at = m_rows.end();
    if (!m_rows.empty() && std::prev(at)->first >= worker)
        at = m_rows.lower_bound(worker);
    Row* made = nullptr;
    if (at != m_rows.end() && at->first == worker) {
        made = &at->second; // known, though not to an index made afresh by a copy
    } else if (!m_spareRows.nodes.empty()) {
        auto node = std::move(m_spareRows.nodes.back());
        m_spareRows.nodes.pop_back();
        node.key() = worker;
        // Made anew in place: `= Row {}` would build a row's kilobytes aside and copy them.
        static_assert(std::is_trivially_destructible_v<Row>);
        std::construct_at(&node.mapped());
        made = &m_rows.insert(at, std::move(node))->second;
    } else {
        made = &m_rows.try_emplace(at, worker)->second;
    }
    Row& r = *made;
    if (std::size_t(worker) >= index.size())
        index.resize(std::max(std::size_t(worker) + 1, 2 * index.size()), nullptr);
    index[std::size_t(worker)] = &r;
    return r;
}

namespace {

// The planner keeps the first 255 bytes of a cell and reads only those.
std::string_view asPlannerKeepsIt(std::string_view text)
{
    return text.substr(0, TTurni::MAX_CELLA);
}

} // namespace

void RotaChecker::setCell(int32_t worker, int32_t day, std::string_view text)
{
    if (worker < 1 || day < 1 || day > kMaxDay)
        return;
    Cell& c = row(worker).cells[day];
    text = asPlannerKeepsIt(text);
    c.number = 0;
    if (text.empty())
        c.type = CellType::Empty;
    else if (ProvaStrToInt(text, c.number))
        c.type = CellType::Number;
    else
        c.type = CellType::Mark;
}

void RotaChecker::setRow(int32_t worker, std::span<const std::string> days)
{
    if (worker < 1)
        return;
    for (int32_t d = 1; d <= kMaxDay; ++d)
        setCell(worker, d, std::size_t(d) <= days.size() ? std::string_view(days[d - 1]) : "");
}

void RotaChecker::setRow(int32_t worker, std::span<const std::string_view> days)
{
    if (worker < 1)
        return;
    for (int32_t d = 1; d <= kMaxDay; ++d)
        setCell(worker, d, std::size_t(d) <= days.size() ? days[d - 1] : "");
}

void RotaChecker::setNumbers(int32_t worker, std::span<const int8_t> codes)
{
    if (worker < 1)
        return;
    Cell* cells = row(worker).cells.data();
    const std::size_t days = std::min<std::size_t>(codes.size(), kMaxDay);
    std::size_t d = 1;
    // Eight free days at a time: most of a large team's row.
    for (uint64_t eight = 0; d + 7 <= days; d += 8) {
        std::memcpy(&eight, codes.data() + d - 1, sizeof eight);
        if (eight == 0)
            continue;
        for (std::size_t e = d; e < d + 8; ++e)
            if (const int8_t c = codes[e - 1]; c > 0)
                cells[e] = { c - 1, CellType::Number };
    }
    for (; d <= days; ++d)
        if (const int8_t c = codes[d - 1]; c > 0)
            cells[d] = { c - 1, CellType::Number };
}

void RotaChecker::setHandEntry(int32_t worker, int32_t day, bool hand)
{
    if (worker < 1 || day < 1 || day > kMaxDay)
        return;
    row(worker).hand[day] = hand;
}

// NoTurno and TurnoPref are read as the window reads them: a number, or none.
void RotaChecker::parseSetting(Cell& c, std::string_view text)
{
    c.number = 0;
    c.type = ProvaStrToInt(text, c.number) ? CellType::Number : CellType::Empty;
}

void RotaChecker::setExcludedShift(int32_t worker, std::string_view text)
{
    if (worker >= 1)
        parseSetting(row(worker).excluded, text);
}

void RotaChecker::setPreferredShift(int32_t worker, std::string_view text)
{
    if (worker >= 1)
        parseSetting(row(worker).preferred, text);
}

void RotaChecker::setWorkerNames(std::vector<std::string> names)
{
    m_names = std::move(names);
}

void RotaChecker::clear()
{
    while (!m_rows.empty() && m_spareRows.nodes.size() < kMostSpareRows)
        m_spareRows.take(m_rows.extract(m_rows.begin()));
    m_rows.clear();
    m_rowIndex.rows.clear();
}

void RotaChecker::recycleRowsOf(RotaChecker& other)
{
    if (&other == this)
        return;
    other.clear();
    takeSpareRowsOf(other);
}

void RotaChecker::takeSpareRowsOf(RotaChecker& other)
{
    if (&other == this)
        return;
    for (auto& node : other.m_spareRows.nodes)
        m_spareRows.take(std::move(node));
    other.m_spareRows.nodes.clear();
}

// ---------------------------------------------------------------------------------------
// Conditions

void RotaChecker::prepareCalendar()
{
    Calendar& c = m_calendar;
    c = Calendar {};
    const CheckConditions& k = m_conditions;
    c.workers = std::max<int64_t>(k.workers, 0);
    c.perShift = std::max<int64_t>(k.perShift, 0);
    c.shifts = std::max<int32_t>(k.shifts, 0);
    TDateTime eve = 0;
    try {
        eve = DataDelGiorno(k.year, 0);
        c.days = GiorniDellAnno(k.year);
    } catch (const std::exception&) {
        return; // unusable
    }
    if (c.shifts > kMaxShifts)
        return;
    c.usable = true;
    c.checkedDays = m_daysSupplied < 0 ? c.days : std::min(m_daysSupplied, c.days);

    const int32_t weekdayOfEve = GiornoSettimana(eve); // 1 = Monday .. 7 = Sunday
    std::vector<bool> holiday(std::size_t(c.days) + 2, false);
    for (int32_t d : k.sundayDays)
        if (d >= 1 && d <= std::min<int32_t>(366, c.days + 1))
            holiday[std::size_t(d)] = true;
    auto isSunday = [&](int64_t day) {
        return (weekdayOfEve - 1 + day % 7 + 7) % 7 == 6
            || (day >= 0 && day < int64_t(holiday.size()) && holiday[std::size_t(day)]);
    };

    const std::size_t n = std::size_t(c.days) + 1;
    c.sunday.assign(n, false);
    c.weekdaySunday.assign(n, false);
    c.open.assign(n, false);
    c.lookFrom.assign(n, 1);
    c.lookTo.assign(n, 0);
    c.dates.assign(n, {});
    const int64_t most = k.maxConsecutive;
    for (int32_t g = 1; g <= c.days; ++g) {
        const TDateTime serial = eve + g;
        c.sunday[g] = isSunday(g);
        c.weekdaySunday[g] = c.sunday[g] && holiday[std::size_t(g)]
            && (weekdayOfEve - 1 + g % 7) % 7 != 6;
        c.open[g]
            = !(k.noSundayWork && c.sunday[g]) && k.windowFrom <= serial && serial <= k.windowTo;
        c.openDays += c.open[g];
        appendDate(c.dates[g], serial);

        // The planner's look-back window before day g, step for step (FinestraPrecedenti),
        // in 64 bits where the planner would stop on an overflow.
        int64_t from = std::max<int64_t>(int64_t(g) - most, 1);
        if (k.noSundayWork) {
            bool widen = false;
            const int64_t end = from + most;
            for (int64_t i = from; i <= end; ++i) {
                if (isSunday(i)) {
                    widen = true;
                    break;
                }
                if (i > g)
                    break;
            }
            if (widen)
                from = std::max<int64_t>(from - 1, 1);
        }
        const int64_t to = std::min<int64_t>(from + most, int64_t(g) - 1);
        c.lookFrom[g] = int32_t(std::min<int64_t>(from, g));
        c.lookTo[g] = int32_t(to);
    }

    // One worker alone, working every open day the rest rule lets him: no schedule fits
    // more days, since taking a day as early as possible never costs a later one.
    std::vector<int32_t> worked(n, 0); // running count of days taken up to [day]
    for (int32_t g = 1; g <= c.days; ++g) {
        int32_t before = 0;
        if (c.lookFrom[g] <= c.lookTo[g])
            before = worked[c.lookTo[g]] - worked[c.lookFrom[g] - 1];
        const bool take = c.open[g] && before < most;
        worked[g] = worked[g - 1] + take;
    }
    c.capacityPerWorker = worked[c.days];
}

void RotaChecker::checkConditions()
{
    const Calendar& c = m_calendar;
    if (!c.usable) {
        const bool shifts = m_conditions.shifts > kMaxShifts;
        m_found.push_back({ CheckKind::UnusableConditions, 0, 0, 0,
            shifts ? m_conditions.shifts : m_conditions.year, shifts });
        return;
    }
    const int64_t placesPerDay = c.shifts * c.perShift;
    if (c.openDays > 0 && placesPerDay > 0) {
        if (placesPerDay > c.workers) {
            m_found.push_back({ CheckKind::PlacesAboveWorkers, 0, 0, 0, placesPerDay, c.workers });
        } else {
            // Not said when the places of a single day are already too many: it follows.
            const int64_t places = c.openDays * placesPerDay;
            const int64_t capacity = c.workers * c.capacityPerWorker;
            if (capacity < places)
                m_found.push_back({ CheckKind::CapacityBelowPlaces, 0, 0, 0, capacity, places });
        }
        std::array<int64_t, kMaxShifts + 1> excluded {};
        for (const auto& [worker, r] : m_rows) {
            if (worker > c.workers)
                break;
            if (r.excluded.type == CellType::Number && r.excluded.number >= 1
                && r.excluded.number <= c.shifts)
                ++excluded[r.excluded.number];
        }
        for (int32_t k = 1; k <= c.shifts; ++k)
            if (c.workers > 0 && excluded[k] == c.workers)
                m_found.push_back({ CheckKind::ShiftExcludedForAll, 0, 0, k, 0, 0 });
    }
    for (const auto& [worker, r] : m_rows) {
        if (worker > c.workers)
            break;
        int32_t which = 0;
        for (const Cell* s : { &r.excluded, &r.preferred }) {
            if (s->type == CellType::Number && (s->number < 1 || s->number > c.shifts))
                m_found.push_back({ CheckKind::NotAShift, worker, 0, 0, s->number, which });
            ++which;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Rows: every rule about one worker's cells, and the counts the coverage needs

void RotaChecker::checkRows()
{
    const Calendar& c = m_calendar;
    const CheckConditions& k = m_conditions;
    const int32_t T = c.shifts;
    const int32_t D = c.checkedDays;
    const int64_t most = k.maxConsecutive;
    // With one shift the last is also the first: two days in a row are no missing rest.
    const bool restRules = T >= 2;
    Scorecard& score = m_report.scorecard;

    Accumulator days, sundays;
    std::vector<Accumulator> perShift(static_cast<std::size_t>(T));
    std::array<int64_t, kMaxShifts + 1> onShift {};
    std::array<int32_t, kMaxDay + 1> counted {}; // planner's worked days up to [day]
    std::array<int64_t, kMaxShifts + 1> excludedBy {}; // workers whose NoTurno is [shift]
    int64_t runDistance = 0;
    m_counts.clear();

    // Counts kept in locals within a row: the findings pushed on the way could otherwise be
    // taken to change them, and every cell would load and store them again.
    int32_t* const onShiftOfDay = m_onShift.data();
    const char* const sunday = c.sunday.data();
    const int32_t* const lookFrom = c.lookFrom.data();
    const int32_t* const lookTo = c.lookTo.data();
    const bool noSundayWork = k.noSundayWork;
    const int64_t runLengthWanted = k.runLength;
    for (const auto& [worker, r] : m_rows) {
        if (worker > c.workers)
            break;
        const Cell* cells = r.cells.data();
        const bool* hand = r.hand.data();
        const int32_t excluded = r.excluded.type == CellType::Number ? r.excluded.number : 0;
        const int32_t preferred = r.preferred.type == CellType::Number && r.preferred.number >= 1
                && r.preferred.number <= T
            ? r.preferred.number
            : 0;
        int64_t worked = 0, workedSundays = 0, held = 0, handEntries = 0, runs = 0;
        int32_t countedSoFar = 0;
        onShift.fill(0);
        int32_t runShift = 0;
        int64_t runLength = 0;
        auto closeRun = [&] {
            if (runLength > 0) {
                ++runs;
                runDistance += std::abs(runLength - runLengthWanted);
            }
            runShift = 0;
            runLength = 0;
        };

        for (int32_t d = 1; d <= D; ++d) {
            const Cell& cell = cells[d];
            // Most of a large team's days are free: only the rest count and the run go on.
            if (cell.type == CellType::Empty) {
                counted[d] = countedSoFar;
                if (!(noSundayWork && sunday[d])) // a Sunday off neither ends a run nor counts in it
                    closeRun();
                continue;
            }
            const bool number = cell.type == CellType::Number;
            ++held;
            // The planner's rest count: any number above 0, shift or not.
            countedSoFar += number && cell.number > 0;
            counted[d] = countedSoFar;
            handEntries += hand[d];
            if (!number || cell.number < 1 || cell.number > T) {
                if (number)
                    m_found.push_back({ CheckKind::NotAShift, worker, d, 0, cell.number, T });
                closeRun();
                continue;
            }
            const int32_t s = cell.number;
            ++onShiftOfDay[std::size_t(d) * T + (s - 1)];
            ++worked;
            ++onShift[s];
            if (s == runShift) {
                ++runLength;
            } else {
                closeRun();
                runShift = s;
                runLength = 1;
            }
            if (sunday[d]) {
                ++workedSundays;
                if (noSundayWork)
                    m_found.push_back({ CheckKind::SundayWork, worker, d, s, 0, 0 });
            }
            if (s == excluded)
                m_found.push_back({ CheckKind::ExcludedShift, worker, d, s, 0, 0 });
            const int32_t from = lookFrom[d], to = lookTo[d];
            const int64_t before = from <= to ? counted[to] - counted[from - 1] : 0;
            if (before >= most)
                m_found.push_back({ CheckKind::TooManyDays, worker, d, s, before, most });
            if (restRules && d > 1) {
                const Cell& yesterday = cells[d - 1];
                if (yesterday.type == CellType::Number && yesterday.number == T && s == 1)
                    m_found.push_back({ CheckKind::NoRestAfterLastShift, worker, d, s, T, 0 });
                if (d > 2 && yesterday.type == CellType::Empty) {
                    const Cell& twoDaysAgo = cells[d - 2];
                    if (twoDaysAgo.type == CellType::Number && twoDaysAgo.number == T
                        && (s == 1 || (s == 2 && T == 4)))
                        m_found.push_back({ CheckKind::ShortRest, worker, d, s, T, 0 });
                }
            }
        }
        closeRun();
        score.heldCells += held;
        score.handEntries += handEntries;
        score.runs += runs;

        days.add(worked);
        sundays.add(workedSundays);
        const bool excludes = excluded >= 1 && excluded <= T;
        if (excludes)
            ++excludedBy[excluded];
        for (int32_t s = 1; s <= T; ++s)
            if (s != excluded)
                perShift[s - 1].add(onShift[s]);
        m_counts.push_back(worker);
        m_counts.push_back(excludes ? excluded : 0);
        m_counts.push_back(int32_t(worked));
        m_counts.push_back(int32_t(workedSundays));
        for (int32_t s = 1; s <= T; ++s)
            m_counts.push_back(int32_t(onShift[s]));
        if (preferred != 0) {
            score.daysWithPreference += worked;
            score.preferredDays += onShift[preferred];
        }
    }

    score.daysWorked = days.spread(c.workers);
    score.sundaysWorked = sundays.spread(c.workers);
    score.perShift.clear();
    for (int32_t s = 1; s <= T; ++s)
        score.perShift.push_back(perShift[s - 1].spread(c.workers - excludedBy[s]));
    if (score.daysWithPreference > 0)
        score.preferredPercent
            = 100.0 * double(score.preferredDays) / double(score.daysWithPreference);
    if (score.runs > 0)
        score.meanRunDistance = double(runDistance) / double(score.runs);
}

// A worker's fair share of a total S among the n workers who can take it is S / n rounded
// down or up: no rota brings everyone closer than that, which is the integrality bound (a
// spread of 0 when n divides S, else 1). Each worker is measured from the nearer of the two,
// so the bound is already allowed for, and his count is an imbalance when it lies further
// than the tolerance, taken of the mean S / n. Measuring from the shares rather than from
// the team's extremes names the workers who are off, not the ones who happen to be opposite
// them. One pass over the counts checkRows kept.
void RotaChecker::checkFairness()
{
    const Calendar& c = m_calendar;
    const int32_t T = c.shifts;
    if (c.openDays == 0 || c.workers == 0)
        return;
    const std::size_t stride = 4 + std::size_t(T);
    // Figures: 0 days worked, 1 Sundays worked, 1 + s shift s.
    const std::size_t figures = 2 + std::size_t(T);
    std::array<int64_t, kMaxShifts + 2> total {}, takers {};
    takers.fill(c.workers);
    for (std::size_t i = 0; i < m_counts.size(); i += stride) {
        const int32_t* w = m_counts.data() + i;
        if (w[1] > 0)
            --takers[1 + std::size_t(w[1])];
        for (std::size_t f = 0; f < figures; ++f)
            total[f] += w[2 + f];
    }
    struct Share {
        int64_t low = 0, high = 0, mean = 0;
        double tolerance = 0;
        bool judged = false;
        bool zeroOff = false; // a worker without a row is off too
        double distance(int64_t v) const
        {
            return double(v < low ? low - v : v > high ? v - high : 0);
        }
    };
    std::array<Share, kMaxShifts + 2> shares {};
    bool zeroOff = false;
    for (std::size_t f = 0; f < figures; ++f) {
        Share& s = shares[f];
        if (takers[f] <= 0)
            continue;
        const double mean = double(total[f]) / double(takers[f]);
        s.low = total[f] / takers[f];
        s.high = s.low + (total[f] % takers[f] != 0);
        s.mean = std::llround(mean);
        s.tolerance = m_tolerance.of(mean);
        s.judged = true;
        s.zeroOff = s.distance(0) > s.tolerance;
        zeroOff = zeroOff || s.zeroOff;
    }
    auto judge = [&](int32_t worker, int32_t excluded, const int32_t* counts) {
        for (std::size_t f = 0; f < figures; ++f) {
            const Share& s = shares[f];
            const int32_t shift = f >= 2 ? int32_t(f - 1) : 0;
            // With a single shift its days are the days worked: said once.
            if (shift > 0 && T == 1)
                break;
            if (s.judged && (shift == 0 || shift != excluded)
                && s.distance(counts[f]) > s.tolerance)
                m_found.push_back(
                    { CheckKind::Imbalance, worker, 0, shift, counts[f], s.mean, f == 1 });
        }
    };
    // Workers without a row worked nothing. They are visited only when a count of 0 is off,
    // which takes a share of at least 1 for each of them: the rows then carry at least as many
    // days as there are such workers, and the pass stays linear in the rows.
    const std::vector<int32_t> nothing(figures, 0);
    int32_t next = 1; // the first worker not yet judged
    for (std::size_t i = 0; i < m_counts.size(); i += stride) {
        const int32_t* w = m_counts.data() + i;
        for (; zeroOff && next < w[0]; ++next)
            judge(next, 0, nothing.data());
        judge(w[0], w[1], w + 2);
        next = w[0] + 1;
    }
    for (; zeroOff && next <= c.workers; ++next)
        judge(next, 0, nothing.data());
}

void RotaChecker::checkCoverage()
{
    const Calendar& c = m_calendar;
    const int32_t T = c.shifts;
    const int64_t P = c.perShift;
    Scorecard& score = m_report.scorecard;
    for (int32_t d = 1; d <= c.checkedDays; ++d) {
        const int32_t* on = m_onShift.data() + std::size_t(d) * T;
        const bool sundayOff = m_conditions.noSundayWork && c.sunday[d];
        for (int32_t s = 1; s <= T; ++s) {
            const int64_t n = on[s - 1];
            if (c.open[d]) {
                score.requiredPlaces += P;
                score.filledPlaces += std::min(n, P);
                score.uncoveredPlaces += std::max<int64_t>(P - n, 0);
                if (n < P)
                    m_found.push_back({ CheckKind::Understaffed, 0, d, s, n, P });
            }
            // On a Sunday off every worker there is already a problem of his own.
            if (!sundayOff && n > P)
                m_found.push_back({ CheckKind::Overstaffed, 0, d, s, n, P });
        }
    }
    if (score.requiredPlaces > 0)
        score.coveragePercent = 100.0 * double(score.filledPlaces) / double(score.requiredPlaces);
}

// ---------------------------------------------------------------------------------------
// Sentences

namespace {

void appendShifts(std::string& s, int64_t shifts)
{
    if (shifts <= 0)
        s += "nessun turno previsto";
    else if (shifts == 1)
        s += "c'è solo il turno 1";
    else
        s.append("turni da 1 a ").append(std::to_string(shifts));
}

} // namespace

void RotaChecker::finish()
{
    // Conditions first, then day by day; within a day the shifts before the workers. Each
    // part was found in that order already, so placing them day by day keeps it: no sort,
    // which a rota with an item in every cell would feel.
    const std::size_t rowsEnd = m_coverageBegin;
    std::array<std::size_t, kMaxDay + 2> start {};
    for (const Found& f : m_found)
        ++start[std::size_t(f.day) + 1];
    for (std::size_t d = 1; d < start.size(); ++d)
        start[d] += start[d - 1];
    m_sorted.resize(m_found.size());
    auto place = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            m_sorted[start[m_found[i].day]++] = m_found[i];
    };
    place(0, m_rowsBegin);
    place(m_coverageBegin, m_found.size());
    place(m_rowsBegin, rowsEnd);

    // Items keep their strings from one check to the next: a rota with thousands of items
    // would otherwise spend its time allocating them again after every edit.
    auto& items = m_report.items;
    items.resize(m_sorted.size());
    const auto& dates = m_calendar.dates;
    for (std::size_t i = 0; i < m_sorted.size(); ++i) {
        const Found& f = m_sorted[i];
        std::string& s = items[i].text;
        s.clear();
        auto n = [&](int64_t v) {
            char digits[24];
            s.append(digits, std::to_chars(digits, std::end(digits), v).ptr);
        };
        auto name = [&] {
            if (std::size_t(f.worker) <= m_names.size() && !m_names[f.worker - 1].empty()) {
                s += m_names[f.worker - 1];
            } else {
                s += "Op";
                n(f.worker);
            }
        };
        auto date = [&] { s += dates[f.day]; };
        switch (f.kind) {
        case CheckKind::Understaffed:
        case CheckKind::Overstaffed:
            s += "Turno ";
            n(f.shift);
            s += ", ";
            date();
            s += ": ";
            n(f.a);
            s += f.a == 1 ? " lavoratore" : " lavoratori";
            s += f.kind == CheckKind::Understaffed ? " su " : ", il massimo è ";
            n(f.b);
            s += f.kind == CheckKind::Understaffed ? " richiesti." : ".";
            break;
        case CheckKind::ExcludedShift:
            name();
            s += " lavora il turno ";
            n(f.shift);
            s += " il ";
            date();
            s += ", escluso per lui (NoTurno).";
            break;
        case CheckKind::NoRestAfterLastShift:
            name();
            s += " lavora il turno 1 il ";
            date();
            s += " dopo il turno ";
            n(f.a);
            s += " del giorno prima, senza riposo.";
            break;
        case CheckKind::TooManyDays:
            name();
            s += " lavora il ";
            date();
            s += " dopo ";
            n(f.a);
            s += " giorni lavorati nei giorni precedenti (massimo ";
            n(f.b);
            s += " consecutivi).";
            break;
        case CheckKind::SundayWork: {
            const bool holiday = f.day >= 0 && std::size_t(f.day) < m_calendar.weekdaySunday.size()
                && m_calendar.weekdaySunday[std::size_t(f.day)];
            name();
            s += holiday ? " lavora il festivo " : " lavora domenica ";
            date();
            s += " (turno ";
            n(f.shift);
            s += holiday ? "), ma i festivi contano come domenica e la domenica non si lavora."
                         : "), ma la domenica non si lavora.";
            break;
        }
        case CheckKind::NotAShift:
            name();
            if (f.day > 0) {
                s += ", ";
                date();
                s += ": ";
                n(f.a);
                s += " non è un turno (";
                appendShifts(s, m_calendar.shifts);
                s += "), vale come assenza.";
            } else {
                s += f.b == 0 ? ": NoTurno " : ": TurnoPref ";
                n(f.a);
                s += " non è un turno (";
                appendShifts(s, m_calendar.shifts);
                s += "), non viene considerato.";
            }
            break;
        case CheckKind::ShortRest:
            name();
            s += " lavora il turno ";
            n(f.shift);
            s += " il ";
            date();
            s += " con un solo giorno libero dopo il turno ";
            n(f.a);
            s += ".";
            break;
        case CheckKind::PlacesAboveWorkers:
            s += "Servono ";
            n(f.a);
            s += " lavoratori al giorno ma i lavoratori sono ";
            n(f.b);
            s += ".";
            break;
        case CheckKind::CapacityBelowPlaces:
            n(m_calendar.workers);
            s += " lavoratori coprono al più ";
            n(f.a);
            s += " posti con al massimo ";
            n(m_conditions.maxConsecutive);
            s += " giorni consecutivi: ne servono ";
            n(f.b);
            s += ".";
            break;
        case CheckKind::ShiftExcludedForAll:
            s += "Turno ";
            n(f.shift);
            s += ": è il NoTurno di tutti i lavoratori, nessuno può coprirlo.";
            break;
        case CheckKind::Imbalance:
            name();
            s += ": ";
            n(f.a);
            if (f.shift > 0) {
                s += f.a == 1 ? " giorno sul turno " : " giorni sul turno ";
                n(f.shift);
            } else if (f.sundays) {
                s += f.a == 1 ? " domenica lavorata" : " domeniche lavorate";
            } else {
                s += f.a == 1 ? " giorno lavorato" : " giorni lavorati";
            }
            s += ", la media è ";
            n(f.b);
            break;
        case CheckKind::UnusableConditions:
            if (f.b) {
                n(f.a);
                s += " turni: il calcolo ne gestisce al massimo ";
                n(kMaxShifts);
            } else {
                s += "Anno ";
                n(f.a);
                s += ": il calendario non lo gestisce";
            }
            s += ", la rota non viene controllata.";
            break;
        }
        const Severity severity = severityOf(f.kind);
        CheckItem& item = items[i];
        item.kind = f.kind;
        item.severity = severity;
        item.worker = f.worker;
        item.day = f.day;
        item.shift = f.shift;
        item.sundays = f.sundays;
        ++m_report.countByKind[std::size_t(f.kind)];
        ++(severity == Severity::Problem ? m_report.problems : m_report.warnings);
    }
}

const CheckReport& RotaChecker::check()
{
    if (!m_calendarReady) {
        prepareCalendar();
        m_calendarReady = true;
    }
    m_report.countByKind.fill(0);
    m_report.problems = m_report.warnings = 0;
    m_report.blank = false;
    m_report.scorecard = Scorecard {};
    m_found.clear();

    checkConditions();
    m_rowsBegin = m_found.size();
    m_coverageBegin = m_found.size();
    if (m_calendar.usable) {
        m_onShift.assign((std::size_t(m_calendar.checkedDays) + 1) * m_calendar.shifts, 0);
        checkRows();
        checkFairness();
        m_coverageBegin = m_found.size();
        m_report.blank = m_report.scorecard.heldCells == 0;
        if (m_judgeBlank || !m_report.blank)
            checkCoverage();
    }
    finish();
    return m_report;
}

CheckReport checkRota(const CheckConditions& conditions, const RotaInput& input)
{
    RotaChecker checker(conditions);
    checker.setDaysSupplied(input.daysSupplied);
    checker.setWorkerNames(input.names);
    for (std::size_t i = 0; i < input.rows.size() && i < std::size_t(INT32_MAX); ++i)
        checker.setRow(int32_t(i + 1), input.rows[i]);
    for (std::size_t i = 0; i < input.excludedShifts.size() && i < std::size_t(INT32_MAX); ++i)
        checker.setExcludedShift(int32_t(i + 1), input.excludedShifts[i]);
    for (std::size_t i = 0; i < input.preferredShifts.size() && i < std::size_t(INT32_MAX); ++i)
        checker.setPreferredShift(int32_t(i + 1), input.preferredShifts[i]);
    for (std::size_t i = 0; i < input.handEntries.size() && i < std::size_t(INT32_MAX); ++i)
        for (std::size_t d = 0; d < input.handEntries[i].size() && d < RotaChecker::kMaxDay; ++d)
            checker.setHandEntry(int32_t(i + 1), int32_t(d + 1), input.handEntries[i][d]);
    return checker.check();
}
