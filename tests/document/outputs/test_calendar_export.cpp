#include "CalendarExport.h"
#include "RotaView.h"
#include "SampleRota.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <set>

namespace {

// Marks that are no shifts, and a typed shift, among the computed entries.
const std::map<std::pair<int, int>, QString> kMarks {
    { { 1, 10 }, QStringLiteral("ferie") },
    { { 1, 11 }, QStringLiteral("malattia") },
    { { 2, 60 }, QStringLiteral("3") },
};

// What python3-icalendar reads in every calendar of `folder`, by file name.
QJsonObject parsedCalendars(const QString& folder)
{
    QProcess python;
    python.start(QStringLiteral(SYSTEM_PYTHON), { QStringLiteral(READ_CALENDARS), folder });
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0)
        qFatal("the calendar reader failed: %s", python.readAllStandardError().constData());
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Every content line ends in CR LF and holds at most 75 octets; a folded line goes on with
// a space. Answers the first offence.
QString lineFault(const QByteArray& ics)
{
    if (!ics.endsWith("\r\n"))
        return QStringLiteral("no CR LF at the end");
    const QList<QByteArray> lines = ics.chopped(1).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (!line.endsWith('\r'))
            return QStringLiteral("line %1 ends in a bare LF").arg(i + 1);
        line.chop(1);
        if (line.size() > 75)
            return QStringLiteral("line %1 holds %2 octets").arg(i + 1).arg(line.size());
        if (line.contains('\r'))
            return QStringLiteral("line %1 holds a bare CR").arg(i + 1);
        if (QString::fromUtf8(line).contains(QChar::ReplacementCharacter))
            return QStringLiteral("line %1 cuts a character in two").arg(i + 1);
    }
    return {};
}

} // namespace

class TestCalendarExport : public QObject {
    Q_OBJECT

private slots:
    void readByAParser_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("times");

        QTest::newRow("all-day events, names to escape")
            << QStringList { "Mario Rossi", "Anna, Bianchi; \"capo\"", "Luca\\Verdi" } << QString();
        QTest::newRow("clock times with a night shift")
            << QStringList {} << QStringLiteral("1=06:00-14:00; 2=14:00-22:00; 3=22:00-06:00");
        QTest::newRow("one shift timed, the others all day")
            << QStringList { "Giulia" } << QStringLiteral("2=08:30-17:00");
        QTest::newRow("a name folded across lines") << QStringList { QStringLiteral("Élodie ")
            + QString(40, QChar(0xe8)) + QStringLiteral(" Marchetti-Sant'Angelo") }
                                                    << QStringLiteral("3=22:00-06:00");
        QTest::newRow("the same name twice") << QStringList { "Sara", "Sara" } << QString();
    }

    void readByAParser()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, times);

        SampleRota sample;
        sample.names = names;
        sample.marks = kMarks;
        const GridStore grid = sample.grid();
        RotaView rota;
        QString error;
        QVERIFY2(RotaView::read(grid, 0, &rota, &error), qPrintable(error));
        ShiftTimes clock;
        QVERIFY2(parseShiftTimes(times, sample.shifts, &clock, &error), qPrintable(error));

        const QDateTime stamp(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);
        const std::vector<WorkerCalendar> calendars = workerCalendars(rota, clock, stamp);
        QCOMPARE(calendars.size(), size_t(sample.workers));
        QTemporaryDir dir;
        QVERIFY2(writeWorkerCalendars(calendars, dir.path(), &error), qPrintable(error));
        const QJsonObject parsed = parsedCalendars(dir.path());
        QCOMPARE(parsed.size(), sample.workers);

        const int H = sample.layout().rigaStatistiche();
        std::set<QString> uids;
        for (int n = 1; n <= sample.workers; ++n) {
            const WorkerCalendar& cal = calendars[size_t(n - 1)];
            const QString label = grid.cell(0, n);
            QCOMPARE(lineFault(cal.ics), QString());
            const QJsonObject file = parsed.value(cal.fileName).toObject();
            QCOMPARE(file.value("errors").toArray().size(), 0);
            QCOMPARE(file.value("version").toString(), QStringLiteral("2.0"));
            QCOMPARE(
                file.value("name").toString(), QStringLiteral("Turni 2024 \u2013 %1").arg(label));

            // One event per day the statistics count as worked, on a day holding that shift.
            const QJsonArray events = file.value("events").toArray();
            QCOMPARE(events.size(), grid.cell(3, H + n).toInt());
            QCOMPARE(cal.events, int(events.size()));
            for (const QJsonValue& value : events) {
                const QJsonObject e = value.toObject();
                const QString start = e.value("start").toString();
                const QString end = e.value("end").toString();
                const QDate day = QDate::fromString(start.left(10), Qt::ISODate);
                const int shift = shiftOfCell(grid.cell(day.dayOfYear(), n), sample.shifts);
                QVERIFY2(shift != 0, qPrintable(start));
                QCOMPARE(e.value("summary").toString(), QStringLiteral("Turno %1").arg(shift));
                QCOMPARE(e.value("stamp").toString(), QStringLiteral("2024-03-05T09:30:00+00:00"));
                QVERIFY(uids.insert(e.value("uid").toString()).second);
                const auto timed = clock.find(shift);
                QCOMPARE(e.value("allDay").toBool(), timed == clock.end());
                if (timed == clock.end()) {
                    QCOMPARE(end, day.addDays(1).toString(Qt::ISODate));
                    continue;
                }
                const ShiftTime& t = timed->second;
                QCOMPARE(start, QDateTime(day, t.start).toString(Qt::ISODate));
                // A night shift ends on the next morning.
                QCOMPARE(end,
                    QDateTime(t.end <= t.start ? day.addDays(1) : day, t.end)
                        .toString(Qt::ISODate));
            }
        }
    }

    void uidsStayAcrossExports()
    {
        SampleRota sample;
        const GridStore grid = sample.grid();
        RotaView rota;
        QVERIFY(RotaView::read(grid, 0, &rota, nullptr));
        auto withoutStamp = [&](const QDateTime& stamp) {
            QByteArray all;
            for (const WorkerCalendar& cal : workerCalendars(rota, {}, stamp))
                for (const QByteArray& line : cal.ics.split('\n'))
                    if (!line.startsWith("DTSTAMP:"))
                        all += line + '\n';
            return all;
        };
        const QDateTime monday(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
        QCOMPARE(withoutStamp(monday), withoutStamp(monday.addDays(30)));
    }

    void unwritableFolder()
    {
        SampleRota sample;
        const GridStore grid = sample.grid();
        RotaView rota;
        QVERIFY(RotaView::read(grid, 0, &rota, nullptr));
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("manca"));
        QString error;
        QVERIFY(!writeWorkerCalendars(workerCalendars(rota, {}, {}), missing, &error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(missing)), qPrintable(error));
        QVERIFY2(error.startsWith(QStringLiteral("Impossibile scrivere il calendario")),
            qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestCalendarExport)
#include "test_calendar_export.moc"
