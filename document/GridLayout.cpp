#include "GridLayout.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <charconv>
#include <set>
#include <string>
#include <string_view>

#include "Conditions.h"
#include "Cp1252.h"
#include "GridStore.h"
#include "StopRequest.h"
#include "SundayColumns.h"
#include "TTurniUnit.h"

namespace {

const char* const kMesi[12] = { "Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno",
    "Luglio", "Agosto", "Settemb.", "Ottobre", "Novembre", "Dicembre" };

// Columns of the statistics block.
constexpr int kColNoTurno = 1;
constexpr int kColTurnoPref = 2;
constexpr int kColGiorniLav = 3;
constexpr int kColDomeniche = 4;
constexpr int kColPrimoMese = 6;
constexpr int kColPrimoTurno = 19;

QString etichetta(const char* parola, int64_t numero)
{
    return QLatin1String(parola) + QString::number(numero);
}

bool eIntestazioneStatistiche(const GridStore& g, int riga)
{
    return g.cell(kColNoTurno, riga) == QLatin1String("NoTurno")
        && g.cell(kColTurnoPref, riga) == QLatin1String("TurnoPref")
        && g.cell(kColGiorniLav, riga) == QLatin1String("GiorniLav")
        && g.cell(kColDomeniche, riga) == QLatin1String("Dom.Lavorate");
}

// The number the planner reads in a cell: plain decimal digits with an optional leading
// minus, within 32 bits.
bool numeroDellaCella(const QString& testo, int64_t& valore)
{
    const qsizetype n = testo.size();
    qsizetype i = n > 0 && testo[0] == QLatin1Char('-') ? 1 : 0;
    if (i == n)
        return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        const char16_t c = testo[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (testo[0] == QLatin1Char('-'))
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    valore = v;
    return true;
}

// A whole number as the decimal text QString::number writes, straight into the store.
void scriviNumero(GridStore& g, int col, int row, int64_t numero)
{
    char testo[24];
    const auto fine = std::to_chars(testo, testo + sizeof testo, numero).ptr;
    g.setCellLatin1(col, row, std::string_view(testo, static_cast<size_t>(fine - testo)));
}

} // namespace

int32_t shiftOfCell(const QString& testo, int32_t turni)
{
    int64_t v = 0;
    if (!numeroDellaCella(testo, v) || v < 1 || v > turni)
        return 0;
    return static_cast<int32_t>(v);
}

// shiftOfCell of a stored cell, read in place when the store keeps it as Latin-1: the rota's
// rows are read whole after every computation, and a QString per cell was most of the cost.
int32_t shiftOfStoredCell(const GridStore& g, int col, int row, int32_t turni)
{
    std::string_view t;
    if (!g.latin1Cell(col, row, t))
        return shiftOfCell(g.cell(col, row), turni);
    const size_t n = t.size();
    size_t i = n > 0 && t[0] == '-' ? 1 : 0;
    if (i == n)
        return 0;
    int64_t v = 0;
    for (; i < n; ++i) {
        const char c = t[i];
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + (c - '0');
        if (v > int64_t(INT32_MAX) + 1)
            return 0;
    }
    if (t[0] == '-')
        v = -v;
    return v < 1 || v > turni ? 0 : static_cast<int32_t>(v);
}

QString dayDateText(int32_t anno, int32_t giorno, const QLocale& locale)
{
    return locale.toString(QDate(anno, 1, 1).addDays(giorno - 1), QLocale::ShortFormat);
}

FoundLayout findGridLayout(const GridStore& g)
{
    FoundLayout f;
    // The statistics block is the last of a layout: the lowest header row is the real one,
    // whatever a user may have typed above it.
    for (int r = g.rowCount() - 1; r >= 1; --r) {
        if (eIntestazioneStatistiche(g, r)) {
            f.statisticsRow = r;
            break;
        }
    }
    if (f.statisticsRow < 0) {
        // No layout of this program: every row below the dates may hold worker entries.
        f.workers = std::max(g.rowCount() - 1, 0);
        return f;
    }
    const int H = f.statisticsRow;
    // The header row stands at L + S + 3, so the layout had at most H - 3 workers, and one
    // statistics row per worker below the header.
    f.workers = std::clamp(g.rowCount() - 1 - H, 0, std::max(H - 3, 0));
    while (f.shifts < kMaxShifts
        && g.cell(kColPrimoTurno + f.shifts, H) == etichetta("Turno", f.shifts + 1))
        ++f.shifts;
    const int32_t S = H - f.workers - 3;
    if (f.workers >= 1 && f.shifts >= 1 && S > 0 && S % f.shifts == 0)
        f.perShift = S / f.shifts;
    return f;
}

PreviousGrid readPreviousGrid(const GridStore& g)
{
    const FoundLayout f = findGridLayout(g);
    PreviousGrid p;
    p.rigaStatistiche = f.statisticsRow;
    p.lavoratori = f.workers;
    p.turni = f.shifts;
    if (p.rigaStatistiche < 0)
        return p;
    p.noTurno.reserve(p.lavoratori);
    p.turnoPref.reserve(p.lavoratori);
    for (int32_t n = 1; n <= p.lavoratori; ++n) {
        p.noTurno.push_back(g.cell(kColNoTurno, p.rigaStatistiche + n));
        p.turnoPref.push_back(g.cell(kColTurnoPref, p.rigaStatistiche + n));
    }
    return p;
}

std::optional<GridLayout> layoutOfGrid(const GridStore& g, int32_t anno)
{
    const FoundLayout f = findGridLayout(g);
    if (!f.rosterAddsUp())
        return std::nullopt;
    return GridLayout { anno, f.workers, f.shifts, f.perShift, std::max(g.colCount() - 1, 0) };
}

std::vector<QString> namesFromText(const QString& testo)
{
    std::vector<QString> nomi;
    for (const QString& riga : testo.split(QLatin1Char('\n')))
        nomi.push_back(boundedName(riga.trimmed()).trimmed());
    while (!nomi.empty() && nomi.back().isEmpty())
        nomi.pop_back();
    return nomi;
}

QString textFromNames(const std::vector<QString>& nomi)
{
    QStringList righe;
    for (const QString& n : nomi)
        righe << n;
    while (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    return righe.join(QLatin1Char('\n'));
}

QString oneLineName(const QString& name)
{
    const auto breaksLine = [](QChar ch) {
        return (ch.category() == QChar::Other_Control && ch != QLatin1Char('\t'))
            || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator;
    };
    if (std::none_of(name.begin(), name.end(), breaksLine))
        return name;
    QString line = name;
    for (QChar& ch : line)
        if (breaksLine(ch))
            ch = QLatin1Char(' ');
    return line;
}

QString boundedName(const QString& name, bool* cut)
{
    QString line = oneLineName(name);
    const bool tooLong = line.size() > kMaxNameChars;
    if (cut)
        *cut = tooLong;
    if (!tooLong)
        return line;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    graphemes.setPosition(kMaxNameChars);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    line.truncate(std::max<qsizetype>(graphemes.position(), 0));
    return line;
}

QString workerLabel(int32_t n, const std::vector<QString>& nomi)
{
    if (n >= 1 && n <= static_cast<int32_t>(nomi.size()) && !nomi[n - 1].isEmpty())
        return nomi[n - 1];
    return etichetta("Op", n);
}

std::vector<QString> namesFromGrid(const GridStore& g, int32_t lavoratori)
{
    std::vector<QString> nomi;
    for (int32_t n = 1; n <= lavoratori; ++n) {
        const QString& testo = g.cell(0, n);
        nomi.push_back(testo == etichetta("Op", n) ? QString() : testo.trimmed());
    }
    while (!nomi.empty() && nomi.back().isEmpty())
        nomi.pop_back();
    return nomi;
}

void writeNames(GridStore& g, const GridLayout& l, const std::vector<QString>& nomi)
{
    for (int32_t n = 1; n <= l.lavoratori; ++n) {
        const QString nome = workerLabel(n, nomi);
        g.setCell(0, n, nome);
        g.setCell(0, l.rigaStatistiche() + n, nome);
    }
    writeRosters(g, l, nomi);
}

std::vector<std::pair<int, int>> handEntriesOfTextFile(
    const GridStore& g, int32_t lavoratori, int32_t turni)
{
    std::vector<std::pair<int, int>> celle;
    for (int32_t n = 1; n <= lavoratori; ++n)
        for (int d = 1; d < g.colCount(); ++d) {
            const QString& testo = g.cell(d, n);
            if (!testo.isEmpty() && shiftOfCell(testo, turni) == 0)
                celle.emplace_back(d, n);
        }
    return celle;
}

void layOutGrid(GridStore& g, const GridLayout& l, const PreviousGrid& prima, const QLocale& locale,
    const std::vector<QString>& nomi)
{
    g.clearAll();
    g.setRowCount(l.righe());
    g.setColCount(l.colonne());

    for (int32_t d = 1; d <= l.giorni; ++d)
        g.setCell(d, 0, dayDateText(l.anno, d, locale));
    for (int32_t n = 1; n <= l.lavoratori; ++n)
        g.setCell(0, n, workerLabel(n, nomi));
    // Roster rows come in blocks of P per shift, so each label repeats P times.
    for (int32_t e = 1; e <= l.righeTurni(); ++e)
        g.setCell(
            0, l.primaRigaTurni() + e - 1, etichetta("Turno", (e + l.perTurno - 1) / l.perTurno));

    const int32_t H = l.rigaStatistiche();
    g.setCell(kColNoTurno, H, QStringLiteral("NoTurno"));
    g.setCell(kColTurnoPref, H, QStringLiteral("TurnoPref"));
    g.setCell(kColGiorniLav, H, QStringLiteral("GiorniLav"));
    g.setCell(kColDomeniche, H, QStringLiteral("Dom.Lavorate"));
    for (int m = 0; m < 12; ++m)
        g.setCell(kColPrimoMese + m, H, QLatin1String(kMesi[m]));
    for (int32_t k = 1; k <= l.turni; ++k)
        g.setCell(kColPrimoTurno + k - 1, H, etichetta("Turno", k));

    const std::string_view zero = "0";
    const auto portate = static_cast<int32_t>(prima.noTurno.size());
    for (int32_t n = 1; n <= l.lavoratori; ++n) {
        const int32_t riga = H + n;
        g.setCell(0, riga, workerLabel(n, nomi));
        if (n <= portate) {
            g.setCell(kColNoTurno, riga, prima.noTurno[n - 1]);
            g.setCell(kColTurnoPref, riga, prima.turnoPref[n - 1]);
        }
        g.setCellLatin1(kColGiorniLav, riga, zero);
        g.setCellLatin1(kColDomeniche, riga, zero);
        for (int m = 0; m < 12; ++m)
            g.setCellLatin1(kColPrimoMese + m, riga, zero);
        for (int32_t k = 0; k < l.turni; ++k)
            g.setCellLatin1(kColPrimoTurno + k, riga, zero);
    }
}

void copyIntoPlanner(const GridStore& g, const PreviousGrid& prima, const GridLayout& l,
    TTurni& turni, const std::function<bool(int col, int row)>& tieni)
{
    std::string testo;
    for (int32_t n = 1; n <= l.lavoratori; ++n) {
        const bool haRiga = n <= prima.lavoratori;
        for (int32_t d = 1; d <= l.giorni; ++d) {
            std::string_view latin1;
            if (!haRiga || (tieni && !tieni(d, n))) {
                latin1 = {};
            } else if (g.latin1Cell(d, n, latin1)) {
                testo.clear();
                appendCp1252OfLatin1(latin1, testo);
                latin1 = testo;
            } else {
                testo = toCp1252(g.cell(d, n));
                latin1 = testo;
            }
            // Most days of a new plan are free in the grid and in the planner alike: writing
            // an empty cell over an empty one changes nothing.
            if (latin1.empty() && turni.GetRisultato(n, d).empty())
                continue;
            turni.SetRisultato(n, d, latin1);
        }
    }
    // An empty cell or any text that is no number is "none": shifts start at 1.
    auto valore = [](const std::vector<QString>& colonna, int32_t n) -> int32_t {
        int64_t v = 0;
        if (n > static_cast<int32_t>(colonna.size()) || !numeroDellaCella(colonna[n - 1], v))
            return 0;
        return static_cast<int32_t>(v);
    };
    for (int32_t n = 1; n <= l.lavoratori; ++n)
        turni.SetNoTurno(n, valore(prima.noTurno, n));
    for (int32_t n = 1; n <= l.lavoratori; ++n)
        turni.SetTurnoPref(n, valore(prima.turnoPref, n));
}

void writeResult(GridStore& g, const GridLayout& l, const TTurni& turni,
    const std::vector<QString>& nomi, const std::vector<int32_t>& asSundays)
{
    // Column by column, as the store keeps its cells; shift numbers are ASCII, which the
    // store takes as they are.
    std::string testo;
    for (int32_t d = 1; d <= l.giorni; ++d) {
        g.reserveColumn(d, l.righe(), size_t(2) * size_t(l.lavoratori + l.righeTurni()) + 16);
        for (int32_t n = 1; n <= l.lavoratori; ++n) {
            testo = turni.GetRisultato(n, d);
            if (cp1252IsLatin1(testo))
                g.setCellLatin1(d, n, testo);
            else
                g.setCell(d, n, fromCp1252(testo));
        }
    }
    writeRosters(g, l, nomi);
    writeStatistics(g, l, asSundays);
}

void writeRosters(GridStore& g, const GridLayout& l, const std::vector<QString>& nomi)
{
    const int32_t S = l.righeTurni();
    for (int32_t d = 1; d <= l.giorni; ++d)
        for (int32_t e = 0; e < S; ++e)
            g.setCellLatin1(d, l.primaRigaTurni() + e, {});
    if (S == 0)
        return;
    std::vector<int32_t> quanti(static_cast<size_t>(l.turni));
    // A roster shows the worker's name where the worker has one, the number otherwise; a
    // label that fits Latin-1 (every number does) goes into the store without a QString.
    std::vector<QString> etichettaRoster;
    std::vector<std::string> etichettaLatin1;
    std::vector<bool> latin1;
    etichettaRoster.reserve(static_cast<size_t>(l.lavoratori));
    for (int32_t n = 1; n <= l.lavoratori; ++n) {
        QString e = n <= static_cast<int32_t>(nomi.size()) && !nomi[n - 1].isEmpty()
            ? nomi[n - 1]
            : QString::number(n);
        const bool fits
            = std::all_of(e.cbegin(), e.cend(), [](QChar ch) { return ch.unicode() <= 0xFF; });
        latin1.push_back(fits);
        etichettaLatin1.push_back(fits ? e.toLatin1().toStdString() : std::string());
        etichettaRoster.push_back(std::move(e));
    }
    for (int32_t d = 1; d <= l.giorni; ++d) {
        std::fill(quanti.begin(), quanti.end(), 0);
        for (int32_t n = 1; n <= l.lavoratori; ++n) {
            const int32_t k = shiftOfStoredCell(g, d, n, l.turni);
            if (k == 0 || quanti[k - 1] >= l.perTurno)
                continue;
            const int riga = l.primaRigaTurni() + l.perTurno * (k - 1) + quanti[k - 1];
            if (latin1[n - 1])
                g.setCellLatin1(d, riga, etichettaLatin1[n - 1]);
            else
                g.setCell(d, riga, etichettaRoster[n - 1]);
            ++quanti[k - 1];
        }
    }
}

void writeStatistics(GridStore& g, const GridLayout& l, const std::vector<int32_t>& asSundays)
{
    std::vector<bool> domenica = sundayColumns(l.anno, l.giorni + 1);
    for (int32_t d : asSundays)
        if (d >= 1 && d <= l.giorni)
            domenica[static_cast<size_t>(d)] = true;
    std::vector<int> mese(static_cast<size_t>(l.giorni) + 1, 0);
    const QDate primo(l.anno, 1, 1);
    for (int32_t d = 1; d <= l.giorni; ++d)
        mese[d] = primo.addDays(d - 1).month();

    const int32_t H = l.rigaStatistiche();
    std::vector<int32_t> perTurno(static_cast<size_t>(l.turni));
    for (int32_t n = 1; n <= l.lavoratori; ++n) {
        int32_t lavorati = 0, domeniche = 0;
        int32_t perMese[12] = {};
        std::fill(perTurno.begin(), perTurno.end(), 0);
        for (int32_t d = 1; d <= l.giorni; ++d) {
            const int32_t k = shiftOfStoredCell(g, d, n, l.turni);
            if (k == 0)
                continue;
            ++lavorati;
            domeniche += domenica[d];
            ++perMese[mese[d] - 1];
            ++perTurno[k - 1];
        }
        const int32_t riga = H + n;
        scriviNumero(g, kColGiorniLav, riga, lavorati);
        scriviNumero(g, kColDomeniche, riga, domeniche);
        for (int m = 0; m < 12; ++m)
            scriviNumero(g, kColPrimoMese + m, riga, perMese[m]);
        for (int32_t k = 0; k < l.turni; ++k)
            scriviNumero(g, kColPrimoTurno + k, riga, perTurno[k]);
    }
}

int yearOfDate(const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty() || t.size() > 40)
        return 0;
    struct Formato {
        QString formato;
        bool dueCifre;
    };
    static const QLocale c = QLocale::c();
    static const Formato formati[] = {
        { QStringLiteral("yyyy-MM-dd"), false },
        { QStringLiteral("d/M/yyyy"), false },
        { QStringLiteral("d/M/yy"), true },
        { QStringLiteral("d.M.yyyy"), false },
        { QStringLiteral("d.M.yy"), true },
        { QStringLiteral("d-M-yyyy"), false },
        { QStringLiteral("d-M-yy"), true },
        { QStringLiteral("M/d/yyyy"), false },
        { QStringLiteral("M/d/yy"), true },
        { QStringLiteral("yyyy/M/d"), false },
        { QStringLiteral("d MMM yyyy"), false },
    };
    for (const Formato& f : formati) {
        const QDate data = c.toDate(t, f.formato);
        if (!data.isValid())
            continue;
        int anno = data.year();
        if (f.dueCifre)
            anno = 2000 + anno % 100;
        return anno >= 1900 && anno <= 9999 ? anno : 0;
    }
    // The user's own short format, for month names and orders not listed above.
    const QDate data = QLocale().toDate(t, QLocale::ShortFormat);
    if (data.isValid() && data.year() >= 1900 && data.year() <= 9999)
        return data.year();
    return 0;
}
