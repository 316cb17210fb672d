/*
 * Drives the print, PDF and calendar commands of TForm1 through its own buttons and checks what
 * reaches the user: files, page counts, status line and message boxes. Tests that need a rota
 * build it with calcola, queue the answers for the file dialog or message box, press the button,
 * then read back what was shown and written. Answers must be queued before the press, because the
 * command consumes them while it runs. The dialog and message box records are shared by the whole
 * program, so a test takes them out before counting.
 */
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include "FormTest.h"
#include "Modules.h"
#include "Poppler.h"

namespace {

// A computed rota of `c` whose first worker has a name and a typed mark on 2 January.
void calcola(TForm1& f, const Condizioni& c)
{
    imposta(f, c);
    premi(f, "Button3");
    // The name goes in through replaceGrid, not by typing, and the hand entries passed to the
    // function are left alone; only "ferie" is typed. Column 0 holds the names and row 1 is the
    // first worker, so cell (2, 1) below is that worker's 2 January.
    f.document().replaceGrid(QStringLiteral("Modifica della tabella"),
        [](GridStore& g, HandEntries&) { g.setCell(0, 1, QStringLiteral("Mario Rossi")); });
    digitaCella(f, 2, 1, QStringLiteral("ferie"));
}

QString stato(const TForm1& f)
{
    return trova<QLabel>(f, "statusLabel")->text();
}

QStringList errori()
{
    // Taking the boxes also empties the record, so a second call returns only what was shown in
    // between.
    QStringList testi;
    for (const MessageBox::Shown& b : MessageBox::takeShown())
        testi << b.text;
    return testi;
}

} // namespace

// Qt Test runs a slot once for each row its "_data" partner adds, and each run builds its own
// form, so no grid carries over from one row to the next.
class TestOutputs : public GuiTestBase {
    Q_OBJECT

private slots:
    void controls_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QKeySequence>("tasto");

