/*
 * Runs the fairness pass over a finished rota and words its outcome for the user. startBalance
 * checks that the grid matches the conditions and loads the rules into a new job; runBalance then
 * feeds the cells to the balancer, runs it and builds a complete replacement grid inside the job,
 * leaving the document as it was. The text functions at the end read only the finished job, mostly
 * its before and after figures, so they make sense only once runBalance has returned. The document
 * must not change while runBalance reads it.
 */
#include "BalanceJob.h"

#include <QDate>
#include <algorithm>
#include <QLocale>

#include "HandEntries.h"
#include "RotaCheckBridge.h"
#include "StopRequest.h"

// Both failure and success are told by the returned pointer; `error` is written only on failure
// and is not tested for null, so the caller must supply a string.
std::shared_ptr<BalanceJob> startBalance(
    const RotaDocument& document, const Conditions& c, QString* error)
{
    const GridStore& g = document.store();
    const std::optional<GridLayout> found = layoutOfGrid(g, c.anno);
    // The pass addresses cells by worker and day, so the workers, shifts, places per shift and
    // days found in the grid must all equal those of the conditions. A rota computed for 10
    // workers is refused once the field says 12.
    if (!found || found->lavoratori != c.lavoratori || found->turni != c.numTurni
        || found->perTurno != c.lavPerTurno || found->giorni != c.giorniAnno()) {
        *error = QStringLiteral("La tabella non contiene turni calcolati con queste condizioni: "
                                "premere prima «Calcola!».");
        return nullptr;
    }
    auto job = std::make_shared<BalanceJob>();
    job->conditions = c;
    job->layout = *found;
    job->names = document.names();
    // The pass keeps the rules the check judges by: the same days taken for Sundays and the
    // same working window, converted once.
    const CheckConditions rules = checkConditionsFor(c, c.lavoratori);
    BalanceConditions k;
    k.year = rules.year;
    k.workers = rules.workers;
    k.shifts = rules.shifts;
    k.perShift = rules.perShift;
    k.runLength = rules.runLength;
    k.maxConsecutive = rules.maxConsecutive;
    k.noSundayWork = rules.noSundayWork;
    k.sundayDays = rules.sundayDays;
    k.windowFrom = rules.windowFrom;
    k.windowTo = rules.windowTo;
    RotaBalancer& b = job->balancer;
    b.setConditions(k);
    const PreviousGrid p = readPreviousGrid(g);
    // Gives the shift number in a worker's entry of a column, where worker w is at index w - 1. A
    // column that is too short, an empty entry and a text that is no number all give 0.
    auto number = [](const std::vector<QString>& column, int32_t w) {
        bool ok = false;
        const int v = w <= int32_t(column.size()) ? column[w - 1].trimmed().toInt(&ok) : 0;
        return ok ? v : 0;
    };
    for (int32_t w = 1; w <= c.lavoratori; ++w) {
        b.setExcludedShift(w, number(p.noTurno, w));
        b.setPreferredShift(w, number(p.turnoPref, w));
    }
    return job;
}

void runBalance(BalanceJob& job, const RotaDocument& document, const std::atomic<bool>& stop)
{
    // The cells are read here, off the window's thread: a large team has millions. A shift
    // number is ASCII, which is its own UTF-8; any other text goes through a QString.
    const GridStore& stored = document.store();
    // Declared outside the loops because `bytes` may point into it until setCell has been called;
    // its content is replaced for each cell that needs converting.
    std::string utf8;
    for (int32_t d = 1; d <= job.layout.giorni; ++d)
        for (int32_t w = 1; w <= job.layout.lavoratori; ++w) {
            std::string_view bytes;
            // Latin-1 bytes equal UTF-8 only below 128: "è" is one byte in the first and two in
            // the second. A cell with a higher byte therefore takes the QString path even though
            // the store can hand out its bytes.
            const bool ascii = stored.latin1Cell(d, w, bytes)
                && std::none_of(bytes.begin(), bytes.end(), [](char ch) { return ch & 0x80; });
            if (!ascii) {
                utf8 = stored.cell(d, w).toStdString();
                bytes = utf8;
            }
            // The balancer takes the worker first and then the day, while the grid takes the
            // column (day) first and then the row (worker). Swapping them compiles without
            // complaint, since both are integers.
            job.balancer.setCell(w, d, bytes, document.isHandEntry(d, w));
        }
    job.balancer.setStopFlag(&stop);
    job.result = job.balancer.run();
    // The flag belongs to the caller and the job may outlive it, so the balancer must not keep the
    // pointer after the run.
    job.balancer.setStopFlag(nullptr);
    // A stop has ended the pass, not the work: the best rota found is still laid out and
    // handed over, so the copies below must not give up.
    const std::atomic<bool> never { false };
    // Must be declared after `never`: locals are destroyed in reverse order, so the scope ends
    // while the flag it points to still exists.
    const StopFlagScope keepGoing(&never);
    GridStore& g = job.grid.grid;
    // Start from a full copy of the document's grid, so that cells the pass does not handle keep
    // their content; only differing worker cells are then overwritten.
    g = document.store();
    job.grid.hand = document.handEntries();
    job.grid.names = document.namesText();
    for (int32_t w = 1; w <= job.layout.lavoratori; ++w)
        for (int32_t d = 1; d <= job.layout.giorni; ++d) {
            const QString now = QString::fromStdString(job.balancer.cell(w, d));
            // Comparing first keeps `changed` down to the cells whose text really differs from the
            // document's. The roster and statistics cells rewritten below are not recorded in it.
            if (now != g.cell(d, w)) {
                g.setCell(d, w, now);
                job.changed.push_back(cellKey(d, w));
            }
        }
    // Rosters and statistics are derived from the worker rows, so they are rewritten only after
    // the last traded cell is in place. prepareStates comes last, when the cells, hand entries and
    // names of the prepared grid are complete.
    writeRostersAndStatistics(g, job.layout, job.names, daysAsSundays(job.conditions));
    document.prepareStates(job.grid);
}

