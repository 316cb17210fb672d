// The plan file: written and read back, refused whole, read from regular files only.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>
#include <sys/stat.h>

#include "GridStore.h"
#include "HandEntries.h"
#include "PlanFile.h"

namespace {

std::string s(const QString& q)
{
    return q.toStdString();
}

} // namespace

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
