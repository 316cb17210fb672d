/*
 * Drives the real form through its fields and buttons and checks the yearly shift grid, the
 * planner behind it and the message boxes. Button4 lays the grid out afresh and Button3 fills it
 * with a computed plan; both first read the conditions typed in the form. Each test builds its own
 * TForm1, so nothing carries over from one test to the next. Tests that compute pass the resulting
 * grid to verificaCalcolo, which recounts rosters and statistics from the worker rows, so few
 * expected plans have to be spelled out. Grid cells are addressed as (column, row), with column d
 * standing for day d of the year.
 */
#include <QDateEdit>
#include <QHeaderView>
#include <QSet>
#include <QTest>

#include "Cp1252.h"
#include "FormTest.h"
#include "TTurniUnit.h"

namespace {

// Input of one computation together with what the check has to know about it. The tests initialise
// it by position, so a change in field order changes their meaning. Set da and a together:
// verificaCalcolo looks only at da to see whether there is a window, and a null a would then put
// every day outside it.
struct Calcolo {
    Condizioni c;
    bool domenicaLibera = false;
    QDate da, a; // working window; the whole year when null
    QSet<QPair<int, int>> fissi; // (worker, day) holding a shift before the computation
};

// Checks a computed grid against itself and the calendar: rosters list the first P workers
// of each shift by number, statistics count what the planner wrote, nothing is planned on a
// day off, and labels, dates and separators stand where the layout puts them.
QString verificaCalcolo(const GridStore& g, const Calcolo& k)
{
    // Returns an empty string when the grid holds together, otherwise a description of the first
    // mismatch, which the callers hand to QVERIFY2 as the failure message.
    const Condizioni& c = k.c;
    // S is the number of roster rows and H the row of the statistics header. With 4 workers, 3
    // shifts and 1 worker per shift, S = 3 and H = 10: workers in rows 1 to 4, a separator in 5,
    // rosters in 6 to 8, a separator in 9, the header in 10 and the statistics in 11 to 14, which
    // makes 2 * 4 + 3 + 4 = 15 rows.
    const int N = giorniDi(c.anno), S = c.T * c.P, H = c.L + S + 3;
    if (g.colCount() != N + 1 || g.rowCount() != 2 * c.L + S + 4 || g.fixedCols() != 1
        || g.fixedRows() != 1)
        return QStringLiteral("grid of %1 x %2").arg(g.colCount()).arg(g.rowCount());

    // A cell missing from the layout reads as an empty string here, so text where the layout has
    // none fails as well as a wrong label. Columns 3 and 4 of row H are left out of the
    // comparison.
    const Celle layout = layoutAzzerato(c);
    for (int r : { 0, H })
        for (int col = 0; col <= N; ++col)
            if (!(r == H && col >= 3 && col <= 4) && layout.value({ col, r }) != g.cell(col, r))
                return QStringLiteral("label or date at %1,%2: \"%3\"")
                    .arg(col)
                    .arg(r)
                    .arg(g.cell(col, r));
    // Column 0 is checked down to the last row, H + L, so the worker labels beside the statistics
    // are covered too.
    for (int r = 1; r <= 2 * c.L + S + 3; ++r)
        if (layout.value({ 0, r }) != g.cell(0, r))
            return QStringLiteral("label of row %1: \"%2\"").arg(r).arg(g.cell(0, r));

    // The lists have one extra element so that workers, months and shifts index them by their own
    // number from 1; element 0 stays unused.
    QList<QList<int>> perMese(c.L + 1, QList<int>(13)), perTurno(c.L + 1, QList<int>(c.T + 1));
    QList<int> giorni(c.L + 1), domeniche(c.L + 1);
    for (int d = 1; d <= N; ++d) {
        const QDate data = QDate(c.anno, 1, 1).addDays(d - 1);
        // Both ends of the window are working days: a window from 10 March to 2 November leaves
        // out 9 March and 3 November but not the two dates themselves.
        const bool libero = (k.domenicaLibera && data.dayOfWeek() == 7)
            || (k.da.isValid() && (data < k.da || data > k.a));
        // Filled in ascending worker number by the loop below, which is the order the roster rows
        // must show.
        QList<QStringList> inTurno(c.T + 1);
        for (int n = 1; n <= c.L; ++n) {
            int turno = 0;
            // A cell that is not a number, such as a typed note, is no shift: it enters neither
            // the rosters nor the statistics.
            if (!eNumero(g.cell(d, n), turno))
                continue;
            if (turno < 1 || turno > c.T)
                return QStringLiteral("worker %1, day %2: \"%3\"").arg(n).arg(d).arg(g.cell(d, n));
            inTurno[turno] << QString::number(n);
            // An entry that stood there before the computation is allowed on a day off. The set is
            // consulted just for days off, so it makes no difference in a case with neither free
            // Sundays nor a window.
            if (libero && !k.fissi.contains({ n, d }))
                return QStringLiteral("worker %1 planned on day off %2").arg(n).arg(d);
            // The statistics count the rota on screen: typed entries as much as computed.
            ++giorni[n];
            domeniche[n] += data.dayOfWeek() == 7;
            ++perMese[n][data.month()];
            ++perTurno[n][turno];
        }
        for (int t = 1; t <= c.T; ++t) {
            for (int j = 0; j < c.P; ++j) {
                // With fewer than P workers on the shift the remaining rows must be blank; with
                // more, those after the first P are not looked for. Two rows for workers 2, 5 and
                // 7 must therefore read 2 and 5.
                const QString atteso = j < inTurno[t].size() ? inTurno[t][j] : QString();
                // Each shift takes P consecutive rows below the first separator. With 6 workers
                // and 2 per shift, the second worker of shift 2 is in row 6 + 1 + 2 * 1 + 1 + 1 =
                // 11.
                const int riga = c.L + 1 + c.P * (t - 1) + j + 1;
                if (g.cell(d, riga) != atteso)
                    return QStringLiteral("roster day %1 row %2: \"%3\", expected \"%4\"")
                        .arg(d)
                        .arg(riga)
                        .arg(g.cell(d, riga), atteso);
            }
        }
        // These are the rows directly above and below the rosters. A roster running past its block
        // would show up in the lower one.
        if (!g.cell(d, c.L + 1).isEmpty() || !g.cell(d, c.L + 2 + S).isEmpty())
            return QStringLiteral("separator of day %1 written").arg(d);
    }
    for (int n = 1; n <= c.L; ++n) {
        const int r = H + n;
        QStringList letti, attesi;
        // Column 3 holds the days worked and column 4 the Sundays among them. Months follow in
        // columns 6 to 17 and shifts from column 19; columns 5 and 18 are not compared.
        letti << g.cell(3, r) << g.cell(4, r);
        attesi << QString::number(giorni[n]) << QString::number(domeniche[n]);
        for (int m = 1; m <= 12; ++m) {
            letti << g.cell(m + 5, r);
            attesi << QString::number(perMese[n][m]);
        }
        for (int t = 1; t <= c.T; ++t) {
            letti << g.cell(t + 18, r);
            attesi << QString::number(perTurno[n][t]);
        }
        // Both lists are compared as text, so a zero count must be written as "0" and not left
        // blank.
        if (letti != attesi)
            return QStringLiteral("statistics of worker %1: %2, expected %3")
                .arg(n)
                .arg(letti.join(' '), attesi.join(' '));
    }
    return {};
}

// Cells of the worker rows that hold a shift, as fixed entries for the next computation.
QSet<QPair<int, int>> turniScritti(const GridStore& g, int L, int N)
{
    // The result is a snapshot of (worker, day) pairs. Take it before the next computation,
    // because the grid it reads is the live one.
    QSet<QPair<int, int>> fissi;
    int turno;
    for (int n = 1; n <= L; ++n)
        for (int d = 1; d <= N; ++d)
            if (eNumero(g.cell(d, n), turno))
                fissi.insert({ n, d });
    return fissi;
}

} // namespace

