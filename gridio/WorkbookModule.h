#pragma once

#include <QString>
#include <vector>

class GridStore;
struct WorkbookChanges;
struct WorkbookSheet;

// The workbook writer is a module of its own, loaded on the first export (Modules.h). Only
// gridio's own export code sees this header.

// A spreadsheet cell holds at most this many characters; the library refuses longer texts.
constexpr qsizetype kMaxWorkbookCellChars = 32767;

enum class WorkbookWriteResult { Written, Failed, Stopped };

// The module's one entry, as writeWorkbook takes it. `stopRequested` is the program's own:
// the module's copy of the thread's stop flag would never be set.
using WorkbookWriterEntry = WorkbookWriteResult (*)(const GridStore& grid, int year,
    const QString& path, QString* error, WorkbookChanges* changes, const WorkbookSheet* extra,
    const std::vector<bool>& holidays, bool (*stopRequested)());

// The entry's name: a new number whenever its arguments change, so that a module of another
// build is refused rather than called with arguments it does not know.
#define ORVANTA_WORKBOOK_ENTRY "orvantaWriteWorkbook1"
