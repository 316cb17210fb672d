// The grid after every command holds what that command made and nothing older: layouts,
// loads and statistics, each driven through the real widgets.

#include <QDateEdit>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include "FormTest.h"
#include "TTurniUnit.h"

namespace {

// Places (day, shift slot) of days 1..N that the roster leaves empty.
int postiScoperti(const GridStore& g, const Condizioni& c)
{
    int scoperti = 0;
    for (int d = 1; d <= giorniDi(c.anno); ++d)
        for (int e = 0; e < c.T * c.P; ++e)
            scoperti += g.cell(d, c.L + 2 + e).isEmpty();
    return scoperti;
}

// Every cell of the worker rows is free or a shift: nothing of another layout.
QString soloTurni(const GridStore& g, const Condizioni& c)
{
    int turno = 0;
    for (int n = 1; n <= c.L; ++n)
        for (int d = 1; d <= giorniDi(c.anno); ++d)
            if (!g.cell(d, n).isEmpty()
                && !(eNumero(g.cell(d, n), turno) && turno >= 1 && turno <= c.T))
                return QStringLiteral("worker %1, day %2: \"%3\"").arg(n).arg(d).arg(g.cell(d, n));
    return {};
}

QStringList statistiche(const GridStore& g, const Condizioni& c)
{
    const int H = c.L + c.T * c.P + 3;
    QStringList s;
    for (int n = 1; n <= c.L; ++n)
        for (int col = 3; col <= 18 + c.T; ++col)
            s << g.cell(col, H + n);
    return s;
}

QStringList righeLavoratori(const GridStore& g, const Condizioni& c)
{
    QStringList r;
    for (int n = 1; n <= c.L; ++n)
        for (int d = 1; d <= giorniDi(c.anno); ++d)
            r << g.cell(d, n);
    return r;
}

void calcola(TForm1& f, const Condizioni& c, bool azzera)
{
    imposta(f, c);
    if (azzera)
        premi(f, "Button4");
    premi(f, "Button3");
}

} // namespace

class TestGrigliaVera : public GuiTestBase {
    Q_OBJECT

private slots:
    void fewerWorkersLeaveNothingBehind_data()
    {
        QTest::addColumn<bool>("azzera");
        QTest::newRow("reset first") << true;
        QTest::newRow("compute alone") << false;
    }

