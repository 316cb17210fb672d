/*
 * Checks how the shifts' clock times are parsed from text and how a RotaView is read back from a
 * grid. Two of the tests run from tables: Qt Test calls the slot ending in _data first, then the
 * test slot once per row, where QFETCH picks up that row's columns. Parsed times are turned back
 * into text before they are compared, so reading and formatting are covered together. The grid
 * tests build a SampleRota, clear cells where needed, and expect either a filled view or a refusal
 * with a reason.
 */
#include "RotaView.h"
#include "SampleRota.h"
#include "ShiftTimes.h"

#include <QTest>

using TimeList = QList<QPair<int, QString>>; // shift, "HH:mm–HH:mm"
// The alias is needed here: written out, the comma inside the QPair type would split the macro's
// argument in two.
Q_DECLARE_METATYPE(TimeList)

class TestRotaOutput : public QObject {
    Q_OBJECT

private slots:
    void shiftTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TimeList>("times");
        QTest::addColumn<QString>("error"); // part of the sentence; empty when accepted

        const QString dash = QString(QChar(0x2013));
        QTest::newRow("empty: all-day events") << "" << TimeList {} << QString();
        QTest::newRow("blank") << "  ;  " << TimeList {} << QString();
        QTest::newRow("three shifts, the last overnight")
            << "1=06:00-14:00; 2=14:00-22:00; 3=22:00-06:00"
            << TimeList { { 1, "06:00" + dash + "14:00" }, { 2, "14:00" + dash + "22:00" },
                   { 3, "22:00" + dash + "06:00" } }
            << QString();
        QTest::newRow("spaces, one-digit hour, trailing separator")
            << " 2 = 8:30 - 17:00 ;" << TimeList { { 2, "08:30" + dash + "17:00" } } << QString();
        QTest::newRow("ends at midnight")
            << "3=22:00-00:00" << TimeList { { 3, "22:00" + dash + "00:00" } } << QString();
        QTest::newRow("hours without minutes")
            << "1=6-14" << TimeList {} << "«1=6-14» non è nella forma turno=HH:MM-HH:MM";
        // Only ';' separates entries, so the whole text counts as one malformed entry.
        QTest::newRow("comma instead of ';'")
            << "1=06:00-14:00, 2=14:00-22:00" << TimeList {} << "non è nella forma";
        QTest::newRow("shift beyond T")
            << "4=06:00-14:00" << TimeList {} << "il turno 4 non esiste (turni da 1 a 3)";
        QTest::newRow("shift 0") << "0=06:00-14:00" << TimeList {} << "il turno 0 non esiste";
        QTest::newRow("twice") << "1=06:00-14:00;1=14:00-22:00" << TimeList {}
                               << "il turno 1 ha due orari";
        QTest::newRow("hour 24") << "1=24:00-06:00" << TimeList {}
                                 << "«24:00» del turno 1 non è un'ora del giorno";
        QTest::newRow("minute 60") << "2=06:00-07:60" << TimeList {} << "«07:60» del turno 2";
        // Equal times are refused rather than taken as a shift of 24 hours, while an end earlier
        // than the start, as in 22:00-06:00, is accepted as overnight.
        QTest::newRow("no length")
            << "1=06:00-06:00" << TimeList {} << "il turno 1 inizia e finisce alle 06:00";
    }

    void shiftTimes()
    {
        QFETCH(QString, text);
        QFETCH(TimeList, times);
        QFETCH(QString, error);

        // Shift 9 can't come from the text, as only 1 to 3 are accepted. It must survive a refusal
        // and be gone after a success, even for an empty text, or the list compared below would
        // have one entry too many.
        ShiftTimes parsed { { 9, {} } };
        QString why;
        const bool ok = parseShiftTimes(text, 3, &parsed, &why);
        QCOMPARE(ok, error.isEmpty());
        if (!ok) {
            QVERIFY2(why.startsWith(QStringLiteral("Orari turni: ")), qPrintable(why));
            QVERIFY2(why.contains(error), qPrintable(why));
            QCOMPARE(parsed.size(), size_t(1)); // left as it was
            return;
        }
        TimeList got;
        for (const auto& [shift, time] : parsed)
            got.append({ shift, shiftTimeText(time) });
        QCOMPARE(got, times);
    }

    void rotaFromGrid()
    {
        // The expected grid rows follow from these numbers: 3 workers in rows 1 to 3, then 2
        // shifts of 2 places each in rows 5 to 8.
        SampleRota sample;
        sample.year = 2024;
        sample.workers = 3;
        sample.shifts = 2;
        sample.perShift = 2;
        sample.names = { "Mario Rossi" };
        GridStore grid = sample.grid();

        RotaView rota;
        QString error;
        // The grid's own dates tell the year, whatever the window last showed.
        QVERIFY2(RotaView::read(grid, 2031, &rota, &error), qPrintable(error));
        QCOMPARE(rota.year(), 2024);
        QCOMPARE(rota.days(), 366);
        QCOMPARE(rota.shifts(), 2);
        // Days count from 1, so day 60 is 31 + 29, the leap day.
        QCOMPARE(rota.date(60), QDate(2024, 2, 29));
        QStringList labels;
        for (const RotaView::Row& w : rota.workers())
            labels << QStringLiteral("%1:%2").arg(w.gridRow).arg(w.label);
        QCOMPARE(labels, QStringList({ "1:Mario Rossi", "2:Op2", "3:Op3" }));
        QStringList roster;
        for (const RotaView::Row& r : rota.roster())
            roster << QStringLiteral("%1:%2:%3").arg(r.gridRow).arg(r.label).arg(r.shift);
        QCOMPARE(roster, QStringList({ "5:Turno1:1", "6:Turno1:1", "7:Turno2:2", "8:Turno2:2" }));
        QCOMPARE(rota.shiftOf(rota.workers()[1], 3), SampleRota::patternShift(2, 3, 2));

        // Without dates the year is the one given.
        for (int d = 1; d < grid.colCount(); ++d)
            grid.setCell(d, 0, QString());
        // The same view is read into again, so what the first read left must be replaced: 366 days
        // become 365, though the grid still has the leap year's columns.
        QVERIFY(RotaView::read(grid, 2023, &rota, &error));
        QCOMPARE(rota.year(), 2023);
        QCOMPARE(rota.days(), 365);
    }

    void noRota_data()
    {
        QTest::addColumn<int>("clearCol");
        QTest::addColumn<int>("clearRow"); // -1: an empty grid
        QTest::addColumn<QString>("error");

        // Taken from a default sample, like the grid noRota() builds, so the row number fits that
        // grid.
        const int H = SampleRota().layout().rigaStatistiche();
        QTest::newRow("empty grid") << 0 << -1 << "premere «Calcola!»";
        QTest::newRow("no statistics header") << 3 << H << "premere «Calcola!»";
        QTest::newRow("no shift names in the header") << 19 << H << "non ha la forma";
    }

    void noRota()
    {
        QFETCH(int, clearCol);
        QFETCH(int, clearRow);
        QFETCH(QString, error);

        GridStore grid = clearRow < 0 ? GridStore() : SampleRota().grid();
        if (clearRow >= 0)
            grid.setCell(clearCol, clearRow, QString());
        RotaView rota;
        QString why;
        QVERIFY(!RotaView::read(grid, 2024, &rota, &why));
        QVERIFY2(why.contains(error), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestRotaOutput)
#include "test_rota_output.moc"
