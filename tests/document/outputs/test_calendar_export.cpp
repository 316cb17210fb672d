/*
 * Exports a patterned sample rota to iCalendar data, one calendar per worker, and checks the
 * result from two sides. The raw bytes go through a line checker for endings, length and folding,
 * while the written files go through an external Python reader whose JSON is compared with the
 * grid the rota came from. Further tests cover the cleaning and cutting of labels for file names,
 * the stability of the output between exports, and the error for a folder that cannot be written.
 * The order is the same throughout: build the grid, read it into a RotaView, make the calendars,
 * then write them to a temporary folder.
 */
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
#include <algorithm>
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
    // Both macros must expand to string literals, since QStringLiteral works on nothing else.
    QProcess python;
    python.start(QStringLiteral(SYSTEM_PYTHON), { QStringLiteral(READ_CALENDARS), folder });
    // waitForFinished also answers false when the interpreter could not start, so that case ends
    // here too. qFatal stops the whole run, because a broken reader would otherwise look like a
    // folder without calendars.
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0)
        qFatal("the calendar reader failed: %s", python.readAllStandardError().constData());
    // Output that is not JSON gives an empty object, which the callers notice by its size or by a
    // missing file name.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Every content line ends in CR LF and holds at most 75 octets; a folded line goes on with
// a space. Answers the first offence.
QString lineFault(const QByteArray& ics)
{
    if (!ics.endsWith("\r\n"))
        return QStringLiteral("no CR LF at the end");
    // Dropping only the final LF keeps split from adding an empty last element, yet leaves the
    // last line its CR for the loop to check: "A\r\nB\r\n" becomes "A\r" and "B\r".
    const QList<QByteArray> lines = ics.chopped(1).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (!line.endsWith('\r'))
            return QStringLiteral("line %1 ends in a bare LF").arg(i + 1);
        // The CR goes before measuring, as the limit of 75 does not count the line ending. What is
        // measured is bytes, so an "è" weighs two.
        line.chop(1);
        if (line.size() > 75)
            return QStringLiteral("line %1 holds %2 octets").arg(i + 1).arg(line.size());
        if (line.contains('\r'))
            return QStringLiteral("line %1 holds a bare CR").arg(i + 1);
        // A fold inside a multi-byte sequence leaves invalid UTF-8 on this line, which fromUtf8
        // turns into the replacement character.
        if (QString::fromUtf8(line).contains(QChar::ReplacementCharacter))
            return QStringLiteral("line %1 cuts a character in two").arg(i + 1);
    }
    return {};
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. The tests share no state: each builds its own grid, and the temporary folders
// vanish with their QTemporaryDir.
class TestCalendarExport : public QObject {
    Q_OBJECT

private slots:
    void readByAParser_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("times");

