#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class GridStore;
class QDateTime;

// A worksheet of texts beside the grid's, rows top to bottom and cells left to right, written
// as text cells like the grid's.
struct WorkbookSheet {
    QString name;
    std::vector<QStringList> rows;
};

// What the workbook could not take as the grid has it.
struct WorkbookChanges {
    // Characters a cell cannot hold (NUL, lone surrogates, U+FFFE, U+FFFF), each written
    // as U+FFFD.
    qint64 replacedChars = 0;
    // Texts longer than a spreadsheet cell holds, cut to its limit.
    qint64 cutCells = 0;
};

// Italian, for the status line: what `changes` altered; empty when nothing was.
QString workbookNotice(const WorkbookChanges& changes);

// Writes the whole grid, fixed row and column included, as text cells (never formulas) into
// the first worksheet of a new workbook at `path`: grid cell (c, r) goes to sheet row r + 1,
// column c + 1. A plain integer ("12", "-3", not "007" nor "+1") becomes a number; every other
// text stays text, never a formula. The grid's fixed row and column (the first of each) stay frozen
// on screen, and the columns of the days of `year` that fall on a Sunday are shaded green as in the
// grid (nothing is shaded for a year that has no calendar). The file is read back before
// success is reported. On failure returns false and sets *error to an Italian reason; a
// partly written file may remain at `path`. On success *changes tells what no cell could
// hold as it was. `extra`, when given, becomes a second worksheet after the grid's.
// `holidays` marks the grid's columns that are public holidays (true at [column]), shaded
// amber as on screen; a Sunday keeps its green. The writer is a module loaded on the first
// call (Modules.h); when it cannot be loaded, nothing is written and *error says why.
bool writeWorkbook(const GridStore& grid, int year, const QString& path, QString* error,
    WorkbookChanges* changes = nullptr, const WorkbookSheet* extra = nullptr,
    const std::vector<bool>& holidays = {});

// Hands a written workbook to the desktop; answers whether some application took it.
using WorkbookOpener = std::function<bool(const QString& path)>;

// QDesktopServices::openUrl on the file: the desktop's default spreadsheet application.
bool openWithDesktop(const QString& path);

struct WorkbookExport {
    // Where the workbook was written; empty when it could not be written.
    QString path;
    // The opener's answer. True does not prove that a window opened.
    bool opened = false;
    // Italian, for the status line: what the workbook holds differently from the grid
    // (replaced characters, cut texts). Empty when it holds the grid as it is.
    QString notice;
    // Italian, for an error box: why the workbook was not written, or, when no application
    // took it, where it lies so the user can open it by hand. Empty on full success.
    QString error;
    // The workbook writer could not be loaded (`error` says why): nothing was written.
    bool writerMissing = false;
};

// Writes the grid into a new folder readable by the user only, under the system's temporary
// folder, and hands the workbook to `opener`. The folder and the file stay after the program
// ends, since the spreadsheet keeps the file open; a workbook that could not be written is
// removed together with its folder. Folders of earlier exports go first, once a day old.
WorkbookExport exportWorkbook(const GridStore& grid, int year,
    const WorkbookOpener& opener = openWithDesktop, const WorkbookSheet* extra = nullptr,
    const std::vector<bool>& holidays = {});

// The two halves of exportWorkbook, for a caller that writes off the window's thread and
// hands the workbook to the desktop from it: the write, whose folder goes again when the
// workbook cannot be written whole or its writing is stopped, and the handing over, which
// sets `opened` and, when no application took it, `error`.
WorkbookExport writeExportWorkbook(const GridStore& grid, int year,
    const WorkbookSheet* extra = nullptr, const std::vector<bool>& holidays = {});
void openExportedWorkbook(WorkbookExport& written, const WorkbookOpener& opener);

// Removes from `tempFolder` the folders that exportWorkbook made ("orvanta-" and six
// characters, owned by this user, closed to others, holding nothing but the workbook) whose
// folder and workbook are more than a day older than `now`. Answers how many went.
int removeStaleWorkbookFolders(const QString& tempFolder, const QDateTime& now);
