#include "RotaCheckBridge.h"

#include <QDate>
#include <QLocale>
#include <algorithm>

#include "Absences.h"
#include "Calendario.h"
#include "GridExport.h"
#include "GridLayout.h"
#include "GridStore.h"
#include "Numeri.h"

namespace {

constexpr int kColNoTurno = 1;
constexpr int kColTurnoPref = 2;
constexpr int kColDaysWorked = 3;
constexpr int kColSundaysWorked = 4;
constexpr int kColBeforeShifts = 18; // shift k's days stand in column 18 + k
// Columns 1..4 of the statistics header row: a text typed there can make or unmake it.
constexpr int kLastHeaderCol = 4;
const char* const kHeaderWords[] = { "NoTurno", "TurnoPref", "GiorniLav", "Dom.Lavorate" };

// The planner reads a cell's bytes, one per character in its single-byte code page; only
// digits and a leading minus make a number. A character outside ASCII is therefore a
// non-digit byte whatever its code, so '?' classifies the text exactly as the planner would.
std::string_view plannerBytes(const QString& text, std::string& scratch)
{
    const qsizetype n = std::min<qsizetype>(text.size(), 256);
    scratch.resize(static_cast<std::size_t>(n));
    const QChar* c = text.constData();
    for (qsizetype i = 0; i < n; ++i)
        scratch[static_cast<std::size_t>(i)] = c[i].unicode() < 0x80 ? char(c[i].unicode()) : '?';
    return scratch;
}

int8_t shiftNumber(std::string_view bytes)
{
    int32_t v = 0;
    return ProvaStrToInt(bytes, v) && v >= 1 && v <= RotaChecker::kMaxShifts ? int8_t(v) : 0;
}

// The number a text of one or two digits reads as, -1 for any other text.
int32_t shortNumber(std::string_view t)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (t.size() == 1 && digit(t[0]))
        return t[0] - '0';
    if (t.size() == 2 && digit(t[0]) && digit(t[1]))
        return (t[0] - '0') * 10 + (t[1] - '0');
    return -1;
}

QString decimal(double v)
{
    return QLocale().toString(v, 'f', 1);
}

QString spreadText(const WorkerSpread& s)
{
    return QStringLiteral("%1–%2, scarto %3, migliore possibile %4, media %5, dev. std. %6")
        .arg(s.smallest)
        .arg(s.largest)
        .arg(s.spread)
        .arg(s.best)
        .arg(decimal(s.mean), decimal(s.stdDev));
}

const QString kBlankSentence = QStringLiteral("La tabella non è ancora stata calcolata.");

} // namespace

RotaCheckBridge::RotaCheckBridge(const GridStore& grid)
    : m_grid(&grid)
{
    // A table "Azzera" laid out has every place open: that is no finding until it is computed.
    m_checker.setJudgeBlankRota(false);
}

CheckConditions checkConditionsFor(const Conditions& c, int32_t workers)
{
    CheckConditions k;
    k.year = c.anno;
    k.workers = workers;
    k.shifts = c.numTurni;
    k.perShift = c.lavPerTurno;
    k.runLength = c.ripTurni;
    k.staggering = c.tipoScacchiera;
    k.maxConsecutive = c.maxGGCons;
    k.noSundayWork = c.noLavDomenica;
    k.sundayDays = daysAsSundays(c);
    k.windowFrom = CodificaData(c.dataDa.year(), c.dataDa.month(), c.dataDa.day());
    k.windowTo = CodificaData(c.dataA.year(), c.dataA.month(), c.dataA.day());
    return k;
}

void RotaCheckBridge::setConditions(const ConditionFields& fields)
{
    Conditions c;
    m_conditionsValid = readConditions(fields, &c, &m_conditionsError);
    if (!m_conditionsValid)
        return;
    m_conditions = c;
    m_checker.setConditions(checkConditionsFor(c, m_workers));
    matchRoster();
}

