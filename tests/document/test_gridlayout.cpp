// The conditions value and the grid layout, without a window.

#include <gtest/gtest.h>

#include "Conditions.h"
#include "GridLayout.h"
#include "GridStore.h"
#include "HandEntries.h"

namespace {

std::string s(const QString& q)
{
    return q.toStdString();
}

ConditionFields campiValidi()
{
    ConditionFields c;
    c.anno = "2026";
    c.lavoratori = "4";
    c.numTurni = "3";
    c.lavPerTurno = "1";
    c.ripTurni = "5";
    c.tipoScacchiera = "-1";
    c.maxGGCons = "6";
    c.dataDa = QDate(2026, 1, 1);
    c.dataA = QDate(2026, 12, 31);
    return c;
}

} // namespace

TEST(Condizioni, ValidFieldsGiveTheirValues)
{
    Conditions c;
    QString errore;
    ASSERT_TRUE(readConditions(campiValidi(), &c, &errore)) << s(errore);
    EXPECT_EQ(c.anno, 2026);
    EXPECT_EQ(c.tipoScacchiera, -1);
    EXPECT_EQ(c.giorniAnno(), 365);
}

TEST(Condizioni, RefusalsNameTheFieldAndLeaveTheValue)
{
    struct Caso {
        QString ConditionFields::*campo;
        const char* testo;
        const char* errore;
    };
    const Caso casi[] = {
        { &ConditionFields::anno, "",
            "Anno di elaborazione: il campo è vuoto (ammessi da 1900 a 9999)." },
        { &ConditionFields::anno, "1899",
            "Anno di elaborazione: 1899 non è ammesso (ammessi da 1900 a 9999)." },
        { &ConditionFields::anno, "99999999999999999999",
            "Anno di elaborazione: 99999999999999999999 è troppo grande (ammessi da 1900 a "
            "9999)." },
        { &ConditionFields::lavoratori, "2147483648",
            "Numero lavoratori presenti: 2147483648 è troppo grande (al massimo 2147483647)." },
        { &ConditionFields::numTurni, "13",
            "Numero turni: 13 è troppo grande (ammessi da 1 a 12)." },
        { &ConditionFields::lavPerTurno, "0",
            "Lavoratori per turno: 0 non è ammesso (almeno 1)." },
        { &ConditionFields::tipoScacchiera, "-2147483649",
            "Tipo scacchiera turno: -2147483649 è troppo piccolo (almeno -2147483648)." },
        { &ConditionFields::tipoScacchiera, "-",
            "Tipo scacchiera turno: «-» non è un numero intero." },
        { &ConditionFields::maxGGCons, "1x",
            "Massimo giorni consecutivi: «1x» non è un numero intero." },
    };
    for (const Caso& caso : casi) {
        ConditionFields campi = campiValidi();
        campi.*caso.campo = QString::fromUtf8(caso.testo);
        Conditions c;
        c.anno = 7;
        QString errore;
        EXPECT_FALSE(readConditions(campi, &c, &errore)) << caso.testo;
        EXPECT_EQ(s(errore), caso.errore);
        EXPECT_EQ(c.anno, 7) << "a refused value is not written";
    }
}

TEST(Condizioni, DatesBelongToTheYearInOrder)
{
    ConditionFields campi = campiValidi();
    campi.dataDa = QDate(2025, 12, 31);
    Conditions c;
    QString errore;
    EXPECT_FALSE(readConditions(campi, &c, &errore));
    EXPECT_EQ(s(errore), "Dal giorno: la data deve cadere nell'anno 2026.");
    campi.dataDa = QDate(2026, 3, 2);
    campi.dataA = QDate(2026, 3, 1);
    EXPECT_FALSE(readConditions(campi, &c, &errore));
    campi.dataA = campi.dataDa;
    EXPECT_TRUE(readConditions(campi, &c, &errore)) << "a window of one day";
}

TEST(GridLayout, YearOfADateText)
{
    const std::pair<const char*, int> casi[] = {
        { "01/01/26", 2026 }, // Italian short format
        { "1/1/2024", 2024 },
        { "2024-01-01", 2024 },
        { "1 Jan 2024", 2024 }, // what a system without a language wrote
        { "1/1/99", 2099 },
        { "01.01.2025", 2025 },
        { "1/1/1850", 0 },
        { "Op1", 0 },
        { "", 0 },
        { "32/13/2024", 0 },
    };
    for (const auto& [testo, anno] : casi)
        EXPECT_EQ(yearOfDate(QString::fromUtf8(testo)), anno) << testo;
}

