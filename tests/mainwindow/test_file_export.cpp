/*
 * Drives the main window's file commands through its buttons and `saveFile()`, then judges them by
 * the grid, the modified flag, the files on disk, the clipboard and the recorded boxes.
 * `FileDialog` and `MessageBox` share one record per kind: a test queues the next file name or
 * answer before the command, and `takeShown()` afterwards hands over and empties what was
 * recorded. That order matters, because a record not drained is counted in the next check. The one
 * real dialog is answered by a timer. Most refusals are tested by comparing a snapshot of the grid
 * taken before the command with one taken after it.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "FileDialog.h"
#include "FormTest.h"
#include "Modules.h"
#include "TTurniUnit.h"

namespace {

// A computed rota saved as `percorso` by a window of its own.
void salvaCalcolo(const Condizioni& c, const QString& percorso)
{
    // The computing window is gone when this returns, so the test meets the file in a window that
    // shares no document or fields with it.
    TForm1 origine;
    imposta(origine, c);
    premi(origine, "Button3");
    salva(origine, percorso);
}

// Hands over the boxes shown since the last take and empties the record. A box that is not a
// critical "Errore:" only prints a warning and is still returned, so the callers' size checks
// count it too.
QList<MessageBox::Shown> errori()
{
    QList<MessageBox::Shown> box = MessageBox::takeShown();
    for (const MessageBox::Shown& b : box)
        if (b.title != QStringLiteral("Errore:") || b.icon != QMessageBox::Critical)
            qWarning("box \"%s\" is no error box", qPrintable(b.title));
    return box;
}

} // namespace

// Qt Test runs the slots in the order declared here. A slot with a `_data` partner runs once per
// row of that table, with a new `TForm1` each time, so rows share no grid or document.
class TestFileExport : public GuiTestBase {
    Q_OBJECT

private slots:
    void toFileThenLoad();
    void saveDialogAddsSuffix();
    void pasteIntoTheCellEditorThenSave();
    void saveOfATextFileAsks();
    void loadTakesTheTeamOfTheFile();
    void loadRefused_data();
    void loadRefused();
    void cancelledDialog_data();
    void cancelledDialog();
    void leavingAfterFileCommand_data();
    void leavingAfterFileCommand();
    void toClipboard_data();
    void toClipboard();
    void toExcel_data();
    void toExcel();
    void sizeGuard_data();
    void sizeGuard();
};

void TestFileExport::toFileThenLoad()
{
    // Declared ahead of the window, so it is destroyed after it.
    CartellaCorrente cartella;
    TForm1 f;
    imposta(f, Condizioni { 2024, 3, 2, 1 });
    premi(f, "Button4");
    digitaCella(f, 5, 1, QStringLiteral("ferie à è ì ò ù"));
    digitaCella(f, 6, 2, QStringLiteral("Perù €"));
    // The reference for the round trip: the grid read back from the file must give the same
    // snapshot.
    const QString salvata = istantanea(f.gridStore(), 0);
    const QString percorso = cartella.file(QStringLiteral("turni.txt"));

    salva(f, percorso);
    QCOMPARE(errori().size(), 0);
    QVERIFY(!f.document().isModified());
    // Taking the record here empties it, so the load further down is again the only dialog
    // counted.
    QList<FileDialog::Shown> dialoghi = FileDialog::takeShown();
    QCOMPARE(dialoghi.size(), 1);
    QCOMPARE(dialoghi[0].mode, QFileDialog::AcceptSave);
    QCOMPARE(dialoghi[0].parent, &f);
    QCOMPARE(dialoghi[0].title, QStringLiteral("Salva il piano"));
    // The dialog starts in the current directory.
    QCOMPARE(dialoghi[0].dir, QDir::currentPath());
    // The plan file is the default; the text file stays for the files users already have.
    QCOMPARE(dialoghi[0].filters,
        (QStringList {
            QStringLiteral("Piano Orvanta (*.orvanta)"), QStringLiteral("Text file (*.txt)") }));
    QCOMPARE(dialoghi[0].defaultSuffix, QStringLiteral("orvanta"));
    QFile file(percorso);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray byte = file.readAll();
    // The file opens with its column and row counts. 2024 is a leap year: 366 days and the name
    // column make 367. Three workers and two shifts of one make 2 * 3 + 2 * 1 + 4 = 12 rows.
    QVERIFY(byte.startsWith("367\r\n12\r\n"));
    // Windows-1252, the code page of the desktops older files come from.
    QVERIFY(byte.contains("\r\nPer\xF9 \x80\r\n"));

    // The load must bring back the size too, and leave the planner alone; the team fields
    // follow the file, so that the next computation plans the file's workers.
    scrivi(f, "NumLavoratori", QStringLiteral("5"));
    // Five workers make a grid of 2 * 5 + 2 * 1 + 4 = 16 rows, so the load has to shrink it to 12
    // and not merely overwrite cells.
    premi(f, "Button4");
    QVERIFY(f.document().isModified());
    QCOMPARE(f.turni().GetLavoratori(), 5);

    carica(f, percorso);
    QCOMPARE(errori().size(), 0);
    QCOMPARE(istantanea(f.gridStore(), 0), salvata);
    QVERIFY(!f.document().isModified());
    // The planner keeps the 5 workers of the reset while the field below already shows the file's
    // 3; the two agree again only when a command reads the fields.
    QCOMPARE(f.turni().GetLavoratori(), 5);
    QCOMPARE(trova<QLineEdit>(f, "NumLavoratori")->text(), QStringLiteral("3"));
    dialoghi = FileDialog::takeShown();
    QCOMPARE(dialoghi.size(), 1);
    QCOMPARE(dialoghi[0].mode, QFileDialog::AcceptOpen);
    QCOMPARE(dialoghi[0].parent, &f);
    QCOMPARE(dialoghi[0].title, QStringLiteral("Apri un piano o una tabella"));
    QCOMPARE(dialoghi[0].dir, QDir::currentPath());
    QCOMPARE(dialoghi[0].filters,
        (QStringList { QStringLiteral("Piani e tabelle (*.orvanta *.txt)"),
            QStringLiteral("Piano Orvanta (*.orvanta)"), QStringLiteral("Text files (*.txt)") }));
    // Nothing is added to a name when opening, unlike when saving.
    QCOMPARE(dialoghi[0].defaultSuffix, QString());

    // Saving again under another name starts from the text file: the dialog offers the text
    // file first, with the title and suffix it has always had.
    premi(f, "Button6");
    // Only what the dialog offers is checked from here on, not what becomes of the save.
    dialoghi = FileDialog::takeShown();
    QCOMPARE(dialoghi.size(), 1);
    QCOMPARE(dialoghi[0].title, QStringLiteral("Save your text or word file"));
    QCOMPARE(dialoghi[0].defaultSuffix, QStringLiteral("txt"));
}

void TestFileExport::saveDialogAddsSuffix()
{
    // The real dialog this time: the extension is added by it, and the name typed is taken
    // in the folder it starts in. The fixture turns it back into a recorded one afterwards.
    FileDialog::setTesting(false);
    CartellaCorrente cartella;
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Goes null by itself when the dialog is destroyed, which is how the test can tell afterwards
    // that it was freed.
    QPointer<QFileDialog> visto;
    QElapsedTimer attesa;
    QTimer rispondi;
    rispondi.setInterval(10);
    // With `f` as context the connection ends with the window. The lambda works on locals by
    // reference, so it must not fire once this function has returned.
    connect(&rispondi, &QTimer::timeout, &f, [&] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialogo)
            return;
        // Answered again on every beat until it closes: a dialog still reading its folder
        // may let an early accept pass without closing. One that never closes is cancelled,
        // so the checks below fail instead of the run hanging.
        visto = dialogo;
        if (attesa.elapsed() > 20000) {
            dialogo->reject();
            return;
        }
        // Typed into the name field, as the user does: selectFile can lose the race with the
        // dialog's first look at its folder, which empties the field again.
        auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nome)
            return;
        nome->setText(QStringLiteral("turni"));
        static_cast<QDialog*>(dialogo)->accept(); // public there, and virtual
    });
    // Clock and timer have to run before the button is pressed: the press returns only after the
    // modal dialog has closed, and the beats are delivered by the dialog's own event loop.
    attesa.start();
    rispondi.start();
    premi(f, "Button6");
    rispondi.stop();

    // A pointer never set is null as well; that a dialog was really answered is shown by the file
    // found below.
    QVERIFY(visto.isNull()); // freed with the command
    QCOMPARE(errori().size(), 0);
    // "turni" was typed without extension, and the folder holds exactly one file, with the default
    // suffix added.
    QCOMPARE(cartella.contenuto(), QStringList { QStringLiteral("turni.orvanta") });
    QVERIFY(!f.document().isModified());
}

void TestFileExport::pasteIntoTheCellEditorThenSave()
{
    CartellaCorrente cartella;
    TForm1 f;
    imposta(f, { 2026, 4, 3, 1 });
    premi(f, "Button4");
    auto* griglia = trova<GridView>(f, "StringGrid1");
    // Rows and cells pasted into an open editor go where a paste onto the grid puts them.
    griglia->setCurrentCell(1, 1);
    // Opens the cell for editing; the editor is then the widget the view keeps at that index.
    griglia->edit(griglia->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(griglia->indexWidget(griglia->currentIndex()));
    QVERIFY(editor);
    // Tabs separate columns and line ends separate rows, so this is a block of 2 x 2. Pasted at
    // column 1, row 1 it fills columns 1 and 2 of rows 1 and 2.
    QGuiApplication::clipboard()->setText(QStringLiteral("ferie\t2\r\nA\tB\r\n"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // The block paste closes the editor, so the pointer taken above must not be used again; the
    // next part fetches a new one.
    QVERIFY(!griglia->isEditing());
    // A reference to the live store: the checks below, also those after later edits, read its
    // present contents.
    const GridStore& g = f.gridStore();
    QCOMPARE(g.cell(1, 1), QStringLiteral("ferie"));
    QCOMPARE(g.cell(2, 1), QStringLiteral("2"));
    QCOMPARE(g.cell(1, 2), QStringLiteral("A"));
    QCOMPARE(g.cell(2, 2), QStringLiteral("B"));
    // One line pasted into the editor is the editor's own paste.
    griglia->setCurrentCell(3, 1);
    griglia->edit(griglia->currentIndex());
    editor = qobject_cast<QLineEdit*>(griglia->indexWidget(griglia->currentIndex()));
    QVERIFY(editor);
    // Text without tab or line end leaves the editor open with the cursor behind it. "mal" pasted
    // and "attia" typed therefore join to "malattia", which reaches the store at the commit.
    QGuiApplication::clipboard()->setText(QStringLiteral("mal"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("attia"));
    griglia->commitOpenEditor();
    QCOMPARE(g.cell(3, 1), QStringLiteral("malattia"));

    // A cell that still holds a line break, typed in a plan: the text save names it and asks.
    f.document().writeCells(
        QStringLiteral("Incolla"), { { 4, 2, QStringLiteral("riga uno\nriga due"), true } });
    const QString percorso = cartella.file(QStringLiteral("a_capo.txt"));
    FileDialog::setNextFileName(percorso);
    premi(f, "Button6");
    // No answer was queued, so the question gets its default one, and that must leave the disk
    // untouched.
    QVERIFY(!QFile::exists(percorso));
    auto domande = MessageBox::takeShown();
    QCOMPARE(domande.size(), 1);
    QCOMPARE(domande[0].title, QStringLiteral("To File"));
    // The question names the cell by worker and day: column 4, row 2 is Op2 on 4 January 2026.
    QVERIFY2(domande[0].text.contains(QStringLiteral("1 cella: Op2 04/01/26")),
        qPrintable(domande[0].text));
    QCOMPARE(trova<QLabel>(f, "statusLabel")->text(), QStringLiteral("Salvataggio annullato."));
    MessageBox::setNextAnswer(QMessageBox::Yes);
    FileDialog::setNextFileName(percorso);
    premi(f, "Button6");
    QCOMPARE(MessageBox::takeShown().size(), 1);
    QFile file(percorso);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> righe = file.readAll().split('\n');
    // Two counts, then one line per cell, and nothing after the last line end.
    QCOMPARE(righe.size(), 2 + g.colCount() * g.rowCount() + 1);
    // The break inside the cell became a space. The "\r" is still there because the text was split
    // at "\n" alone.
    QVERIFY(righe.contains(QByteArray("riga uno riga due\r")));
}

// Ctrl+S of a plan read from a text file asks before the text file loses what a plan keeps.
void TestFileExport::saveOfATextFileAsks()
{
    CartellaCorrente cartella;
    const QString testo = cartella.file(QStringLiteral("turni.txt"));
    salvaCalcolo({ 2026, 4, 3, 1 }, testo);
    // The bytes are read before any window has the file open, and the lambda's `QFile` closes on
    // return.
    const QByteArray prima = [&] {
        QFile file(testo);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    TForm1 f;
    carica(f, testo);
    digitaCella(f, 5, 1, QStringLiteral("2"));
    // Drops the dialog of the load, so that the one counted after the save is the save's own.
    FileDialog::takeShown();

    // The default answer saves as a plan beside it; the text file stays as it was.
    const QString piano = cartella.file(QStringLiteral("turni.orvanta"));
    FileDialog::setNextFileName(piano);
    f.saveFile(); // Ctrl+S
    // The save may still be running when `saveFile()` returns; boxes, path and files are looked at
    // only once the work has ended.
    QTRY_VERIFY(!f.isWorkRunning());
    auto domande = MessageBox::takeShown();
    QCOMPARE(domande.size(), 1);
    QVERIFY(domande[0].text.startsWith(
        QStringLiteral("Il file di testo non conserva condizioni, nomi e voci a mano")));
    QCOMPARE(domande[0].buttonTexts,
        (QStringList { QStringLiteral("Salva come piano…"), QStringLiteral("Mantieni il testo") }));
    const auto dialoghi = FileDialog::takeShown();
    QCOMPARE(dialoghi.size(), 1);
    // The name proposed is the text file's own with the plan's suffix: turni.txt becomes
    // turni.orvanta in the same folder.
    QCOMPARE(dialoghi[0].offered, piano);
    QVERIFY(QFile::exists(piano));
    // The document now belongs to the plan, so another Ctrl+S in this window would no longer
    // concern the text file. That is why the second half needs a new window.
    QCOMPARE(f.document().filePath(), piano);
    QFile file(testo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), prima);
    file.close();

    // "Mantieni il testo" writes the text file, and is asked once for that file.
    TForm1 g;
    carica(g, testo);
    digitaCella(g, 5, 1, QStringLiteral("2"));
    // `Ok` is the answer behind "Mantieni il testo"; the default taken above is the other button.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    g.saveFile();
    QTRY_VERIFY(!g.isWorkRunning());
    QCOMPARE(MessageBox::takeShown().size(), 1);
    QVERIFY(!g.document().isModified());
    QCOMPARE(g.document().filePath(), testo);
    digitaCella(g, 6, 1, QStringLiteral("3"));
    g.saveFile();
    QTRY_VERIFY(!g.isWorkRunning());
    // The second save of the same file goes through without a question, yet still clears the
    // modified flag.
    QCOMPARE(MessageBox::takeShown().size(), 0);
    QVERIFY(!g.document().isModified());
}

void TestFileExport::loadTakesTheTeamOfTheFile()
{
    CartellaCorrente cartella;
    const QString seiLavoratori = cartella.file(QStringLiteral("sei.txt"));
    salvaCalcolo({ 2025, 6, 2, 2 }, seiLavoratori);
    TForm1 f;
    // Workers, shifts and workers per shift all differ from the file's 6, 2 and 2, so no field can
    // match below by having been left alone.
    imposta(f, { 2025, 4, 3, 1 });
    carica(f, seiLavoratori);
    QCOMPARE(trova<QLineEdit>(f, "NumLavoratori")->text(), QStringLiteral("6"));
    QCOMPARE(trova<QLineEdit>(f, "NumTurni")->text(), QStringLiteral("2"));
    QCOMPARE(trova<QLineEdit>(f, "LavPerTurno")->text(), QStringLiteral("2"));
    const QString stato = trova<QLabel>(f, "statusLabel")->text();
    QVERIFY2(stato.endsWith(
                 QStringLiteral(" Dalla tabella: 6 lavoratori, 2 turni, 2 lavoratori per turno.")),
        qPrintable(stato));
    // Filling in the team fields is part of the load and does not count as an edit.
    QVERIFY(!f.document().isModified());
    // The next computation plans every worker of the file.
    premi(f, "Button3");
    // 2 * 6 + 2 * 2 + 4 = 20 rows. The conditions typed before the load would have given 2 * 4 + 3
    // * 1 + 4 = 15.
    QCOMPARE(f.gridStore().rowCount(), 2 * 6 + 2 * 2 + 4);
    QCOMPARE(f.gridStore().cell(0, 6), QStringLiteral("Op6"));
    // Counts the days on which the sixth worker has an entry. Two shifts of two need 4 * 365 =
    // 1460 turns in 2025, about 243 for each of six workers; more than 200 shows that Op6 really
    // takes part, with room for an uneven rota.
    int giorniOp6 = 0;
    for (int d = 1; d <= 365; ++d)
        giorniOp6 += f.gridStore().cell(d, 6).isEmpty() ? 0 : 1;
    QVERIFY2(giorniOp6 > 200, qPrintable(QString::number(giorniOp6)));

    // A file of no layout of this program leaves the fields and says so.
    const QString senza = cartella.file(QStringLiteral("senza.txt"));
    // A well-formed file of two columns and two rows, so the load itself works. It cannot be a
    // rota, whose rows number 2 * workers + shifts * workers per shift + 4.
    QVERIFY(scriviFile(senza, "2\r\n2\r\na\r\nb\r\nc\r\nd\r\n"));
    carica(f, senza);
    // The 6 is still the one taken from the file loaded before.
    QCOMPARE(trova<QLineEdit>(f, "NumLavoratori")->text(), QStringLiteral("6"));
    QVERIFY2(trova<QLabel>(f, "statusLabel")
                 ->text()
                 .contains(QStringLiteral("non ha la forma di un calcolo dei turni")),
        qPrintable(trova<QLabel>(f, "statusLabel")->text()));
    // Empties the record so that nothing is carried over to the next test.
    MessageBox::takeShown();
}

void TestFileExport::loadRefused_data()
{
    QTest::addColumn<QByteArray>("contenuto"); // empty: no file at all
    QTest::addColumn<QString>("motivo");

    QTest::newRow("missing file") << QByteArray() << "File non trovato";
    // The column count is good and the row count is a word, so the refusal has to come from the
    // second line.
    QTest::newRow("count not a number")
        << QByteArray("3\r\ntre\r\na\r\n") << "valore numerico non valido";
    // The file ends after its counts although 20000 x 2 = 40000 cells should follow. The reason
    // expected is the limit and not the absent cells, so the counts must be judged before any cell
    // is read.
    QTest::newRow("more columns than a worksheet holds")
        << QByteArray("20000\r\n2\r\n") << "supera il limite";
}

void TestFileExport::loadRefused()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(QString, motivo);
    CartellaCorrente cartella;
    const QString percorso = cartella.file(QStringLiteral("turni.txt"));
    if (!contenuto.isEmpty())
        QVERIFY(scriviFile(percorso, contenuto));
    TForm1 f;
    // An unsaved edit gives the refused load something to destroy: both the text and the modified
    // flag have to survive it.
    digitaCella(f, 2, 2, QStringLiteral("ferie"));
    const QString prima = istantanea(f.gridStore());

    carica(f, percorso);
    const QList<MessageBox::Shown> box = errori();
    QCOMPARE(box.size(), 1);
    // The box must give the reason and also the full path of the file it is about.
    QVERIFY2(box[0].text.contains(motivo), qPrintable(box[0].text));
    QVERIFY2(box[0].text.contains(percorso), qPrintable(box[0].text));
    QCOMPARE(istantanea(f.gridStore()), prima);
    QVERIFY(f.document().isModified());
}

void TestFileExport::cancelledDialog_data()
{
    QTest::addColumn<QString>("pulsante");
    QTest::newRow("To File") << "Button6";
    QTest::newRow("Load") << "Button7";
}

void TestFileExport::cancelledDialog()
{
    QFETCH(QString, pulsante);
    CartellaCorrente cartella;
    // A file that could be loaded: if a cancelled "Load" went on regardless, the snapshot would
    // change. It also makes the folder listing at the end show any file a cancelled save had
    // written.
    QVERIFY(scriviFile(cartella.file(QStringLiteral("turni.txt")), "1\r\n1\r\nx\r\n"));
    TForm1 f;
    digitaCella(f, 2, 2, QStringLiteral("ferie"));
    const QString prima = istantanea(f.gridStore());

    // A null name plays the user closing the dialog without choosing.
    FileDialog::setNextFileName(QString());
    premi(f, qPrintable(pulsante));
    QCOMPARE(FileDialog::takeShown().size(), 1);
    QCOMPARE(errori().size(), 0);
    QCOMPARE(istantanea(f.gridStore()), prima);
    QVERIFY(f.document().isModified());
    QCOMPARE(cartella.contenuto(), QStringList { QStringLiteral("turni.txt") });
}

void TestFileExport::leavingAfterFileCommand_data()
{
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("come");
    // Whether leaving must ask first. A save or load that worked leaves nothing to lose; after a
    // failed one the edit is still unsaved.
    QTest::addColumn<bool>("chiede");

    QTest::newRow("saved, Uscita") << "save"
                                   << "Uscita" << false;
    QTest::newRow("loaded, Esc") << "load"
                                 << "Esc" << false;
    QTest::newRow("loaded, window closed") << "load"
                                           << "close" << false;
    QTest::newRow("save failed, Uscita") << "failed save"
                                         << "Uscita" << true;
    QTest::newRow("load failed, window closed") << "failed load"
                                                << "close" << true;
}

void TestFileExport::leavingAfterFileCommand()
{
    QFETCH(QString, comando);
    QFETCH(QString, come);
    QFETCH(bool, chiede);
    CartellaCorrente cartella;
    const QString percorso = cartella.file(QStringLiteral("turni.txt"));
    QVERIFY(scriviFile(percorso, "2\r\n2\r\na\r\nb\r\nc\r\nd\r\n"));
    TForm1 f;
    // The window must really be on screen, since the last check judges by its visibility whether
    // it was left.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    digitaCella(f, 2, 2, QStringLiteral("ferie"));

    if (comando == QLatin1String("save"))
        salva(f, percorso);
    else if (comando == QLatin1String("load"))
        carica(f, percorso);
    else if (comando == QLatin1String("failed save"))
        salva(f, cartella.file(QStringLiteral("manca/turni.txt")));
    else
        carica(f, cartella.file(QStringLiteral("manca.txt")));
    // Also drains the record, so the boxes taken after leaving can only be the question about
    // unsaved changes.
    QCOMPARE(errori().size(), comando.startsWith(QLatin1String("failed")) ? 1 : 0);

    // Queued for every row, expected question or not. Cancel keeps the window open, so visibility
    // at the end tells the two cases apart.
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    if (come == QLatin1String("Uscita"))
        premi(f, "Button2");
    else if (come == QLatin1String("Esc"))
        QTest::keyClick(trova<QWidget>(f, "NumTurni"), Qt::Key_Escape);
    else
        f.close();
    const QList<MessageBox::Shown> box = MessageBox::takeShown();
    QCOMPARE(box.size(), chiede ? 1 : 0);
    if (chiede)
        QCOMPARE(box[0].text, QStringLiteral("Salvare le modifiche prima di uscire?"));
    QCOMPARE(f.isVisible(), chiede);
}

void TestFileExport::toClipboard_data()
{
    // The text is cut at commas, so a cell's text in these rows must not contain one.
    QTest::addColumn<QStringList>("celle"); // "column,row,text"
    QTest::addColumn<QPoint>("da");
    QTest::addColumn<QList<int>>("tasti"); // pressed with Shift
    QTest::addColumn<QByteArray>("atteso");

    // A null point leaves the current cell where the new window put it; that cell is empty and
    // copies as a bare line end.
    QTest::newRow("start grid") << QStringList {} << QPoint() << QList<int> {}
                                << QByteArray("\r\n");
    QTest::newRow("one cell") << QStringList { "2,2,a b" } << QPoint(2, 2) << QList<int> {}
                              << QByteArray("a b\r\n");
    QTest::newRow("2 x 2") << QStringList { "2,2,a", "3,2,b", "2,3,c", "3,3,d" } << QPoint(2, 2)
                           << QList<int> { Qt::Key_Right, Qt::Key_Down }
                           << QByteArray("a\tb\r\nc\td\r\n");
    // Empty cells keep their place: the tab stays after "a" and before "d", so the block pastes
    // back in the same shape.
    QTest::newRow("2 x 2 with empty cells")
        << QStringList { "2,2,a", "3,3,d" } << QPoint(2, 2)
        << QList<int> { Qt::Key_Right, Qt::Key_Down } << QByteArray("a\t\r\n\td\r\n");
    // Starting at the lower right corner must give the same text as the row selected downwards.
    QTest::newRow("2 x 2 selected upwards")
        << QStringList { "2,2,a", "3,2,b", "2,3,c", "3,3,d" } << QPoint(3, 3)
        << QList<int> { Qt::Key_Up, Qt::Key_Left } << QByteArray("a\tb\r\nc\td\r\n");
    // From cell 1,1 neither Up nor Left can reach the headings in row 0 and column 0. Down then
    // adds the empty cell below, hence the second, blank line; the "€" at 4,4 lies outside the
    // selection.
    QTest::newRow("selection stops at the fixed cells")
        << QStringList { "1,1,Perù", "4,4,€" } << QPoint(1, 1)
        << QList<int> { Qt::Key_Up, Qt::Key_Left, Qt::Key_Down } << QByteArray("Perù\r\n\r\n");
}

void TestFileExport::toClipboard()
{
    QFETCH(QStringList, celle);
    QFETCH(QPoint, da);
    QFETCH(QList<int>, tasti);
    QFETCH(QByteArray, atteso);
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    trova<QTabWidget>(f, "PageControl1")->setCurrentIndex(1);
    for (const QString& c : celle) {
        const QStringList parti = c.split(QLatin1Char(','));
        digitaCella(f, parti[0].toInt(), parti[1].toInt(), parti[2]);
    }
    auto* griglia = trova<GridView>(f, "StringGrid1");
    if (!da.isNull())
        griglia->setCurrentCell(da.x(), da.y());
    // Each key with Shift moves the far end of the selection while the starting cell stays its
    // anchor.
    for (int tasto : tasti)
        QTest::keyClick(griglia, Qt::Key(tasto), Qt::ShiftModifier);
    const QString prima = istantanea(f.gridStore());
    const bool modificata = f.document().isModified();
    // Known text on the clipboard makes a copy that does nothing fail the comparison, the row
    // expecting a bare line end included.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));

    premi(f, "Button5");
    QCOMPARE(errori().size(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(atteso));
    QCOMPARE(istantanea(f.gridStore()), prima);
    QCOMPARE(f.document().isModified(), modificata);
}

void TestFileExport::toExcel_data()
{
    QTest::addColumn<bool>("risposta");
    QTest::addColumn<bool>("scritta"); // false: TMPDIR names no folder
    QTest::addColumn<QString>("tmpdir"); // under the test's folder, when not written
    QTest::addColumn<bool>("senzaModulo"); // the workbook writer cannot be found

    QTest::newRow("opened") << true << true << QString() << false;
    QTest::newRow("no application") << false << true << QString() << false;
    QTest::newRow("temporary folder is a file") << true << false << QStringLiteral("file") << false;
    QTest::newRow("temporary folder missing") << true << false << QStringLiteral("manca") << false;
    // The temporary folder is usable in this row, so the failure can only come from the writer
    // that is not found.
    QTest::newRow("writer missing") << true << false << QString() << true;
}

void TestFileExport::toExcel()
{
    QFETCH(bool, risposta);
    QFETCH(bool, scritta);
    QFETCH(QString, tmpdir);
    QFETCH(bool, senzaModulo);
    // The workbook's folder is made under the system's temporary folder and stays there;
    // this puts it where the test cleans up.
    QTemporaryDir tmp;
    // An ordinary file, created for every row: one row uses it as a TMPDIR that is no folder, and
    // the failing rows expect it to be all the folder holds.
    const QString nonCartella = QDir(tmp.path()).filePath(QStringLiteral("file"));
    QVERIFY(scriviFile(nonCartella, "x"));
    // `qgetenv` gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing; the restore below depends on that difference.
    const QByteArray tmpPrima = qgetenv("TMPDIR");
    qputenv("TMPDIR",
        QFile::encodeName(tmpdir.isEmpty() ? tmp.path() : QDir(tmp.path()).filePath(tmpdir)));
    // Nothing may land in the current directory either.
    const QStringList correntePrima
        = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Puts TMPDIR back in its destructor, because a failing QCOMPARE returns from the middle of
    // the test. Declared after `tmp`, it runs before that folder is removed.
    struct Ripristina {
        QByteArray valore;
        ~Ripristina() { valore.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", valore); }
    } ripristina { tmpPrima };
    // The writer is looked for in this folder alone, which holds nothing but "file".
    if (senzaModulo)
        setModuleFolders({ tmp.path() });
    // Runs on every way out, so the next row searches the usual folders again.
    const auto moduloDiNuovo = qScopeGuard([] { setModuleFolders({}); });

    TForm1 f;
    premi(f, "Button4");
    // The flag is cleared first, so that finding it clear afterwards shows the export does not
    // mark the plan as modified.
    f.document().markSaved(f.document().filePath());
    const QString prima = istantanea(f.gridStore());
    QStringList aperti;
    bool scrittaPrima = true; // the workbook is complete before it is handed over
    // Stands in for opening the workbook with the system's application: it notes the path, checks
    // that the file is already there and answers as the row says.
    f.setWorkbookOpener([&](const QString& percorso) {
        scrittaPrima = scrittaPrima && QFile::exists(percorso);
        aperti.append(percorso);
        return risposta;
    });

    premi(f, "Button1");
    // Taken directly and not through `errori()`, since one row expects an information box under
    // another title.
    const QList<MessageBox::Shown> box = MessageBox::takeShown();
    const QString stato = trova<QLabel>(f, "statusLabel")->text();
    QCOMPARE(istantanea(f.gridStore()), prima);
    QVERIFY(!f.document().isModified());
    // In the failing rows the opener must not have been called, and neither folder may have gained
    // an entry, not even an empty one left from an abandoned attempt.
    if (!scritta) {
        QCOMPARE(aperti.size(), 0);
        QCOMPARE(box.size(), 1);
        QCOMPARE(box[0].icon, QMessageBox::Critical);
        if (senzaModulo) {
            QCOMPARE(stato,
                QStringLiteral("Cartella di lavoro non scritta: il programma è installato senza "
                               "il modulo che la scrive."));
            QVERIFY2(
                box[0].text.contains(QStringLiteral("manca il modulo")), qPrintable(box[0].text));
        } else {
            QCOMPARE(stato, QStringLiteral("Cartella di lavoro non scritta."));
        }
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("file") });
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), correntePrima);
        return;
    }
    QCOMPARE(aperti.size(), 1);
    QVERIFY(scrittaPrima);
    QVERIFY(aperti[0].startsWith(tmp.path()));
    QVERIFY(QFile::exists(aperti[0]));
    QCOMPARE(stato,
        QStringLiteral("Cartella di lavoro scritta in: ") + QDir::toNativeSeparators(aperti[0]));
    // A workbook that opened needs no box; one that nothing could open is still on disk, and the
    // box tells the user where.
    QCOMPARE(box.size(), risposta ? 0 : 1);
    if (!risposta) {
        QVERIFY2(box[0].text.contains(aperti[0]), qPrintable(box[0].text));
        // Written where it says: news for the user, not an error.
        QCOMPARE(box[0].icon, QMessageBox::Information);
        QCOMPARE(box[0].title, QStringLiteral("To Excel!"));
    }
}

void TestFileExport::sizeGuard_data()
{
    QTest::addColumn<Condizioni>("condizioni");
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<QString>("massimo"); // empty: admitted

    // 2 * 100,000,000 + 3 + 4 is 200,000,007 rows, far beyond the row limit.
    const Condizioni lavoratori { 2023, 100000000, 3, 1 };
    // 2 * 30,000 + 1 + 4 = 60,005 rows pass the row limit, but with 366 columns they make
    // 21,961,830 cells. This case therefore reaches the cell limit alone.
    const Condizioni celle { 2023, 30000, 1, 1 };
    for (const char* pulsante : { "Button4", "Button3" }) {
        const QString nome = QLatin1String(pulsante) == QLatin1String("Button4")
            ? QStringLiteral("reset, ")
            : QStringLiteral("compute, ");
        QTest::newRow(qPrintable(nome + "100,000,000 workers"))
            << lavoratori << pulsante << "il massimo è 1048576 righe";
        QTest::newRow(qPrintable(nome + "too many cells"))
            << celle << pulsante << "il massimo è 20000000 celle";
    }
    // A large but admitted grid: 2244 rows by 367 columns, 823,548 cells, well inside both limits.
    QTest::newRow("reset, 1,000 workers, 12 shifts of 20")
        << Condizioni { 2024, 1000, 12, 20 } << "Button4"
        << "";
}

void TestFileExport::sizeGuard()
{
    QFETCH(Condizioni, condizioni);
    QFETCH(QString, pulsante);
    QFETCH(QString, massimo);
    TForm1 f;
    premi(f, "Button4");
    digitaCella(f, 2, 2, QStringLiteral("ferie"));
    const QString prima = istantanea(f.gridStore());
    // `t` follows the live planner, while the list below copies its three figures before the
    // refused conditions are entered.
    const TTurni& t = f.turni();
    const QList<int> pianificatore { t.GetLavoratori(), t.GetNumTurni(), t.GetLavPerTurno() };

    imposta(f, condizioni);
    premi(f, qPrintable(pulsante));
    // A layout this large is made off the window's thread.
    QTRY_VERIFY_WITH_TIMEOUT(!f.isWorkRunning(), 60000);
    // Read only after the work has ended, as a box may come up late; the wait runs the event loop
    // that lets it.
    QList<MessageBox::Shown> box = errori();
    if (massimo.isEmpty()) {
        QCOMPARE(box.size(), 0);
        const GridStore& g = f.gridStore();
        QCOMPARE(g.colCount(), 367);
        QCOMPARE(g.rowCount(), 2 * 1000 + 12 * 20 + 4);
        return;
    }
    QCOMPARE(box.size(), 1);
    QVERIFY2(box[0].text.startsWith(QStringLiteral("Le condizioni danno una griglia di ")),
        qPrintable(box[0].text));
    QVERIFY2(box[0].text.contains(massimo), qPrintable(box[0].text));
    QCOMPARE(istantanea(f.gridStore()), prima);
    QCOMPARE(
        (QList<int> { t.GetLavoratori(), t.GetNumTurni(), t.GetLavPerTurno() }), pianificatore);

    // The reset sizes the planner before reading the fields: refused conditions must not
    // have stayed behind in it.
    premi(f, "Button4");
    // The earlier `errori()` emptied the record, so this single box belongs to the second press.
    QCOMPARE(errori().size(), 1);
    QCOMPARE(istantanea(f.gridStore()), prima);
}

// Supplies `main` with a `QApplication` and runs the slots. The moc output is included below
// because the class with `Q_OBJECT` is defined in a source file and not in a header.
QTEST_MAIN(TestFileExport)
#include "test_file_export.moc"
