#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class GridStore;
class QIODevice;

// The grid text file: line 1 the column count, line 2 the row count, then one cell per line,
// column by column (all rows of column 0, then column 1, ...). Cells are Windows-1252 bytes,
// every line ends with CR LF, and there is no byte-order mark.

// Largest grid a file may announce. A spreadsheet holds no more columns or rows, so every
// grid loaded can also be exported; the cell bound keeps a damaged or hostile file from
// making the program allocate without limit while still admitting the largest layout the
// program makes (1,000 workers, 12 shifts of 20: 2,244 rows by 367 columns).
inline constexpr int kGridFileMaxCols = 16384;
inline constexpr int kGridFileMaxRows = 1048576;
inline constexpr qint64 kGridFileMaxCells = 20000000;
// Bytes read from a file at most. The largest layout with every cell at the planner's
// 255 characters stays below it.
inline constexpr qint64 kGridFileMaxBytes = qint64(256) * 1024 * 1024;

// A grid file read whole and checked. Applying it cannot fail, so the grid is either left
// as it was or receives the complete file.
struct GridFile {
    // The counts as the file holds them: the grid's own rule (below 1 taken as 1, fixed
    // rows and columns reduced) is applied when setting them.
    int colCount = 0;
    int rowCount = 0;
    QByteArray bytes;
    // Offset in `bytes` of the first cell line.
    qsizetype cellsStart = 0;
    // How many of the two counts the file holds at all.
    int countsFound = 0;
    // Cell lines after the counts; a whole file has one per cell.
    qint64 cellLines = 0;
};

// Why a file that can be read may still not be what its user saved: it is empty, announces
// no cell, or holds fewer cells than it announces (a save cut off). Italian; empty when the
// file is whole.
QString gridFileDefect(const GridFile& file);

// Checks the counts of a file's contents. On failure returns false, sets *error to an
// Italian reason and leaves *out unchanged.
bool parseGridFile(QByteArray bytes, GridFile* out, QString* error);

// Reads a whole regular file of at most kGridFileMaxBytes, opened without blocking; every
// reader of the program's files goes through here. On failure *error is what a load tells
// its user, naming the file as `kind` ("il file", "il piano") and its path, or saying that
// it does not exist.
bool readFileToLoad(const QString& path, const QString& kind, QByteArray* bytes, QString* error);

// What a load tells its user when the bytes read are refused for `reason`.
QString loadRefusal(const QString& path, const QString& kind, const QString& reason);

// Replaces `path` with what `write` puts on the device, through a temporary file that takes
// the old one's place only once complete. On failure *reason says why in Italian, a full
// disk and a file size limit by name.
bool saveWholeFile(
    const QString& path, const std::function<bool(QIODevice&)>& write, QString* reason);

// Reads and checks the whole file. On failure the Italian *error names the file and says
// why ("File non trovato: ..." when it does not exist).
bool readGridFile(const QString& path, GridFile* out, QString* error);

// Replaces the grid with the file: sized as the file says, every cell the file holds, and
// nothing else (cells the file does not reach are empty, nothing of the old grid survives,
// not even beyond the new size). Afterwards a grid of at least 2 x 2 has one fixed row and
// one fixed column again. The window wraps this call in one model reset, or fills a grid of
// its own off its thread; only there can a stop request end it half-way (see StopRequest.h),
// and that grid is then dropped.
void applyGridFile(const GridFile& file, GridStore& grid);

// readGridFile, then applyGridFile when it succeeded; the grid is untouched on failure.
bool loadGridFile(const QString& path, GridStore& grid, QString* error);

// Writes the whole grid, counts and cells, to `out`. On a failed write returns false and
// sets *error to the device's reason.
bool writeGridFile(const GridStore& grid, QIODevice& out, QString* error);

// Writes the grid to `path` through a temporary file that replaces the old one only once
// complete: on failure the previous file is left as it was, and the Italian *error names
// the file and says why.
bool saveGridFile(const GridStore& grid, const QString& path, QString* error);

// The distinct characters of the grid that a grid text file cannot hold (they would be
// written as "?"), separated by blanks; empty when every character fits.
QString charactersOutsideCp1252(const GridStore& g);

// Cells holding a line break (CR or LF), which the text file writes as spaces: the first
// kLineBreakCellsNamed as (column, row), and in *count how many there are.
inline constexpr size_t kLineBreakCellsNamed = 5;
std::vector<std::pair<int, int>> cellsWithLineBreaks(const GridStore& g, qint64* count);
