#include "RotaJobs.h"

#include <QFile>
#include <functional>

#include "GridFile.h"
#include "PlanFile.h"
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
    const RotaDocument& document, const TTurni& planner, const Conditions& c, bool handOnly)
{
    auto job = std::make_shared<ComputeJob>();
    job->conditions = c;
    job->handOnly = handOnly;
    // Everything the new layout takes from the grid is read before the planner runs.
    job->previous = readPreviousGrid(document.store());
    job->layout = layoutFor(c);
    job->names = document.names();
    job->result.names = document.namesText();
    job->planner = std::make_shared<TTurni>(planner);
    applyConditions(c, *job->planner);
    job->planner->Inizializza();
    const HandEntries& hand = document.handEntries();
    copyIntoPlanner(document.store(), job->previous, job->layout, *job->planner,
        handOnly ? std::function<bool(int, int)>(
            [&](int col, int row) { return hand.count(cellKey(col, row)) != 0; })
                 : std::function<bool(int, int)>());
    return job;
}

void runCompute(ComputeJob& job, const RotaDocument& document, const QLocale& locale,
    const std::atomic<bool>& stop)
{
    TTurni& planner = *job.planner;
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
    layOutGrid(g, l, job.previous, locale, job.names);
    writeResult(g, l, planner, job.names);
    g.restoreFixed();
    for (auto it = kept.begin(); it != kept.end();)
        it = g.cell(cellKeyCol(*it), cellKeyRow(*it)).isEmpty() ? kept.erase(it) : std::next(it);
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
