// How the window answers while a long computation runs off its thread: the longest gap
// between two events it processed, from the click on "Calcola!" to the grid written.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "Unit1.h"

namespace {

void rispostaDuranteIlCalcolo(benchmark::State& state)
{
    const int lavoratori = int(state.range(0));
    double massimo = 0, totale = 0;
    for (auto _ : state) {
        TForm1 form;
        form.findChild<QLineEdit*>(QStringLiteral("NumLavoratori"))
            ->setText(QString::number(lavoratori));
        form.findChild<QLineEdit*>(QStringLiteral("NumTurni"))->setText(QStringLiteral("12"));
        form.findChild<QLineEdit*>(QStringLiteral("LavPerTurno"))
            ->setText(QString::number(lavoratori / 10));
        form.setSogliaSottofondo(0);
        QElapsedTimer orologio;
        orologio.start();
        qint64 ultimo = 0;
        QTimer battito;
        battito.setInterval(1);
        QObject::connect(&battito, &QTimer::timeout, [&] {
            const qint64 ora = orologio.nsecsElapsed();
            massimo = std::max(massimo, double(ora - ultimo) / 1e6);
            ultimo = ora;
        });
        battito.start();
        form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        while (form.lavoroInCorso())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        totale = double(orologio.nsecsElapsed()) / 1e6;
        // One more beat, so the gap of writing the grid is measured too.
        const qint64 scritta = orologio.nsecsElapsed();
        while (ultimo < scritta)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // The longest gap is writing the grid, which happens on the window's thread once the
    // planner is done; while the planner works the window answers every few milliseconds.
    state.counters["pausa_massima_ms"] = massimo;
    state.counters["calcolo_ms"] = totale;
}

} // namespace

// Places per day above the workers: the planner's slowest kind of year.
BENCHMARK(rispostaDuranteIlCalcolo)
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
