/*
 * Times saving, loading and exporting a large synthetic grid, with a plain line reader for
 * comparison. The benchmarks share one fixture, which builds the grid in memory and saves it once
 * as the input file for the readers. Benchmarks that write use other file names, and those that
 * load fill their own store, so the shared grid and input stay the same whatever order they run
 * in.
 */
#include <benchmark/benchmark.h>

#include "GridExport.h"
#include "GridFile.h"
#include "GridStore.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>
#include <string>

namespace {

// The largest layout the program makes, filled as a computed rota would fill it:
// 1,000 workers, 12 shifts of 20 workers, so 240 roster rows and 2,244 rows in all.
constexpr int kWorkers = 1000;
constexpr int kShifts = 12;
constexpr int kPerShift = 20;
constexpr int kRosterRows = kShifts * kPerShift;
// The 4 are row 0 with the dates, the blank rows 1001 and 1242, and the statistics header at row
// 1243. Statistics then fill rows 1244 to 2243.
constexpr int kRows = 2 * kWorkers + kRosterRows + 4;
// Column 0 holds the names, and columns 1 to 366 the days of 2024, a leap year.
constexpr int kCols = 367;

GridStore rotaGrid()
{
    GridStore g;
    g.setRowCount(kRows);
    g.setColCount(kCols);
    const QDate first(2024, 1, 1);
    for (int day = 1; day < kCols; ++day)
        g.setCell(day, 0, first.addDays(day - 1).toString(QStringLiteral("dd/MM/yyyy")));
    for (int n = 1; n <= kWorkers; ++n) {
        g.setCell(0, n, QStringLiteral("Op%1").arg(n));
        for (int day = 1; day < kCols; ++day)
            if ((n + day) % 7 >= 2) // about two days off a week
                g.setCell(day, n, QString::number((n + day / 5) % kShifts + 1));
    }
    for (int e = 1; e <= kRosterRows; ++e) {
        const int row = kWorkers + 1 + e;
        // Rounds up, so each shift's label covers 20 rows: entries 1 to 20 give Turno1 and entry
        // 21 gives Turno2.
        g.setCell(0, row, QStringLiteral("Turno%1").arg((e + kPerShift - 1) / kPerShift));
        // 37 shares no factor with 1,000, so the 240 entries of a day name different workers.
        // Entry 1 on day 1 gives 38 % 1000 + 1 = 39.
        for (int day = 1; day < kCols; ++day)
            g.setCell(day, row, QString::number((e * 37 + day) % kWorkers + 1));
    }
    const int header = kWorkers + kRosterRows + 3;
    const char* labels[] = { "NoTurno", "TurnoPref", "GiorniLav", "Dom.Lavorate" };
    for (int c = 1; c <= 4; ++c)
        g.setCell(c, header, QString::fromLatin1(labels[c - 1]));
    for (int n = 1; n <= kWorkers; ++n) {
        g.setCell(0, header + n, QStringLiteral("Op%1").arg(n));
        // Fills columns 3 to 30 except 5 and 18, which stay empty. Columns 3 and 4 stay below 300
        // and the others below 31: worker 100 gets 100 in column 4 and 11 in column 6.
        for (int c = 3; c <= 18 + kShifts; ++c)
            if (c != 5 && c != 18)
                g.setCell(c, header + n, QString::number((n * c) % (c < 6 ? 300 : 31)));
    }
    return g;
}

// Member order matters: path is built from dir, and grid must be filled before the constructor
// body saves it. The directory and its files are removed when the fixture is destroyed.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    GridStore grid = rotaGrid();

    Fixture()
        : path(dir.filePath(QStringLiteral("rota.txt")))
    {
        saveGridFile(grid, path, nullptr);
    }
};

// Built on the first call and kept until the program ends. Callers fetch it before their timing
// loop, so building it is never measured.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void saveGrid(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString path = f.dir.filePath(QStringLiteral("saved.txt"));
    for (auto _ : state) {
        QString error;
        if (!saveGridFile(f.grid, path, &error))
            state.SkipWithError(qPrintable(error));
    }
}

// The usual case: a saved rota loaded over the grid on screen, already of the same layout.
void loadGrid(benchmark::State& state)
{
    Fixture& f = fixture();
    // A private copy, since loading writes into the store.
    GridStore grid = f.grid;
    for (auto _ : state) {
        QString error;
        if (!loadGridFile(f.path, grid, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(grid);
    }
}

// The worst case: every cell of the store is new memory.
void loadGridIntoEmpty(benchmark::State& state)
{
    Fixture& f = fixture();
    GridStore grid;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration's cells are freed while the clock is paused, so only the filling
        // of an empty store is timed.
        grid = GridStore();
        state.ResumeTiming();
        QString error;
        if (!loadGridFile(f.path, grid, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(grid);
    }
}

// The two halves of a load: reading and checking, then filling the store.
void readGrid(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        GridFile file;
        if (!readGridFile(f.path, &file, nullptr))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(file);
    }
    state.counters["fileBytes"] = static_cast<double>(QFileInfo(f.path).size());
}

void applyGrid(benchmark::State& state)
{
    Fixture& f = fixture();
    GridFile file;
    // Parsed once before the loop; every iteration applies this same parsed file to an empty
    // store.
    readGridFile(f.path, &file, nullptr);
    GridStore grid;
    for (auto _ : state) {
        state.PauseTiming();
        grid = GridStore();
        state.ResumeTiming();
        applyGridFile(file, grid);
        benchmark::DoNotOptimize(grid);
    }
}

// The yardstick: the same file's lines read with plain buffered I/O.
void readLinesBaseline(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string path = f.path.toStdString();
    for (auto _ : state) {
        // Opening the file is part of the measured time. Binary mode leaves line endings
        // untranslated.
        std::ifstream in(path, std::ios::binary);
        std::string line;
        size_t lines = 0;
        while (std::getline(in, line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
}

void writeWorkbookFile(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString path = f.dir.filePath(QStringLiteral("rota.xlsx"));
    for (auto _ : state) {
        QString error;
        // The year passed matches the dates rotaGrid writes in row 0.
        if (!writeWorkbook(f.grid, 2024, path, &error))
            state.SkipWithError(qPrintable(error));
    }
}

} // namespace

BENCHMARK(saveGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(loadGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(loadGridIntoEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(readGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(applyGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(readLinesBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(writeWorkbookFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
