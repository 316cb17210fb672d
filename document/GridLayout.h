#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class GridStore;
class TTurni;

// Where each part of a rota stands in the result grid, for L workers, T shifts of P workers
// and a year of `giorni` days:
//   row 0             the date of each day (columns 1..giorni)
//   rows 1..L         one row per worker ("Op" + number), one cell per day
//   rows L+2..L+1+S   the roster, S = T x P rows, P per shift ("Turno" + shift)
//   row H = L+S+3     the statistics header
//   rows H+1..H+L     per worker: NoTurno, TurnoPref (typed by the user), days worked,
//                     Sundays worked, days per month (columns 6..17), days per shift (19..)
struct GridLayout {
    int32_t anno = 0;
    int32_t lavoratori = 0;
    int32_t turni = 0;
    int32_t perTurno = 0;
    int32_t giorni = 0;

    int32_t righeTurni() const { return turni * perTurno; }
    int32_t primaRigaTurni() const { return lavoratori + 2; }
    int32_t rigaStatistiche() const { return lavoratori + righeTurni() + 3; }
    int32_t righe() const { return 2 * lavoratori + righeTurni() + 4; }
    int32_t colonne() const { return giorni + 1; }
};

// Where a grid's parts stand, found from the grid's own cells, so that a loaded or hand-edited
// grid counts as much as a layout this program made. Every reader of a grid's layout asks
// here, so the outputs, the check and a new layout cannot tell the same grid apart.
struct FoundLayout {
    // The lowest statistics header row; -1 when the grid has none.
    int statisticsRow = -1;
    // Worker rows 1..workers: one per statistics row below the header, at most H - 3; without
    // a header every row below the dates.
    int32_t workers = 0;
    // Shifts named in the header ("Turno1".."TurnoN" from column 19), no more than the
    // conditions allow: a "Turno13" typed after a 12-shift header names no shift.
    int32_t shifts = 0;
    // Roster rows per shift; 0 unless there are workers, named shifts and a non-empty roster of
    // as many rows for each shift.
    int32_t perShift = 0;

    bool rosterAddsUp() const { return perShift > 0; }
};

FoundLayout findGridLayout(const GridStore& g);

// What a new layout takes over from the grid before it: each worker's typed excluded and
// preferred shift, and the worker rows of the old layout. Found from the grid itself, so
// that a loaded file counts as much as a layout this program made.
struct PreviousGrid {
    // Statistics header row of the old layout; -1 when the grid has none.
    int rigaStatistiche = -1;
    // Worker rows 1..lavoratori of the old layout hold worker entries.
    int32_t lavoratori = 0;
    // Shifts named in the statistics header ("Turno1".."TurnoN" from column 19); 0 without one.
    int32_t turni = 0;
    // Indexed by worker number - 1.
    std::vector<QString> noTurno;
    std::vector<QString> turnoPref;
};

PreviousGrid readPreviousGrid(const GridStore& g);

// The layout a grid holds, found from its statistics header; none when the grid has no
// layout of this program or its rows do not add up to one.
std::optional<GridLayout> layoutOfGrid(const GridStore& g, int32_t anno);

// Worker names, one per line; a missing or empty name stays "Op" + number.
std::vector<QString> namesFromText(const QString& testo);
QString textFromNames(const std::vector<QString>& nomi);
// A name as one line: the names editor holds one name per line, so a line break (or any
// other control character a file may carry) inside a name would split it and shift every
// later name; each becomes a blank. A tab stays, since it keeps the name on its line.
QString oneLineName(const QString& name);
// A name fits a label and a roster cell: longer ones are cut, at a character boundary, so a
// pasted page cannot turn every roster cell of the year into a megabyte of text.
inline constexpr qsizetype kMaxNameChars = 100;
// oneLineName, cut to kMaxNameChars; `cut` tells whether it was cut.
QString boundedName(const QString& name, bool* cut = nullptr);
// What a worker is called in the grid: the name, or "Op" + number.
QString workerLabel(int32_t n, const std::vector<QString>& nomi);
// The names a grid's worker labels carry (a label "Op" + number is no name).
std::vector<QString> namesFromGrid(const GridStore& g, int32_t lavoratori);
// Writes the labels of the worker and statistics rows and the rosters with the names.
void writeNames(GridStore& g, const GridLayout& l, const std::vector<QString>& nomi);

