#include "GridFile.h"

#include "Cp1252.h"
#include "GridStore.h"
#include "SafeFile.h"
#include "StopRequest.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Longest run of characters taken as a count; whatever follows on its line is ignored.
constexpr qsizetype kMaxCountChars = 32;

// Read in steps, so a file larger than the bound is refused after reading just past it.
constexpr qint64 kReadChunk = qint64(1) << 20;

// Written in steps, so the whole file never has to be built in memory first.
constexpr size_t kWriteChunk = size_t(1) << 20;

bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

enum class CountStatus { Ok, NotANumber };

// Reads one count at `pos`: blanks, control characters and empty lines are skipped, the
// number stops at the first blank or control character, and the rest of its line is
// ignored. At the end of the data the count is 0. `line` follows the 1-based line number;
// `tokenLine` receives the line the number stands on.
CountStatus readCount(const QByteArray& bytes, qsizetype& pos, int& line, int& value,
    QByteArray& token, int& tokenLine)
{
    const char* d = bytes.constData();
    const qsizetype n = bytes.size();
    while (pos < n && isBlankOrControl(d[pos])) {
        if (d[pos] == '\n')
            ++line;
        ++pos;
    }
    value = 0;
    token.clear();
    tokenLine = line;
    if (pos >= n)
        return CountStatus::Ok;

    const qsizetype start = pos;
    while (pos < n && pos - start < kMaxCountChars && !isBlankOrControl(d[pos]))
        ++pos;
    token = bytes.mid(start, pos - start);
    if (const void* lf = std::memchr(d + pos, '\n', static_cast<size_t>(n - pos))) {
        pos = static_cast<const char*>(lf) - d + 1;
        ++line;
    } else {
        pos = n;
    }

    qsizetype i = 0;
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') {
        negative = token[0] == '-';
        i = 1;
    }
    if (i == token.size())
        return CountStatus::NotANumber;
    // A count beyond 32 bits is no number at all for the file's integer counts, not just
    // a large one.
    qint64 magnitude = 0;
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c < '0' || c > '9')
            return CountStatus::NotANumber;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return CountStatus::NotANumber;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return CountStatus::Ok;
}

QString quoted(const QString& text)
{
    return QStringLiteral("«%1»").arg(text);
}

// The system's text for an error number, as Qt puts it into errorString().
bool saysError(const QString& text, int code)
{
    // Qt spells out a few numbers itself, untranslated, instead of asking strerror.
    if (code == ENOSPC && text == QLatin1String("No space left on device"))
        return true;
    return text == QString::fromLocal8Bit(std::strerror(code)).trimmed();
}

// A full disk and a file size limit stop a save half way; the user must learn which, since
// the cure differs (free space, or a smaller grid), and Qt reports both under vague errors
// ("Errore sconosciuto" once the file is closed). `code` is errno right after the failing
// call, the error string the fallback once Qt has made other calls.
QString spaceReason(const QFileDevice& file, int code)
{
    const QString detail = file.errorString();
    if (code == ENOSPC || code == EDQUOT || saysError(detail, ENOSPC) || saysError(detail, EDQUOT))
        return QStringLiteral("il disco è pieno (o è esaurito lo spazio concesso all'utente)");
    if (code == EFBIG || saysError(detail, EFBIG))
        return QStringLiteral("è stata raggiunta la dimensione massima consentita per un file");
    return {};
}

QString fileErrorReason(const QFileDevice& file, int code = 0)
{
    if (const QString space = spaceReason(file, code); !space.isEmpty())
        return space;
    QString reason;
    switch (file.error()) {
    case QFileDevice::ReadError:
        reason = QStringLiteral("errore di lettura");
        break;
    case QFileDevice::WriteError:
        reason = QStringLiteral("errore di scrittura");
        break;
    case QFileDevice::OpenError:
        reason = QStringLiteral("impossibile aprire il file");
        break;
    case QFileDevice::PermissionsError:
        reason = QStringLiteral("permesso negato");
        break;
    case QFileDevice::ResourceError:
        reason = QStringLiteral("risorse di sistema esaurite");
        break;
    case QFileDevice::RenameError:
        reason = QStringLiteral("impossibile sostituire il file precedente");
        break;
    default:
        reason = QStringLiteral("errore del file");
        break;
    }
    // The system's own words say which call failed and why, and help when asking for help.
    const QString detail = file.errorString();
    if (!detail.isEmpty())
        reason += QStringLiteral(" (%1)").arg(detail);
    return reason;
}

} // namespace

