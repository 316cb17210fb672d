// What keeping the rota check current costs the window: after one edit of a worker's day,
// through the bridge alone and through the panel in a real window; and reading the whole
// grid again, as after "Calcola!" or "Load". Each edit alternates between breaking a rule and
// mending it, so the findings change every time.
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <tuple>

#include "CheckPanel.h"
#include "Conditions.h"
#include "GridLayout.h"
#include "GridModel.h"
#include "GridStore.h"
#include "MessageBox.h"
#include "RotaCheckBridge.h"
#include "TTurniUnit.h"
#include "Unit1.h"
#include "WindowWait.h"

namespace {

constexpr int kYear = 2026;
constexpr int kDay = 100;

ConditionFields fields(const benchmark::State& state)
{
    ConditionFields c;
    c.anno = QString::number(kYear);
    c.lavoratori = QString::number(state.range(0));
    c.numTurni = QString::number(state.range(1));
    c.lavPerTurno = QString::number(state.range(2));
    c.ripTurni = QStringLiteral("5");
    c.tipoScacchiera = QStringLiteral("-1");
    c.maxGGCons = QStringLiteral("6");
    c.dataDa = QDate(kYear, 1, 1);
    c.dataA = QDate(kYear, 12, 31);
    return c;
}

// The grid "Calcola!" leaves for the team, computed once per team: a large one takes a while.
const GridStore& computedGrid(const benchmark::State& state)
{
    static std::map<std::tuple<int64_t, int64_t, int64_t>, GridStore> grids;
    const auto key = std::tuple { state.range(0), state.range(1), state.range(2) };
    if (auto it = grids.find(key); it != grids.end())
        return it->second;
    Conditions c;
    QString error;
    if (!readConditions(fields(state), &c, &error))
        qFatal("%s", qPrintable(error));
    GridStore& g = grids[key];
    const GridLayout l { c.anno, c.lavoratori, c.numTurni, c.lavPerTurno, c.giorniAnno() };
    const PreviousGrid none = readPreviousGrid(g);
    layOutGrid(g, l, none, QLocale());
    TTurni t;
    applyConditions(c, t);
    t.Inizializza();
    copyIntoPlanner(g, readPreviousGrid(g), l, t);
    t.Calcola();
    writeResult(g, l, t);
    return g;
}

void setLabels(benchmark::State& state, const CheckReport& r)
{
    state.counters["problems"] = r.problems;
    state.counters["warnings"] = r.warnings;
}

void BM_BridgeEdit(benchmark::State& state)
{
    GridStore g = computedGrid(state);
    RotaCheckBridge bridge(g);
    bridge.setConditions(fields(state));
    bridge.rebuild();
    bridge.check();
    const QString was = g.cell(kDay, 1);
    bool broken = false;
    for (auto _ : state) {
        broken = !broken;
        g.setCell(kDay, 1, broken ? QStringLiteral("5") : was);
        bridge.cellChanged(kDay, 1);
        bridge.check();
    }
}

void BM_BridgeRebuild(benchmark::State& state)
{
    const GridStore& g = computedGrid(state);
    RotaCheckBridge bridge(g);
    bridge.setConditions(fields(state));
    for (auto _ : state) {
        bridge.rebuild();
        bridge.check();
    }
    setLabels(state, bridge.report());
}

// The edit as the grid's editor makes it, then the panel brought up to date: findings, counts,
// scorecard and marks. Painting is left out; bench_compute measures it. The fourth argument
// 1 edits the empty grid "Azzera" leaves instead: every place is a finding with its sentence.
void BM_WindowEdit(benchmark::State& state)
{
    TForm1 f;
    const QList<QPair<const char*, int64_t>> campi { { "NumLavoratori", state.range(0) },
        { "NumTurni", state.range(1) }, { "LavPerTurno", state.range(2) } };
    for (const auto& [nome, valore] : campi)
        f.findChild<QLineEdit*>(QLatin1String(nome))->setText(QString::number(valore));
    f.findChild<QLineEdit*>(QStringLiteral("Anno"))->setText(QString::number(kYear));
    if (state.range(3) == 1)
        f.Button4Click();
    else
        f.Button3Click();
    attendiLavoro(f);
    if (!grigliaDelLayout(state, f, state.range(0), state.range(1), state.range(2),
            QDate(kYear, 1, 1).daysInYear()))
        return;
    auto* panel = f.findChild<CheckPanel*>(QStringLiteral("checkPanel"));
    auto* model = f.findChild<GridModel*>();
    const QModelIndex cell = model->indexOfCell(kDay, 1);
    const QString was = cell.data().toString();
    bool broken = false;
    for (auto _ : state) {
        broken = !broken;
        model->setData(cell, broken ? QStringLiteral("5") : was);
        benchmark::DoNotOptimize(panel->checkNow());
    }
    state.counters["findings"]
        = f.findChild<QListView*>(QStringLiteral("m_items"))->model()->rowCount();
    if (!MessageBox::takeShown().isEmpty())
        state.SkipWithError("the window showed a message");
}

// The planner's rota of the benchmark's team, and the layout the window gives it.
struct ComputedTeam {
    GridLayout layout;
    TTurni planner;
};

std::unique_ptr<ComputedTeam> computeTeam(benchmark::State& state)
{
    Conditions c;
    QString error;
    if (!readConditions(fields(state), &c, &error))
        qFatal("%s", qPrintable(error));
    auto team = std::make_unique<ComputedTeam>();
    team->layout = { c.anno, c.lavoratori, c.numTurni, c.lavPerTurno, c.giorniAnno() };
    applyConditions(c, team->planner);
    team->planner.Inizializza();
    team->planner.Calcola();
    return team;
}

// Writing a computed rota into a grid just laid out, as "Calcola!" does after the planner:
// cells, rosters, counts and the codes the check reads.
void BM_WriteResult(benchmark::State& state)
{
    const auto computed = computeTeam(state);
    const GridLayout& l = computed->layout;
    const TTurni& t = computed->planner;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<GridStore>();
        layOutGrid(*g, l, readPreviousGrid(*g), QLocale());
        RotaCodes codes;
        state.ResumeTiming();
        writeResult(*g, l, t, {}, {}, &codes);
        benchmark::DoNotOptimize(codes.byWorker.data());
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}

// The check of a rota just computed, read from the codes writeResult left rather than from
// the grid, as "Calcola!" has it checked.
void BM_BridgeRebuildFromCodes(benchmark::State& state)
{
    const auto computed = computeTeam(state);
    GridStore g;
    layOutGrid(g, computed->layout, readPreviousGrid(g), QLocale());
    RotaCodes codes;
    writeResult(g, computed->layout, computed->planner, {}, {}, &codes);
    RotaCheckBridge bridge(g);
    bridge.setConditions(fields(state));
    for (auto _ : state) {
        bridge.rebuild(&codes);
        bridge.check();
    }
    setLabels(state, bridge.report());
}

// Workers, shifts, workers per shift: the default team and the largest the issue names.
#define TEAMS Args({ 4, 3, 1 })->Args({ 1000, 12, 20 })->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_BridgeEdit)->TEAMS;
BENCHMARK(BM_WindowEdit)
    ->Args({ 4, 3, 1, 0 })
    ->Args({ 1000, 12, 20, 0 })
    ->Args({ 4, 3, 1, 1 })
    ->Args({ 1000, 12, 20, 1 })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BridgeRebuild)->TEAMS;
BENCHMARK(BM_BridgeRebuildFromCodes)->TEAMS;
BENCHMARK(BM_WriteResult)->TEAMS;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setTesting(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return grigliaSbagliata() ? 1 : 0;
}
