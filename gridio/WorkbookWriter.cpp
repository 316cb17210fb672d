// The workbook writer, built as a module that the program loads on the first export
// (WorkbookModule.h says why). Everything here that touches the spreadsheet and zip
// libraries stays in this file.
#include "WorkbookModule.h"

#include "GridExport.h"
#include "GridStore.h"
#include "SundayColumns.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <unzip.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

constexpr qsizetype kMaxCellChars = kMaxWorkbookCellChars;

// Column widths in characters: wide enough for a date, a label such as "Dom.Lavorate" or
// "Op1000" takes what it needs, and a long typed note does not push the rota off screen.
constexpr int kMinColumnWidth = 11;
constexpr int kMaxColumnWidth = 60;

// The grid's Sunday colour.
constexpr lxw_color_t kSundayGreen = 0x008000;
// A holiday's: the light amber of the grid, under black text.
constexpr lxw_color_t kHolidayAmber = 0xFFDFA8;

QString quoted(const QString& text)
{
    return QStringLiteral("«%1»").arg(text);
}

QString lxwReason(lxw_error code)
{
    QString reason;
    switch (code) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        reason = QStringLiteral("memoria insufficiente");
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
        reason = QStringLiteral("impossibile creare il file");
        break;
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        reason = QStringLiteral("impossibile usare un file temporaneo (disco pieno?)");
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
        reason = QStringLiteral("errore di scrittura del file (disco pieno?)");
        break;
    default:
        // The library's number tells which step failed, should the user ask for help.
        reason = QStringLiteral("errore nella scrittura del foglio di calcolo (codice %1)")
                     .arg(static_cast<int>(code));
        break;
    }
    return reason;
}

std::vector<int> columnWidths(const GridStore& grid)
{
    std::vector<int> widths(static_cast<size_t>(grid.colCount()), kMinColumnWidth);
    for (int c = 0; c < grid.colCount(); ++c) {
        qsizetype longest = 0;
        for (int r = 0; r < grid.rowCount(); ++r)
            longest = std::max(longest, grid.cellLength(c, r)); // never builds a huge text
        widths[static_cast<size_t>(c)] = static_cast<int>(
            std::clamp<qsizetype>(longest + 1, kMinColumnWidth, kMaxColumnWidth));
    }
    return widths;
}

