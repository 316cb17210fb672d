// One repaint of the result grid with a long cell in view: painting must not grow with the
// length of a text that only its first characters of can show.
#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include "GridModel.h"
#include "GridStore.h"
#include "GridView.h"

namespace {

void BM_RepaintWithLongCell(benchmark::State& state)
{
    GridStore store;
    store.setColCount(20);
    store.setRowCount(40);
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 40; ++r)
            store.setCell(c, r, QString::number(c * r % 12 + 1));
    // One body cell and one header cell, each as long as the argument.
    const QString text(state.range(0), QLatin1Char('x'));
    store.setCell(2, 3, text);
    store.setCell(3, 0, text);
    GridModel model(store);
    GridView view;
    view.setGridModel(&model);
    view.resize(1000, 700);
    for (auto _ : state) {
        QPixmap shot = view.grab();
        benchmark::DoNotOptimize(shot);
    }
}
BENCHMARK(BM_RepaintWithLongCell)
    ->Arg(0)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
