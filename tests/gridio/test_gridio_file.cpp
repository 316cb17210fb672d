/*
 * Tests the grid's text file, which holds the column count, the row count and then one line per
 * cell, column by column, in Windows-1252. Expected bytes and cells are written out in the data
 * tables, so saving and loading are checked separately before round trips check them together. A
 * refused load must leave the grid unchanged, and a failed save must leave the old file unchanged;
 * the latter runs in a child process under real system limits. The tests share one temporary
 * folder and path, and init() removes the file at that path before each test row.
 */
#include "GridFile.h"
#include "GridStore.h"
#include "SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Everything a load may change, so a refused file can be shown to leave the grid alone.
struct Snapshot {
    int cols, rows, fixedCols, fixedRows;
    QStringList cells; // a block larger than the grid, to cover texts beyond its size

    // Reads the same 8 x 8 block that filledGrid() writes, whatever size the grid reports, so a
    // text lost or changed outside the visible 5 x 5 shows up too.
    static Snapshot of(const GridStore& g)
    {
        Snapshot s { g.colCount(), g.rowCount(), g.fixedCols(), g.fixedRows(), {} };
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < 8; ++r)
                s.cells << g.cell(c, r);
        return s;
    }
    // Compares the four counts and then the texts, member by member.
    bool operator==(const Snapshot&) const = default;
};

// A grid of the given size whose cells, column by column, are `cells`.
GridStore makeGrid(int cols, int rows, const QStringList& cells = {})
{
    GridStore g;
    g.setColCount(cols);
    g.setRowCount(rows);
    // Column is i / rows and row is i % rows: with 3 rows, cells[4] goes to column 1, row 1. A
    // list with texts therefore needs rows above 0.
    for (int i = 0; i < cells.size(); ++i)
        g.setCell(i / rows, i % rows, cells[i]);
    return g;
}

// The start grid with a text in every cell, so a load shows which cells it rewrote.
GridStore filledGrid()
{
    GridStore g;
    // The start grid is 5 x 5, so this also leaves texts in columns and rows 5 to 7, beyond its
    // size.
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 8; ++r)
            g.setCell(c, r, QStringLiteral("old%1.%2").arg(c).arg(r));
    return g;
}

// Saves into memory, so the output can be compared without a file. A failure is only logged, and
// the caller gets whatever was written before it.
QByteArray savedBytes(const GridStore& g)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    if (!writeGridFile(g, buffer, &error))
        qWarning("writeGridFile: %s", qPrintable(error));
    return buffer.data();
}

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Opening with WriteOnly empties an existing file, so `bytes` becomes the whole content and not
// just its start.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Cells of the grid's current size, column by column.
QStringList cellsOf(const GridStore& g)
{
    // The order is the one makeGrid() takes, so a list given to it can be compared directly with
    // the result.
    QStringList cells;
    for (int c = 0; c < g.colCount(); ++c)
        for (int r = 0; r < g.rowCount(); ++r)
            cells << g.cell(c, r);
    return cells;
}

} // namespace