// Lets a Calcolo travel through the QVariant-based test table. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace and before the first addColumn or
// QFETCH of the type.
Q_DECLARE_METATYPE(Calcolo)

class TestComandi : public GuiTestBase {
    Q_OBJECT

private slots:
    // QTest runs the private slots in the order declared here. A slot ending in _data is not a
    // test of its own: it fills the table for the slot of the same name, which then runs once per
    // row.
    void resetLayout_data();
    void resetLayout();
    void resetLeavesOnlyItsLayout();
    void computeAgreesWithItself_data();
    void computeAgreesWithItself();
    void computeRespectsTypedEntries();
    void secondComputeStartsFromTheFirst();
    void badConditionStopsTheCommand_data();
    void badConditionStopsTheCommand();
    void fromAfterToRefused();
    void leapYearHasEveryDay();
    void rosterHoldsAtMostPWorkers();
    void fixedRowAndColumnComeBack();
    void selectionRectangle();
};

void TestComandi::resetLayout_data()
{
    // The values are year, workers, shifts and workers per shift. The second row gives 2 * 6 + 3 *
    // 2 + 4 = 22 grid rows, the last one 2 * 2 + 12 * 1 + 4 = 20.
    QTest::addColumn<Condizioni>("c");
    QTest::newRow("defaults") << Condizioni {};
    QTest::newRow("two per shift") << Condizioni { 2023, 6, 3, 2 };
    QTest::newRow("leap year") << Condizioni { 2024, 4, 3, 1 };
    QTest::newRow("twelve shifts") << Condizioni { 2025, 2, 12, 1 };
}

