#include "GridStore.h"

#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>
#include <memory>
#include <unistd.h>
#include <algorithm>
#include <string_view>

namespace {

QString repeated(const QString& unit, int times)
{
    return unit.repeated(times);
}

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two units

} // namespace

// Resident memory of this process, in bytes, as the system counts it.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

class TestGridStore : public QObject {
    Q_OBJECT

private slots:
    // A large grid that goes, as a dropped undo step does, gives its memory back: a small
    // grid afterwards does not keep the large one's footprint.
    void largeGridGivesItsMemoryBack()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's allocator keeps freed memory by design");
#endif
        const qint64 before = residentBytes();
        QVERIFY(before > 0);
        {
            auto large = std::make_unique<GridStore>();
            large->setColCount(1000);
            large->setRowCount(3000);
            // Texts long enough to live on their own, as names and marks do.
            for (int c = 0; c < 1000; ++c)
                for (int r = 0; r < 3000; ++r)
                    large->setCell(c, r, QStringLiteral("ferie lunghe %1 %2 ........").arg(c).arg(r));
            QVERIFY(residentBytes() - before > (64 << 20));
            GridStore small;
            small.setCell(1, 1, QStringLiteral("1"));
            large.reset();
        }
        const qint64 kept = residentBytes() - before;
        QVERIFY2(kept < (32 << 20), qPrintable(QString::number(kept >> 20) + " MiB kept"));
    }

    void writeThenRead_data()
    {
        QTest::addColumn<QStringList>("writes"); // written in order into the same cell

        QTest::newRow("empty") << QStringList { "" };
        QTest::newRow("ASCII") << QStringList { "Op12" };
        QTest::newRow("Latin-1") << QStringList { QStringLiteral("Ferie è à") };
        QTest::newRow("beyond Latin-1") << QStringList { QStringLiteral("€ ā") };
        QTest::newRow("surrogate pair") << QStringList { kEmoji + "x" };
        QTest::newRow("NUL and controls") << QStringList { QString(QChar(0)) + "a\x01\x7f" };
        QTest::newRow("long Latin-1") << QStringList { repeated("ab", 40000) };
        QTest::newRow("long beyond Latin-1") << QStringList { repeated(QStringLiteral("€"), 9000) };
        QTest::newRow("shorter over longer") << QStringList { "12345", "12" };
        QTest::newRow("longer over shorter") << QStringList { "1", "12345" };
        QTest::newRow("Latin-1 over UTF-16")
            << QStringList { QStringLiteral("€€€€"), QStringLiteral("èè") };
        QTest::newRow("UTF-16 over Latin-1") << QStringList { "abcdef", QStringLiteral("€") };
        QTest::newRow("short over long") << QStringList { repeated("z", 10000), "z" };
        QTest::newRow("long over short") << QStringList { "z", repeated("z", 10000) };
        QTest::newRow("empty over long") << QStringList { repeated("z", 10000), "" };
        QTest::newRow("empty over short") << QStringList { "abc", "" };
    }

    void writeThenRead()
    {
        QFETCH(QStringList, writes);
        GridStore g;
        g.setCell(3, 2, "left");
        g.setCell(4, 1, "above");
        g.setCell(4, 3, "below");
        for (const QString& text : writes)
            g.setCell(4, 2, text);
        QCOMPARE(g.cell(4, 2), writes.last());
        QCOMPARE(g.cellLength(4, 2), writes.last().size());
        // Neighbours share the column's memory: none of them may change.
        QCOMPARE(g.cell(3, 2), QStringLiteral("left"));
        QCOMPARE(g.cell(4, 1), QStringLiteral("above"));
        QCOMPARE(g.cell(4, 3), QStringLiteral("below"));
    }

    // Texts that fit Latin-1 go in and out as their bytes, and land as setCell would put them.
    void latin1WritesAndReads_data() { writeThenRead_data(); }
    void latin1WritesAndReads()
    {
        QFETCH(QStringList, writes);
        GridStore g;
        g.setCell(4, 1, "above");
        for (const QString& text : writes) {
            const bool latin1 = std::all_of(
                text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() <= 0xFF; });
            if (latin1)
                g.setCellLatin1(4, 2, text.toLatin1().toStdString());
            else
                g.setCell(4, 2, text);
        }
        const QString& last = writes.last();
        QCOMPARE(g.cell(4, 2), last);
        QCOMPARE(g.cellLength(4, 2), last.size());
        QCOMPARE(g.cell(4, 1), QStringLiteral("above"));
        std::string_view bytes;
        const bool inPlace = g.latin1Cell(4, 2, bytes);
        if (inPlace)
            QCOMPARE(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())), last);
        // Only texts beyond Latin-1 or too long for a column's arena need cell().
        const bool fits = std::all_of(
            last.cbegin(), last.cend(), [](QChar ch) { return ch.unicode() <= 0xFF; });
        QCOMPARE(inPlace, fits && last.size() <= 4096);
    }

    // The column writer and reader of whole-rota passes keep and give the same texts as the
    // cell by cell calls, over every kind of text already in the cell, and leave a copy of
    // the grid made before as it was.
    void columnWriterAndReader_data() { writeThenRead_data(); }
    void columnWriterAndReader()
    {
        QFETCH(QStringList, writes);
        GridStore g;
        g.setCell(4, 1, "above");
        const GridStore before = g;
        for (const QString& text : writes) {
            const bool latin1 = std::all_of(
                text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() <= 0xFF; });
            GridStore::ColumnWriter column = g.columnWriter(4);
            if (latin1)
                column.setLatin1(2, text.toLatin1().toStdString());
            else
                g.setCell(4, 2, text);
            column.setLatin1(7, "7"); // beyond the rows the column had
        }
        QCOMPARE(g.cell(4, 2), writes.last());
        QCOMPARE(g.cell(4, 1), QStringLiteral("above"));
        QCOMPARE(g.cell(4, 7), QStringLiteral("7"));
        QCOMPARE(before.cell(4, 2), QString());
        QCOMPARE(before.cell(4, 7), QString());
        const GridStore::ColumnReader reader = g.columnReader(4);
        for (int row : { -1, 0, 1, 2, 3, 7, 100 }) {
            std::string_view byCell, byColumn;
            const bool inPlace = g.latin1Cell(4, row, byCell);
            QCOMPARE(reader.latin1Cell(row, byColumn), inPlace);
            if (inPlace)
                QVERIFY(byColumn == byCell);
        }
        std::string_view none;
        QVERIFY(g.columnReader(40).latin1Cell(2, none) && none.empty());
    }

    // Every way a text can be kept, against every other: same text, same answer.
    void sameCellAsTheTexts()
    {
        const QStringList texts { "", "1", "12", QStringLiteral("Ferie è"),
            QStringLiteral("€"), repeated("ab", 40000), repeated("ab", 40000) + "c" };
        for (const QString& x : texts)
            for (const QString& y : texts)
                for (const bool bytes : { false, true }) {
                    GridStore a, b;
                    b.setCell(6, 3, "elsewhere");
                    const bool fits = std::all_of(
                        x.cbegin(), x.cend(), [](QChar ch) { return ch.unicode() <= 0xFF; });
                    if (bytes && fits)
                        a.setCellLatin1(2, 1, x.toLatin1().toStdString());
                    else
                        a.setCell(2, 1, x);
                    b.setCell(2, 1, y);
                    QCOMPARE(sameCell(a, b, 2, 1), x == y);
                    QCOMPARE(sameCell(b, a, 2, 1), x == y);
                }
        // A cell never written is an empty one.
        GridStore a, b;
        b.setCell(1, 1, "");
        QVERIFY(sameCell(a, b, 1, 1));
        b.setCell(1, 1, "x");
        QVERIFY(!sameCell(a, b, 1, 1));
    }

    void prefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("expected");

        QTest::newRow("shorter than the bound") << "abc" << 10 << "abc";
        QTest::newRow("cut") << "abcdef" << 4 << "abcd";
        QTest::newRow("cut UTF-16") << QStringLiteral("€€€") << 2 << QStringLiteral("€€");
        QTest::newRow("never half a surrogate pair")
            << "ab" + kEmoji + "c" << 3 << QStringLiteral("ab");
        QTest::newRow("whole surrogate pair kept") << "a" + kEmoji + "c" << 3 << "a" + kEmoji;
        QTest::newRow("long text cut") << repeated("xy", 50000) << 5 << "xyxyx";
        QTest::newRow("long text, surrogate at the cut")
            << "abcd" + repeated(kEmoji, 5000) << 5 << QStringLiteral("abcd");
    }

    void prefix()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(QString, expected);
        GridStore g;
        g.setCell(1, 1, text);
        QCOMPARE(g.cellPrefix(1, 1, maxChars), expected);
        QCOMPARE(g.cellPrefix(9, 9, maxChars), QString());
    }

    // Rewrites in any order and of any length must read back as the last one written,
    // through every reuse and compaction of a column's memory, whether they come one cell at
    // a time or through a column writer.
    void manyRewrites()
    {
        GridStore g;
        QMap<QPair<int, int>, QString> expected;
        QRandomGenerator random(20240101);
        const QString units[] = { "a", QStringLiteral("è"), QStringLiteral("€"), kEmoji };
        for (int i = 0; i < 60000; ++i) {
            const int col = random.bounded(3);
            const int row = random.bounded(200);
            const int length = random.bounded(10) == 0 ? random.bounded(6000) : random.bounded(40);
            const QString text = repeated(units[random.bounded(4)], length);
            const bool latin1 = std::all_of(
                text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() <= 0xFF; });
            if (latin1 && random.bounded(2) == 0)
                g.columnWriter(col).setLatin1(row, text.toLatin1().toStdString());
            else
                g.setCell(col, row, text);
            expected[{ col, row }] = text;
        }
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 200; ++row)
                QCOMPARE(g.cell(col, row), expected.value({ col, row }));
    }

    void clearAllDropsEverything()
    {
        GridStore g;
        g.setCell(0, 0, "a");
        g.setCell(50, 70, repeated("b", 9000));
        g.clearAll();
        QCOMPARE(g.cell(0, 0), QString());
        QCOMPARE(g.cell(50, 70), QString());
        QCOMPARE(g.cellLength(50, 70), 0);
        g.setCell(50, 70, "c");
        QCOMPARE(g.cell(50, 70), QStringLiteral("c"));
    }

    // Copies share their columns until one writes: whatever either does, the other keeps
    // its own texts.
    void copiesStayApart()
    {
        GridStore a;
        a.setCell(1, 1, "uno");
        a.setCell(1, 2, QStringLiteral("€"));
        a.setCell(2, 3, repeated("x", 5000));
        GridStore b = a;
        GridStore c = a;
        b.setCell(1, 1, "due");
        b.setCellLatin1(1, 2, "tre");
        b.setCell(2, 3, QString());
        b.setCell(7, 7, "nuova");
        c.clearAll();
        a.setCell(1, 3, "quattro");
        QCOMPARE(a.cell(1, 1), QStringLiteral("uno"));
        QCOMPARE(a.cell(1, 2), QStringLiteral("€"));
        QCOMPARE(a.cell(2, 3), repeated("x", 5000));
        QCOMPARE(a.cell(7, 7), QString());
        QCOMPARE(b.cell(1, 1), QStringLiteral("due"));
        QCOMPARE(b.cell(1, 2), QStringLiteral("tre"));
        QCOMPARE(b.cell(1, 3), QString());
        QCOMPARE(b.cell(2, 3), QString());
        QCOMPARE(b.cell(7, 7), QStringLiteral("nuova"));
        QCOMPARE(c.cell(1, 1), QString());
        // An empty text over an empty cell changes nothing, shared or not.
        GridStore d = a;
        d.setCell(1, 9, QString());
        d.setCellLatin1(9, 1, {});
        QCOMPARE(d.cell(1, 1), QStringLiteral("uno"));
    }

    void outsideReadsEmpty()
    {
        GridStore g;
        g.setCell(-1, 0, "x");
        g.setCell(0, -1, "x");
        QCOMPARE(g.cell(-1, 0), QString());
        QCOMPARE(g.cell(0, -1), QString());
        QCOMPARE(g.cell(1000, 1000), QString());
        QCOMPARE(g.cellLength(-5, 2), 0);
    }
};

QTEST_GUILESS_MAIN(TestGridStore)
#include "test_gridio_store.moc"
