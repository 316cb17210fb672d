#include <benchmark/benchmark.h>

#include "TTurniUnit.h"

namespace {

// A whole year for a team: every benchmark starts from an empty matrix.
void calcolaAnno(benchmark::State& state)
{
    const auto lavoratori = static_cast<int32_t>(state.range(0));
    const auto turni = static_cast<int32_t>(state.range(1));
    const auto perTurno = static_cast<int32_t>(state.range(2));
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
        t.Inizializza();
        state.ResumeTiming();
        benchmark::DoNotOptimize(t.Calcola());
    }
}

} // namespace

BENCHMARK(calcolaAnno)
    ->ArgNames({ "lavoratori", "turni", "perTurno" })
    ->Args({ 4, 3, 1 })
    ->Args({ 100, 6, 3 })
    ->Args({ 1000, 12, 20 })
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
