// The rota check fed from a grid and the fields, without a window.

#include <gtest/gtest.h>

#include "Conditions.h"
#include "GridLayout.h"
#include "GridStore.h"
#include "RotaCheckBridge.h"
#include "TTurniUnit.h"
#include "ValidFields.h"

// The check marks missing places on the roster rows only when the grid was laid out for the
// conditions' shifts: as many roster rows cut another way are not them.
TEST(RotaCheckBridge, CheckedRosterIsTheConditionsOnlyWhenShiftsMatch)
{
    struct Case {
        int shifts, perShift; // of the layout; the conditions ask for 3 of 2
        bool differs;
    };
    const Case cases[] = { { 3, 2, false }, { 2, 3, true }, { 6, 1, true } };
    for (const Case& c : cases) {
        GridStore g;
        layOutGrid(g, { 2026, 4, c.shifts, c.perShift, 365 }, {}, QLocale(QLocale::Italian));
        ConditionFields fields = campiValidi();
        fields.lavPerTurno = "2";
        RotaCheckBridge bridge(g);
        bridge.setConditions(fields);
        bridge.rebuild();
        bridge.check();
        EXPECT_EQ(s(bridge.note()).find("turni diversi") != std::string::npos, c.differs)
            << c.shifts << "x" << c.perShift << ": " << s(bridge.note());
    }
}

// An imbalance opens the worker's own count in the statistics; the places a blank table
// leaves open are no finding, and once a cell is typed they are counted one by one.
TEST(RotaCheckBridge, ImbalancesAndPlaces)
{
    GridStore g;
    const GridLayout layout { 2026, 4, 3, 2, 365 };
    layOutGrid(g, layout, {}, QLocale(QLocale::Italian));
    ConditionFields fields = campiValidi();
    fields.lavPerTurno = "2";
    RotaCheckBridge bridge(g);
    bridge.setConditions(fields);
    bridge.rebuild();
    bridge.check();
    EXPECT_TRUE(bridge.blank());
    // 6 places a day for 4 workers: what the conditions alone say is still said.
    EXPECT_EQ(s(bridge.headline()),
        "La tabella non è ancora stata calcolata. 1 avviso (Più posti che lavoratori).");
    EXPECT_EQ(bridge.report().count(CheckKind::Understaffed), 0);
    EXPECT_TRUE(bridge.scorecardRows().empty());

    // Op1 on shift 2 for 100 days, 14 Sundays among them, Op2 on shift 1 on 4 Sundays: the
    // team's shares are 26 days, 4 or 5 Sundays, 1 day of shift 1 and 25 of shift 2.
    for (int day = 1; day <= 100; ++day)
        g.setCell(day, 1, QStringLiteral("2"));
    for (int day : { 4, 11, 18, 25 })
        g.setCell(day, 2, QStringLiteral("1"));
    bridge.rebuild();
    bridge.check();
    EXPECT_FALSE(bridge.blank());
    EXPECT_EQ(bridge.shownCount(CheckKind::Understaffed), 2 * 3 * 365 - 104);
    EXPECT_EQ(bridge.report().count(CheckKind::Understaffed), 3 * 365);
    const int H = layout.rigaStatistiche();
    std::vector<std::pair<std::string, QPoint>> found;
    for (std::size_t i = 0; i < bridge.report().items.size(); ++i) {
        const CheckItem& item = bridge.report().items[i];
        if (item.kind == CheckKind::Imbalance) {
            found.emplace_back(item.text, bridge.cellOf(i));
            EXPECT_TRUE(bridge.marked(bridge.cellOf(i).x(), bridge.cellOf(i).y())) << item.text;
        }
    }
    const std::vector<std::pair<std::string, QPoint>> expected = {
        { "Op1: 100 giorni lavorati, la media è 26", { 3, H + 1 } },
        { "Op1: 14 domeniche lavorate, la media è 5", { 4, H + 1 } },
        { "Op1: 100 giorni sul turno 2, la media è 25", { 20, H + 1 } },
        { "Op2: 4 giorni lavorati, la media è 26", { 3, H + 2 } },
        { "Op2: 4 giorni sul turno 1, la media è 1", { 19, H + 2 } },
        { "Op2: 0 giorni sul turno 2, la media è 25", { 20, H + 2 } },
        { "Op3: 0 giorni lavorati, la media è 26", { 3, H + 3 } },
        { "Op3: 0 domeniche lavorate, la media è 5", { 4, H + 3 } },
        { "Op3: 0 giorni sul turno 2, la media è 25", { 20, H + 3 } },
        { "Op4: 0 giorni lavorati, la media è 26", { 3, H + 4 } },
        { "Op4: 0 domeniche lavorate, la media è 5", { 4, H + 4 } },
        { "Op4: 0 giorni sul turno 2, la media è 25", { 20, H + 4 } },
    };
    EXPECT_EQ(found, expected);
    EXPECT_NE(bridge.headline().indexOf(QStringLiteral("problemi")), -1);
}

// A rota just computed is read from the codes writeResult leaves, not from the grid: every
// finding, its place and the marks must be those of the grid itself, whatever the planner's
// cells hold (marks, numbers that are no shift, texts beyond Latin-1).
TEST(RotaCheckBridge, ReadFromCodesAsFromTheGrid)
{
    const ConditionFields fields = campiValidi();
    Conditions c;
    QString error;
    ASSERT_TRUE(readConditions(fields, &c, &error)) << s(error);
    const GridLayout layout { c.anno, c.lavoratori, c.numTurni, c.lavPerTurno, c.giorniAnno() };
    TTurni planner;
    applyConditions(c, planner);
    planner.Inizializza();
    const std::pair<int, const char*> kept[] = { { 3, "ferie" }, { 4, "0" }, { 5, "7" },
        { 6, "-1" }, { 7, "150" }, { 8, "\x80" }, { 9, "03" } };
    for (const auto& [day, text] : kept)
        planner.SetRisultato(1 + day % c.lavoratori, day, text);
    planner.Calcola();
    GridStore g;
    layOutGrid(g, layout, {}, QLocale(QLocale::Italian));
    RotaCodes codes;
    writeResult(g, layout, planner, {}, {}, &codes);

    RotaCheckBridge fromCodes(g), fromGrid(g);
    for (RotaCheckBridge* b : { &fromCodes, &fromGrid })
        b->setConditions(fields);
    fromCodes.rebuild(&codes);
    fromGrid.rebuild();
    fromCodes.check();
    fromGrid.check();
    EXPECT_EQ(s(fromCodes.headline()), s(fromGrid.headline()));
    ASSERT_EQ(fromCodes.report().items.size(), fromGrid.report().items.size());
    EXPECT_GT(fromGrid.report().items.size(), 0u);
    for (std::size_t i = 0; i < fromGrid.report().items.size(); ++i) {
        EXPECT_EQ(fromCodes.report().items[i].text, fromGrid.report().items[i].text);
        EXPECT_EQ(fromCodes.cellOf(i), fromGrid.cellOf(i));
    }
    EXPECT_EQ(fromCodes.scorecardRows(), fromGrid.scorecardRows());
    for (int col = 0; col < g.colCount(); ++col)
        for (int row = 0; row < g.rowCount(); ++row)
            ASSERT_EQ(fromCodes.marked(col, row), fromGrid.marked(col, row)) << col << "," << row;
}