    void fewerWorkersLeaveNothingBehind()
    {
        QFETCH(bool, azzera);
        const Condizioni dieci { 2026, 10, 3, 1 }, quattro { 2026, 4, 3, 1 };
        TForm1 f;
        calcola(f, dieci, true);
        calcola(f, quattro, azzera);
        const GridStore& g = f.gridStore();
        QCOMPARE(g.rowCount(), 2 * 4 + 3 + 4);
        // Old rows "Op5", "Op9", "Op10" and roster numbers are gone, and none of them is
        // read as an excluded or preferred shift: the year is covered in full.
        for (int r = 0; r < g.rowCount() + 10; ++r)
            for (const char* vecchio : { "Op5", "Op9", "Op10" })
                QVERIFY(g.cell(0, r) != QLatin1String(vecchio));
        QCOMPARE(postiScoperti(g, quattro), 0);
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(f.turni().GetNoTurno(n), 0);
            QCOMPARE(f.turni().GetTurnoPref(n), 0);
        }
        if (azzera)
            return;
        // Without a reset the four workers keep their first rota as fixed entries.
        TForm1 prima;
        calcola(prima, dieci, true);
        for (int n = 1; n <= 4; ++n)
            for (int d = 1; d <= 365; ++d)
                if (!prima.gridStore().cell(d, n).isEmpty())
                    QCOMPARE(g.cell(d, n), prima.gridStore().cell(d, n));
    }

    void moreWorkersReadNoOldRows_data() { fewerWorkersLeaveNothingBehind_data(); }

    void moreWorkersReadNoOldRows()
    {
        QFETCH(bool, azzera);
        const Condizioni quattro { 2026, 4, 3, 1 }, dieci { 2026, 10, 3, 1 };
        TForm1 f;
        calcola(f, quattro, true);
        calcola(f, dieci, azzera);
        const GridStore& g = f.gridStore();
        // The old rosters and statistics header stood in rows 6..14: none of their worker
        // numbers or labels became a fixed entry of workers 6..10.
        const QString errore = soloTurni(g, dieci);
        QVERIFY2(errore.isEmpty(), qPrintable(errore));
        // The separator between the last worker and "Turno1" holds no old statistics row.
        for (int col = 0; col < g.colCount(); ++col)
            QVERIFY2(g.cell(col, 11).isEmpty(), qPrintable(QString::number(col)));
        QCOMPARE(g.cell(0, 12), QStringLiteral("Turno1"));
        QCOMPARE(g.cell(1, 10 + 3 + 3), QStringLiteral("NoTurno"));
        QCOMPARE(postiScoperti(g, dieci), 0);
    }

    void typedSettingsFollowTheWorker()
    {
        TForm1 f;
        imposta(f, { 2026, 4, 3, 1 });
        premi(f, "Button4");
        digitaCella(f, 1, 10 + 2, QStringLiteral("3")); // worker 2 never on shift 3
        digitaCella(f, 2, 10 + 4, QStringLiteral("1")); // worker 4 prefers shift 1
        scrivi(f, "NumLavoratori", QStringLiteral("6"));
        premi(f, "Button3");

        const GridStore& g = f.gridStore();
        const int H = 6 + 3 + 3;
        QCOMPARE(g.cell(1, H + 2), QStringLiteral("3"));
        QCOMPARE(g.cell(2, H + 4), QStringLiteral("1"));
        QCOMPARE(f.turni().GetNoTurno(2), 3);
        QCOMPARE(f.turni().GetTurnoPref(4), 1);
        for (int d = 1; d <= 365; ++d)
            QVERIFY(g.cell(d, 2) != QLatin1String("3"));
        // Fewer workers: worker 4's setting goes with it, worker 2's stays.
        scrivi(f, "NumLavoratori", QStringLiteral("3"));
        premi(f, "Button4");
        QCOMPARE(g.cell(1, 9 + 2), QStringLiteral("3"));
        QCOMPARE(g.rowCount(), 2 * 3 + 3 + 4);
    }

    void loadedEmptyFileBringsNothingBack()
    {
        CartellaCorrente cartella;
        const Condizioni c { 2026, 4, 3, 1 };
        TForm1 f;
        calcola(f, c, true);
        const QString vuoto = cartella.file(QStringLiteral("vuoto.txt"));
        QVERIFY(scriviFile(vuoto, QByteArray()));
        MessageBox::setNextAnswer(QMessageBox::Yes);
        carica(f, vuoto);
        const QList<MessageBox::Shown> box = MessageBox::takeShown();
        QCOMPARE(box.size(), 1);
        QVERIFY2(box[0].text.contains(QStringLiteral("il file è vuoto")), qPrintable(box[0].text));
        QCOMPARE(f.gridStore().colCount(), 1);
        premi(f, "Button3");

        // The earlier rota did not come back as fixed entries: the result is a fresh one.
        TForm1 nuova;
        calcola(nuova, c, true);
        QCOMPARE(righeLavoratori(f.gridStore(), c), righeLavoratori(nuova.gridStore(), c));
    }

    void cutOffFileAsksFirst()
    {
        CartellaCorrente cartella;
        TForm1 f;
        calcola(f, { 2026, 4, 3, 1 }, true);
        const QString percorso = cartella.file(QStringLiteral("turni.txt"));
        salva(f, percorso);
        QFile file(percorso);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray intero = file.readAll();
        file.close();
        QVERIFY(scriviFile(percorso, intero.left(intero.size() / 2)));

        scrivi(f, "NumLavoratori", QStringLiteral("5"));
        premi(f, "Button4");
        const QString prima = istantanea(f.gridStore());
        carica(f, percorso); // the default answer is No
        QList<MessageBox::Shown> box = MessageBox::takeShown();
        QCOMPARE(box.size(), 1);
        QCOMPARE(box[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY2(box[0].text.contains(QStringLiteral("mancano")), qPrintable(box[0].text));
        QCOMPARE(istantanea(f.gridStore()), prima);
        QVERIFY(f.document().isModified());

        MessageBox::setNextAnswer(QMessageBox::Yes);
        carica(f, percorso);
        QCOMPARE(MessageBox::takeShown().size(), 1);
        QCOMPARE(f.gridStore().rowCount(), 15);
        QVERIFY(!f.document().isModified());
    }

    void fileOfAnotherYearSetsTheYear()
    {
        CartellaCorrente cartella;
        TForm1 f;
        calcola(f, { 2024, 4, 3, 1 }, true);
        const QString percorso = cartella.file(QStringLiteral("2024.txt"));
        salva(f, percorso);
        scrivi(f, "Anno", QStringLiteral("2026"));
        premi(f, "Button4");

        carica(f, percorso);
        QCOMPARE(trova<QLineEdit>(f, "Anno")->text(), QStringLiteral("2024"));
        QCOMPARE(f.year(), 2024);
        QCOMPARE(trova<QDateEdit>(f, "DataDa")->date(), QDate(2024, 1, 1));
        QCOMPARE(trova<QDateEdit>(f, "DataA")->date(), QDate(2024, 12, 31));
        const QString stato = trova<QLabel>(f, "statusLabel")->text();
        QVERIFY2(stato.contains(QStringLiteral("2024.txt")), qPrintable(stato));
        QVERIFY2(stato.contains(QStringLiteral("impostato a 2024")), qPrintable(stato));
        // The next computation plans 2024 from the file's own entries.
        const GridStore salvata = f.gridStore();
        premi(f, "Button3");
        QCOMPARE(f.turni().GetAnno(), 2024);
        QCOMPARE(righeLavoratori(f.gridStore(), { 2024, 4, 3, 1 }),
            righeLavoratori(salvata, { 2024, 4, 3, 1 }));

        // Undoing the computation and the load brings back the 2026 grid with its own year.
        auto* griglia = trova<GridView>(f, "StringGrid1");
        QTest::keyClick(griglia, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(griglia, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.gridStore().cell(1, 0), dayDateText(2026, 1));
        QCOMPARE(trova<QLineEdit>(f, "Anno")->text(), QStringLiteral("2026"));
        QCOMPARE(f.year(), 2026);
        QCOMPARE(trova<QLabel>(f, "statusLabel")->text(), QStringLiteral("Annullato: Load."));
    }

    void statisticsCountTheRotaOnScreen()
    {
        CartellaCorrente cartella;
        const Condizioni c { 2026, 4, 3, 1 };
        TForm1 f;
        imposta(f, c);
        premi(f, "Button4");
        // A typed shift on a day the planner would leave free counts like any other.
        digitaCella(f, 20, 1, QStringLiteral("2"));
        digitaCella(f, 21, 1, QStringLiteral("ferie"));
        premi(f, "Button3");
        const GridStore& g = f.gridStore();
        int lavorati = 0;
        for (int d = 1; d <= 365; ++d)
            lavorati += shiftOfCell(g.cell(d, 1), 3) != 0;
        QCOMPARE(g.cell(3, 11), QString::number(lavorati));
        const QStringList prima = statistiche(g, c);
        QVERIFY(g.cell(3, 12).toInt() > 200);

        // A second computation keeps the rota, so the figures stay.
        premi(f, "Button3");
        QCOMPARE(statistiche(g, c), prima);
        // So does a computation after saving and loading it.
        const QString percorso = cartella.file(QStringLiteral("turni.txt"));
        salva(f, percorso);
        premi(f, "Button4");
        carica(f, percorso);
        premi(f, "Button3");
        QCOMPARE(statistiche(g, c), prima);
    }

    void statusLineNamesTheFile()
    {
        CartellaCorrente cartella;
        TForm1 f;
        calcola(f, { 2026, 4, 3, 1 }, true);
        const QString percorso = cartella.file(QStringLiteral("squadra.txt"));
        salva(f, percorso);
        QString stato = trova<QLabel>(f, "statusLabel")->text();
        QVERIFY2(stato.contains(QStringLiteral("squadra.txt"))
                && stato.contains(QStringLiteral("15 righe, 366 colonne")),
            qPrintable(stato));
        carica(f, percorso);
        stato = trova<QLabel>(f, "statusLabel")->text();
        QVERIFY2(stato.startsWith(QStringLiteral("Caricato"))
                && stato.contains(QStringLiteral("squadra.txt")),
            qPrintable(stato));
    }

    void italianWithoutALanguage()
    {
        if (QLocale::system().language() != QLocale::C)
            QSKIP("the system names a language; the program follows it");
        TForm1 f;
        QCOMPARE(QLocale().language(), QLocale::Italian);
        QCOMPARE(trova<QDateEdit>(f, "DataDa")->locale().language(), QLocale::Italian);
        calcola(f, { 2026, 4, 3, 1 }, true);
        QCOMPARE(f.gridStore().cell(1, 0), QStringLiteral("01/01/26"));
    }

    void longComputationRunsAsideAndStops()
    {
        TForm1 f;
        calcola(f, { 2026, 4, 3, 1 }, true);
        const QString prima = istantanea(f.gridStore());
        const int32_t annoPrima = f.turni().GetAnno();
        f.setComputationThreshold(0); // every computation counts as long

        // Stopped: the grid and the planner stay as they were.
        imposta(f, { 2026, 300, 12, 30 });
        premi(f, "Button3");
        QVERIFY(f.isWorkRunning());
        QVERIFY(trova<QProgressBar>(f, "progressBar")->isVisibleTo(&f));
        QVERIFY(!trova<QPushButton>(f, "Button3")->isEnabled());
        QVERIFY(!trova<GridView>(f, "StringGrid1")->isEnabled());
        premi(f, "stopButton");
        QTRY_VERIFY_WITH_TIMEOUT(!f.isWorkRunning(), 60000);
        QVERIFY(!trova<QProgressBar>(f, "progressBar")->isVisibleTo(&f));
        QVERIFY(trova<QPushButton>(f, "Button3")->isEnabled());
        QCOMPARE(istantanea(f.gridStore()), prima);
        QCOMPARE(f.turni().GetLavoratori(), 4);
        QCOMPARE(f.turni().GetAnno(), annoPrima);
        QVERIFY(trova<QLabel>(f, "statusLabel")
                    ->text()
                    .startsWith(QStringLiteral("Calcolo annullato")));

        // Finished aside, the result is the one computed in the foreground.
        imposta(f, { 2026, 6, 3, 1 });
        premi(f, "Button3");
        QTRY_VERIFY_WITH_TIMEOUT(!f.isWorkRunning(), 60000);
        TForm1 g;
        calcola(g, { 2026, 4, 3, 1 }, true);
        calcola(g, { 2026, 6, 3, 1 }, false);
        QCOMPARE(istantanea(f.gridStore()), istantanea(g.gridStore()));
    }

    void workBoundNamesTheFields()
    {
        TForm1 f;
        imposta(f, { 2026, 13660, 12, 2276 });
        premi(f, "Button3");
        const QList<MessageBox::Shown> box = MessageBox::takeShown();
        QCOMPARE(box.size(), 1);
        QVERIFY2(box[0].text.startsWith(
                     QStringLiteral("Le condizioni chiedono al calcolo troppo lavoro"))
                && box[0].text.contains(QStringLiteral("«Lavoratori per turno»")),
            qPrintable(box[0].text));
        QVERIFY(!f.isWorkRunning());
    }

    void firstSizeFitsTheScreen()
    {
        TForm1 f;
        const QRect libero = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(f.width() <= libero.width());
        QVERIFY(f.height() <= libero.height());
    }
};

QTEST_MAIN(TestGrigliaVera)
#include "test_griglia_vera.moc"