void TestComandi::resetLayout()
{
    QFETCH(Condizioni, c);
    TForm1 f;
    imposta(f, c);
    premi(f, "Button4");

    const GridStore& g = f.gridStore();
    QCOMPARE(g.colCount(), giorniDi(c.anno) + 1);
    QCOMPARE(g.rowCount(), 2 * c.L + c.T * c.P + 4);
    QCOMPARE(g.fixedRows(), 1);
    QCOMPARE(g.fixedCols(), 1);
    // confronta returns an empty string when the grid matches, and otherwise text that becomes the
    // failure message.
    const QString diverso = confronta(g, layoutAzzerato(c));
    QVERIFY2(diverso.isEmpty(), qPrintable(diverso));
    QCOMPARE(paginaAttiva(f), 1);
    QCOMPARE(f.year(), c.anno);
    // The planner must have taken over the new number of workers as well, not just the grid.
    QCOMPARE(f.turni().GetLavoratori(), c.L);
    QCOMPARE(MessageBox::takeShown().size(), 0);
}

void TestComandi::resetLeavesOnlyItsLayout()
{
    TForm1 f;
    imposta(f, {});
    premi(f, "Button4");
    const GridStore& g = f.gridStore();
    // Excluded and preferred shifts of workers 1 and 4, and stray texts: a separator,
    // column 5 of the statistics, a roster cell and the corner.
    const Celle preferenze { { { 1, 11 }, "2" }, { { 2, 14 }, "3" } };
    const Celle altro { { { 7, 5 }, "nota" }, { { 5, 12 }, "x" }, { { 20, 9 }, "y" } };
    for (const Celle* celle : { &preferenze, &altro })
        for (auto it = celle->begin(); it != celle->end(); ++it)
            digitaCella(f, it.key().first, it.key().second, it.value());
    // The corner lies in both the fixed row and the fixed column; its text goes in through the
    // document, unlike the typed cells above.
    f.document().writeCells(
        QStringLiteral("Angolo"), { { 0, 0, QStringLiteral("angolo"), false } });

    premi(f, "Button4");
    Celle atteso = layoutAzzerato({});
    // The preferences are the sole addition to the bare layout, so a surviving stray text makes
    // the comparison fail.
    atteso.insert(preferenze);
    QString diverso = confronta(g, atteso);
    QVERIFY2(diverso.isEmpty(), qPrintable(diverso));

    // One worker more moves the statistics down a row; each worker's settings move with it.
    scrivi(f, "NumLavoratori", QStringLiteral("5"));
    premi(f, "Button4");
    // Five workers move the header to row 5 + 3 + 3 = 11, so worker 1 goes from row 11 to 12 and
    // worker 4 from row 14 to 15.
    atteso = layoutAzzerato({ 2023, 5, 3, 1 });
    atteso[{ 1, 12 }] = QStringLiteral("2");
    atteso[{ 2, 15 }] = QStringLiteral("3");
    diverso = confronta(g, atteso);
    QVERIFY2(diverso.isEmpty(), qPrintable(diverso));
}

