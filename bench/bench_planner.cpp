#include <benchmark/benchmark.h>

#include "Festivi.h"
#include "TTurniUnit.h"

namespace {

// A whole year for a team: every benchmark starts from an empty matrix.
void calcola(benchmark::State& state, int32_t lavoratori, int32_t turni, int32_t perTurno,
    bool festivi = false, bool preferenze = false)
{
    for (auto _ : state) {
        state.PauseTiming();
        TTurni t;
        t.SetAnno(2023);
        t.SetLavoratori(lavoratori);
        t.SetNumTurni(turni);
        t.SetLavPerTurno(perTurno);
        t.SetRipTurni(5);
        t.SetTipoScacchiera(-1);
        t.SetMaxGGCons(6);
        t.SetDataDa(CodificaData(2023, 1, 1));
        t.SetDataA(CodificaData(2023, 12, 31));
        if (festivi) {
            t.SetNoLavDomenica(true);
            t.SetGiorniComeDomenica(GiorniFestivi(2023, { { 29, 6 } }));
        }
        t.Inizializza();
        // One worker in five prefers a shift, one in seven never takes one.
        for (int32_t i = 1; preferenze && i <= lavoratori; ++i) {
            if (i % 5 == 0)
                t.SetTurnoPref(i, i % turni + 1);
            if (i % 7 == 0)
                t.SetNoTurno(i, (i + 3) % turni + 1);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(t.Calcola());
    }
}

void calcolaAnno(benchmark::State& state)
{
    calcola(state, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
        static_cast<int32_t>(state.range(2)));
}

// Growth with the team: 12 shifts, one worker in fifty on each, so the places to fill grow
// with the workers. The cost should follow the places, not places times workers:
// "per_posto" is the time per place, a place being one worker on one shift of one day
// (365 days of 2023, all open, times 12 shifts times the workers per shift).
void scala(benchmark::State& state, bool preferenze)
{
    const auto lavoratori = static_cast<int32_t>(state.range(0));
    const int32_t perTurno = lavoratori / 50;
    calcola(state, lavoratori, 12, perTurno, false, preferenze);
    state.counters["per_posto"] = benchmark::Counter(365.0 * 12 * perTurno,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void scalaSquadra(benchmark::State& state)
{
    scala(state, false);
}

// The same teams with preferred and excluded shifts.
void scalaPreferenze(benchmark::State& state)
{
    scala(state, true);
}

// The same years with Sundays off and the holidays taken for Sundays.
void calcolaFestivi(benchmark::State& state)
{
    calcola(state, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
        static_cast<int32_t>(state.range(2)), true);
}

} // namespace

BENCHMARK(calcolaAnno)
    ->ArgNames({ "lavoratori", "turni", "perTurno" })
    ->Args({ 4, 3, 1 })
    ->Args({ 100, 6, 3 })
    ->Args({ 1000, 12, 20 })
    ->Args({ 3000, 12, 60 })
    ->Unit(benchmark::kMillisecond);

BENCHMARK(scalaSquadra)
    ->ArgName("lavoratori")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(27000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(scalaPreferenze)
    ->ArgName("lavoratori")
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(27000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(calcolaFestivi)
    ->ArgNames({ "lavoratori", "turni", "perTurno" })
    ->Args({ 4, 3, 1 })
    ->Args({ 1000, 12, 20 })
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
