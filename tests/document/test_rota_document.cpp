// The document and its jobs without a window: what the window's commands rely on when they
// undo, redo and mark the plan as saved.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <functional>
#include <stdexcept>

#include "Conditions.h"
#include "GridLayout.h"
#include "RotaDocument.h"
#include "RotaJobs.h"
#include "TTurniUnit.h"

namespace {

// The conditions as a user would type them, all text but the two dates, which span the whole year.
// Only the four arguments vary; the other fields stay fixed, so two calls with the same arguments
// give equal conditions.
ConditionFields fieldsFor(int year, int workers, int shifts, int perShift)
{
    ConditionFields f;
    f.anno = QString::number(year);
    f.lavoratori = QString::number(workers);
    f.numTurni = QString::number(shifts);
    f.lavPerTurno = QString::number(perShift);
    f.ripTurni = QStringLiteral("5");
    f.tipoScacchiera = QStringLiteral("-1");
    f.maxGGCons = QStringLiteral("6");
    f.dataDa = QDate(year, 1, 1);
    f.dataA = QDate(year, 12, 31);
    return f;
}

// The conditions of those fields, as a command reads them.
Conditions conditionsFor(int year, int workers, int shifts, int perShift)
{
    Conditions c;
    QString error;
    // Stops the whole run: QVERIFY leaves its function with a bare return, so it can't be used in
    // a function that returns a value.
    if (!readConditions(fieldsFor(year, workers, shifts, perShift), &c, &error))
        qFatal("%s", qPrintable(error));
    return c;
}

// Size, fixed counts, every text of the grid with a margin beyond its size (where the store
// keeps texts too), the hand entries and the names: what an undone step must bring back.
QString contentOf(const RotaDocument& d)
{
    const GridStore& g = d.store();
    QString s = QStringLiteral("%1x%2 fixed %3,%4\n")
                    .arg(g.colCount())
                    .arg(g.rowCount())
                    .arg(g.fixedCols())
                    .arg(g.fixedRows());
    // Empty cells are skipped, so a cell cleared to empty text reads the same as one never
    // written.
    for (int c = 0; c < g.colCount() + 2; ++c)
        for (int r = 0; r < g.rowCount() + 2; ++r)
            if (!g.cell(c, r).isEmpty())
                s += QStringLiteral("%1,%2=%3\n").arg(c).arg(r).arg(g.cell(c, r));
    s += QStringLiteral("hand:");
    for (quint64 k : d.handEntries())
        s += QStringLiteral(" %1,%2").arg(cellKeyCol(k)).arg(cellKeyRow(k));
    return s + QStringLiteral("\nnames: ") + d.namesText();
}

// What the window does for "Calcola!" and "Ricalcola", minus the work runner.
void compute(RotaDocument& d, TTurni& planner, const Conditions& c, bool handOnly)
{
    // Stays false for the whole call, so the job is never asked to stop and runs to its end.
    const std::atomic<bool> stop { false };
    auto job = startCompute(d, c, handOnly);
    runCompute(*job, d, QLocale(QLocale::Italian), stop);
    // The planner is taken out of the job, which dies with this function; what goes into the grid
    // is the job's result, placed as one undo step.
    planner = std::move(*job->planner);
    d.placeGrid(handOnly ? QStringLiteral("Ricalcola") : QStringLiteral("Calcola"), job->result);
}

// The blank grid is prepared first and placed afterwards, so the document changes in a single undo
// step.
void reset(RotaDocument& d, const Conditions& c)
{
    PreparedGrid ready = resetGrid(d, layoutFor(c), QLocale(QLocale::Italian));
    d.placeGrid(QStringLiteral("Azzera"), ready);
}

// Answers false, leaving the document as it was, when the file is refused.
bool load(RotaDocument& d, const QString& path)
{
    LoadResult loaded = loadPlanOrGrid(path, d);
    if (!loaded.ok)
        return false;
    // Only a plan brings conditions with it; a grid text file leaves the document's own in place.
    if (loaded.plan)
        d.setConditions(loaded.conditions);
    d.placeGrid(QStringLiteral("Load"), loaded.grid);
    return true;
}

} // namespace

class TestRotaDocument : public QObject {
    Q_OBJECT

private slots:
    void everyStepUndoesByteForByte();
    void modifiedFollowsTheHistoryAndTheConditions();
    void failedReplaceLeavesTheDocumentAsItWas();
};

