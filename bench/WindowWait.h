// For the benchmarks that drive the window: large commands run off its thread, so a figure
// taken right after a click may describe the grid before the command, not the one it names.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

#include "CheckPanel.h"
#include "Unit1.h"

// Set once a benchmark found the window's grid other than it names, so that the run ends
// with a failure status and not only a line of the report that scrolls by.
inline bool& grigliaSbagliata()
{
    static bool sbagliata = false;
    return sbagliata;
}

// Whether the window is still at a command's work, or at the check of the grid it replaced.
inline bool finestraOccupata(const TForm1& form)
{
    return form.isWorkRunning() || form.findChild<CheckPanel*>()->isChecking();
}

// Returns once the work the window runs aside has ended and its result is in place. The
// event loop sleeps between looks: a wait that polls without sleeping takes a core from the
// work it waits for, and on a small machine doubles its time.
inline void attendiLavoro(const TForm1& form)
{
    do {
        if (finestraOccupata(form)) {
            QEventLoop attesa;
            QTimer sguardo;
            sguardo.setInterval(2);
            QObject::connect(&sguardo, &QTimer::timeout, &attesa, [&] {
                if (!finestraOccupata(form))
                    attesa.quit();
            });
            sguardo.start();
            attesa.exec();
        }
        // What the result left for the loop: the check panel's update, the grid's layout.
        // That may be a check of the new grid, begun aside only now: it is waited for too,
        // or it would run into the next command's figure.
        QCoreApplication::processEvents();
    } while (finestraOccupata(form));
}

// Why the window's grid is not the layout of `lavoratori` workers, `turni` shifts of
// `perTurno` over a year of `giorni` days; empty when it is.
inline std::string fuoriLayout(
    const TForm1& form, int64_t lavoratori, int64_t turni, int64_t perTurno, int giorni)
{
    const int64_t righe = 2 * lavoratori + turni * perTurno + 4, colonne = giorni + 1;
    const GridStore& g = form.gridStore();
    if (g.rowCount() == righe && g.colCount() == colonne)
        return {};
    return "the grid is " + std::to_string(g.colCount()) + " x " + std::to_string(g.rowCount())
        + ", not the layout's " + std::to_string(colonne) + " x " + std::to_string(righe);
}

// Whether the grid is that layout; if not, fails the benchmark and the run.
inline bool grigliaDelLayout(benchmark::State& state, const TForm1& form, int64_t lavoratori,
    int64_t turni, int64_t perTurno, int giorni)
{
    const std::string errore = fuoriLayout(form, lavoratori, turni, perTurno, giorni);
    if (errore.empty())
        return true;
    std::fprintf(stderr, "%s\n", errore.c_str());
    state.SkipWithError(errore.c_str());
    grigliaSbagliata() = true;
    return false;
}
