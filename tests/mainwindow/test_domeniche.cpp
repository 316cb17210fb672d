#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QUndoStack>

#include "FormTest.h"
#include "GridModel.h"
#include "Holidays.h"

namespace {

const QRgb kVerde = qRgb(0, 128, 0);

// Columns among 0..ultima that the draw-cell handler paints green, for the year in the field.
QList<int> colonneVerdi(TForm1& f, int ultima)
{
    QList<int> verdi;
    for (int col = 0; col <= ultima; ++col) {
        QImage cella(20, 10, QImage::Format_RGB32);
        cella.fill(Qt::white);
        {
            QPainter p(&cella);
            f.StringGrid1DrawCell(&p, col, 3, cella.rect(), GridView::CellState {});
        }
        if (cella.pixel(10, 5) == kVerde)
            verdi << col;
    }
    return verdi;
}

QList<int> ogniSette(int primo, int ultimo)
{
    QList<int> colonne;
    for (int c = primo; c <= ultimo; c += 7)
        colonne << c;
    return colonne;
}

} // namespace

class TestDomeniche : public GuiTestBase {
    Q_OBJECT

private slots:
    void sundayColumns_data();
    void sundayColumns();
    void viewPaintsOverEveryCell();
    void holidaysShadedAndTheirFields();
    void holidaysCountAsSundaysAfterEveryStep();
};

void TestDomeniche::sundayColumns_data()
{
    QTest::addColumn<QString>("anno");
    QTest::addColumn<QList<int>>("verdi");

    QTest::newRow("2023") << "2023" << ogniSette(1, 365);
    // 31 December 2023 was a Sunday, but column 0 holds labels, not a day.
    QTest::newRow("2024, not the label column") << "2024" << ogniSette(7, 366);
    QTest::newRow("2025") << "2025" << ogniSette(5, 365);
    QTest::newRow("9999, last day 365") << "9999" << ogniSette(3, 365);
    QTest::newRow("1900") << "1900" << ogniSette(7, 365);
    // A year the program does not work with is not taken: the grid keeps the last valid
    // year's Sundays (2026, whose first Sunday is 4 January).
    QTest::newRow("0") << "0" << ogniSette(4, 365);
    QTest::newRow("1899") << "1899" << ogniSette(4, 365);
    QTest::newRow("10000") << "10000" << ogniSette(4, 365);
    QTest::newRow("beyond 32 bits") << "99999999999" << ogniSette(4, 365);
}

void TestDomeniche::sundayColumns()
{
    QFETCH(QString, anno);
    QFETCH(QList<int>, verdi);
    TForm1 f;
    scrivi(f, "Anno", QStringLiteral("2026"));
    scrivi(f, "Anno", anno);
    QCOMPARE(colonneVerdi(f, 370), verdi);
    // Typing never pops a box: what is wrong shows beside the field.
    QCOMPARE(MessageBox::takeShown().size(), 0);
    const int valore = anno.toInt();
    QCOMPARE(
        trova<QLabel>(f, "yearWarningLabel")->text().isEmpty(), valore >= 1900 && valore <= 9999);
}

void TestDomeniche::viewPaintsOverEveryCell()
{
    TForm1 f;
    imposta(f, { 2024, 4, 3, 1 });
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    premi(f, "Button4");
    auto* griglia = trova<GridView>(f, "StringGrid1");

    const int x0 = griglia->verticalHeader()->width();
    const int y0 = griglia->horizontalHeader()->height();
    // A pixel near the bottom right of a cell: the text stands at its top left.
    auto pixel = [&](const QImage& img, int col, int row) {
        const int x = col == 0
            ? x0 - 4
            : x0 + griglia->columnViewportPosition(col - 1) + griglia->columnWidth(col - 1) - 4;
        const int y = row == 0
            ? y0 - 4
            : y0 + griglia->rowViewportPosition(row - 1) + griglia->rowHeight(row - 1) - 4;
        return img.pixel(x, y);
    };

    QImage img = griglia->grab().toImage();
    // Day 7 is the first Sunday of 2024; the labels stay as they are.
    for (int row : { 0, 1, 2, 6 }) {
        QVERIFY2(pixel(img, 7, row) == kVerde, qPrintable(QStringLiteral("7,%1").arg(row)));
        QVERIFY2(pixel(img, 0, row) != kVerde, qPrintable(QStringLiteral("0,%1").arg(row)));
    }
    for (int row : { 0, 1 })
        for (int col : { 1, 6, 8 })
            QVERIFY(pixel(img, col, row) != kVerde);

    // Another year takes effect at once, whatever the dates in row 0 say. Cell 1,1 is the
    // current cell and selected: it shows the selection over the green.
    scrivi(f, "Anno", QStringLiteral("2023"));
    img = griglia->grab().toImage();
    for (int row : { 0, 2 })
        QVERIFY(pixel(img, 1, row) == kVerde);
    const QColor selezionata = QColor::fromRgb(pixel(img, 1, 1));
    QVERIFY(selezionata != QColor(kVerde));
    QVERIFY(selezionata.green() > 0 && selezionata != QColor(Qt::white));
    for (int row : { 0, 1 }) {
        QVERIFY(pixel(img, 0, row) != kVerde);
        QVERIFY(pixel(img, 7, row) != kVerde);
    }
}