namespace {

// An unchanged spread is given once: 3 before and 3 after with bound 1 reads "scarto 3 (migliore
// possibile 1)", while 5 before gives "scarto da 5 a 3".
QString spreadText(int32_t before, int32_t after, int32_t bound)
{
    return before == after
        ? QStringLiteral("scarto %1 (migliore possibile %2)").arg(after).arg(bound)
        : QStringLiteral("scarto da %1 a %2 (migliore possibile %3)")
              .arg(before)
              .arg(after)
              .arg(bound);
}

QString workerName(const BalanceJob& job, int32_t w)
{
    return workerLabel(w, job.names);
}

} // namespace

QString balanceStatus(const BalanceJob& job)
{
    const BalanceResult& r = job.result;
    const QString head = r.stopped
        ? QStringLiteral(
            "Equilibratura interrotta, tenuto il migliore risultato trovato: %1 celle cambiate.")
        : QStringLiteral("Turni equilibrati: %1 celle cambiate.");
    // The count is filled into the head before the second text is appended, because both texts use
    // %1 for a different value.
    return head.arg(r.changedCells)
        + QStringLiteral(" Giorni lavorati: %1; domeniche: %2; per turno: %3.")
              .arg(spreadText(r.before.daysSpread, r.after.daysSpread, r.after.daysBound),
                  spreadText(r.before.sundaysSpread, r.after.sundaysSpread, r.after.sundaysBound),
                  spreadText(r.before.largestShiftSpread(), r.after.largestShiftSpread(),
                      r.after.largestShiftBound()));
}

// Lists what fell short after the pass. Spreads are held against their bound, quick returns and
// uncovered places against zero, and shift changes against their number before the pass, as they
// have no bound.
QString balanceSummary(const BalanceJob& job)
{
    const BalanceResult& r = job.result;
    QStringList missed;
    if (r.after.daysSpread > r.after.daysBound)
        missed << QStringLiteral("giorni lavorati a scarto %1").arg(r.after.daysSpread);
    if (r.after.sundaysSpread > r.after.sundaysBound)
        missed << QStringLiteral("domeniche a scarto %1").arg(r.after.sundaysSpread);
    // Index 0 is shift 1. With spread 2 and bound 1 there, the line reads "turno 1 a scarto 2"; a
    // spread equal to its bound is not listed.
    for (size_t s = 0; s < r.after.shiftSpread.size(); ++s)
        if (r.after.shiftSpread[s] > r.after.shiftBound[s])
            missed << QStringLiteral("turno %1 a scarto %2").arg(s + 1).arg(r.after.shiftSpread[s]);
    if (r.after.quickReturns > 0)
        missed << QStringLiteral("%1 turni 1 dopo l'ultimo turno del giorno prima")
                      .arg(r.after.quickReturns);
    if (r.after.uncoveredPlaces > 0)
        missed << QStringLiteral("%1 posti scoperti che nessuno scambio può coprire")
                      .arg(r.after.uncoveredPlaces);
    if (r.after.shiftChanges > r.before.shiftChanges)
        missed << QStringLiteral(
            "più cambi di turno: da %1 a %2, necessari per equilibrare i turni")
                      .arg(r.before.shiftChanges)
                      .arg(r.after.shiftChanges);
    QString text
        = QStringLiteral("Garantito: voci a mano intatte, turni esclusi rispettati, "
                         "regola di riposo verificata, nessun nuovo turno 1 dopo l'ultimo turno né "
                         "riposo breve, copertura di ogni turno invariata.");
    if (!missed.isEmpty())
        text += QStringLiteral(" Non raggiunto: ") + missed.join(QStringLiteral("; "))
            + QLatin1Char('.');
    return text;
}

