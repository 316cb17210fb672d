/*
 * Finds absences in a rota grid and turns changes to them into lists of cell writes, which are
 * returned without touching the document. Absences are derived, not stored: findAbsences collects
 * the texts of the worker rows that are no shift and joins equal neighbours into runs, which
 * absenceDaysText then sums. A request is meant to pass absenceRequestError first, since
 * handEntriesInTheWay and absenceWrites check no bounds themselves. Days are grid columns and
 * workers are grid rows, both counted from 1.
 */
#include "Absences.h"

#include <QLocale>
#include <algorithm>

#include "GridLayout.h"
#include "RotaDocument.h"

QStringList absenceKinds()
{
    return { QStringLiteral("ferie"), QStringLiteral("malattia"), QStringLiteral("permesso"),
        QStringLiteral("formazione") };
}

std::vector<Absence> findAbsences(const RotaDocument& document)
{
    return findAbsences(document.store());
}

// Relies on findAbsences returning the runs grouped by worker: totals gather in `kinds` until the
// worker changes, then flush makes one entry of them. Ferie on days 1 to 10 and 20 to 23 are two
// runs but come out as "ferie 14".
QString absenceDaysText(const GridStore& g)
{
    QStringList workers;
    int worker = 0;
    QList<QPair<QString, int>> kinds;
    auto flush = [&] {
        if (kinds.isEmpty())
            return;
        QStringList parts;
        for (const auto& [kind, days] : kinds)
            parts << QStringLiteral("%1 %2").arg(kind).arg(days);
        const QString label
            = g.cell(0, worker).isEmpty() ? QStringLiteral("Op%1").arg(worker) : g.cell(0, worker);
        workers << QStringLiteral("%1: %2").arg(label, parts.join(QStringLiteral(", ")));
        kinds.clear();
    };
    for (const Absence& a : findAbsences(g)) {
        if (a.worker != worker) {
            flush();
            worker = a.worker;
        }
        auto it = std::find_if(kinds.begin(), kinds.end(),
            [&](const QPair<QString, int>& k) { return k.first == a.kind; });
        if (it == kinds.end())
            kinds.append({ a.kind, a.days() });
        else
            it->second += a.days();
    }
    // The loop flushes only when another worker begins, so the last worker's totals are still
    // pending here.
    flush();
    return workers.join(QStringLiteral("; "));
}

std::vector<Absence> findAbsences(const GridStore& g)
{
    const FoundLayout l = findGridLayout(g);
    // When the layout gives no shift count, kMaxShifts is the limit for telling shift numbers from
    // marks.
    const int shifts = l.shifts > 0 ? l.shifts : kMaxShifts;
    const int lastDay = g.colCount() - 1;
    const int workers = std::min(l.workers, g.rowCount() - 1);
    // Nearly every cell is a shift or empty: the days are read a column at a time, as the
    // store keeps them, and only the marks are taken, then put in each worker's order.
    std::vector<std::pair<int, int>> marks; // (worker, day)
    for (int d = 1; d <= lastDay; ++d) {
        const GridStore::ColumnReader column = g.columnReader(d);
        std::string_view latin1;
        for (int w = 1; w <= workers; ++w) {
            const bool mark = column.latin1Cell(w, latin1)
                ? !latin1.empty() && shiftOfLatin1(latin1, shifts) == 0
                : g.cellLength(d, w) > 0 && shiftOfStoredCell(g, d, w, shifts) == 0;
            if (mark)
                marks.emplace_back(w, d);
        }
    }
    // Marks were gathered day by day; sorting the pairs by worker, then day, makes the cells of a
    // run neighbours.
    std::sort(marks.begin(), marks.end());
    std::vector<Absence> found;
    Absence run;
    for (const auto& [w, d] : marks) {
        const QString text = g.cell(d, w);
        // A missing day, another text or another worker ends the run: ferie on days 3 to 5 and
        // malattia on day 6 give 3-5 and 6-6. The initial run has worker 0, which no mark can
        // match.
        if (run.worker == w && run.lastDay == d - 1 && text == run.kind) {
            run.lastDay = d;
            continue;
        }
        if (run.worker != 0)
            found.push_back(run);
        run = { w, d, d, text };
    }
    if (run.worker != 0)
        found.push_back(run);
    return found;
}

