#include "RotaJobs.h"

#include <QFile>
#include <functional>

#include "GridFile.h"
#include "PlanFile.h"
#include "Replan.h"
#include "SafeFile.h"
#include "TTurniUnit.h"

GridLayout layoutFor(const Conditions& c)
{
    return { c.anno, c.lavoratori, c.numTurni, c.lavPerTurno, c.giorniAnno() };
}

QString describeConditions(const Conditions& c)
{
    return QStringLiteral("anno %1, %2 lavoratori, %3 turni da %4")
        .arg(c.anno)
        .arg(c.lavoratori)
        .arg(c.numTurni)
        .arg(c.lavPerTurno);
}

std::shared_ptr<ComputeJob> startCompute(
    const RotaDocument& document, const Conditions& c, bool handOnly)
{
    auto job = std::make_shared<ComputeJob>();
    job->conditions = c;
    job->handOnly = handOnly;
    // Everything the new layout takes from the grid is read before the planner runs.
    job->previous = readPreviousGrid(document.store());
    job->layout = layoutFor(c);
    job->names = document.names();
    job->result.names = document.namesText();
    // A new planner rather than a copy of the last one: copying a large team's rows and then
    // emptying every cell of them cost more than the rest of the preparation.
    job->planner = std::make_shared<TTurni>();
    return job;
}

std::shared_ptr<ComputeJob> startReplan(
    const RotaDocument& document, const Conditions& c, int fromDay, QString* error)
{
    const GridStore& g = document.store();
    const std::optional<GridLayout> l = layoutOfGrid(g, c.anno);
    if (yearOfDate(g.cell(1, 0)) != c.anno || !l || l->lavoratori != c.lavoratori
        || l->turni != c.numTurni || l->perTurno != c.lavPerTurno) {
        *error = QStringLiteral("La tabella non è un calcolo di queste condizioni: per "
                                "ripianificare, prima «Calcola!».");
        return nullptr;
    }
    if (fromDay < 1 || fromDay > c.dataA.dayOfYear()) {
        *error = QStringLiteral("Il giorno da cui ripianificare deve cadere nell'anno %1 e "
                                "non dopo «Al giorno» (%2).")
                     .arg(c.anno)
                     .arg(c.dataA.toString(QStringLiteral("dd/MM/yyyy")));
        return nullptr;
    }
    Conditions window = c;
    window.dataDa = QDate(c.anno, 1, 1).addDays(fromDay - 1);
    auto job = startCompute(document, window, false);
    job->replanFrom = fromDay;
    return job;
}

namespace {

// Sizing the planner's copy for a large team takes a few hundred milliseconds: it is done
// with the work, off the window's thread when the work is.
void fillPlanner(ComputeJob& job, const RotaDocument& document)
{
    const Conditions& c = job.conditions;
    applyConditions(c, *job.planner);
    job.planner->Inizializza();
    const HandEntries& hand = document.handEntries();
    // Days outside the window are not planned again: their cells stay as they are, and the
    // days planned next to them see the work done there.
    const bool sameYear = yearOfDate(document.store().cell(1, 0)) == c.anno;
    const int fromDay = c.dataDa.dayOfYear(), toDay = c.dataA.dayOfYear();
    copyIntoPlanner(document.store(), job.previous, job.layout, *job.planner,
        job.handOnly ? std::function<bool(int, int)>([&](int col, int row) {
            return hand.count(cellKey(col, row)) != 0
                || (sameYear && (col < fromDay || col > toDay));
        })
                     : std::function<bool(int, int)>());
}

// The planner looks back, not ahead: a place it fills may break the rules for an assignment
// kept after it. Such fills go again, so that every kept assignment stays valid; then each
// place still empty goes to a worker who may take it, if any.
void finishReplan(
    ComputeJob& job, const RotaDocument& document, GridStore& g, const std::atomic<bool>& stop)
{
    const GridLayout& l = job.layout;
    const int toDay = job.conditions.dataA.dayOfYear();
    HandEntries fills;
    for (int w = 1; w <= l.lavoratori; ++w)
        for (int d = job.replanFrom; d <= toDay; ++d)
            if (shiftOfCell(g.cell(d, w), l.turni) != 0
                && shiftOfCell(document.store().cell(d, w), l.turni) == 0)
                fills.insert(cellKey(d, w));
    for (const auto& [col, row] : conflictingAssignments(g, document.handEntries(), job.conditions,
             job.previous, job.replanFrom, toDay, &stop, &fills)) {
        g.setCell(col, row, QString());
        job.planner->SetRisultato(row, col, std::string());
    }
    for (const Placement& p : placesToFill(g, document.handEntries(), job.conditions, job.previous,
             job.replanFrom, toDay, &stop)) {
        g.setCell(p.col, p.row, QString::number(p.shift));
        job.planner->SetRisultato(p.row, p.col, std::to_string(p.shift));
    }
    writeRostersAndStatistics(g, l, job.names, daysAsSundays(job.conditions));
}

} // namespace

