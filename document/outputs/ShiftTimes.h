#pragma once

#include <QString>
#include <QTime>
#include <map>

// When a shift starts and ends on the clock. An end at or before the start falls on the
// next day, as a night shift does.
struct ShiftTime {
    QTime start;
    QTime end;

    bool endsNextDay() const { return end <= start; }
};

// The clock times the user gave, by shift number 1..T; a shift without times is worked
// "all day" as far as calendars are concerned.
using ShiftTimes = std::map<int, ShiftTime>;

// Reads the "Orari turni" field: entries such as "1=06:00-14:00", separated by ';', for
// shifts 1..`shifts`; empty text gives no times. Refuses anything else, as a calendar built
// on a misread time would send a worker at the wrong hour. On failure answers false, leaves
// *out as it was and sets *error to an Italian sentence naming the field and the entry.
bool parseShiftTimes(const QString& text, int shifts, ShiftTimes* out, QString* error);

// "06:00–14:00", for legends.
QString shiftTimeText(const ShiftTime& time);