bool parseGridFile(QByteArray bytes, GridFile* out, QString* error)
{
    qsizetype pos = 0;
    int line = 1;
    int counts[2] = { 0, 0 };
    int found = 0;
    const char* const what[2] = { "colonne", "righe" };
    for (int k = 0; k < 2; ++k) {
        QByteArray token;
        int at = 0;
        const CountStatus status = readCount(bytes, pos, line, counts[k], token, at);
        if (!token.isEmpty())
            ++found;
        if (status == CountStatus::NotANumber) {
            if (error)
                *error
                    = QStringLiteral("valore numerico non valido per il numero di %1, riga %2: %3")
                          .arg(QLatin1String(what[k]))
                          .arg(at)
                          .arg(quoted(fromCp1252(std::string_view(
                              token.constData(), static_cast<size_t>(token.size())))));
            return false;
        }
    }

    const qint64 cols = std::max(counts[0], 1);
    const qint64 rows = std::max(counts[1], 1);
    if (cols > kGridFileMaxCols || rows > kGridFileMaxRows || cols * rows > kGridFileMaxCells) {
        if (error)
            *error = QStringLiteral("la tabella annunciata dal file (colonne: %1, righe: %2) "
                                    "supera il limite di %3 colonne, %4 righe e %5 celle")
                         .arg(cols)
                         .arg(rows)
                         .arg(kGridFileMaxCols)
                         .arg(kGridFileMaxRows)
                         .arg(kGridFileMaxCells);
        return false;
    }

    qint64 lines = 0;
    const char* d = bytes.constData();
    for (qsizetype p = pos; p < bytes.size();) {
        const void* lf = std::memchr(d + p, '\n', static_cast<size_t>(bytes.size() - p));
        ++lines;
        if ((lines & 0xfffff) == 0)
            throwIfStopRequested();
        if (!lf)
            break;
        p = static_cast<const char*>(lf) - d + 1;
    }

    out->colCount = counts[0];
    out->rowCount = counts[1];
    out->cellsStart = pos;
    out->countsFound = found;
    out->cellLines = lines;
    out->bytes = std::move(bytes);
    return true;
}

QString gridFileDefect(const GridFile& file)
{
    if (file.countsFound == 0)
        return QStringLiteral("il file è vuoto: non contiene né il numero di colonne né il "
                              "numero di righe");
    if (file.colCount < 1 || file.rowCount < 1 || file.countsFound < 2)
        return QStringLiteral("il file annuncia %1 colonne e %2 righe: una tabella ne ha "
                              "almeno una")
            .arg(file.colCount)
            .arg(file.rowCount);
    const qint64 expected = qint64(file.colCount) * file.rowCount;
    if (file.cellLines < expected)
        return QStringLiteral("il file annuncia %1 colonne per %2 righe (%3 celle) ma ne "
                              "contiene %4: mancano %5 celle, forse il salvataggio si è "
                              "interrotto")
            .arg(file.colCount)
            .arg(file.rowCount)
            .arg(expected)
            .arg(file.cellLines)
            .arg(expected - file.cellLines);
    return {};
}

namespace {

enum class BoundedRead { Read, Missing, Failed };

BoundedRead readBoundedFile(const QString& path, QByteArray* out, QString* reason)
{
    auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return BoundedRead::Failed;
    };
    QFile file;
    QString why;
    switch (openRegularFile(path, file, &why)) {
    case OpenResult::Opened:
        break;
    case OpenResult::Missing:
        return BoundedRead::Missing;
    case OpenResult::Refused:
        return fail(why);
    }
    if (file.size() > kGridFileMaxBytes)
        return fail(QStringLiteral("il file è troppo grande (%1 byte, al massimo %2)")
                        .arg(file.size())
                        .arg(kGridFileMaxBytes));

