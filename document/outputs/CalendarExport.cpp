#include "CalendarExport.h"

#include "RotaView.h"
#include "StopRequest.h"

#include <QDir>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <set>

namespace {

// RFC 5545 limits a content line to 75 octets, CR LF excluded.
constexpr qsizetype kLineOctets = 75;
// Long labels make file names that some file systems refuse.
constexpr qsizetype kMaxNameChars = 80;

// Marks that reorder the text around them without showing: a file name holding a
// right-to-left override can show "gpj.exe" as "exe.jpg".
bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E
        || c == 0x200F || c == 0x061C;
}

// A text as calendars and file names may carry it. A worker's label comes from a grid cell,
// which can hold any character, but NUL, ESC and the like break calendar readers and
// terminals, and bidi marks disguise a name. A line break or tab becomes a space, so that
// words stay apart on the one line a calendar's name has.
QString plainText(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            s += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control && !isBidiControl(c.unicode()))
            s += c;
    }
    return s;
}

// At most `maxChars` UTF-16 units of `text`, cut where a reader sees a character end: never
// inside a surrogate pair, an accent on its letter or an emoji sequence.
QString leftCharacters(const QString& text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // What follows the cut decides whether it falls inside a character: a combining mark or
    // an emoji modifier, one or two units long. Looking no further keeps a huge label cheap.
    QTextBoundaryFinder graphemes(
        QTextBoundaryFinder::Grapheme, QStringView(text).left(maxChars + 2));
    graphemes.setPosition(maxChars);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return text.left(std::max<qsizetype>(graphemes.position(), 0));
}

QByteArray escaped(const QString& text)
{
    QString s;
    for (QChar c : plainText(text)) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(','))
            s += QLatin1Char('\\');
        s += c;
    }
    return s.toUtf8();
}

// Appends one content line, folded so that no piece is longer than the limit and no UTF-8
// character is cut in two: a continuation line starts with a space.
void appendLine(QByteArray& out, const QByteArray& line)
{
    qsizetype at = 0;
    qsizetype room = kLineOctets;
    while (line.size() - at > room) {
        qsizetype cut = at + room;
        while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.mid(at, cut - at);
        out += "\r\n ";
        at = cut;
        room = kLineOctets - 1;
    }
    out += line.mid(at);
    out += "\r\n";
}

QByteArray dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

QByteArray dateTimeText(const QDate& d, const QTime& t)
{
    return dateText(d) + 'T' + t.toString(QStringLiteral("HHmmss")).toLatin1();
}

QString fileNameFor(const QString& label, int number)
{
    QString name;
    for (QChar c : plainText(label).trimmed()) {
        // Characters that some file system or desktop refuses in a name.
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
            name += QLatin1Char('_');
        else
            name += c;
    }
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name = leftCharacters(name, kMaxNameChars).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Lavoratore %1").arg(number);
    return name;
}

} // namespace

std::vector<WorkerCalendar> workerCalendars(
    const RotaView& rota, const ShiftTimes& times, const QDateTime& stamp)
{
    const QByteArray dtstamp
        = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    std::vector<WorkerCalendar> calendars;
    std::set<QString> taken;
    for (const RotaView::Row& worker : rota.workers()) {
        throwIfStopRequested();
        WorkerCalendar cal;
        const QString base = fileNameFor(worker.label, worker.gridRow);
        cal.fileName = base + QStringLiteral(".ics");
        for (int k = 2; taken.count(cal.fileName.toLower()); ++k)
            cal.fileName = QStringLiteral("%1 (%2).ics").arg(base).arg(k);
        taken.insert(cal.fileName.toLower());

        QByteArray& out = cal.ics;
        appendLine(out, "BEGIN:VCALENDAR");
        appendLine(out, "VERSION:2.0");
        appendLine(out, "PRODID:-//Orvanta//Turni//IT");
        appendLine(out, "CALSCALE:GREGORIAN");
        appendLine(out, "METHOD:PUBLISH");
        appendLine(out,
            "X-WR-CALNAME:"
                + escaped(QStringLiteral("Turni %1 – %2").arg(rota.year()).arg(worker.label)));
        for (int day = 1; day <= rota.days(); ++day) {
            const int shift = rota.shiftOf(worker, day);
            if (shift == 0)
                continue;
            const QDate date = rota.date(day);
            appendLine(out, "BEGIN:VEVENT");
            appendLine(out,
                "UID:" + dateText(date) + "-lav" + QByteArray::number(worker.gridRow) + "@orvanta");
            appendLine(out, "DTSTAMP:" + dtstamp);
            const auto clock = times.find(shift);
            if (clock == times.end()) {
                appendLine(out, "DTSTART;VALUE=DATE:" + dateText(date));
                appendLine(out, "DTEND;VALUE=DATE:" + dateText(date.addDays(1)));
            } else {
                // Local wall-clock times, without a time zone: the shift starts at 06:00
                // wherever the phone happens to be.
                const ShiftTime& t = clock->second;
                appendLine(out, "DTSTART:" + dateTimeText(date, t.start));
                appendLine(
                    out, "DTEND:" + dateTimeText(t.endsNextDay() ? date.addDays(1) : date, t.end));
            }
            appendLine(out, "SUMMARY:" + escaped(QStringLiteral("Turno %1").arg(shift)));
            appendLine(out,
                "DESCRIPTION:"
                    + escaped(QStringLiteral("Turno %1 di %2").arg(shift).arg(worker.label)));
            appendLine(out, "END:VEVENT");
            ++cal.events;
        }
        appendLine(out, "END:VCALENDAR");
        calendars.push_back(std::move(cal));
    }
    return calendars;
}

bool writeWorkerCalendars(const std::vector<WorkerCalendar>& calendars, const QString& folder,
    QString* error, int* written)
{
    if (written)
        *written = 0;
    for (const WorkerCalendar& cal : calendars) {
        throwIfStopRequested();
        const QString path = QDir(folder).filePath(cal.fileName);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(cal.ics) != cal.ics.size()
            || !file.commit()) {
            if (error)
                *error = QStringLiteral("Impossibile scrivere il calendario «%1»: %2.")
                             .arg(QDir::toNativeSeparators(path), file.errorString());
            return false;
        }
        if (written)
            ++*written;
    }
    return true;
}
