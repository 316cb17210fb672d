// Absences through the real widgets: filling a selection with Ctrl+Enter or one pasted value,
// "Assenza…" with its dialog, the list of absences, and "Ripianifica dal…".

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGuiApplication>
#include <QTableWidget>
#include <QTest>

#include "AbsenceDialog.h"
#include "FormTest.h"
#include "GridModel.h"

namespace {

// Grid columns are days of the year: the six months before July have 181 days in 2026, so 1 July
// is column 182.
constexpr int kJuly1 = 182; // of 2026

QString stato(const TForm1& f)
{
    return trova<QLabel>(f, "statusLabel")->text();
}

// The default team for 2026, computed, with the grid showing.
void calcolato(TForm1& f)
{
    imposta(f, { 2026, 4, 3, 1 });
    premi(f, "Button3");
    // The computation may still be running when the click returns; reading cells or undo steps
    // before it ends would see the old grid.
    QTRY_VERIFY(!f.isWorkRunning());
}

// Selects the grid cells from (col1, row1) to (col2, row2), the first one current.
void seleziona(TForm1& f, int col1, int row1, int col2, int row2)
{
    auto* griglia = trova<GridView>(f, "StringGrid1");
    griglia->setCurrentCell(col1, row1);
    const GridModel* m = griglia->gridModel();
    // select() leaves the current cell where setCurrentCell() put it, so the editor and the
    // dialogs still start from the first corner.
    griglia->selectionModel()->select(
        QItemSelection(m->indexOfCell(col1, row1), m->indexOfCell(col2, row2)),
        QItemSelectionModel::ClearAndSelect);
}

// Reads row by row, both corners included: columns 10 to 12 of rows 1 to 2 give three texts of row
// 1, then three of row 2.
QStringList celle(const TForm1& f, int col1, int row1, int col2, int row2)
{
    QStringList testi;
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            testi << f.gridStore().cell(c, r);
    return testi;
}

} // namespace

