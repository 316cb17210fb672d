// The rota check fed from a grid and the fields, without a window.

#include <gtest/gtest.h>

#include "GridLayout.h"
#include "GridStore.h"
#include "RotaCheckBridge.h"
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
