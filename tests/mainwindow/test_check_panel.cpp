// The rota check panel in the window: findings follow every edit, open their cell, mark it,
// and reach the status line and the workbook.
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QImage>
#include <QListView>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <unzip.h>

#include "CheckPanel.h"
#include "FormTest.h"

namespace {

const Condizioni kSquadra; // 2023, 4 workers, 3 shifts of 1
const int kRigaStatistiche = kSquadra.L + kSquadra.T * kSquadra.P + 3;

// The panel checks once the event loop is free, as after the user's own edits.
QStringList voci(const TForm1& f)
{
    QCoreApplication::processEvents();
    const QAbstractItemModel* m = trova<QListView>(f, "m_items")->model();
    QStringList testi;
    for (int r = 0; r < m->rowCount(); ++r)
        testi << m->index(r, 0).data().toString();
    return testi;
}

QString sommario(const TForm1& f)
{
    QCoreApplication::processEvents();
    return trova<QLabel>(f, "m_summary")->text();
}

// Count shown for a kind, empty when it has none.
QString conteggio(const TForm1& f, const QString& tipo)
{
    QCoreApplication::processEvents();
    const auto* conteggi = trova<QLabel>(f, "m_counts");
    for (const QString& parte : conteggi->text().split(QStringLiteral(" · ")))
        if (conteggi->isVisibleTo(&f) && parte.startsWith(tipo + QStringLiteral(": ")))
            return parte.mid(tipo.size() + 2);
    return {};
}

// The scorecard's value for a label, empty when it has no such row.
QString punteggio(const TForm1& f, const QString& voce)
{
    QCoreApplication::processEvents();
    const auto* t = trova<QTableWidget>(f, "m_scorecard");
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0)->text() == voce)
            return t->item(r, 1)->text();
    return {};
}

// Types into a cell and leaves the editor open, as a user still typing.
QLineEdit* digitaSenzaConfermare(TForm1& f, int col, int row, const QString& testo)
{
    auto* griglia = trova<GridView>(f, "StringGrid1");
    griglia->setCurrentCell(col, row);
    if (!griglia->indexWidget(griglia->currentIndex()))
        griglia->edit(griglia->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(griglia->indexWidget(griglia->currentIndex()));
    if (!editor)
        qFatal("no cell editor at %d, %d", col, row);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, testo);
    return editor;
}

bool angoloRosso(TForm1& f, int col, int row)
{
    auto* griglia = trova<GridView>(f, "StringGrid1");
    const QRect cella = griglia->visualRect(
        griglia->model()->index(row - f.gridStore().fixedRows(), col - f.gridStore().fixedCols()));
    const QImage immagine = griglia->viewport()->grab().toImage();
    return cella.isValid()
        && immagine.pixelColor(cella.right() - 1, cella.top() + 1) == QColor(220, 0, 0);
}

QByteArray voceZip(const QString& zip, const char* nome)
{
    unzFile z = unzOpen(QFile::encodeName(zip).constData());
    QByteArray dati;
    if (z && unzLocateFile(z, nome, 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
        char blocco[8192];
        int letti;
        while ((letti = unzReadCurrentFile(z, blocco, sizeof blocco)) > 0)
            dati.append(blocco, letti);
        unzCloseCurrentFile(z);
    }
    if (z)
        unzClose(z);
    return dati;
}

} // namespace

class TestCheckPanel : public GuiTestBase {
    Q_OBJECT

private slots:
    void typedProblemOpensItsCell_data();
    void typedProblemOpensItsCell();
    void mendingEditRemovesProblem_data();
    void mendingEditRemovesProblem();
    void statusAfterCalcola_data();
    void statusAfterCalcola();
    void nothingToCheck_data();
    void nothingToCheck();
    void workbookHasCheckSheet();
    void tableNotComputedYet_data();
    void tableNotComputedYet();
    void unfairRotaIsNoSuccess();
    void absenceDaysOnTheScorecard();
    void checkAsideShowsWhatCheckAtOnceShows_data();
    void checkAsideShowsWhatCheckAtOnceShows();
};