std::unique_ptr<RotaCheckBridge> RotaCheckBridge::withSettingsFor(const GridStore& grid) const
{
    auto b = std::make_unique<RotaCheckBridge>(grid);
    b->m_checker.setConditions(m_checker.conditions());
    b->m_checker.setTolerance(m_checker.tolerance());
    b->m_conditionsValid = m_conditionsValid;
    b->m_conditionsError = m_conditionsError;
    b->m_conditions = m_conditions;
    b->m_rosterMatches = m_rosterMatches;
    return b;
}

void RotaCheckBridge::rebuild(const RotaCodes* codes)
{
    m_layout = findGridLayout(*m_grid);
    m_cols = m_grid->colCount();
    m_rows = m_grid->rowCount();
    m_statsRow = m_layout.statisticsRow;
    m_workers = m_statsRow >= 0 ? m_layout.workers : 0;
    m_days = std::clamp(m_cols - 1, 0, int(RotaChecker::kMaxDay));
    m_gridYear = yearOfDate(m_grid->cell(1, 0));

    m_checker.clear();
    m_checker.setDaysSupplied(m_days);
    const std::size_t cells = std::size_t(m_workers) * std::size_t(m_days);
    if (m_shiftOf.capacity() < cells && m_spareShiftOf.capacity() >= cells)
        m_shiftOf.swap(m_spareShiftOf);
    m_spareShiftOf = std::vector<int8_t>();
    m_shiftOf.assign(cells, 0);
    // What findAbsences reads beyond the worker cells read here may hold marks too.
    m_mayHoldMarks = m_cols - 1 > m_days || m_layout.workers != m_workers;
    const int32_t layoutShifts = m_layout.shifts > 0 ? m_layout.shifts : kMaxShifts;
    // Rows start empty and made by no hand, so only the cells that hold something are told.
    // A shift as the planner writes it, most of what a rota holds, is told as its number.
    // A number that is no shift of the layout may be an absence's code.
    auto noShift = [&](int32_t v) { return v < 1 || v > layoutShifts; };
    auto shiftOfNumber = [](int32_t v) {
        return int8_t(v >= 1 && v <= RotaChecker::kMaxShifts ? v : 0);
    };
    auto readNumber = [&](int32_t d, int32_t n, int32_t v) {
        m_checker.setNumber(n, d, v);
        m_mayHoldMarks = m_mayHoldMarks || noShift(v);
        m_shiftOf[std::size_t(n - 1) * std::size_t(m_days) + std::size_t(d - 1)] = shiftOfNumber(v);
    };
    auto readText = [&](int32_t d, int32_t n, bool inPlace, std::string_view latin1) {
        if (!inPlace)
            readCell(d, n, m_grid->cell(d, n), false);
        else if (const int32_t v = shortNumber(latin1); v >= 0)
            readNumber(d, n, v);
        else if (!latin1.empty())
            readLatin1(d, n, latin1, false);
    };
    if (codes && codes->workers == m_workers && codes->days == m_days) {
        // A worker at a time, as the checker keeps its rows; the grid only for other texts.
        bool outside = false;
        for (int32_t n = 1; n <= m_workers; ++n) {
            const int8_t* row = codes->byWorker.data() + std::size_t(n - 1) * std::size_t(m_days);
            m_checker.setNumbers(n, std::span(row, std::size_t(m_days)));
            int8_t* shifts = m_shiftOf.data() + std::size_t(n - 1) * std::size_t(m_days);
            // Without a branch a day, as most days are free: a free day's shift is 0 either way.
            // The bound is a local: a store of a byte could be a store into this object.
            uint8_t texts = 0, beyond = 0;
            const auto most = int8_t(std::min<int32_t>(layoutShifts, INT8_MAX));
            const int32_t days = m_days;
            for (int32_t d = 0; d < days; ++d) {
                const int8_t code = row[d];
                const auto v = int8_t(code - 1); // a free day's -1 is no shift either way
                shifts[d] = shiftOfNumber(v);
                beyond |= uint8_t(code > 0) & uint8_t(v < 1 || v > most); // noShift, bound local
                texts |= uint8_t(code < 0);
            }
            outside |= beyond != 0;
            for (int32_t d = 1; texts && d <= m_days; ++d)
                if (row[d - 1] < 0) {
                    std::string_view latin1;
                    const bool inPlace = m_grid->latin1Cell(d, n, latin1);
                    readText(d, n, inPlace, latin1);
                }
        }
        // As readNumber would have for each of them.
        m_mayHoldMarks = m_mayHoldMarks || outside;
    } else {
        // A day at a time across the workers, as the store keeps its cells: a day's column is
        // one run of memory, a worker's row a jump to another column at every day.
        for (int32_t d = 1; d <= m_days; ++d) {
            const GridStore::ColumnReader column = m_grid->columnReader(d);
            std::string_view latin1;
            for (int32_t n = 1; n <= m_workers; ++n) {
                const bool inPlace = column.latin1Cell(n, latin1);
                readText(d, n, inPlace, latin1);
            }
        }
    }
    if (m_hand)
        for (quint64 k : *m_hand) {
            const int col = cellKeyCol(k), row = cellKeyRow(k);
            if (row >= 1 && row <= m_workers && col >= 1 && col <= m_days)
                m_checker.setHandEntry(row, col, true);
        }
    for (int32_t n = 1; n <= m_workers; ++n) {
        readStoredCell(kColNoTurno, m_statsRow + n);
        readStoredCell(kColTurnoPref, m_statsRow + n);
    }
    readNames();
    // The number of workers is the grid's, so the conditions follow the layout.
    CheckConditions k = m_checker.conditions();
    k.workers = m_workers;
    m_checker.setConditions(k);
    if (m_conditionsValid)
        matchRoster();
}

