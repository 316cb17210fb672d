#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CheckTest.h"
#include "Festivi.h"
#include "PlannerRota.h"

using enum CheckKind;

// Rotas the real planner computed, checked against the planner's own rules.

TEST(ComputedRota, UsualConditionsBreakNoRule)
{
    for (int32_t year : { 2024, 2025, 2026 })
        for (int32_t workers : { 4, 10, 30 }) {
            TurniAperti t(year, workers);
            ASSERT_TRUE(t.Calcola());
            RotaChecker c;
            load(c, t);
            const CheckReport& r = c.check();
            const std::string name = std::to_string(year) + ", " + std::to_string(workers);
            EXPECT_EQ(r.problems, 0) << name << ": " << r.items.front().text;
            EXPECT_EQ(r.scorecard.coveragePercent, 100) << name;
        }
}

TEST(ComputedRota, ShiftExcludedForOneWorkerOfFourLeavesGaps)
{
    for (int32_t year : { 2024, 2025, 2026 }) {
        TurniAperti t(year, 4);
        t.SetNoTurno(1, 3);
        ASSERT_TRUE(t.Calcola());

        // The gaps read straight from the planner's cells.
        std::vector<Seen> gaps;
        for (int32_t d = 1; d <= GiorniDellAnno(year); ++d)
            for (int32_t s = 1; s <= 3; ++s) {
                int32_t on = 0;
                for (int32_t w = 1; w <= 4; ++w)
                    on += t.GetRisultato(w, d) == std::to_string(s);
                if (on == 0)
                    gaps.push_back({ Understaffed, 0, d, s });
            }
        EXPECT_EQ(gaps.size(), 21u) << year;

        RotaChecker c;
        load(c, t);
        const CheckReport& r = c.check();
        std::vector<Seen> problems;
        for (const CheckItem& i : r.items)
            if (i.severity == Severity::Problem)
                problems.push_back({ i.kind, i.worker, i.day, i.shift });
        EXPECT_EQ(problems, gaps) << year;
    }
}

TEST(ComputedRota, ScorecardShowsEachWorkerKeptOnOneShift)
{
    TurniAperti t(2026, 6);
    ASSERT_TRUE(t.Calcola());
    RotaChecker c;
    load(c, t);
    const CheckReport& r = c.check();
    const Scorecard& s = r.scorecard;
    EXPECT_LE(s.daysWorked.spread, 10); // fair in days...
    ASSERT_EQ(s.perShift.size(), 3u);
    for (const WorkerSpread& shift : s.perShift) { // ...but not in shifts
        EXPECT_GE(shift.spread, 150);
        EXPECT_EQ(shift.best, 1); // 365 days over 6
    }
    // Which the check says of every worker and shift: 365 days over 6 is a mean of 61.
    int32_t shiftImbalances = 0;
    for (const CheckItem& i : r.items)
        if (i.kind == Imbalance && i.shift > 0) {
            ++shiftImbalances;
            const std::string tail
                = " giorni sul turno " + std::to_string(i.shift) + ", la media è 61";
            EXPECT_TRUE(i.text.ends_with(tail)) << i.text;
        }
    EXPECT_EQ(shiftImbalances, 6 * 3);
    EXPECT_EQ(r.problems, 0);
}

namespace {

struct Random {
    std::mt19937 rnd;
    explicit Random(unsigned seed)
        : rnd(seed)
    {
    }
    int32_t between(int32_t a, int32_t b)
    {
        return std::uniform_int_distribution<int32_t>(a, b)(rnd);
    }
};

} // namespace

// A team large enough for every place: whatever the window, Sundays and rest, the planner
// fills exactly the days the checker requires, and breaks no rule in doing so. Fair it need
// not be: it often keeps each worker on one shift, which the check calls an imbalance.
TEST(ComputedRota, LargeTeamsUnderRandomConditions)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Random r(seed);
        const int32_t year = 2020 + r.between(0, 8);
        const int32_t shifts = r.between(1, 5), perShift = r.between(1, 3);
        TurniAperti t(year, 3 * shifts * perShift + r.between(0, 5));
        t.SetNumTurni(shifts);
        t.SetLavPerTurno(perShift);
        t.SetRipTurni(r.between(1, 8));
        t.SetTipoScacchiera(r.between(-3, 3));
        t.SetMaxGGCons(r.between(1, 8));
        t.SetNoLavDomenica(r.between(0, 1));
        if (r.between(0, 1)) {
            t.SetDataDa(DataDelGiorno(year, r.between(1, 60)) + 0.5 * r.between(0, 1));
            t.SetDataA(DataDelGiorno(year, r.between(200, 365)) + 0.5 * r.between(0, 1));
        }
        t.Inizializza();
        ASSERT_TRUE(t.Calcola());
        RotaChecker c;
        load(c, t);
        const CheckReport& rep = c.check();
        const CheckItem* other = nullptr;
        for (const CheckItem& i : rep.items)
            if (!other && i.kind != Imbalance)
                other = &i;
        EXPECT_EQ(other, nullptr) << "seed " << seed << ": " << other->text;
    }
}

