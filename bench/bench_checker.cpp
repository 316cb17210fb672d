#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "RotaCheck.h"
#include "TTurniUnit.h"

namespace {

constexpr int32_t kYear = 2026;

CheckConditions conditions(int32_t workers, int32_t shifts, int32_t perShift)
{
    CheckConditions k = CheckConditions::wholeYear(kYear);
    k.workers = workers;
    k.shifts = shifts;
    k.perShift = perShift;
    return k;
}

using Cells = std::vector<std::vector<std::string>>;

// The planner's rota for the team, computed once per team: a large one takes a while.
const Cells& computedRota(int32_t workers, int32_t shifts, int32_t perShift)
{
    static std::map<std::tuple<int32_t, int32_t, int32_t>, Cells> rotas;
    Cells& cells = rotas[{ workers, shifts, perShift }];
    if (cells.empty()) {
        TTurni t;
        t.SetAnno(kYear);
        t.SetLavoratori(workers);
        t.SetNumTurni(shifts);
        t.SetLavPerTurno(perShift);
        t.SetRipTurni(5);
        t.SetTipoScacchiera(-1);
        t.SetMaxGGCons(6);
        t.SetDataDa(CodificaData(kYear, 1, 1));
        t.SetDataA(CodificaData(kYear, 12, 31));
        t.Inizializza();
        t.Calcola();
        cells.resize(workers);
        for (int32_t w = 1; w <= workers; ++w)
            for (int32_t d = 1; d <= GiorniDellAnno(kYear); ++d)
                cells[w - 1].push_back(t.GetRisultato(w, d));
    }
    return cells;
}

void load(RotaChecker& c, const Cells& cells)
{
    for (std::size_t w = 0; w < cells.size(); ++w)
        c.setRow(int32_t(w + 1), cells[w]);
}

void setLabels(benchmark::State& state, const CheckReport& r)
{
    state.counters["items"] = double(r.items.size());
}

// Everything from the texts: what the window pays once, when it first shows a rota.
void checkFromTexts(benchmark::State& state)
{
    const auto L = int32_t(state.range(0)), T = int32_t(state.range(1)),
               P = int32_t(state.range(2));
    const Cells& cells = computedRota(L, T, P);
    for (auto _ : state) {
        RotaChecker c(conditions(L, T, P));
        load(c, cells);
        benchmark::DoNotOptimize(c.check().problems);
    }
}

// The check alone over cells already parsed.
void checkParsed(benchmark::State& state)
{
    const auto L = int32_t(state.range(0)), T = int32_t(state.range(1)),
               P = int32_t(state.range(2));
    RotaChecker c(conditions(L, T, P));
    load(c, computedRota(L, T, P));
    for (auto _ : state)
        benchmark::DoNotOptimize(c.check().problems);
    setLabels(state, c.report());
}

// What the window pays after each edit: one cell read again, then the whole check. The
// edit alternates between breaking a rule and mending it.
void editThenCheck(benchmark::State& state)
{
    const auto L = int32_t(state.range(0)), T = int32_t(state.range(1)),
               P = int32_t(state.range(2));
    const Cells& cells = computedRota(L, T, P);
    RotaChecker c(conditions(L, T, P));
    load(c, cells);
    const std::string& was = cells[0][99];
    bool broken = false;
    for (auto _ : state) {
        broken = !broken;
        c.setCell(1, 100, broken ? "ferie" : was);
        benchmark::DoNotOptimize(c.check().problems);
    }
}

// Nothing filled: one item per day and shift, each with its sentence.
void checkEmptyRota(benchmark::State& state)
{
    const auto L = int32_t(state.range(0)), T = int32_t(state.range(1)),
               P = int32_t(state.range(2));
    RotaChecker c(conditions(L, T, P));
    for (auto _ : state)
        benchmark::DoNotOptimize(c.check().problems);
    setLabels(state, c.report());
}

// Every cell a number that is no shift: the most items a rota can give, one per cell.
void checkEveryCellWrong(benchmark::State& state)
{
    const auto L = int32_t(state.range(0)), T = int32_t(state.range(1)),
               P = int32_t(state.range(2));
    RotaChecker c(conditions(L, T, P));
    for (int32_t w = 1; w <= L; ++w)
        for (int32_t d = 1; d <= GiorniDellAnno(kYear); ++d)
            c.setCell(w, d, "0");
    for (auto _ : state)
        benchmark::DoNotOptimize(c.check().problems);
    setLabels(state, c.report());
}

} // namespace

#define TEAMS                                                                                      \
    ArgNames({ "lavoratori", "turni", "perTurno" })->Args({ 4, 3, 1 })->Args({ 1000, 12, 20 })

BENCHMARK(checkFromTexts)->TEAMS->Unit(benchmark::kMillisecond);
BENCHMARK(checkParsed)->TEAMS->Unit(benchmark::kMicrosecond);
BENCHMARK(editThenCheck)->TEAMS->Unit(benchmark::kMicrosecond);
BENCHMARK(checkEmptyRota)->TEAMS->Unit(benchmark::kMicrosecond);
BENCHMARK(checkEveryCellWrong)->TEAMS->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