void RotaCheckBridge::matchRoster()
{
    // Roster findings go on the rows the conditions give a shift's places; those are the
    // grid's only when the grid was laid out for the same shifts of as many workers, not
    // merely for as many roster rows.
    m_rosterMatches = m_layout.rosterAddsUp() && m_layout.shifts == m_conditions.numTurni
        && m_layout.perShift == m_conditions.lavPerTurno;
}

bool RotaCheckBridge::settingCell(int col, int row) const
{
    return (col == kColNoTurno || col == kColTurnoPref) && m_statsRow >= 0 && row > m_statsRow
        && row <= m_statsRow + m_workers;
}

void RotaCheckBridge::readStoredCell(int col, int row)
{
    std::string_view latin1;
    if (m_grid->latin1Cell(col, row, latin1))
        readLatin1(col, row, latin1, true);
    else
        readCell(col, row, m_grid->cell(col, row), true);
}

void RotaCheckBridge::readLatin1(int col, int row, std::string_view latin1, bool withHand)
{
    // What plannerBytes makes of the same text, read in place.
    latin1 = latin1.substr(0, 256);
    if (std::any_of(latin1.begin(), latin1.end(), [](char c) { return c & 0x80; })) {
        m_scratch.assign(latin1);
        for (char& c : m_scratch)
            if (c & 0x80)
                c = '?';
        latin1 = m_scratch;
    }
    readBytes(col, row, latin1, withHand);
}

void RotaCheckBridge::readCell(int col, int row, const QString& text, bool withHand)
{
    readBytes(col, row, plannerBytes(text, m_scratch), withHand);
}

void RotaCheckBridge::readBytes(int col, int row, std::string_view bytes, bool withHand)
{
    if (row >= 1 && row <= m_workers && col >= 1 && col <= m_days) {
        m_checker.setCell(row, col, bytes);
        m_mayHoldMarks = m_mayHoldMarks || !bytes.empty();
        if (withHand)
            m_checker.setHandEntry(row, col, m_hand && m_hand->count(cellKey(col, row)) != 0);
        m_shiftOf[std::size_t(row - 1) * std::size_t(m_days) + std::size_t(col - 1)]
            = shiftNumber(bytes);
    } else if (settingCell(col, row)) {
        if (col == kColNoTurno)
            m_checker.setExcludedShift(row - m_statsRow, bytes);
        else
            m_checker.setPreferredShift(row - m_statsRow, bytes);
    }
}