void TestComandi::computeAgreesWithItself_data()
{
    QTest::addColumn<Calcolo>("k");
    QTest::newRow("defaults") << Calcolo { {}, false, {}, {}, {} };
    QTest::newRow("leap year") << Calcolo { { 2024, 4, 3, 1 }, false, {}, {}, {} };
    QTest::newRow("two per shift") << Calcolo { { 2025, 7, 2, 2 }, false, {}, {}, {} };
    QTest::newRow("six shifts") << Calcolo { { 2023, 20, 6, 2 }, false, {}, {}, {} };
    QTest::newRow("Sunday off") << Calcolo { { 2023, 4, 3, 1 }, true, {}, {}, {} };
    QTest::newRow("working window")
        << Calcolo { { 2024, 5, 3, 1 }, false, QDate(2024, 3, 10), QDate(2024, 11, 2), {} };
}

void TestComandi::computeAgreesWithItself()
{
    QFETCH(Calcolo, k);
    TForm1 f;
    imposta(f, k.c);
    trova<QCheckBox>(f, "NoLavDomenica")->setChecked(k.domenicaLibera);
    // Without a window the date fields stay as the form and imposta left them.
    if (k.da.isValid()) {
        trova<QDateEdit>(f, "DataDa")->setDate(k.da);
        trova<QDateEdit>(f, "DataA")->setDate(k.a);
    }
    premi(f, "Button4");
    // The reset has already switched to page 1, so going back to page 0 makes the check below
    // prove that Button3 switches pages by itself.
    trova<QTabWidget>(f, "PageControl1")->setCurrentIndex(0);
    premi(f, "Button3");

    QCOMPARE(MessageBox::takeShown().size(), 0);
    QCOMPARE(paginaAttiva(f), 1);
    const QString errore = verificaCalcolo(f.gridStore(), k);
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    const GridStore& g = f.gridStore();
    // The comparison with a QLatin1String goes by content; two plain character pointers would be
    // compared by address.
    if (QTest::currentDataTag() == QLatin1String("defaults")) {
        // The first runs, staggered by the checkerboard type -1.
        for (int d = 1; d <= 5; ++d)
            QCOMPARE(g.cell(d, 1), QStringLiteral("1"));
        for (int d = 1; d <= 4; ++d)
            QCOMPARE(g.cell(d, 2), QStringLiteral("2"));
        for (int d = 1; d <= 3; ++d)
            QCOMPARE(g.cell(d, 3), QStringLiteral("3"));
    }
    // verificaCalcolo is also satisfied by a plan with no shifts at all, since zero counts agree
    // with empty rows. The sum of column 3 over the statistics rows rules that out.
    if (!k.domenicaLibera && !k.da.isValid()) {
        int giorniPianificati = 0;
        for (int n = 1; n <= k.c.L; ++n)
            giorniPianificati += g.cell(3, k.c.L + k.c.T * k.c.P + 3 + n).toInt();
        QVERIFY(giorniPianificati > 0);
    }
}

