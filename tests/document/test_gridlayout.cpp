// The grid layout, without a window.

#include <gtest/gtest.h>

#include "GridLayout.h"
#include "GridStore.h"

namespace {

std::string s(const QString& q)
{
    return q.toStdString();
}

} // namespace

TEST(GridLayout, YearOfADateText)
{
    const std::pair<const char*, int> casi[] = {
        { "01/01/26", 2026 }, // Italian short format
        { "1/1/2024", 2024 },
        { "2024-01-01", 2024 },
        { "1 Jan 2024", 2024 }, // what a system without a language wrote
        { "1/1/99", 2099 },
        { "01.01.2025", 2025 },
        { "1/1/1850", 0 },
        { "Op1", 0 },
        { "", 0 },
        { "32/13/2024", 0 },
    };
    for (const auto& [testo, anno] : casi)
        EXPECT_EQ(yearOfDate(QString::fromUtf8(testo)), anno) << testo;
}

TEST(GridLayout, ShiftOfACell)
{
    const std::pair<const char*, int> casi[] = { { "1", 1 }, { "3", 3 }, { "4", 0 }, { "0", 0 },
        { "-1", 0 }, { "03", 3 }, { " 3", 0 }, { "ferie", 0 }, { "", 0 }, { "99999999999", 0 } };
    for (const auto& [testo, turno] : casi)
        EXPECT_EQ(shiftOfCell(QString::fromUtf8(testo), 3), turno) << testo;
}

TEST(GridLayout, OldLayoutFoundFromItsHeader)
{
    GridStore g;
    const GridLayout l { 2026, 3, 2, 1, 365 };
    layOutGrid(g, l, {}, QLocale(QLocale::Italian));
    g.setCell(1, l.rigaStatistiche() + 2, QStringLiteral("2"));
    g.setCell(2, l.rigaStatistiche() + 3, QStringLiteral("1"));
    // A header typed higher up is not the statistics block.
    g.setCell(1, 1, QStringLiteral("NoTurno"));
    g.setCell(2, 1, QStringLiteral("TurnoPref"));
    g.setCell(3, 1, QStringLiteral("GiorniLav"));
    g.setCell(4, 1, QStringLiteral("Dom.Lavorate"));

    const PreviousGrid p = readPreviousGrid(g);
    EXPECT_EQ(p.rigaStatistiche, 3 + 2 + 3);
    EXPECT_EQ(p.lavoratori, 3);
    EXPECT_EQ(p.noTurno, (std::vector<QString> { "", "2", "" }));
    EXPECT_EQ(p.turnoPref, (std::vector<QString> { "", "", "1" }));

    GridStore senza;
    senza.setRowCount(7);
    EXPECT_EQ(readPreviousGrid(senza).rigaStatistiche, -1);
    EXPECT_EQ(readPreviousGrid(senza).lavoratori, 6);
}

TEST(GridLayout, StatisticsAndRosterFromTheWorkerRows)
{
    GridStore g;
    // 2026 begins on a Thursday: days 4 and 32 (1 February) are Sundays.
    const GridLayout l { 2026, 2, 2, 1, 365 };
    layOutGrid(g, l, {}, QLocale(QLocale::Italian));
    const std::pair<int, const char*> worker1[]
        = { { 1, "1" }, { 4, "2" }, { 32, "2" }, { 33, "ferie" }, { 34, "3" }, { 35, "0" } };
    for (const auto& [d, t] : worker1)
        g.setCell(d, 1, QString::fromUtf8(t));
    g.setCell(1, 2, QStringLiteral("1")); // two workers on shift 1 of day 1, with P = 1
    writeRosters(g, l);
    writeStatistics(g, l);

    const int H = l.rigaStatistiche();
    auto riga = [&](int r, int da, int a) {
        std::vector<std::string> v;
        for (int c = da; c <= a; ++c)
            v.push_back(s(g.cell(c, r)));
        return v;
    };
    // Days worked, Sundays, January, February, shifts 1 and 2.
    EXPECT_EQ(riga(H + 1, 3, 4), (std::vector<std::string> { "3", "2" }));
    EXPECT_EQ(riga(H + 1, 6, 7), (std::vector<std::string> { "2", "1" }));
    EXPECT_EQ(riga(H + 1, 19, 20), (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(riga(H + 2, 3, 4), (std::vector<std::string> { "1", "0" }));
    // The roster lists the first worker of shift 1 and keeps the second out of shift 2's row.
    EXPECT_EQ(s(g.cell(1, l.primaRigaTurni())), "1");
    EXPECT_EQ(s(g.cell(1, l.primaRigaTurni() + 1)), "");
    EXPECT_EQ(s(g.cell(4, l.primaRigaTurni() + 1)), "1");
}