std::vector<BalanceComparisonRow> balanceComparison(const BalanceJob& job)
{
    const BalanceFigures& b = job.result.before;
    const BalanceFigures& a = job.result.after;
    const QString spreadTip = QStringLiteral(
        "Differenza fra il lavoratore che ne ha di più e quello che ne ha di meno; il migliore "
        "possibile è 0 se il totale si divide in parti uguali, altrimenti 1.");
    std::vector<BalanceComparisonRow> rows;
    auto spread = [&](const QString& measure, int32_t before, int32_t after, int32_t best) {
        rows.push_back({ measure, QString::number(before), QString::number(after),
            QString::number(best), spreadTip });
    };
    spread(QStringLiteral("Scarto giorni lavorati"), b.daysSpread, a.daysSpread, a.daysBound);
    spread(QStringLiteral("Scarto domeniche lavorate"), b.sundaysSpread, a.sundaysSpread,
        a.sundaysBound);
    // Stops at the shorter of the two lists, so a shift without a figure on both sides gets no
    // row.
    for (size_t s = 0; s < a.shiftSpread.size() && s < b.shiftSpread.size(); ++s)
        spread(QStringLiteral("Scarto turno %1").arg(s + 1), b.shiftSpread[s], a.shiftSpread[s],
            a.shiftBound[s]);
    auto count = [&](const QString& measure, qint64 before, qint64 after, const QString& tip) {
        rows.push_back({ measure, QString::number(before), QString::number(after), {}, tip });
    };
    count(QStringLiteral("Turno 1 dopo l'ultimo turno"), b.quickReturns, a.quickReturns,
        QStringLiteral("Volte in cui un lavoratore fa il primo turno il giorno dopo l'ultimo."));
    count(QStringLiteral("Cambi di turno il giorno dopo"), b.adjacentChanges, a.adjacentChanges,
        QStringLiteral("Volte in cui un lavoratore cambia turno da un giorno al successivo."));
    count(QStringLiteral("Cambi di turno"), b.shiftChanges, a.shiftChanges,
        QStringLiteral("Volte in cui un lavoratore cambia turno al giorno lavorato seguente, "
                       "con o senza riposi in mezzo."));
    // Without runs there is no share to give, and the dash also avoids dividing by zero. The
    // product is taken in 64 bits before the division, which rounds down: 2 exact runs of 3 give
    // 66 %.
    auto share = [](const BalanceFigures& f) {
        return f.runs == 0 ? QStringLiteral("–")
                           : QStringLiteral("%1 %").arg(100 * qint64(f.exactRuns) / f.runs);
    };
    rows.push_back({ QStringLiteral("Sequenze di %1 giorni").arg(job.conditions.ripTurni),
        share(b), share(a), {},
        QStringLiteral("Quota delle sequenze su un turno lunghe esattamente quanto la "
                       "«Ripetizione turno preferibile».") });
    count(QStringLiteral("Posti scoperti"), b.uncoveredPlaces, a.uncoveredPlaces,
        QStringLiteral("Gli scambi non cambiano quanti lavorano in ogni turno: i posti che il "
                       "calcolo ha lasciato scoperti restano tali."));
    return rows;
}

QStringList balanceSwaps(const BalanceJob& job)
{
    QStringList lines;
    const QLocale it(QLocale::Italian);
    // Day 1 is 1 January, hence the minus one. Day 60 adds 59 days and is 1 March in a common
    // year, 29 February in a leap year.
    auto date = [&](int32_t d) {
        return it.toString(
            QDate(job.conditions.anno, 1, 1).addDays(d - 1), QStringLiteral("d MMMM"));
    };
    // The texts are passed to a single arg call, which replaces the markers in one go; with
    // chained calls a "%3" inside a worker's name would be taken for a marker.
    for (const BalanceSwap& s : job.result.swaps)
        lines << (s.fromDay == s.toDay
                ? QStringLiteral("%1 e %2 scambiati il %3")
                      .arg(workerName(job, s.first), workerName(job, s.second), date(s.fromDay))
                : QStringLiteral("%1 e %2 scambiati dal %3 al %4")
                      .arg(workerName(job, s.first), workerName(job, s.second), date(s.fromDay),
                          date(s.toDay)));
    return lines;
}