void TestComandi::computeRespectsTypedEntries()
{
    TForm1 f;
    imposta(f, {});
    premi(f, "Button4");
    // Header row for the default conditions, 4 + 3 + 3; the settings of worker n are in row H + n.
    const int H = 10;
    digitaCella(f, 10, 1, QStringLiteral("2"));
    for (int d = 10; d <= 12; ++d)
        digitaCella(f, d, 2, QStringLiteral("Ferie è"));
    digitaCella(f, 1, H + 3, QStringLiteral("1")); // worker 3 never on shift 1
    digitaCella(f, 2, H + 4, QStringLiteral("3")); // worker 4 prefers shift 3
    digitaCella(f, 1, H + 2, QStringLiteral("x")); // not a number: no exclusion
    premi(f, "Button3");

    const GridStore& g = f.gridStore();
    // Only worker 1's shift on day 10 is listed as fixed: the absences of worker 2 are text and do
    // not count as shifts.
    const QString errore = verificaCalcolo(g, { {}, false, {}, {}, { { 1, 10 } } });
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    QCOMPARE(g.cell(10, 1), QStringLiteral("2"));
    for (int d = 10; d <= 12; ++d)
        QCOMPARE(g.cell(d, 2), QStringLiteral("Ferie è"));
    for (int d = 1; d <= 365; ++d)
        QVERIFY2(g.cell(d, 3) != QLatin1String("1"), qPrintable(QString::number(d)));
    QCOMPARE(f.turni().GetNoTurno(3), 1);
    QCOMPARE(f.turni().GetTurnoPref(4), 3);
    // Text that is not a number and an empty cell both reach the planner as 0, meaning no setting,
    // while the grid keeps the text as typed.
    QCOMPARE(f.turni().GetNoTurno(2), 0);
    QCOMPARE(f.turni().GetTurnoPref(1), 0);
    QCOMPARE(g.cell(1, H + 3), QStringLiteral("1"));
    QCOMPARE(g.cell(2, H + 4), QStringLiteral("3"));
    QCOMPARE(g.cell(1, H + 2), QStringLiteral("x"));
    // The planner holds its text in code page 1252, so the accented letter shows that the
    // conversion works in both directions. Day 11 is the middle of the three typed days.
    QCOMPARE(fromCp1252(f.turni().GetRisultato(2, 11)), QStringLiteral("Ferie è"));
}

void TestComandi::secondComputeStartsFromTheFirst()
{
    TForm1 f;
    imposta(f, { 2023, 5, 3, 1 });
    premi(f, "Button4");
    premi(f, "Button3");
    const GridStore& g = f.gridStore();
    // A copy of the header and the five worker rows. It has to be a copy, because g refers to the
    // live grid that the second run writes to.
    Celle primo;
    for (int c = 0; c < g.colCount(); ++c)
        for (int r = 0; r <= 5; ++r)
            primo[{ c, r }] = g.cell(c, r);
    const auto fissi = turniScritti(g, 5, 365);

    premi(f, "Button3");
    const QString errore = verificaCalcolo(g, { { 2023, 5, 3, 1 }, false, {}, {}, fissi });
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    for (auto it = primo.begin(); it != primo.end(); ++it)
        if (!it.value().isEmpty())
            QCOMPARE(g.cell(it.key().first, it.key().second), it.value());
}

