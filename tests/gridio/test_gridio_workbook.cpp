/*
 * Writes grids to xlsx files with writeWorkbook and exportWorkbook, then unzips the result and
 * checks the raw XML with regular expressions, so no spreadsheet is needed. The helpers form a
 * chain: zipEntry reads one archive part, sheetXml picks the first sheet and sheetCell cuts one
 * cell out of it. All tests share one temporary folder, which is also TMPDIR, and one output path
 * that is cleared before each test. Qt Test runs the slots in the order they are declared, which
 * matters for the library loading test and for the one that expects the shared folder to be empty.
 */
#include "GridExport.h"
#include "GridStore.h"
#include "Modules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

namespace {

// One part of the workbook's zip archive, or an empty array when it is missing.
QByteArray zipEntry(const QString& zipPath, const char* name)
{
    unzFile zip = unzOpen(QFile::encodeName(zipPath).constData());
    if (!zip)
        return {};
    QByteArray data;
    // The last argument of 1 asks for a case-sensitive name match.
    if (unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char chunk[8192];
        int got;
        // The read returns the byte count, 0 at the end and a negative value on error, so an error
        // ends the loop with the data read so far.
        while ((got = unzReadCurrentFile(zip, chunk, sizeof chunk)) > 0)
            data.append(chunk, got);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return data;
}

QByteArray sheetXml(const QString& path)
{
    return zipEntry(path, "xl/worksheets/sheet1.xml");
}

// One cell as found in the sheet's XML. The default state stands for a cell that is not there, so
// tests look at `present` where absence would otherwise pass for an empty or plain cell.
struct SheetCell {
    bool present = false;
    QString attributes; // everything after r="..." in the start tag
    QString inner; // between <c ...> and </c>
    QString text() const
    {
        // The dot has to match line breaks too, because a cell's text may contain them.
        static const QRegularExpression t(
            QStringLiteral("<t[^>]*>(.*)</t>"), QRegularExpression::DotMatchesEverythingOption);
        QString s = t.match(inner).captured(1);
        // The ampersand goes last: "&amp;lt;" must become "&lt;", and replacing "&amp;" first
        // would turn it into "<".
        s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        return s;
    }
    bool isInlineString() const { return attributes.contains(QStringLiteral("t=\"inlineStr\"")); }
    bool isFormula() const { return inner.contains(QStringLiteral("<f")); }
    // The attributes begin right after the closing quote of r="...", so the leading space is part
    // of the match and keeps longer attribute names ending in s from counting.
    bool isStyled() const { return attributes.contains(QStringLiteral(" s=\"")); }
    // A numeric cell carries no type attribute. An absent or blank cell also gives true here, so
    // check `present` first.
    bool isNumber() const { return !attributes.contains(QStringLiteral(" t=\"")); }
    QString value() const
    {
        static const QRegularExpression v(QStringLiteral("<v>(.*)</v>"));
        return v.match(inner).captured(1);
    }
};

// Finds a cell by its reference; the closing quote in the pattern keeps "B2" from matching "B20".
// A blank styled cell such as <c r="B3" s="1"/> gives the attributes ` s="1"` and an empty inner
// part. The first group is lazy so that it leaves the slash to "/>"; a greedy one would swallow it
// and run on to the next cell's </c>.
SheetCell sheetCell(const QByteArray& xml, const QString& ref)
{
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"([^>]*?)(?:/>|>(.*?)</c>)").arg(ref),
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(QString::fromUtf8(xml));
    SheetCell cell;
    if (m.hasMatch()) {
        cell.present = true;
        cell.attributes = m.captured(1);
        cell.inner = m.captured(2);
    }
    return cell;
}

// Width of one sheet column (1-based), 0 when none is set.
double columnWidth(const QByteArray& xml, int column)
{
    // Both %1 markers take the same number, so only an entry for that single column matches, not
    // one spanning several.
    const QRegularExpression re(
        QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"([0-9.]+)\"").arg(column));
    return re.match(QString::fromUtf8(xml)).captured(1).toDouble();
}