// The rest count on random rows, day by day against the planner's.
TEST(ComputedRota, RestCountIsThePlanners)
{
    const char* texts[] = { "", "", "1", "2", "3", "3", "01", "9", "0", "-1", "x" };
    for (unsigned seed = 1; seed <= 200; ++seed) {
        Random r(seed);
        const int32_t year = 2020 + r.between(0, 8);
        TurniAperti t(year, 1);
        t.SetMaxGGCons(r.between(-1, 8));
        t.SetNoLavDomenica(r.between(0, 1));
        const int32_t days = GiorniDellAnno(year);
        for (int32_t d = 1; d <= days; ++d)
            t.SetRisultato(1, d, texts[r.between(0, std::size(texts) - 1)]);
        RotaChecker c;
        load(c, t);

        std::vector<int32_t> planner, checker;
        for (int32_t d = 1; d <= days; ++d) {
            int32_t s = 0;
            if (ProvaStrToInt(t.GetRisultato(1, d), s) && s >= 1 && s <= 3
                && t.GiorniLavoratiPrecedenti(1, d) >= t.GetMaxGGCons())
                planner.push_back(d);
        }
        for (const CheckItem& i : c.check().items)
            if (i.kind == TooManyDays)
                checker.push_back(i.day);
        EXPECT_EQ(checker, planner) << "seed " << seed;
    }
}

// After any edits the checker reports what a fresh one reports on the same cells.
TEST(ComputedRota, EditsAgreeWithAFreshCheck)
{
    TurniAperti t(2026, 4);
    ASSERT_TRUE(t.Calcola());
    RotaChecker edited;
    load(edited, t);
    edited.check();
    Random r(3);
    const char* texts[] = { "", "1", "2", "3", "ferie", "7", "03" };
    for (int32_t n = 0; n < 60; ++n) {
        const int32_t w = r.between(1, 4), d = r.between(1, 365);
        const char* text = texts[r.between(0, std::size(texts) - 1)];
        t.SetRisultato(w, d, text);
        edited.setCell(w, d, text);
        if (n % 10 == 0) {
            t.SetNoTurno(w, r.between(0, 3));
            edited.setExcludedShift(w, t.GetNoTurno(w) ? std::to_string(t.GetNoTurno(w)) : "");
        }
        RotaChecker fresh;
        load(fresh, t);
        const CheckReport& a = edited.check();
        const CheckReport& b = fresh.check();
        ASSERT_EQ(seen(a), seen(b)) << "edit " << n;
        ASSERT_EQ(
            a.items.empty() ? "" : a.items.back().text, b.items.empty() ? "" : b.items.back().text);
    }
}

// Holidays the planner took for Sundays are Sundays to the check too: the rota breaks no
// rule, while a check that does not know leaves every holiday's places empty.
TEST(ComputedRota, HolidaysAsSundaysAgreeWithThePlanner)
{
    for (int32_t year : { 2024, 2026 }) {
        const std::vector<int32_t> holidays = GiorniFestivi(year, { { 29, 6 } });
        TurniAperti t(year, 6);
        t.SetNoLavDomenica(true);
        t.SetGiorniComeDomenica(holidays);
        ASSERT_TRUE(t.Calcola());
        RotaChecker c;
        load(c, t, holidays);
        const CheckReport& r = c.check();
        EXPECT_EQ(r.problems, 0) << year << ": " << r.items.front().text;
        EXPECT_EQ(r.scorecard.coveragePercent, 100) << year;

        // Three places on each holiday that is not a Sunday already.
        const std::vector<bool> sunday = GiorniDomenica(year, GiorniDellAnno(year) + 1);
        int32_t weekdays = 0;
        for (int32_t d : holidays)
            weekdays += !sunday[size_t(d)];
        RotaChecker unaware;
        load(unaware, t);
        EXPECT_EQ(unaware.check().countByKind[size_t(Understaffed)], 3 * weekdays) << year;

        // Work typed on a holiday is work on a Sunday off.
        t.SetRisultato(1, holidays[2], "1");
        RotaChecker typed;
        load(typed, t, holidays);
        ASSERT_EQ(typed.check().countByKind[size_t(SundayWork)], 1) << year;
        for (const CheckItem& i : typed.report().items)
            if (i.kind == SundayWork)
                EXPECT_NE(i.text.find(" lavora il festivo "), std::string::npos) << i.text;
    }
}

// The rest count stretched over holidays off is the planner's, day for day.
TEST(ComputedRota, RestCountOverHolidaysIsThePlanners)
{
    const char* texts[] = { "", "", "1", "2", "3", "3", "9", "x" };
    for (unsigned seed = 1; seed <= 100; ++seed) {
        Random r(seed);
        const int32_t year = 2020 + r.between(0, 8);
        const std::vector<int32_t> holidays = GiorniFestivi(year, { { 29, 2 }, { 30, 12 } });
        TurniAperti t(year, 1);
        t.SetMaxGGCons(r.between(1, 8));
        t.SetNoLavDomenica(true);
        t.SetGiorniComeDomenica(holidays);
        const int32_t days = GiorniDellAnno(year);
        for (int32_t d = 1; d <= days; ++d)
            t.SetRisultato(1, d, texts[r.between(0, std::size(texts) - 1)]);
        RotaChecker c;
        load(c, t, holidays);

        std::vector<int32_t> planner, checker;
        for (int32_t d = 1; d <= days; ++d) {
            int32_t s = 0;
            if (ProvaStrToInt(t.GetRisultato(1, d), s) && s >= 1 && s <= 3
                && t.GiorniLavoratiPrecedenti(1, d) >= t.GetMaxGGCons())
                planner.push_back(d);
        }
        for (const CheckItem& i : c.check().items)
            if (i.kind == TooManyDays)
                checker.push_back(i.day);
        EXPECT_EQ(checker, planner) << "seed " << seed;
    }
}
