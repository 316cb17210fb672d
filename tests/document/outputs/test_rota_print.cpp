/*
 * Prints sample rotas to PDF and checks the result from outside, through the text, page data and
 * pixels that Poppler's tools get out of the file. The tests share one path: a SampleRota gives a
 * grid, RotaView::read turns it into a view, and writeRotaPdf writes that view with its options
 * into a temporary folder that goes away with the test. Page order matters throughout: the months
 * come first, from January to December, and the optional worker pages follow. The last test covers
 * a path that can't be written.
 */
#include "GridModel.h"
#include "Poppler.h"
#include "RotaPrint.h"
#include "SampleRota.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// Looks for the label between white space or the ends of the text, so that Op1 is not found inside
// Op10. The label is escaped because it may hold characters with a meaning in a regular
// expression.
bool hasWord(const QString& text, const QString& word)
{
    return text.contains(QRegularExpression(
        QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(word))));
}

} // namespace

class TestRotaPrint : public QObject {
    Q_OBJECT

private slots:
    void pages_data()
    {
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("perShift");
        QTest::addColumn<bool>("workerPages");

        QTest::newRow("a small team, months only") << 4 << 1 << false;
        QTest::newRow("a small team with a page each") << 4 << 1 << true;
        QTest::newRow("too many rows for one page a month") << 40 << 2 << true;
    }

    // Every month and every worker is on the pages a reader expects, with the footer.
    void pages()
    {
        QFETCH(int, workers);
        QFETCH(int, perShift);
        QFETCH(bool, workerPages);

        SampleRota sample;
        sample.workers = workers;
        sample.perShift = perShift;
        sample.names = { "Mario Rossi", "Anna Bianchi" };
        const GridStore grid = sample.grid();
        RotaView rota;
        QString error;
        QVERIFY2(RotaView::read(grid, 0, &rota, &error), qPrintable(error));
        RotaPrintOptions options;
        options.workerPages = workerPages;
        // A fixed date makes the footer predictable: it must read 05/06/2024, day first.
        options.printedOn = QDate(2024, 6, 5);
        options.isHandEntry = [](int col, int row) { return col == 10 && row == 1; };

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("turni.pdf"));
        int pages = 0;
        QVERIFY2(writeRotaPdf(rota, options, pdf, &pages, &error), qPrintable(error));