// Holidays get their own shade in the body and the date header, under the Sundays' green;
// the local days and the option are fields of the conditions, kept by the document.
void TestDomeniche::holidaysShadedAndTheirFields()
{
    TForm1 f;
    imposta(f, { 2024, 4, 3, 1 });
    auto* locali = trova<QLineEdit>(f, "localHolidaysEdit");
    auto* comeDomenica = trova<QCheckBox>(f, "holidaysAsSundaysCheck");
    QVERIFY(!locali->toolTip().isEmpty());
    QCOMPARE(locali->placeholderText(), QStringLiteral("29/06"));
    QVERIFY(!comeDomenica->toolTip().isEmpty());
    QCOMPARE(comeDomenica->text(), QStringLiteral("Festivi come domenica"));
    QVERIFY(!comeDomenica->isChecked());

    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    premi(f, "Button4");
    auto* griglia = trova<GridView>(f, "StringGrid1");
    const int x0 = griglia->verticalHeader()->width();
    const int y0 = griglia->horizontalHeader()->height();
    auto pixel = [&](const QImage& img, int col, int row) {
        const int x = x0 + griglia->columnViewportPosition(col - 1) + griglia->columnWidth(col - 1) - 4;
        const int y = row == 0
            ? y0 - 4
            : y0 + griglia->rowViewportPosition(row - 1) + griglia->rowHeight(row - 1) - 4;
        return QColor::fromRgb(img.pixel(x, y));
    };
    // 2024: 1 and 6 January (a Monday and a Saturday) are holidays, 7 January a Sunday.
    griglia->setCurrentCell(3, 3);
    const QImage img = griglia->grab().toImage();
    for (int row : { 0, 1, 2 }) {
        QCOMPARE(pixel(img, 1, row), kHolidayShade);
        QCOMPARE(pixel(img, 6, row), kHolidayShade);
        QCOMPARE(pixel(img, 7, row), QColor(kVerde));
        QVERIFY(pixel(img, 2, row) != kHolidayShade);
    }
    const GridModel* model = griglia->gridModel();
    QCOMPARE(model->headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString(),
        QStringLiteral("Epifania"));

    scrivi(f, "localHolidaysEdit", QStringLiteral("29/06"));
    comeDomenica->setChecked(true);
    QCOMPARE(model->holidayOf(181), QStringLiteral("Festa locale"));
    QVERIFY(model->holidaysAsSundays());

    // A local day that does not exist is refused when computing, naming the field.
    scrivi(f, "localHolidaysEdit", QStringLiteral("30/02"));
    MessageBox::takeShown();
    premi(f, "Button3");
    const auto shown = MessageBox::takeShown();
    QVERIFY(!shown.isEmpty());
    QVERIFY2(shown.front().text.contains(QStringLiteral("Festivi locali: 30/02")),
        qPrintable(shown.front().text));
}

// With "Festivi come domenica", the Sundays worked count the holidays worked after a
// computation, after "Equilibra" and after a re-plan alike: each rewrites the statistics.
void TestDomeniche::holidaysCountAsSundaysAfterEveryStep()
{
    const int L = 6, T = 3, P = 1;
    TForm1 f;
    imposta(f, { 2026, L, T, P });
    trova<QCheckBox>(f, "holidaysAsSundaysCheck")->setChecked(true);
    const GridModel* model = trova<GridView>(f, "StringGrid1")->gridModel();
    auto verify = [&](const char* step) {
        const GridStore& g = f.gridStore();
        const int H = L + T * P + 3;
        for (int n = 1; n <= L; ++n) {
            int expected = 0;
            for (int d = 1; d <= 365; ++d) {
                const bool festa = QDate(2026, 1, 1).addDays(d - 1).dayOfWeek() == Qt::Sunday
                    || !model->holidayOf(d).isEmpty();
                const int turno = g.cell(d, n).toInt();
                expected += festa && turno >= 1 && turno <= T;
            }
            QVERIFY2(g.cell(4, H + n) == QString::number(expected),
                qPrintable(QStringLiteral("%1, Op%2: %3 against %4")
                               .arg(QLatin1String(step))
                               .arg(n)
                               .arg(g.cell(4, H + n))
                               .arg(expected)));
        }
    };
    premi(f, "Button3");
    verify("Calcola");
    const int steps = f.document().undoStack()->count();
    premi(f, "balanceButton");
    QTRY_COMPARE_WITH_TIMEOUT(f.document().undoStack()->count(), steps + 1, 120000);
    QCOMPARE(f.document().undoStack()->undoText(), QStringLiteral("Equilibra"));
    verify("Equilibra");
    digitaCella(f, 100, 2, QStringLiteral("ferie"));
    f.replanFrom(QDate(2026, 4, 10));
    QTRY_COMPARE_WITH_TIMEOUT(f.document().undoStack()->undoText(), QStringLiteral("Ripianifica"), 60000);
    verify("Ripianifica");
}

QTEST_MAIN(TestDomeniche)
#include "test_domeniche.moc"