        QTest::newRow("print") << "printButton" << QStringLiteral("Stampa…")
                               << QKeySequence(QKeySequence::Print);
        QTest::newRow("pdf") << "exportPdfButton" << QStringLiteral("Esporta PDF")
                             << QKeySequence(QStringLiteral("Ctrl+Shift+P"));
        QTest::newRow("calendars") << "exportCalendarsButton" << QStringLiteral("Esporta calendari")
                                   << QKeySequence(QStringLiteral("Ctrl+Shift+C"));
    }

    // Each command says what it does and which keys press it.
    void controls()
    {
        QFETCH(QString, nome);
        QFETCH(QString, testo);
        QFETCH(QKeySequence, tasto);

        TForm1 f;
        const auto* b = trova<QPushButton>(f, qPrintable(nome));
        QCOMPARE(b->text(), testo);
        QCOMPARE(b->shortcut(), tasto);
        // The tooltip is searched for the native spelling of the keys, since that is how the
        // platform shows them to the user.
        QVERIFY2(b->toolTip().contains(tasto.toString(QKeySequence::NativeText)),
            qPrintable(b->toolTip()));
        for (const char* impostazione : { "shiftTimesEdit", "workerPagesCheckBox" })
            QVERIFY(!trova<QWidget>(f, impostazione)->toolTip().isEmpty());
    }

    void refused_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<bool>("calcolata");
        QTest::addColumn<QString>("errore");

        // Three commands by two faults give six rows, so every output is held to the same
        // refusals.
        for (const char* comando : { "printButton", "exportPdfButton", "exportCalendarsButton" }) {
            QTest::addRow("%s without a rota", comando)
                << comando << false << QStringLiteral("premere «Calcola!»");
            QTest::addRow("%s with a wrong shift time", comando)
                << comando << true << QStringLiteral("Orari turni: il turno 4 non esiste");
        }
    }

    // Nothing is asked nor written when there is nothing sound to print.
    void refused()
    {
        QFETCH(QString, comando);
        QFETCH(bool, calcolata);
        QFETCH(QString, errore);

        TForm1 f;
        if (calcolata)
            calcola(f, Condizioni {});
        // Drops whatever the setup has shown, so that the single box counted below belongs to the
        // command.
        MessageBox::takeShown();
        // The wrong time is entered in both kinds of row. Without a rota the expected text is
        // still the one about «Calcola!», which fixes the order: a missing rota is reported ahead
        // of a bad shift time.
        scrivi(f, "shiftTimesEdit", QStringLiteral("1=06:00-14:00; 4=14:00-22:00"));
        premi(f, qPrintable(comando));
        const QStringList box = errori();
        QCOMPARE(box.size(), 1);
        QVERIFY2(box[0].contains(errore), qPrintable(box[0]));
        QCOMPARE(FileDialog::takeShown().size(), 0);
        QCOMPARE(stato(f), QStringLiteral("Nulla è stato prodotto."));
    }

    void pdf()
    {
        CartellaCorrente cartella;
        TForm1 f;
        const Condizioni c { 2023, 5, 3, 1 };
        calcola(f, c);
        trova<QCheckBox>(f, "workerPagesCheckBox")->setChecked(true);
        scrivi(f, "shiftTimesEdit", QStringLiteral("3=22:00-06:00"));

        const QString nome = cartella.file(QStringLiteral("turni.pdf"));
        FileDialog::setNextFileName(nome);
        premi(f, "exportPdfButton");
        QCOMPARE(errori(), QStringList());
        const QList<FileDialog::Shown> dialoghi = FileDialog::takeShown();
        QCOMPARE(dialoghi.size(), 1);
        QCOMPARE(dialoghi[0].defaultSuffix, QStringLiteral("pdf"));

        // With the worker pages ticked, the year's twelve pages come first, January at index 0,
        // and the workers follow: Mario Rossi at index 12, Op2 at 13.
        QCOMPARE(pdfPageCount(nome), 12 + c.L);
        QVERIFY2(
            stato(f).contains(QStringLiteral("%1 pagine").arg(12 + c.L)), qPrintable(stato(f)));
        const QStringList pagine = pdfPageTexts(nome);
        QVERIFY(pagine[0].contains(QStringLiteral("Gennaio 2023")));
        QVERIFY(pagine[0].contains(QStringLiteral("Mario Rossi")));
        QVERIFY(pagine[0].contains(QStringLiteral("ferie")));
        // The time typed with a hyphen is printed with an en dash, and a shift that ends after
        // midnight is accepted.
        QVERIFY(pagine[0].contains(QStringLiteral("Turno 3: 22:00\u201306:00")));
        QVERIFY(pagine[0].contains(
            QStringLiteral("Stampato il ") + QDate::currentDate().toString("dd/MM/yyyy")));
        QVERIFY(pagine[12].contains(QStringLiteral("Mario Rossi \u2013 turni 2023")));
        QVERIFY(pagine[13].contains(QStringLiteral("Op2 \u2013 turni 2023")));
    }

    void calendars_data()
    {
        QTest::addColumn<bool>("giaPresenti");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("scritti");

        // NoButton means that no question is expected, so none is answered. The answer travels as
        // an int and is cast back to a button when queued.
        QTest::newRow("into an empty folder") << false << int(QMessageBox::NoButton) << true;
        QTest::newRow("over older ones, replaced") << true << int(QMessageBox::Yes) << true;
        QTest::newRow("over older ones, kept") << true << int(QMessageBox::No) << false;
    }

    void calendars()
    {
        QFETCH(bool, giaPresenti);
        QFETCH(int, risposta);
        QFETCH(bool, scritti);

        CartellaCorrente cartella;
        TForm1 f;
        const Condizioni c { 2024, 3, 2, 1 };
        calcola(f, c);
        const QStringList attesi { "Mario Rossi.ics", "Op2.ics", "Op3.ics" };
        const QByteArray vecchio("vecchio");
        if (giaPresenti)
            for (const QString& nome : attesi)
                QVERIFY(scriviFile(cartella.file(nome), vecchio));

        if (risposta != QMessageBox::NoButton)
            MessageBox::setNextAnswer(QMessageBox::StandardButton(risposta));
        // The export folder is the current directory, the same one `cartella` lists below.
        FileDialog::setNextFileName(QDir::currentPath());
        premi(f, "exportCalendarsButton");
        const QList<MessageBox::Shown> box = MessageBox::takeShown();
        QCOMPARE(box.size(), giaPresenti ? 1 : 0);
        if (giaPresenti)
            QVERIFY2(box[0].text.contains(QStringLiteral("già 3 dei calendari")),
                qPrintable(box[0].text));

        // The three names must be there, and nothing else, even when the user keeps the old files.
        // Names alone can't tell the cases apart, so the first bytes do: "vecchio" fails the test
        // for a calendar header.
        QCOMPARE(cartella.contenuto(), attesi);
        for (const QString& nome : attesi) {
            QFile file(cartella.file(nome));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll().startsWith("BEGIN:VCALENDAR\r\n"), scritti);
        }
        if (scritti)
            QVERIFY2(stato(f).contains(QStringLiteral("3 file")), qPrintable(stato(f)));
    }

    // The preview shows the same pages as the PDF; closing it prints nothing.
    void preview()
    {
        TForm1 f;
        calcola(f, Condizioni { 2023, 4, 3, 1 });
        int pagine = -1;
        // The preview is modal, so premi does not return until it closes. The timer is therefore
        // set beforehand and fires inside the dialog's own event loop. If no preview is found,
        // `pagine` stays -1 and the comparison fails.
        QTimer::singleShot(0, [&] {
            auto* anteprima = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!anteprima)
                return;
            if (auto* widget = anteprima->findChild<QPrintPreviewWidget*>()) {
                // Pages are counted only once the preview has been laid out, so that is forced
                // first.
                widget->updatePreview();
                pagine = widget->pageCount();
            }
            anteprima->reject();
        });
        premi(f, "printButton");
        QCOMPARE(pagine, 12);
        QCOMPARE(errori(), QStringList());
    }

    // A program installed without its print module says so and opens no dialog.
    void previewWithoutItsModule()
    {
        TForm1 f;
        calcola(f, Condizioni { 2023, 4, 3, 1 });
        const QString prima = istantanea(f.gridStore());
        QTemporaryDir vuota;
        setModuleFolders({ vuota.path() });
        // A failed check returns early, so the folders are reset by a guard. Declared after
        // `vuota`, it runs before that folder is deleted.
        const auto ripristina = qScopeGuard([] { setModuleFolders({}); });
        bool dialogo = false;
        // A dialog opened by mistake would block premi for good; this closes it and records that
        // it appeared.
        QTimer::singleShot(0, [&] {
            if (QWidget* aperto = QApplication::activeModalWidget()) {
                dialogo = true;
                aperto->close();
            }
        });
        premi(f, "printButton");
        QVERIFY(!dialogo);
        QCOMPARE(stato(f),
            QStringLiteral("Nulla è stato stampato: il programma è installato senza il modulo di "
                           "stampa."));
        const QStringList box = errori();
        QCOMPARE(box.size(), 1);
        QVERIFY2(box[0].startsWith(QStringLiteral("Impossibile aprire l'anteprima di stampa: "
                                                  "manca il modulo")),
            qPrintable(box[0]));
        QCOMPARE(istantanea(f.gridStore()), prima);
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in a source file, not
// in a header.
QTEST_MAIN(TestOutputs)
#include "test_outputs.moc"