void TestComandi::badConditionStopsTheCommand_data()
{
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("messaggio"); // the start of the box's text

    // Each case spoils one field and leaves the others at their defaults, so the message can be
    // traced to that field.
    struct Caso {
        const char* nome;
        const char* campo;
        const char* testo;
        const char* messaggio;
    };
    const Caso casi[] = {
        { "empty shifts", "NumTurni", "", "Numero turni: il campo è vuoto (ammessi da 1 a 12)" },
        { "letter as checkerboard", "TipoScacchiera", "a",
            "Tipo scacchiera turno: «a» non è un numero intero" },
        { "workers beyond 32 bits", "NumLavoratori", "4294967296",
            "Numero lavoratori presenti: 4294967296 è troppo grande" },
        { "year 0", "Anno", "0", "Anno di elaborazione: 0 non è ammesso (ammessi da 1900 a 9999)" },
        { "year 1", "Anno", "1", "Anno di elaborazione: 1 non è ammesso" },
        { "year 1899", "Anno", "1899", "Anno di elaborazione: 1899 non è ammesso" },
        { "year 10000", "Anno", "10000",
            "Anno di elaborazione: 10000 è troppo grande (ammessi da 1900 a 9999)" },
        { "no workers", "NumLavoratori", "0",
            "Numero lavoratori presenti: 0 non è ammesso (almeno 1)" },
        { "no shifts", "NumTurni", "0", "Numero turni: 0 non è ammesso (ammessi da 1 a 12)" },
        { "13 shifts", "NumTurni", "13", "Numero turni: 13 è troppo grande (ammessi da 1 a 12)" },
        { "nobody per shift", "LavPerTurno", "0", "Lavoratori per turno: 0 non è ammesso" },
        { "no run length", "RipTurno", "0", "Ripetizione turno preferibile: 0 non è ammesso" },
        { "no consecutive days", "MaxGiorniConsecutivi", "0",
            "Massimo giorni consecutivi: 0 non è ammesso" },
        { "a grid beyond the file's bounds", "NumLavoratori", "600000",
            "Le condizioni danno una griglia di 1200007 righe" },
    };
    // Every case runs with both buttons, since both must refuse the same conditions. In the last
    // case 2 * 600000 + 3 + 4 gives the 1200007 rows named in the message.
    for (const char* comando : { "Button3", "Button4" })
        for (const Caso& c : casi)
            QTest::addRow("%s, %s", comando, c.nome)
                << comando << c.campo << c.testo << QString::fromUtf8(c.messaggio);
}

void TestComandi::badConditionStopsTheCommand()
{
    QFETCH(QString, comando);
    QFETCH(QString, campo);
    QFETCH(QString, testo);
    QFETCH(QString, messaggio);
    TForm1 f;
    imposta(f, {});
    // A successful computation comes first, so that there is a filled grid and a loaded planner
    // for the refused command to damage.
    premi(f, "Button3");
    // Marking the document saved makes the undo stack clean, so a command pushed by the refused
    // button would show up in isClean below.
    f.document().markSaved(f.document().filePath());
    // The computation has moved to page 1. Starting from page 0 shows that a refusal does not
    // switch pages.
    trova<QTabWidget>(f, "PageControl1")->setCurrentIndex(0);
    // A copy, not a reference: it must keep the state from before the refused command.
    const GridStore prima = f.gridStore();
    const int32_t lavoratori = f.turni().GetLavoratori(), turni = f.turni().GetNumTurni();

    scrivi(f, qPrintable(campo), testo);
    premi(f, qPrintable(comando));

    const QList<MessageBox::Shown> box = MessageBox::takeShown();
    QCOMPARE(box.size(), 1);
    QCOMPARE(box[0].title, QStringLiteral("Errore:"));
    QCOMPARE(box[0].buttons, QMessageBox::Ok);
    QVERIFY2(box[0].text.startsWith(messaggio), qPrintable(box[0].text));
    // Nothing changed: grid, planner, fields and page.
    const QString diverso = confronta(f.gridStore(), celleDi(prima));
    QVERIFY2(diverso.isEmpty(), qPrintable(diverso));
    QCOMPARE(f.gridStore().rowCount(), prima.rowCount());
    QCOMPARE(f.turni().GetLavoratori(), lavoratori);
    QCOMPARE(f.turni().GetNumTurni(), turni);
    // The wrong text stays in the field, so the user can correct it.
    QCOMPARE(trova<QLineEdit>(f, qPrintable(campo))->text(), testo);
    QVERIFY(f.document().undoStack()->isClean());
    QCOMPARE(paginaAttiva(f), 0);
}