TEST(GridLayout, ShiftOfACell)
{
    const std::pair<const char*, int> casi[] = { { "1", 1 }, { "3", 3 }, { "4", 0 }, { "0", 0 },
        { "-1", 0 }, { "03", 3 }, { " 3", 0 }, { "ferie", 0 }, { "", 0 }, { "99999999999", 0 } };
    for (const auto& [testo, turno] : casi)
        EXPECT_EQ(shiftOfCell(QString::fromUtf8(testo), 3), turno) << testo;
}

TEST(GridLayout, OldLayoutFoundFromItsHeader)
{
    GridStore g;
    const GridLayout l { 2026, 3, 2, 1, 365 };
    layOutGrid(g, l, {}, QLocale(QLocale::Italian));
    g.setCell(1, l.rigaStatistiche() + 2, QStringLiteral("2"));
    g.setCell(2, l.rigaStatistiche() + 3, QStringLiteral("1"));
    // A header typed higher up is not the statistics block.
    g.setCell(1, 1, QStringLiteral("NoTurno"));
    g.setCell(2, 1, QStringLiteral("TurnoPref"));
    g.setCell(3, 1, QStringLiteral("GiorniLav"));
    g.setCell(4, 1, QStringLiteral("Dom.Lavorate"));

    const PreviousGrid p = readPreviousGrid(g);
    EXPECT_EQ(p.rigaStatistiche, 3 + 2 + 3);
    EXPECT_EQ(p.lavoratori, 3);
    EXPECT_EQ(p.noTurno, (std::vector<QString> { "", "2", "" }));
    EXPECT_EQ(p.turnoPref, (std::vector<QString> { "", "", "1" }));

    GridStore senza;
    senza.setRowCount(7);
    EXPECT_EQ(readPreviousGrid(senza).rigaStatistiche, -1);
    EXPECT_EQ(readPreviousGrid(senza).lavoratori, 6);
}