    // Read in steps, so a file that grows while it is read is refused just past the bound.
    QByteArray bytes;
    bytes.reserve(file.size());
    for (;;) {
        const qsizetype old = bytes.size();
        const qint64 room = kGridFileMaxBytes + 1 - old;
        if (room <= 0)
            return fail(
                QStringLiteral("il file è troppo grande (più di %1 byte)").arg(kGridFileMaxBytes));
        const qint64 step = std::min(room, kReadChunk);
        throwIfStopRequested();
        bytes.resize(old + step);
        const qint64 got = file.read(bytes.data() + old, step);
        if (got < 0)
            return fail(fileErrorReason(file));
        bytes.resize(old + got);
        if (got == 0)
            break;
    }
    *out = std::move(bytes);
    return BoundedRead::Read;
}

} // namespace

QString loadRefusal(const QString& path, const QString& kind, const QString& reason)
{
    return QStringLiteral("Impossibile caricare %1 %2: %3. La tabella non è stata modificata.")
        .arg(kind, quoted(path), reason);
}

bool readFileToLoad(const QString& path, const QString& kind, QByteArray* bytes, QString* error)
{
    QString reason;
    switch (readBoundedFile(path, bytes, &reason)) {
    case BoundedRead::Read:
        return true;
    case BoundedRead::Missing:
        if (error)
            *error = QStringLiteral("File non trovato: %1").arg(path);
        return false;
    case BoundedRead::Failed:
        break;
    }
    if (error)
        *error = loadRefusal(path, kind, reason);
    return false;
}

bool readGridFile(const QString& path, GridFile* out, QString* error)
{
    const QString kind = QStringLiteral("il file");
    QByteArray bytes;
    if (!readFileToLoad(path, kind, &bytes, error))
        return false;
    QString reason;
    if (!parseGridFile(std::move(bytes), out, &reason)) {
        if (error)
            *error = loadRefusal(path, kind, reason);
        return false;
    }
    return true;
}

void applyGridFile(const GridFile& file, GridStore& grid)
{
    grid.clearAll();
    grid.setColCount(file.colCount);
    grid.setRowCount(file.rowCount);
    const int cols = grid.colCount();
    const int rows = grid.rowCount();

    const char* d = file.bytes.constData();
    const qsizetype n = file.bytes.size();
    qsizetype pos = file.cellsStart;
    std::vector<std::string_view> lines(static_cast<size_t>(rows));
    std::string withoutCr;
    QString text;
    for (int c = 0; c < cols && pos < n; ++c) {
        throwIfStopRequested();
        // A column's lines are found first, so the store sizes the column once instead of
        // growing it cell by cell.
        size_t bytes = 0;
        int used = 0;
        for (size_t r = 0; r < lines.size(); ++r) {
            if (pos >= n) {
                lines[r] = {};
                continue;
            }
            const auto* lf = static_cast<const char*>(
                std::memchr(d + pos, '\n', static_cast<size_t>(n - pos)));
            const qsizetype end = lf ? lf - d : n;
            std::string_view line(d + pos, static_cast<size_t>(end - pos));
            pos = lf ? end + 1 : n;
            // The CR of a CR LF ends the line; any other CR is dropped from the text.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            lines[r] = line;
            bytes += line.size();
            if (!line.empty())
                used = static_cast<int>(r) + 1;
        }
        grid.reserveColumn(c, used, bytes);
        for (int r = 0; r < used; ++r) {
            std::string_view line = lines[static_cast<size_t>(r)];
            if (line.find('\r') != std::string_view::npos) {
                withoutCr.clear();
                for (char ch : line)
                    if (ch != '\r')
                        withoutCr.push_back(ch);
                line = withoutCr;
            }
            // Most lines are their own Latin-1 text, which the store keeps byte for byte.
            if (cp1252IsLatin1(line)) {
                grid.setCellLatin1(c, r, line);
                continue;
            }
            fromCp1252(line, text);
            grid.setCell(c, r, text);
        }
    }
    grid.restoreFixed();
}

bool loadGridFile(const QString& path, GridStore& grid, QString* error)
{
    GridFile file;
    if (!readGridFile(path, &file, error))
        return false;
    applyGridFile(file, grid);
    return true;
}

