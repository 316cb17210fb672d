// Writing the printed pages of a rota with one long text in it: the time must not grow with
// the length of a text that a cell, a label or a title can show only the start of.
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "GridLayout.h"
#include "GridStore.h"
#include "RotaPrint.h"
#include "RotaView.h"

namespace {

GridStore rotaGrid(const GridLayout& l)
{
    GridStore g;
    layOutGrid(g, l, PreviousGrid {}, QLocale(QLocale::Italian, QLocale::Italy));
    for (int n = 1; n <= l.lavoratori; ++n)
        for (int d = 1; d <= l.giorni; ++d) {
            const int k = (d + n) % (l.turni + 1);
            g.setCell(d, n, k ? QString::number(k) : QString());
        }
    return g;
}

// range(0): length of the long text; range(1): 0 puts it in a worker's day, 1 in a worker's
// name (label column, roster rows and the worker's own page).
void BM_WriteRotaPdfWithLongText(benchmark::State& state)
{
    const GridLayout l { 2024, 4, 3, 1, 366 };
    GridStore grid = rotaGrid(l);
    const QString text(state.range(0), QLatin1Char('x'));
    if (state.range(1) == 0)
        grid.setCell(10, 1, text);
    else
        grid.setCell(0, 1, text);
    writeRosters(grid, l);
    writeStatistics(grid, l);
    RotaView rota;
    if (!RotaView::read(grid, 0, &rota, nullptr)) {
        state.SkipWithError("no rota in the grid");
        return;
    }
    RotaPrintOptions options;
    options.workerPages = true;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turni.pdf"));
    for (auto _ : state) {
        int pages = 0;
        const bool ok = writeRotaPdf(rota, options, path, &pages, nullptr);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_WriteRotaPdfWithLongText)
    ->Args({ 0, 0 })
    ->Args({ 10 << 20, 0 })
    ->Args({ 10 << 20, 1 })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
