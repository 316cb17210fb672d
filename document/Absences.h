#pragma once

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

#include "GridModel.h"

class GridStore;
class RotaDocument;

// The marks an absence usually carries; any other text the user types is an absence too.
QStringList absenceKinds();

// A run of the same mark on consecutive days of one worker's row: how the user sees an
// absence. Marks are hand entries like any other, so the planner, the text file and the plan
// file keep them without knowing what they mean.
struct Absence {
    int worker = 0; // 1-based, which is also its grid row
    int firstDay = 0; // day of the year, which is also its grid column
    int lastDay = 0;
    QString kind;

    int days() const { return lastDay - firstDay + 1; }
    bool operator==(const Absence&) const = default;
};

// Every absence of the grid's worker rows, worker by worker, day after day: runs of one text
// that is neither empty nor a shift number.
std::vector<Absence> findAbsences(const RotaDocument& document);
std::vector<Absence> findAbsences(const GridStore& g);
// "Op2: ferie 14; Op3: permesso 2": each worker's days of absence by kind, labelled as the
// grid's column 0 labels them; empty when there are none.
QString absenceDaysText(const GridStore& g);

// The date of a day column of the grid; invalid when the grid carries no year.
QDate dateOfDay(const RotaDocument& document, int day);
// The day column of a date in the grid's year; 0 when the date falls outside it.
int dayOfDate(const RotaDocument& document, const QDate& date);

// The writes that put `text` into every cell of `cells` (grid coordinates, fixed cells left
// out): hand entries in the worker rows, plain text elsewhere.
std::vector<CellWrite> fillWrites(
    const RotaDocument& document, const QRect& cells, const QString& text);

// What "Assenza…" asks to write: `kind` in `worker`'s cells from `firstDay` to `lastDay`.
struct AbsenceRequest {
    int worker = 0;
    int firstDay = 0;
    int lastDay = 0;
    QString kind;
};
// An Italian sentence saying why the request cannot be written; empty when it can.
QString absenceRequestError(const RotaDocument& document, const AbsenceRequest& request);
// Days of the request whose cell already holds a different hand entry.
std::vector<int> handEntriesInTheWay(const RotaDocument& document, const AbsenceRequest& request);
// The writes of the request; the days of handEntriesInTheWay are left out unless `overwrite`.
std::vector<CellWrite> absenceWrites(
    const RotaDocument& document, const AbsenceRequest& request, bool overwrite);
// The writes that empty the cells of an absence.
std::vector<CellWrite> removalWrites(const Absence& absence);

// "1 lug", the short day text of lists and the check's period.
QString shortDateText(const QDate& date);