        // Comma, semicolon and backslash have a meaning of their own in iCalendar text, so these
        // names come back intact only if they were escaped. Three names for four workers also
        // leave one label to the grid's layout.
        QTest::newRow("all-day events, names to escape")
            << QStringList { "Mario Rossi", "Anna, Bianchi; \"capo\"", "Luca\\Verdi" } << QString();
        QTest::newRow("clock times with a night shift")
            << QStringList {} << QStringLiteral("1=06:00-14:00; 2=14:00-22:00; 3=22:00-06:00");
        // One calendar then mixes timed and all-day events, so both branches of the event loop run
        // on the same file.
        QTest::newRow("one shift timed, the others all day")
            << QStringList { "Giulia" } << QStringLiteral("2=08:30-17:00");
        // The forty "è" alone take 80 octets, more than a line may hold, so a fold has to fall
        // within the name and must not split a two-byte letter.
        QTest::newRow("a name folded across lines") << QStringList { QStringLiteral("Élodie ")
            + QString(40, QChar(0xe8)) + QStringLiteral(" Marchetti-Sant'Angelo") }
                                                    << QStringLiteral("3=22:00-06:00");
        // Equal labels still need separate files, or the second would overwrite the first and the
        // reader would find fewer calendars than workers.
        QTest::newRow("the same name twice") << QStringList { "Sara", "Sara" } << QString();
    }

    void readByAParser()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, times);

        SampleRota sample;
        sample.names = names;
        // The marks change what the pattern gives: worker 1 on day 10 would work shift (10 + 1)
        // mod 4 = 3 but has "ferie", and worker 2 on day 60 would work shift 2 but has a typed 3.
        // The grid computes its statistics after placing them, so its counts already allow for
        // both.
        sample.marks = kMarks;
        const GridStore grid = sample.grid();
        RotaView rota;
        QString error;
        QVERIFY2(RotaView::read(grid, 0, &rota, &error), qPrintable(error));
        ShiftTimes clock;
        QVERIFY2(parseShiftTimes(times, sample.shifts, &clock, &error), qPrintable(error));

        // A fixed UTC time lets the stamp be compared as a literal below.
        const QDateTime stamp(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);
        const std::vector<WorkerCalendar> calendars = workerCalendars(rota, clock, stamp);
        QCOMPARE(calendars.size(), size_t(sample.workers));
        QTemporaryDir dir;
        QVERIFY2(writeWorkerCalendars(calendars, dir.path(), &error), qPrintable(error));
        const QJsonObject parsed = parsedCalendars(dir.path());
        QCOMPARE(parsed.size(), sample.workers);

        // Row H + n of the grid is worker n's row in the statistics.
        const int H = sample.layout().rigaStatistiche();
        // Declared outside the loop over workers, so that an identifier repeated in another
        // worker's calendar is caught as well.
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
            // The loop below looks only at events that exist; this count is what reveals a missing
            // one.
            QCOMPARE(events.size(), grid.cell(3, H + n).toInt());
            QCOMPARE(cal.events, int(events.size()));
            for (const QJsonValue& value : events) {
                const QJsonObject e = value.toObject();
                const QString start = e.value("start").toString();
                const QString end = e.value("end").toString();
                // The first ten characters are the date in both forms, "2024-01-03" and
                // "2024-01-03T06:00:00".
                const QDate day = QDate::fromString(start.left(10), Qt::ISODate);
                // The day of the year is also the grid column, since column 1 holds 1 January.
                const int shift = shiftOfCell(grid.cell(day.dayOfYear(), n), sample.shifts);
                QVERIFY2(shift != 0, qPrintable(start));
                QCOMPARE(e.value("summary").toString(), QStringLiteral("Turno %1").arg(shift));
                QCOMPARE(e.value("stamp").toString(), QStringLiteral("2024-03-05T09:30:00+00:00"));
                QVERIFY(uids.insert(e.value("uid").toString()).second);
                const auto timed = clock.find(shift);
                QCOMPARE(e.value("allDay").toBool(), timed == clock.end());
                if (timed == clock.end()) {
                    // The end of an all-day event is exclusive in iCalendar, so a shift on 3 March
                    // ends on 4 March.
                    QCOMPARE(end, day.addDays(1).toString(Qt::ISODate));
                    continue;
                }
                const ShiftTime& t = timed->second;
                // A local QDateTime prints without an offset, so the event must carry plain clock
                // times, with no UTC mark.
                QCOMPARE(start, QDateTime(day, t.start).toString(Qt::ISODate));
                // A night shift ends on the next morning.
                QCOMPARE(end,
                    QDateTime(t.end <= t.start ? day.addDays(1) : day, t.end)
                        .toString(Qt::ISODate));
            }
        }
    }

    void labelsCleaned_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("fileNames");
        QTest::addColumn<QStringList>("shownNames");

        // Only the ESC itself goes; the "[31m" after it is printable and stays in the name.
        QTest::newRow("NUL, ESC and DEL inside a name")
            << QStringList { QStringLiteral("Ma") + QChar(0) + QStringLiteral("rio\x1b[31m Ro")
                   + QChar(0x7f) + QStringLiteral("ssi") }
            << QStringList { "Mario[31m Rossi.ics" } << QStringList { "Mario[31m Rossi" };
        QTest::newRow("C1 controls")
            << QStringList { QStringLiteral("\u0085Anna\u009b Bianchi\u0080") }
            << QStringList { "Anna Bianchi.ics" } << QStringList { "Anna Bianchi" };
        QTest::newRow("a right-to-left override")
            << QStringList { QStringLiteral("Luca \u202Egpj.exe") }
            << QStringList { "Luca gpj.exe.ics" } << QStringList { "Luca gpj.exe" };
        // The marks stand on both sides of the one space, which has to survive as a single space.
        QTest::newRow("embeddings, isolates and direction marks")
            << QStringList { QStringLiteral("\u2066\u202ASara\u202C\u2069 \u200E\u202BVerdi"
                                            "\u202D\u200F\u061C\u2067\u2068") }
            << QStringList { "Sara Verdi.ics" } << QStringList { "Sara Verdi" };
        // These two controls become spaces instead of being dropped, which would give
        // "MarioRossijr".
        QTest::newRow("a line break and a tab keep words apart")
            << QStringList { QStringLiteral("Mario\nRossi\tjr") }
            << QStringList { "Mario Rossi jr.ics" } << QStringList { "Mario Rossi jr" };
        // With nothing left of a label, the file is named after the worker's number.
        QTest::newRow("names made of controls only")
            << QStringList { QStringLiteral("\x01\x02"), QStringLiteral("\u202E\u2066"),
                   QStringLiteral("\x7f\u009f") }
            << QStringList { "Lavoratore 1.ics", "Lavoratore 2.ics", "Lavoratore 3.ics" }
            << QStringList { "", "", "" };
        // The fallback name takes part in the search for duplicates: worker 1 gets it first, so
        // the worker really labelled that way receives the " (2)".
        QTest::newRow("a name of controls beside the name it falls back to")
            << QStringList { QStringLiteral("\x1b"), QStringLiteral("Lavoratore 1") }
            << QStringList { "Lavoratore 1.ics", "Lavoratore 1 (2).ics" }
            << QStringList { "", "Lavoratore 1" };
    }

    // Control characters and bidi marks of a label reach neither a calendar nor its file
    // name, and the calendar still reads as the worker's.
    void labelsCleaned()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, fileNames);
        QFETCH(QStringList, shownNames);

        SampleRota sample;
        sample.names = names;
        const GridStore grid = sample.grid();
        RotaView rota;
        QString error;
        QVERIFY2(RotaView::read(grid, 0, &rota, &error), qPrintable(error));
        const QDateTime stamp(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);
        const std::vector<WorkerCalendar> calendars = workerCalendars(rota, {}, stamp);
        QTemporaryDir dir;
        QVERIFY2(writeWorkerCalendars(calendars, dir.path(), &error), qPrintable(error));
        const QJsonObject parsed = parsedCalendars(dir.path());
        QCOMPARE(parsed.size(), sample.workers);

        // The control category covers NUL to U+001F, DEL and the C1 range. Bidi marks belong to
        // the format category and are listed one by one, because that category also holds the
        // zero-width joiner that joined emoji need.
        auto hidden = [](QChar c) {
            const char16_t u = c.unicode();
            return c.category() == QChar::Other_Control || (u >= 0x202A && u <= 0x202E)
                || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
        };
        for (qsizetype i = 0; i < names.size(); ++i) {
            const WorkerCalendar& cal = calendars[size_t(i)];
            QCOMPARE(cal.fileName, fileNames[i]);
            QCOMPARE(lineFault(cal.ics), QString());
            // The line endings are controls themselves, so the proper pairs are removed first; a
            // lone CR or LF would remain and be reported.
            const QString text = QString::fromUtf8(cal.ics).remove(QStringLiteral("\r\n"));
            const auto bad = std::find_if(text.begin(), text.end(), hidden);
            // The message may be built even when the check passes, hence the second test before
            // bad is dereferenced.
            QVERIFY2(bad == text.end(),
                qPrintable(
                    QStringLiteral("U+%1 in the calendar")
                        .arg(bad == text.end() ? 0 : bad->unicode(), 4, 16, QLatin1Char('0'))));
            const QJsonObject file = parsed.value(cal.fileName).toObject();
            QCOMPARE(file.value("errors").toArray().size(), 0);
            QCOMPARE(file.value("name").toString(),
                QStringLiteral("Turni 2024 \u2013 %1").arg(shownNames[i]));
        }
    }

    // The rows fit a limit of 80 UTF-16 units before the extension. An emoji outside the basic
    // plane takes two units, so 79 letters and one emoji make 81 and the emoji has to go entirely.
    void longNamesCutBetweenCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");

        const QString a78(78, QLatin1Char('a'));
        const QString a79(79, QLatin1Char('a'));
        QTest::newRow("an emoji across the cut")
            << a79 + QStringLiteral("\U0001F600bbb") << a79 + QStringLiteral(".ics");
        QTest::newRow("an accent across the cut")
            << a79 + QStringLiteral("e\u0301bbb") << a79 + QStringLiteral(".ics");
        // Thumb and skin tone are two units each: a cut at 80 would keep the thumb and lose its
        // tone, so both go and 78 letters remain.
        QTest::newRow("a skin tone across the cut")
            << a78 + QStringLiteral("\U0001F44D\U0001F3FDbbb") << a78 + QStringLiteral(".ics");
        QTest::newRow("a flag across the cut")
            << a78 + QStringLiteral("\U0001F1EE\U0001F1F9") << a78 + QStringLiteral(".ics");
        // The family takes 2 + 1 + 2 + 1 + 2 = 8 units from position 75. A cut at 80 would fall
        // between whole code points and still leave only part of the family.
        QTest::newRow("a joined emoji family across the cut")
            << QString(75, QLatin1Char('a'))
                + QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467 bbb")
            << QString(75, QLatin1Char('a')) + QStringLiteral(".ics");
        // 78 + 2 is exactly 80, the longest name that loses nothing of the emoji.
        QTest::newRow("an emoji ending at the limit stays whole")
            << a78 + QStringLiteral("\U0001F600bbb") << a78 + QStringLiteral("\U0001F600.ics");
    }

    // A long label's file name is cut where a character ends, and the file is read back by
    // that name.
    void longNamesCutBetweenCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);

        SampleRota sample;
        sample.names = { name };
        const GridStore grid = sample.grid();
        RotaView rota;
        QString error;
        QVERIFY2(RotaView::read(grid, 0, &rota, &error), qPrintable(error));
        const QDateTime stamp(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);
        const std::vector<WorkerCalendar> calendars = workerCalendars(rota, {}, stamp);
        QCOMPARE(calendars.front().fileName, fileName);
        QTemporaryDir dir;
        QVERIFY2(writeWorkerCalendars(calendars, dir.path(), &error), qPrintable(error));
        // The key comes from the file found on disk, so this also proves that the name survived
        // the file system.
        QVERIFY(parsedCalendars(dir.path()).contains(fileName));
    }

    // Two exports with stamps thirty days apart must match byte for byte once their DTSTAMP lines
    // are left out. That includes the UID lines, by which a calendar program recognises an event
    // it already has.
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
        // A folder that does not exist fails for any user, whereas one made read-only could still
        // be written by an administrator. The export must therefore not create the folder itself.
        const QString missing = dir.filePath(QStringLiteral("manca"));
        QString error;
        QVERIFY(!writeWorkerCalendars(workerCalendars(rota, {}, {}), missing, &error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(missing)), qPrintable(error));
        QVERIFY2(error.startsWith(QStringLiteral("Impossibile scrivere il calendario")),
            qPrintable(error));
    }
};

// No window is needed, so a QCoreApplication is enough and the test runs without a display. The
// moc file is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestCalendarExport)
#include "test_calendar_export.moc"