void runCompute(ComputeJob& job, const RotaDocument& document, const QLocale& locale,
    const std::atomic<bool>& stop)
{
    fillPlanner(job, document);
    TTurni& planner = *job.planner;
    if (job.replanFrom > 0) {
        job.removed = conflictingAssignments(document.store(), document.handEntries(),
            job.conditions, job.previous, job.replanFrom, job.conditions.dataA.dayOfYear(), &stop);
        for (const auto& [col, row] : job.removed)
            planner.SetRisultato(row, col, std::string());
    }
    planner.SetInterruzione(&stop);
    planner.Calcola();
    planner.SetInterruzione(nullptr);

    const GridLayout& l = job.layout;
    // A fresh store: the layout below empties the grid anyway, and a copy of the old one
    // cost as much as the rest of the command.
    GridStore& g = job.result.grid;
    // Hand entries stay hand entries where the worker and the day still exist.
    HandEntries& kept = job.result.hand;
    for (quint64 k : document.handEntries()) {
        const int col = cellKeyCol(k), row = cellKeyRow(k);
        if (row >= 1 && row <= std::min(job.previous.lavoratori, l.lavoratori) && col >= 1
            && col <= l.giorni)
            kept.insert(k);
    }
    // writeResult writes every count.
    layOutGrid(g, l, job.previous, locale, job.names, false);
    if (job.replanFrom > 0) {
        writeResult(g, l, planner, job.names, daysAsSundays(job.conditions));
        finishReplan(job, document, g, stop);
    } else {
        writeResult(g, l, planner, job.names, daysAsSundays(job.conditions), &job.codes.emplace());
    }
    g.restoreFixed();
    for (auto it = kept.begin(); it != kept.end();)
        it = g.cell(cellKeyCol(*it), cellKeyRow(*it)).isEmpty() ? kept.erase(it) : std::next(it);
    // Only a re-plan and "Ricalcola" tell what they changed; "Calcola!" replans everything.
    if ((job.replanFrom > 0 || job.handOnly) && job.previous.lavoratori == l.lavoratori
        && document.store().colCount() == g.colCount())
        job.changed = changedWorkerCells(document.store(), g, l.lavoratori, l.giorni);
    document.prepareStates(job.result);
}

PreparedGrid resetGrid(
    const RotaDocument& document, const GridLayout& layout, const QLocale& locale)
{
    PreparedGrid p;
    p.names = document.namesText();
    layOutGrid(p.grid, layout, readPreviousGrid(document.store()), locale, document.names());
    p.grid.restoreFixed();
    document.prepareStates(p);
    return p;
}

LoadResult loadPlanOrGrid(const QString& path, const RotaDocument& document)
{
    LoadResult r;
    // A look at the first bytes says which reader to use; each reader then opens the file
    // again and explains any refusal (a missing file, a FIFO, a folder).
    QByteArray start;
    {
        QFile file;
        if (openRegularFile(path, file, nullptr) == OpenResult::Opened)
            start = file.read(64);
    }
    r.plan = looksLikePlanFile(start);
    PreparedGrid& p = r.grid;
    if (r.plan) {
        PlanFile plan;
        r.ok = readPlanFile(path, &plan, &r.error);
        if (!r.ok)
            return r;
        r.conditions = plan.condizioni;
        r.warning = plan.warning;
        p.grid = std::move(plan.griglia);
        p.hand = std::move(plan.manuali);
        p.names = textFromNames(plan.nomi);
    } else {
        GridFile file;
        r.ok = readGridFile(path, &file, &r.error);
        if (!r.ok)
            return r;
        r.defect = gridFileDefect(file);
        applyGridFile(file, p.grid);
        file = GridFile();
        // A text file keeps no origin: shift numbers count as computed, every other text in
        // a worker row as typed by hand.
        const FoundLayout l = findGridLayout(p.grid);
        for (const auto& [col, row] :
            handEntriesOfTextFile(p.grid, l.workers, l.shifts ? l.shifts : kMaxShifts))
            p.hand.insert(cellKey(col, row));
        p.names = textFromNames(namesFromGrid(p.grid, l.workers));
    }
    document.prepareStates(p);
    return r;
}

SaveResult savePlanOrGrid(const RotaDocument& document, const QString& path, bool asText)
{
    SaveResult r;
    if (asText) {
        r.ok = saveGridFile(document.store(), path, &r.error);
        return r;
    }
    const std::vector<QString> names = document.names();
    r.ok = savePlanFile(
        PlanFileParts { document.conditions(), names, document.store(), document.handEntries() },
        path, &r.error);
    return r;
}
