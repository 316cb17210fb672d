// Absences, filling a selection and re-planning, on the document without a window: what
// "Assenza…", the list of absences, Ctrl+Enter, "Ricalcola" and "Ripianifica dal…" rely on.

#include <gtest/gtest.h>

#include <QLocale>
#include <atomic>
#include <cstdio>
#include <set>

#include "Absences.h"
#include "GridLayout.h"
#include "Replan.h"
#include "RotaCheckBridge.h"
#include "RotaDocument.h"
#include "RotaJobs.h"
#include "TTurniUnit.h"
#include "ValidFields.h"

namespace {

constexpr int kJuly1 = 182; // of 2026
constexpr int kJuly14 = 195;

Conditions conditionsOf(const ConditionFields& fields)
{
    Conditions c;
    QString error;
    if (!readConditions(fields, &c, &error))
        ADD_FAILURE() << s(error);
    return c;
}

// What the window does for "Calcola!", "Ricalcola" and "Ripianifica dal…", minus the runner.
std::shared_ptr<ComputeJob> run(RotaDocument& d, TTurni& planner, std::shared_ptr<ComputeJob> job)
{
    const std::atomic<bool> stop { false };
    runCompute(*job, d, QLocale(QLocale::Italian), stop);
    planner = std::move(*job->planner);
    d.placeGrid(QStringLiteral("step"), job->result);
    return job;
}

// The default team for 2026, computed.
void computed(RotaDocument& d, TTurni& planner, const ConditionFields& fields = campiValidi())
{
    d.setConditions(fields);
    run(d, planner, startCompute(d, conditionsOf(fields), false));
}

QString rowText(const RotaDocument& d, int worker, int from, int to)
{
    QStringList cells;
    for (int day = from; day <= to; ++day)
        cells << d.store().cell(day, worker);
    return cells.join(QLatin1Char('|'));
}

const CheckReport& checked(RotaCheckBridge& bridge, const ConditionFields& fields)
{
    bridge.setConditions(fields);
    bridge.rebuild();
    bridge.check();
    return bridge.report();
}

} // namespace

TEST(Absences, RunsOfOneMarkInAWorkerRow)
{
    RotaDocument d;
    TTurni planner;
    computed(d, planner);
    d.writeCells(QStringLiteral("t"),
        { { 10, 1, "ferie", true }, { 11, 1, "ferie", true }, { 12, 1, "malattia", true },
            { 14, 1, "ferie", true }, { 20, 3, "corso Bls", true }, { 21, 3, "corso Bls", true } });
    const std::vector<Absence> expected { { 1, 10, 11, "ferie" }, { 1, 12, 12, "malattia" },
        { 1, 14, 14, "ferie" }, { 3, 20, 21, "corso Bls" } };
    EXPECT_EQ(findAbsences(d), expected);
    EXPECT_EQ(expected.back().days(), 2);
    // The check's scorecard gives each worker's days away by kind.
    EXPECT_EQ(s(absenceDaysText(d.store())), "Op1: ferie 3, malattia 1; Op3: corso Bls 2");
}

TEST(Absences, WrittenListedRemovedAndUndone)
{
    RotaDocument d;
    TTurni planner;
    computed(d, planner);
    const GridStore before = d.store();
    const AbsenceRequest r { 2, kJuly1, kJuly14, QStringLiteral(" ferie ") };
    ASSERT_EQ(absenceRequestError(d, r), QString());
    EXPECT_EQ(d.writeCells(QStringLiteral("Assenza"), absenceWrites(d, r, false)), 14u);
    EXPECT_EQ(d.undoStack()->count(), 2);
    ASSERT_EQ(findAbsences(d), (std::vector<Absence> { { 2, kJuly1, kJuly14, "ferie" } }));
    for (int day = kJuly1; day <= kJuly14; ++day)
        EXPECT_TRUE(d.isHandEntry(day, 2));

    d.writeCells(QStringLiteral("Rimuovi assenza"), removalWrites(findAbsences(d).front()));
    EXPECT_TRUE(findAbsences(d).empty());
    EXPECT_EQ(rowText(d, 2, kJuly1, kJuly14), QStringList(14, QString()).join(QLatin1Char('|')));

    d.undoStack()->undo();
    EXPECT_EQ(findAbsences(d).size(), 1u);
    d.undoStack()->undo();
    EXPECT_TRUE(findAbsences(d).empty());
    for (int day = 1; day <= 365; ++day)
        EXPECT_EQ(d.store().cell(day, 2), before.cell(day, 2)) << day;
}