// Takes a snapshot after each step, then walks the history back and forth against them. states
// holds one entry more than labels: states[0] is the new document and states[i] is what labels[i -
// 1] left behind.
void TestRotaDocument::everyStepUndoesByteForByte()
{
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("piano.orvanta"));
    const QString text = dir.filePath(QStringLiteral("griglia.txt"));
    RotaDocument d;
    // The names editor follows the document through this signal alone.
    QString namesShown;
    connect(&d, &RotaDocument::namesChanged, this, [&](const QString& t) { namesShown = t; });
    Conditions c;
    QString error;
    QVERIFY2(readConditions(fieldsFor(2026, 4, 3, 1), &c, &error), qPrintable(error));
    d.setConditions(fieldsFor(2026, 4, 3, 1));
    d.markSaved(QString());
    TTurni planner;
    // Row 10, right only for 4 workers on 3 shifts of 1 as set above. The workers' statistics
    // follow it in order, so H + 2 is the second worker's row and H + 4 the fourth's.
    const int H = 4 + 3 + 3; // the statistics header row

    QStringList states { contentOf(d) };
    QStringList labels;
    int saved = 0;
    // Each make must push exactly one undo step: with none or two, the snapshots would no longer
    // line up with the history.
    auto step = [&](const char* what, const std::function<void()>& make) {
        make();
        states << contentOf(d);
        labels << QLatin1String(what);
    };
    step("reset", [&] { reset(d, c); });
    step("cell typed in a worker row", [&] { d.editCell(3, 1, QStringLiteral("malattia")); });
    step("compute", [&] { compute(d, planner, c, false); });
    // Both files are written from the same computed state: the text one is loaded as the last
    // step, the plan after the undo and redo walks.
    QVERIFY(savePlanOrGrid(d, plan, false).ok);
    QVERIFY(savePlanOrGrid(d, text, true).ok);
    d.markSaved(plan);
    // Index 3 here: the new document and three steps have been recorded.
    saved = states.size() - 1;
    step("cell typed in the statistics", [&] { d.editCell(1, H + 2, QStringLiteral("1")); });
    step("recompute", [&] { compute(d, planner, c, true); });
    // The blank second line leaves worker 2 without a name, which the rename below fills in.
    step("names", [&] { d.setNames(QStringLiteral("Anna\n\nCarlo Ω")); });
    step("rename", [&] { d.renameWorker(2, QStringLiteral("Bea")); });
    step("paste", [&] {
        d.writeCells(QStringLiteral("Incolla"),
            { { 5, 2, QStringLiteral("a"), true }, { 6, 2, QStringLiteral("b"), true },
                { 5, 3, QStringLiteral("c"), true }, { 6, 3, QStringLiteral("d"), true } });
    });
    // Clears one diagonal of the pasted block, so "b" and "c" remain beside the emptied cells.
    step("delete", [&] {
        d.writeCells(
            QStringLiteral("Cancella"), { { 5, 2, QString(), true }, { 6, 3, QString(), true } });
    });
    step("cells with their names", [&] {
        const QString list = QStringLiteral("Anna\nBea\nCarlo Ω\nDario");
        d.writeCells(QStringLiteral("Nomi"),
            { { 0, 4, QStringLiteral("Dario"), false },
                { 0, H + 4, QStringLiteral("Dario"), false } },
            &list);
    });
    step("whole grid rewritten", [&] {
        // The grid grows by a column and the hand entries change in the same step, so undo has to
        // bring back the size, the texts and the entries together.
        d.replaceGrid(QStringLiteral("Riscrivi"), [](GridStore& g, HandEntries& h) {
            g.setColCount(g.colCount() + 1);
            g.setCell(g.colCount() - 1, 1, QStringLiteral("nuova"));
            h.insert(cellKey(g.colCount() - 1, 1));
            h.erase(cellKey(5, 2));
        });
    });
    step("reset keeping the names", [&] { reset(d, c); });
    // A failing QVERIFY returns from this lambda only: the failure is recorded, but the step is
    // still added and the test goes on.
    step("grid text file loaded", [&] { QVERIFY(load(d, text)); });

    QCOMPARE(d.undoStack()->count(), states.size() - 1);
    // Without this, a step that did nothing would make its undo and redo pass for no reason.
    for (int i = 1; i < states.size(); ++i)
        QVERIFY2(states[i] != states[i - 1], qPrintable(labels[i - 1] + " changed nothing"));

    // The document stands at the last state, so the first undo must give the one before it, and
    // labels[i] names the step just undone.
    for (int i = states.size() - 2; i >= 0; --i) {
        d.undoStack()->undo();
        QVERIFY2(contentOf(d) == states[i], qPrintable("undo of " + labels[i]));
        QCOMPARE(namesShown, d.namesText());
        // The save was made at state 3, so the mark must clear there and nowhere else, the new
        // document included.
        QCOMPARE(d.isModified(), i != saved);
    }
    for (int i = 1; i < states.size(); ++i) {
        d.undoStack()->redo();
        QVERIFY2(contentOf(d) == states[i], qPrintable("redo of " + labels[i - 1]));
        QCOMPARE(namesShown, d.namesText());
        QCOMPARE(d.isModified(), i != saved);
    }

    // A plan loaded is a step too, saved as it comes: undone, the grid before it comes back,
    // unsaved.
    const QString beforeLoad = contentOf(d);
    QVERIFY(load(d, plan));
    d.markSaved(plan);
    QCOMPARE(contentOf(d), states[saved]);
    QVERIFY(!d.isModified());
    d.undoStack()->undo();
    QCOMPARE(contentOf(d), beforeLoad);
    QVERIFY(d.isModified());
    d.undoStack()->redo();
    QCOMPARE(contentOf(d), states[saved]);
    QVERIFY(!d.isModified());
}