void RotaCheckBridge::readNames()
{
    std::vector<std::string> names;
    names.reserve(std::size_t(m_workers));
    for (int32_t n = 1; n <= m_workers; ++n)
        names.push_back(m_grid->cell(0, n).toStdString());
    m_checker.setWorkerNames(std::move(names));
}

bool RotaCheckBridge::cellChanged(int col, int row)
{
    return previewCell(col, row, m_grid->cell(col, row));
}

bool RotaCheckBridge::previewCell(int col, int row, const QString& text)
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows || row == 0)
        return false;
    // The header row also names the shifts, which tell whether the roster is the conditions'.
    if (col >= 1 && row == m_statsRow)
        return false;
    if (col >= 1 && col <= kLastHeaderCol) {
        for (const char* word : kHeaderWords)
            if (text == QLatin1String(word))
                return false;
    }
    if (col == 0) {
        if (row >= 1 && row <= m_workers)
            readNames();
        return true;
    }
    readCell(col, row, text);
    return true;
}

RotaCheckBridge::State RotaCheckBridge::state() const
{
    if (!m_conditionsValid)
        return State::BadConditions;
    if (m_statsRow < 0)
        return State::NoLayout;
    return State::Checked;
}

void RotaCheckBridge::check()
{
    m_marks.assign(std::size_t(m_cols) * std::size_t(m_rows), false);
    m_checked = false;
    switch (state()) {
    case State::BadConditions:
        m_note = QStringLiteral("Condizioni non valide, la rota non viene controllata: ")
            + m_conditionsError;
        return;
    case State::NoLayout:
        m_note = QStringLiteral("Nessuna rota da controllare: «Azzera» o «Calcola!» preparano "
                                "la tabella.");
        return;
    case State::Checked:
        break;
    }
    m_note.clear();
    if (m_gridYear != 0 && m_gridYear != m_conditions.anno)
        m_note = QStringLiteral("La tabella è dell'anno %1, le condizioni dell'anno %2: le date "
                                "non corrispondono.")
                     .arg(m_gridYear)
                     .arg(m_conditions.anno);
    else if (!m_rosterMatches)
        m_note = QStringLiteral("La tabella è stata preparata per turni diversi da quelli delle "
                                "condizioni: premere «Calcola!» o «Azzera».");
    m_checker.check();
    m_checked = true;
    // Read here, so that a check made off the window's thread reads the grid for it too.
    m_awayText = report().blank || !m_mayHoldMarks ? QString() : absenceDaysText(*m_grid);

    for (std::size_t i = 0; i < report().items.size(); ++i) {
        const CheckItem& item = report().items[i];
        if (item.worker > 0 && item.day > 0)
            mark(item.day, item.worker);
        else if (item.kind == CheckKind::Imbalance)
            mark(cellOf(i).x(), cellOf(i).y());
        else if (item.worker > 0 && item.kind == CheckKind::NotAShift)
            for (int col : { kColNoTurno, kColTurnoPref })
                if (badSetting(item.worker, col))
                    mark(col, m_statsRow + item.worker);
    }
    markCoverage();
}

void RotaCheckBridge::mark(int col, int row)
{
    if (col >= 0 && row >= 0 && col < m_cols && row < m_rows)
        m_marks[std::size_t(col) * std::size_t(m_rows) + std::size_t(row)] = true;
}

