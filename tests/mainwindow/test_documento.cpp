// The plan as a document: names, hand entries, undo and redo, the clipboard and the plan
// file, each through the real widgets.

#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <cmath>

#include "ClipboardText.h"
#include "FormTest.h"
#include "GridLayout.h"
#include "PlanFile.h"
#include "TTurniUnit.h"

namespace {

// The tests compare this text word for word, whole or by its opening words, so a new wording in
// the status line has to be carried into the expected strings below.
QString stato(const TForm1& f)
{
    return trova<QLabel>(f, "statusLabel")->text();
}

// Grid, hand entries and names in one string: what an undone step must bring back.
QString documento(const TForm1& f)
{
    QStringList manuali;
    // Each hand entry is a packed cell key, unpacked here to "column,row", so that a failed
    // comparison can be read cell by cell.
    for (quint64 k : f.document().handEntries())
        manuali << QStringLiteral("%1,%2").arg(cellKeyCol(k)).arg(cellKeyRow(k));
    // Sorted as text, so the string depends on which cells are hand entries and not on the order
    // in which the set is walked. "10,1" comes before "2,1", which is harmless because both sides
    // of a comparison are sorted the same way.
    manuali.sort();
    return istantanea(f.gridStore()) + QStringLiteral("manuali: ") + manuali.join(' ')
        + QStringLiteral("\nnomi: ") + trova<QPlainTextEdit>(f, "workerNamesEdit")->toPlainText();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// it is named after. The tests build their own form and drive it by clicks, keys and field text.
// Message boxes are scripted: an answer is set before the action that asks for it, and takeShown()
// hands over the boxes shown since the last call and empties the record.
class TestDocumento : public GuiTestBase {
    Q_OBJECT

private slots:
    void namesEverywhere()
    {
        CartellaCorrente cartella;
        TForm1 f;
        // The four numbers are the year, the workers, the shifts and the workers per shift, as the
        // fields Anno, NumLavoratori, NumTurni and LavPerTurno show in planFileRoundTrip.
        imposta(f, { 2026, 4, 3, 1 });
        // The blank second line leaves worker 2 without a name and the list ends before worker 4,
        // so both ways of being unnamed are covered: their labels must read Op2 and Op4.
        trova<QPlainTextEdit>(f, "workerNamesEdit")
            ->setPlainText(QStringLiteral("Anna\n\nCarlo Ω"));
        premi(f, "Button4");
        premi(f, "Button3");
        const GridStore& g = f.gridStore();
        // H is the header row of the lower table: workers + shifts × workers per shift + 3, here
        // 10. Workers take rows 1 to 4, rosters rows 6 to 8, and worker n comes back in row H + n,
        // so rows 11 to 14.
        const int H = 4 + 3 + 3;
        const QStringList etichette { "Anna", "Op2", "Carlo Ω", "Op4" };
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(g.cell(0, n), etichette[n - 1]);
            QCOMPARE(g.cell(0, H + n), etichette[n - 1]);
        }
        // Rosters show the name where the worker has one, the number otherwise.
        QSet<QString> inTurno;
        for (int d = 1; d <= 365; ++d)
            for (int r = 6; r <= 8; ++r)
                inTurno << g.cell(d, r);
        // Comparing whole sets checks more than the names: a single blank roster cell would add an
        // empty string, and a worker who never works would be missing, and either fails the test.
        QCOMPARE(inTurno, (QSet<QString> { "Anna", "2", "Carlo Ω", "4" }));

        // A rename from the row label, as a double click on it does.
        MessageBox::setNextText(QStringLiteral("Bea"));
        auto* griglia = trova<GridView>(f, "StringGrid1");
        // Header sections count from 0 and leave out grid row 0, so section 1 is grid row 2,
        // worker 2. In the same way section 5 further down is grid row 6, the first roster row.
        emit griglia->verticalHeader()->sectionDoubleClicked(1);
        QCOMPARE(g.cell(0, 2), QStringLiteral("Bea"));
        QCOMPARE(g.cell(0, H + 2), QStringLiteral("Bea"));
        // The rename fills the blank second line and leaves the others in place: the position of a
        // line in the list is the number of the worker.
        QCOMPARE(trova<QPlainTextEdit>(f, "workerNamesEdit")->toPlainText(),
            QStringLiteral("Anna\nBea\nCarlo Ω"));
        // The roster row labels are no workers.
        emit griglia->verticalHeader()->sectionDoubleClicked(5);
        QCOMPARE(MessageBox::takeShown().size(), 1); // only the first rename asked

        // Names survive the plan file and the grid text file.
        const QString piano = cartella.file(QStringLiteral("squadra.orvanta"));
        salva(f, piano);
        const QString testo = cartella.file(QStringLiteral("squadra.txt"));
        MessageBox::setNextAnswer(QMessageBox::Yes); // "Ω" has no place in a text file
        salva(f, testo);
        const QList<MessageBox::Shown> avviso = MessageBox::takeShown();
        // The record was emptied above, so this one box covers both saves: the plan file asked
        // nothing and the text file asked once.
        QCOMPARE(avviso.size(), 1);
        QVERIFY2(avviso[0].text.contains(QStringLiteral("Ω")), qPrintable(avviso[0].text));
        for (const QString& percorso : { piano, testo }) {
            TForm1 altra;
            carica(altra, percorso);
            // The plan file brings "Ω" back, while the text file has a question mark in its place.
            const QString atteso = percorso == piano ? QStringLiteral("Anna\nBea\nCarlo Ω")
                                                     : QStringLiteral("Anna\nBea\nCarlo ?");
            auto* nomi = trova<QPlainTextEdit>(altra, "workerNamesEdit");
            QCOMPARE(nomi->toPlainText(), atteso);
            QCOMPARE(altra.gridStore().cell(0, 2), QStringLiteral("Bea"));
            // The editor took the file's list whole: left alone it makes no step, and typing
            // in it renames as it did.
            QTest::qWait(600);
            // The wait is there to let a delayed name step show itself. Had loading the list into
            // the editor counted as typing, the plan just loaded would now be modified.
            QVERIFY(!altra.document().isModified());
            nomi->moveCursor(QTextCursor::End);
            nomi->insertPlainText(QStringLiteral("na"));
            // The cursor stands at the end of the last line, which is worker 3, so "Carlo Ω"
            // becomes "Carlo Ωna". Typed names reach the grid after a delay, hence the retrying
            // comparison.
            QTRY_COMPARE(altra.gridStore().cell(0, 3), atteso.split('\n').last() + "na");
            // This is the editor's own undo, not the plan's: the text goes back and the grid
            // follows it as it follows typing.
            nomi->undo();
            QTRY_COMPARE(altra.gridStore().cell(0, 3), atteso.split('\n').last());
        }
    }

    // A list too long to set line by line on the window's thread: the load, its undo and its
    // redo each show theirs whole, no step comes of it, and typing in the editor is a step.
    void longNameListThroughUndoAndRedo()
    {
        CartellaCorrente cartella;
        constexpr int righe = 1500;
        // The text file starts with the column count and the row count, then holds one cell per
        // line, column by column. Here that is 2 columns of 1500 rows: first the labels, then 1500
        // cells "x".
        QByteArray testo = "2\r\n" + QByteArray::number(righe) + "\r\n";
        QStringList nomi;
        for (int r = 0; r < righe; ++r) {
            // Row 0 of the label column is the corner heading and no worker, so the 1500 rows give
            // 1499 names, N1 to N1499.
            testo += (r == 0 ? QByteArray("Nomi") : "N" + QByteArray::number(r)) + "\r\n";
            if (r > 0)
                nomi << QStringLiteral("N%1").arg(r);
        }
        testo += QByteArray("x\r\n").repeated(righe);
        const QString percorso = cartella.file(QStringLiteral("lunga.txt"));
        QVERIFY(scriviFile(percorso, testo));
        TForm1 f;
        auto* editor = trova<QPlainTextEdit>(f, "workerNamesEdit");
        const QString prima = editor->toPlainText();
        const QString lista = nomi.join(QLatin1Char('\n'));
        carica(f, percorso);
        QCOMPARE(editor->toPlainText(), lista);
        const int passi = f.document().undoStack()->count();
        // The second round starts from what the first undo and redo left behind, so a list damaged
        // on the way back would show here.
        for (int volta = 0; volta < 2; ++volta) {
            premi(f, "undoButton");
            QCOMPARE(editor->toPlainText(), prima);
            premi(f, "redoButton");
            QCOMPARE(editor->toPlainText(), lista);
        }
        // Lists put in by a load, an undo or a redo must leave nothing in the editor's own
        // history, or undoing inside the editor would bring back the list of another state.
        QVERIFY(!editor->document()->isUndoAvailable());
        QTest::qWait(600);
        QCOMPARE(f.document().undoStack()->count(), passi);
        // The count alone would miss a step left undone. With the index equal to the count the
        // stack stands at its top, so the typing below adds exactly one step.
        QCOMPARE(f.document().undoStack()->index(), passi);
        editor->moveCursor(QTextCursor::End);
        editor->insertPlainText(QStringLiteral("b"));
        QTRY_COMPARE(f.document().namesText(), lista + QLatin1Char('b'));
        QCOMPARE(f.document().undoStack()->count(), passi + 1);
    }

    // F2 renames the worker from any cell of the row; elsewhere it edits the cell.
    void f2RenamesFromAnyCellOfAWorkerRow()
    {
        TForm1 f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        imposta(f, { 2026, 4, 3, 1 });
        premi(f, "Button4");
        auto* griglia = trova<GridView>(f, "StringGrid1");
        const struct {
            int col, row;
            // The cells are one in the middle of a worker row, the first day of the first worker,
            // the last day of the last worker, and one in roster row 6, where F2 must open the
            // cell editor and show no box.
            const char* name; // nullptr: the cell is edited instead
        } casi[] = { { 40, 3, "Carla" }, { 1, 1, "Ada" }, { 365, 4, "Dora" }, { 40, 6, nullptr } };
        for (const auto& caso : casi) {
            // Empties the record, so the count after the key press belongs to this case alone.
            MessageBox::takeShown();
            griglia->setCurrentCell(caso.col, caso.row);
            griglia->setFocus();
            if (caso.name)
                MessageBox::setNextText(QString::fromUtf8(caso.name));
            QTest::keyClick(griglia, Qt::Key_F2);
            QCOMPARE(MessageBox::takeShown().size(), caso.name ? 1 : 0);
            if (caso.name) {
                QCOMPARE(f.gridStore().cell(0, caso.row), QString::fromUtf8(caso.name));
                QVERIFY(!griglia->isEditing());
            } else {
                QVERIFY(griglia->isEditing());
                // Closes the editor without keeping its text, so no editor is left open when the
                // form goes away.
                griglia->cancelOpenEditor();
            }
        }
    }

    // The label column widens to the names, within bounds, and a huge name costs no more
    // than a long one.
    void labelColumnFitsTheNames()
    {
        TForm1 f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        imposta(f, { 2026, 4, 3, 1 });
        premi(f, "Button4");
        auto* griglia = trova<GridView>(f, "StringGrid1");
        // Widths are given for 96 dots per inch and grow with the screen: at 120 the factor is
        // 1.25, and the least label width of 64 becomes 80 pixels.
        const double scala = griglia->logicalDpiY() / 96.0;
        const int stretta = griglia->verticalHeader()->width();
        QVERIFY(stretta >= std::lround(64 * scala));
        const int H = 4 + 3 + 3;
        // Row H holds the headings of the lower table in grid columns 1 to 18. The view's columns
        // leave out the label column, so grid column c is view column c - 1. Strictly wider than
        // the text means that the heading is not cut off.
        for (int c = 1; c < 19; ++c) {
            const QString header = f.gridStore().cell(c, H);
            QVERIFY2(griglia->columnWidth(c - 1) > griglia->fontMetrics().horizontalAdvance(header),
                qPrintable(header));
        }

        const QString lungo = QStringLiteral("Giulia Bianchi Ferraris");
        f.renameWorker(2, lungo);
        QTRY_VERIFY(griglia->verticalHeader()->width()
            >= griglia->fontMetrics().horizontalAdvance(lungo));

        // A name of 1,048,576 characters: the stored label is cut to kMaxNameChars, and the column
        // stops at kMaxLabelWidth, scaled to the screen.
        f.renameWorker(3, QString(1 << 20, QLatin1Char('x')));
        QCOMPARE(f.gridStore().cell(0, 3).size(), kMaxNameChars);
        QTRY_COMPARE(griglia->verticalHeader()->width(),
            int(std::lround(GridView::kMaxLabelWidth * scala)));
        QVERIFY(f.gridStore().cell(5, 6).size() <= kMaxNameChars);
    }

    // Among many names of one length, only a few are measured in full: the widest must be
    // among them wherever it stands.
    void labelColumnFindsTheWidestOfManyAlike()
    {
        TForm1 f;
        imposta(f, { 2026, 300, 3, 1 });
        QStringList nomi;
        // Both names have ten characters, so length cannot tell them apart and only measuring can.
        // Index 257 counts from 0, which makes it worker 258, far from either end of the list.
        for (int i = 0; i < 300; ++i)
            nomi << (i == 257 ? QStringLiteral("WWWWWWWWWW") : QStringLiteral("iiiiiiiiii"));
        trova<QPlainTextEdit>(f, "workerNamesEdit")->setPlainText(nomi.join(QLatin1Char('\n')));
        premi(f, "Button4");
        QTRY_COMPARE(f.gridStore().cell(0, 258), QStringLiteral("WWWWWWWWWW"));
        auto* griglia = trova<GridView>(f, "StringGrid1");
        QTRY_VERIFY(griglia->verticalHeader()->width()
            >= griglia->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWW")));
    }

    void ricalcolaKeepsOnlyHandEntries()
    {
        TForm1 f;
        imposta(f, { 2026, 4, 3, 1 });
        premi(f, "Button4");
        digitaCella(f, 10, 1, QStringLiteral("ferie"));
        digitaCella(f, 11, 1, QStringLiteral("2"));
        premi(f, "Button3");
        const GridStore& g = f.gridStore();
        // The plan is now full of computed shifts, yet the set holds just the two typed cells:
        // what the computation writes is no hand entry.
        QVERIFY(f.document().handEntries().count(cellKey(10, 1)));
        QVERIFY(f.document().handEntries().count(cellKey(11, 1)));
        QCOMPARE(f.document().handEntries().size(), size_t(2));

        // Worker 2 may no longer work shift 1: only "Ricalcola" re-plans the computed days.
        digitaCella(f, 1, 10 + 2, QStringLiteral("1"));
        premi(f, "Button3");
        // One shift 1 left in worker 2's row is enough to show that "Calcola" did not plan the row
        // afresh, although the lower table now rules that shift out for him.
        bool ancora = false;
        for (int d = 1; d <= 365; ++d)
            ancora = ancora || g.cell(d, 2) == QLatin1String("1");
        QVERIFY2(ancora, "Calcola! keeps the computed shifts as fixed");
        premi(f, "recomputeButton");
        for (int d = 1; d <= 365; ++d)
            QVERIFY2(g.cell(d, 2) != QLatin1String("1"), qPrintable(QString::number(d)));
        // A full recomputation clears computed cells but not typed ones, whether they hold an
        // absence such as "ferie" or a shift number such as "2".
        QCOMPARE(g.cell(10, 1), QStringLiteral("ferie"));
        QCOMPARE(g.cell(11, 1), QStringLiteral("2"));
        // Still two, although three cells were typed: the one in row 12 belongs to the lower
        // table, and hand entries are kept for worker cells.
        QCOMPARE(f.document().handEntries().size(), size_t(2));
        QVERIFY(stato(f).startsWith(QStringLiteral("Turni ricalcolati")));
        QCOMPARE(MessageBox::takeShown().size(), 0);
    }

    // Names still being typed, not yet a step, give way to the list of a step undone, whole
    // grid or names alike, and do not come back as a step of their own afterwards.
    void undoWhileNamesAreTyped()
    {
        // The two cases differ in the step on top of the stack when undo is pressed: a
        // computation, which replaces the whole grid, or the change of names itself.
        for (const char* passo : { "Button3", "names" }) {
            TForm1 f;
            imposta(f, { 2026, 4, 3, 1 });
            premi(f, "Button4");
            auto* nomi = trova<QPlainTextEdit>(f, "workerNamesEdit");
            nomi->setPlainText(QStringLiteral("Anna"));
            QTRY_COMPARE(f.gridStore().cell(0, 1), QStringLiteral("Anna"));
            // Wrapped in QByteArray to compare the characters; two bare char pointers would be
            // compared by address.
            if (QByteArray(passo) == "Button3")
                premi(f, passo);
            // Counted before the second edit, so the pending text must leave this number as it is.
            const int passi = f.document().undoStack()->count();
            nomi->setPlainText(QStringLiteral("Anna\nBea")); // still being typed
            // Undo has to come at once, while "Bea" is still waiting to become a step. A wait
            // before this line would turn the test into a plain undo of the names.
            premi(f, "undoButton");
            // Undoing the computation goes back to the state where "Anna" was already a step.
            // Undoing the names goes back to the empty list before it.
            const QString atteso
                = QByteArray(passo) == "Button3" ? QStringLiteral("Anna") : QString();
            QCOMPARE(nomi->toPlainText(), atteso);
            QTest::qWait(600);
            QCOMPARE(f.document().undoStack()->count(), passi);
            // The index is the telling check: a late step for "Bea" would replace the undone one,
            // leaving the count unchanged but moving the index back up to the count.
            QCOMPARE(f.document().undoStack()->index(), passi - 1);
            QCOMPARE(f.gridStore().cell(0, 2), QStringLiteral("Op2"));
        }
    }

    // Every redo key redoes from anywhere in the window, not only from the grid.
    void redoKeysFromTheWindow_data()
    {
        QTest::addColumn<int>("modificatori");
        QTest::addColumn<int>("tasto");
        QTest::newRow("Ctrl+Y") << int(Qt::ControlModifier) << int(Qt::Key_Y);
        QTest::newRow("Ctrl+Shift+Z")
            << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Z);
    }

    void redoKeysFromTheWindow()
    {
        QFETCH(int, modificatori);
        QFETCH(int, tasto);
        TForm1 f;
        // Window shortcuts answer only in the active window.
        f.show();
        f.activateWindow();
        if (!QTest::qWaitForWindowActive(&f))
            QSKIP("the platform does not activate windows");
        imposta(f, { 2026, 4, 3, 1 });
        premi(f, "Button3");
        const QString calcolata = istantanea(f.gridStore());
        // The key goes to the window and not to the grid, so it is the window's shortcut that has
        // to answer.
        QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
        // Without a visible change here the redo below could do nothing and still pass.
        QVERIFY(istantanea(f.gridStore()) != calcolata);
        QTest::keyClick(&f, Qt::Key(tasto), Qt::KeyboardModifiers(modificatori));
        QCOMPARE(istantanea(f.gridStore()), calcolata);
        QVERIFY(stato(f).startsWith(QStringLiteral("Ripetuto: Calcola")));
    }

    // One cell is one cell: the status line speaks in the singular.
    void oneCellInTheSingular()
    {
        TForm1 f;
        imposta(f, { 2026, 4, 3, 1 });
        premi(f, "Button4");
        auto* griglia = trova<GridView>(f, "StringGrid1");
        griglia->setCurrentCell(3, 1);
        QGuiApplication::clipboard()->setText(QStringLiteral("ferie"));
        QTest::keyClick(griglia, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(stato(f), QStringLiteral("Incollata 1 cella."));
        griglia->setCurrentCell(366, 1);
        QGuiApplication::clipboard()->setText(QStringLiteral("a\tb"));
        QTest::keyClick(griglia, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(stato(f),
            QStringLiteral(
                "Incollata 1 cella. 1 cella cadeva fuori dalla tabella e non è stata incollata."));
        griglia->setCurrentCell(3, 1);
        QTest::keyClick(griglia, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(stato(f), QStringLiteral("Copiata negli appunti 1 riga per 1 colonna."));
        QTest::keyClick(griglia, Qt::Key_Delete);
        QCOMPARE(stato(f), QStringLiteral("Cancellata 1 cella."));
    }

    // Takes a snapshot after each command, then walks the whole history back and forth and
    // compares at each stop. A new command belongs in the list as one more passo, and it must make
    // exactly one undo step, because one key press is matched to one snapshot.
    void everyCommandUndoesByteForByte()
    {
        CartellaCorrente cartella;
        TForm1 f;
        imposta(f, { 2026, 4, 3, 1 });
        QStringList stati { documento(f) };
        auto passo = [&](const std::function<void()>& fai) {
            fai();
            stati << documento(f);
        };
        const QString file = cartella.file(QStringLiteral("piano.orvanta"));
        passo([&] { premi(f, "Button4"); });
        passo([&] { digitaCella(f, 3, 1, QStringLiteral("malattia")); });
        passo([&] { premi(f, "Button3"); });
        salva(f, file);
        QVERIFY(!f.document().isModified());
        // The index of the snapshot that was saved: 0 is the start, 1 the new grid, 2 the typed
        // cell and 3 the computation, so this is 3.
        const int salvato = stati.size() - 1;
        passo([&] { digitaCella(f, 1, 10 + 2, QStringLiteral("1")); });
        passo([&] { premi(f, "recomputeButton"); });
        passo([&] { f.renameWorker(3, QStringLiteral("Dario")); });
        passo([&] {
            auto* griglia = trova<GridView>(f, "StringGrid1");
            griglia->setCurrentCell(5, 2);
            QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\td\r\n"));
            QTest::keyClick(griglia, Qt::Key_V, Qt::ControlModifier);
        });
        passo([&] {
            auto* griglia = trova<GridView>(f, "StringGrid1");
            griglia->setCurrentCell(1, 1);
            QTest::keyClick(griglia, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(griglia, Qt::Key_Delete);
        });
        QCOMPARE(MessageBox::takeShown().size(), 0);
        // Two equal neighbours would hide a command that did nothing, and the undo walk could then
        // no longer tell whether a step was missing.
        for (int i = 1; i < stati.size(); ++i)
            QVERIFY2(stati[i] != stati[i - 1], qPrintable(QString::number(i)));

        auto* griglia = trova<GridView>(f, "StringGrid1");
        // The last snapshot is the present state, so the first undo must reach the one before it:
        // with nine snapshots i runs from 7 down to 0.
        for (int i = stati.size() - 2; i >= 0; --i) {
            QTest::keyClick(griglia, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(documento(f) == stati[i], qPrintable(QStringLiteral("undo to %1").arg(i)));
            // Back at the saved state the plan is clean again.
            QCOMPARE(f.document().isModified(), i != salvato);
        }
        // Odd steps are redone with Ctrl+Y and even ones with Ctrl+Shift+Z, so both keys are tried
        // along one history.
        for (int i = 1; i < stati.size(); ++i) {
            QTest::keyClick(griglia, i % 2 ? Qt::Key_Y : Qt::Key_Z,
                i % 2 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY2(documento(f) == stati[i], qPrintable(QStringLiteral("redo to %1").arg(i)));
            QCOMPARE(f.document().isModified(), i != salvato);
        }

        // A load is a step too: undone, the grid before it comes back, unsaved.
        const QString primaDelCarico = documento(f);
        // The loaded state is clean because it matches its file. Undoing the load leaves a grid
        // that is in no file, hence modified, and redoing it makes the plan clean again.
        carica(f, file);
        QCOMPARE(documento(f), stati[salvato]);
        QVERIFY(!f.document().isModified());
        QTest::keyClick(griglia, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(documento(f), primaDelCarico);
        QVERIFY(f.document().isModified());
        QTest::keyClick(griglia, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(documento(f), stati[salvato]);
        QVERIFY(!f.document().isModified());
    }

    void oneCellEditKeepsLittleHistory()
    {
        TForm1 f;
        imposta(f, { 2026, 4, 3, 1 });
        premi(f, "Button4");
        const int prima = f.document().undoStack()->count();
        digitaCella(f, 7, 2, QStringLiteral("x"));
        QCOMPARE(f.document().undoStack()->count(), prima + 1);
        // The text of the newest step, found at count - 1, is the name by which the edit appears
        // in the history.
        QCOMPARE(f.document().undoStack()->text(f.document().undoStack()->count() - 1),
            QStringLiteral("Modifica di una cella"));
        // Typing the same text again is no step.
        digitaCella(f, 7, 2, QStringLiteral("x"));
        QCOMPARE(f.document().undoStack()->count(), prima + 1);
    }

    void pasteFromASpreadsheet_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QPoint>("da");
        QTest::addColumn<int>("incollate");
        QTest::addColumn<int>("scartate");

        // The line end after the third row must not count as a fourth row, and the empty cell in
        // the second row does count as pasted: 3 × 4 = 12.
        QTest::newRow("3 x 4 with CR LF")
            << QStringLiteral("1\t2\t3\tferie\r\n2\t\t1\t3\r\nx\ty\tz\tw\r\n") << QPoint(10, 1)
            << 12 << 0;
        // Column 365 and row 14 are the last ones here. From column 364, "a" and "b" land in row
        // 14, "c" falls off the right and the whole second line off the bottom: 2 pasted, 4
        // dropped.
        QTest::newRow("runs off the right and the bottom")
            << QStringLiteral("a\tb\tc\nd\te\tf\n") << QPoint(364, 14) << 2 << 4;
        QTest::newRow("one cell, no line end") << QStringLiteral("5") << QPoint(1, 1) << 1 << 0;
    }

    void pasteFromASpreadsheet()
    {
        QFETCH(QString, testo);
        QFETCH(QPoint, da);
        QFETCH(int, incollate);
        QFETCH(int, scartate);
        TForm1 f;
        imposta(f, { 2026, 4, 3, 1 });
        premi(f, "Button4");
        const GridStore& g = f.gridStore();
        auto* griglia = trova<GridView>(f, "StringGrid1");
        griglia->setCurrentCell(da.x(), da.y());
        const int passi = f.document().undoStack()->count();
        QGuiApplication::clipboard()->setText(testo);
        QTest::keyClick(griglia, Qt::Key_V, Qt::ControlModifier);

        // The expected cells come from the program's own parser. The fixed count in the test row,
        // compared after the loop, keeps a parser that loses cells from passing unnoticed.
        const ClipboardTable tabella = parseClipboardText(testo);
        int scritte = 0;
        for (int r = 0; r < int(tabella.size()); ++r)
            for (int c = 0; c < int(tabella[r].size()); ++c)
                if (da.x() + c < g.colCount() && da.y() + r < g.rowCount()) {
                    QCOMPARE(g.cell(da.x() + c, da.y() + r), tabella[r][c]);
                    ++scritte;
                }
        QCOMPARE(scritte, incollate);
        // However many cells it writes, a paste is one step, so a single undo takes it back.
        QCOMPARE(f.document().undoStack()->count(), passi + 1);
        QVERIFY2(stato(f).startsWith(incollate == 1
                         ? QStringLiteral("Incollata 1 cella.")
                         : QStringLiteral("Incollate %1 celle.").arg(incollate)),
            qPrintable(stato(f)));
        // With nothing dropped the sentence must be missing altogether, not say that 0 cells fell
        // outside.
        QCOMPARE(stato(f).contains(QStringLiteral("%1 celle cadevano fuori").arg(scartate)),
            scartate > 0);
        // Pasted worker cells are hand entries; the roster rows below them are not.
        if (da == QPoint(10, 1)) {
            QVERIFY(f.document().handEntries().count(cellKey(10, 1)));
            QVERIFY(!f.document().handEntries().count(cellKey(11, 2))); // an empty cell
        }
    }

    void copyAndDelete()
    {
        TForm1 f;
        imposta(f, { 2026, 4, 3, 1 });
        // Computing first fills the cells, so that copying has something to take and deleting
        // something to clear.
        premi(f, "Button3");
        auto* griglia = trova<GridView>(f, "StringGrid1");
        griglia->setCurrentCell(1, 1);
        QTest::keyClick(griglia, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(griglia, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(griglia, Qt::Key_C, Qt::ControlModifier);
        const GridStore& g = f.gridStore();
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboardText(g, 1, 1, 2, 2));
        QTest::keyClick(griglia, Qt::Key_Delete);
        for (int c = 1; c <= 2; ++c)
            for (int r = 1; r <= 2; ++r)
                QVERIFY(g.cell(c, r).isEmpty());
        // The neighbour just right of the selection must keep its shift: deleting stops at the
        // edge of the block.
        QVERIFY(!g.cell(3, 1).isEmpty());
        QTest::keyClick(griglia, Qt::Key_Z, Qt::ControlModifier);
        // The clipboard still holds the block as it was copied, so it serves as the picture of the
        // cells before the deletion.
        QCOMPARE(clipboardText(g, 1, 1, 2, 2), QGuiApplication::clipboard()->text());
    }

    void planFileRoundTrip()
    {
        CartellaCorrente cartella;
        TForm1 f;
        imposta(f, { 2024, 6, 2, 2 });
        scrivi(f, "RipTurno", QStringLiteral("4"));
        scrivi(f, "TipoScacchiera", QStringLiteral("2"));
        scrivi(f, "MaxGiorniConsecutivi", QStringLiteral("5"));
        trova<QCheckBox>(f, "NoLavDomenica")->setChecked(true);
        trova<QDateEdit>(f, "DataDa")->setDate(QDate(2024, 2, 1));
        trova<QDateEdit>(f, "DataA")->setDate(QDate(2024, 11, 30));
        trova<QPlainTextEdit>(f, "workerNamesEdit")->setPlainText(QStringLiteral("Ωmega\nEuro €"));
        trova<QSpinBox>(f, "toleranceDays")->setValue(4);
        trova<QSpinBox>(f, "tolerancePercent")->setValue(12);
        premi(f, "Button4");
        digitaCella(f, 40, 3, QStringLiteral("ferie Ω €"));
        premi(f, "Button3");
        const QString salvato = documento(f);
        // Given without an extension: the save adds ".orvanta", and the folder listing below also
        // shows that no second file is left beside it.
        const QString percorso = cartella.file(QStringLiteral("piano"));
        salva(f, percorso);
        QCOMPARE(MessageBox::takeShown().size(), 0);
        QCOMPARE(cartella.contenuto(), QStringList { QStringLiteral("piano.orvanta") });
        // "[*]" is Qt's place for the modified mark; windowTitle() returns it as written, whether
        // or not the mark is showing.
        QVERIFY(f.windowTitle().startsWith(QStringLiteral("piano.orvanta[*]")));
        QVERIFY(!f.isWindowModified());

        TForm1 g;
        g.show();
        g.activateWindow();
        // The Ctrl+S at the end of the test is a window shortcut and needs the active window.
        QVERIFY(QTest::qWaitForWindowActive(&g));
        carica(g, cartella.file(QStringLiteral("piano.orvanta")));
        QCOMPARE(MessageBox::takeShown().size(), 0);
        QCOMPARE(documento(g), salvato);
        const QList<QPair<const char*, const char*>> campi { { "Anno", "2024" },
            { "NumLavoratori", "6" }, { "NumTurni", "2" }, { "LavPerTurno", "2" },
            { "RipTurno", "4" }, { "TipoScacchiera", "2" }, { "MaxGiorniConsecutivi", "5" } };
        for (const auto& [campo, valore] : campi)
            QCOMPARE(trova<QLineEdit>(g, campo)->text(), QString::fromUtf8(valore));
        QVERIFY(trova<QCheckBox>(g, "NoLavDomenica")->isChecked());
        QCOMPARE(trova<QDateEdit>(g, "DataDa")->date(), QDate(2024, 2, 1));
        QCOMPARE(trova<QDateEdit>(g, "DataA")->date(), QDate(2024, 11, 30));
        QCOMPARE(trova<QSpinBox>(g, "toleranceDays")->value(), 4);
        QCOMPARE(trova<QSpinBox>(g, "tolerancePercent")->value(), 12);
        QVERIFY(!g.document().isModified());
        QCOMPARE(g.document().filePath(), cartella.file(QStringLiteral("piano.orvanta")));
        // Ctrl+S writes to the same file without asking.
        digitaCella(g, 41, 3, QStringLiteral("x"));
        QVERIFY(g.isWindowModified());
        QTest::keyClick(&g, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(FileDialog::takeShown().size(), 2); // the first save and the load, not Ctrl+S
        QVERIFY(!g.isWindowModified());
    }

    void badPlanFilesRefused_data()
    {
        QTest::addColumn<QByteArray>("byte");
        QTest::addColumn<QString>("motivo");

        // A small valid plan whose bytes are then damaged in one respect per row, so the refusal
        // can be put down to that damage.
        PlanFile buono;
        buono.condizioni.anno = QStringLiteral("2026");
        buono.condizioni.dataDa = QDate(2026, 1, 1);
        buono.condizioni.dataA = QDate(2026, 12, 31);
        buono.griglia.setCell(1, 1, QStringLiteral("x"));
        const QByteArray intero = planFileBytes(buono);
        QTest::newRow("truncated")
            << intero.left(intero.size() / 2) << QStringLiteral("non è un piano Orvanta leggibile");
        QByteArray nuovo = intero;
        nuovo.replace(
            QByteArray("\"versione\":") + QByteArray::number(kPlanFileVersion), "\"versione\":7");
        // If the searched text is not in the file, replace() changes nothing and the row would
        // offer a valid plan. The same check follows the other replacements, so a change in how
        // the file is written shows up here first.
        QVERIFY(nuovo != intero);
        QTest::newRow("newer version") << nuovo << QStringLiteral("versione più recente");
        QByteArray danneggiato = intero;
        danneggiato.replace("\"righe\":5", "\"righe\":\"5\"");
        QVERIFY(danneggiato != intero);
        QTest::newRow("damaged") << danneggiato << QStringLiteral("il file è danneggiato");
        QTest::newRow("foreign JSON")
            << QByteArray("{\"a\": 1}") << QStringLiteral("non è un piano Orvanta");
        QByteArray enorme = intero;
        // The new sizes ask for 16,384 × 1,048,576 cells, over 17 billion, while the file itself
        // stays small: the limit has to be applied to the declared sizes.
        enorme.replace("\"colonne\":5", "\"colonne\":16384")
            .replace("\"righe\":5", "\"righe\":1048576");
        QVERIFY(enorme != intero);
        QTest::newRow("beyond the bounds") << enorme << QStringLiteral("supera il limite");
        // Every list costs the reader a block of memory: a file of little else is refused
        // before it is parsed.
        QByteArray elenchi = intero;
        elenchi.replace(
            "\"nomi\":[]", "\"nomi\":[" + QByteArray("[],").repeated(1'000'000) + "[]]");
        QVERIFY(elenchi != intero);
        QTest::newRow("a million lists") << elenchi << QStringLiteral("troppi elenchi");
        // Hand entries are ascending row ranges inside the grid, each row named once.
        for (const char* voci : { "3-1", "1,1", "1-2,2", "5", "0-5", "x", "1,", ",1", "-1", "1-",
                 "1--2", " 1", "99999999999", "4294967297" }) {
            QByteArray male = intero;
            // The list has one string per column, so the bad text stands for column 1, after an
            // empty one for the label column. The grid has rows 0 to 4, which makes "5" out of
            // range, "1-2,2" names row 2 twice, and 4294967297 is 2^32 + 1, which would turn into
            // a valid row 1 if cut to 32 bits.
            male.replace("\"manuali\":[]", QByteArray("\"manuali\":[\"\",\"") + voci + "\"]");
            QVERIFY(male != intero);
            QTest::addRow("hand entries \"%s\"", voci) << male << QStringLiteral("voci manuali");
        }
    }

    // Hand entries are written as row ranges per column, and the pairs of the first version
    // of the file are still read.
    void handEntriesInBothVersions()
    {
        PlanFile piano;
        piano.condizioni.anno = QStringLiteral("2026");
        piano.condizioni.dataDa = QDate(2026, 1, 1);
        piano.condizioni.dataA = QDate(2026, 12, 31);
        // Eight rows, 0 to 7, make room for the entry in row 7. The columns stay at five, so
        // column 4 is the last.
        piano.griglia.setRowCount(8);
        for (int row : { 1, 2, 3, 5, 7 })
            piano.griglia.setCell(2, row, QStringLiteral("ferie"));
        piano.griglia.setCell(4, 1, QStringLiteral("x"));
        for (int row : { 1, 2, 3, 5, 7 })
            piano.manuali.insert(cellKey(2, row));
        piano.manuali.insert(cellKey(4, 1));
        piano.manuali.insert(cellKey(9, 1)); // beyond the grid: not written
        const QByteArray byte = planFileBytes(piano);
        // One string per column, 0 to 4: rows 1, 2, 3, 5 and 7 of column 2 become "1-3,5,7",
        // column 4 has "1", and columns without entries keep an empty string so that the positions
        // still match.
        QVERIFY2(byte.contains("\"manuali\":[\"\",\"\",\"1-3,5,7\",\"\",\"1\"]"), byte.constData());
        PlanFile letto;
        QString errore;
        QVERIFY2(parsePlanFile(byte, &letto, &errore), qPrintable(errore));
        HandEntries attese = piano.manuali;
        attese.erase(cellKey(9, 1));
        QCOMPARE(letto.manuali, attese);

        // The same plan in the older form: version 1 and [column,row] pairs. The extra pair [4,2]
        // names an empty cell and must be dropped on reading.
        QByteArray prima = byte;
        prima
            .replace(QByteArray("\"versione\":") + QByteArray::number(kPlanFileVersion),
                "\"versione\":1")
            .replace("\"manuali\":[\"\",\"\",\"1-3,5,7\",\"\",\"1\"]",
                "\"manuali\":[[2,1],[2,2],[2,3],[2,5],[2,7],[4,1],[4,2]]");
        PlanFile vecchio;
        QVERIFY2(parsePlanFile(prima, &vecchio, &errore), qPrintable(errore));
        attese.insert(cellKey(4, 2)); // an empty cell is no hand entry
        attese.erase(cellKey(4, 2));
        QCOMPARE(vecchio.manuali, attese);
        QCOMPARE(istantanea(vecchio.griglia), istantanea(letto.griglia));
    }

    void badPlanFilesRefused()
    {
        QFETCH(QByteArray, byte);
        QFETCH(QString, motivo);
        CartellaCorrente cartella;
        TForm1 f;
        imposta(f, { 2026, 4, 3, 1 });
        premi(f, "Button3");
        // Marks the computed plan as saved, so that the clean state checked at the end shows that
        // the refused file left no trace.
        f.document().markSaved(f.document().filePath());
        const QString prima = documento(f);
        const QString percorso = cartella.file(QStringLiteral("rotto.orvanta"));
        QVERIFY(scriviFile(percorso, byte));
        carica(f, percorso);
        const QList<MessageBox::Shown> box = MessageBox::takeShown();
        // One box and no more, with the reason given in the test row: a refusal is reported once.
        QCOMPARE(box.size(), 1);
        QVERIFY2(box[0].text.contains(motivo), qPrintable(box[0].text));
        QCOMPARE(documento(f), prima);
        QVERIFY(!f.document().isModified());
        // The conditions must survive as well as the grid: a reader that filled the fields before
        // finding the damage would have changed this one.
        QCOMPARE(trova<QLineEdit>(f, "NumLavoratori")->text(), QStringLiteral("4"));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The .moc file
// has to be included after it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestDocumento)
#include "test_documento.moc"
