#pragma once

// Conditions as a user could type them, for the tests of what reads them.

#include <QDate>
#include <string>

#include "Conditions.h"

inline std::string s(const QString& q)
{
    return q.toStdString();
}

// Four workers on three shifts of one in 2026, the window's defaults but the year.
inline ConditionFields campiValidi()
{
    ConditionFields c;
    c.anno = "2026";
    c.lavoratori = "4";
    c.numTurni = "3";
    c.lavPerTurno = "1";
    c.ripTurni = "5";
    c.tipoScacchiera = "-1";
    c.maxGGCons = "6";
    c.dataDa = QDate(2026, 1, 1);
    c.dataA = QDate(2026, 12, 31);
    return c;
}