void TestCheckPanel::typedProblemOpensItsCell_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("testo");
    // %1: the shift the cell held before the edit.
    QTest::addColumn<QString>("voce");
    // Row -1: the roster row of that shift.
    QTest::addColumn<QPoint>("aperta");

    QTest::newRow("a 5 in a worker's day")
        << 10 << 1 << "5"
        << "Problema: Op1, 10/01/2023: 5 non è un turno" << QPoint(10, 1);
    // 1 January 2023 is a Sunday: the mark goes over the green.
    QTest::newRow("a 5 on a Sunday")
        << 1 << 2 << "5"
        << "Problema: Op2, 01/01/2023: 5 non è un turno" << QPoint(1, 2);
    QTest::newRow("a NoTurno that is no shift")
        << 1 << kRigaStatistiche + 3 << "9"
        << "Problema: Op3: NoTurno 9 non è un turno" << QPoint(1, kRigaStatistiche + 3);
    // Row -1: a worker who has a shift that day.
    QTest::newRow("a shift left uncovered")
        << 200 << -1 << ""
        << "Problema: Turno %1, 19/07/2023: 0 lavoratori su 1" << QPoint(200, -1);
}

void TestCheckPanel::typedProblemOpensItsCell()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, testo);
    QFETCH(QString, voce);
    QFETCH(QPoint, aperta);

    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    imposta(f, kSquadra);
    premi(f, "Button3");
    QCOMPARE(voci(f), QStringList {});
    for (int n = 1; row < 0 && n <= kSquadra.L; ++n)
        if (shiftOfCell(f.gridStore().cell(col, n), kSquadra.T) > 0)
            row = n;
    const int turno = shiftOfCell(f.gridStore().cell(col, row), kSquadra.T);
    if (aperta.y() < 0) {
        QVERIFY(turno > 0);
        voce = voce.arg(turno);
        aperta.setY(kSquadra.L + 1 + turno);
    }

    digitaCella(f, col, row, testo);
    const QStringList dopo = voci(f);
    const auto trovata = std::find_if(
        dopo.begin(), dopo.end(), [&](const QString& v) { return v.startsWith(voce); });
    QVERIFY2(trovata != dopo.end(), qPrintable(dopo.join('\n')));

    // Away from the grid first: opening the finding brings it back.
    trova<QTabWidget>(f, "PageControl1")->setCurrentIndex(0);
    auto* elenco = trova<QListView>(f, "m_items");
    const QModelIndex indice = elenco->model()->index(int(trovata - dopo.begin()), 0);
    elenco->scrollTo(indice);
    QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {}, elenco->visualRect(indice).center());
    QTest::mouseDClick(elenco->viewport(), Qt::LeftButton, {}, elenco->visualRect(indice).center());

    QCOMPARE(paginaAttiva(f), 1);
    QCOMPARE(trova<GridView>(f, "StringGrid1")->currentCell(), aperta);
    QVERIFY(angoloRosso(f, aperta.x(), aperta.y()));
}

void TestCheckPanel::mendingEditRemovesProblem_data()
{
    QTest::addColumn<bool>("confermata");
    QTest::newRow("edits that go into the grid") << true;
    QTest::newRow("while the user types") << false;
}

