#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "Conditions.h"
#include "GridFile.h"
#include "GridStore.h"
#include "HandEntries.h"

// The plan file: everything the user made, so that nothing is lost between sessions: the
// conditions as typed, the worker names, the whole grid and which cells are hand entries.
// JSON in UTF-8, so every character survives; a version number lets a newer program's file
// be refused instead of misread.
// Version 2 keeps the hand entries as row ranges per column; version 1 files, which list
// them as pairs, are still read.
inline constexpr int kPlanFileVersion = 2;
inline const char* const kPlanFileSuffix = "orvanta";

// Names a plan holds at most: the workers of the largest layout any conditions admit. Its
// grid has 2 x workers + 5 rows at least (one shift of one) by 366 columns at least (a
// year's days and the labels), within kGridFileMaxCells: 27,319 workers. A name beyond them
// labels nothing, however the conditions change, so the writer leaves it out and a file with
// more is no plan of this program; the names editor, which lays out every name, stays quick.
inline constexpr qsizetype kPlanFileMaxNames = (kGridFileMaxCells / 366 - 5) / 2;

struct PlanFile {
    ConditionFields condizioni;
    std::vector<QString> nomi;
    GridStore griglia;
    HandEntries manuali;
    // Set by the reader when the conditions are ones the fields would refuse: the plan is
    // still read, since its grid is worth keeping, and the window says what to correct.
    // Italian; empty when the conditions are valid. Not written.
    QString warning;
};

// What a plan file holds, read where it lies: the window saves its own grid without first
// copying it into a PlanFile.
struct PlanFileParts {
    const ConditionFields& condizioni;
    const std::vector<QString>& nomi;
    const GridStore& griglia;
    const HandEntries& manuali;
};

QByteArray planFileBytes(const PlanFile& plan);
QByteArray planFileBytes(const PlanFileParts& plan);

// Checks everything before answering: on failure *out is untouched and *error says in
// Italian what is wrong (damaged, not a plan, newer version, beyond the size bounds).
bool parsePlanFile(const QByteArray& bytes, PlanFile* out, QString* error);

// Reads and checks the whole file; the error names the file.
bool readPlanFile(const QString& path, PlanFile* out, QString* error);

// Writes through a temporary file that replaces the old one only once complete.
bool savePlanFile(const PlanFile& plan, const QString& path, QString* error);
bool savePlanFile(const PlanFileParts& plan, const QString& path, QString* error);

// Whether bytes look like a plan file rather than a grid text file: a grid text file starts
// with its column count, a plan file with a JSON object, perhaps after a byte-order mark an
// editor put there.
bool looksLikePlanFile(const QByteArray& start);