        const QString info = poppler(QStringLiteral("pdfinfo"), { pdf });
        QCOMPARE(pdfPageCount(pdf), pages);
        const auto size
            = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts \\(A4\\)"))
                  .match(info);
        QVERIFY2(size.hasMatch() && size.captured(1).toDouble() > size.captured(2).toDouble(),
            qPrintable(info)); // landscape
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Turni 2024\\n"))),
            qPrintable(info));

        // Month pages first, each month on its own pages, every worker and roster row once.
        const QStringList months { "Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno",
            "Luglio", "Agosto", "Settembre", "Ottobre", "Novembre", "Dicembre" };
        const QStringList texts = pdfPageTexts(pdf);
        // Counts pages from 1 and is shared by the month loop and the worker loop below, so after
        // December it stands on the first worker page, if there is one.
        int page = 1;
        for (int m = 0; m < 12; ++m) {
            QStringList rows;
            // Takes pages for as long as they carry this month's title. The first page without it
            // ends the loop before the counter moves, so the next month starts on that same page.
            for (bool first = true; page <= pages; first = false) {
                const QString text = texts.value(page - 1);
                // The key to the roster's short names names the workers again.
                const QString rowsText = text.section(QStringLiteral("Turni del giorno: "), 0, 0);
                const QString title = QStringLiteral("%1 2024").arg(months[m]);
                if (!text.contains(title))
                    break;
                QCOMPARE(text.contains(title + QStringLiteral(" (segue)")), !first);
                QVERIFY2(text.contains(QStringLiteral("Pagina %1 di %2").arg(page).arg(pages)),
                    qPrintable(text));
                QVERIFY(text.contains(QStringLiteral("Stampato il 05/06/2024")));
                // A label is added once per matching row. With 2 places per shift both roster rows
                // are called Turno1, so one page adds that label twice; this is why only the
                // workers are held to a count of exactly one below.
                for (const auto* part : { &rota.workers(), &rota.roster() })
                    for (const RotaView::Row& r : *part)
                        if (hasWord(rowsText, r.label))
                            rows << r.label;
                ++page;
            }
            QVERIFY2(page > 1, qPrintable(months[m]));
            // This also catches a month without pages, since its list stays empty and the count is
            // 0, and a worker repeated on a continuation page, who would count 2.
            for (const RotaView::Row& w : rota.workers())
                QVERIFY2(rows.count(w.label) == 1, qPrintable(months[m] + ' ' + w.label));
            QVERIFY2(
                rows.contains(QStringLiteral("Turno%1").arg(sample.shifts)), qPrintable(months[m]));
        }

        // Then one page per worker, with the days the statistics count.
        const int H = sample.layout().rigaStatistiche();
        // The pages left over, the current one included. With 12 month pages and 4 workers the
        // counter is at 13 of 16, so 16 - 13 + 1 = 4; without worker pages it is at 13 of 12,
        // which gives 0.
        QCOMPARE(pages - page + 1, workerPages ? workers : 0);
        for (int n = 1; workerPages && n <= workers; ++n, ++page) {
            const QString text = texts.value(page - 1);
            QVERIFY2(text.contains(grid.cell(0, n) + QStringLiteral(" \u2013 turni 2024")),
                qPrintable(text));
            // The space after the number keeps a shorter count from matching the start of a longer
            // one, such as 24 in 240.
            QVERIFY2(text.contains(QStringLiteral("Giorni lavorati: %1 ").arg(grid.cell(3, H + n))),
                qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Dicembre")));
        }
    }

    // Roster cells hold short names that stay apart, and the month page gives their key.
    void rosterNamesShortAndDistinct()
    {
        // Six names for seven workers leave the last one as Op7. Plain initials would give both
        // Rossi the same MR, so the first name grows to the letter that differs, MarcR and MartR.
        // Where the first names are equal the surname grows instead, to AdaNer and AdaNes.
        SampleRota sample;
        sample.workers = 7;
        sample.names = { "Marco Rossi", "Martina Rossi", "Anna Bianchi", "Ugo", "Ada Neri",
            "Ada Nesi" };
        const GridStore grid = sample.grid();
        RotaView rota;
        QString error;
        QVERIFY2(RotaView::read(grid, 0, &rota, &error), qPrintable(error));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("turni.pdf"));
        int pages = 0;
        QVERIFY2(writeRotaPdf(rota, {}, pdf, &pages, &error), qPrintable(error));
        // Runs of spaces and line breaks become one space, so a key entry still matches when the
        // layout breaks it across lines.
        const QString january = pdfPageTexts(pdf).value(0).simplified();
        for (const char* key : { "Turni del giorno: MarcR = Marco Rossi", "MartR = Martina Rossi",
                 "AB = Anna Bianchi", "AdaNer = Ada Neri", "AdaNes = Ada Nesi" })
            QVERIFY2(january.contains(QString::fromUtf8(key)), qPrintable(january));
        // One-word labels need no key.
        QVERIFY(!january.contains(QStringLiteral("= Ugo")));
        QVERIFY(!january.contains(QStringLiteral("= Op7")));
    }

    void longTextsShownByTheirStart_data()
    {
        QTest::addColumn<bool>("asName");

        QTest::newRow("a worker's name, in titles, labels and rosters") << true;
        QTest::newRow("a day's mark") << false;
    }

    // Pages hold no more of a long text than the grid shows of it, and they show its start.
    void longTextsShownByTheirStart()
    {
        QFETCH(bool, asName);

        QString text;
        // The alphabet repeats, so a piece cut from the middle begins with another letter than
        // 'a', unless its offset is a multiple of 26, and fails the startsWith check below.
        for (int i = 0; i < 20000; ++i)
            text += QChar(u'a' + i % 26);
        SampleRota sample;
        if (asName)
            sample.names = { text };
        else
            sample.marks = { { { 1, 10 }, text } };
        const GridStore grid = sample.grid();
        RotaView rota;
        QString error;
        QVERIFY2(RotaView::read(grid, 0, &rota, &error), qPrintable(error));
        RotaPrintOptions options;
        options.workerPages = true;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("turni.pdf"));
        int pages = 0;
        QVERIFY2(writeRotaPdf(rota, options, pdf, &pages, &error), qPrintable(error));
        // The long text must not push rows onto extra pages: still one page a month and one per
        // worker.
        QCOMPARE(pages, 12 + sample.workers);

        // Every other text of the pages has shorter runs of small letters.
        const QRegularExpression run(QStringLiteral("[a-z]{30,}"));
        qsizetype longest = 0;
        for (const QString& page : pdfTextsPastEdges(pdf))
            for (const auto& m : run.globalMatch(page)) {
                QVERIFY2(text.startsWith(m.captured()), qPrintable(m.captured().left(60)));
                longest = std::max(longest, m.capturedLength());
            }
        QVERIFY2(longest <= GridModel::kMaxShownChars, qPrintable(QString::number(longest)));
        // Without a lower bound a name missing from the pages would pass, as no run would be found
        // and the longest would stay 0.
        if (asName)
            QVERIFY2(longest >= 30, "the name's start is on no page");
    }

    // Each month page shades its holidays and names them in the legend; a page without one
    // says nothing of them. The worker pages shade them too.
    void holidaysShadedAndNamed()
    {
        SampleRota sample; // 2024
        const GridStore grid = sample.grid();
        RotaView rota;
        QString error;
        QVERIFY2(RotaView::read(grid, 0, &rota, &error), qPrintable(error));
        RotaPrintOptions options;
        options.workerPages = true;
        // Day first, then month: this is the 29 June that the legend calls Festa locale.
        options.localHolidays = { { 29, 6 } };
        options.holidaysAsSundays = true;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("turni.pdf"));
        int pages = 0;
        QVERIFY2(writeRotaPdf(rota, options, pdf, &pages, &error), qPrintable(error));
        QCOMPARE(pages, 12 + sample.workers);

        const QStringList texts = pdfPageTexts(pdf);
        // Indexed by month from 0, with an empty text for a month whose page must not mention
        // holidays. In 2024, 2 June and 8 December are Sundays and are still named, while March
        // stays empty although Easter falls on the 31st.
        const QString legends[12] = { "Festivi: 1 Capodanno, 6 Epifania", "", "",
            "Festivi: 1 Lunedì dell'Angelo, 25 Festa della Liberazione",
            "Festivi: 1 Festa del Lavoro", "Festivi: 2 Festa della Repubblica, 29 Festa locale",
            "", "Festivi: 15 Ferragosto", "", "", "Festivi: 1 Ognissanti",
            "Festivi: 8 Immacolata Concezione, 25 Natale, 26 Santo Stefano" };
        for (int m = 0; m < 12; ++m) {
            const QString text = texts.value(m).simplified();
            // The shortened word covers both Festivi and Festivo.
            if (legends[m].isEmpty())
                QVERIFY2(!text.contains(QStringLiteral("Festiv")), qPrintable(text));
            else
                QVERIFY2(text.contains(legends[m]), qPrintable(QString::number(m + 1) + text));
        }
        // A worker's year: the shade in the legend, holidays counted with the Sundays.
        const QString worker = texts.value(12).simplified();
        QVERIFY2(worker.contains(QStringLiteral("Festivo")), qPrintable(worker));
        QVERIFY2(worker.contains(QStringLiteral("domeniche e festivi lavorati:")),
            qPrintable(worker));

        // The amber is on the page of August and not on February's, which has no holiday.
        auto amberPixels = [&](int page) {
            // The name has no suffix because pdftoppm adds .png itself, and with -singlefile it
            // adds no page number, so the path loaded below is known beforehand.
            const QString png = dir.filePath(QStringLiteral("p%1").arg(page));
            poppler(QStringLiteral("pdftoppm"),
                { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                    QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), QStringLiteral("-singlefile"), pdf, png });
            const QImage image(png + QStringLiteral(".png"));
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    // A small tolerance per channel allows for rounding when the page is rendered.
                    const QColor c = image.pixelColor(x, y);
                    count += std::abs(c.red() - 0xfd) <= 3 && std::abs(c.green() - 0xe6) <= 3
                        && std::abs(c.blue() - 0xbf) <= 3;
                }
            return count;
        };
        // August also shows that the rendering works: an image that failed to load has no pixels
        // and would count 0, just what February expects.
        QVERIFY(amberPixels(8) > 50);
        QCOMPARE(amberPixels(2), 0);
    }

    void unwritablePath()
    {
        const GridStore grid = SampleRota().grid();
        RotaView rota;
        QVERIFY(RotaView::read(grid, 0, &rota, nullptr));
        QTemporaryDir dir;
        // The folder manca is never created, so the file can't be opened for writing.
        const QString pdf = dir.filePath(QStringLiteral("manca/turni.pdf"));
        QString error;
        QVERIFY(!writeRotaPdf(rota, {}, pdf, nullptr, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Impossibile scrivere il PDF «%1»").arg(pdf)),
            qPrintable(error));
        // A failed print must leave nothing behind, neither the missing folder nor part of a file.
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

// Unlike a test of plain data, printing needs fonts, so this main sets up a GUI application.
QTEST_MAIN(TestRotaPrint)
#include "test_rota_print.moc"