TEST(Absences, HandEntriesInTheWayStayUnlessOverwritten)
{
    RotaDocument d;
    TTurni planner;
    computed(d, planner);
    d.writeCells(QStringLiteral("t"), { { 3, 1, "2", true }, { 5, 1, "ferie", true } });
    const AbsenceRequest r { 1, 2, 6, QStringLiteral("ferie") };
    // The typed shift is in the way; the same mark already there is not.
    EXPECT_EQ(handEntriesInTheWay(d, r), std::vector<int> { 3 });
    for (const bool overwrite : { false, true }) {
        std::set<int> days;
        for (const CellWrite& w : absenceWrites(d, r, overwrite))
            days.insert(w.col);
        EXPECT_EQ(days.count(3), overwrite ? 1u : 0u);
        EXPECT_EQ(days.size(), overwrite ? 5u : 4u);
    }
}

TEST(Absences, RequestsRefusedWithAReason)
{
    RotaDocument d;
    TTurni planner;
    computed(d, planner);
    const AbsenceRequest refused[] = { { 0, 1, 2, "ferie" }, { 5, 1, 2, "ferie" },
        { 1, 3, 2, "ferie" }, { 1, 1, 366, "ferie" }, { 1, 1, 2, "  " }, { 1, 1, 2, "2" } };
    for (const AbsenceRequest& r : refused)
        EXPECT_FALSE(absenceRequestError(d, r).isEmpty())
            << r.worker << " " << r.firstDay << "-" << r.lastDay << " " << s(r.kind);
}

TEST(Absences, FillMakesHandEntriesOnlyInWorkerRows)
{
    RotaDocument d;
    TTurni planner;
    computed(d, planner);
    // From the fixed column and row, over workers 3 and 4, the blank row and a roster row.
    const std::vector<CellWrite> writes = fillWrites(d, QRect(QPoint(0, 3), QPoint(2, 6)), "x");
    ASSERT_EQ(writes.size(), 8u);
    for (const CellWrite& w : writes) {
        EXPECT_GE(w.col, 1);
        EXPECT_EQ(w.manual, w.row <= 4) << w.row;
    }
    EXPECT_EQ(d.writeCells(QStringLiteral("Riempi"), writes), 8u);
    d.undoStack()->undo();
    EXPECT_NE(d.store().cell(1, 3), QStringLiteral("x"));
}

// "Ricalcola" with "Dal giorno" on 1 July plans July to December again, and keeps January to
// June cell for cell.
TEST(Recompute, KeepsTheDaysBeforeTheWindow)
{
    RotaDocument d;
    TTurni planner;
    computed(d, planner);
    const GridStore before = d.store();
    ConditionFields fields = campiValidi();
    fields.dataDa = QDate(2026, 7, 1);
    d.writeCells(QStringLiteral("t"), { { kJuly1 + 3, 1, "ferie", true } });
    run(d, planner, startCompute(d, conditionsOf(fields), true));
    for (int w = 1; w <= 4; ++w)
        EXPECT_EQ(rowText(d, w, 1, kJuly1 - 1),
            [&] {
                QStringList cells;
                for (int day = 1; day < kJuly1; ++day)
                    cells << before.cell(day, w);
                return cells.join(QLatin1Char('|'));
            }())
            << "worker " << w;
    EXPECT_EQ(d.store().cell(kJuly1 + 3, 1), QStringLiteral("ferie"));
    RotaCheckBridge bridge(d.store());
    const CheckReport& report = checked(bridge, fields);
    EXPECT_EQ(report.problems, 0);
    EXPECT_EQ(bridge.periodText(), QStringLiteral("dal 1 lug al 31 dic"));
}

// A shift typed by hand that breaks the rest rule or the staffing of computed neighbours:
// only the computed cells in conflict go.
TEST(Replan, TakesAwayOnlyTheConflicts)
{
    RotaDocument d;
    TTurni planner;
    computed(d, planner);
    const Conditions c = conditionsOf(campiValidi());
    const PreviousGrid previous = readPreviousGrid(d.store());
    EXPECT_TRUE(conflictingAssignments(d.store(), d.handEntries(), c, previous, 1, 365).empty());

    // Worker 1's day after a typed last shift: no rest if it is the first shift.
    int day = 0;
    for (int k = kJuly1; k < 300 && !day; ++k)
        if (d.store().cell(k + 1, 1) == QStringLiteral("1") && d.store().cell(k, 1) != "3")
            day = k;
    ASSERT_NE(day, 0);
    // Someone else holds shift 3 that day: a second worker on it is one too many.
    int holder = 0;
    for (int w = 2; w <= 4; ++w)
        if (d.store().cell(day, w) == QStringLiteral("3"))
            holder = w;
    d.writeCells(QStringLiteral("t"), { { day, 1, "3", true } });
    const auto removed
        = conflictingAssignments(d.store(), d.handEntries(), c, previous, kJuly1, 365);
    std::set<std::pair<int, int>> expected { { day + 1, 1 } };
    if (holder)
        expected.insert({ day, holder });
    const std::set<std::pair<int, int>> taken(removed.begin(), removed.end());
    EXPECT_EQ(taken, expected);
    // Before the re-plan's first day nothing is ever taken away.
    EXPECT_TRUE(
        conflictingAssignments(d.store(), d.handEntries(), c, previous, day + 2, 365).empty());
}

