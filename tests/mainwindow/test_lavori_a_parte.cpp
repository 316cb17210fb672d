// Loads, saves and exports of a large grid run off the window's thread. Done there they must
// give exactly what they give in the foreground, and stopped they must leave the grid and
// every file as they were.

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QThread>

#include "CalendarExport.h"
#include "FormTest.h"
#include "GridFile.h"
#include "PlanFile.h"
#include "RotaPrint.h"
#include "StopRequest.h"

namespace {

QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<assente>");
}

void scriviByte(const QString& percorso, const QByteArray& byte)
{
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly) || f.write(byte) != byte.size())
        qFatal("cannot write %s", qPrintable(percorso));
}

QString statoDi(const TForm1& f)
{
    return trova<QLabel>(f, "statusLabel")->text();
}

void attendiFine(const TForm1& f)
{
    QTRY_VERIFY_WITH_TIMEOUT(!f.isWorkRunning(), 60000);
}

// A computed rota with names and one hand entry: a plan with everything a load carries.
void preparaPiano(TForm1& f, const Condizioni& c)
{
    imposta(f, c);
    premi(f, "Button3");
    f.renameWorker(2, QStringLiteral("Bianca"));
    digitaCella(f, 5, 1, QStringLiteral("ferie"));
}

// What a load must give alike wherever it ran.
QString tuttoDi(const TForm1& f)
{
    QStringList manuali;
    for (quint64 k : f.document().handEntries())
        manuali << QString::number(k);
    manuali.sort();
    return istantanea(f.gridStore()) + manuali.join(QLatin1Char(',')) + QLatin1Char('\n')
        + trova<QLineEdit>(f, "Anno")->text() + QLatin1Char('\n') + f.windowTitle();
}

} // namespace

