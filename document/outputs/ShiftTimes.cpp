/*
 * Turns the typed list of shift hours into a map and formats single entries back for display.
 * Parsing stops at the first bad entry, whose reason gets the field name and a full stop from one
 * helper. Times collect in a local map, which replaces *out only after the last entry passes.
 */
#include "ShiftTimes.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kField = QStringLiteral("Orari turni");

QString example()
{
    return QStringLiteral("per esempio 1=06:00-14:00; 2=14:00-22:00; 3=22:00-06:00");
}

} // namespace

bool parseShiftTimes(const QString& text, int shifts, ShiftTimes* out, QString* error)
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = kField + QStringLiteral(": ") + why + QLatin1Char('.');
        return false;
    };
    static const QRegularExpression entryForm(QStringLiteral(
        R"(^\s*([0-9]{1,3})\s*=\s*([0-9]{1,2}):([0-9]{2})\s*-\s*([0-9]{1,2}):([0-9]{2})\s*$)"));

    ShiftTimes times;
    // A trailing or doubled ';' adds no entry, so a copied list need not be trimmed.
    for (const QString& entry : text.split(QLatin1Char(';'))) {
        if (entry.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch m = entryForm.match(entry);
        // The two-string arg() fills both places in one pass, so a %2 typed by the user stays as
        // typed.
        if (!m.hasMatch())
            return refuse(QStringLiteral("«%1» non è nella forma turno=HH:MM-HH:MM (%2)")
                              .arg(entry.trimmed(), example()));
        // At most three digits match, so toInt() cannot overflow; 01 and 1 are the same shift and
        // clash below.
        const int shift = m.captured(1).toInt();
        if (shift < 1 || shift > shifts)
            return refuse(QStringLiteral("il turno %1 non esiste (turni da 1 a %2)")
                              .arg(m.captured(1))
                              .arg(shifts));
        if (times.count(shift))
            return refuse(QStringLiteral("il turno %1 ha due orari").arg(shift));
        ShiftTime t;
        // Groups 2 and 4 are the hours, each followed by its minutes; 24:00 fits the pattern but
        // is no valid QTime.
        for (int at : { 2, 4 }) {
            const QTime clock(m.captured(at).toInt(), m.captured(at + 1).toInt());
            if (!clock.isValid())
                return refuse(QStringLiteral("«%1:%2» del turno %3 non è un'ora del giorno "
                                             "(da 00:00 a 23:59)")
                                  .arg(m.captured(at), m.captured(at + 1))
                                  .arg(shift));
            (at == 2 ? t.start : t.end) = clock;
        }
        // endsNextDay() tests end <= start, so equal times would pass for a 24-hour shift.
        if (t.start == t.end)
            return refuse(QStringLiteral("il turno %1 inizia e finisce alle %2: indicare la fine")
                              .arg(shift)
                              .arg(t.start.toString(QStringLiteral("HH:mm"))));
        times[shift] = t;
    }
    *out = std::move(times);
    return true;
}

QString shiftTimeText(const ShiftTime& time)
{
    return time.start.toString(QStringLiteral("HH:mm")) + QChar(0x2013)
        + time.end.toString(QStringLiteral("HH:mm"));
}
