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

// Every reader of a grid's layout (a new layout, the outputs, the check) gets these answers.
TEST(GridLayout, FoundFromTheGridsOwnCells)
{
    struct Case {
        const char* name;
        GridLayout laidOut;
        std::function<void(GridStore&, const GridLayout&)> edit;
        FoundLayout expected; // statisticsRow, workers, shifts, perShift
    };
    const GridLayout twoOfTwo { 2026, 3, 2, 2, 365 }; // header at row 3 + 4 + 3
    const GridLayout twelve { 2026, 2, 12, 1, 365 };
    const GridLayout twoOfOne { 2026, 2, 2, 1, 365 }; // H - 3 rows fit 2 shifts without workers
    auto write = [](int col, int row, const char* text) {
        return [=](GridStore& g, const GridLayout& l) {
            g.setCell(col, row < 0 ? l.rigaStatistiche() : row, QString::fromUtf8(text));
        };
    };
    const Case cases[] = {
        { "as laid out", twoOfTwo, {}, { 10, 3, 2, 2 } },
        { "a header typed higher up", twoOfTwo,
            [](GridStore& g, const GridLayout&) {
                const char* words[] = { "NoTurno", "TurnoPref", "GiorniLav", "Dom.Lavorate" };
                for (int col = 1; col <= 4; ++col)
                    g.setCell(col, 1, QString::fromUtf8(words[col - 1]));
            },
            { 10, 3, 2, 2 } },
        // No grid of this program names a 13th shift: a typed one names none.
        { "Turno13 typed after 12 shifts", twelve, write(19 + 12, -1, "Turno13"),
            { 17, 2, 12, 1 } },
        { "shift names gone", twoOfTwo, write(19, -1, ""), { 10, 3, 0, 0 } },
        { "a row added at the bottom", twoOfTwo,
            [](GridStore& g, const GridLayout& l) { g.setRowCount(l.righe() + 1); },
            { 10, 4, 2, 0 } },
        // Without a single worker the grid holds no rota, however its roster rows divide.
        { "statistics rows cut off", twoOfOne,
            [](GridStore& g, const GridLayout& l) { g.setRowCount(l.rigaStatistiche() + 1); },
            { 7, 0, 2, 0 } },
        { "fewer columns than days", twoOfTwo,
            [](GridStore& g, const GridLayout&) { g.setColCount(32); }, { 10, 3, 2, 2 } },
        { "no header", twoOfTwo, write(3, -1, "x"), { -1, 13, 0, 0 } }, // every row below the dates
    };
    for (const Case& c : cases) {
        GridStore g;
        layOutGrid(g, c.laidOut, {}, QLocale(QLocale::Italian));
        if (c.edit)
            c.edit(g, c.laidOut);
        const FoundLayout f = findGridLayout(g);
        EXPECT_EQ(f.statisticsRow, c.expected.statisticsRow) << c.name;
        EXPECT_EQ(f.workers, c.expected.workers) << c.name;
        EXPECT_EQ(f.shifts, c.expected.shifts) << c.name;
        EXPECT_EQ(f.perShift, c.expected.perShift) << c.name;
        const auto l = layoutOfGrid(g, 2026);
        EXPECT_EQ(l.has_value(), c.expected.perShift > 0) << c.name;
        if (l) {
            EXPECT_EQ(l->giorni, g.colCount() - 1) << c.name;
        }
    }
}
