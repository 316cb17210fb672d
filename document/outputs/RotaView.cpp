/*
 * Locates the rota inside the result grid once, then answers per-day questions straight from the
 * cells. read() has to succeed first: it stores the grid's address, so later lookups need that
 * grid alive with its layout unchanged. *out is written only on success.
 */
#include "RotaView.h"

#include "GridLayout.h"
#include "GridStore.h"

#include <algorithm>

bool RotaView::read(const GridStore& grid, int year, RotaView* out, QString* error)
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const FoundLayout found = findGridLayout(grid);
    if (found.statisticsRow < 0 || found.workers < 1)
        return refuse(QStringLiteral("La tabella non contiene turni: premere «Calcola!» (o "
                                     "«Azzera») per prepararla."));
    if (!found.rosterAddsUp())
        return refuse(QStringLiteral("La tabella non ha la forma di un calcolo dei turni (righe "
                                     "dei turni o intestazione delle statistiche alterate)."));

    RotaView v;
    v.m_grid = &grid;
    v.m_shifts = found.shifts;
    const int gridYear = yearOfDate(grid.cell(1, 0));
    v.m_year = gridYear != 0 ? gridYear : year;
    if (!QDate(v.m_year, 1, 1).isValid())
        return refuse(QStringLiteral("Anno %1 non valido per la stampa.").arg(v.m_year));
    // Column 0 holds the labels, so a grid of 366 columns gives 365 days even in a leap year.
    v.m_days = std::min(QDate(v.m_year, 1, 1).daysInYear(), grid.colCount() - 1);

    const int L = found.workers;
    for (int n = 1; n <= L; ++n)
        v.m_workers.push_back({ n, grid.cell(0, n), 0 });
    // Roster rows run shift by shift: with 10 workers and 2 per shift, e = 3 is grid row 15 and
    // shift 3 / 2 + 1 = 2.
    for (int e = 0; e < found.shifts * found.perShift; ++e)
        v.m_roster.push_back({ L + 2 + e, grid.cell(0, L + 2 + e), e / found.perShift + 1 });
    *out = std::move(v);
    return true;
}

QString RotaView::text(const Row& row, int day) const
{
    return m_grid->cell(day, row.gridRow);
}

QString RotaView::textStart(const Row& row, int day, qsizetype maxChars) const
{
    return m_grid->cellPrefix(day, row.gridRow, maxChars);
}

int RotaView::shiftOf(const Row& worker, int day) const
{
    return shiftOfCell(text(worker, day), m_shifts);
}
