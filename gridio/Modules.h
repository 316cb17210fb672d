#pragma once

#include <QString>
#include <QStringList>

// Parts of the program built as modules and loaded on first use, so that the libraries they
// bring are loaded only by a user who needs them, not at every start: the workbook writer
// (the spreadsheet, zip and crypto libraries) and the print preview (Qt's print support).

// The entry `entry` of the module file `fileName`, loaded on the first call and kept for
// the rest of the run. Looked for where the package installs it, found from the program's
// own place so that any prefix works, then, for a program run from its build tree, where it
// was built. Nothing is kept after a failure, so a module installed meanwhile is found on
// the next call. On failure answers null and sets *reason to an Italian reason naming the
// module, to follow a colon.
QFunctionPointer moduleEntry(const QString& fileName, const char* entry, QString* reason);

// The folders where modules are looked for; empty for the program's own. Every entry is
// looked for again. For tests.
void setModuleFolders(const QStringList& folders);