// A whole number the sheet can hold exactly, written as the grid writes numbers: no sign but
// a leading minus, no leading zero, no spaces. Anything else ("007", "+1", "1.5") is text
// that the user meant as written.
bool plainInteger(const QString& text, double* value)
{
    const qsizetype digits = text.startsWith(QLatin1Char('-')) ? text.size() - 1 : text.size();
    if (digits < 1 || digits > 15)
        return false;
    const qsizetype first = text.size() - digits;
    for (qsizetype i = first; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    if (text[first] == QLatin1Char('0') && (digits > 1 || first > 0))
        return false;
    *value = text.toDouble();
    return true;
}

// What a spreadsheet cell cannot hold: NUL ends the C string the library takes (cutting
// the text there, or leaving the cell out), and XML has no place for a lone surrogate or
// the two noncharacters.
bool unholdable(const QString& text, qsizetype i)
{
    const QChar ch = text[i];
    if (ch.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (ch.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    const char16_t u = ch.unicode();
    return u == 0 || u == 0xFFFE || u == 0xFFFF;
}

QByteArray cellUtf8(const QString& text, WorkbookChanges& changes)
{
    QString kept = text;
    if (kept.size() > kMaxCellChars) {
        qsizetype keep = kMaxCellChars;
        if (kept[keep - 1].isHighSurrogate())
            --keep;
        kept.truncate(keep);
        ++changes.cutCells;
    }
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (unholdable(kept, i)) {
            kept[i] = QChar::ReplacementCharacter;
            ++changes.replacedChars;
        }
    }
    return kept.toUtf8();
}

// Name of the root element of an XML part, from its first bytes.
QByteArray rootElement(const QByteArray& head)
{
    qsizetype at = 0;
    for (;;) {
        at = head.indexOf('<', at);
        if (at < 0 || at + 1 >= head.size())
            return {};
        if (head[at + 1] != '?' && head[at + 1] != '!')
            break;
        ++at;
    }
    qsizetype end = at + 1;
    while (end < head.size() && head[end] != ' ' && head[end] != '>' && head[end] != '/'
        && head[end] != '\r' && head[end] != '\n')
        ++end;
    return head.mid(at + 1, end - at - 1);
}

// The library writes its scratch files without checking those writes, so a full disk (or a
// file size limit) can leave a cut sheet inside an archive that it reports as complete.
// Reading the archive back finds that: every part must be whole, with a valid checksum and
// its root element closed, and the sheet must hold every cell that was written.
bool verifyWorkbook(const QByteArray& fileName, qint64 expectedCells, QString* reason)
{
    unzFile zip = unzOpen64(fileName.constData());
    if (!zip) {
        *reason = QStringLiteral("il file scritto non è un archivio completo (disco pieno?)");
        return false;
    }
    static const char kCell[] = "<c r=\"";
    constexpr qsizetype kCellLen = sizeof kCell - 1;
    // Bytes kept of each part's start and end, for its root element.
    constexpr qsizetype kEdge = 1024;
    bool ok = true;
    bool sheetSeen = false;
    std::vector<char> chunk(size_t(1) << 16);
    int rc = unzGoToFirstFile(zip);
    for (; ok && rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512] = {};
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0)
                != UNZ_OK
            || unzOpenCurrentFile(zip) != UNZ_OK) {
            ok = false;
            break;
        }
        const bool isSheet = std::strcmp(name, "xl/worksheets/sheet1.xml") == 0;
        sheetSeen = sheetSeen || isSheet;
        QByteArray head, tail, window;
        qint64 cells = 0;
        int got;
        while ((got = unzReadCurrentFile(zip, chunk.data(), static_cast<unsigned>(chunk.size())))
            > 0) {
            if (head.size() < kEdge)
                head.append(chunk.data(), std::min<qsizetype>(got, kEdge - head.size()));
            tail.append(chunk.data(), got);
            if (tail.size() > 2 * kEdge)
                tail = tail.right(kEdge);
            if (isSheet) {
                // The window starts with the previous chunk's last bytes, too few to hold a
                // whole tag, so a tag cut in two is counted once.
                window.append(chunk.data(), got);
                for (qsizetype at = window.indexOf(kCell); at >= 0;
                     at = window.indexOf(kCell, at + kCellLen))
                    ++cells;
                window = window.right(kCellLen - 1);
            }
        }
        if (unzCloseCurrentFile(zip) != UNZ_OK || got < 0)
            ok = false;
        const QByteArray root = rootElement(head);
        if (std::strstr(name, ".xml") || std::strstr(name, ".rels"))
            ok = ok && !root.isEmpty() && tail.trimmed().endsWith("</" + root + ">");
        if (isSheet)
            ok = ok && cells == expectedCells;
    }
    unzClose(zip);
    if (!ok || rc != UNZ_END_OF_LIST_OF_FILE || !sheetSeen) {
        *reason = QStringLiteral("il file scritto è incompleto (disco pieno?)");
        return false;
    }
    return true;
}

// Strings only, as in the grid's sheet, so that no text turns into a formula.
lxw_error writeExtraSheet(lxw_workbook* workbook, const WorkbookSheet& extra, WorkbookChanges& made)
{
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, extra.name.toUtf8().constData());
    if (!sheet)
        return LXW_ERROR_CREATING_TMPFILE;
    std::vector<qsizetype> longest;
    for (const QStringList& row : extra.rows) {
        longest.resize(std::max<size_t>(longest.size(), static_cast<size_t>(row.size())));
        for (qsizetype c = 0; c < row.size(); ++c)
            longest[static_cast<size_t>(c)]
                = std::max(longest[static_cast<size_t>(c)], row[c].size());
    }
    for (size_t c = 0; c < longest.size() && c <= LXW_COL_MAX; ++c)
        if (lxw_error e
            = worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                std::clamp<qsizetype>(longest[c] + 1, kMinColumnWidth, kMaxColumnWidth), nullptr))
            return e;
    for (size_t r = 0; r < extra.rows.size(); ++r)
        for (qsizetype c = 0; c < extra.rows[r].size() && c < LXW_COL_MAX; ++c)
            if (!extra.rows[r][c].isEmpty())
                if (lxw_error e = worksheet_write_string(sheet, static_cast<lxw_row_t>(r),
                        static_cast<lxw_col_t>(c), cellUtf8(extra.rows[r][c], made).constData(),
                        nullptr))
                    return e;
    return LXW_NO_ERROR;
}

} // namespace