// Empties the grid and lays it out for `l`: dates, labels, the statistics header, zero
// statistics, and the excluded and preferred shifts of the workers that still exist.
// `zeroCounts` false leaves the counts empty for a caller that writes them all next.
void layOutGrid(GridStore& g, const GridLayout& l, const PreviousGrid& prima, const QLocale& locale,
    const std::vector<QString>& nomi = {}, bool zeroCounts = true);

// Hands a new planner, sized by Inizializza, every worker entry of the old layout that
// `tieni` keeps (all by default; an empty day for rows the old layout did not have) and each
// worker's excluded and preferred shift; text that is no number is "none". The planner's
// cells must start empty, as a new planner's do: only what the grid holds is written.
void copyIntoPlanner(const GridStore& g, const PreviousGrid& prima, const GridLayout& l,
    TTurni& turni, const std::function<bool(int col, int row)>& tieni = {});

// Writes the planner's rota into the worker rows of a grid laid out empty for `l`
// (layOutGrid), then the rosters and the statistics from those rows; `asSundays` as for
// writeStatistics. With `codes`, also tells what it wrote into the worker rows.
struct RotaCodes;
void writeResult(GridStore& g, const GridLayout& l, const TTurni& turni,
    const std::vector<QString>& nomi = {}, const std::vector<int32_t>& asSundays = {},
    RotaCodes* codes = nullptr);

// The worker cells of a rota as writeResult wrote them, one small code per cell: 0 empty,
// 1 + v the number v up to 99 as its decimal text, -1 any other text (read it in the grid).
// A worker's days lie side by side, as the planner and the check keep them: the check of a
// rota just computed reads it from here instead of from the grid, a day's column at a time.
struct RotaCodes {
    int32_t workers = 0;
    int32_t days = 0;
    std::vector<int8_t> byWorker; // [(worker - 1) * days + day - 1]
};

// Rebuilds every day's roster from the worker rows: the first P workers, by number, on a
// shift go into that shift's rows, each as its name or number; an extra worker, possible
// through typed entries, is not listed rather than spilling into the next shift's rows.
void writeRosters(GridStore& g, const GridLayout& l, const std::vector<QString>& nomi = {});

// Worker cells that a grid text file, which keeps no origin, holds as hand entries: every
// non-empty cell that holds no shift number.
std::vector<std::pair<int, int>> handEntriesOfTextFile(
    const GridStore& g, int32_t lavoratori, int32_t turni);

// Statistics of each worker from the worker rows as they stand: a worked day is a cell
// holding a shift number 1..T, typed or computed alike. The days numbered in `asSundays`
// count as Sundays worked, as the planner counts them when holidays are Sundays.
void writeStatistics(GridStore& g, const GridLayout& l, const std::vector<int32_t>& asSundays = {});
// Both, reading the worker rows once.
void writeRostersAndStatistics(GridStore& g, const GridLayout& l, const std::vector<QString>& nomi,
    const std::vector<int32_t>& asSundays);

// Short date text of day `giorno` (1 = 1 January) of `anno`.
QString dayDateText(int32_t anno, int32_t giorno, const QLocale& locale);

// The shift number a cell holds, 1..turni; 0 for a free day, a mark or any other number.
int32_t shiftOfCell(const QString& testo, int32_t turni);
// The same of a stored cell, read in place where the store can.
int32_t shiftOfStoredCell(const GridStore& g, int col, int row, int32_t turni);
// The same of a Latin-1 text.
int32_t shiftOfLatin1(std::string_view latin1, int32_t turni);

// The year of a date text as a grid's date row holds it: the short formats with a 2- or
// 4-digit year (day, month and year in any of the usual orders, as locales write them) or
// ISO. A 2-digit year is taken in 2000..2099. 0 when the text reads as no date of the years
// the program works with.
int yearOfDate(const QString& testo);