// Uncovered places are marked on the roster, the places after those filled; a worker too
// many on a shift in the cell of his own row. One pass over the workers per day that has
// such a finding.
void RotaCheckBridge::markCoverage()
{
    const auto& items = report().items;
    const int32_t T = m_conditions.numTurni;
    const int32_t P = m_conditions.lavPerTurno;
    std::vector<int32_t> onShift(std::size_t(T) + 1);
    std::vector<bool> over(std::size_t(T) + 1);
    std::size_t i = 0;
    while (i < items.size()) {
        const int32_t day = items[i].day;
        std::size_t end = i;
        bool coverage = false;
        while (end < items.size() && items[end].day == day) {
            const CheckKind k = items[end].kind;
            coverage = coverage || k == CheckKind::Understaffed || k == CheckKind::Overstaffed;
            ++end;
        }
        if (coverage && day >= 1 && day <= m_days) {
            std::fill(onShift.begin(), onShift.end(), 0);
            std::fill(over.begin(), over.end(), false);
            for (std::size_t j = i; j < end; ++j)
                if (items[j].kind == CheckKind::Overstaffed && items[j].shift <= T)
                    over[std::size_t(items[j].shift)] = true;
            for (int32_t n = 1; n <= m_workers; ++n) {
                const int32_t s = parsedShift(n, day);
                if (s >= 1 && s <= T) {
                    ++onShift[std::size_t(s)];
                    if (over[std::size_t(s)])
                        mark(day, n);
                }
            }
            for (std::size_t j = i; j < end; ++j)
                if (items[j].kind == CheckKind::Understaffed && items[j].shift <= T)
                    for (int32_t p = onShift[std::size_t(items[j].shift)]; p < P; ++p)
                        mark(day, rosterRow(items[j].shift, p));
        }
        i = end;
    }
}

int32_t RotaCheckBridge::parsedShift(int32_t worker, int32_t day) const
{
    return m_shiftOf[std::size_t(worker - 1) * std::size_t(m_days) + std::size_t(day - 1)];
}

bool RotaCheckBridge::badSetting(int32_t worker, int col) const
{
    int32_t v = 0;
    std::string scratch;
    return ProvaStrToInt(plannerBytes(m_grid->cell(col, m_statsRow + worker), scratch), v)
        && (v < 1 || v > m_conditions.numTurni);
}

int RotaCheckBridge::rosterRow(int32_t shift, int32_t place) const
{
    if (!m_rosterMatches)
        return -1;
    return m_workers + 2 + m_conditions.lavPerTurno * (shift - 1) + place;
}

bool RotaCheckBridge::marked(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows || m_marks.empty())
        return false;
    return m_marks[std::size_t(col) * std::size_t(m_rows) + std::size_t(row)];
}

QPoint RotaCheckBridge::cellOf(std::size_t index) const
{
    const auto& items = report().items;
    if (!m_checked || index >= items.size())
        return { -1, -1 };
    const CheckItem& item = items[index];
    if (item.worker > 0 && item.day > 0)
        return { item.day, item.worker };
    // An imbalance points at the worker's own count in the statistics.
    if (item.kind == CheckKind::Imbalance && item.worker > 0) {
        const int col = item.shift > 0 ? kColBeforeShifts + item.shift
            : item.sundays             ? kColSundaysWorked
                                       : kColDaysWorked;
        if (col >= m_cols)
            return { -1, -1 };
        return { col, m_statsRow + item.worker };
    }
    if (item.worker > 0) {
        // NoTurno is judged before TurnoPref: a second finding of the worker is the latter.
        const bool second = index > 0 && items[index - 1].kind == item.kind
            && items[index - 1].worker == item.worker && items[index - 1].day == 0;
        const int col
            = !second && badSetting(item.worker, kColNoTurno) ? kColNoTurno : kColTurnoPref;
        return { col, m_statsRow + item.worker };
    }
    if (item.day > 0 && item.shift > 0) {
        if (item.kind == CheckKind::Overstaffed) {
            for (int32_t n = 1; n <= m_workers; ++n)
                if (parsedShift(n, item.day) == item.shift)
                    return { item.day, n };
        }
        int32_t filled = 0;
        for (int32_t n = 1; n <= m_workers; ++n)
            filled += parsedShift(n, item.day) == item.shift;
        const int row = rosterRow(item.shift, std::min(filled, m_conditions.lavPerTurno - 1));
        return { item.day, row >= 0 ? row : 1 };
    }
    if (item.kind == CheckKind::ShiftExcludedForAll && m_workers > 0)
        return { kColNoTurno, m_statsRow + 1 };
    return { -1, -1 };
}