QDate dateOfDay(const RotaDocument& document, int day)
{
    const int year = yearOfDate(document.store().cell(1, 0));
    if (year == 0)
        return {};
    return QDate(year, 1, 1).addDays(day - 1);
}

// The result is also 0 when the grid has no year. Test for it before calling dateOfDay, which
// would turn 0 into 31 December of the year before.
int dayOfDate(const RotaDocument& document, const QDate& date)
{
    const int year = yearOfDate(document.store().cell(1, 0));
    if (year == 0 || !date.isValid() || date.year() != year)
        return 0;
    return date.dayOfYear();
}

std::vector<CellWrite> fillWrites(
    const RotaDocument& document, const QRect& cells, const QString& text)
{
    const GridStore& g = document.store();
    std::vector<CellWrite> writes;
    const int left = std::max(cells.left(), g.fixedCols());
    const int top = std::max(cells.top(), g.fixedRows());
    const int right = std::min(cells.right(), g.colCount() - 1);
    const int bottom = std::min(cells.bottom(), g.rowCount() - 1);
    // A selection wholly outside the editable cells leaves a clamped range whose end precedes its
    // start, so nothing is written.
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            writes.push_back({ col, row, text, row <= document.workerRows() });
    return writes;
}

QString absenceRequestError(const RotaDocument& document, const AbsenceRequest& r)
{
    const GridStore& g = document.store();
    if (r.worker < 1 || r.worker > document.workerRows())
        return QStringLiteral("Scegliere un lavoratore della tabella.");
    if (r.firstDay < 1 || r.lastDay > g.colCount() - 1 || r.firstDay > r.lastDay)
        return QStringLiteral("Il primo giorno deve venire prima dell'ultimo, entrambi nell'anno "
                              "della tabella.");
    const QString kind = r.kind.trimmed();
    if (kind.isEmpty())
        return QStringLiteral("Scrivere il tipo di assenza, per esempio «ferie».");
    // The limit is kMaxShifts, not the shift count of this grid. The digit test also refuses texts
    // such as "2ferie", and front() needs the emptiness check above.
    if (shiftOfCell(kind, kMaxShifts) != 0 || kind.front().isDigit())
        return QStringLiteral("Il tipo di assenza non può essere un numero: un numero è un turno.");
    return {};
}

std::vector<int> handEntriesInTheWay(const RotaDocument& document, const AbsenceRequest& r)
{
    std::vector<int> days;
    const QString kind = r.kind.trimmed();
    for (int d = r.firstDay; d <= r.lastDay; ++d)
        if (document.isHandEntry(d, r.worker) && document.store().cell(d, r.worker) != kind)
            days.push_back(d);
    return days;
}

std::vector<CellWrite> absenceWrites(
    const RotaDocument& document, const AbsenceRequest& r, bool overwrite)
{
    const QString kind = r.kind.trimmed();
    std::vector<CellWrite> writes;
    for (int d = r.firstDay; d <= r.lastDay; ++d) {
        // The same test as in handEntriesInTheWay; keep the two alike, so that the days reported
        // to the user are exactly the days skipped.
        if (!overwrite && document.isHandEntry(d, r.worker)
            && document.store().cell(d, r.worker) != kind)
            continue;
        writes.push_back({ d, r.worker, kind, true });
    }
    return writes;
}

std::vector<CellWrite> removalWrites(const Absence& a)
{
    std::vector<CellWrite> writes;
    for (int d = a.firstDay; d <= a.lastDay; ++d)
        writes.push_back({ d, a.worker, QString(), false });
    return writes;
}

QString shortDateText(const QDate& date)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(date, QStringLiteral("d MMM"));
}
