/*
 * Tests both directions between a rectangle of cells and clipboard text: cells become lines of
 * TAB-separated texts ended by CR LF, and such text is read back as a table. Each data-driven test
 * takes its rows from the slot with the same name plus _data, and Qt runs it once per row. The
 * parser is also run with a row and column limit and compared with its own unlimited result, cut
 * by hand. A last test chains both directions. Grids are local to a test, so nothing carries over.
 */
#include "ClipboardText.h"
#include "GridStore.h"

#include <QPoint>
#include <QTest>

class TestClipboardText : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QStringList>("cells"); // "col,row=text"
        QTest::addColumn<QRect>("selection"); // left, top, right, bottom as QRect corners
        QTest::addColumn<QString>("expected");

        const QRect cell11(QPoint(1, 1), QPoint(1, 1));
        QTest::newRow("current cell of the start grid, empty")
            << QStringList {} << cell11 << QStringLiteral("\r\n");
        QTest::newRow("one cell") << QStringList { "1,1=Op1" } << cell11
                                  << QStringLiteral("Op1\r\n");
        QTest::newRow("2 x 2: a b / c d")
            << QStringList { "1,1=a", "2,1=b", "1,2=c", "2,2=d" }
            << QRect(QPoint(1, 1), QPoint(2, 2)) << QStringLiteral("a\tb\r\nc\td\r\n");
        // A row of n cells has n - 1 TABs whether or not they hold text: "a" and an empty cell
        // give "a\t", an empty cell and "d" give "\td".
        QTest::newRow("2 x 2 with empty cells keeps every TAB") << QStringList { "1,1=a",
            "2,2=d" } << QRect(QPoint(1, 1), QPoint(2, 2)) << QStringLiteral("a\t\r\n\td\r\n");
        QTest::newRow("row of empty cells")
            << QStringList {} << QRect(QPoint(0, 3), QPoint(2, 3)) << QStringLiteral("\t\t\r\n");
        // Cell 1,1 is never written, so the second line ends with a bare TAB.
        QTest::newRow("fixed cells and texts copied unchanged")
            << QStringList { "0,0=\"x\"", QStringLiteral("1,0=è;€"), "0,1==1+1" }
            << QRect(QPoint(0, 0), QPoint(1, 1)) << QStringLiteral("\"x\"\tè;€\r\n=1+1\t\r\n");
    }

    void text()
    {
        QFETCH(QStringList, cells);
        QFETCH(QRect, selection);
        QFETCH(QString, expected);

        GridStore grid;
        for (const QString& voce : cells) {
            // Only the first comma and first equals sign separate. In "0,1==1+1" they are at 1 and
            // 3, so the row is "1" and the text "=1+1".
            const qsizetype comma = voce.indexOf(','), equals = voce.indexOf('=');
            grid.setCell(voce.left(comma).toInt(), voce.mid(comma + 1, equals - comma - 1).toInt(),
                voce.mid(equals + 1));
        }
        // The QRects are built from two corner points, so right() and bottom() are the last column
        // and row included.
        QCOMPARE(clipboardText(grid, selection.left(), selection.top(), selection.right(),
                     selection.bottom()),
            expected);
    }

    // What a spreadsheet puts on the clipboard, read back as rows of cells. Rows are written
    // "a|b" with "/" between them, so each expected table is stated, not computed; "" is one
    // row of one empty cell.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("one cell, no line end") << QStringLiteral("5") << QStringLiteral("5");
        QTest::newRow("one cell, CR LF") << QStringLiteral("5\r\n") << QStringLiteral("5");
        QTest::newRow("as this program copies")
            << QStringLiteral("a\tb\r\nc\td\r\n") << QStringLiteral("a|b/c|d");
        QTest::newRow("LF rows") << QStringLiteral("a\tb\nc\td\n") << QStringLiteral("a|b/c|d");
        QTest::newRow("CR rows") << QStringLiteral("a\rb\r") << QStringLiteral("a/b");
        QTest::newRow("mixed row ends")
            << QStringLiteral("a\r\nb\nc\rd") << QStringLiteral("a/b/c/d");
        // The first LF ends row "a", the second ends an empty row, hence two rows.
        QTest::newRow("only the last line end is dropped")
            << QStringLiteral("a\n\n") << QStringLiteral("a/");
        QTest::newRow("empty cells keep their places")
            << QStringLiteral("\tb\t\r\n\t\t\r\n") << QStringLiteral("|b|/||");
        QTest::newRow("ragged rows stay ragged")
            << QStringLiteral("a\nb\tc\td\ne\tf") << QStringLiteral("a/b|c|d/e|f");
        QTest::newRow("texts unchanged: quotes, spaces, letters beyond Latin-1")
            << QStringLiteral("\"x\"\t é € \r\n=1+1\tΩ") << QStringLiteral("\"x\"| é € /=1+1|Ω");
        QTest::newRow("a lone line end is one empty cell")
            << QStringLiteral("\n") << QStringLiteral("");
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString rows;
        for (const std::vector<QString>& row : parseClipboardText(text)) {
            QStringList cells;
            for (const QString& cell : row)
                cells << cell;
            // Brackets show where rows begin and end: one row of one empty cell gives "[]", while
            // a table without rows would give nothing.
            rows += QLatin1Char('[') + cells.join(QLatin1Char('|')) + QLatin1Char(']');
        }
        QCOMPARE(rows,
            QLatin1Char('[') + expected.split(QLatin1Char('/')).join(QStringLiteral("]["))
                + QLatin1Char(']'));

        // Read for a corner of the grid, only the cells that land on it are built, the same
        // as the whole table cut to it; the others are counted.
        const ClipboardTable whole = parseClipboardText(text);
        // x is the number of columns that fit and y the number of rows.
        for (const QPoint room : { QPoint(0, 0), QPoint(1, 1), QPoint(2, 1), QPoint(1, 3),
                 QPoint(100, 100) }) {
            ClipboardTable cut;
            qint64 left = 0;
            for (size_t r = 0; r < whole.size(); ++r) {
                // The row is opened before its cells are looked at, so cut.back() below is the row
                // being copied.
                if (qint64(r) < room.y())
                    cut.emplace_back();
                for (size_t c = 0; c < whole[r].size(); ++c) {
                    if (qint64(r) < room.y() && qint64(c) < room.x())
                        cut.back().push_back(whole[r][c]);
                    else
                        ++left;
                }
            }
            // Starting from -1 shows that the call also writes a count of zero.
            qint64 outside = -1;
            // Rows go before columns here. For "a\tb\r\nc\td\r\n" and room 1,1 the table is just
            // "a" and 3 cells are outside.
            QCOMPARE(parseClipboardText(text, room.y(), room.x(), &outside), cut);
            QCOMPARE(outside, left);
        }
    }

    // Copy then paste gives back the rectangle, whatever its texts.
    void copyThenParse()
    {
        GridStore grid;
        // Two opposite corners of a 3 x 2 rectangle hold text; the four cells between must come
        // back as empty texts.
        grid.setCell(1, 1, QStringLiteral("è"));
        grid.setCell(3, 2, QStringLiteral("ferie"));
        const ClipboardTable table = parseClipboardText(clipboardText(grid, 1, 1, 3, 2));
        // A wrong size ends the test here, before table[r] is indexed.
        QCOMPARE(table.size(), size_t(2));
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(table[r].size(), size_t(3));
            for (int c = 0; c < 3; ++c)
                QCOMPARE(table[r][c], grid.cell(1 + c, 1 + r));
        }
    }
};

QTEST_GUILESS_MAIN(TestClipboardText)
#include "test_gridio_clipboard.moc"