// The mark depends on two things at once, the place in the undo history and the conditions
// compared with the saved ones; each is moved alone, then the conditions again with the history
// clean.
void TestRotaDocument::modifiedFollowsTheHistoryAndTheConditions()
{
    RotaDocument d;
    QSignalSpy changed(&d, &RotaDocument::modificationChanged);
    // Each change of the mark is announced, or the title would keep the old one.
    auto expect = [&](bool modified) {
        // Read and cleared on every call, so only signals since the previous call count. Call it
        // after each change, or an earlier signal would vouch for a later one.
        const bool announced = !changed.isEmpty();
        changed.clear();
        return d.isModified() == modified && announced;
    };
    const ConditionFields typed = fieldsFor(2026, 4, 3, 1);
    ConditionFields other = typed;
    other.anno = QStringLiteral("2027");

    d.setConditions(typed);
    QVERIFY(expect(true));
    d.markSaved(QStringLiteral("piano.orvanta"));
    QVERIFY(expect(false));
    QCOMPARE(d.filePath(), QStringLiteral("piano.orvanta"));
    d.setConditions(other);
    QVERIFY(expect(true));
    d.setConditions(typed); // typed back as saved
    QVERIFY(expect(false));

    reset(d, conditionsFor(2026, 4, 3, 1));
    QVERIFY(expect(true));
    d.undoStack()->undo();
    QVERIFY(expect(false));
    d.undoStack()->redo();
    QVERIFY(expect(true));
    // Saving here moves the clean point past the reset, so undoing the next edit is enough to
    // clear the mark.
    d.markSaved(QStringLiteral("altro.orvanta"));
    QVERIFY(expect(false));
    QCOMPARE(d.filePath(), QStringLiteral("altro.orvanta"));
    d.editCell(2, 2, QStringLiteral("x"));
    QVERIFY(expect(true));
    d.undoStack()->undo();
    QVERIFY(expect(false));
    // A clean history does not hide conditions changed since the save.
    d.setConditions(other);
    QVERIFY(expect(true));
}

// The callback spoils the size, the texts and the hand entries before it throws; the exception
// must reach the caller with all of them restored and no step added.
void TestRotaDocument::failedReplaceLeavesTheDocumentAsItWas()
{
    RotaDocument d;
    reset(d, conditionsFor(2026, 4, 3, 1));
    d.setNames(QStringLiteral("Anna\nBea"));
    d.editCell(7, 2, QStringLiteral("ferie"));
    d.markSaved(QString());
    const QString before = contentOf(d);
    const int steps = d.undoStack()->count();
    const int workerRows = d.workerRows();

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, [&] {
        d.replaceGrid(QStringLiteral("Riscrivi"), [](GridStore& g, HandEntries& h) {
            // Cut to 3 by 2, the grid no longer reaches the "ferie" typed at column 7, row 2, so
            // restoring the size alone would not be enough.
            g.setColCount(3);
            g.setRowCount(2);
            g.setCell(1, 1, QStringLiteral("a metà"));
            h.clear();
            throw std::runtime_error("failed half-way");
        });
    }());
    QCOMPARE(contentOf(d), before);
    QCOMPARE(d.undoStack()->count(), steps);
    // Checked apart because contentOf does not include it.
    QCOMPARE(d.workerRows(), workerRows);
    QVERIFY(!d.isModified());
    // The views' model ended its reset on the grid as it was.
    QCOMPARE(d.model()->rowCount(), d.store().rowCount() - d.store().fixedRows());
    QCOMPARE(d.model()->columnCount(), d.store().colCount() - d.store().fixedCols());
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRotaDocument)
#include "test_rota_document.moc"