bool writeGridFile(const GridStore& grid, QIODevice& out, QString* error)
{
    // Grown as needed rather than reserved: most grids are far smaller than one chunk.
    std::string buffer;
    auto flush = [&] {
        if (out.write(buffer.data(), static_cast<qint64>(buffer.size()))
            != static_cast<qint64>(buffer.size())) {
            if (error)
                *error = out.errorString();
            return false;
        }
        buffer.clear();
        return true;
    };

    const int cols = grid.colCount();
    const int rows = grid.rowCount();
    buffer += std::to_string(cols);
    buffer += "\r\n";
    buffer += std::to_string(rows);
    buffer += "\r\n";
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            // Most cells are kept as Latin-1 and go out without a QString of their own.
            std::string_view latin1;
            const size_t at = buffer.size();
            if (grid.latin1Cell(c, r, latin1)) {
                appendCp1252OfLatin1(latin1, buffer);
            } else {
                buffer += toCp1252(grid.cell(c, r));
            }
            // A line break inside a cell would move every later cell of the file by a
            // line. A TAB stays: the file is read a line per cell.
            for (size_t i = at; i < buffer.size(); ++i)
                if (buffer[i] == '\r' || buffer[i] == '\n')
                    buffer[i] = ' ';
            buffer += "\r\n";
            if (buffer.size() >= kWriteChunk) {
                throwIfStopRequested();
                if (!flush())
                    return false;
            }
        }
    }
    return flush();
}

bool saveWholeFile(
    const QString& path, const std::function<bool(QIODevice&)>& write, QString* reason)
{
    auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    QSaveFile file(path);
    // Unbuffered: callers write in large chunks already, and a failed write then fails in
    // `write`, where errno still tells why.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(fileErrorReason(file, errno));
    errno = 0;
    if (!write(file)) {
        const QString why = fileErrorReason(file, errno);
        file.cancelWriting();
        return fail(why);
    }
    // The last moment a stop can keep the old file: once committed, the save has happened.
    throwIfStopRequested();
    errno = 0;
    if (!file.commit())
        return fail(fileErrorReason(file, errno));
    return true;
}

bool saveGridFile(const GridStore& grid, const QString& path, QString* error)
{
    QString reason;
    if (saveWholeFile(
            path,
            [&](QIODevice& out) {
                QString ignored;
                return writeGridFile(grid, out, &ignored);
            },
            &reason))
        return true;
    if (error)
        *error = QStringLiteral("Impossibile salvare il file %1: %2. L'eventuale file "
                                "precedente è intatto, non è stato modificato.")
                     .arg(quoted(path), reason);
    return false;
}

QString charactersOutsideCp1252(const GridStore& g)
{
    QHash<char16_t, bool> entra;
    std::set<char16_t> persi;
    for (int c = 0; c < g.colCount(); ++c) {
        throwIfStopRequested();
        for (int r = 0; r < g.rowCount(); ++r)
            for (QChar ch : g.cell(c, r)) {
                const char16_t u = ch.unicode();
                if (u < 0x80)
                    continue;
                auto it = entra.find(u);
                if (it == entra.end())
                    it = entra.insert(u, fromCp1252(toCp1252(QString(ch))) == QString(ch));
                if (!*it)
                    persi.insert(u);
            }
    }
    QStringList elenco;
    for (char16_t u : persi) {
        if (elenco.size() == 20) {
            elenco << QStringLiteral("…");
            break;
        }
        // Half of a character beyond the basic plane shows as the replacement mark.
        const QChar ch(u);
        elenco << (ch.isSurrogate() ? QString(QChar::ReplacementCharacter) : QString(ch));
    }
    return elenco.join(QLatin1Char(' '));
}

std::vector<std::pair<int, int>> cellsWithLineBreaks(const GridStore& g, qint64* count)
{
    std::vector<std::pair<int, int>> cells;
    qint64 found = 0;
    for (int c = 0; c < g.colCount(); ++c) {
        throwIfStopRequested();
        for (int r = 0; r < g.rowCount(); ++r) {
            const QString text = g.cell(c, r);
            if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
                continue;
            if (cells.size() < kLineBreakCellsNamed)
                cells.emplace_back(c, r);
            ++found;
        }
    }
    if (count)
        *count = found;
    return cells;
}
