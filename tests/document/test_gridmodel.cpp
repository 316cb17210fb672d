/*
 * Drives the Qt table model that presents a GridStore, without opening a window. The store's fixed
 * first row and column become headers, so a model index lies one less than the grid's column and
 * row while they exist. Single edits go through the model into the store and come out as signals,
 * while bulk changes run inside one model reset. Holidays reach the model as a list of names by
 * column, set directly or through a RotaDocument's conditions. Several tests attach Qt's model
 * tester, which checks the model's contract at each signal it emits.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

#include "GridModel.h"
#include "GridStore.h"
#include "Holidays.h"
#include "RotaDocument.h"

#include <QColor>

namespace {

// A 4 x 3 grid whose every cell names itself, e.g. "2,1".
void riempi(GridStore& g)
{
    g.setColCount(4);
    g.setRowCount(3);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            g.setCell(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
}

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data is not a test itself but
// fills the table of rows that its namesake is run with, once per row.
class TestGridModel : public QObject {
    Q_OBJECT

private slots:
    void servesCellsBesideFixedHeaders_data();
    void servesCellsBesideFixedHeaders();
    void setDataWritesTheGridCell();
    void replaceContentIsOneReset();
    void replaceContentEndsTheResetOnError();
    void showsABoundedPrefix_data();
    void showsABoundedPrefix();
    void holidaysHaveShadeAndName();
    void documentConditionsGiveTheHolidays();
};

void TestGridModel::servesCellsBesideFixedHeaders_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("firstCell");
    QTest::addColumn<QString>("firstColumnHeader");
    QTest::addColumn<QString>("firstRowHeader");

    // The 4 x 3 grid less one fixed row and column leaves 2 rows and 3 columns. The first model
    // cell is then grid cell 1,1, its column header is column 1 of row 0 and its row header is
    // column 0 of row 1.
    QTest::newRow("one fixed row and column") << true << 2 << 3 << "1,1"
                                              << "1,0"
                                              << "0,1";
    // Once the count rule dropped them, row 0 and column 0 are cells like the others.
    QTest::newRow("no fixed row or column") << false << 3 << 4 << "0,0"
                                            << ""
                                            << "";
}

void TestGridModel::servesCellsBesideFixedHeaders()
{
    QFETCH(bool, fixed);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QString, firstCell);
    QFETCH(QString, firstColumnHeader);
    QFETCH(QString, firstRowHeader);
    GridStore g;
    riempi(g);
    // Shrinking to a single row and column drops the fixed counts, and growing again does not
    // bring them back. The cells' texts must outlast the shrink, since the last cell is still
    // expected to read "3,2".
    if (!fixed) {
        g.setRowCount(1);
        g.setColCount(1);
        g.setRowCount(3);
        g.setColCount(4);
    }
    GridModel model(g);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.columnCount(), cols);
    QCOMPARE(model.index(0, 0).data().toString(), firstCell);
    QCOMPARE(model.index(0, 0).data(Qt::EditRole).toString(), firstCell);
    // A role the model does not serve gives an invalid value, not an empty text.
    QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), firstColumnHeader);
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), firstRowHeader);
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    // The last model cell is the grid's last cell, whatever the fixed counts.
    QCOMPARE(model.index(model.rowCount() - 1, model.columnCount() - 1).data().toString(),
        QStringLiteral("3,2"));
}

void TestGridModel::setDataWritesTheGridCell()
{
    GridStore g;
    riempi(g);
    GridModel model(g);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy edited(&model, &GridModel::cellEdited);

    // Model indexes take the row first and grid cells the column first. Row 1, column 2 of the
    // model is therefore grid cell (3, 2) once the fixed column and row are added.
    const QModelIndex index = model.index(1, 2);
    QVERIFY(model.setData(index, QStringLiteral("x")));
    QCOMPARE(g.cell(3, 2), QStringLiteral("x"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), index);
    QCOMPARE(changed.first().at(1).toModelIndex(), index);
    QCOMPARE(edited.count(), 1);
    // The signal carries the grid's column and row, not the model's, so a receiver can use them on
    // the store directly.
    QCOMPARE(edited.first(), (QList<QVariant> { 3, 2 }));

    // Writing the same text again is no change: leaving the editor unchanged must not
    // count as an edit.
    QVERIFY(model.setData(index, QStringLiteral("x")));
    QCOMPARE(edited.count(), 1);
    // Writing works through the edit role only; with another role the call answers false and the
    // cell keeps its text.
    QVERIFY(!model.setData(index, QStringLiteral("y"), Qt::DisplayRole));
    QCOMPARE(g.cell(3, 2), QStringLiteral("x"));
}

void TestGridModel::replaceContentIsOneReset()
{
    GridStore g;
    riempi(g);
    GridModel model(g);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // The function gets the store itself and may change sizes and cells freely, because views are
    // told to forget everything before and reread after.
    model.replaceContent([](GridStore& s) {
        s.setColCount(366);
        s.setRowCount(2250);
        for (int c = 0; c < 366; ++c)
            s.setCell(c, 2249, QString::number(c));
    });
    QCOMPARE(reset.count(), 1);
    // A signal per cell here would mean 366 updates for one replacement.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.rowCount(), 2249);
    QCOMPARE(model.columnCount(), 365);
    // Model row 2248 and column 364 are grid row 2249 and column 365, whose text is its column
    // number.
    QCOMPARE(model.index(2248, 364).data().toString(), QStringLiteral("365"));
}

void TestGridModel::replaceContentEndsTheResetOnError()
{
    GridStore g;
    riempi(g);
    GridModel model(g);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // The row count changes before the throw. The exception must reach the caller, but the reset
    // has to be closed first or attached views would stay in the middle of it. What was changed
    // remains: 10 rows, 9 of them shown.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, model.replaceContent([](GridStore& s) {
        s.setRowCount(10);
        throw std::runtime_error("stop");
    }));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 9);
}

void TestGridModel::showsABoundedPrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const qsizetype bound = GridModel::kMaxShownChars;
    // The rows stand below, at and far above the bound, so a cut one character too early would
    // show in the second.
    QTest::newRow("short") << QStringLiteral("Ferie") << QStringLiteral("Ferie");
    QTest::newRow("exactly the bound") << QString(bound, 'x') << QString(bound, 'x');
    QTest::newRow("10 MB cell") << QString(10 * 1024 * 1024, 'y') << QString(bound, 'y');
}

// Painting, header sizes and size hints see at most the bound; editing sees the whole text.
void TestGridModel::showsABoundedPrefix()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    GridStore g;
    riempi(g);
    // The same text goes into a body cell, a column header and a row header, since each of them is
    // painted and must be cut.
    g.setCell(2, 1, text);
    g.setCell(2, 0, text);
    g.setCell(0, 2, text);
    GridModel m(g);
    const QModelIndex cell = m.indexOfCell(2, 1);
    QCOMPARE(m.shownText(2, 1), shown);
    QCOMPARE(m.data(cell, Qt::DisplayRole).toString(), shown);
    QCOMPARE(m.data(cell, Qt::EditRole).toString(), text);
    // Section 1 is grid column 2 horizontally and grid row 2 vertically, the places filled above.
    QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), shown);
    QCOMPARE(m.headerData(1, Qt::Vertical).toString(), shown);
}

// A holiday's cells and date header carry its name and the holiday shade; other days carry
// neither, and the "Dom.Lavorate" header says what it counts.
void TestGridModel::holidaysHaveShadeAndName()
{
    GridStore g;
    // Column 0 holds labels and columns 1 to 366 the days, one more than 2026 has. Column 366 must
    // therefore stay without a holiday.
    g.setColCount(367);
    g.setRowCount(4);
    g.setCell(4, 3, QStringLiteral("Dom.Lavorate"));
    GridModel m(g);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&m, &GridModel::dataChanged);
    m.setHolidays(holidayColumnsOfFields(QStringLiteral("2026"), QStringLiteral("29/06"), 367),
        false);
    // Setting the holidays announces one change for the whole range instead of one per holiday.
    QCOMPARE(changed.count(), 1);

    struct Day {
        int col;
        const char* name;
    };
    // The column is the day of the year. In 2026 Easter Monday, 6 April, is 31 + 28 + 31 + 6 = 96,
    // and the local 29 June is 180. Days 2 and 228 follow a holiday and must stay plain.
    const Day days[] = { { 1, "Capodanno" }, { 96, "Lunedì dell'Angelo" },
        { 180, "Festa locale" }, { 227, "Ferragosto" }, { 305, "Ognissanti" }, { 2, "" },
        { 228, "" }, { 366, "" } };
    for (const Day& d : days) {
        const QString name = QString::fromUtf8(d.name);
        const QModelIndex cell = m.indexOfCell(d.col, 1);
        // Headers are asked by model section, which here is one less than the grid's column.
        const int section = cell.column();
        QCOMPARE(m.data(cell, GridModel::HolidayRole).toString(), name);
        QCOMPARE(m.data(cell, Qt::ToolTipRole).toString(), name);
        QCOMPARE(m.headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString(), name);
        QCOMPARE(m.headerData(section, Qt::Horizontal, GridModel::HolidayRole).toString(), name);
        const QVariant shade = m.data(cell, Qt::BackgroundRole);
        // The shade is there exactly when a name is; an ordinary day gives an invalid value, so
        // the view keeps its own background.
        QCOMPARE(shade.isValid(), !name.isEmpty());
        if (shade.isValid()) {
            QCOMPARE(shade.value<QColor>(), kHolidayShade);
            QCOMPARE(m.headerData(section, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
                kHolidayShade);
        }
    }
    // Readable under black text, and nothing like the Sundays' green.
    QVERIFY(kHolidayShade.lightness() > 180);
    QVERIFY(kHolidayShade != QColor(0, 128, 0));

    // This statistics header is an ordinary cell in the grid's body, so its tooltip depends on its
    // text and on the option, not on a holiday.
    const QModelIndex header = m.indexOfCell(4, 3);
    QCOMPARE(m.data(header, Qt::ToolTipRole).toString(), QStringLiteral("Domeniche lavorate"));
    // A second call replaces the first list: without the local day, column 180 loses its name.
    m.setHolidays(holidayColumnsOfFields(QStringLiteral("2026"), QString(), 367), true);
    QCOMPARE(m.data(header, Qt::ToolTipRole).toString(),
        QStringLiteral("Domeniche e festivi lavorati («Festivi come domenica»)"));
    QCOMPARE(m.data(m.indexOfCell(180, 1), Qt::ToolTipRole).toString(), QString());
    // The flags are indexed by grid column, so entry 0 is the label column and entry 1 is New
    // Year's Day.
    QCOMPARE(m.holidayFlags(4), (std::vector<bool> { false, true, false, false }));
}

// The document's conditions as typed decide the holidays the grid shows.
void TestGridModel::documentConditionsGiveTheHolidays()
{
    RotaDocument document;
    ConditionFields fields;
    fields.anno = QStringLiteral("2025");
    document.setConditions(fields);
    // This reference is used again after the second setConditions, so the document has to update
    // its model in place rather than make a new one.
    const GridModel& m = *document.model();
    QCOMPARE(m.holidayOf(111), QStringLiteral("Lunedì dell'Angelo")); // 21 April 2025
    fields.anno = QStringLiteral("2024");
    fields.localHolidays = QStringLiteral("29/02");
    fields.holidaysAsSundays = true;
    document.setConditions(fields);
    // The leap day moves the dates: 31 + 29 + 31 + 1 = 92. Column 111, Easter Monday the year
    // before, is now 20 April and must have lost its name.
    QCOMPARE(m.holidayOf(92), QStringLiteral("Lunedì dell'Angelo")); // 1 April 2024
    QCOMPARE(m.holidayOf(60), QStringLiteral("Festa locale"));
    QCOMPARE(m.holidayOf(111), QString());
    QVERIFY(m.holidaysAsSundays());
}

// This main starts no GUI application; colours and model roles need none. The moc include after it
// is required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestGridModel)
#include "test_gridmodel.moc"
