#pragma once

#include <QColor>
#include <QString>
#include <vector>

#include "Festivi.h"

// A holiday's shade on screen: light amber under black text, apart from the Sundays' green.
inline const QColor kHolidayShade { 0xff, 0xdf, 0xa8 };

// The "Festivi locali" field: day/month pairs ("29/06"), separated by commas, semicolons or
// blanks. A day is accepted when some year has it, so "29/02" is taken and marks a holiday
// in leap years only. On failure answers false, leaves *out as it was and sets *error to an
// Italian sentence that names the field and the first pair it cannot read.
bool readLocalHolidays(const QString& text, std::vector<TGiornoMese>* out, QString* error);

// The pairs as the field shows them, "dd/MM" separated by ", ".
QString localHolidaysText(const std::vector<TGiornoMese>& days);

// The longest text the field takes: far more than every day of the year written out.
inline constexpr qsizetype kMaxLocalHolidaysText = 4000;

// The holiday name of each grid column 0..count-1 of `year` (column g is day g, 1 = 1
// January), empty for a working day, the label column and columns past the year.
std::vector<QString> holidayColumns(
    int year, const std::vector<TGiornoMese>& local, int count);

// As above, from the fields as typed: the year field and the local days field, each
// ignored while it cannot be read, so the grid keeps the national holidays it can.
std::vector<QString> holidayColumnsOfFields(const QString& yearText, const QString& localText,
    int count);
