#include "RotaView.h"

#include "GridLayout.h"
#include "GridStore.h"

#include <algorithm>

namespace {

// Where the statistics header names the shifts: "Turno1" in this column, "Turno2" next...
constexpr int kFirstShiftColumn = 19;

} // namespace

bool RotaView::read(const GridStore& grid, int year, RotaView* out, QString* error)
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const PreviousGrid found = readPreviousGrid(grid);
    if (found.rigaStatistiche < 0 || found.lavoratori < 1)
        return refuse(QStringLiteral("La tabella non contiene turni: premere «Calcola!» (o "
                                     "«Azzera») per prepararla."));

    RotaView v;
    v.m_grid = &grid;
    const int H = found.rigaStatistiche;
    while (grid.cell(kFirstShiftColumn + v.m_shifts, H)
        == QStringLiteral("Turno%1").arg(v.m_shifts + 1))
        ++v.m_shifts;
    const int L = found.lavoratori;
    const int rosterRows = H - L - 3;
    if (v.m_shifts < 1 || rosterRows < v.m_shifts || rosterRows % v.m_shifts != 0)
        return refuse(QStringLiteral("La tabella non ha la forma di un calcolo dei turni (righe "
                                     "dei turni o intestazione delle statistiche alterate)."));

    const int gridYear = yearOfDate(grid.cell(1, 0));
    v.m_year = gridYear != 0 ? gridYear : year;
    if (!QDate(v.m_year, 1, 1).isValid())
        return refuse(QStringLiteral("Anno %1 non valido per la stampa.").arg(v.m_year));
    v.m_days = std::min(QDate(v.m_year, 1, 1).daysInYear(), grid.colCount() - 1);

    for (int n = 1; n <= L; ++n)
        v.m_workers.push_back({ n, grid.cell(0, n), 0 });
    const int perShift = rosterRows / v.m_shifts;
    for (int e = 0; e < rosterRows; ++e)
        v.m_roster.push_back({ L + 2 + e, grid.cell(0, L + 2 + e), e / perShift + 1 });
    *out = std::move(v);
    return true;
}

QString RotaView::text(const Row& row, int day) const
{
    return m_grid->cell(day, row.gridRow);
}

int RotaView::shiftOf(const Row& worker, int day) const
{
    return shiftOfCell(text(worker, day), m_shifts);
}