void TestCheckPanel::mendingEditRemovesProblem()
{
    QFETCH(bool, confermata);
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    imposta(f, kSquadra);
    premi(f, "Button3");
    const QString era = f.gridStore().cell(40, 2);
    const QString tipo = QStringLiteral("Numero che non è un turno");
    const QString voce = QStringLiteral("Problema: Op2, 09/02/2023: 7 non è un turno");

    auto digita = [&](const QString& testo) {
        if (confermata)
            digitaCella(f, 40, 2, testo);
        else
            digitaSenzaConfermare(f, 40, 2, testo);
    };
    digita(QStringLiteral("7"));
    QVERIFY(voci(f).filter(voce).size() == 1);
    QCOMPARE(conteggio(f, tipo), QStringLiteral("1"));
    // The open editor covers the cell while the user types.
    QCOMPARE(angoloRosso(f, 40, 2), confermata);
    QCOMPARE(f.gridStore().cell(40, 2), confermata ? QStringLiteral("7") : era);

    digita(era);
    QCOMPARE(voci(f), QStringList {});
    QCOMPARE(conteggio(f, tipo), QString());
    QVERIFY(!angoloRosso(f, 40, 2));
    QCOMPARE(sommario(f), QStringLiteral("Nessun problema (dal 1 gen al 31 dic)."));
}

void TestCheckPanel::statusAfterCalcola_data()
{
    QTest::addColumn<Celle>("prima");
    // A finding the rota must have; none at all when empty.
    QTest::addColumn<QString>("voce");

    QTest::newRow("nothing typed") << Celle {} << QString();
    // The planner keeps what was typed before it ran.
    QTest::newRow("a 5 typed") << Celle { { { 10, 1 }, "5" } }
                               << "Problema: Op1, 10/01/2023: 5 non è un turno";
    QTest::newRow("Op1 never on shift 3")
        << Celle { { { 1, kRigaStatistiche + 1 }, "3" } } << "Problema: Turno 3, ";
}

void TestCheckPanel::statusAfterCalcola()
{
    QFETCH(Celle, prima);
    QFETCH(QString, voce);
    TForm1 f;
    imposta(f, kSquadra);
    premi(f, "Button4");
    for (auto c = prima.cbegin(); c != prima.cend(); ++c)
        digitaCella(f, c.key().first, c.key().second, c.value());
    premi(f, "Button3");
    // Said at once, before the panel's own turn comes.
    const QString stato = trova<QLabel>(f, "statusLabel")->text();

    const QString calcolati
        = QStringLiteral("Turni calcolati: anno 2023, 4 lavoratori, 3 turni da 1. ");
    const QStringList elenco = voci(f);
    if (voce.isEmpty()) {
        QCOMPARE(elenco, QStringList {});
        QCOMPARE(stato, calcolati + "Nessun problema.");
        return;
    }
    QVERIFY2(!elenco.filter(voce).isEmpty(), qPrintable(elenco.join('\n')));
    const qsizetype problemi = elenco.filter(QRegularExpression("^Problema: ")).size();
    QVERIFY2(stato.startsWith(calcolati
                 + (problemi == 1 ? QStringLiteral("1 problema")
                                  : QStringLiteral("%1 problemi").arg(problemi))),
        qPrintable(stato));
    QVERIFY2(
        stato.endsWith(QStringLiteral(": vedere il pannello del controllo.")), qPrintable(stato));
}

void TestCheckPanel::nothingToCheck_data()
{
    QTest::addColumn<bool>("calcola");
    // Where the text goes: a field by name, or else a grid cell.
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QPoint>("cella");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atteso");

    const QString senzaRota = QStringLiteral(
        "Nessuna rota da controllare: «Azzera» o «Calcola!» preparano la tabella.");
    const QString nonValide
        = QStringLiteral("Condizioni non valide, la rota non viene controllata: ");
    QTest::newRow("a new window") << false << QString() << QPoint() << QString() << senzaRota;
    QTest::newRow("the statistics header overwritten")
        << true << QString() << QPoint(1, kRigaStatistiche) << "x" << senzaRota;
    QTest::newRow("a field emptied")
        << true << "NumTurni" << QPoint() << ""
        << nonValide + "Numero turni: il campo è vuoto (ammessi da 1 a 12).";
    QTest::newRow("a field out of range")
        << true << "RipTurno" << QPoint() << "0"
        << nonValide + "Ripetizione turno preferibile: 0 non è ammesso (almeno 1).";
}