// Each test computes its own window, but the clipboard is shared by them all, so a test that
// pastes sets it first.
class TestAssenze : public GuiTestBase {
    Q_OBJECT

private slots:
    void ctrlEnterFillsTheSelection()
    {
        TForm1 f;
        f.show();
        calcolato(f);
        const QStringList prima = celle(f, kJuly1, 2, kJuly1 + 13, 2);
        // The computation may have left steps of its own on the undo stack, so the test compares
        // with this index rather than with a fixed number.
        const int passi = f.document().undoStack()->index();
        seleziona(f, kJuly1, 2, kJuly1 + 13, 2);
        auto* griglia = trova<GridView>(f, "StringGrid1");
        griglia->setFocus();
        // The first key goes to the grid and opens the editor with that letter in it; the rest go
        // to the editor, making "ferie".
        QTest::keyClick(griglia, Qt::Key_F);
        auto* editor = qobject_cast<QLineEdit*>(griglia->indexWidget(griglia->currentIndex()));
        QVERIFY(editor);
        QTest::keyClicks(editor, "erie");
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!griglia->isEditing());
        QCOMPARE(celle(f, kJuly1, 2, kJuly1 + 13, 2), QStringList(14, QStringLiteral("ferie")));
        QVERIFY(f.document().isHandEntry(kJuly1 + 13, 2));
        QCOMPARE(stato(f), QStringLiteral("Scritte 14 celle."));
        // The 14 cells are one undo step, so a single undo below must bring back all the earlier
        // texts.
        QCOMPARE(f.document().undoStack()->index(), passi + 1);
        premi(f, "undoButton");
        QCOMPARE(celle(f, kJuly1, 2, kJuly1 + 13, 2), prima);
    }

    void oneValuePastedFillsTheSelection()
    {
        TForm1 f;
        f.show();
        calcolato(f);
        // The line break at the end must not count as a second row: this is still one value, and
        // it fills 3 columns by 2 rows, 6 cells.
        QGuiApplication::clipboard()->setText(QStringLiteral("malattia\n"));
        seleziona(f, 10, 1, 12, 2);
        auto* griglia = trova<GridView>(f, "StringGrid1");
        griglia->setFocus();
        QTest::keyClick(griglia, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(celle(f, 10, 1, 12, 2), QStringList(6, QStringLiteral("malattia")));
        QCOMPARE(stato(f), QStringLiteral("Scritte 6 celle."));
        // One cell alone takes one cell, as before.
        seleziona(f, 20, 1, 20, 1);
        QTest::keyClick(griglia, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(stato(f), QStringLiteral("Incollata 1 cella."));
        // Each paste is its own step: the first undo takes back column 20, the second the block of
        // six.
        premi(f, "undoButton");
        premi(f, "undoButton");
        QVERIFY(!celle(f, 10, 1, 12, 2).contains(QStringLiteral("malattia")));
    }

    void absenceWrittenListedRemovedUndone()
    {
        TForm1 f;
        f.show();
        calcolato(f);
        // A typed shift in the way stays: the question is answered No.
        digitaCella(f, 12, 3, QStringLiteral("2"));
        // Row 3 is Op3 and columns 10 to 13 are 10 to 13 January, which the dialog must offer
        // already filled in.
        seleziona(f, 10, 3, 13, 3);
        premi(f, "absenceButton");
        auto* dialogo = f.findChild<AbsenceDialog*>(QStringLiteral("absenceDialog"));
        QVERIFY(dialogo);
        QCOMPARE(
            trova<QComboBox>(*dialogo, "absenceWorkerCombo")->currentText(), QStringLiteral("Op3"));
        QCOMPARE(trova<QDateEdit>(*dialogo, "absenceFirstEdit")->date(), QDate(2026, 1, 10));
        QCOMPARE(trova<QDateEdit>(*dialogo, "absenceLastEdit")->date(), QDate(2026, 1, 13));
        trova<QComboBox>(*dialogo, "absenceKindCombo")->setCurrentText(QStringLiteral("permesso"));
        // Queued before the click, because the question is asked and answered while OK is being
        // handled.
        MessageBox::setNextAnswer(QMessageBox::No);
        QTest::mouseClick(trova<QPushButton>(*dialogo, "okButton"), Qt::LeftButton);
        // Taking the boxes also keeps cleanup() from failing the test for a question it expected.
        const auto domande = MessageBox::takeShown();
        QCOMPARE(domande.size(), 1);
        QVERIFY(domande[0].text.contains(QStringLiteral("12 gen «2»")));
        QCOMPARE(celle(f, 10, 3, 13, 3), (QStringList { "permesso", "permesso", "2", "permesso" }));
        QVERIFY(stato(f).contains(QStringLiteral("Lasciate come erano 1 voce a mano")));

        auto* schede = trova<QTabWidget>(f, "PageControl1");
        schede->setCurrentWidget(trova<QWidget>(f, "absencesTab"));
        auto* lista = trova<QTableWidget>(f, "absenceList");
        // The shift kept on 12 January splits the absence in two: 10 to 11 January, then 13
        // January alone.
        QCOMPARE(lista->rowCount(), 2);
        QCOMPARE(lista->item(0, 0)->text(), QStringLiteral("Op3"));
        QCOMPARE(lista->item(0, 1)->text(), QStringLiteral("permesso"));
        QCOMPARE(lista->item(0, 4)->text(), QStringLiteral("2"));
        QCOMPARE(lista->item(1, 2)->text(), QStringLiteral("13 gen"));

        lista->setCurrentCell(0, 0);
        // The signal is emitted directly, so no mouse position is needed; the window must go to
        // the grid page and the absence's first day.
        emit lista->cellDoubleClicked(0, 0);
        QCOMPARE(paginaAttiva(f), 1);
        QCOMPARE(trova<GridView>(f, "StringGrid1")->currentCell(), QPoint(10, 3));

        schede->setCurrentWidget(trova<QWidget>(f, "absencesTab"));
        lista->setCurrentCell(0, 0);
        QTest::keyClick(lista, Qt::Key_Delete);
        // Removing an absence empties its cells; it does not bring back the shifts they held
        // before.
        QCOMPARE(celle(f, 10, 3, 11, 3), (QStringList { "", "" }));
        QCOMPARE(lista->rowCount(), 1);
        premi(f, "undoButton");
        QCOMPARE(lista->rowCount(), 2);
        QCOMPARE(celle(f, 10, 3, 11, 3), (QStringList { "permesso", "permesso" }));
    }

    void replanFromTheDialog()
    {
        TForm1 f;
        f.show();
        calcolato(f);
        seleziona(f, kJuly1, 2, kJuly1 + 13, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("ferie"));
        QTest::keyClick(trova<GridView>(f, "StringGrid1"), Qt::Key_V, Qt::ControlModifier);
        // A copy taken after the paste, so that it holds the absence but none of the replanned
        // shifts; the checks below compare with it.
        const GridStore assente = f.gridStore();
        const int passi = f.document().undoStack()->index();
        seleziona(f, kJuly1, 1, kJuly1, 1);
        premi(f, "replanButton");
        auto* dialogo = f.findChild<QDialog*>(QStringLiteral("replanDialog"));
        QVERIFY(dialogo);
        QCOMPARE(trova<QDateEdit>(*dialogo, "replanDateEdit")->date(), QDate(2026, 7, 1));
        QTest::mouseClick(trova<QPushButton>(*dialogo, "okButton"), Qt::LeftButton);
        QTRY_VERIFY(!f.isWorkRunning());
        QVERIFY2(
            stato(f).startsWith(QStringLiteral("Ripianificato dal 1 lug: ")), qPrintable(stato(f)));
        QCOMPARE(f.document().undoStack()->index(), passi + 1);
        // Days before the chosen date must stay as they were: columns 1 to 181 for all 4 workers.
        for (int d = 1; d < kJuly1; ++d)
            for (int w = 1; w <= 4; ++w)
                QCOMPARE(f.gridStore().cell(d, w), assente.cell(d, w));
        // The changed cells are marked, and listed per worker in the status line's tip.
        const HandEntries segnate = f.document().model()->changedCells();
        // Without this check an empty set would let the loop below pass without comparing
        // anything.
        QVERIFY(!segnate.empty());
        for (quint64 k : segnate)
            QVERIFY(f.gridStore().cell(cellKeyCol(k), cellKeyRow(k))
                != assente.cell(cellKeyCol(k), cellKeyRow(k)));
        QVERIFY(trova<QLabel>(f, "statusLabel")->toolTip().contains(QStringLiteral("Op1")));
        premi(f, "undoButton");
        QVERIFY(f.document().model()->changedCells().empty());
        // Compares sizes and fixed counts too, and texts just beyond the grid, so undo must
        // restore more than the marked cells.
        QCOMPARE(istantanea(f.gridStore()), istantanea(assente));
    }
};

// Supplies a main() with the application object that widgets need; the moc output is included
// after it because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestAssenze)
#include "test_assenze.moc"
