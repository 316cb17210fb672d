// The plan file beside the grid text file on the largest grid, and what the undo history
// keeps for a one-cell edit and for a whole computation.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <malloc.h>
#include <optional>

#include "GridFile.h"
#include "GridModel.h"
#include "PlanFile.h"
#include "Unit1.h"
#include "WindowWait.h"

namespace {

// The largest layout the program makes: 1,000 workers, 12 shifts of 20, computed.
struct Grande {
    Grande()
    {
        form.findChild<QLineEdit*>(QStringLiteral("NumLavoratori"))
            ->setText(QStringLiteral("1000"));
        form.findChild<QLineEdit*>(QStringLiteral("NumTurni"))->setText(QStringLiteral("12"));
        form.findChild<QLineEdit*>(QStringLiteral("LavPerTurno"))->setText(QStringLiteral("20"));
        form.findChild<QLineEdit*>(QStringLiteral("Anno"))->setText(QStringLiteral("2024"));
        form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        attendiLavoro(form);
        // Every figure below is of this grid; one of another size would mean nothing.
        if (const std::string errore = fuoriLayout(form, 1000, 12, 20, 366); !errore.empty())
            qFatal("%s", errore.c_str());
        plan.griglia = form.gridStore();
        plan.nomi = { QStringLiteral("Ωmega"), QStringLiteral("Euro €") };
        plan.condizioni.anno = QStringLiteral("2024");
        plan.condizioni.dataDa = QDate(2024, 1, 1);
        plan.condizioni.dataA = QDate(2024, 12, 31);
        for (int d = 1; d <= 366; d += 9)
            plan.manuali.insert(cellKey(d, d % 1000 + 1));
    }
    TForm1 form;
    PlanFile plan;
    QTemporaryDir dir;
};

// Made on first use, and ended by main while the application, which the window needs to
// close, still exists.
std::optional<Grande> g_grande;

Grande& grande()
{
    if (!g_grande)
        g_grande.emplace();
    return *g_grande;
}

void salvaPiano(benchmark::State& state)
{
    Grande& g = grande();
    const QString path = g.dir.filePath(QStringLiteral("piano.orvanta"));
    for (auto _ : state) {
        QString error;
        if (!savePlanFile(g.plan, path, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["byte"] = double(QFileInfo(path).size());
}

void testoPiano(benchmark::State& state)
{
    Grande& g = grande();
    for (auto _ : state)
        benchmark::DoNotOptimize(planFileBytes(g.plan).size());
}

void caricaPiano(benchmark::State& state)
{
    Grande& g = grande();
    const QString path = g.dir.filePath(QStringLiteral("piano-letto.orvanta"));
    savePlanFile(g.plan, path, nullptr);
    for (auto _ : state) {
        PlanFile letto;
        QString error;
        if (!readPlanFile(path, &letto, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(letto.griglia.rowCount());
    }
}

void salvaTesto(benchmark::State& state)
{
    Grande& g = grande();
    const QString path = g.dir.filePath(QStringLiteral("griglia.txt"));
    for (auto _ : state) {
        QString error;
        if (!saveGridFile(g.plan.griglia, path, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["byte"] = double(QFileInfo(path).size());
}

void caricaTesto(benchmark::State& state)
{
    Grande& g = grande();
    const QString path = g.dir.filePath(QStringLiteral("griglia-letta.txt"));
    saveGridFile(g.plan.griglia, path, nullptr);
    for (auto _ : state) {
        GridStore letta;
        QString error;
        if (!loadGridFile(path, letta, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(letta.rowCount());
    }
}

size_t inUso()
{
    return mallinfo2().uordblks;
}

// Heap the undo history holds after each step, measured as the live heap's growth. A cell
// edit also stores its new text and hand-entry mark in the grid; a computation replaces a
// grid of the same shape, so its growth is the two snapshots the step keeps.
void memoriaAnnulla(benchmark::State& state)
{
    Grande& g = grande();
    GridModel* modello = g.form.findChild<GridModel*>();
    double cella = 0, calcolo = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        // The first edits after a computation let the check panel drop what it kept of the
        // whole grid; they are not part of the figure.
        for (int i = 0; i < 100; ++i)
            modello->setData(modello->indexOfCell(1 + i, 400), QStringLiteral("x %1").arg(i));
        const double prima = double(inUso());
        for (int i = 0; i < 1000; ++i)
            modello->setData(
                modello->indexOfCell(1 + i % 300, 1 + i / 300), QStringLiteral("ferie %1").arg(i));
        // Measured before the check panel's deferred update runs, which allocates and frees
        // on its own.
        cella = (double(inUso()) - prima) / 1000;
        QCoreApplication::processEvents();
        const double primaCalcolo = double(inUso());
        g.form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        attendiLavoro(g.form);
        calcolo = double(inUso()) - primaCalcolo;
    }
    grigliaDelLayout(state, g.form, 1000, 12, 20, 366);
    state.counters["byte_per_modifica_cella"] = cella;
    state.counters["byte_per_calcola"] = calcolo;
}

} // namespace

BENCHMARK(salvaPiano)->Unit(benchmark::kMillisecond);
BENCHMARK(testoPiano)->Unit(benchmark::kMillisecond);
BENCHMARK(caricaPiano)->Unit(benchmark::kMillisecond);
BENCHMARK(salvaTesto)->Unit(benchmark::kMillisecond);
BENCHMARK(caricaTesto)->Unit(benchmark::kMillisecond);
BENCHMARK(memoriaAnnulla)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_grande.reset();
    return grigliaSbagliata() ? 1 : 0;
}