void TestCheckPanel::nothingToCheck()
{
    QFETCH(bool, calcola);
    QFETCH(QString, campo);
    QFETCH(QPoint, cella);
    QFETCH(QString, testo);
    QFETCH(QString, atteso);
    TForm1 f;
    imposta(f, kSquadra);
    if (calcola) {
        premi(f, "Button3");
        digitaCella(f, 10, 1, QStringLiteral("5"));
        QVERIFY(!voci(f).isEmpty());
    }
    if (!campo.isEmpty())
        scrivi(f, qPrintable(campo), testo);
    else if (!cella.isNull())
        digitaCella(f, cella.x(), cella.y(), testo);
    QCOMPARE(sommario(f), atteso);
    QCOMPARE(voci(f), QStringList {});
    QCOMPARE(trova<QTableWidget>(f, "m_scorecard")->rowCount(), 0);
}

void TestCheckPanel::workbookHasCheckSheet()
{
    TForm1 f;
    imposta(f, kSquadra);
    premi(f, "Button3");
    digitaCella(f, 10, 1, QStringLiteral("5"));
    QString percorso;
    f.setWorkbookOpener([&](const QString& p) {
        percorso = p;
        return true;
    });
    premi(f, "Button1");
    QVERIFY(!percorso.isEmpty());
    const QString foglio = QString::fromUtf8(voceZip(percorso, "xl/worksheets/sheet2.xml"));
    QDir(QFileInfo(percorso).absolutePath()).removeRecursively();
    for (const char* testo : { "Gravità", "Descrizione", "Problema", "Numero che non è un turno",
             "10/01/2023", "Op1, 10/01/2023: 5 non è un turno", "Punteggio", "Posti coperti" })
        QVERIFY2(foglio.contains(QString::fromUtf8(testo)), testo);
}

void TestCheckPanel::tableNotComputedYet_data()
{
    QTest::addColumn<Condizioni>("squadra");
    QTest::addColumn<QString>("sommarioVuota");
    const QString vuota = QStringLiteral("La tabella non è ancora stata calcolata.");
    QTest::newRow("6 x 3 x 1") << Condizioni { 2026, 6, 3, 1 } << vuota;
    QTest::newRow("12 x 3 x 2") << Condizioni { 2026, 12, 3, 2 } << vuota;
    // What the conditions alone say is still said.
    QTest::newRow("6 x 3 x 2, too few to rest")
        << Condizioni { 2026, 6, 3, 2 } << vuota + " 1 avviso (Lavoratori insufficienti).";
}

// Every place of a table "Azzera" laid out is open: no finding until something is in it. Then
// uncovered places are counted as places, not as shifts of a day.
void TestCheckPanel::tableNotComputedYet()
{
    QFETCH(Condizioni, squadra);
    QFETCH(QString, sommarioVuota);
    TForm1 f;
    imposta(f, squadra);
    premi(f, "Button4");
    QCOMPARE(sommario(f), sommarioVuota);
    QCOMPARE(voci(f).filter(QStringLiteral("Turno ")), QStringList {});
    QCOMPARE(conteggio(f, QStringLiteral("Posti scoperti")), QString());
    QCOMPARE(trova<QTableWidget>(f, "m_scorecard")->rowCount(), 0);

    digitaCella(f, 10, 1, QStringLiteral("1"));
    const int posti = 3 * squadra.P * 365;
    QCOMPARE(conteggio(f, QStringLiteral("Posti scoperti")), QString::number(posti - 1));
    QVERIFY(punteggio(f, QStringLiteral("Posti coperti"))
                .startsWith(QStringLiteral("1 su %1 (").arg(posti)));
    // One finding per shift and day still, each saying how many of its places are filled.
    QVERIFY2(
        sommario(f).startsWith(QStringLiteral("%1 problemi").arg(squadra.P == 1 ? 1094 : 1095)),
        qPrintable(sommario(f)));
}