TEST(GridLayout, StatisticsAndRosterFromTheWorkerRows)
{
    GridStore g;
    // 2026 begins on a Thursday: days 4 and 32 (1 February) are Sundays.
    const GridLayout l { 2026, 2, 2, 1, 365 };
    layOutGrid(g, l, {}, QLocale(QLocale::Italian));
    const std::pair<int, const char*> worker1[]
        = { { 1, "1" }, { 4, "2" }, { 32, "2" }, { 33, "ferie" }, { 34, "3" }, { 35, "0" } };
    for (const auto& [d, t] : worker1)
        g.setCell(d, 1, QString::fromUtf8(t));
    g.setCell(1, 2, QStringLiteral("1")); // two workers on shift 1 of day 1, with P = 1
    writeRosters(g, l);
    writeStatistics(g, l);

    const int H = l.rigaStatistiche();
    auto riga = [&](int r, int da, int a) {
        std::vector<std::string> v;
        for (int c = da; c <= a; ++c)
            v.push_back(s(g.cell(c, r)));
        return v;
    };
    // Days worked, Sundays, January, February, shifts 1 and 2.
    EXPECT_EQ(riga(H + 1, 3, 4), (std::vector<std::string> { "3", "2" }));
    EXPECT_EQ(riga(H + 1, 6, 7), (std::vector<std::string> { "2", "1" }));
    EXPECT_EQ(riga(H + 1, 19, 20), (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(riga(H + 2, 3, 4), (std::vector<std::string> { "1", "0" }));
    // The roster lists the first worker of shift 1 and keeps the second out of shift 2's row.
    EXPECT_EQ(s(g.cell(1, l.primaRigaTurni())), "1");
    EXPECT_EQ(s(g.cell(1, l.primaRigaTurni() + 1)), "");
    EXPECT_EQ(s(g.cell(4, l.primaRigaTurni() + 1)), "1");
}

#include <random>

#include "PlanFile.h"

TEST(PlanFile, RoundTripKeepsEveryCellAndMark)
{
    PlanFile piano;
    piano.condizioni.anno = "2026";
    piano.condizioni.tipoScacchiera = "-1";
    piano.condizioni.noLavDomenica = true;
    piano.condizioni.dataDa = QDate(2026, 3, 1);
    piano.condizioni.dataA = QDate(2026, 3, 31);
    piano.nomi = { "Ω", "", "€ \"quoted\" \\ tab\t" };
    GridStore& g = piano.griglia;
    g.setColCount(4);
    g.setRowCount(6);
    g.setCell(1, 1, "1");
    g.setCell(1, 3, ""); // an empty cell between two full ones
    g.setCell(1, 4, "ferie");
    g.setCell(2, 2, "two\nlines"); // a column that cannot be one text
    g.setCell(3, 5, "last");
    piano.manuali = { cellKey(1, 4), cellKey(2, 2) };

    PlanFile letto;
    QString errore;
    ASSERT_TRUE(parsePlanFile(planFileBytes(piano), &letto, &errore)) << s(errore);
    EXPECT_EQ(letto.condizioni, piano.condizioni);
    EXPECT_EQ(letto.nomi, piano.nomi);
    EXPECT_EQ(letto.griglia.colCount(), 4);
    EXPECT_EQ(letto.griglia.rowCount(), 6);
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(s(letto.griglia.cell(c, r)), s(g.cell(c, r))) << c << "," << r;
    EXPECT_EQ(letto.manuali, piano.manuali);
}

TEST(PlanFile, AnyBytesRefusedWholeOrReadWhole)
{
    PlanFile piano;
    piano.condizioni.anno = "2026";
    piano.condizioni.dataDa = QDate(2026, 1, 1);
    piano.condizioni.dataA = QDate(2026, 12, 31);
    piano.griglia.setCell(2, 2, "x");
    const QByteArray intero = planFileBytes(piano);
    std::mt19937 caso(7);
    for (int prova = 0; prova < 3000; ++prova) {
        QByteArray byte = intero;
        const int modifiche = 1 + int(caso() % 4);
        for (int m = 0; m < modifiche; ++m) {
            const int dove = int(caso() % byte.size());
            switch (caso() % 3) {
            case 0:
                byte[dove] = char(caso());
                break;
            case 1:
                byte.remove(dove, 1 + int(caso() % 8));
                break;
            default:
                byte.insert(dove, char(caso()));
            }
        }
        PlanFile letto;
        letto.condizioni.anno = "prima";
        QString errore;
        if (!parsePlanFile(byte, &letto, &errore)) {
            EXPECT_EQ(s(letto.condizioni.anno), "prima") << "a refused file changes nothing";
            EXPECT_FALSE(errore.isEmpty());
        } else {
            EXPECT_GE(letto.griglia.colCount(), 1);
        }
    }
}

#include <QTemporaryDir>
#include <sys/stat.h>

TEST(PlanFile, OnlyRegularFilesAreRead)
{
    QTemporaryDir cartella;
    const QString fifo = cartella.filePath("turni.orvanta");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PlanFile piano;
    QString errore;
    // A FIFO would block the open until a writer came; it is refused at once.
    EXPECT_FALSE(readPlanFile(fifo, &piano, &errore));
    EXPECT_NE(s(errore).find("turni.orvanta"), std::string::npos) << s(errore);
    EXPECT_FALSE(readPlanFile(cartella.path(), &piano, &errore));
    EXPECT_FALSE(readPlanFile(cartella.filePath("nessuno.orvanta"), &piano, &errore));
    EXPECT_EQ(s(errore).rfind("File non trovato", 0), 0u) << s(errore);
}

// Hand entries as bits: the set answers like a set of keys, walks them in ascending order
// across word and column boundaries, and survives removal while walking.
TEST(HandEntries, BehavesAsASetOfKeysInOrder)
{
    const std::vector<quint64> chiavi = { cellKey(0, 0), cellKey(0, 63), cellKey(0, 64),
        cellKey(0, 1000), cellKey(2, 127), cellKey(2, 128), cellKey(7, 5) };
    HandEntries m;
    for (auto it = chiavi.rbegin(); it != chiavi.rend(); ++it)
        EXPECT_TRUE(m.insert(*it));
    EXPECT_FALSE(m.insert(cellKey(2, 127)));
    EXPECT_EQ(m.size(), chiavi.size());
    EXPECT_EQ(std::vector<quint64>(m.begin(), m.end()), chiavi);
    EXPECT_EQ(m.count(cellKey(0, 63)), 1u);
    EXPECT_EQ(m.count(cellKey(1, 63)), 0u);
    EXPECT_EQ(m.count(cellKey(0, 5000)), 0u);
    EXPECT_EQ(m.count(cellKey(99, 0)), 0u);

    // Equal whatever the order of insertion and whatever room removed keys left behind.
    HandEntries altra = { cellKey(7, 5), cellKey(0, 0), cellKey(9, 9000) };
    altra.erase(cellKey(9, 9000));
    for (quint64 k : chiavi)
        altra.insert(k);
    EXPECT_EQ(altra, m);
    EXPECT_EQ(altra.erase(cellKey(9, 9000)), 0u);

    // Removal while walking, as a re-plan drops the entries that no longer hold a text.
    for (auto it = m.begin(); it != m.end();)
        it = (*it & 1) ? m.erase(it) : std::next(it);
    EXPECT_EQ(std::vector<quint64>(m.begin(), m.end()),
        (std::vector<quint64> {
            cellKey(0, 0), cellKey(0, 64), cellKey(0, 1000), cellKey(2, 128) }));
    EXPECT_NE(altra, m);
    m.clear();
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.begin(), m.end());
}

#include "RotaCheckBridge.h"

// Every reader of a grid's layout (a new layout, the outputs, the check) gets these answers.
TEST(GridLayout, FoundFromTheGridsOwnCells)
{
    struct Case {
        const char* name;
        GridLayout laidOut;
        std::function<void(GridStore&, const GridLayout&)> edit;
        FoundLayout expected; // statisticsRow, workers, shifts, perShift
    };
    const GridLayout twoOfTwo { 2026, 3, 2, 2, 365 }; // header at row 3 + 4 + 3
    const GridLayout twelve { 2026, 2, 12, 1, 365 };
    const GridLayout twoOfOne { 2026, 2, 2, 1, 365 }; // H - 3 rows fit 2 shifts without workers
    auto write = [](int col, int row, const char* text) {
        return [=](GridStore& g, const GridLayout& l) {
            g.setCell(col, row < 0 ? l.rigaStatistiche() : row, QString::fromUtf8(text));
        };
    };
    const Case cases[] = {
        { "as laid out", twoOfTwo, {}, { 10, 3, 2, 2 } },
        { "a header typed higher up", twoOfTwo,
            [](GridStore& g, const GridLayout&) {
                const char* words[] = { "NoTurno", "TurnoPref", "GiorniLav", "Dom.Lavorate" };
                for (int col = 1; col <= 4; ++col)
                    g.setCell(col, 1, QString::fromUtf8(words[col - 1]));
            },
            { 10, 3, 2, 2 } },
        // No grid of this program names a 13th shift: a typed one names none.
        { "Turno13 typed after 12 shifts", twelve, write(19 + 12, -1, "Turno13"),
            { 17, 2, 12, 1 } },
        { "shift names gone", twoOfTwo, write(19, -1, ""), { 10, 3, 0, 0 } },
        { "a row added at the bottom", twoOfTwo,
            [](GridStore& g, const GridLayout& l) { g.setRowCount(l.righe() + 1); },
            { 10, 4, 2, 0 } },
        // Without a single worker the grid holds no rota, however its roster rows divide.
        { "statistics rows cut off", twoOfOne,
            [](GridStore& g, const GridLayout& l) { g.setRowCount(l.rigaStatistiche() + 1); },
            { 7, 0, 2, 0 } },
        { "fewer columns than days", twoOfTwo,
            [](GridStore& g, const GridLayout&) { g.setColCount(32); }, { 10, 3, 2, 2 } },
        { "no header", twoOfTwo, write(3, -1, "x"), { -1, 13, 0, 0 } }, // every row below the dates
    };
    for (const Case& c : cases) {
        GridStore g;
        layOutGrid(g, c.laidOut, {}, QLocale(QLocale::Italian));
        if (c.edit)
            c.edit(g, c.laidOut);
        const FoundLayout f = findGridLayout(g);
        EXPECT_EQ(f.statisticsRow, c.expected.statisticsRow) << c.name;
        EXPECT_EQ(f.workers, c.expected.workers) << c.name;
        EXPECT_EQ(f.shifts, c.expected.shifts) << c.name;
        EXPECT_EQ(f.perShift, c.expected.perShift) << c.name;
        const auto l = layoutOfGrid(g, 2026);
        EXPECT_EQ(l.has_value(), c.expected.perShift > 0) << c.name;
        if (l)
            EXPECT_EQ(l->giorni, g.colCount() - 1) << c.name;
    }
}

// The check marks missing places on the roster rows only when the grid was laid out for the
// conditions' shifts: as many roster rows cut another way are not them.
TEST(GridLayout, CheckedRosterIsTheConditionsOnlyWhenShiftsMatch)
{
    struct Case {
        int shifts, perShift; // of the layout; the conditions ask for 3 of 2
        bool differs;
    };
    const Case cases[] = { { 3, 2, false }, { 2, 3, true }, { 6, 1, true } };
    for (const Case& c : cases) {
        GridStore g;
        layOutGrid(g, { 2026, 4, c.shifts, c.perShift, 365 }, {}, QLocale(QLocale::Italian));
        ConditionFields fields = campiValidi();
        fields.lavPerTurno = "2";
        RotaCheckBridge bridge(g);
        bridge.setConditions(fields);
        bridge.rebuild();
        bridge.check();
        EXPECT_EQ(s(bridge.note()).find("turni diversi") != std::string::npos, c.differs)
            << c.shifts << "x" << c.perShift << ": " << s(bridge.note());
    }
}