void TestComandi::fromAfterToRefused()
{
    for (const char* comando : { "Button3", "Button4" }) {
        // A fresh form per button, so that the second refusal does not depend on the first.
        TForm1 f;
        imposta(f, { 2026, 4, 3, 1 });
        trova<QDateEdit>(f, "DataDa")->setDate(QDate(2026, 6, 2));
        trova<QDateEdit>(f, "DataA")->setDate(QDate(2026, 6, 1));
        premi(f, comando);
        const QList<MessageBox::Shown> box = MessageBox::takeShown();
        QCOMPARE(box.size(), 1);
        QCOMPARE(box[0].text,
            QStringLiteral("Dal giorno (02/06/2026) è successivo ad Al giorno (01/06/2026): "
                           "nessun giorno da pianificare."));
        // Five rows is the size of the untouched grid; an accepted command would have given 2 * 4
        // + 3 + 4 = 15.
        QCOMPARE(f.gridStore().rowCount(), 5);
    }
}

void TestComandi::leapYearHasEveryDay()
{
    TForm1 f;
    imposta(f, { 2024, 4, 3, 1 });
    premi(f, "Button4");
    const GridStore& g = f.gridStore();
    // 366 days plus the label column, which puts 31 December in column 366.
    QCOMPARE(g.colCount(), 367);
    QCOMPARE(g.cell(366, 0), dayDateText(2024, 366));
    digitaCella(f, 366, 2, QStringLiteral("F"));
    digitaCella(f, 366, 3, QStringLiteral("1"));
    premi(f, "Button3");

    QCOMPARE(fromCp1252(f.turni().GetRisultato(2, 366)), QStringLiteral("F"));
    QCOMPARE(g.cell(366, 2), QStringLiteral("F"));
    QCOMPARE(g.cell(366, 3), QStringLiteral("1"));
    // Row 6 is the roster row of shift 1, 4 + 1 + 0 + 0 + 1, and must name worker 3, whose shift
    // was typed above.
    QCOMPARE(g.cell(366, 6), QStringLiteral("3"));
    const QString errore = verificaCalcolo(g, { { 2024, 4, 3, 1 }, false, {}, {}, { { 3, 366 } } });
    QVERIFY2(errore.isEmpty(), qPrintable(errore));

    // A reset empties day 366 too, so the next computation plans it afresh instead of
    // keeping what the planner held.
    premi(f, "Button4");
    QVERIFY(g.cell(366, 2).isEmpty());
    premi(f, "Button3");
    // Worker 2 may get a shift or stay free on this day; what matters is that the earlier "F" does
    // not come back from the planner.
    QVERIFY(fromCp1252(f.turni().GetRisultato(2, 366)) != QLatin1String("F"));
    const QString dopo = verificaCalcolo(g, { { 2024, 4, 3, 1 }, false, {}, {}, {} });
    QVERIFY2(dopo.isEmpty(), qPrintable(dopo));

    scrivi(f, "Anno", QStringLiteral("2023"));
    premi(f, "Button4");
    // Going back to a common year must also remove the extra column.
    QCOMPARE(g.colCount(), 366);
}

