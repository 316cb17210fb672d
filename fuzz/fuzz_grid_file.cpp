// The grid text file reader on any bytes. Beyond not crashing: a refused file leaves the
// output as it was, an accepted one fills the grid exactly with its lines, and saving the
// grid then loading it back gives the same grid.
#include "Cp1252.h"
#include "GridFile.h"
#include "GridStore.h"

#include <QBuffer>
#include <QList>
#include <cstdio>
#include <cstdlib>

namespace {

// Larger grids only cost time per run: the sizes have tests of their own.
constexpr qint64 kMaxCells = 256;

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_grid_file: %s\n", what);
        std::abort();
    }
}

bool sameFile(const GridFile& a, const GridFile& b)
{
    return a.colCount == b.colCount && a.rowCount == b.rowCount && a.bytes == b.bytes
        && a.cellsStart == b.cellsStart && a.countsFound == b.countsFound
        && a.cellLines == b.cellLines;
}

// A grid with texts inside and well beyond any size the input can reach, so a load that
// keeps anything of it shows.
GridStore oldGrid()
{
    GridStore g;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            g.setCell(c * 20, r * 20, QStringLiteral("old"));
    return g;
}

// Cell texts of an accepted file, read the simplest way: the lines after the counts, each
// without its line end and without any CR.
QList<QString> expectedCells(const GridFile& file, qint64 cells)
{
    QList<QString> texts;
    const QByteArray rest = file.bytes.mid(file.cellsStart);
    if (rest.isEmpty())
        return texts;
    for (QByteArray line : rest.split('\n')) {
        if (texts.size() == cells)
            break;
        line.replace("\r", "");
        texts.append(fromCp1252(std::string_view(line.constData(), size_t(line.size()))));
    }
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    GridFile file;
    file.colCount = -7;
    file.rowCount = -9;
    file.bytes = "untouched";
    file.cellsStart = 3;
    file.countsFound = 5;
    file.cellLines = 11;
    const GridFile untouched = file;
    QString error;
    if (!parseGridFile(bytes, &file, &error)) {
        require(!error.isEmpty(), "refused without a reason");
        require(sameFile(file, untouched), "a refused file changed the output");
        return 0;
    }
    const int cols = std::max(file.colCount, 1);
    const int rows = std::max(file.rowCount, 1);
    const qint64 cells = qint64(cols) * rows;
    if (cells > kMaxCells)
        return 0;

    GridStore grid = oldGrid();
    applyGridFile(file, grid);
    require(grid.colCount() == cols && grid.rowCount() == rows, "size not as announced");
    // The old grid had one fixed row and column; only a single row or column loses them.
    require(grid.fixedCols() == std::min(1, cols - 1), "fixed columns");
    require(grid.fixedRows() == std::min(1, rows - 1), "fixed rows");
    const QList<QString> expected = expectedCells(file, cells);
    for (qint64 i = 0; i < cells; ++i) {
        const int c = int(i / rows);
        const int r = int(i % rows);
        const QString text = grid.cell(c, r);
        require(text == (i < expected.size() ? expected[i] : QString()), "cell not as in file");
        require(grid.cellLength(c, r) == text.size(), "cell length");
    }
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            require(grid.cell(c * 20, r * 20).isEmpty() || (c * 20 < cols && r * 20 < rows),
                "a text of the old grid survived the load");

    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    require(writeGridFile(grid, saved, &error), "save failed");
    GridFile again;
    require(parseGridFile(saved.data(), &again, &error), "saved file refused");
    require(gridFileDefect(again).isEmpty(), "saved file not whole");
    GridStore back = oldGrid();
    applyGridFile(again, back);
    require(back.colCount() == cols && back.rowCount() == rows, "round trip size");
    require(back.fixedCols() == grid.fixedCols() && back.fixedRows() == grid.fixedRows(),
        "round trip fixed row and column");
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            require(back.cell(c, r) == grid.cell(c, r), "round trip cell");
    return 0;
}