class TestGridFile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // QTemporaryDir reports a folder it could not create only through isValid(). The folder
        // lasts as long as the test object, so a file from an earlier test would otherwise still
        // be there.
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("griglia.txt"));
        QFile::remove(m_path);
    }

    void saveBytes_data()
    {
        QTest::addColumn<GridStore>("grid");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("2 x 3 grid, column by column")
            << makeGrid(2, 3, { "a", "c", "e", "b", "d", "f" })
            << QByteArray("2\r\n3\r\na\r\nc\r\ne\r\nb\r\nd\r\nf\r\n");
        QTest::newRow("5 x 5 start grid: counts and 25 empty lines")
            << GridStore() << QByteArray("5\r\n5\r\n") + QByteArray("\r\n").repeated(25);
        // è is E8, € is 80 and ñ is F1 in the code page; ā has no place there and becomes a
        // question mark.
        QTest::newRow("Windows-1252 bytes, unmappable as ?")
            << makeGrid(1, 3, { QStringLiteral("è"), QStringLiteral("€ ñ"), QStringLiteral("ā") })
            << QByteArray("1\r\n3\r\n\xE8\r\n\x80 \xF1\r\n?\r\n");
        // Byte 85 stands for another character in Windows-1252, so U+0085 cannot be written as
        // itself and becomes "?". Bytes 81 and 9D are unassigned and carry their own number, and
        // from A0 up the code page agrees with Latin-1.
        QTest::newRow("Latin-1 upper half: in the code page only at its own number")
            << makeGrid(1, 2,
                   { QString(QChar(0x85)) + QChar(0x81) + QChar(0x9D),
                       QString(QChar(0xA0)) + QChar(0xE9) + QChar(0xFF) })
            << QByteArray("1\r\n2\r\n?\x81\x9D\r\n\xA0\xE9\xFF\r\n");
        // Each CR or LF becomes one space, so the pair in "A\r\nB" leaves two.
        QTest::newRow("CR and LF in a cell written as spaces, one line per cell; TAB kept")
            << makeGrid(1, 3, { "ferie\t2", "A\r\nB", "x\ny\rz" })
            << QByteArray("1\r\n3\r\nferie\t2\r\nA  B\r\nx y z\r\n");
        // The lambda is called on the spot because this grid needs one more write, at 3,3, outside
        // its 1 x 2 size. That text must not reach the file.
        QTest::newRow("fixed cells and texts beyond the size") << [] {
            GridStore g = makeGrid(1, 2, { "x", "y" });
            g.setCell(3, 3, "beyond");
            return g;
        }() << QByteArray("1\r\n2\r\nx\r\ny\r\n");
    }

    void saveBytes()
    {
        QFETCH(GridStore, grid);
        QFETCH(QByteArray, expected);
        QCOMPARE(savedBytes(grid), expected);
        // The same bytes must come out through a real file, and a caller that wants no reason may
        // pass null for it.
        QVERIFY(saveGridFile(grid, m_path, nullptr));
        QCOMPARE(fileBytes(m_path), expected);
    }

    // The cells a text save must ask about: the first few by place, and how many in all.
    void cellsWithLineBreaksNamed()
    {
        GridStore g;
        g.setColCount(4);
        g.setRowCount(4);
        g.setCell(2, 1, QStringLiteral("a\r\nb"));
        g.setCell(2, 2, QStringLiteral("a\tb")); // one line all the same
        g.setCell(1, 3, QStringLiteral("riga\n"));
        g.setCell(3, 2, QStringLiteral("\r"));
        g.setCell(3, 3, QStringLiteral("nulla da dire"));
        qint64 count = 0;
        // The result is in column order, not in the order of writing: 1,3 comes before 2,1
        // although it was set later.
        const auto cells = cellsWithLineBreaks(g, &count);
        QCOMPARE(count, qint64(3));
        QCOMPARE(cells, (std::vector<std::pair<int, int>> { { 1, 3 }, { 2, 1 }, { 3, 2 } }));
        // n % 4 visits rows 0 to 3 of column 0 twice, which adds four cells and not eight. With
        // the three from before the count is 7, while the list stops at kLineBreakCellsNamed.
        for (int n = 0; n < 8; ++n)
            g.setCell(0, n % 4, QStringLiteral("\n"));
        QCOMPARE(cellsWithLineBreaks(g, &count).size(), kLineBreakCellsNamed);
        QCOMPARE(count, qint64(7));
    }

    void roundTrip()
    {
        // Covers texts that careless reading would alter: empty cells at the start and in the
        // middle, outer spaces, a leading TAB and a leading equals sign.
        GridStore original = makeGrid(3, 4,
            { "", "Op1", "Op2", "Op3", "01/01/2024", "1", "", "Ferie",
                QStringLiteral("è à ì ò ù €"), "  spazi  ", "\t tab", "=1+1" });
        // An older, longer file in its place must be replaced whole.
        QVERIFY(writeBytes(m_path, QByteArray("9\r\n9\r\n") + QByteArray("zzz\r\n").repeated(81)));

        QString error;
        QVERIFY2(saveGridFile(original, m_path, &error), qPrintable(error));
        // Looks at the bytes themselves, since a wrong encoding used both for saving and for
        // loading would still pass the comparison below.
        QVERIFY(fileBytes(m_path).contains("\r\n\xE8 \xE0 \xEC \xF2 \xF9 \x80\r\n"));

        GridStore back = filledGrid();
        QVERIFY2(loadGridFile(m_path, back, &error), qPrintable(error));
        QCOMPARE(back.colCount(), 3);
        QCOMPARE(back.rowCount(), 4);
        QCOMPARE(cellsOf(back), cellsOf(original));
        // The save may leave nothing beside the file it wrote.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList { "griglia.txt" });
    }

    // Every byte a line can hold comes back as it was, whichever way the store keeps it.
    void everyByteRoundTrips()
    {
        // 256 byte values less CR and LF leave 254 rows. Column 0 holds each byte around an "x",
        // column 1 the byte three times: for A these are "AxA" and "AAA".
        QByteArray bytes("2\r\n254\r\n");
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                bytes += QByteArray(1, char(b)) + "x" + char(b) + "\r\n";
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                bytes += QByteArray(3, char(b)) + "\r\n";
        QVERIFY(writeBytes(m_path, bytes));
        GridStore g;
        QString error;
        QVERIFY2(loadGridFile(m_path, g, &error), qPrintable(error));
        QCOMPARE(savedBytes(g), bytes);
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("fixedCols");
        QTest::addColumn<int>("fixedRows");
        QTest::addColumn<QStringList>("cells"); // column by column, over the new size

        // The loads start from the 5 x 5 grid with one fixed row and column.
        QTest::newRow("2 x 3 grid as eight lines")
            << QByteArray("2\r\n3\r\na\r\nc\r\ne\r\nb\r\nd\r\nf\r\n") << 2 << 3 << 1 << 1
            << QStringList { "a", "c", "e", "b", "d", "f" };
        QTest::newRow("5 x 5 start grid as 27 lines")
            << QByteArray("5\r\n5\r\n") + QByteArray("\r\n").repeated(25) << 5 << 5 << 1 << 1
            << QStringList(25, QString());

        // Counts below 1 are taken as 1, and the fixed row and column go.
        QTest::newRow("counts 0 and 0: the only cell gets line 3")
            << QByteArray("0\r\n0\r\nX\r\nY\r\n") << 1 << 1 << 0 << 0 << QStringList { "X" };
        // An empty file still loads, as the smallest grid; defect() checks that it is reported
        // separately.
        QTest::newRow("empty file") << QByteArray() << 1 << 1 << 0 << 0 << QStringList { "" };
        // -5 is taken as one column, so the fixed column goes, while +2 reads as two rows and
        // keeps the fixed row.
        QTest::newRow("negative and signed counts")
            << QByteArray("-5\r\n+2\r\na\r\nb\r\n") << 1 << 2 << 0 << 1 << QStringList { "a", "b" };

        // Reading a count.
        QTest::newRow("blank, 366, blank and words: 366 columns")
            << QByteArray(" 366 abc def\r\n1\r\nfirst\r\n") << 366 << 1 << 1 << 0
            << QStringList { "first" } + QStringList(365, QString());
        // Lines of blanks before either count are skipped, and whatever follows a number after a
        // blank or TAB is ignored: "2 x" is 2 and "1\ta" is 1. The cells start on the line after
        // the second count.
        QTest::newRow("blanks, tabs and empty lines before the counts")
            << QByteArray("\r\n \t\r\n\r\n2 x\r\n\r\n\r\n  1\ta\r\na\r\nb\r\n") << 2 << 1 << 1 << 0
            << QStringList { "a", "b" };
        // The row count is missing and is taken as 1, so the three cells are all in one row.
        QTest::newRow("count at the end of the file without line end")
            << QByteArray("3") << 3 << 1 << 1 << 0 << QStringList(3, QString());

        // Length.
        QTest::newRow("short file: missing cells empty")
            << QByteArray("2\r\n2\r\na\r\n") << 2 << 2 << 1 << 1 << QStringList { "a", "", "", "" };
        QTest::newRow("short file, last line without line end") << QByteArray(
            "2\r\n2\r\na\r\nb") << 2 << 2 << 1 << 1 << QStringList { "a", "b", "", "" };
        QTest::newRow("long file: extra lines ignored")
            << QByteArray("1\r\n2\r\na\r\nb\r\nc\r\nd\r\n") << 1 << 2 << 0 << 1
            << QStringList { "a", "b" };

        // Line ends.
        QTest::newRow("LF-only lines") << QByteArray("2\n2\na\nb\nc\nd\n") << 2 << 2 << 1 << 1
                                       << QStringList { "a", "b", "c", "d" };
        QTest::newRow("mixed CR LF and LF lines") << QByteArray("2\r\n2\na\r\nb\nc\r\nd") << 2 << 2
                                                  << 1 << 1 << QStringList { "a", "b", "c", "d" };
        // A CR alone ends no line. The first count stops at the CR and gives 2 columns, and no
        // second line is left, so there is one row and both cells are empty.
        QTest::newRow("CR-only lines: one long line, no cells")
            << QByteArray("2\r2\ra\rb\rc\rd\r") << 2 << 1 << 1 << 0 << QStringList { "", "" };
        // The line that holds only a CR is still a line, so it gives an empty cell and "c" stays
        // in row 2.
        QTest::newRow("CR without LF dropped from a cell")
            << QByteArray("1\r\n3\r\na\rb\r\n\r\r\nc\r") << 1 << 3 << 0 << 1
            << QStringList { "ab", "", "c" };

        QTest::newRow("Windows-1252 bytes")
            << QByteArray("1\r\n2\r\n\xE8\x80\r\n\xC0 la carte\r\n") << 1 << 2 << 0 << 1
            << QStringList { QStringLiteral("è€"), QStringLiteral("À la carte") };
    }

    void load()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, fixedCols);
        QFETCH(int, fixedRows);
        QFETCH(QStringList, cells);

        QVERIFY(writeBytes(m_path, bytes));
        GridStore grid = filledGrid();
        QString error;
        QVERIFY2(loadGridFile(m_path, grid, &error), qPrintable(error));
        QCOMPARE(grid.colCount(), cols);
        QCOMPARE(grid.rowCount(), rows);
        QCOMPARE(grid.fixedCols(), fixedCols);
        QCOMPARE(grid.fixedRows(), fixedRows);
        QCOMPARE(cellsOf(grid), cells);
        // A load replaces the grid: nothing of the old one waits beyond the new size.
        QCOMPARE(grid.cell(7, 7), QString());
        grid.setColCount(10);
        grid.setRowCount(10);
        QCOMPARE(grid.cell(7, 7), QString());
    }

    // These files are all accepted by the parser; what is tested is the sentence that tells
    // whether the content matches the counts.
    void defect_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("defect"); // a part of the sentence; empty for a whole file

        QTest::newRow("whole") << QByteArray("2\r\n1\r\na\r\nb\r\n") << QString();
        QTest::newRow("whole, last line without line end")
            << QByteArray("2\r\n1\r\na\r\nb") << QString();
        QTest::newRow("extra lines") << QByteArray("1\r\n1\r\na\r\nb\r\n") << QString();
        QTest::newRow("empty") << QByteArray() << QStringLiteral("il file è vuoto");
        QTest::newRow("blanks only")
            << QByteArray(" \r\n\r\n") << QStringLiteral("il file è vuoto");
        QTest::newRow("one count") << QByteArray("3") << QStringLiteral("almeno una");
        QTest::newRow("counts 0") << QByteArray("0\r\n0\r\nX\r\n") << QStringLiteral("almeno una");
        // 2 x 2 asks for 4 cells and one line is there, so 3 are missing.
        QTest::newRow("cut off") << QByteArray("2\r\n2\r\na\r\n")
                                 << QStringLiteral("(4 celle) ma ne contiene 1: mancano 3 celle");
        // The unfinished "c" counts as a cell, which leaves one missing out of four.
        QTest::newRow("cut off inside a cell")
            << QByteArray("2\r\n2\r\na\r\nb\r\nc") << QStringLiteral("mancano 1 celle");
    }

    void defect()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, defect);
        GridFile file;
        QString error;
        QVERIFY2(parseGridFile(bytes, &file, &error), qPrintable(error));
        const QString found = gridFileDefect(file);
        // An empty expectation needs the exact comparison, because contains() with an empty text
        // is true for any sentence.
        if (defect.isEmpty())
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.contains(defect), qPrintable(found));
    }

    void loadRestoresHeaders()
    {
        // A grid that once shrank to one row and column has no fixed row or column left.
        GridStore grid;
        grid.setColCount(1);
        grid.setRowCount(1);
        QCOMPARE(grid.fixedRows(), 0);
        QVERIFY(writeBytes(m_path, "3\r\n3\r\n"));
        // The fixed counts follow from the size in the file, not from the grid's earlier state: 3
        // x 3 brings back one of each, even with no cell lines at all.
        QVERIFY(loadGridFile(m_path, grid, nullptr));
        QCOMPARE(grid.fixedCols(), 1);
        QCOMPARE(grid.fixedRows(), 1);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        const QString notANumber = QStringLiteral("valore numerico non valido");
        QTest::newRow("word as column count") << QByteArray("abc\r\n2\r\n") << notANumber;
        QTest::newRow("word as row count") << QByteArray("2\r\nx1\r\na\r\n") << notANumber;
        // A number must end at a blank or at the end of the line; compare " 366 abc def" in
        // load_data(), which is accepted.
        QTest::newRow("digits then letters") << QByteArray("12ab 3\r\n3\r\n") << notANumber;
        QTest::newRow("sign alone") << QByteArray("-\r\n2\r\n") << notANumber;
        QTest::newRow("hexadecimal") << QByteArray("$10\r\n2\r\n") << notANumber;
        // This is 2^32 + 2: cut to 32 bits it would pass for a count of 2.
        QTest::newRow("beyond 32 bits") << QByteArray("4294967298\r\n1\r\n") << notANumber;

        const QString tooLarge = QStringLiteral("supera il limite");
        QTest::newRow("16,385 columns") << QByteArray("16385\r\n1\r\n") << tooLarge;
        QTest::newRow("1,048,577 rows") << QByteArray("1\r\n1048577\r\n") << tooLarge;
        // Each count is within its own limit, but 16,384 x 1,221 is 20,004,864 cells.
        QTest::newRow("more than 20,000,000 cells") << QByteArray("16384\r\n1221\r\n") << tooLarge;
        // Multiplied in 32 bits these two would wrap to 1 and look like a tiny grid.
        QTest::newRow("largest 32-bit counts")
            << QByteArray("2147483647\r\n2147483647\r\n") << tooLarge;
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);

        QVERIFY(writeBytes(m_path, bytes));
        GridStore grid = filledGrid();
        // Taken before the load and compared after it, so a refusal that had already changed a
        // size or a text would be caught.
        const Snapshot before = Snapshot::of(grid);
        QString error;
        QVERIFY(!loadGridFile(m_path, grid, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(error.contains(m_path), qPrintable(error));
        QVERIFY(Snapshot::of(grid) == before);
    }

    void boundAdmits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");

        QTest::newRow("largest layout: 1,000 workers, 12 shifts of 20")
            << QByteArray("367\r\n2244\r\n") << 367 << 2244;
        // 16,384 x 1,220 is 19,988,480 cells, so one more row would pass 20,000,000.
        QTest::newRow("all spreadsheet columns within the cell bound")
            << QByteArray("16384\r\n1220\r\n") << 16384 << 1220;
        // 19 x 1,048,576 is 19,922,944 cells; a twentieth column would exceed the bound.
        QTest::newRow("all spreadsheet rows") << QByteArray("19\r\n1048576\r\n") << 19 << 1048576;
        // The parser keeps negative counts as read. The value is written as a subtraction because
        // 2147483648 does not fit an int.
        QTest::newRow("most negative counts")
            << QByteArray("-2147483648\r\n-2147483648\r\n") << -2147483647 - 1 << -2147483647 - 1;
    }

    // Only parses, so no grid of nearly twenty million cells has to be built.
    void boundAdmits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, cols);
        QFETCH(int, rows);
        GridFile file;
        QString error;
        QVERIFY2(parseGridFile(bytes, &file, &error), qPrintable(error));
        QCOMPARE(file.colCount, cols);
        QCOMPARE(file.rowCount, rows);
    }

    void missingFile()
    {
        GridStore grid = filledGrid();
        const Snapshot before = Snapshot::of(grid);
        QString error;
        QVERIFY(!loadGridFile(m_path, grid, &error));
        // init() has removed the file, and the whole message is compared, path included.
        QCOMPARE(error, QStringLiteral("File non trovato: ") + m_path);
        QVERIFY(Snapshot::of(grid) == before);
    }

    void failedSaveLeavesOldFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("reason");

        // Root writes through any permission bits, so the failures come from the system's
        // limits: a file size limit (the write stops with EFBIG, or SIGXFSZ would kill the
        // program) and a small file system that fills up (ENOSPC).
        QTest::newRow("file size limit")
            << false << QStringLiteral("è stata raggiunta la dimensione massima consentita");
        QTest::newRow("full file system") << true << QStringLiteral("il disco è pieno");
    }

    void failedSaveLeavesOldFile()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, reason);

        QString folder = m_dir.path();
        if (fullDisk) {
            folder = m_dir.filePath(QStringLiteral("piccolo"));
            QVERIFY(QDir().mkpath(folder));
            // Mounting needs privileges that an ordinary user lacks, so this row is skipped there
            // and not failed.
            if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
                QSKIP("cannot mount a small file system here (not root, or no permission)");
        }
        // A failed QVERIFY or QCOMPARE returns from the function at once, so the unmount sits in a
        // destructor that runs on every such return. MNT_DETACH takes the file system out of the
        // folder tree even while something still uses it.
        struct Unmount {
            QString folder;
            bool mounted;
            ~Unmount()
            {
                if (mounted)
                    umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
            }
        } unmount { folder, fullDisk };
        const QString path = QDir(folder).filePath(QStringLiteral("griglia.txt"));

        const QByteArray old
            = savedBytes(makeGrid(2, 2, { "vecchio", "file", QStringLiteral("è"), "" }));
        // The old file is a few bytes long and fits within both limits, so only the new save can
        // hit them.
        QVERIFY(writeBytes(path, old));
        GridStore big;
        big.setColCount(40);
        big.setRowCount(400);
        for (int c = 0; c < 40; ++c)
            for (int r = 0; r < 400; ++r)
                big.setCell(c, r, QStringLiteral("cella %1 %2").arg(c).arg(r));
        // The new content must exceed both the 4,096 byte limit and the 64 KiB file system. 16,000
        // cells of at least 11 bytes, line end included, give over 170,000 bytes.
        QVERIFY(savedBytes(big).size() > 128 * 1024);

        // The save runs in a child, so this process keeps its own limits and signals; the
        // child sets the signal up as the program does at start.
        int pipeFds[2];
        // The pipe carries the child's error text back, since memory written after fork() is not
        // seen by the parent.
        QCOMPARE(pipe(pipeFds), 0);
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            close(pipeFds[0]);
            ignoreFileSizeSignal();
            if (!fullDisk) {
                // The limit applies to regular files and not to pipes, so the message can still be
                // sent.
                const rlimit limit { 4096, 4096 };
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            QString error;
            const bool saved = saveGridFile(big, path, &error);
            const QByteArray message = error.toUtf8();
            const bool sent
                = write(pipeFds[1], message.constData(), message.size()) == message.size();
            // Exit code 0 means that the save failed as expected and its message was sent whole.
            // _exit() runs no destructors, so the child neither unmounts the folder nor deletes
            // the temporary one while the parent still uses them.
            _exit(!saved && sent ? 0 : 1);
        }
        // read() reports the end only when no write end is open; with this one left open the loop
        // below would wait forever.
        close(pipeFds[1]);
        QByteArray message;
        char chunk[512];
        // Reading to the end comes before waitpid(), so a child with a long message cannot block
        // on a full pipe while the parent waits for it.
        for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
            message.append(chunk, got);
        close(pipeFds[0]);
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        // WIFEXITED is false when a signal ended the child, so a save killed by SIGXFSZ fails here
        // too.
        QVERIFY2(
            WIFEXITED(status) && WEXITSTATUS(status) == 0, "the save did not report a failure");

        const QString error = QString::fromUtf8(message);
        QVERIFY2(error.startsWith(QStringLiteral("Impossibile salvare il file «") + path),
            qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("è intatto")), qPrintable(error));
        // The old bytes must be there unchanged, and the folder must hold no half-written file
        // beside them.
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { "griglia.txt" });
    }

    void unreadableKinds_data()
    {
        QTest::addColumn<QString>("kind"); // what to make at the path
        QTest::addColumn<QString>("reason");

        QTest::newRow("FIFO, which would block open() until a writer came")
            << "fifo" << QStringLiteral("è una pipe con nome (FIFO)");
        QTest::newRow("folder") << "folder" << QStringLiteral("è una cartella");
        QTest::newRow("device") << "device" << QStringLiteral("non è un file normale");
        QTest::newRow("no read permission") << "unreadable" << QStringLiteral("permesso negato");
    }

    void unreadableKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);

        QString path = m_path;
        const QByteArray name = QFile::encodeName(path);
        // The device case uses /dev/zero, which exists already and needs no privileges to open,
        // but would supply bytes without end to a reader that did not check the kind first.
        if (kind == "fifo")
            QCOMPARE(mkfifo(name.constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "device")
            path = QStringLiteral("/dev/zero");
        else {
            if (geteuid() == 0)
                QSKIP("root reads through any permission bits");
            QVERIFY(writeBytes(path, "2\r\n2\r\n"));
            // Only the owner's write permission is left, so opening for reading is denied.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }

        GridStore grid = filledGrid();
        const Snapshot before = Snapshot::of(grid);
        QString error;
        QVERIFY(!loadGridFile(path, grid, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(Snapshot::of(grid) == before);
        // init() uses QFile::remove(), which does not delete folders, so this one would stay at
        // m_path for the next test.
        if (kind == "folder")
            QDir(path).removeRecursively();
    }

    void saveIntoMissingFolder()
    {
        // The folder "manca" is never created, so the save has no place to write and must name the
        // path in its message.
        const QString path = m_dir.filePath(QStringLiteral("manca/griglia.txt"));
        QString error;
        QVERIFY(!saveGridFile(GridStore(), path, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
    }

private:
    // Deletes the folder and its content when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
};

// Starts a QCoreApplication without a GUI, so the tests run on a machine without a display.
QTEST_GUILESS_MAIN(TestGridFile)
#include "test_gridio_file.moc"
