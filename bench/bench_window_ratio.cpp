// "Calcola!" in the window against the planner alone, in one process and on the same
// conditions, taken in turns so that a noisy machine slows both alike. CPU time, as a shared
// machine makes wall time mostly waiting: the window's is the process's, every thread's, as
// it hands a large computation to another thread.
// The window's figure runs from the click until the grid is in place and checked.
#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

#include "Conditions.h"
#include "MessageBox.h"
#include "TTurniUnit.h"
#include "Unit1.h"
#include "WindowWait.h"

namespace {

double cpuMs(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The planner alone runs on this thread: the clock of this thread only, so that a thread the
// window left winding down (a grid being freed) is not counted against the planner.
double threadMs()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

double processMs()
{
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

void impostaSquadra(TForm1& f, int64_t lavoratori, int64_t turni, int64_t perTurno)
{
    const QList<QPair<const char*, int64_t>> campi { { "NumLavoratori", lavoratori },
        { "NumTurni", turni }, { "LavPerTurno", perTurno } };
    for (const auto& [nome, valore] : campi)
        f.findChild<QLineEdit*>(QLatin1String(nome))->setText(QString::number(valore));
    f.findChild<QLineEdit*>(QStringLiteral("Anno"))->setText(QStringLiteral("2024"));
}

// Arguments: workers, shifts, workers per shift; 0 workers keeps the window's defaults.
void rapportoCalcola(benchmark::State& state)
{
    TForm1 f;
    if (state.range(0) > 0)
        impostaSquadra(f, state.range(0), state.range(1), state.range(2));
    Conditions c;
    QString errore;
    if (!readConditions(f.document().conditions(), &c, &errore)) {
        state.SkipWithError(errore.toStdString().c_str());
        grigliaSbagliata() = true;
        return;
    }
    double planner = 0, finestra = 0;
    for (auto _ : state) {
        // The planner alone: what the window's job gives it, from an empty matrix.
        const double inizioPlanner = threadMs();
        {
            auto t = std::make_unique<TTurni>();
            applyConditions(c, *t);
            t->Inizializza();
            benchmark::DoNotOptimize(t->Calcola());
        }
        const double p = threadMs() - inizioPlanner;
        planner += p;

        // The window, from an emptied grid so that no earlier result counts as typed.
        f.Button4Click();
        attendiLavoro(f);
        const double inizio = processMs();
        f.Button3Click();
        attendiLavoro(f);
        const double w = processMs() - inizio;
        finestra += w;
        state.SetIterationTime((p + w) / 1000);
    }
    const double giri = double(state.iterations());
    state.counters["planner_ms"] = planner / giri;
    state.counters["finestra_ms"] = finestra / giri;
    state.counters["rapporto"] = planner > 0 ? finestra / planner : 0;
    grigliaDelLayout(state, f, c.lavoratori, c.numTurni, c.lavPerTurno, c.giorniAnno());
    if (!MessageBox::takeShown().isEmpty()) {
        state.SkipWithError("the command showed a message");
        grigliaSbagliata() = true;
    }
}

} // namespace

BENCHMARK(rapportoCalcola)
    ->ArgNames({ "lavoratori", "turni", "perTurno" })
    ->Args({ 0, 0, 0 })
    ->Args({ 200, 6, 5 })
    ->Args({ 1000, 12, 20 })
    ->Args({ 3000, 12, 60 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setTesting(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return grigliaSbagliata() ? 1 : 0;
}