// Whether a library whose file name starts with `name` is mapped into this process.
bool libraryLoaded(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The slash ties the name to the start of a file name in the mapped path.
    return maps.readAll().contains("/" + name);
}

// The layout's size: 366 columns, so the last one is NB.
GridStore layoutGrid(int rows)
{
    GridStore g;
    g.setColCount(366);
    g.setRowCount(rows);
    return g;
}

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Each later test writes below this folder, so nothing can run if it could not be created.
        QVERIFY(m_tmp.isValid());
        // Exports land in folders under the temporary folder: keep them inside this test's.
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        QCOMPARE(QDir::tempPath(), QDir(m_tmp.path()).canonicalPath());
    }

    // Runs before every test function and every data row, so no check can pass on a workbook left
    // by an earlier one.
    void init()
    {
        m_path = m_tmp.filePath(QStringLiteral("prova.xlsx"));
        QFile::remove(m_path);
    }

    // First, before anything here has written a workbook.
    void writerLoadedOnFirstWrite()
    {
        // A library stays mapped once a write has loaded it, so this holds only while no earlier
        // test has written anything. That is why this slot must stay first.
        for (const char* library : { "libxlsxwriter", "libcrypto" })
            QVERIFY2(!libraryLoaded(library), library);
        QString error;
        QVERIFY2(writeWorkbook(GridStore(), 2025, m_path, &error), qPrintable(error));
        QVERIFY(libraryLoaded("libxlsxwriter"));
    }

    void cellsAsText()
    {
        // Cells are addressed column first, both from 0: (365, 0) is NB1 and (2, 1) is C2.
        GridStore grid = layoutGrid(3);
        grid.setCell(0, 0, "angolo");
        grid.setCell(365, 0, "ultima");
        grid.setCell(1, 1, "=1+1");
        grid.setCell(2, 1, "=SOMMA(A1:A2)");
        grid.setCell(0, 2, "Op1");
        grid.setCell(2, 2, QStringLiteral("è€ & <x> \"q\""));
        grid.setCell(3, 2, "+1");
        grid.setCell(4, 2, "007");
        // Longer than a spreadsheet cell holds: cut to its limit rather than refused.
        grid.setCell(5, 2, QString(40000, 'y'));

        QString error;
        QVERIFY2(writeWorkbook(grid, 2025, m_path, &error), qPrintable(error));
        const QByteArray xml = sheetXml(m_path);
        QVERIFY(!xml.isEmpty());
        // The used range follows the grid's 366 columns and 3 rows.
        QVERIFY(xml.contains("<dimension ref=\"A1:NB3\"/>"));

        const struct {
            const char* ref;
            QString text;
        } expected[] = {
            { "A1", "angolo" },
            { "NB1", "ultima" },
            { "B2", "=1+1" },
            { "C2", "=SOMMA(A1:A2)" },
            { "A3", "Op1" },
            { "C3", QStringLiteral("è€ & <x> \"q\"") },
            { "D3", "+1" },
            { "E3", "007" },
            { "F3", QString(32767, 'y') },
        };
        // Being stored as an inline string is what keeps "=1+1" from being calculated and "007"
        // from losing its zeros.
        for (const auto& e : expected) {
            const SheetCell cell = sheetCell(xml, e.ref);
            QVERIFY2(cell.present, e.ref);
            QVERIFY2(cell.isInlineString(), e.ref);
            QVERIFY2(!cell.isFormula(), e.ref);
            QCOMPARE(cell.text(), e.text);
        }
        QVERIFY(!xml.contains("<f>"));
        // Only the grid's cells: nothing beyond its last row and column.
        QVERIFY(!sheetCell(xml, "NC1").present);
        QVERIFY(!xml.contains("<row r=\"4\""));
        QVERIFY(
            zipEntry(m_path, "xl/workbook.xml").contains("<sheet name=\"Turni\" sheetId=\"1\""));
    }

    // A text becomes a number only if the number would read back as the same text. "007" and "-0"
    // would return as 7 and 0, so they stay text, and 15 digits is the longest number accepted.
    void integersAsNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");

        QTest::newRow("shift") << "2" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("negative") << "-17" << true;
        QTest::newRow("15 digits") << "999999999999999" << true;
        QTest::newRow("16 digits, beyond exact") << "1234567890123456" << false;
        QTest::newRow("leading zero") << "007" << false;
        QTest::newRow("minus zero") << "-0" << false;
        QTest::newRow("plus sign") << "+1" << false;
        QTest::newRow("decimal") << "1.5" << false;
        QTest::newRow("decimal comma") << "1,5" << false;
        QTest::newRow("space") << " 3" << false;
        QTest::newRow("formula") << "=1+1" << false;
        QTest::newRow("minus alone") << "-" << false;
        // QChar::isDigit() accepts this character, so a test for digits built on it would take the
        // text for a number.
        QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0663") << false;
        QTest::newRow("mark") << "ferie" << false;
    }

    // Whole numbers sum and filter in the spreadsheet; any other text stays as typed.
    void integersAsNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);

        GridStore grid;
        grid.setCell(1, 1, text);
        QString error;
        QVERIFY2(writeWorkbook(grid, 2025, m_path, &error), qPrintable(error));
        const SheetCell cell = sheetCell(sheetXml(m_path), "B2");
        QVERIFY(cell.present);
        QVERIFY(!cell.isFormula());
        QCOMPARE(cell.isNumber(), number);
        // A number is kept in <v> and a text in <t>, so the place to compare depends on the
        // expected kind.
        QCOMPARE(number ? cell.value() : cell.text(), text);
    }

    // XML 1.0 cannot hold NUL, unpaired surrogates, U+FFFE or U+FFFF. Each one becomes a single
    // U+FFFD, so the length is kept and the count matches: "ab", NUL, "cd", NUL gives 2.
    void unholdableCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("replaced");

        const QString nul(QChar(0));
        const QString fffd(QChar(QChar::ReplacementCharacter));
        // NUL first once left the cell out, and the read-back blamed a full disk.
        QTest::newRow("NUL first") << nul + "abc" << fffd + "abc" << 1;
        // NUL inside once cut the text there without a word.
        QTest::newRow("NUL inside") << "ab" + nul + "cd" + nul << "ab" + fffd + "cd" + fffd << 2;
        QTest::newRow("NUL alone") << nul << fffd << 1;
        QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + "x" << fffd + "x" << 1;
        QTest::newRow("lone low surrogate") << "x" + QString(QChar(0xDC00)) << "x" + fffd << 1;
        QTest::newRow("noncharacters")
            << QString(QChar(0xFFFF)) + QChar(0xFFFE) << fffd + fffd << 2;
        // These four UTF-8 bytes become two QChars, a high and a low surrogate. Looked at one by
        // one they would seem unholdable; as a pair they must pass untouched.
        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("surrogate pair kept") << pair << pair << 0;
        // Tab and newline are control characters that XML does allow.
        QTest::newRow("tab and newline kept") << "a\tb\nc"
                                              << "a\tb\nc" << 0;
    }

    void unholdableCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QFETCH(int, replaced);

        GridStore grid = layoutGrid(3);
        grid.setCell(2, 1, text);
        // A neighbour in the same row shows that the replacement does not spoil what is written
        // after it.
        grid.setCell(3, 1, "after");
        QString error;
        WorkbookChanges changes;
        QVERIFY2(writeWorkbook(grid, 2025, m_path, &error, &changes), qPrintable(error));
        const QByteArray xml = sheetXml(m_path);
        QCOMPARE(sheetCell(xml, "C2").text(), written);
        QCOMPARE(sheetCell(xml, "D2").text(), QStringLiteral("after"));
        QCOMPARE(changes.replacedChars, replaced);
        // Replacing characters must not be counted as cutting a cell.
        QCOMPARE(changes.cutCells, 0);

        // The window's status line learns of every replacement.
        const WorkbookExport result
            = exportWorkbook(grid, 2025, [](const QString&) { return true; });
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // exportRefusedLeavesNothing expects the shared folder to be empty, so each successful
        // export has to take its own folder away again.
        QVERIFY(QDir(QFileInfo(result.path).absolutePath()).removeRecursively());
        if (replaced == 0)
            QCOMPARE(result.notice, QString());
        else
            QVERIFY2(result.notice.contains(QStringLiteral("%1 caratteri").arg(replaced)),
                qPrintable(result.notice));
    }

    void layout()
    {
        GridStore grid = layoutGrid(4);
        grid.setCell(0, 1, "Op1000");
        grid.setCell(1, 0, "01/01/2025");
        grid.setCell(4, 3, "Dom.Lavorate");
        grid.setCell(6, 3, QString(500, 'x'));

        // The error pointer may be null when the caller does not want the message.
        QVERIFY(writeWorkbook(grid, 2025, m_path, nullptr));
        const QByteArray xml = sheetXml(m_path);
        // The first row and first column stay in view, and scrolling starts at B2.
        QVERIFY(xml.contains("<pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\""));
        QVERIFY(xml.contains("state=\"frozen\""));
        // The limits are one more than the length of the longest text: "Op1000" has 6 characters,
        // so at least 7. columnWidth counts from 1, so grid column 4 is column 5 here.
        QVERIFY(columnWidth(xml, 1) >= 7); // Op1000
        QVERIFY(columnWidth(xml, 2) >= 11); // a date
        QVERIFY(columnWidth(xml, 5) >= 13); // Dom.Lavorate
        QVERIFY(columnWidth(xml, 7) > 11 && columnWidth(xml, 7) < 100); // long text, capped
        // The last column holds no text and still gets the width of a date column.
        QVERIFY(columnWidth(xml, 366) >= 11);
    }

    // Grid column c is day c of the year, with the labels in column 0. In 2023 column 1 (B) is 1
    // January and column 8 (I) the next Sunday, 8 January; in 2024 the first Sunday is 7 January,
    // column 7 (H).
    void sundayShading_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("shaded");
        QTest::addColumn<QStringList>("plain");

        // 1 January 2023 is a Sunday, and so is 31 December 2023 (column 365).
        QTest::newRow("2023") << 2023 << QStringList { "B", "I", "NB" }
                              << QStringList { "A", "C", "H", "NA" };
        // The label column holds no day, though the day before 1 January 2024 was a Sunday.
        QTest::newRow("2024") << 2024 << QStringList { "H", "O" }
                              << QStringList { "A", "B", "G", "I" };
        // QDate knows no year 0, so no column can be a Sunday.
        QTest::newRow("year 0 has no calendar")
            << 0 << QStringList {} << QStringList { "A", "B", "H" };
        QTest::newRow("year 10001 has no calendar")
            << 10001 << QStringList {} << QStringList { "A", "B", "H" };
        // Subtracting even one from this year would overflow an int, so the year must be rejected
        // before any such arithmetic.
        QTest::newRow("most negative year")
            << INT_MIN << QStringList {} << QStringList { "A", "B", "H" };
    }

    void sundayShading()
    {
        QFETCH(int, year);
        QFETCH(QStringList, shaded);
        QFETCH(QStringList, plain);

        GridStore grid = layoutGrid(3);
        // Puts 1 to 12 in turn into sheet row 2. Rows 1 and 3 have no content, so a shaded column
        // needs blank cells written there just to carry the style.
        for (int c = 0; c < 366; ++c)
            grid.setCell(c, 1, QString::number(c % 12 + 1));
        QString error;
        QVERIFY2(writeWorkbook(grid, year, m_path, &error), qPrintable(error));
        const QByteArray xml = sheetXml(m_path);
        // Row 1 holds texts, rows 2 and 3 only empty cells: every row of a Sunday is green.
        for (const QString row : { "1", "2", "3" }) {
            for (const QString& col : shaded)
                QVERIFY2(sheetCell(xml, col + row).isStyled(), qPrintable(col + row));
            for (const QString& col : plain)
                QVERIFY2(!sheetCell(xml, col + row).isStyled(), qPrintable(col + row));
        }
        // With no Sunday to shade, no cell in the whole sheet may refer to a style.
        if (shaded.isEmpty())
            QVERIFY(!xml.contains(" s=\""));
        else
            QVERIFY(
                zipEntry(m_path, "xl/styles.xml")
                    .contains("<patternFill patternType=\"solid\"><fgColor rgb=\"FF008000\"/>"));
    }

    // Holiday columns get their own amber; a holiday on a Sunday stays green.
    void holidayShading()
    {
        GridStore grid = layoutGrid(3);
        for (int c = 0; c < 366; ++c)
            grid.setCell(c, 1, QString::number(c % 12 + 1));
        // 2026: 1 January (B) is a Thursday, 15 August (HT) a Saturday, 1 November (KT) a
        // Sunday; 4 January (E) is a plain Sunday, 2 January (C) a plain Friday.
        std::vector<bool> holidays(366, false);
        // The flags are indexed by grid column, which is the day of the year: 15 August is 212 +
        // 15 = 227 and 1 November is 304 + 1 = 305.
        for (int c : { 1, 227, 305 })
            holidays[static_cast<size_t>(c)] = true;
        QString error;
        QVERIFY2(writeWorkbook(grid, 2026, m_path, &error, nullptr, nullptr, holidays),
            qPrintable(error));
        const QByteArray xml = sheetXml(m_path);
        // The number is an index into styles.xml that the writer hands out, so the test compares
        // indexes with each other instead of expecting fixed ones.
        static const QRegularExpression style(QStringLiteral(" s=\"([0-9]+)\""));
        auto styleOf = [&](const QString& ref) {
            return style.match(sheetCell(xml, ref).attributes).captured(1);
        };
        for (const QString row : { "1", "2", "3" }) {
            const QString amber = styleOf("B" + row);
            const QString green = styleOf("E" + row);
            QVERIFY2(!amber.isEmpty() && !green.isEmpty() && amber != green, qPrintable(row));
            QCOMPARE(styleOf("HT" + row), amber);
            // Column 305 is flagged as a holiday and falls on a Sunday; Sunday wins.
            QCOMPARE(styleOf("KT" + row), green);
            QVERIFY(!sheetCell(xml, "C" + row).isStyled());
        }
        const QByteArray styles = zipEntry(m_path, "xl/styles.xml");
        QVERIFY(styles.contains("<fgColor rgb=\"FFFFDFA8\"/>"));
        QVERIFY(styles.contains("<fgColor rgb=\"FF008000\"/>"));
    }

    void exportAndOpen_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("an application takes it") << true;
        QTest::newRow("no application takes it") << false;
    }

    // The callback stands for the attempt to open the file, and its answer decides the outcome. A
    // refusal is reported as an error, yet the finished workbook stays on disk and the message
    // names it.
    void exportAndOpen()
    {
        QFETCH(bool, answer);
        GridStore grid;
        grid.setCell(0, 0, "A1");

        QStringList asked;
        const WorkbookExport result = exportWorkbook(grid, 2025, [&](const QString& path) {
            asked << path;
            return answer;
        });

        // One entry means the callback ran once, with the same path the result reports.
        QCOMPARE(asked, QStringList { result.path });
        QCOMPARE(result.opened, answer);
        QCOMPARE(result.error.isEmpty(), answer);
        if (!answer)
            QVERIFY2(result.error.contains(result.path), qPrintable(result.error));

        const QFileInfo file(result.path);
        QVERIFY(file.isFile());
        QCOMPARE(file.fileName(), QStringLiteral("Turni.xlsx"));
        const QFileInfo folder(file.absolutePath());
        QCOMPARE(folder.absolutePath(), QDir::tempPath());
        // The User flags describe what the current user may do and are masked out. What is left
        // must be the owner's three rights alone, which is mode 0700.
        QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The library's scratch files are gone; the workbook alone stays for the spreadsheet.
        QCOMPARE(QDir(folder.absoluteFilePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList { "Turni.xlsx" });
        QCOMPARE(sheetCell(sheetXml(result.path), "A1").text(), QStringLiteral("A1"));
        QVERIFY(QDir(folder.absoluteFilePath()).removeRecursively());
    }

    void exportRefusedLeavesNothing()
    {
        GridStore grid;
        // One more than the 16384 columns an xlsx sheet can have.
        grid.setColCount(16385);
        bool asked = false;
        const WorkbookExport result = exportWorkbook(grid, 2025, [&](const QString&) {
            asked = true;
            return true;
        });
        QVERIFY(!asked);
        QVERIFY(result.path.isEmpty());
        QVERIFY(!result.opened);
        QVERIFY2(result.error.contains(QStringLiteral("16385 colonne")), qPrintable(result.error));
        // Not even an empty export folder may remain. This covers the whole shared folder, so it
        // also relies on earlier tests having cleaned up.
        QCOMPARE(
            QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {});
    }

    void writeIntoMissingFolder()
    {
        // The folder "manca" is not created by anyone, so the file cannot be opened for writing.
        // The message has to name the full path.
        const QString path = m_tmp.filePath(QStringLiteral("manca/prova.xlsx"));
        QString error;
        QVERIFY(!writeWorkbook(GridStore(), 2025, path, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
    }

    void failedWriteAtClose()
    {
        GridStore grid;
        grid.setColCount(60);
        grid.setRowCount(400);
        // 24000 different texts keep the compressed archive well above the 8192 byte limit used
        // below. The largest product, 59 * 399 * 7919, is about 186 million and fits an int.
        for (int c = 0; c < 60; ++c)
            for (int r = 0; r < 400; ++r)
                grid.setCell(
                    c, r, QStringLiteral("cella %1 %2 %3").arg(c).arg(r).arg(c * r * 7919));

        // The library writes the archive only when the workbook is closed; a file size limit,
        // set in a child so this process keeps its own, makes that late write fail.
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // By default this signal kills the process at the limit. Ignored, it lets the write
            // fail with an ordinary error that the code can report.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit { 8192, 8192 };
            setrlimit(RLIMIT_FSIZE, &limit);
            QString error;
            const bool written = writeWorkbook(grid, 2025, m_path, &error);
            // _exit skips destructors and exit handlers, so the child does not delete the
            // temporary folder its parent still uses. Code 0 means the write failed and the
            // message named the path.
            _exit(!written && error.contains(m_path) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        // The exit code is meaningful only after a normal exit, so a child ended by a signal fails
        // here too.
        QVERIFY2(
            WIFEXITED(status) && WEXITSTATUS(status) == 0, "the write did not report a failure");

        // Without the limit the same grid is written.
        QVERIFY(writeWorkbook(grid, 2025, m_path, nullptr));
        // Shows that the limit was really smaller than the file, so the child's failure came from
        // it.
        QVERIFY(QFileInfo(m_path).size() > 8192);
    }

    void extraSheet_data()
    {
        QTest::addColumn<bool>("given");
        QTest::newRow("with the extra sheet") << true;
        QTest::newRow("without it") << false;
    }

    void extraSheet()
    {
        QFETCH(bool, given);
        GridStore grid;
        grid.setCell(1, 1, "turno");
        // The rows differ in length on purpose: the third is empty, the fourth has one text, and
        // the fifth starts with an empty text followed by one longer than a cell can hold.
        WorkbookSheet extra { QStringLiteral("Controllo"),
            { { QStringLiteral("Gravità"), QStringLiteral("Descrizione") },
                { QStringLiteral("Problema"), QStringLiteral("=1+1 è <x> & \"q\"") }, {},
                { QStringLiteral("Punteggio") }, { QString(), QString(40000, 'y') } } };

        QString error;
        QVERIFY2(writeWorkbook(grid, 2025, m_path, &error, nullptr, given ? &extra : nullptr),
            qPrintable(error));
        QCOMPARE(sheetCell(sheetXml(m_path), "B2").text(), QStringLiteral("turno"));
        const QByteArray xml = zipEntry(m_path, "xl/worksheets/sheet2.xml");
        // The same line checks both cases: the second sheet is listed exactly when it was given.
        QCOMPARE(
            zipEntry(m_path, "xl/workbook.xml").contains("<sheet name=\"Controllo\" sheetId=\"2\""),
            given);
        // Without the extra sheet its part is not in the archive, and zipEntry returns an empty
        // array.
        if (!given) {
            QVERIFY(xml.isEmpty());
            return;
        }
        const struct {
            const char* ref;
            QString text;
        } expected[] = {
            { "A1", QStringLiteral("Gravità") },
            { "B1", QStringLiteral("Descrizione") },
            { "A2", QStringLiteral("Problema") },
            { "B2", QStringLiteral("=1+1 è <x> & \"q\"") },
            { "A4", QStringLiteral("Punteggio") },
            { "B5", QString(32767, 'y') },
        };
        // Formula-like text and the cut at 32767 characters work as they do for grid cells.
        for (const auto& e : expected) {
            const SheetCell cell = sheetCell(xml, e.ref);
            QVERIFY2(cell.present && cell.isInlineString() && !cell.isFormula(), e.ref);
            QCOMPARE(cell.text(), e.text);
        }
        // Empty texts and the empty row are left out.
        QVERIFY(!xml.contains("<row r=\"3\""));
        // A5 is left out, yet the long text keeps its place in B5 instead of moving left.
        QVERIFY(!sheetCell(xml, "A5").present);
    }

    void extraSheetTooLong()
    {
        WorkbookSheet extra { QStringLiteral("Controllo"), {} };
        // One more than the 1048576 rows a sheet can have. All of them are empty, so it is the
        // number of rows that gets refused, not their content.
        extra.rows.resize(1048577);
        QString error;
        QVERIFY(!writeWorkbook(GridStore(), 2025, m_path, &error, nullptr, &extra));
        QVERIFY2(error.contains(QStringLiteral("«Controllo» ha 1048577 righe")), qPrintable(error));
    }

    // A program installed without its writer says so and leaves nothing behind; the writer
    // is looked for again at the next export.
    void writerMissing()
    {
        QTemporaryDir empty;
        // An empty folder is now the place to look for the writer. In a full run earlier tests
        // have already used the writer, and the write must fail all the same.
        setModuleFolders({ empty.path() });
        // A failing check returns early; the guard still resets the folders, so later writes can
        // find the writer again.
        auto restore = qScopeGuard([] { setModuleFolders({}); });
        GridStore grid;
        grid.setCell(1, 1, QStringLiteral("1"));
        QString error;
        QVERIFY(!writeWorkbook(grid, 2025, m_path, &error));
        QVERIFY2(error.contains(m_path) && error.contains(QStringLiteral("manca il modulo")),
            qPrintable(error));
        QVERIFY(!QFileInfo::exists(m_path));

        // `empty` was created while TMPDIR pointed at the shared folder, so it is listed here too.
        // The test therefore compares before and after instead of expecting nothing.
        const QStringList before
            = QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        bool asked = false;
        const WorkbookExport result = exportWorkbook(grid, 2025, [&](const QString&) {
            asked = true;
            return true;
        });
        QVERIFY(!asked);
        // This flag lets a caller tell a missing writer from other failures without reading the
        // message.
        QVERIFY(result.writerMissing);
        QVERIFY(result.path.isEmpty());
        QVERIFY2(result.error.startsWith(QStringLiteral("Impossibile scrivere la cartella di "
                                                        "lavoro: manca il modulo")),
            qPrintable(result.error));
        QCOMPARE(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

        // Resets the folders before the guard does, to show that the earlier failure was not
        // remembered.
        setModuleFolders({});
        QVERIFY2(writeWorkbook(grid, 2025, m_path, &error), qPrintable(error));
        QCOMPARE(sheetCell(sheetXml(m_path), "B2").value(), QStringLiteral("1"));
    }

private:
    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir m_tmp;
    // Set again by init() before each test and data row.
    QString m_path;
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_gridio_workbook.moc"
