#include <QTableWidget>
#include <QTest>

#include "BalanceJob.h"
#include "FormTest.h"
#include "StopRequest.h"

// "Equilibra" from the window: the pass runs aside, lands as one step, and that step undoes
// to the planner's rota exactly.

namespace {

QStringList cellsOf(const GridStore& g)
{
    QStringList cells;
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c)
            cells << g.cell(c, r);
    return cells;
}

void calcola(TForm1& f, int workers)
{
    imposta(f, { 2026, workers, 3, 1 });
    premi(f, "Button4");
    premi(f, "Button3");
    QTRY_COMPARE_WITH_TIMEOUT(
        f.document().undoStack()->undoText(), QStringLiteral("Calcola"), 60000);
}

// Days on each shift per worker, read from the statistics block the grid shows.
int largestShiftSpread(const GridStore& g, int workers)
{
    int spread = 0;
    const int H = workers + 3 + 3;
    for (int s = 0; s < 3; ++s) {
        int lo = 1000, hi = 0;
        for (int n = 1; n <= workers; ++n) {
            const int v = g.cell(19 + s, H + n).toInt();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        spread = std::max(spread, hi - lo);
    }
    return spread;
}

} // namespace

class TestEquilibra : public GuiTestBase {
    Q_OBJECT

private slots:
    void oneStepThatUndoesToThePlannersRota()
    {
        TForm1 f;
        calcola(f, 6);
        // A mark beyond ASCII, typed by hand on a free day, goes through the pass untouched.
        int free = 1;
        while (!f.gridStore().cell(free, 2).isEmpty())
            ++free;
        digitaCella(f, free, 2, QStringLiteral("ferie è"));
        const QStringList planned = cellsOf(f.gridStore());
        const int steps = f.document().undoStack()->count();
        QCOMPARE(largestShiftSpread(f.gridStore(), 6), 185);

        premi(f, "balanceButton");
        QTRY_COMPARE_WITH_TIMEOUT(f.document().undoStack()->count(), steps + 1, 120000);
        QCOMPARE(f.document().undoStack()->undoText(), QStringLiteral("Equilibra"));
        QVERIFY(cellsOf(f.gridStore()) != planned);
        // Statistics follow the traded cells.
        QCOMPARE(largestShiftSpread(f.gridStore(), 6), 1);
        QCOMPARE(f.gridStore().cell(free, 2), QStringLiteral("ferie è"));
        const QString status = trova<QLabel>(f, "statusLabel")->text();
        QVERIFY2(status.contains(QStringLiteral("celle cambiate")), qPrintable(status));
        QVERIFY2(status.contains(QStringLiteral("Garantito")), qPrintable(status));
        // Every day keeps its staffing: each shift's roster row is still filled.
        for (int d = 1; d <= 365; ++d)
            for (int r = 8; r <= 10; ++r)
                QVERIFY(!f.gridStore().cell(d, r).isEmpty());

        // The before/after scorecard: the per-shift spreads fall from 185 to their best, 1.
        auto* card = trova<QTableWidget>(f, "balanceCard");
        QVERIFY(card->isVisibleTo(&f));
        QStringList shiftRows;
        for (int r = 0; r < card->rowCount(); ++r)
            if (card->item(r, 0)->text().startsWith(QStringLiteral("Scarto turno")))
                shiftRows << card->item(r, 1)->text() + QLatin1Char('>') + card->item(r, 2)->text()
                        + QLatin1Char('/') + card->item(r, 3)->text();
        QCOMPARE(shiftRows.size(), 3);
        QVERIFY2(shiftRows.contains(QStringLiteral("185>1/1")), qPrintable(shiftRows.join(' ')));

        // The changed cells and the scorecard stay until the next change of the grid.
        auto* grid = trova<GridView>(f, "StringGrid1");
        grid->viewport()->repaint();
        premi(f, "undoButton");
        QCOMPARE(cellsOf(f.gridStore()), planned);
        QVERIFY(!card->isVisibleTo(&f));
        grid->viewport()->repaint();
    }

    void optionRunsThePassAfterTheComputation()
    {
        TForm1 f;
        auto* option = trova<QCheckBox>(f, "balanceAfterComputeCheck");
        QVERIFY(!option->isChecked());
        QVERIFY(!option->toolTip().isEmpty());
        auto* button = trova<QPushButton>(f, "balanceButton");
        QCOMPARE(button->text(), QStringLiteral("Equilibra"));
        QCOMPARE(button->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QVERIFY(!button->toolTip().isEmpty());

        // Off: "Calcola!" gives the planner's rota alone.
        calcola(f, 4);
        const int steps = f.document().undoStack()->count();
        QTest::qWait(50);
        QCOMPARE(f.document().undoStack()->count(), steps);

        option->setChecked(true);
        premi(f, "Button3");
        QTRY_COMPARE_WITH_TIMEOUT(
            f.document().undoStack()->undoText(), QStringLiteral("Equilibra"), 60000);
    }

    void stoppedPassStillHandsOverItsRota()
    {
        TForm1 f;
        calcola(f, 6);
        Conditions c;
        QString error;
        QVERIFY(readConditions(f.document().conditions(), &c, &error));
        auto job = startBalance(f.document(), c, &error);
        QVERIFY2(job, qPrintable(error));
        // Stopped before its first trade, as the runner's thread sees it.
        const std::atomic<bool> stop { true };
        {
            const StopFlagScope scope(&stop);
            runBalance(*job, f.document(), stop);
        }
        QVERIFY(job->result.stopped);
        QVERIFY(job->grid.before && job->grid.after);
        QVERIFY(job->changed.empty());
    }

    void refusedWithoutAComputedRota()
    {
        TForm1 f;
        imposta(f, { 2026, 6, 3, 1 });
        premi(f, "Button4");
        imposta(f, { 2026, 7, 3, 1 });
        const int steps = f.document().undoStack()->count();
        premi(f, "balanceButton");
        QTest::qWait(50);
        QCOMPARE(f.document().undoStack()->count(), steps);
        QVERIFY(trova<QLabel>(f, "statusLabel")->text().contains(QStringLiteral("Calcola!")));
    }
};

QTEST_MAIN(TestEquilibra)
#include "test_equilibra.moc"
