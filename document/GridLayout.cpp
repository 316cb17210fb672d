#include "GridLayout.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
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
    return shiftOfLatin1(t, turni);
}

int32_t shiftOfLatin1(std::string_view t, int32_t turni)
{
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

namespace {

// Worker n's name, or null where the worker has none and goes by number.
const QString* nameOf(int32_t n, const std::vector<QString>& nomi)
{
    if (n >= 1 && n <= static_cast<int32_t>(nomi.size()) && !nomi[n - 1].isEmpty())
        return &nomi[n - 1];
    return nullptr;
}

} // namespace

QString workerLabel(int32_t n, const std::vector<QString>& nomi)
{
    if (const QString* nome = nameOf(n, nomi))
        return *nome;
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
    const std::vector<QString>& nomi, bool zeroCounts)
{
    g.clearAll();
    g.setRowCount(l.righe());
    g.setColCount(l.colonne());

    for (int32_t d = 1; d <= l.giorni; ++d)
        g.setCell(d, 0, dayDateText(l.anno, d, locale));
    const int32_t H = l.rigaStatistiche();
    // A worker without a name is "Op" and the number, in the rows and in the statistics:
    // written as bytes rather than made as texts, as most of a large team's labels are.
    g.reserveColumn(0, l.righe(), 2 * size_t(std::max(l.lavoratori, 0)) * 8);
    GridStore::ColumnWriter etichette = g.columnWriter(0);
    char op[16] = { 'O', 'p' };
    for (int32_t n = 1; n <= l.lavoratori; ++n) {
        if (const QString* nome = nameOf(n, nomi)) {
            g.setCell(0, n, *nome);
            g.setCell(0, H + n, *nome);
            continue;
        }
        const std::string_view testo(op, size_t(std::to_chars(op + 2, op + sizeof op, n).ptr - op));
        etichette.setLatin1(n, testo);
        etichette.setLatin1(H + n, testo);
    }
    // Roster rows come in blocks of P per shift, so each label repeats P times.
    for (int32_t e = 1; e <= l.righeTurni(); ++e)
        g.setCell(
            0, l.primaRigaTurni() + e - 1, etichetta("Turno", (e + l.perTurno - 1) / l.perTurno));

    g.setCell(kColNoTurno, H, QStringLiteral("NoTurno"));
    g.setCell(kColTurnoPref, H, QStringLiteral("TurnoPref"));
    g.setCell(kColGiorniLav, H, QStringLiteral("GiorniLav"));
    g.setCell(kColDomeniche, H, QStringLiteral("Dom.Lavorate"));
    for (int m = 0; m < 12; ++m)
        g.setCell(kColPrimoMese + m, H, QLatin1String(kMesi[m]));
    for (int32_t k = 1; k <= l.turni; ++k)
        g.setCell(kColPrimoTurno + k - 1, H, etichetta("Turno", k));

    const auto portate = static_cast<int32_t>(prima.noTurno.size());
    for (int32_t n = 1; n <= l.lavoratori; ++n) {
        const int32_t riga = H + n;
        if (n <= portate) {
            g.setCell(kColNoTurno, riga, prima.noTurno[n - 1]);
            g.setCell(kColTurnoPref, riga, prima.turnoPref[n - 1]);
        }
    }
    if (!zeroCounts)
        return;
    // Every count starts at 0, a column at a time.
    std::vector<int> conteggi { kColGiorniLav, kColDomeniche };
    for (int m = 0; m < 12; ++m)
        conteggi.push_back(kColPrimoMese + m);
    for (int32_t k = 0; k < l.turni; ++k)
        conteggi.push_back(kColPrimoTurno + k);
    for (int col : conteggi) {
        GridStore::ColumnWriter colonna = g.columnWriter(col);
        for (int32_t n = 1; n <= l.lavoratori; ++n)
            colonna.setLatin1(H + n, "0");
    }
}

void copyIntoPlanner(const GridStore& g, const PreviousGrid& prima, const GridLayout& l,
    TTurni& turni, const std::function<bool(int col, int row)>& tieni)
{
    // Walked a day at a time, as the store keeps its cells; only the cells that hold
    // something are written.
    std::string testo;
    const int32_t righe = std::min(l.lavoratori, prima.lavoratori);
    for (int32_t d = 1; d <= l.giorni; ++d) {
        const GridStore::ColumnReader colonna = g.columnReader(d);
        // Rows past those the column keeps are empty: a table just laid out keeps only dates.
        const int32_t fino = std::min(righe, colonna.rowsKept() - 1);
        for (int32_t n = 1; n <= fino; ++n) {
            std::string_view latin1;
            const bool inPlace = colonna.latin1Cell(n, latin1);
            if ((inPlace && latin1.empty()) || (tieni && !tieni(d, n)))
                continue;
            if (inPlace) {
                testo.clear();
                appendCp1252OfLatin1(latin1, testo);
            } else {
                testo = toCp1252(g.cell(d, n));
            }
            if (!testo.empty())
                turni.SetRisultato(n, d, testo);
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

namespace {

// Each worker's shift on each day, 0 for none, a day's workers side by side: what the
// rosters and the statistics are made of, read once.
using WorkerShifts = std::vector<int8_t>;

WorkerShifts readWorkerShifts(const GridStore& g, const GridLayout& l)
{
    const auto W = static_cast<size_t>(std::max(l.lavoratori, 0));
    WorkerShifts turni(W * static_cast<size_t>(std::max(l.giorni, 0)), 0);
    for (int32_t d = 1; d <= l.giorni; ++d) {
        const GridStore::ColumnReader colonna = g.columnReader(d);
        int8_t* giorno = turni.data() + size_t(d - 1) * W;
        std::string_view t;
        for (int32_t n = 1; n <= l.lavoratori; ++n)
            giorno[n - 1] = static_cast<int8_t>(colonna.latin1Cell(n, t)
                    ? shiftOfLatin1(t, l.turni)
                    : shiftOfCell(g.cell(d, n), l.turni));
    }
    return turni;
}

// What a roster shows for each worker: the name where the worker has one, the number
// otherwise. A label that fits Latin-1 (every number does) goes into the store without a
// QString.
struct RosterLabels {
    std::vector<QString> testo;
    std::vector<std::string> latin1;
    std::vector<char> entra; // in Latin-1; bytes, as every place of a roster asks
};

RosterLabels rosterLabels(const GridLayout& l, const std::vector<QString>& nomi)
{
    RosterLabels r;
    const auto W = static_cast<size_t>(std::max(l.lavoratori, 0));
    r.testo.reserve(W);
    r.latin1.reserve(W);
    r.entra.reserve(W);
    for (int32_t n = 1; n <= l.lavoratori; ++n) {
        const QString* nome = nameOf(n, nomi);
        QString e = nome ? *nome : QString::number(n);
        const bool entra
            = std::all_of(e.cbegin(), e.cend(), [](QChar ch) { return ch.unicode() <= 0xFF; });
        r.entra.push_back(entra);
        r.latin1.push_back(entra ? e.toLatin1().toStdString() : std::string());
        r.testo.push_back(std::move(e));
    }
    return r;
}

// A roster's next place on day `d` for shift `k` (1-based), where a worker goes; none once
// the shift's P places are taken: an extra worker is not listed.
class RosterPlaces {
public:
    explicit RosterPlaces(const GridLayout& l)
        : m_l(l)
        , m_presi(static_cast<size_t>(std::max(l.giorni, 0) + 1)
              * static_cast<size_t>(std::max(l.turni, 0)))
    {
    }
    // The row, or -1.
    int take(int32_t d, int32_t k)
    {
        int32_t& presi = m_presi[size_t(d) * size_t(m_l.turni) + size_t(k - 1)];
        if (presi >= m_l.perTurno)
            return -1;
        return m_l.primaRigaTurni() + m_l.perTurno * (k - 1) + presi++;
    }

private:
    const GridLayout& m_l;
    std::vector<int32_t> m_presi; // [day * shifts + shift - 1]
};

void writeRosterLabel(GridStore& g, GridStore::ColumnWriter& colonna, int32_t d, int riga,
    const RosterLabels& etichette, size_t n)
{
    if (etichette.entra[n])
        colonna.setLatin1(riga, etichette.latin1[n]);
    else
        g.setCell(d, riga, etichette.testo[n]);
}

void writeRosters(GridStore& g, const GridLayout& l, const std::vector<QString>& nomi,
    const WorkerShifts& turni)
{
    const int32_t S = l.righeTurni();
    for (int32_t d = 1; d <= l.giorni; ++d) {
        const GridStore::ColumnReader colonna = g.columnReader(d);
        std::string_view t;
        for (int32_t e = 0; e < S; ++e)
            if (!colonna.latin1Cell(l.primaRigaTurni() + e, t) || !t.empty())
                g.setCellLatin1(d, l.primaRigaTurni() + e, {});
    }
    if (S == 0)
        return;
    const RosterLabels etichette = rosterLabels(l, nomi);
    RosterPlaces posti(l);
    const auto W = static_cast<size_t>(l.lavoratori);
    for (int32_t d = 1; d <= l.giorni; ++d) {
        const int8_t* giorno = turni.data() + size_t(d - 1) * W;
        GridStore::ColumnWriter colonna = g.columnWriter(d);
        for (size_t n = 0; n < W; ++n)
            if (const int32_t k = giorno[n]; k != 0)
                if (const int riga = posti.take(d, k); riga >= 0)
                    writeRosterLabel(g, colonna, d, riga, etichette, n);
    }
}

// Each worker's counts for the statistics block, and what they are counted by.
struct WorkerCounts {
    WorkerCounts(const GridLayout& l, const std::vector<int32_t>& asSundays)
        : W(static_cast<size_t>(std::max(l.lavoratori, 0)))
        , T(static_cast<size_t>(std::max(l.turni, 0)))
        , lavorati(W)
        , domeniche(W)
        , perMese(W * 12)
        , perTurno(W * T)
        , mese(static_cast<size_t>(std::max(l.giorni, 0)) + 1, 0)
    {
        const std::vector<bool> sunday = sundayColumns(l.anno, l.giorni + 1);
        domenica.assign(sunday.begin(), sunday.end());
        for (int32_t d : asSundays)
            if (d >= 1 && d <= l.giorni)
                domenica[static_cast<size_t>(d)] = true;
        const QDate primo(l.anno, 1, 1);
        for (int32_t d = 1; d <= l.giorni; ++d)
            mese[size_t(d)] = primo.addDays(d - 1).month() - 1;
    }
    // Worker n (0-based) on shift k (1-based) on day d.
    void count(size_t n, int32_t d, int32_t k)
    {
        ++lavorati[n];
        domeniche[n] += domenica[size_t(d)];
        ++perMese[n * 12 + size_t(mese[size_t(d)])];
        ++perTurno[n * T + size_t(k - 1)];
    }

    size_t W, T;
    std::vector<int32_t> lavorati, domeniche, perMese, perTurno;
    std::vector<char> domenica; // [day]: a Sunday, or a day taken for one
    std::vector<int> mese; // [day]: 0 for January
};

void writeCounts(GridStore& g, const GridLayout& l, const WorkerCounts& c)
{
    // A column at a time, as the store keeps them.
    const int32_t H = l.rigaStatistiche();
    // `conti` holds a worker's count every `passo` numbers.
    auto scriviColonna = [&](int col, const int32_t* conti, size_t passo) {
        GridStore::ColumnWriter colonna = g.columnWriter(col);
        char testo[16];
        for (size_t n = 0; n < c.W; ++n) {
            const auto fine = std::to_chars(testo, testo + sizeof testo, conti[n * passo]).ptr;
            colonna.setLatin1(H + int32_t(n) + 1,
                std::string_view(testo, static_cast<size_t>(fine - testo)));
        }
    };
    scriviColonna(kColGiorniLav, c.lavorati.data(), 1);
    scriviColonna(kColDomeniche, c.domeniche.data(), 1);
    for (size_t mm = 0; mm < 12; ++mm)
        scriviColonna(kColPrimoMese + int(mm), c.perMese.data() + mm, 12);
    for (size_t k = 0; k < c.T; ++k)
        scriviColonna(kColPrimoTurno + int(k), c.perTurno.data() + k, c.T);
}

void writeStatistics(GridStore& g, const GridLayout& l, const std::vector<int32_t>& asSundays,
    const WorkerShifts& turni)
{
    WorkerCounts conti(l, asSundays);
    for (int32_t d = 1; d <= l.giorni; ++d) {
        const int8_t* giorno = turni.data() + size_t(d - 1) * conti.W;
        for (size_t n = 0; n < conti.W; ++n)
            if (const int32_t k = giorno[n]; k != 0)
                conti.count(n, d, k);
    }
    writeCounts(g, l, conti);
}

// Days whose columns writeResult fills side by side: few enough that their slots and
// texts stay in cache and fill in row order, enough to read a planner's row in whole lines.
constexpr int32_t kGiorniPerPasso = 16;

// The two digits of 0..99, as a shift's number is written: no division a cell.
constexpr std::array<char, 200> kDueCifre = [] {
    std::array<char, 200> c {};
    for (int v = 0; v < 100; ++v) {
        c[size_t(2 * v)] = char('0' + v / 10);
        c[size_t(2 * v + 1)] = char('0' + v % 10);
    }
    return c;
}();

} // namespace

void writeResult(GridStore& g, const GridLayout& l, const TTurni& turni,
    const std::vector<QString>& nomi, const std::vector<int32_t>& asSundays, RotaCodes* codes)
{
    const auto W = static_cast<size_t>(std::max(l.lavoratori, 0));
    const auto D = static_cast<size_t>(std::max(l.giorni, 0));
    RotaCodes own;
    RotaCodes& perLavoratore = codes ? *codes : own;
    perLavoratore.workers = int32_t(W);
    perLavoratore.days = int32_t(D);
    std::vector<int8_t>& codici = perLavoratore.byWorker;
    codici.assign(W * D, 0);

    // Room for a day's shifts and roster at once: two digits a shift, and the longest label a
    // roster may show (within reason) in each of its rows.
    size_t etichetta = std::to_string(l.lavoratori).size();
    for (const QString& nome : nomi)
        etichetta = std::max(etichetta, std::min<size_t>(size_t(nome.size()), 64));
    const size_t byteGiorno = 2 * W + etichetta * size_t(std::max(l.righeTurni(), 0)) + 16;
    std::vector<GridStore::ColumnWriter> colonne; // [day - 1]
    colonne.reserve(D);
    for (int col = 1; col <= int(D); ++col) {
        // Only the first columns reach down to the statistics.
        g.reserveColumn(
            col, col < kColPrimoTurno + l.turni ? l.righe() : l.rigaStatistiche(), byteGiorno);
        colonne.push_back(g.columnWriter(col));
    }

    // First the planner's cells into codes, a worker at a time as it keeps them; then the
    // codes into the grid a few days at a time, so that a block's columns fill in row order
    // rather than every column being touched for each worker (a cache miss a cell). Within a
    // day the workers still come by number, so a roster lists the first P of them, as
    // writeRosters does.
    for (size_t n = 0; n < W; ++n) {
        const auto riga = int32_t(n + 1);
        int8_t* codiciRiga = codici.data() + n * D;
        turni.PerOgniCellaPiena(riga, [&](int32_t d) {
            if (d < 1 || d > int32_t(D))
                return;
            int32_t v = 0;
            codiciRiga[d - 1] = turni.GetNumero(riga, d, v) && v >= 0 && v <= 99
                ? static_cast<int8_t>(v + 1)
                : int8_t(-1);
        });
    }
    const RosterLabels etichette = rosterLabels(l, nomi);
    RosterPlaces posti(l);
    WorkerCounts conti(l, asSundays);
    std::string testo;
    for (int32_t primo = 1; primo <= int32_t(D); primo += kGiorniPerPasso) {
        const int32_t ultimo = std::min(int32_t(D), primo + kGiorniPerPasso - 1);
        for (size_t n = 0; n < W; ++n) {
            const auto riga = int32_t(n + 1);
            const int8_t* codiciRiga = codici.data() + n * D;
            for (int32_t d = primo; d <= ultimo; ++d) {
                const int8_t c = codiciRiga[d - 1];
                if (c == 0)
                    continue;
                GridStore::ColumnWriter& colonna = colonne[size_t(d - 1)];
                int32_t k = 0;
                if (c > 0) {
                    const int32_t v = c - 1;
                    const char* cifre = kDueCifre.data() + 2 * v;
                    colonna.setLatin1(riga,
                        v >= 10 ? std::string_view(cifre, 2) : std::string_view(cifre + 1, 1));
                    k = v >= 1 && v <= l.turni ? v : 0;
                } else {
                    testo = turni.GetRisultato(riga, d);
                    if (cp1252IsLatin1(testo))
                        colonna.setLatin1(riga, testo);
                    else
                        g.setCell(d, riga, fromCp1252(testo));
                    k = shiftOfStoredCell(g, d, riga, l.turni);
                }
                if (k == 0)
                    continue;
                if (const int posto = posti.take(d, k); posto >= 0)
                    writeRosterLabel(g, colonna, d, posto, etichette, n);
                conti.count(n, d, k);
            }
        }
    }
    writeCounts(g, l, conti);
}

void writeRostersAndStatistics(GridStore& g, const GridLayout& l, const std::vector<QString>& nomi,
    const std::vector<int32_t>& asSundays)
{
    const WorkerShifts turni = readWorkerShifts(g, l);
    writeRosters(g, l, nomi, turni);
    writeStatistics(g, l, asSundays, turni);
}

void writeRosters(GridStore& g, const GridLayout& l, const std::vector<QString>& nomi)
{
    writeRosters(g, l, nomi, readWorkerShifts(g, l));
}

void writeStatistics(GridStore& g, const GridLayout& l, const std::vector<int32_t>& asSundays)
{
    writeStatistics(g, l, asSundays, readWorkerShifts(g, l));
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