// The fixed case: the default team for 2026, worker 2 away 1-14 July, re-planned from 1 July,
// against "Ricalcola" from 1 July with the hand entries kept.
TEST(Replan, KeepsWhatIsValidAndFillsWhatTheRulesAllow)
{
    RotaDocument d;
    TTurni planner;
    computed(d, planner);
    const TTurni computedPlanner = planner;
    d.writeCells(QStringLiteral("Assenza"),
        absenceWrites(d, { 2, kJuly1, kJuly14, QStringLiteral("ferie") }, false));
    const GridStore absent = d.store();
    const int steps = d.undoStack()->index();

    auto job = run(d, planner, [&] {
        QString error;
        auto j = startReplan(d, conditionsOf(campiValidi()), kJuly1, &error);
        EXPECT_EQ(error, QString());
        return j;
    }());
    ASSERT_TRUE(job);
    EXPECT_EQ(d.undoStack()->index(), steps + 1);
    const GridStore replanned = d.store();
    // Before 1 July everything stays; after it every assignment stays but those taken away,
    // and what changed is only what was taken away or filled.
    std::set<std::pair<int, int>> removed(job->removed.begin(), job->removed.end());
    for (int w = 1; w <= 4; ++w)
        for (int day = 1; day <= 365; ++day) {
            const QString was = absent.cell(day, w), now = replanned.cell(day, w);
            if (day < kJuly1 || removed.count({ day, w }) == 0) {
                if (!was.isEmpty()) {
                    EXPECT_EQ(now, was) << "worker " << w << " day " << day;
                }
            }
            if (now != was) {
                EXPECT_GE(day, kJuly1);
                EXPECT_TRUE(was.isEmpty() || removed.count({ day, w }));
            }
        }
    RotaCheckBridge bridge(d.store());
    ConditionFields window = campiValidi();
    window.dataDa = QDate(2026, 7, 1);
    const CheckReport replanReport = checked(bridge, window);
    int emptyReplan = 0;
    for (const CheckItem& item : replanReport.items) {
        EXPECT_TRUE(item.kind == CheckKind::Understaffed || item.severity == Severity::Warning)
            << item.text;
        if (item.kind == CheckKind::Understaffed && item.day <= kJuly14)
            ++emptyReplan;
    }
    for (const CheckItem& item : replanReport.items)
        if (item.day <= kJuly14)
            std::printf("  re-plan leaves: %s\n", item.text.c_str());
    int filled = 0;
    for (int w = 1; w <= 4; ++w)
        for (int day = kJuly1; day <= kJuly14; ++day)
            filled += shiftOfCell(replanned.cell(day, w), 3) != 0;
    EXPECT_EQ(filled + emptyReplan, 42);
    // Three workers under the six-day limit cannot fill 42 places in 14 days.
    EXPECT_GE(emptyReplan, 6);
    EXPECT_GT(filled, 42 - 14);

    // "Ricalcola" of the same period on the same grid.
    d.undoStack()->undo();
    EXPECT_EQ(d.store().cell(kJuly1 + 1, 1), absent.cell(kJuly1 + 1, 1));
    for (int w = 1; w <= 4; ++w)
        EXPECT_EQ(rowText(d, w, 1, 365), [&] {
            QStringList cells;
            for (int day = 1; day <= 365; ++day)
                cells << absent.cell(day, w);
            return cells.join(QLatin1Char('|'));
        }());
    planner = computedPlanner;
    auto recompute = run(d, planner, startCompute(d, conditionsOf(window), true));
    const CheckReport recomputeReport = checked(bridge, window);
    int emptyRecompute = 0;
    for (const CheckItem& item : recomputeReport.items)
        if (item.kind == CheckKind::Understaffed && item.day <= kJuly14)
            ++emptyRecompute;
    EXPECT_LT(job->changed.size(), recompute->changed.size());
    std::printf("re-plan from 1 July: %zu cells changed (%zu taken away), %s; problems %d, "
                "warnings %d, empty places 1-14 July %d of 42\n",
        job->changed.size(), job->removed.size(), qPrintable(changeSummary(job->changed)),
        replanReport.problems, replanReport.warnings, emptyReplan);
    std::printf("recompute from 1 July: %zu cells changed, %s; problems %d, warnings %d, empty "
                "places 1-14 July %d of 42\n",
        recompute->changed.size(), qPrintable(changeSummary(recompute->changed)),
        recomputeReport.problems, recomputeReport.warnings, emptyRecompute);
}