QString RotaCheckBridge::countsText() const
{
    const CheckReport& r = report();
    if (r.problems == 0 && r.warnings > 0) {
        // Only warnings: which kinds they are says more than the absence of problems.
        QStringList kinds;
        for (std::size_t k = 0; k < kCheckKinds; ++k)
            if (r.countByKind[k] > 0 && severityOf(CheckKind(k)) == Severity::Warning)
                kinds << kindName(CheckKind(k));
        return (r.warnings == 1 ? QStringLiteral("1 avviso (")
                                : QStringLiteral("%1 avvisi (").arg(r.warnings))
            + kinds.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    QString s = r.problems == 0 ? QStringLiteral("Nessun problema")
        : r.problems == 1       ? QStringLiteral("1 problema")
                                : QStringLiteral("%1 problemi").arg(r.problems);
    if (r.warnings > 0)
        s += r.warnings == 1 ? QStringLiteral(", 1 avviso")
                             : QStringLiteral(", %1 avvisi").arg(r.warnings);
    return s;
}

int64_t RotaCheckBridge::shownCount(CheckKind kind) const
{
    const CheckReport& r = report();
    // One finding per shift and day, however many of its places are open.
    if (kind == CheckKind::Understaffed)
        return r.scorecard.uncoveredPlaces;
    return r.count(kind);
}

QString RotaCheckBridge::headline() const
{
    if (!m_checked)
        return {};
    if (report().blank)
        return report().items.empty() ? kBlankSentence
                                      : kBlankSentence + QLatin1Char(' ') + countsText() + '.';
    // The days judged, so that a window's figures are never read as the whole year's.
    const QString period = periodText();
    if (period.isEmpty())
        return countsText() + QLatin1Char('.');
    return QStringLiteral("%1 (%2).").arg(countsText(), period);
}

QString RotaCheckBridge::periodText() const
{
    if (!m_conditionsValid)
        return {};
    return QStringLiteral("dal %1 al %2")
        .arg(shortDateText(m_conditions.dataDa), shortDateText(m_conditions.dataA));
}

QString RotaCheckBridge::statusSentence() const
{
    if (!m_checked)
        return QStringLiteral("Rota non controllata: vedere il pannello del controllo.");
    if (report().blank)
        return report().items.empty() ? kBlankSentence
                                      : kBlankSentence + QLatin1Char(' ') + countsText()
                + QStringLiteral(": vedere il pannello del controllo.");
    if (report().items.empty())
        return QStringLiteral("Nessun problema.");
    return countsText() + QStringLiteral(": vedere il pannello del controllo.");
}

QString RotaCheckBridge::kindName(CheckKind kind)
{
    switch (kind) {
    case CheckKind::Understaffed:
        return QStringLiteral("Posti scoperti");
    case CheckKind::Overstaffed:
        return QStringLiteral("Lavoratori in più");
    case CheckKind::ExcludedShift:
        return QStringLiteral("Turno escluso (NoTurno)");
    case CheckKind::NoRestAfterLastShift:
        return QStringLiteral("Senza riposo dopo l'ultimo turno");
    case CheckKind::TooManyDays:
        return QStringLiteral("Troppi giorni consecutivi");
    case CheckKind::SundayWork:
        return QStringLiteral("Lavoro di domenica");
    case CheckKind::NotAShift:
        return QStringLiteral("Numero che non è un turno");
    case CheckKind::ShortRest:
        return QStringLiteral("Riposo breve");
    case CheckKind::PlacesAboveWorkers:
        return QStringLiteral("Più posti che lavoratori");
    case CheckKind::CapacityBelowPlaces:
        return QStringLiteral("Lavoratori insufficienti");
    case CheckKind::ShiftExcludedForAll:
        return QStringLiteral("Turno escluso per tutti");
    case CheckKind::UnusableConditions:
        return QStringLiteral("Condizioni inutilizzabili");
    case CheckKind::Imbalance:
        return QStringLiteral("Squilibrio");
    }
    return {};
}

std::vector<std::pair<QString, QString>> RotaCheckBridge::scorecardRows() const
{
    std::vector<std::pair<QString, QString>> rows;
    // A blank table has no figures worth a line; its places are not judged either.
    if (!m_checked || report().blank)
        return rows;
    const Scorecard& s = report().scorecard;
    rows.emplace_back(QStringLiteral("Posti coperti"),
        QStringLiteral("%1 su %2 (%3%) %4")
            .arg(s.filledPlaces)
            .arg(s.requiredPlaces)
            .arg(decimal(s.coveragePercent))
            .arg(periodText()));
    rows.emplace_back(QStringLiteral("Giorni lavorati"), spreadText(s.daysWorked));
    rows.emplace_back(m_conditions.holidaysAsSundays ? QStringLiteral("Domeniche e festivi lavorati")
                                                     : QStringLiteral("Domeniche lavorate"),
        spreadText(s.sundaysWorked));
    for (std::size_t k = 0; k < s.perShift.size(); ++k)
        rows.emplace_back(
            QStringLiteral("Giorni sul turno %1").arg(k + 1), spreadText(s.perShift[k]));
    rows.emplace_back(QStringLiteral("Turno preferito (TurnoPref)"),
        s.daysWithPreference == 0 ? QStringLiteral("nessun lavoratore ne ha uno")
                                  : QStringLiteral("%1 giorni su %2 (%3%)")
                                        .arg(s.preferredDays)
                                        .arg(s.daysWithPreference)
                                        .arg(decimal(s.preferredPercent)));
    rows.emplace_back(QStringLiteral("Sequenze di un turno"),
        QStringLiteral("%1, distanza media dalla ripetizione preferibile %2")
            .arg(s.runs)
            .arg(decimal(s.meanRunDistance)));
    rows.emplace_back(QStringLiteral("Voci inserite a mano"), QString::number(s.handEntries));
    const FairnessTolerance& t = tolerance();
    rows.emplace_back(QStringLiteral("Tolleranza dello squilibrio"),
        QStringLiteral("%1 giorni o %2% della media, il maggiore").arg(t.days).arg(t.percent));
    rows.emplace_back(QStringLiteral("Giorni di assenza"),
        m_awayText.isEmpty() ? QStringLiteral("nessuno") : m_awayText);
    return rows;
}

QString RotaCheckBridge::dateText(int32_t day) const
{
    return QDate(m_conditions.anno, 1, 1).addDays(day - 1).toString(QStringLiteral("dd/MM/yyyy"));
}

WorkbookSheet RotaCheckBridge::sheet() const
{
    WorkbookSheet sheet;
    sheet.name = QStringLiteral("Controllo");
    if (!m_checked) {
        sheet.rows.push_back({ m_note });
        return sheet;
    }
    sheet.rows.push_back({ statusSentence() });
    if (!m_note.isEmpty())
        sheet.rows.push_back({ m_note });
    sheet.rows.push_back({});
    sheet.rows.push_back(
        { QStringLiteral("Gravità"), QStringLiteral("Tipo"), QStringLiteral("Lavoratore"),
            QStringLiteral("Data"), QStringLiteral("Turno"), QStringLiteral("Descrizione") });
    for (const CheckItem& item : report().items) {
        const QString worker = item.worker <= 0 ? QString()
            : item.worker <= m_workers && !m_grid->cell(0, item.worker).isEmpty()
            ? m_grid->cell(0, item.worker)
            : QStringLiteral("Op%1").arg(item.worker);
        sheet.rows.push_back({ item.severity == Severity::Problem ? QStringLiteral("Problema")
                                                                  : QStringLiteral("Avviso"),
            kindName(item.kind), worker, item.day > 0 ? dateText(item.day) : QString(),
            item.shift > 0 ? QString::number(item.shift) : QString(),
            QString::fromStdString(item.text) });
    }
    sheet.rows.push_back({});
    sheet.rows.push_back({ QStringLiteral("Punteggio") });
    for (const auto& [label, value] : scorecardRows())
        sheet.rows.push_back({ label, value });
    return sheet;
}
