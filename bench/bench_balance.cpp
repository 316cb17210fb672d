/*
 * Times RotaBalancer::run on rotas from TTurni and publishes spreads, bounds and run figures as
 * benchmark counters. plannedRota loads a planned rota and its conditions into a balancer cached
 * by team, and balance copies that balancer so the cached one stays unbalanced. Counter names with
 * a 0 come from the result's before side, their partners from after.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <ctime>
#include <map>
#include <memory>

#include "RotaBalancer.h"
#include "TTurniUnit.h"

// The fairness pass on the planner's rota of a whole year (2026, runs of 5, checkerboard
// -1, at most 6 days in a row). The planner runs once per team, outside the timing; each
// iteration balances a fresh copy. The counters are the figures after the pass.

namespace {

const RotaBalancer& plannedRota(int32_t workers, int32_t shifts, int32_t perShift)
{
    static std::map<std::array<int32_t, 3>, std::unique_ptr<RotaBalancer>> cache;
    // A team not seen before gets a null entry here, which the test below takes as not yet
    // planned. The reference stays valid because std::map doesn't move its elements.
    auto& slot = cache[{ workers, shifts, perShift }];
    if (!slot) {
        TTurni t;
        t.SetAnno(2026);
        t.SetLavoratori(workers);
        t.SetNumTurni(shifts);
        t.SetLavPerTurno(perShift);
        t.SetRipTurni(5);
        t.SetTipoScacchiera(-1);
        t.SetMaxGGCons(6);
        t.SetDataDa(CodificaData(2026, 1, 1));
        t.SetDataA(CodificaData(2026, 12, 31));
        t.Inizializza();
        t.Calcola();
        BalanceConditions k;
        k.year = 2026;
        k.workers = workers;
        k.shifts = shifts;
        k.perShift = perShift;
        k.runLength = 5;
        k.maxConsecutive = 6;
        // The window is read back from the planner, so both sides work on the same dates in the
        // same encoding.
        k.windowFrom = t.GetDataDa();
        k.windowTo = t.GetDataA();
        slot = std::make_unique<RotaBalancer>();
        slot->setConditions(k);
        // Workers and days count from 1. A team of 4 copies 4 x 365 = 1,460 cells.
        for (int32_t w = 1; w <= workers; ++w)
            for (int32_t d = 1; d <= GiorniDellAnno(2026); ++d)
                slot->setCell(w, d, t.GetRisultato(w, d));
    }
    return *slot;
}

void balance(benchmark::State& state)
{
    const auto workers = int32_t(state.range(0)), shifts = int32_t(state.range(1)),
               perShift = int32_t(state.range(2));
    // The largest team is given a limit of processor time: the bar is its days and Sundays
    // spreads at their bounds within it.
    const double limit = state.range(3) > 0 ? double(state.range(3)) : 0;
    const RotaBalancer& planned = plannedRota(workers, shifts, perShift);
    BalanceResult r;
    for (auto _ : state) {
        state.PauseTiming();
        RotaBalancer b = planned;
        std::atomic<bool> stop { false };
        // Taken after the copy, so copying doesn't use up the limit. std::clock counts the
        // process's processor time, not elapsed time.
        const std::clock_t start = std::clock();
        b.setStopFlag(&stop);
        if (limit > 0)
            b.setProgress([&](int) {
                // The limit is tested only when the balancer reports progress, so a pass can run
                // somewhat past it.
                if (double(std::clock() - start) / CLOCKS_PER_SEC > limit)
                    stop = true;
            });
        state.ResumeTiming();
        r = b.run();
    }
    auto put = [&](const char* name, double v) { state.counters[name] = v; };
    put("days0", r.before.daysSpread);
    put("days", r.after.daysSpread);
    put("daysBound", r.after.daysBound);
    put("sun0", r.before.sundaysSpread);
    put("sun", r.after.sundaysSpread);
    put("sunBound", r.after.sundaysBound);
    put("shift0", r.before.largestShiftSpread());
    put("shift", r.after.largestShiftSpread());
    put("shiftBound", r.after.largestShiftBound());
    put("cells", r.changedCells);
    put("quick0", r.before.quickReturns);
    put("quick", r.after.quickReturns);
    put("adj0", r.before.adjacentChanges);
    put("adj", r.after.adjacentChanges);
    put("changes0", r.before.shiftChanges);
    put("changes", r.after.shiftChanges);
    // A rota with no runs counts as 100%, which also avoids dividing by zero; 45 exact runs of 60
    // give 75.
    put("exact0%", r.before.runs ? 100.0 * r.before.exactRuns / r.before.runs : 100);
    put("exactRuns%", r.after.runs ? 100.0 * r.after.exactRuns / r.after.runs : 100);
    put("stopped", r.stopped);
}

} // namespace

// Arguments are workers, shifts, workers per shift and the limit in seconds, where 0 means none.
BENCHMARK(balance)
    ->Args({ 4, 3, 1, 0 })
    ->Args({ 5, 3, 1, 0 })
    ->Args({ 10, 3, 2, 0 })
    ->Args({ 6, 3, 1, 0 })
    ->Args({ 12, 3, 2, 0 })
    ->Args({ 30, 3, 5, 0 })
    ->Args({ 20, 3, 3, 0 })
    ->Args({ 100, 6, 3, 0 })
    ->Args({ 1000, 12, 20, 5 })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);

BENCHMARK_MAIN();