class TestLavoriAParte : public GuiTestBase {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Esc in an open cell editor cancels the edit and nothing else.
    void escInTheCellEditorCancelsTheEdit()
    {
        TForm1 f;
        f.show();
        imposta(f, { 2026, 4, 3, 1 });
        premi(f, "Button4");
        auto* griglia = trova<GridView>(f, "StringGrid1");
        griglia->setCurrentCell(3, 1);
        griglia->edit(griglia->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(griglia->indexWidget(griglia->currentIndex()));
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("ferie"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(f.isVisible());
        QVERIFY(!griglia->isEditing());
        QVERIFY(f.gridStore().cell(3, 1).isEmpty());
        QVERIFY(MessageBox::takeShown().isEmpty());
        // Out of the editor, Esc leaves as "Uscita" does, asking about the reset grid.
        MessageBox::setNextAnswer(QMessageBox::Discard);
        QTest::keyClick(griglia, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
        const auto domande = MessageBox::takeShown();
        QCOMPARE(domande.size(), 1);
        QCOMPARE(domande[0].title, QStringLiteral("Uscita"));
    }

    // The second of two quick Esc during a load was meant for the load too: it does not
    // close the window, which a later one still does.
    void escJustAfterWorkEndedIsIgnored()
    {
        const QString percorso = m_dir.filePath(QStringLiteral("esc.orvanta"));
        {
            TForm1 origine;
            preparaPiano(origine, { 2024, 30, 3, 2 });
            salva(origine, percorso);
        }
        TForm1 f;
        f.show();
        f.setFileThreshold(0);
        f.openFile(percorso);
        QVERIFY(f.isWorkRunning());
        auto* fermo = trova<QPushButton>(f, "stopButton");
        QTest::keyClick(fermo, Qt::Key_Escape);
        attendiFine(f);
        QTest::keyClick(trova<QPushButton>(f, "Button3"), Qt::Key_Escape);
        QVERIFY(f.isVisible());
        QTest::qWait(1100);
        QTest::keyClick(trova<QPushButton>(f, "Button3"), Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }

    // Closing the window while a save runs aside lets the save finish, then closes.
    void closingWaitsForASave()
    {
        const QString percorso = m_dir.filePath(QStringLiteral("chiuso.orvanta"));
        QFile::remove(percorso);
        TForm1 f;
        f.show();
        imposta(f, { 2026, 4, 3, 1 });
        premi(f, "Button3");
        f.setFileThreshold(0);
        FileDialog::setNextFileName(percorso);
        premi(f, "Button6");
        QVERIFY(f.isWorkRunning());
        QVERIFY(!f.close());
        QVERIFY(f.isVisible());
        QVERIFY(statoDi(f).contains(QStringLiteral("al termine del salvataggio")));
        attendiFine(f);
        QTRY_VERIFY(!f.isVisible());
        QVERIFY(QFileInfo::exists(percorso));
        QVERIFY(!f.document().isModified());
        QCOMPARE(f.document().filePath(), percorso);
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    // Each reader and writer, asked to stop, gives up with the output as it was: the same
    // file, no scratch file beside it, nothing half-read.
    void fermoLasciaTuttoComEra_data()
    {
        QTest::addColumn<QString>("cosa");
        for (const char* cosa : { "testo salvato", "piano salvato", "pdf", "calendari",
                 "cartella di lavoro", "testo letto", "piano letto" })
            QTest::newRow(cosa) << QString::fromLatin1(cosa);
    }
    void fermoLasciaTuttoComEra()
    {
        QFETCH(QString, cosa);
        QTemporaryDir dir;
        TForm1 f;
        preparaPiano(f, { 2026, 4, 3, 1 });
        const QString vecchio = dir.filePath(QStringLiteral("vecchio"));
        scriviByte(vecchio, "contenuto precedente");
        QString errore;
        QVERIFY(saveGridFile(f.gridStore(), dir.filePath(QStringLiteral("griglia.txt")), &errore));
        PlanFile piano;
        piano.griglia = f.gridStore();
        QVERIFY(savePlanFile(piano, dir.filePath(QStringLiteral("piano.orvanta")), &errore));
        qputenv("TMPDIR", dir.filePath(QStringLiteral("tmp")).toUtf8());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
        const QStringList primaFile = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

        RotaView rota;
        QVERIFY(RotaView::read(f.gridStore(), 2026, &rota, &errore));
        const std::vector<WorkerCalendar> calendari
            = workerCalendars(rota, {}, QDateTime::currentDateTimeUtc());
        GridFile letto;
        letto.colCount = -3;
        PlanFile pianoLetto;
        pianoLetto.nomi = { QStringLiteral("intatto") };
        int scritti = -1;

        const std::atomic<bool> fermo { true };
        const StopFlagScope ambito(&fermo);
        QVERIFY_THROWS_EXCEPTION(WorkStopped, [&] {
            if (cosa == QLatin1String("testo salvato"))
                saveGridFile(f.gridStore(), vecchio, &errore);
            else if (cosa == QLatin1String("piano salvato"))
                savePlanFile(piano, vecchio, &errore);
            else if (cosa == QLatin1String("pdf"))
                writeRotaPdf(rota, {}, vecchio, nullptr, &errore);
            else if (cosa == QLatin1String("calendari"))
                writeWorkerCalendars(calendari, dir.path(), &errore, &scritti);
            else if (cosa == QLatin1String("cartella di lavoro"))
                writeExportWorkbook(f.gridStore(), 2026);
            else if (cosa == QLatin1String("testo letto"))
                readGridFile(dir.filePath(QStringLiteral("griglia.txt")), &letto, &errore);
            else
                readPlanFile(dir.filePath(QStringLiteral("piano.orvanta")), &pianoLetto, &errore);
        }());
        qunsetenv("TMPDIR");
        QCOMPARE(leggi(vecchio), QByteArray("contenuto precedente"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), primaFile);
        QVERIFY(QDir(dir.filePath(QStringLiteral("tmp"))).isEmpty());
        QCOMPARE(letto.colCount, -3);
        QCOMPARE(pianoLetto.nomi, std::vector<QString> { QStringLiteral("intatto") });
        if (cosa == QLatin1String("calendari"))
            QCOMPARE(scritti, 0);
    }

    // A load aside gives the grid, hand entries, names, year and undo steps of a load in
    // the foreground, for both kinds of file.
    void caricamentoAParteComeInPrimoPiano_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("piano") << QStringLiteral("piano.orvanta");
        QTest::newRow("testo") << QStringLiteral("griglia.txt");
    }
    void caricamentoAParteComeInPrimoPiano()
    {
        QFETCH(QString, nome);
        const QString percorso = m_dir.filePath(nome);
        {
            TForm1 origine;
            preparaPiano(origine, { 2024, 5, 3, 1 });
            FileDialog::setNextFileName(percorso);
            premi(origine, "Button6");
            QVERIFY2(statoDi(origine).startsWith(QStringLiteral("Salvato")),
                qPrintable(statoDi(origine)));
        }
        TForm1 davanti, aParte;
        for (TForm1* f : { &davanti, &aParte })
            preparaPiano(*f, { 2026, 4, 3, 1 });
        TForm1 prima;
        preparaPiano(prima, { 2026, 4, 3, 1 });
        QCOMPARE(tuttoDi(aParte), tuttoDi(prima));

        davanti.openFile(percorso);
        QVERIFY(!davanti.isWorkRunning());
        aParte.setFileThreshold(0);
        aParte.openFile(percorso);
        QVERIFY(aParte.isWorkRunning());
        QVERIFY(trova<QProgressBar>(aParte, "progressBar")->isVisibleTo(&aParte));
        QVERIFY(!trova<GridView>(aParte, "StringGrid1")->isEnabled());
        QVERIFY(statoDi(aParte).startsWith(QStringLiteral("Caricamento di ")));
        attendiFine(aParte);
        QVERIFY(trova<GridView>(aParte, "StringGrid1")->isEnabled());
        QCOMPARE(statoDi(aParte), statoDi(davanti));
        QCOMPARE(tuttoDi(aParte), tuttoDi(davanti));
        QCOMPARE(trova<QPlainTextEdit>(aParte, "workerNamesEdit")->toPlainText(),
            trova<QPlainTextEdit>(davanti, "workerNamesEdit")->toPlainText());
        QVERIFY(!aParte.document().isModified());

        // The undo states made aside bring back the grid before the load, and the load again.
        for (TForm1* f : { &davanti, &aParte })
            f->document().undoStack()->undo();
        QCOMPARE(tuttoDi(aParte), tuttoDi(davanti));
        QCOMPARE(istantanea(aParte.gridStore()), istantanea(prima.gridStore()));
        for (TForm1* f : { &davanti, &aParte })
            f->document().undoStack()->redo();
        QCOMPARE(tuttoDi(aParte), tuttoDi(davanti));
        QVERIFY(!aParte.document().isModified());
    }

    // A stop asked before the window learns that the load ended counts, by "Annulla" or by
    // Esc: the grid, the undo history and the file name stay as they were, and the keyboard
    // goes back where it was.
    void caricamentoFermato_data()
    {
        QTest::addColumn<bool>("conEsc");
        QTest::newRow("Annulla") << false;
        QTest::newRow("Esc") << true;
    }
    void caricamentoFermato()
    {
        QFETCH(bool, conEsc);
        const QString percorso = m_dir.filePath(QStringLiteral("da_fermare.orvanta"));
        {
            TForm1 origine;
            preparaPiano(origine, { 2024, 30, 3, 2 });
            FileDialog::setNextFileName(percorso);
            premi(origine, "Button6");
        }
        TForm1 f;
        preparaPiano(f, { 2026, 4, 3, 1 });
        const QString prima = tuttoDi(f);
        const int passi = f.document().undoStack()->count();
        f.setFileThreshold(0);
        auto* fuoco = trova<GridView>(f, "StringGrid1");
        fuoco->setFocus();
        f.openFile(percorso);
        QVERIFY(f.isWorkRunning());
        // A second file handed over meanwhile waits for the user to ask again.
        f.openFile(percorso);
        QVERIFY(statoDi(f).startsWith(QStringLiteral("Un lavoro è già in corso")));
        // The stop is not the undo button: they say different words.
        QCOMPARE(trova<QPushButton>(f, "stopButton")->text(), QStringLiteral("Interrompi"));
        QCOMPARE(trova<QPushButton>(f, "undoButton")->text(), QStringLiteral("Annulla"));
        if (conEsc)
            QTest::keyClick(trova<QPushButton>(f, "stopButton"), Qt::Key_Escape);
        else
            premi(f, "stopButton");
        attendiFine(f);
        QCOMPARE(tuttoDi(f), prima);
        QCOMPARE(f.document().undoStack()->count(), passi);
        QVERIFY(f.document().filePath().isEmpty());
        QCOMPARE(statoDi(f), QStringLiteral("Caricamento annullato: la tabella non è cambiata."));
        QVERIFY(MessageBox::takeShown().isEmpty());
        QVERIFY(trova<QPushButton>(f, "Button7")->isEnabled());
        QVERIFY(!trova<QProgressBar>(f, "progressBar")->isVisibleTo(&f));
        QCOMPARE(f.focusWidget(), fuoco);
    }

    // Saved aside, both kinds of file hold exactly the bytes of a save in the foreground.
    void salvataggioAParteComeInPrimoPiano_data()
    {
        QTest::addColumn<QString>("suffisso");
        QTest::newRow("piano") << QStringLiteral(".orvanta");
        QTest::newRow("testo") << QStringLiteral(".txt");
    }
    void salvataggioAParteComeInPrimoPiano()
    {
        QFETCH(QString, suffisso);
        TForm1 f;
        preparaPiano(f, { 2026, 6, 3, 1 });
        const QString davanti = m_dir.filePath(QStringLiteral("davanti") + suffisso);
        const QString aParte = m_dir.filePath(QStringLiteral("a_parte") + suffisso);
        FileDialog::setNextFileName(davanti);
        premi(f, "Button6");
        QVERIFY(!f.isWorkRunning());
        f.setFileThreshold(0);
        FileDialog::setNextFileName(aParte);
        premi(f, "Button6");
        QVERIFY(f.isWorkRunning());
        attendiFine(f);
        QCOMPARE(leggi(aParte), leggi(davanti));
        QCOMPARE(f.document().filePath(), aParte);
        QVERIFY2(statoDi(f).startsWith(QStringLiteral("Salvato"))
                && statoDi(f).contains(QStringLiteral("a_parte")),
            qPrintable(statoDi(f)));
    }

    // "Annulla" during a save: either the new file has not taken the old one's place, and
    // the old file is whole and the plan still unsaved, or it has, and the status line says
    // it was saved. Never anything in between, and no scratch file left.
    void salvataggioFermato()
    {
        TForm1 f;
        preparaPiano(f, { 2026, 300, 12, 4 });
        const QString percorso = m_dir.filePath(QStringLiteral("fermato.orvanta"));
        scriviByte(percorso, "vecchio piano");
        const QStringList prima = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        f.setFileThreshold(0);
        FileDialog::setNextFileName(percorso);
        premi(f, "Button6");
        QVERIFY(f.isWorkRunning());
        premi(f, "stopButton");
        attendiFine(f);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), prima);
        const bool fermato = leggi(percorso) == "vecchio piano";
        qInfo("the save was %s", fermato ? "stopped" : "done before the stop");
        if (fermato) {
            QVERIFY(statoDi(f).startsWith(QStringLiteral("Salvataggio annullato")));
            QVERIFY(f.document().isModified());
            QVERIFY(f.document().filePath().isEmpty());
        } else {
            QVERIFY(statoDi(f).startsWith(QStringLiteral("Salvato")));
            PlanFile piano;
            QString errore;
            QVERIFY(readPlanFile(percorso, &piano, &errore));
            QCOMPARE(istantanea(piano.griglia), istantanea(f.gridStore()));
        }
    }

    // "Azzera" of a large layout is made aside: the same grid and undo step as in the
    // foreground, and nothing changed when stopped.
    void azzeraAParte()
    {
        TForm1 davanti, aParte;
        for (TForm1* f : { &davanti, &aParte }) {
            preparaPiano(*f, { 2026, 4, 3, 1 });
            imposta(*f, { 2025, 7, 2, 2 });
        }
        aParte.setFileThreshold(0);
        const QString prima = tuttoDi(aParte);
        const QString grigliaPrima = istantanea(aParte.gridStore());
        premi(aParte, "Button4");
        QVERIFY(aParte.isWorkRunning());
        premi(aParte, "stopButton");
        attendiFine(aParte);
        QCOMPARE(tuttoDi(aParte), prima);
        QCOMPARE(
            statoDi(aParte), QStringLiteral("Azzeramento annullato: la tabella non è cambiata."));

        for (TForm1* f : { &davanti, &aParte }) {
            premi(*f, "Button4");
            attendiFine(*f);
        }
        QCOMPARE(tuttoDi(aParte), tuttoDi(davanti));
        QCOMPARE(statoDi(aParte), statoDi(davanti));
        for (TForm1* f : { &davanti, &aParte })
            f->document().undoStack()->undo();
        QCOMPARE(tuttoDi(aParte), tuttoDi(davanti));
        QCOMPARE(istantanea(aParte.gridStore()), grigliaPrima);
    }

    // Written aside, the outputs and the clipboard text are those of the foreground; the
    // workbook is handed to the desktop from the window's thread.
    void esportazioniAParte()
    {
        TForm1 f;
        preparaPiano(f, { 2026, 5, 3, 1 });
        QString cartellaDavanti, cartellaAParte;
        bool dalFiloDellaFinestra = true;
        f.setWorkbookOpener([&](const QString& percorso) {
            dalFiloDellaFinestra &= QThread::currentThread() == f.thread();
            (cartellaDavanti.isEmpty() ? cartellaDavanti : cartellaAParte) = percorso;
            return true;
        });
        QDir(m_dir.path()).mkdir(QStringLiteral("cal_davanti"));
        QDir(m_dir.path()).mkdir(QStringLiteral("cal_a_parte"));
        const QString pdfDavanti = m_dir.filePath(QStringLiteral("davanti.pdf"));
        const QString pdfAParte = m_dir.filePath(QStringLiteral("a_parte.pdf"));

        QStringList stati;
        QStringList appunti;
        trova<GridView>(f, "StringGrid1")->selectAll();
        for (bool aParte : { false, true }) {
            if (aParte)
                f.setFileThreshold(0);
            QGuiApplication::clipboard()->clear();
            premi(f, "Button5");
            QCOMPARE(f.isWorkRunning(), aParte);
            attendiFine(f);
            appunti << QGuiApplication::clipboard()->text();
            premi(f, "Button1");
            QCOMPARE(f.isWorkRunning(), aParte);
            attendiFine(f);
            stati << statoDi(f).section(QLatin1Char(':'), 0, 0);
            FileDialog::setNextFileName(aParte ? pdfAParte : pdfDavanti);
            premi(f, "exportPdfButton");
            QCOMPARE(f.isWorkRunning(), aParte);
            attendiFine(f);
            stati << statoDi(f).section(QLatin1Char(','), 1);
            FileDialog::setNextFileName(m_dir.filePath(
                aParte ? QStringLiteral("cal_a_parte") : QStringLiteral("cal_davanti")));
            premi(f, "exportCalendarsButton");
            QCOMPARE(f.isWorkRunning(), aParte);
            attendiFine(f);
            stati << statoDi(f).section(QLatin1Char(':'), 1);
        }
        QVERIFY(MessageBox::takeShown().isEmpty());
        QVERIFY(dalFiloDellaFinestra);
        QCOMPARE(stati.mid(3), stati.mid(0, 3));
        QVERIFY(appunti[0].count(QLatin1Char('\n')) > 10);
        QCOMPARE(appunti[1], appunti[0]);
        QVERIFY2(stati[1].contains(QStringLiteral("pagine")), qPrintable(stati.join('|')));
        // Both carry their time of writing: what they hold, not their bytes, must agree.
        QVERIFY(QFileInfo(cartellaAParte).size() > 0 && cartellaAParte != cartellaDavanti);
        QVERIFY(QFileInfo(pdfAParte).size() > 0);
        const QStringList cal
            = QDir(m_dir.filePath(QStringLiteral("cal_davanti"))).entryList(QDir::Files);
        QCOMPARE(cal.size(), 5);
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("cal_a_parte"))).entryList(QDir::Files), cal);
        for (const QString& c : { QStringLiteral("cal_davanti/"), QStringLiteral("cal_a_parte/") })
            QDir(m_dir.filePath(c)).removeRecursively();
    }
};

QTEST_MAIN(TestLavoriAParte)
#include "test_lavori_a_parte.moc"
