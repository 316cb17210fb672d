#pragma once

#include <QString>

class QFile;

enum class OpenResult { Opened, Missing, Refused };

// Opens `path` for reading only if it is a regular file, decided on the opened file itself
// and without ever blocking: opening a FIFO for reading waits for a writer that may never
// come, and a device can be read forever. Missing when nothing has that name; Refused with
// an Italian `*reason` for anything else that is not a readable regular file. Every file
// reader opens through here.
OpenResult openRegularFile(const QString& path, QFile& file, QString* reason);

// A file size limit (ulimit -f) kills a process with SIGXFSZ on the write that crosses it,
// losing every unsaved change. Ignored, that write fails with EFBIG instead, and the save
// reports it. Called once at program start.
void ignoreFileSizeSignal();
