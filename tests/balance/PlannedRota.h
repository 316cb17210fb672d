/*
 * Runs the real planner on a described set of conditions and passes its rota to a RotaBalancer, so
 * tests start from cells the planner computed. plan turns a PlanCase into a PlannedRota, and load
 * then copies cells, conditions and per-worker shifts from it into the balancer, so plan comes
 * first. The hand entries and the Sunday days travel beside the planner, because TTurni offers no
 * getter for either.
 */
#pragma once

#include <atomic>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RotaBalancer.h"
#include "TTurniUnit.h"

// One set of conditions for the real planner, with the cells typed in before computing.
struct PlanCase {
    std::string name;
    int32_t year = 2026;
    int32_t workers = 4;
    int32_t shifts = 3;
    int32_t perShift = 1;
    int32_t runLength = 5;
    int32_t staggering = -1;
    int32_t maxConsecutive = 6;
    bool noSundayWork = false;
    std::vector<int32_t> sundayDays; // holidays taken for Sundays
    int32_t fromMonth = 1, fromDay = 1, toMonth = 12, toDay = 31;
    std::vector<std::pair<int32_t, int32_t>> excluded; // worker, shift
    std::vector<std::pair<int32_t, int32_t>> preferred;
    struct Typed {
        // Both ends are included: { 2, 30, 45, "F" } marks 16 days.
        int32_t worker, from, to;
        std::string text;
    };
    std::vector<Typed> typed;
};

// The planner's rota of a case, and which cells were typed by hand.
struct PlannedRota {
    TTurni planner;
    std::set<std::pair<int32_t, int32_t>> handEntries;
    std::vector<int32_t> sundayDays;
};

// Needs a fresh p, since handEntries is added to and never cleared. Typed cells go in before
// Calcola, which has to find them there.
inline void plan(const PlanCase& c, PlannedRota& p)
{
    TTurni& t = p.planner;
    t.SetAnno(c.year);
    t.SetLavoratori(c.workers);
    t.SetNumTurni(c.shifts);
    t.SetLavPerTurno(c.perShift);
    t.SetRipTurni(c.runLength);
    t.SetTipoScacchiera(c.staggering);
    t.SetMaxGGCons(c.maxConsecutive);
    t.SetNoLavDomenica(c.noSundayWork);
    t.SetGiorniComeDomenica(c.sundayDays);
    p.sundayDays = c.sundayDays;
    t.SetDataDa(CodificaData(c.year, c.fromMonth, c.fromDay));
    t.SetDataA(CodificaData(c.year, c.toMonth, c.toDay));
    t.Inizializza();
    for (const auto& [w, s] : c.excluded)
        t.SetNoTurno(w, s);
    for (const auto& [w, s] : c.preferred)
        t.SetTurnoPref(w, s);
    for (const PlanCase::Typed& e : c.typed)
        for (int32_t d = e.from; d <= e.to; ++d) {
            t.SetRisultato(e.worker, d, e.text);
            p.handEntries.insert({ e.worker, d });
        }
    t.Calcola();
}

// Leaves sundayDays at its default, since the planner cannot be asked for it; load fills it in.
inline BalanceConditions balanceConditionsOf(const TTurni& t)
{
    BalanceConditions k;
    k.year = t.GetAnno();
    k.workers = t.GetLavoratori();
    k.shifts = t.GetNumTurni();
    k.perShift = t.GetLavPerTurno();
    k.runLength = t.GetRipTurni();
    k.maxConsecutive = t.GetMaxGGCons();
    k.noSundayWork = t.GetNoLavDomenica();
    k.windowFrom = t.GetDataDa();
    k.windowTo = t.GetDataA();
    return k;
}

inline void load(RotaBalancer& b, const PlannedRota& p)
{
    const TTurni& t = p.planner;
    BalanceConditions k = balanceConditionsOf(t);
    k.sundayDays = p.sundayDays;
    b.setConditions(k);
    for (int32_t w = 1; w <= t.GetLavoratori(); ++w) {
        // Days run from 1 to 365 or 366; the planner's day 0 is not copied.
        for (int32_t d = 1; d <= GiorniDellAnno(t.GetAnno()); ++d)
            b.setCell(w, d, t.GetRisultato(w, d), p.handEntries.count({ w, d }) > 0);
        b.setExcludedShift(w, t.GetNoTurno(w));
        b.setPreferredShift(w, t.GetTurnoPref(w));
    }
}