extern "C" Q_DECL_EXPORT WorkbookWriteResult orvantaWriteWorkbook1(const GridStore& grid, int year,
    const QString& path, QString* error, WorkbookChanges* changes, const WorkbookSheet* extra,
    const std::vector<bool>& holidays, bool (*stopRequested)())
{
    static_assert(std::is_same_v<decltype(&orvantaWriteWorkbook1), WorkbookWriterEntry>);
    WorkbookChanges made;
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere la cartella di lavoro %1: %2.")
                         .arg(quoted(path), reason);
        return WorkbookWriteResult::Failed;
    };

    const int cols = grid.colCount();
    const int rows = grid.rowCount();
    if (cols > LXW_COL_MAX || rows > LXW_ROW_MAX)
        return fail(QStringLiteral("la tabella di %1 colonne per %2 righe supera il foglio di "
                                   "calcolo (al massimo %3 colonne e %4 righe)")
                        .arg(cols)
                        .arg(rows)
                        .arg(LXW_COL_MAX)
                        .arg(LXW_ROW_MAX));
    if (extra && extra->rows.size() > LXW_ROW_MAX)
        return fail(QStringLiteral("il foglio %1 ha %2 righe, il massimo è %3")
                        .arg(quoted(extra->name))
                        .arg(extra->rows.size())
                        .arg(LXW_ROW_MAX));

    const std::vector<bool> sunday = sundayColumns(year, cols);
    const std::vector<int> widths = columnWidths(grid);

    const QByteArray fileName = QFile::encodeName(path);
    // The library's scratch files go beside the workbook, so they share its folder's privacy.
    QByteArray scratchDir = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options {};
    // Rows go out to disk as they are written, so a large grid does not sit in memory twice.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratchDir.data();
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook)
        return fail(lxwReason(LXW_ERROR_MEMORY_MALLOC_FAILED));

    // workbook_close frees the workbook, so it runs on every path from here on. It reports
    // a failed write of the archive; the read-back afterwards catches the failed writes of
    // scratch files that it misses.
    lxw_error firstError = LXW_NO_ERROR;
    qint64 cellsWritten = 0;
    // A stop request ends the rows early; the workbook is still closed, which frees it.
    bool stopped = false;
    auto check = [&](lxw_error code) {
        if (code != LXW_NO_ERROR && firstError == LXW_NO_ERROR)
            firstError = code;
        return code == LXW_NO_ERROR;
    };

    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Turni");
    lxw_format* green = workbook_add_format(workbook);
    lxw_format* amber = workbook_add_format(workbook);
    if (!sheet)
        check(LXW_ERROR_CREATING_TMPFILE);
    else if (!green || !amber)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED);
    else {
        format_set_pattern(green, LXW_PATTERN_SOLID);
        format_set_bg_color(green, kSundayGreen);
        format_set_pattern(amber, LXW_PATTERN_SOLID);
        format_set_bg_color(amber, kHolidayAmber);
        // A Sunday stays green when it is a holiday too.
        auto formatOf = [&](int c) -> lxw_format* {
            const auto k = static_cast<size_t>(c);
            if (sunday[k])
                return green;
            return k < holidays.size() && holidays[k] ? amber : nullptr;
        };
        if (grid.fixedRows() > 0 || grid.fixedCols() > 0)
            worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(grid.fixedRows()),
                static_cast<lxw_col_t>(grid.fixedCols()));
        bool ok = true;
        for (int c = 0; ok && c < cols; ++c)
            ok = check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c),
                static_cast<lxw_col_t>(c), widths[static_cast<size_t>(c)], nullptr));
        // Constant-memory mode takes the cells row by row.
        for (int r = 0; ok && r < rows; ++r) {
            if (stopRequested()) {
                stopped = true;
                break;
            }
            for (int c = 0; ok && c < cols; ++c) {
                lxw_format* format = formatOf(c);
                const QString text = grid.cell(c, r);
                if (text.isEmpty()) {
                    if (format) {
                        ok = check(worksheet_write_blank(
                            sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), format));
                        ++cellsWritten;
                    }
                    continue;
                }
                // Plain integers become numbers, so that sums and filters work on shifts and
                // statistics; everything else is a string, so a text such as "=1+1" stays
                // the text the grid shows, never a formula.
                double number = 0;
                if (plainInteger(text, &number))
                    ok = check(worksheet_write_number(sheet, static_cast<lxw_row_t>(r),
                        static_cast<lxw_col_t>(c), number, format));
                else
                    ok = check(worksheet_write_string(sheet, static_cast<lxw_row_t>(r),
                        static_cast<lxw_col_t>(c), cellUtf8(text, made).constData(), format));
                ++cellsWritten;
            }
        }
    }

    if (extra && firstError == LXW_NO_ERROR && !stopped)
        check(writeExtraSheet(workbook, *extra, made));
    check(workbook_close(workbook));
    if (stopped)
        return WorkbookWriteResult::Stopped;
    if (firstError != LXW_NO_ERROR)
        return fail(lxwReason(firstError));
    QString reason;
    if (!verifyWorkbook(fileName, cellsWritten, &reason))
        return fail(reason);
    if (changes)
        *changes = made;
    return WorkbookWriteResult::Written;
}