void TestComandi::rosterHoldsAtMostPWorkers()
{
    // One shift of one worker: extra workers would reach the separator, the statistics
    // header and the excluded shift typed for worker 1.
    TForm1 f;
    // With one roster row, row 5 is a separator, 6 the roster, 7 a separator, 8 the statistics
    // header and 9 the settings of worker 1. Four names written without a limit would run through
    // rows 6 to 9.
    imposta(f, { 2023, 4, 1, 1 });
    premi(f, "Button4");
    const GridStore& g = f.gridStore();
    for (int n = 1; n <= 4; ++n) {
        for (int d = 1; d <= 2; ++d)
            digitaCella(f, d, n, QStringLiteral("1"));
        // A text entry for every worker leaves nobody to plan on day 20, so its roster must come
        // out empty and the stale number typed below must go.
        digitaCella(f, 20, n, QStringLiteral("X"));
    }
    digitaCella(f, 20, 6, QStringLiteral("9")); // a stale roster number
    digitaCella(f, 1, 9, QStringLiteral("2"));
    premi(f, "Button3");

    for (int d = 1; d <= 2; ++d) {
        // All four workers are on shift 1, and the lowest number gets the single row.
        QCOMPARE(g.cell(d, 6), QStringLiteral("1"));
        QVERIFY(g.cell(d, 7).isEmpty());
    }
    QCOMPARE(g.cell(1, 8), QStringLiteral("NoTurno"));
    QCOMPARE(g.cell(1, 9), QStringLiteral("2"));
    // The preferred shift of worker 1, left empty here: an overlong roster of day 2 would put
    // worker 4 in this cell.
    QVERIFY(g.cell(2, 9).isEmpty());
    QVERIFY(g.cell(20, 6).isEmpty());
    QCOMPARE(f.turni().GetNoTurno(1), 2);
    QSet<QPair<int, int>> fissi;
    // The eight typed shifts, four workers on two days.
    for (int n = 1; n <= 4; ++n)
        fissi << qMakePair(n, 1) << qMakePair(n, 2);
    const QString errore = verificaCalcolo(g, { { 2023, 4, 1, 1 }, false, {}, {}, fissi });
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
}

void TestComandi::fixedRowAndColumnComeBack()
{
    TForm1 f;
    imposta(f, {});
    premi(f, "Button3");
    for (const char* comando : { "Button4", "Button3" }) {
        // Shrinking to one row also drops the fixed row and hides the header, which the two checks
        // below confirm before the command has to restore them.
        f.document().replaceGrid(QStringLiteral("Modifica della tabella"),
            [](GridStore& g, HandEntries&) { g.setRowCount(1); }); // as a one-row file would
        QCOMPARE(f.gridStore().fixedRows(), 0);
        // The form is not shown in this test, so isVisible would be false in any case; isVisibleTo
        // tells whether the header would appear if the form were shown.
        QVERIFY(!trova<GridView>(f, "StringGrid1")->horizontalHeader()->isVisibleTo(&f));
        premi(f, comando);
        QCOMPARE(f.gridStore().rowCount(), 15);
        QCOMPARE(f.gridStore().fixedRows(), 1);
        QCOMPARE(f.gridStore().fixedCols(), 1);
        QVERIFY(trova<GridView>(f, "StringGrid1")->horizontalHeader()->isVisibleTo(&f));
    }
    QCOMPARE(MessageBox::takeShown().size(), 0);
}

void TestComandi::selectionRectangle()
{
    TForm1 f;
    imposta(f, {});
    f.show();
    // Key presses are sent further down, so the test waits until the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* griglia = trova<GridView>(f, "StringGrid1");
    // QRect built from two points includes both, so equal corners mean one cell; x is the column
    // and y the row.
    QCOMPARE(f.selectionRect(), QRect(QPoint(1, 1), QPoint(1, 1)));
    premi(f, "Button4");
    // A reset keeps the current cell.
    QCOMPARE(f.selectionRect(), QRect(QPoint(1, 1), QPoint(1, 1)));

    // From column 3, row 2, two steps down and one right with Shift held extend the selection to
    // column 4, row 4, while the starting cell stays as the opposite corner.
    griglia->setCurrentCell(3, 2);
    QTest::keyClick(griglia, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(griglia, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(griglia, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(f.selectionRect(), QRect(QPoint(3, 2), QPoint(4, 4)));
    // Without Shift the selection collapses to one cell, reached from the moving end: up from
    // column 4, row 4 to row 3.
    QTest::keyClick(griglia, Qt::Key_Up);
    QCOMPARE(f.selectionRect(), QRect(QPoint(4, 3), QPoint(4, 3)));
}

// Generates a main that creates the application object and runs the slots. The moc output is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestComandi)
#include "test_comandi.moc"
