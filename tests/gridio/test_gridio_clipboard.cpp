#include "ClipboardText.h"
#include "GridStore.h"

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
        QTest::newRow("2 x 2 with empty cells keeps every TAB") << QStringList { "1,1=a",
            "2,2=d" } << QRect(QPoint(1, 1), QPoint(2, 2)) << QStringLiteral("a\t\r\n\td\r\n");
        QTest::newRow("row of empty cells")
            << QStringList {} << QRect(QPoint(0, 3), QPoint(2, 3)) << QStringLiteral("\t\t\r\n");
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
            const qsizetype comma = voce.indexOf(','), equals = voce.indexOf('=');
            grid.setCell(voce.left(comma).toInt(), voce.mid(comma + 1, equals - comma - 1).toInt(),
                voce.mid(equals + 1));
        }
        QCOMPARE(clipboardText(grid, selection.left(), selection.top(), selection.right(),
                     selection.bottom()),
            expected);
    }
};

QTEST_GUILESS_MAIN(TestClipboardText)
#include "test_gridio_clipboard.moc"
