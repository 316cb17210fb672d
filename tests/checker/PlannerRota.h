#pragma once

#include "RotaCheck.h"
#include "TurniAperti.h"

// The checker's view of the planner: the same conditions, every cell of the year and each
// worker's NoTurno and TurnoPref, as the window would hand them over.
inline CheckConditions conditionsOf(const TTurni& t)
{
    CheckConditions k;
    k.year = t.GetAnno();
    k.workers = t.GetLavoratori();
    k.shifts = t.GetNumTurni();
    k.perShift = t.GetLavPerTurno();
    k.runLength = t.GetRipTurni();
    k.staggering = t.GetTipoScacchiera();
    k.maxConsecutive = t.GetMaxGGCons();
    k.noSundayWork = t.GetNoLavDomenica();
    k.windowFrom = t.GetDataDa();
    k.windowTo = t.GetDataA();
    return k;
}

// `sundayDays` as the planner was given them: the checker cannot ask the planner.
inline void load(RotaChecker& c, const TTurni& t, const std::vector<int32_t>& sundayDays = {})
{
    CheckConditions k = conditionsOf(t);
    k.sundayDays = sundayDays;
    c.setConditions(k);
    const int32_t giorni = GiorniDellAnno(t.GetAnno());
    for (int32_t i = 1; i <= t.GetLavoratori(); ++i) {
        for (int32_t g = 1; g <= giorni; ++g)
            c.setCell(i, g, t.GetRisultato(i, g));
        if (t.GetNoTurno(i) != 0)
            c.setExcludedShift(i, std::to_string(t.GetNoTurno(i)));
        if (t.GetTurnoPref(i) != 0)
            c.setPreferredShift(i, std::to_string(t.GetTurnoPref(i)));
    }
}
