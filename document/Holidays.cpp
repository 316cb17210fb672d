/*
 * Reads the user's local holidays from text into a sorted list without duplicates, writes such a
 * list back as text, and spreads a year's holiday names over grid columns. The list is passed to
 * NomiFestivi, whose names by day of the year become names by column.
 */
#include "Holidays.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

// `out` must not be null and is written only on success, so a refused text leaves the caller's
// list untouched; `error` may be null.
bool readLocalHolidays(const QString& text, std::vector<TGiornoMese>* out, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Festivi locali: ") + why + QLatin1Char('.');
        return false;
    };
    if (text.size() > kMaxLocalHolidaysText)
        return fail(QStringLiteral("il testo è troppo lungo (al massimo %1 caratteri)")
                        .arg(kMaxLocalHolidaysText));
    // The field is empty at every start: the expressions below are compiled only for a text.
    if (text.isEmpty()) {
        out->clear();
        return true;
    }
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    static const QRegularExpression pair(QStringLiteral("^(\\d{1,2})/(\\d{1,2})$"));
    std::vector<TGiornoMese> days;
    // Separators at either end are skipped, and a text of nothing else yields an empty list.
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QRegularExpressionMatch m = pair.match(part);
        if (!m.hasMatch())
            return fail(QStringLiteral("«%1» non è un giorno nella forma giorno/mese "
                                       "(per esempio 29/06)")
                            .arg(part.left(20)));
        const int day = m.captured(1).toInt();
        const int month = m.captured(2).toInt();
        // 2000 is a leap year: a day any year has is a day 2000 has.
        if (!QDate(2000, month, day).isValid())
            return fail(QStringLiteral("%1 non è un giorno dell'anno").arg(part));
        days.push_back({ day, month });
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first. "29/6, 1/5,
    // 29/06" ends as 1 May and 29 June.
    std::sort(days.begin(), days.end(), [](const TGiornoMese& a, const TGiornoMese& b) {
        return a.Mese != b.Mese ? a.Mese < b.Mese : a.Giorno < b.Giorno;
    });
    days.erase(std::unique(days.begin(), days.end()), days.end());
    *out = std::move(days);
    return true;
}

// Two-digit padding and the comma keep the text readable by readLocalHolidays: day 1 of month 5
// becomes "01/05". An empty list gives an empty text.
QString localHolidaysText(const std::vector<TGiornoMese>& days)
{
    QStringList parts;
    for (const TGiornoMese& d : days)
        parts << QStringLiteral("%1/%2")
                     .arg(d.Giorno, 2, 10, QLatin1Char('0'))
                     .arg(d.Mese, 2, 10, QLatin1Char('0'));
    return parts.join(QStringLiteral(", "));
}

std::vector<QString> holidayColumns(int year, const std::vector<TGiornoMese>& local, int count)
{
    std::vector<QString> names(static_cast<size_t>(std::max(count, 0)));
    const std::vector<std::string> days = NomiFestivi(year, local);
    // Index g is both day of the year and grid column, so column 0, which holds the labels, stays
    // empty. The shorter of the two lists ends the loop; a non-positive count gives no columns.
    for (size_t g = 1; g < days.size() && g < names.size(); ++g)
        if (!days[g].empty())
            names[g] = QString::fromStdString(days[g]);
    return names;
}

std::vector<QString> holidayColumnsOfFields(
    const QString& yearText, const QString& localText, int count)
{
    std::vector<TGiornoMese> local;
    // The result is ignored: one unreadable day leaves `local` empty, so all the local holidays
    // drop out, not just that one.
    readLocalHolidays(localText, &local, nullptr);
    bool ok = false;
    const int year = yearText.trimmed().toInt(&ok);
    // A year text that is no number is passed on as year 0.
    return holidayColumns(ok ? year : 0, local, count);
}