// The planner keeps each of 6 workers on one shift all year: no rule is broken, and the
// panel says the rota is unfair rather than that all is well, until the tolerance allows it.
void TestCheckPanel::unfairRotaIsNoSuccess()
{
    TForm1 f;
    imposta(f, Condizioni { 2026, 6, 3, 1 });
    premi(f, "Button3");
    const QString stato = trova<QLabel>(f, "statusLabel")->text();
    // Every worker is far from his share on each of the 3 shifts.
    QCOMPARE(stato,
        QStringLiteral("Turni calcolati: anno 2026, 6 lavoratori, 3 turni da 1. 18 avvisi "
                       "(Squilibrio): vedere il pannello del controllo."));
    const QString testa = sommario(f);
    QVERIFY2(!testa.contains(QStringLiteral("Nessun problema")), qPrintable(testa));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+ avvisi \\(Squilibrio\\) \\(dal 1 gen al 31 dic\\)\\.$"))
                 .match(testa)
                 .hasMatch(),
        qPrintable(testa));
    QVERIFY(!conteggio(f, QStringLiteral("Squilibrio")).isEmpty());
    const QStringList elenco = voci(f);
    const QRegularExpression perTurno(
        QStringLiteral("^Avviso: Op\\d: (\\d+) giorni sul turno \\d, la media è 61$"));
    QCOMPARE(elenco.filter(perTurno).size(), 6 * 3);
    QVERIFY2(
        !elenco
             .filter(QRegularExpression(QStringLiteral("^Avviso: Op\\d: 1\\d\\d giorni sul turno")))
             .isEmpty(),
        qPrintable(elenco.join('\n')));
    // 365 days over 6 workers: one more for some is the best any rota can do.
    for (int turno = 1; turno <= 3; ++turno) {
        const QString riga = punteggio(f, QStringLiteral("Giorni sul turno %1").arg(turno));
        QVERIFY2(riga.contains(QStringLiteral(", migliore possibile 1, ")), qPrintable(riga));
        QVERIFY2(QRegularExpression(QStringLiteral("scarto 1\\d\\d, ")).match(riga).hasMatch(),
            qPrintable(riga));
    }
    QCOMPARE(punteggio(f, QStringLiteral("Tolleranza dello squilibrio")),
        QStringLiteral("2 giorni o 5% della media, il maggiore"));

    // A tolerance of a whole year lets every count be.
    auto* giorni = trova<QSpinBox>(f, "toleranceDays");
    QVERIFY(!giorni->toolTip().isEmpty());
    QVERIFY(!trova<QSpinBox>(f, "tolerancePercent")->toolTip().isEmpty());
    giorni->setValue(366);
    QCOMPARE(sommario(f), QStringLiteral("Nessun problema (dal 1 gen al 31 dic)."));
    QCOMPARE(conteggio(f, QStringLiteral("Squilibrio")), QString());
    QCOMPARE(punteggio(f, QStringLiteral("Tolleranza dello squilibrio")),
        QStringLiteral("366 giorni o 5% della media, il maggiore"));
}

// A rota of shifts alone has no absence to look for; a mark typed into it, and kept by the
// next computation and read with the whole grid, is there on the scorecard.
void TestCheckPanel::absenceDaysOnTheScorecard()
{
    TForm1 f;
    imposta(f, kSquadra);
    premi(f, "Button3");
    QCOMPARE(punteggio(f, QStringLiteral("Giorni di assenza")), QStringLiteral("nessuno"));
    digitaCella(f, 6, 2, QStringLiteral("ferie"));
    QCOMPARE(punteggio(f, QStringLiteral("Giorni di assenza")), QStringLiteral("Op2: ferie 1"));
    premi(f, "Button3");
    QCOMPARE(punteggio(f, QStringLiteral("Giorni di assenza")), QStringLiteral("Op2: ferie 1"));
    premi(f, "undoButton");
    premi(f, "undoButton");
    QCOMPARE(punteggio(f, QStringLiteral("Giorni di assenza")), QStringLiteral("nessuno"));
}

