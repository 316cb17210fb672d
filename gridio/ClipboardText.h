#pragma once

#include <QString>
#include <vector>

class GridStore;

// Clipboard text of a rectangle of cells (grid coordinates, 0-based, all inclusive): rows
// top to bottom, cells left to right, a TAB between neighbouring cells and CR LF after
// every row, the last one included. Texts are copied unchanged, without quoting.
QString clipboardText(const GridStore& grid, int left, int top, int right, int bottom);

// Cells as a spreadsheet puts them on the clipboard: rows end with CR LF, LF or CR (the last
// one may be missing), cells are separated by TAB.
using ClipboardTable = std::vector<std::vector<QString>>;
ClipboardTable parseClipboardText(const QString& testo);
// As parseClipboardText, building only the cells of the first `rows` rows and `cols` columns,
// where the grid can take them; the others are only counted into `outside`. A paste of
// millions of cells onto a corner of the grid costs one pass over the text.
ClipboardTable parseClipboardText(QStringView testo, qint64 rows, qint64 cols, qint64* outside);
