/*
 * Writes small rotas into a RotaChecker and compares the report from check() with findings and
 * figures worked out by hand. Conditions go in through the constructor or setConditions, cells
 * through put or the setters, and the report comes back with its ordered items and its scorecard.
 * Item lists are compared as whole vectors, so the order of findings is tested along with their
 * content. Where one rule is to stand alone, the window is closed, so that empty places add no
 * findings. Tables of cases get a new checker for each row where cells differ, and the row's name
 * or text is printed on failure.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <tuple>

#include "CheckTest.h"

using enum CheckKind;

// 2026 begins on a Thursday: days 4, 11, 18 are Sundays.

// ---------------------------------------------------------------------------------------
// One worker's cells, with no day to cover

namespace {

// One row of the table below. The members with defaults are the usual conditions, so a case names
// only what it changes; designated initializers must follow the order of declaration, so a new
// member belongs where the cases can still name it in order.
struct CellCase {
    const char* name;
    std::vector<Cells> cells;
    // Compared in order and in full: a finding too many fails the case just like a missing one.
    // Shift 0 stands in findings whose cell holds no valid shift.
    std::vector<Seen> expected;
    int32_t shifts = 3;
    // With 6, days 1 to 7 worked give one finding, on day 7; a stretch of exactly 6 gives none.
    int32_t maxConsecutive = 6;
    // Also changes how stretches are counted. Days 5 to 10 and 12 worked, with Sunday 11 off, make
    // day 12 the seventh day; when Sundays are ordinary days, the free day 11 starts the count
    // again.
    bool noSunday = false;
    // Text, not a number, because the checker has to read what a user typed: "03" must match shift
    // 3, while "tre" must count as no NoTurno at all.
    const char* excluded = ""; // worker 1's NoTurno
    const char* preferred = ""; // and TurnoPref
};

} // namespace

TEST(RotaCheckCells, OneCaseEachRule)
{
    // Many cases come in pairs that differ in one detail, such as shift 1 or shift 2 after the
    // last shift, so that both sides of a rule's limit are held. Changing one half of a pair
    // loosens the test of the other.
    const CellCase cases[] = {
        { .name = "NoTurno",
            .cells = { { 1, 10, 10, "3" } },
            .expected = { { ExcludedShift, 1, 10, 3 } },
            .excluded = "3" },
        { .name = "NoTurno with a leading zero",
            .cells = { { 1, 10, 10, "3" } },
            .expected = { { ExcludedShift, 1, 10, 3 } },
            .excluded = "03" },
        { .name = "another shift than NoTurno",
            .cells = { { 1, 10, 10, "2" } },
            .expected = {},
            .excluded = "3" },
        { .name = "last shift, then the first",
            .cells = { { 1, 9, 9, "3" }, { 1, 10, 10, "1" } },
            .expected = { { NoRestAfterLastShift, 1, 10, 1 } } },
        { .name = "last shift, then the second",
            .cells = { { 1, 9, 9, "3" }, { 1, 10, 10, "2" } },
            .expected = {} },
        { .name = "a single shift is last and first at once",
            .cells = { { 1, 9, 10, "1" } },
            .expected = {},
            .shifts = 1 },
        { .name = "seventh day in a row",
            .cells = { { 1, 1, 7, "1" } },
            .expected = { { TooManyDays, 1, 7, 1 } } },
        { .name = "a free day ends the stretch",
            .cells = { { 1, 1, 6, "1" }, { 1, 8, 8, "1" } },
            .expected = {} },
        { .name = "an absence is no work",
            .cells = { { 1, 1, 3, "1" }, { 1, 4, 4, "ferie" }, { 1, 5, 8, "2" } },
            .expected = {} },
        { .name = "a number beyond the shifts counts as worked, as for the planner",
            .cells = { { 1, 1, 6, "9" }, { 1, 7, 7, "1" } },
            .expected = { { NotAShift, 1, 1, 0 }, { NotAShift, 1, 2, 0 }, { NotAShift, 1, 3, 0 },
                { NotAShift, 1, 4, 0 }, { NotAShift, 1, 5, 0 }, { NotAShift, 1, 6, 0 },
                { TooManyDays, 1, 7, 1 } } },
        { .name = "a Sunday off widens the look-back",
            .cells = { { 1, 5, 10, "1" }, { 1, 12, 12, "1" } },
            .expected = { { TooManyDays, 1, 12, 1 } },
            .noSunday = true },
        { .name = "the same days without Sundays off",
            .cells = { { 1, 5, 10, "1" }, { 1, 12, 12, "1" } },
            .expected = {} },
        { .name = "nobody may work with a maximum of 0",
            .cells = { { 1, 10, 10, "2" } },
            .expected = { { TooManyDays, 1, 10, 2 } },
            .maxConsecutive = 0 },
        { .name = "work on a Sunday off",
            .cells = { { 1, 4, 4, "2" } },
            .expected = { { SundayWork, 1, 4, 2 } },
            .noSunday = true },
        { .name = "numbers that are no shift",
            .cells = { { 1, 10, 10, "4" }, { 1, 11, 11, "0" }, { 1, 12, 12, "-1" } },
            .expected
            = { { NotAShift, 1, 10, 0 }, { NotAShift, 1, 11, 0 }, { NotAShift, 1, 12, 0 } } },
        { .name = "a number is a shift however it is written",
            .cells = { { 1, 10, 10, "01" } },
            .expected = { { ExcludedShift, 1, 10, 1 } },
            .excluded = "1" },
        { .name = "texts that are no number are marks",
            .cells = { { 1, 10, 10, " 1" }, { 1, 11, 11, "1.0" }, { 1, 12, 12, "+1" } },
            .expected = {} },
        { .name = "NoTurno and TurnoPref that are no shift",
            .cells = {},
            .expected = { { NotAShift, 1, 0, 0 }, { NotAShift, 1, 0, 0 } },
            .excluded = "0",
            .preferred = "4" },
        { .name = "NoTurno and TurnoPref that are no number are none",
            .cells = { { 1, 10, 10, "3" } },
            .expected = {},
            .excluded = "tre",
            .preferred = "3 " },
        { .name = "one free day after the last shift",
            .cells = { { 1, 8, 8, "3" }, { 1, 10, 10, "1" } },
            .expected = { { ShortRest, 1, 10, 1 } } },
        { .name = "an absence is no free day for that rule",
            .cells = { { 1, 8, 8, "3" }, { 1, 9, 9, "ferie" }, { 1, 10, 10, "1" } },
            .expected = {} },
        { .name = "with four shifts the second comes too soon as well",
            .cells = { { 1, 8, 8, "4" }, { 1, 10, 10, "2" } },
            .expected = { { ShortRest, 1, 10, 2 } },
            .shifts = 4 },
        { .name = "with three shifts the second is rested enough",
            .cells = { { 1, 8, 8, "3" }, { 1, 10, 10, "2" } },
            .expected = {} },
        { .name = "a worker beyond the team", .cells = { { 5, 10, 10, "4" } }, .expected = {} },
        { .name = "a day beyond the year", .cells = { { 1, 366, 366, "4" } }, .expected = {} },
    };
    for (const CellCase& c : cases) {
        // No day is open, so the many unfilled shifts around these few cells give no Understaffed
        // items and the expected lists can stay short.
        CheckConditions k = closedWindow();
        k.shifts = c.shifts;
        k.maxConsecutive = c.maxConsecutive;
        k.noSundayWork = c.noSunday;
        RotaChecker checker(k);
        put(checker, c.cells);
        // Only worker 1 gets these two settings, which is why the cases about them write their
        // cells for worker 1.
        checker.setExcludedShift(1, c.excluded);
        checker.setPreferredShift(1, c.preferred);
        // seen() drops the sentence, so a change of wording does not fail this test; the sentences
        // have a test of their own.
        EXPECT_EQ(seen(checker.check()), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------------------
// Places to fill: days 10 to 12, 4 workers, 3 shifts of 1

namespace {

// Tests change k and the cells, then call run(). The fixture is built anew for each test, so
// neither carries over from one test to the next.
class Coverage : public ::testing::Test {
protected:
    CheckConditions k = window(10, 12);
    RotaChecker c;

    // Worker n takes shift n, which fills exactly the one place of each shift and leaves worker 4
    // free. Keeping each worker on the same shift also avoids the rest rules, so a filled day
    // gives no findings.
    void fill(int32_t from, int32_t to)
    {
        put(c, { { 1, from, to, "1" }, { 2, from, to, "2" }, { 3, from, to, "3" } });
    }
    const CheckReport& run()
    {
        // Handed over at each run because the checker was built without k and a test may have
        // changed k since. Cells written before this call are kept and judged under the new
        // conditions.
        c.setConditions(k);
        return c.check();
    }
};

} // namespace

// An empty place belongs to nobody, so its worker is 0. Three days with three shifts of one place
// give 9 items, ordered by day and then by shift.
TEST_F(Coverage, EveryEmptyPlaceIsOneItem)
{
    const CheckReport& r = run();
    std::vector<Seen> expected;
    for (int32_t d = 10; d <= 12; ++d)
        for (int32_t s = 1; s <= 3; ++s)
            expected.push_back({ Understaffed, 0, d, s });
    EXPECT_EQ(seen(r), expected);
    EXPECT_EQ(r.scorecard.requiredPlaces, 9);
    EXPECT_EQ(r.scorecard.coveragePercent, 0);
}

TEST_F(Coverage, FullWindow)
{
    fill(10, 12);
    const CheckReport& r = run();
    EXPECT_EQ(seen(r), std::vector<Seen> {});
    EXPECT_EQ(r.scorecard.coveragePercent, 100);
}

TEST_F(Coverage, MoreWorkersThanPlacesInsideAndOutsideTheWindow)
{
    fill(10, 12);
    // Worker 4 is the second on shift 2 of day 11, inside the window. Day 20 lies outside: two
    // workers on shift 1 are still too many there, but its empty shifts 2 and 3 are not reported,
    // since no place is required.
    put(c, { { 4, 11, 11, "2" }, { 1, 20, 20, "1" }, { 2, 20, 20, "1" } });
    EXPECT_EQ(
        seen(run()), (std::vector<Seen> { { Overstaffed, 0, 11, 2 }, { Overstaffed, 0, 20, 1 } }));
}

TEST_F(Coverage, SundayOffRequiresNobody)
{
    // Day 11 is a Sunday and is left empty by the two fills around it; without this setting its
    // three shifts would be reported as unfilled.
    k.noSundayWork = true;
    fill(10, 10);
    fill(12, 12);
    EXPECT_EQ(seen(run()), std::vector<Seen> {});

    // Each worker there is a problem already; the crowd is not one more.
    put(c, { { 1, 11, 11, "1" }, { 2, 11, 11, "1" } });
    // The second run sees the cells of the first as well. Two workers on a shift for one would be
    // Overstaffed on an ordinary day; here the only findings are the two SundayWork items, one per
    // worker.
    EXPECT_EQ(
        seen(run()), (std::vector<Seen> { { SundayWork, 1, 11, 1 }, { SundayWork, 2, 11, 1 } }));
}

TEST_F(Coverage, WindowBoundsAreComparedWithMidnight)
{
    const struct {
        const char* name;
        // A day is open when its midnight lies between the bounds, both included. From 10.5 leaves
        // out day 10, whose midnight is earlier, while to 12.5 still includes day 12. Comparisons
        // with NaN are false, so a missing date opens no day.
        double from, to; // days of 2026, with a time of day
        std::vector<int32_t> open;
    } cases[] = {
        { "midnights", 10, 12, { 10, 11, 12 } },
        { "noon", 10.5, 12.5, { 11, 12 } },
        { "end before start", 12, 10, {} },
        { "no date", std::nan(""), 12, {} },
    };
    for (const auto& w : cases) {
        // Day 0 is the day before 1 January, so adding 10 gives midnight of day 10 and adding 10.5
        // gives its noon.
        k.windowFrom = DataDelGiorno(2026, 0) + w.from;
        k.windowTo = DataDelGiorno(2026, 0) + w.to;
        std::vector<int32_t> open;
        // No cell is filled, so an open day gives three Understaffed items, one per shift. Taking
        // those of shift 1 alone lists each open day once.
        for (const CheckItem& i : run().items)
            if (i.shift == 1)
                open.push_back(i.day);
        EXPECT_EQ(open, w.open) << w.name;
    }
}

TEST_F(Coverage, OnlyTheDaysSupplied)
{
    // The window reaches day 12, but days after the last one supplied are not judged: days 10 and
    // 11 with three shifts each leave 6 items instead of 9.
    c.setDaysSupplied(11);
    const CheckReport& r = run();
    EXPECT_EQ(r.count(Understaffed), 6);
    EXPECT_EQ(r.items.back().day, 11);
}

// ---------------------------------------------------------------------------------------
// Conditions that cannot be met

TEST(RotaCheckConditions, FoundBeforeAnyDay)
{
    // With at most 6 days in a row a worker rests 52 times in 365 days and can work 313. Three
    // workers then cover 939 of the 1095 places and fall short, while four cover 1252. A maximum
    // of 400 lifts the need for rest, and three workers cover exactly 1095.
    const struct {
        const char* name;
        int32_t year, workers, shifts, maxConsecutive;
        // Counted from worker 1 upwards. Only when it equals the team size is nobody left for
        // shift 2; a single worker who may take it is enough to avoid the warning.
        int32_t excludingShift2; // how many workers have NoTurno 2
        std::vector<Seen> expected;
    } cases[] = {
        { "the usual team", 2026, 4, 3, 6, 0, {} },
        { "a worker short of a rest day", 2026, 3, 3, 6, 0, { { CapacityBelowPlaces, 0, 0, 0 } } },
        { "without a day of rest", 2026, 3, 3, 400, 0, {} },
        { "nobody may work", 2026, 4, 3, 0, 0, { { CapacityBelowPlaces, 0, 0, 0 } } },
        { "more places than workers", 2026, 2, 3, 6, 0, { { PlacesAboveWorkers, 0, 0, 0 } } },
        { "a shift everyone refuses", 2026, 4, 3, 6, 4, { { ShiftExcludedForAll, 0, 0, 2 } } },
        { "a shift three refuse", 2026, 4, 3, 6, 3, {} },
        { "a year before the calendar", 1, 4, 3, 6, 0, { { UnusableConditions, 0, 0, 0 } } },
        { "a year after it", 10001, 4, 3, 6, 0, { { UnusableConditions, 0, 0, 0 } } },
        { "the last year it reaches", 10000, 4, 3, 6, 0, {} },
        { "more shifts than the planner keeps", 2026, 40, 13, 6, 0,
            { { UnusableConditions, 0, 0, 0 } } },
    };
    for (const auto& c : cases) {
        // The whole year is open and no cell is set, so usable conditions also bring an
        // Understaffed item for each shift of each day. Those are filtered out below.
        CheckConditions k = CheckConditions::wholeYear(c.year);
        k.workers = c.workers;
        k.shifts = c.shifts;
        k.maxConsecutive = c.maxConsecutive;
        RotaChecker checker(k);
        for (int32_t w = 1; w <= c.excludingShift2; ++w)
            checker.setExcludedShift(w, "2");
        std::vector<Seen> warnings;
        // Findings about the conditions carry day 0, whereas those about a place carry a real day.
        // This keeps the former, still in the order of the report.
        for (const Seen& s : seen(checker.check()))
            if (s.day == 0)
                warnings.push_back(s);
        EXPECT_EQ(warnings, c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------------------
// What the user reads

TEST(RotaCheckSentences, OneOfEachKind)
{
    const struct {
        CheckKind kind;
        // Receives both the conditions and the checker, since some findings come from conditions,
        // some from cells and some from both together. It runs before the conditions are handed to
        // the checker.
        std::function<void(CheckConditions&, RotaChecker&)> setUp;
        const char* text;
    } cases[] = {
        { Understaffed, [](CheckConditions& k, RotaChecker&) { k = window(14, 14); },
            "Turno 1, 14/01/2026: 0 lavoratori su 1 richiesti." },
        { Understaffed,
            [](CheckConditions& k, RotaChecker& c) {
                k = window(14, 14);
                // Must follow the assignment of window(), which replaces all of k and would undo a
                // change made earlier. One worker present also brings out the singular
                // "lavoratore".
                k.shifts = 1;
                k.perShift = 2;
                put(c, { { 1, 14, 14, "1" } });
            },
            "Turno 1, 14/01/2026: 1 lavoratore su 2 richiesti." },
        { Overstaffed,
            [](CheckConditions&, RotaChecker& c) {
                put(c, { { 1, 11, 11, "2" }, { 3, 11, 11, "2" } });
            },
            "Turno 2, 11/01/2026: 2 lavoratori, il massimo è 1." },
        { ExcludedShift,
            [](CheckConditions&, RotaChecker& c) {
                put(c, { { 2, 14, 14, "3" } });
                c.setExcludedShift(2, "3");
            },
            "Op2 lavora il turno 3 il 14/01/2026, escluso per lui (NoTurno)." },
        { ExcludedShift,
            [](CheckConditions&, RotaChecker& c) {
                put(c, { { 2, 14, 14, "3" } });
                c.setExcludedShift(2, "3");
                // Names go by position, starting with worker 1, so the second one belongs to
                // worker 2. The case before this one has the same cells without names and expects
                // "Op2".
                c.setWorkerNames({ "", "Bianchi" });
            },
            "Bianchi lavora il turno 3 il 14/01/2026, escluso per lui (NoTurno)." },
        { NoRestAfterLastShift,
            [](CheckConditions&, RotaChecker& c) {
                put(c, { { 1, 9, 9, "3" }, { 1, 10, 10, "1" } });
            },
            "Op1 lavora il turno 1 il 10/01/2026 dopo il turno 3 del giorno prima, senza riposo." },
        { TooManyDays,
            [](CheckConditions&, RotaChecker& c) {
                // The sentence counts the days before the one reported: day 7 comes after 6 worked
                // days, which already equal the maximum.
                put(c, { { 1, 1, 7, "2" } });
            },
            "Op1 lavora il 07/01/2026 dopo 6 giorni lavorati nei giorni precedenti (massimo 6 "
            "consecutivi)." },
        { SundayWork,
            [](CheckConditions& k, RotaChecker& c) {
                k.noSundayWork = true;
                put(c, { { 1, 4, 4, "2" } });
            },
            "Op1 lavora domenica 04/01/2026 (turno 2), ma la domenica non si lavora." },
        { NotAShift,
            [](CheckConditions&, RotaChecker& c) {
                put(c, { { 1, 10, 10, "5" } });
            },
            "Op1, 10/01/2026: 5 non è un turno (turni da 1 a 3), vale come assenza." },
        { NotAShift, [](CheckConditions&, RotaChecker& c) { c.setPreferredShift(4, "0"); },
            "Op4: TurnoPref 0 non è un turno (turni da 1 a 3), non viene considerato." },
        { ShortRest,
            [](CheckConditions&, RotaChecker& c) {
                put(c, { { 1, 8, 8, "3" }, { 1, 10, 10, "1" } });
            },
            "Op1 lavora il turno 1 il 10/01/2026 con un solo giorno libero dopo il turno 3." },
        { PlacesAboveWorkers,
            [](CheckConditions& k, RotaChecker&) {
                k = window(1, 365);
                k.workers = 2;
            },
            "Servono 3 lavoratori al giorno ma i lavoratori sono 2." },
        { CapacityBelowPlaces,
            [](CheckConditions& k, RotaChecker&) {
                k = window(1, 365);
                // 365 days less 52 rests are 313 days per worker, so 3 workers give the 939 in the
                // sentence, against 365 days times 3 places, or 1095.
                k.workers = 3;
            },
            "3 lavoratori coprono al più 939 posti con al massimo 6 giorni consecutivi: ne servono "
            "1095." },
        { ShiftExcludedForAll,
            [](CheckConditions& k, RotaChecker& c) {
                k = window(1, 365);
                for (int32_t w = 1; w <= 4; ++w)
                    c.setExcludedShift(w, "2");
            },
            "Turno 2: è il NoTurno di tutti i lavoratori, nessuno può coprirlo." },
        { UnusableConditions, [](CheckConditions& k, RotaChecker&) { k.year = 1; },
            "Anno 1: il calendario non lo gestisce, la rota non viene controllata." },
        { UnusableConditions, [](CheckConditions& k, RotaChecker&) { k.shifts = 13; },
            "13 turni: il calcolo ne gestisce al massimo 12, la rota non viene controllata." },
    };
    for (const auto& c : cases) {
        // Starts with no day open, so that in the cases about cells the wanted finding is the
        // first one. Cases that need required places open their own window in setUp.
        CheckConditions k = closedWindow();
        RotaChecker checker;
        c.setUp(k, checker);
        // Comes after setUp, which changes k. The cells, names and NoTurno values were given to a
        // checker with default conditions, so they must outlast this call.
        checker.setConditions(k);
        const CheckReport& r = checker.check();
        // A fatal check, because front() on an empty vector is undefined behaviour. It also ends
        // the whole test, so the cases after a failing one are not run.
        ASSERT_FALSE(r.items.empty()) << c.text;
        // Only the first finding is compared. An open window of a year brings many unfilled places
        // too, and the case still works because findings about the conditions come before those of
        // any day.
        EXPECT_EQ(r.items.front().kind, c.kind) << c.text;
        EXPECT_EQ(r.items.front().text, c.text);
        // Relies on the order of the enumerators: kinds declared before ShortRest are expected to
        // be problems, ShortRest and those after it warnings. A new kind has to be placed on the
        // right side of it.
        EXPECT_EQ(
            r.items.front().severity, c.kind < ShortRest ? Severity::Problem : Severity::Warning)
            << c.text;
    }
}

// ---------------------------------------------------------------------------------------
// Scorecard: days 1 to 4 (a Sunday last), 4 workers, 2 shifts of 1, runs of 2

TEST(RotaCheckScorecard, HandMadeRota)
{
    CheckConditions k = window(1, 4);
    k.shifts = 2;
    k.runLength = 2;
    RotaChecker c(k);
    put(c,
        {
            { 1, 1, 4, "1" }, // one run of 4
            { 2, 1, 2, "2" }, { 2, 3, 3, "ferie" }, { 2, 4, 4, "2" }, // runs of 2 and 1
            { 3, 3, 3, "1" }, // a run of 1, one worker too many
        }); // worker 4 has no row: he worked nothing
    c.setPreferredShift(1, "2");
    c.setPreferredShift(2, "2");
    c.setHandEntry(3, 3, true);
    c.setHandEntry(2, 3, true); // a mark typed by hand is a hand entry too
    c.setHandEntry(3, 1, true); // a cell left empty is not

    const CheckReport& r = c.check();
    // On day 3 shift 1 has workers 1 and 3 for one place, and shift 2 lost worker 2 to an absence.
    // Both items are of the same day, so they come in order of shift.
    EXPECT_EQ(seen(r), (std::vector<Seen> { { Overstaffed, 0, 3, 1 }, { Understaffed, 0, 3, 2 } }));
    const Scorecard& s = r.scorecard;
    EXPECT_EQ(s.requiredPlaces, 8);
    // Days 1, 2 and 4 fill both places. Day 3 fills one, as the second worker on shift 1 fills no
    // further place: 2 + 2 + 1 + 2 = 7 of 8, or 87.5 %.
    EXPECT_EQ(s.filledPlaces, 7);
    EXPECT_DOUBLE_EQ(s.coveragePercent, 87.5);
    // Days 4, 3, 1, 0.
    EXPECT_EQ(s.daysWorked.smallest, 0);
    EXPECT_EQ(s.daysWorked.spread, 4);
    EXPECT_DOUBLE_EQ(s.daysWorked.mean, 2);
    // The squared distances from the mean of 2 are 4, 1, 1 and 4. Their sum of 10 is divided by
    // all 4 workers, not by 3, which gives 2.5 under the root.
    EXPECT_DOUBLE_EQ(s.daysWorked.stdDev, std::sqrt(2.5));
    // Sunday is day 4, worked by workers 1 and 2 but not by 3 and 4, so the counts are 1, 1, 0 and
    // 0.
    EXPECT_EQ(s.sundaysWorked.spread, 1);
    ASSERT_EQ(s.perShift.size(), 2u);
    // Index 0 is shift 1, with 4, 0, 1 and 0 days per worker; index 1 is shift 2, with 0, 3, 0 and
    // 0. Workers without a row count as 0 here too.
    EXPECT_EQ(s.perShift[0].spread, 4);
    EXPECT_EQ(s.perShift[1].spread, 3);
    // Worker 1 never on his shift 2 in 4 days, worker 2 always in 3.
    EXPECT_EQ(s.daysWithPreference, 7);
    EXPECT_EQ(s.preferredDays, 3);
    EXPECT_EQ(s.runs, 4);
    // Each run adds how far its length is from runLength 2: the run of 4 adds 2, the run of 2
    // nothing, and the two single days 1 each. The absence of worker 2 on day 3 splits his days
    // into two runs.
    EXPECT_DOUBLE_EQ(s.meanRunDistance, (2 + 0 + 1 + 1) / 4.0);
    EXPECT_EQ(s.handEntries, 2);
}

// Rows a checker forgets, its own or another checker's, serve its next ones: nothing they
// held (cells, hand marks, NoTurno, TurnoPref) may show through.
TEST(RotaCheckScorecard, RowsUsedAgainStartEmpty)
{
    CheckConditions k = window(1, 4);
    k.shifts = 2;
    k.runLength = 2;
    // Chosen so that leftovers would show in summary. Its NoTurno 1 for worker 1 would turn his
    // new days 3 and 4 into findings, its TurnoPref for worker 2 would add days with a preference,
    // and its hand marks would raise handEntries above 1.
    auto fillOld = [](RotaChecker& c) {
        put(c, { { 1, 1, 4, "2" }, { 2, 1, 4, "ferie" }, { 3, 1, 4, "2" } });
        c.setExcludedShift(1, "1");
        c.setPreferredShift(2, "2");
        c.setHandEntry(2, 2, true);
        c.setHandEntry(1, 1, true);
    };
    // Rows come out of order, so they are not all added at the end.
    auto fillNew = [](RotaChecker& c) {
        put(c, { { 3, 1, 2, "2" }, { 1, 3, 4, "1" }, { 2, 2, 2, "2" } });
        c.setHandEntry(3, 1, true);
    };
    // Builds the result from copies, so it stays valid when the checker is cleared or checked
    // again, and two reports can be compared in one step.
    auto summary = [](const CheckReport& r) {
        const Scorecard& s = r.scorecard;
        return std::make_tuple(seen(r), s.heldCells, s.handEntries, s.daysWorked.spread,
            s.daysWithPreference, s.preferredDays, s.runs, s.filledPlaces);
    };
    // A checker that never held other rows gives the yardstick for the three ways of reuse below.
    RotaChecker fresh(k);
    fillNew(fresh);
    const auto expected = summary(fresh.check());

    RotaChecker same(k);
    fillOld(same);
    same.check();
    // The conditions are not set again after this, so the match with the new checker also needs
    // clear() to forget the rows while keeping the conditions.
    same.clear();
    fillNew(same);
    EXPECT_EQ(summary(same.check()), expected);

    RotaChecker old(k), recycled(k), spare(k);
    fillOld(old);
    old.check();
    // Takes the rows straight from a checker that still holds them, without a clear() first. The
    // old one has to end up as blank as a newly built checker, which is compared below.
    recycled.recycleRowsOf(old);
    fillNew(recycled);
    EXPECT_EQ(summary(recycled.check()), expected);
    EXPECT_EQ(summary(old.check()), summary(RotaChecker(k).check())); // forgot its rows

    recycled.clear();
    // The other way of passing rows on: recycled has already let go of them through clear(), and
    // spare takes over what was set aside.
    spare.takeSpareRowsOf(recycled);
    fillNew(spare);
    EXPECT_EQ(summary(spare.check()), expected);
}

// A row of small numbers told at once is the same row told a cell at a time; the codes
// that are no number leave what their day held.
TEST(RotaCheckScorecard, RowOfNumbersAsCellByCell)
{
    CheckConditions k = window(1, 6);
    k.shifts = 3;
    k.runLength = 2;
    // A code above 0 means the number one less, so 2 is shift 1 and 1 is the number 0. Code 0 and
    // negative codes write nothing. The first code belongs to day 1.
    const std::vector<int8_t> codes { 2, 2, 0, -1, 4, 1, 100 }; // 1, 1, none, kept, 3, 0, 99
    RotaChecker byRow(k), byCell(k);
    // Day 4 gets its mark before the row is told, because the code -1 on that day has to leave it
    // standing. The loop goes over pointers so that both checkers themselves are changed.
    for (RotaChecker* c : { &byRow, &byCell })
        c->setCell(1, 4, "ferie");
    byRow.setNumbers(1, codes);
    // The same row by hand: codes that are no number are skipped, and the others are lowered by
    // one before they go to setNumber.
    for (int32_t d = 1; d <= 7; ++d)
        if (codes[size_t(d - 1)] > 0)
            byCell.setNumber(1, d, codes[size_t(d - 1)] - 1);
    byRow.setNumbers(0, codes); // no worker 0: nothing happens
    const CheckReport& a = byRow.check();
    const CheckReport& b = byCell.check();
    EXPECT_EQ(seen(a), seen(b));
    // Days 1, 2, 5, 6 and 7 hold numbers and day 4 its mark, which makes 6; day 3 stays empty. The
    // fixed figure is needed, since both ways could agree and still be wrong.
    EXPECT_EQ(a.scorecard.heldCells, 6);
    EXPECT_EQ(a.scorecard.heldCells, b.scorecard.heldCells);
    EXPECT_EQ(a.scorecard.runs, b.scorecard.runs);
}

TEST(RotaCheckScorecard, SundaysOffDoNotBreakARun)
{
    CheckConditions k = closedWindow();
    k.noSundayWork = true;
    k.runLength = 6;
    RotaChecker c(k);
    put(c, { { 1, 1, 3, "2" }, { 1, 5, 7, "2" } }); // Sunday 4 between
    // The Sunday off joins days 1 to 3 and 5 to 7 into one run of 6, the wanted length. Counted
    // apart they would be two runs, each 3 days from it. The window is closed, so runs are counted
    // outside it too.
    EXPECT_EQ(c.check().scorecard.runs, 1);
    EXPECT_EQ(c.check().scorecard.meanRunDistance, 0);
}

// ---------------------------------------------------------------------------------------
// Any input

TEST(RotaCheckInput, NothingBreaksIt)
{
    const int32_t big = INT32_MAX, small = INT32_MIN;
    const double inf = std::numeric_limits<double>::infinity();
    // Extreme values, mostly one or two per row, so that a failure points at the limit that caused
    // it. The test has no expected findings, just rules that a report must keep for whatever it is
    // given.
    const struct {
        int32_t year, workers, shifts, perShift, runLength, maxConsecutive, days;
        double from, to; // days of the year
        bool noSunday;
    } cases[] = {
        { 2026, 4, 3, 1, 5, 6, -1, 1, 365, false },
        { 2024, 0, 3, 1, 5, 6, -1, 1, 366, true },
        { 2024, -5, -3, -1, -5, -6, 0, 1, 366, true },
        { 2024, big, 3, 1, 5, 6, 400, 1, 366, true },
        { 2024, 4, 0, 1, 5, 6, small, 1, 366, false },
        { 2024, 4, 12, big, big, big, -1, -inf, inf, true },
        { 2024, 4, big, big, small, small, -1, 1, 366, true },
        { 2023, 4, 3, 1, 5, small, -1, 1, 365, true },
        { 2023, 4, 3, 1, 5, -1, -1, 1, 365, true },
        { small, 4, 3, 1, 5, 6, -1, 1, 365, true },
        { big, 4, 3, 1, 5, 6, -1, 1, 365, true },
        { 2, 4, 3, 1, 5, 6, -1, 1, 365, true },
        { 10000, 4, 3, 1, 5, 6, -1, -400, 800, true },
        { 2026, 4, 3, 1, 5, 6, -1, std::nan(""), std::nan(""), false },
    };
    // Covers the edges of reading a number: 2147483648 is one above the largest int32_t, twenty
    // nines do not fit in 64 bits either, and others are a lone sign, bytes that are not UTF-8 and
    // a digit with a line break after it.
    const char* texts[] = { "1", "2", "3", "12", "13", "0", "-0", "-2147483648", "2147483647",
        "2147483648", "99999999999999999999", "-", "", "x", "\xff\xfe", "1\n" };
    for (const auto& c : cases) {
        CheckConditions k;
        k.year = c.year;
        k.workers = c.workers;
        k.shifts = c.shifts;
        k.perShift = c.perShift;
        k.runLength = c.runLength;
        k.maxConsecutive = c.maxConsecutive;
        k.noSundayWork = c.noSunday;
        k.windowFrom = 46022 + c.from; // 31 December 2025 plus days
        k.windowTo = 46022 + c.to;
        RotaChecker checker(k);
        checker.setDaysSupplied(c.days);
        // One name is a single byte that is not valid UTF-8 and another has 300 characters, so the
        // sentences are built from awkward names as well.
        checker.setWorkerNames({ "", "\xe8", std::string(300, 'n') });
        for (int32_t w : { small, -1, 0, 1, 2, 3, 7, big })
            for (int32_t d : { small, -1, 0, 1, 2, 3, 4, 5, 59, 60, 365, 366, 367, big }) {
                // The sum is taken unsigned, because adding two INT32_MAX as signed numbers would
                // overflow, which is undefined. Worker 1 on day 3 gets index 4 of 16, the text
                // "13".
                checker.setCell(w, d, texts[(unsigned(w) + unsigned(d)) % std::size(texts)]);
                checker.setHandEntry(w, d, true);
            }
        checker.setCell(2, 100, std::string(1000, '0') + "1"); // the planner reads 255 zeros
        for (int32_t w : { small, 0, 1, 2, big }) {
            checker.setExcludedShift(w, texts[unsigned(w) % std::size(texts)]);
            // One step further along the list than NoTurno, so that a worker's two settings
            // differ: worker 1 has "2" as NoTurno and "3" as TurnoPref.
            checker.setPreferredShift(w, texts[(unsigned(w) + 1u) % std::size(texts)]);
        }
        const CheckReport& r = checker.check();
        const int32_t total = std::accumulate(r.countByKind.begin(), r.countByKind.end(), 0);
        // The counters and the list have to agree: each item is counted under one kind, and as
        // either a problem or a warning.
        EXPECT_EQ(total, int32_t(r.items.size()));
        EXPECT_EQ(r.problems + r.warnings, total);
        for (const CheckItem& i : r.items) {
            EXPECT_FALSE(i.text.empty());
            // Items may be used to find a cell, so their positions have to stay in range even when
            // the input does not. 0 means no day, shift or worker. With a negative team size the
            // upper limit becomes 0, so no item may name a worker.
            EXPECT_TRUE(i.day >= 0 && i.day <= 366 && i.shift >= 0 && i.shift <= 12 && i.worker >= 0
                && i.worker <= std::max(c.workers, 0))
                << i.text;
        }
    }
}

TEST(RotaCheckInput, OneCallFromPlainVectors)
{
    RotaInput in;
    // Outer index 0 is worker 1 and inner index 0 is day 1. The rows differ in length on purpose,
    // down to an empty one; days missing at the end hold nothing.
    in.rows = { { "1", "1", "" }, { "1" }, {}, { "3", "", "5" } };
    in.excludedShifts = { "2", "1" };
    // Only the fourth entry matters: worker 4 prefers 7, which is no shift, and that gives the
    // NotAShift item with day 0. The other lists are shorter than the team, which has to be
    // accepted.
    in.preferredShifts = { "", "", "", "7" };
    in.handEntries = { {}, { true } };
    in.daysSupplied = 3;
    const CheckReport r = checkRota(window(1, 1), in);
    // Day 0 comes first, then day by day. Within day 1 the findings about shifts come before those
    // about workers: shift 1 has two workers, shift 2 nobody, and worker 2 is on his NoTurno.
    EXPECT_EQ(seen(r),
        (std::vector<Seen> { { NotAShift, 4, 0, 0 }, { Overstaffed, 0, 1, 1 },
            { Understaffed, 0, 1, 2 }, { ExcludedShift, 2, 1, 1 }, { NotAShift, 4, 3, 0 } }));
    EXPECT_EQ(r.scorecard.handEntries, 1);
}

// ---------------------------------------------------------------------------------------
// Fairness: days 1 to 28 of 2026 (Sundays 4, 11, 18, 25), 3 workers, places left open

namespace {

// Collects the sentences of the Imbalance items in report order and leaves out the unfilled places
// of the open window. The severity is checked on the way, so that tests using it need not do so.
std::vector<std::string> imbalances(const CheckReport& r)
{
    std::vector<std::string> v;
    for (const CheckItem& i : r.items)
        if (i.kind == Imbalance) {
            EXPECT_EQ(i.severity, Severity::Warning) << i.text;
            v.push_back(i.text);
        }
    return v;
}

} // namespace

TEST(RotaCheckFairness, AtTheBoundAndAtTheTolerance)
{
    const struct {
        const char* name;
        std::vector<Cells> cells;
        std::vector<std::string> expected;
        // First a number of days, then a percentage of the mean, of which the larger applies. With
        // a mean of 10, { 2, 30 } allows 3 days. The distance is measured from the share rounded
        // down or up: 31 days over 3 give 10 or 11, so 8 to 13 is accepted.
        FairnessTolerance tolerance = { 2, 0 };
        // With a single shift the days on it are the same as the days worked, and an imbalance is
        // then expected once, not a second time for the shift.
        int32_t shifts = 1;
        // A worker who may not take a shift is left out of its share. The 12 days of shift 3 split
        // over two workers are 6 each, which is fair; over three they are 4 each, and a worker
        // with none is 4 off.
        const char* excluded3 = ""; // worker 3's NoTurno
        // 0 when the days divide evenly among the workers, 1 when they do not: 30 over 3 can be
        // equal, 31 cannot.
        int64_t bestDays = 0; // the scorecard's best possible spread of days worked
    } cases[] = {
        { .name = "30 days over 3: 2 off the share of 10 is within the tolerance",
            .cells = { { 1, 1, 12, "1" }, { 2, 1, 10, "1" }, { 3, 1, 8, "1" } },
            .expected = {} },
        { .name = "30 days over 3: 3 off is beyond it",
            .cells = { { 1, 1, 13, "1" }, { 2, 1, 10, "1" }, { 3, 1, 7, "1" } },
            .expected = { "Op1: 13 giorni lavorati, la media è 10",
                "Op3: 7 giorni lavorati, la media è 10" } },
        // Measured from the mean of 10.3, 13 would be more than 2 off.
        { .name = "31 days over 3: the share is 10 or 11, so 13 and 8 are within",
            .cells = { { 1, 1, 13, "1" }, { 2, 1, 10, "1" }, { 3, 1, 8, "1" } },
            .expected = {},
            .bestDays = 1 },
        { .name = "31 days over 3: 14 and 7 are beyond",
            .cells = { { 1, 1, 14, "1" }, { 2, 1, 10, "1" }, { 3, 1, 7, "1" } },
            .expected
            = { "Op1: 14 giorni lavorati, la media è 10", "Op3: 7 giorni lavorati, la media è 10" },
            .bestDays = 1 },
        { .name = "no tolerance: one day more is the bound of an uneven total",
            .cells = { { 1, 1, 11, "1" }, { 2, 1, 10, "1" }, { 3, 1, 10, "1" } },
            .expected = {},
            .tolerance = { 0, 0 },
            .bestDays = 1 },
        { .name = "no tolerance: an even total has no bound",
            .cells = { { 1, 1, 11, "1" }, { 2, 1, 10, "1" }, { 3, 1, 9, "1" } },
            .expected
            = { "Op1: 11 giorni lavorati, la media è 10", "Op3: 9 giorni lavorati, la media è 10" },
            .tolerance = { 0, 0 } },
        { .name = "30 % of the mean is larger than the days",
            .cells = { { 1, 1, 13, "1" }, { 2, 1, 10, "1" }, { 3, 1, 7, "1" } },
            .expected = {},
            .tolerance = { 2, 30 } },
        { .name = "a worker without a row worked nothing",
            .cells = { { 1, 1, 10, "1" }, { 2, 1, 10, "1" } },
            .expected = { "Op1: 10 giorni lavorati, la media è 7",
                "Op2: 10 giorni lavorati, la media è 7", "Op3: 0 giorni lavorati, la media è 7" },
            .bestDays = 1 },
        // 4 Sundays over 3: a share of 1 or 2.
        { .name = "Sundays",
            .cells = { { 1, 1, 2, "1" }, { 1, 4, 4, "1" }, { 1, 11, 11, "1" }, { 1, 18, 18, "1" },
                { 1, 25, 25, "1" }, { 2, 1, 3, "1" }, { 2, 5, 7, "1" }, { 3, 8, 10, "1" },
                { 3, 12, 14, "1" } },
            .expected = { "Op1: 4 domeniche lavorate, la media è 1",
                "Op2: 0 domeniche lavorate, la media è 1",
                "Op3: 0 domeniche lavorate, la media è 1" },
            .tolerance = { 0, 0 } },
        // 14 days each: shifts 1 and 2 share 15 days over 3 (5 each), shift 3 12 days.
        { .name = "shift 3 is worker 3's NoTurno: the others share it",
            .cells = { { 1, 1, 4, "1" }, { 1, 5, 8, "2" }, { 1, 9, 14, "3" }, { 2, 1, 4, "1" },
                { 2, 5, 8, "2" }, { 2, 9, 14, "3" }, { 3, 1, 7, "1" }, { 3, 8, 14, "2" } },
            .expected = {},
            .shifts = 3,
            .excluded3 = "3" },
        { .name = "the same rota when all three could take shift 3",
            .cells = { { 1, 1, 4, "1" }, { 1, 5, 8, "2" }, { 1, 9, 14, "3" }, { 2, 1, 4, "1" },
                { 2, 5, 8, "2" }, { 2, 9, 14, "3" }, { 3, 1, 7, "1" }, { 3, 8, 14, "2" } },
            .expected = { "Op3: 0 giorni sul turno 3, la media è 4" },
            .shifts = 3 },
    };
    for (const auto& c : cases) {
        CheckConditions k = window(1, 28);
        // The expected shares divide by 3, so the team is reduced here; a fourth worker without
        // cells would count with 0 days and shift each mean.
        k.workers = 3;
        k.shifts = c.shifts;
        RotaChecker checker(k);
        checker.setTolerance(c.tolerance);
        put(checker, c.cells);
        checker.setExcludedShift(3, c.excluded3);
        const CheckReport& r = checker.check();
        // The mean in the sentences is rounded to the nearest whole number: 31 / 3 is told as 10
        // and 20 / 3 as 7.
        EXPECT_EQ(imbalances(r), c.expected) << c.name;
        EXPECT_EQ(r.scorecard.daysWorked.best, c.bestDays) << c.name;
    }
}

TEST(RotaCheckFairness, FindingsPointAtTheCount)
{
    CheckConditions k = window(1, 28);
    k.workers = 3;
    RotaChecker checker(k);
    checker.setWorkerNames({ "", "", "Verdi" });
    put(checker, { { 1, 1, 20, "2" }, { 2, 1, 13, "2" }, { 3, 1, 13, "3" } });
    const CheckReport& r = checker.check();
    // Keeps shift and the sundays flag as well as the text, because they tell which count a
    // finding is about: shift 0 is the total of days, another number the days on that shift.
    std::vector<std::tuple<int32_t, int32_t, bool, std::string>> found;
    for (const CheckItem& i : r.items)
        if (i.kind == Imbalance)
            found.emplace_back(i.worker, i.shift, i.sundays, i.text);
    // 46 days over 3: a share of 15 or 16. Shift 2's 33 days a share of 11, shift 3's 13 one
    // of 4 or 5, so that nobody on it is 4 off too. Sundays 3, 2, 2 are fair.
    const std::vector<std::tuple<int32_t, int32_t, bool, std::string>> expected = {
        { 1, 0, false, "Op1: 20 giorni lavorati, la media è 15" },
        { 1, 2, false, "Op1: 20 giorni sul turno 2, la media è 11" },
        { 1, 3, false, "Op1: 0 giorni sul turno 3, la media è 4" },
        { 2, 3, false, "Op2: 0 giorni sul turno 3, la media è 4" },
        { 3, 2, false, "Verdi: 0 giorni sul turno 2, la media è 11" },
        { 3, 3, false, "Verdi: 13 giorni sul turno 3, la media è 4" },
    };
    EXPECT_EQ(found, expected);
    // Conditions first (3 workers cannot rest enough), then the imbalances, then day by day.
    ASSERT_GT(r.items.size(), 8u);
    // In 28 days with at most 6 in a row a worker can do 24, so three cover 72 of the 84 places.
    EXPECT_EQ(r.items[0].kind, CapacityBelowPlaces);
    // The six imbalances listed above fill places 1 to 6, in order of worker and then of shift,
    // with a worker's total before his single shifts.
    for (std::size_t i = 1; i <= 6; ++i)
        EXPECT_EQ(r.items[i].kind, Imbalance);
    EXPECT_GT(r.items[7].day, 0);
    // Shift 2 was worked 20, 13 and 0 days. Its 33 days could be split evenly, 11 each, so the
    // best possible spread is 0.
    EXPECT_EQ(r.scorecard.perShift[1].spread, 20);
    EXPECT_EQ(r.scorecard.perShift[1].best, 0);
}

TEST(RotaCheckFairness, NothingToShareOutsideTheWindow)
{
    RotaChecker checker(closedWindow());
    // Leaves no slack, so worker 1's 20 days against nobody else's would be reported if days
    // outside the window were weighed.
    checker.setTolerance({ 0, 0 });
    put(checker, { { 1, 1, 20, "2" } });
    EXPECT_EQ(imbalances(checker.check()), std::vector<std::string> {});
}

// ---------------------------------------------------------------------------------------
// Places: counted one by one, not one per shift and day

TEST(RotaCheckPlaces, UncoveredPlacesAndABlankRota)
{
    CheckConditions k = CheckConditions::wholeYear(2026);
    k.workers = 6;
    // Two places per shift make the two counts differ: 365 days with 3 shifts are 1095 shifts to
    // fill but 2190 places.
    k.perShift = 2;
    for (const bool judgeBlank : { true, false }) {
        // Built inside the loop, because the cells written further down would keep the second
        // round from starting blank.
        RotaChecker c(k);
        c.setJudgeBlankRota(judgeBlank);
        const CheckReport& blank = c.check();
        EXPECT_TRUE(blank.blank);
        // When a blank rota is not to be judged, neither the items nor the uncovered places are
        // counted, though the rota is still marked as blank.
        EXPECT_EQ(blank.count(Understaffed), judgeBlank ? 1095 : 0);
        EXPECT_EQ(blank.scorecard.uncoveredPlaces, judgeBlank ? 2190 : 0);

        // A single cell, even a mark, makes the rota one to judge.
        put(c, { { 1, 10, 10, "1" }, { 2, 11, 11, "ferie" } });
        const CheckReport& r = c.check();
        EXPECT_FALSE(r.blank);
        // Worker 1 fills one of the two places of shift 1 on day 10. That shift still lacks
        // someone and stays an item, so this count does not move, while the uncovered places drop
        // from 2190 to 2189. The absence fills nothing.
        EXPECT_EQ(r.count(Understaffed), 1095);
        EXPECT_EQ(r.scorecard.requiredPlaces, 2190);
        EXPECT_EQ(r.scorecard.uncoveredPlaces, 2189);
        EXPECT_EQ(
            r.scorecard.uncoveredPlaces, r.scorecard.requiredPlaces - r.scorecard.filledPlaces);
    }
}