namespace {

// Everything the panel shows, marks included, once it is done checking.
QStringList pannello(TForm1& f)
{
    auto* p = f.findChild<CheckPanel*>();
    if (!QTest::qWaitFor([p] { return !p->isChecking(); }, 10'000))
        return { QStringLiteral("still checking") };
    QStringList tutto { sommario(f), trova<QLabel>(f, "m_counts")->text() };
    tutto << voci(f);
    const auto* t = trova<QTableWidget>(f, "m_scorecard");
    for (int r = 0; r < t->rowCount(); ++r)
        tutto << t->item(r, 0)->text() + " = " + t->item(r, 1)->text();
    for (int col = 1; col <= 6; ++col)
        for (int row = 1; row <= kSquadra.L; ++row)
            if (angoloRosso(f, col, row))
                tutto << QStringLiteral("segno %1,%2").arg(col).arg(row);
    return tutto;
}

} // namespace

void TestCheckPanel::checkAsideShowsWhatCheckAtOnceShows_data()
{
    using Passo = std::function<void(TForm1&)>;
    QTest::addColumn<QList<Passo>>("passi");
    const Passo azzera = [](TForm1& f) { premi(f, "Button4"); };
    const Passo calcola = [](TForm1& f) { premi(f, "Button3"); };
    const Passo annulla = [](TForm1& f) { premi(f, "undoButton"); };
    const Passo ripeti = [](TForm1& f) { premi(f, "redoButton"); };
    const Passo cinque = [](TForm1& f) { digitaCella(f, 3, 1, QStringLiteral("5")); };
    const Passo tolleranza
        = [](TForm1& f) { trova<QSpinBox>(f, "toleranceDays")->setValue(0); };
    const Passo anno = [](TForm1& f) { scrivi(f, "Anno", QStringLiteral("2024")); };
    const Passo equilibra = [](TForm1& f) {
        premi(f, "balanceButton");
        QTRY_COMPARE_WITH_TIMEOUT(
            f.document().undoStack()->undoText(), QStringLiteral("Equilibra"), 60000);
    };
    // Each step's panel is compared; the steps right after another come while the check of
    // the grid that step replaced is still running.
    QTest::newRow("compute, undo, redo") << QList<Passo> { azzera, cinque, calcola, annulla,
        annulla, ripeti, ripeti };
    QTest::newRow("an edit while checking") << QList<Passo> { calcola, annulla, cinque };
    QTest::newRow("the tolerance while checking") << QList<Passo> { calcola, annulla, tolleranza };
    QTest::newRow("the year while checking") << QList<Passo> { calcola, annulla, anno };
    QTest::newRow("a compute while checking") << QList<Passo> { calcola, annulla, calcola };
    QTest::newRow("a fairer rota, checked where it is made")
        << QList<Passo> { calcola, equilibra, annulla, ripeti };
}

void TestCheckPanel::checkAsideShowsWhatCheckAtOnceShows()
{
    using Passo = std::function<void(TForm1&)>;
    QFETCH(QList<Passo>, passi);
    TForm1 subito, aParte;
    aParte.findChild<CheckPanel*>()->setBackgroundCells(0);
    for (TForm1* f : { &subito, &aParte })
        imposta(*f, kSquadra);
    bool dettoInCorso = false;
    for (int i = 0; i < passi.size(); ++i) {
        passi[i](subito);
        passi[i](aParte);
        // The panel's turn: the check goes aside, and says so until it is back.
        QCoreApplication::processEvents();
        dettoInCorso = dettoInCorso
            || (aParte.findChild<CheckPanel*>()->isChecking()
                && trova<QLabel>(aParte, "m_summary")->text()
                    == QStringLiteral("Controllo in corso…"));
        // Two steps in a row: the second comes while the first is checked.
        if (i + 1 < passi.size() && i % 2 == 0)
            continue;
        QCOMPARE(pannello(aParte), pannello(subito));
    }
    QCOMPARE(pannello(aParte), pannello(subito));
    QVERIFY(dettoInCorso);
}

QTEST_MAIN(TestCheckPanel)
#include "test_check_panel.moc"
