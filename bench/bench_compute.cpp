// The "Calcola!" command end to end: conditions read from the fields, planner run, worker
// rows, rosters and statistics written into the grid. Each run starts from a fresh
// "Azzera", which is timed on its own.
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>
#include <benchmark/benchmark.h>

#include "MessageBox.h"
#include "Unit1.h"
#include "WindowWait.h"

namespace {

void imposta(TForm1& f, const benchmark::State& state)
{
    const QList<QPair<const char*, int64_t>> campi { { "NumLavoratori", state.range(0) },
        { "NumTurni", state.range(1) }, { "LavPerTurno", state.range(2) } };
    for (const auto& [nome, valore] : campi)
        f.findChild<QLineEdit*>(QLatin1String(nome))->setText(QString::number(valore));
    f.findChild<QLineEdit*>(QStringLiteral("Anno"))->setText(QStringLiteral("2024"));
}

// The layout of the team `imposta` typed, in 2024's 366 days.
bool grigliaGiusta(benchmark::State& state, const TForm1& f)
{
    return grigliaDelLayout(state, f, state.range(0), state.range(1), state.range(2), 366);
}

void BM_Calcola(benchmark::State& state)
{
    TForm1 f;
    imposta(f, state);
    for (auto _ : state) {
        state.PauseTiming();
        f.Button4Click();
        attendiLavoro(f);
        state.ResumeTiming();
        f.Button3Click();
        attendiLavoro(f);
    }
    grigliaGiusta(state, f);
    if (!MessageBox::takeShown().isEmpty())
        state.SkipWithError("the command showed a message");
}

void BM_Azzera(benchmark::State& state)
{
    TForm1 f;
    imposta(f, state);
    for (auto _ : state) {
        f.Button4Click();
        attendiLavoro(f);
    }
    grigliaGiusta(state, f);
}

// Painting the visible part of the grid must cost the same whatever the grid's size.
void BM_DisegnaGriglia(benchmark::State& state)
{
    TForm1 f;
    imposta(f, state);
    f.Button4Click();
    attendiLavoro(f);
    if (!grigliaGiusta(state, f))
        return;
    f.show();
    auto* griglia = f.findChild<QTableView*>(QStringLiteral("StringGrid1"));
    griglia->scrollToBottom();
    for (auto _ : state) {
        QPixmap immagine = griglia->grab();
        benchmark::DoNotOptimize(immagine);
    }
    state.counters["righe"] = f.gridStore().rowCount();
}

// Workers, shifts, workers per shift: the defaults and a large team.
BENCHMARK(BM_Calcola)->Args({ 4, 3, 1 })->Args({ 200, 6, 5 })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Azzera)->Args({ 4, 3, 1 })->Args({ 200, 6, 5 })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisegnaGriglia)
    ->Args({ 4, 3, 1 })
    ->Args({ 1000, 12, 20 })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No box may wait for a click in the middle of a measurement.
    MessageBox::setTesting(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return grigliaSbagliata() ? 1 : 0;
}
