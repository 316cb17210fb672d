#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Conditions.h"
#include "GridLayout.h"
#include "HandEntries.h"
#include "RotaCheck.h"

class GridStore;
struct WorkbookSheet;

// The conditions as the rota check takes them, for `workers` worker rows: the planner's
// rules, the days taken for Sundays and the working window of the fields.
CheckConditions checkConditionsFor(const Conditions& c, int32_t workers);

// Feeds the rota checker from the result grid and the conditions fields, and tells where in
// the grid each finding lies. No widgets: the window's panel and the benchmarks share it.
//
// What is judged is the rota the grid shows: its worker rows, and each worker's NoTurno and
// TurnoPref from its statistics block, so the number of workers is the grid's. Everything
// else (year, shifts, workers per shift, rest rules, Sundays, working window) comes from the
// fields, as the next "Calcola!" would take it. Conditions the fields refuse check nothing:
// the rota is not judged against conditions the user can no longer see.
class RotaCheckBridge {
public:
    enum class State { Checked, NoLayout, BadConditions };

    explicit RotaCheckBridge(const GridStore& grid);

    void setConditions(const ConditionFields& fields);
    // Which worker cells the user made by hand, for the scorecard's count: a set that stays
    // where it is while the bridge reads it (null for none).
    void setHandEntries(const HandEntries* hand) { m_hand = hand; }
    // How far a worker may stray from his fair share before the check calls it an imbalance.
    void setTolerance(const FairnessTolerance& tolerance) { m_checker.setTolerance(tolerance); }
    const FairnessTolerance& tolerance() const { return m_checker.tolerance(); }
    // Reads the whole grid again: its size, its layout, every worker row and setting. With
    // `codes` of a grid fresh from writeResult, its worker cells are read from them.
    void rebuild(const RotaCodes* codes = nullptr);

    // A bridge with the same conditions and tolerance that has read nothing yet, for another
    // grid: a check made off the window's thread starts from it and ends as rebuild() and
    // check() on this one would, had it read `grid`.
    std::unique_ptr<RotaCheckBridge> withSettingsFor(const GridStore& grid) const;
    // The rows `other` read, kept for this one's next rebuild, or only those it kept so.
    void recycleRowsOf(RotaCheckBridge& other)
    {
        m_checker.recycleRowsOf(other.m_checker);
        m_spareShiftOf = std::move(other.m_shiftOf);
        other.m_shiftOf.clear();
    }
    void takeSpareRowsOf(RotaCheckBridge& other)
    {
        m_checker.takeSpareRowsOf(other.m_checker);
        m_spareShiftOf = std::move(other.m_spareShiftOf);
        other.m_spareShiftOf.clear();
    }
    // From now on reads `grid`, which holds what the last rebuild read.
    void rebind(const GridStore& grid) { m_grid = &grid; }
    // One cell of the grid changed. Answers false when the change may move the layout (the
    // statistics header, the dates); the caller must rebuild then.
    bool cellChanged(int col, int row);
    // What the user is typing into a cell, not yet in the grid.
    bool previewCell(int col, int row, const QString& text);

    // Runs the check when there is something to judge, and marks the cells of its findings.
    void check();

    State state() const;
    // Whether the last check() judged the rota; report() is stale otherwise.
    bool checked() const { return m_checked; }
    // Why nothing was checked, or how the grid differs from the fields; empty otherwise.
    const QString& note() const { return m_note; }
    const CheckReport& report() const { return m_checker.report(); }
    bool marked(int col, int row) const;
    // The grid cell a finding is about, (-1, -1) when it has none.
    QPoint cellOf(std::size_t item) const;

    // "3 problemi, 1 avviso", "2 avvisi (Squilibrio)" and the like; never "Nessun problema"
    // while a finding stands.
    QString countsText() const;
    // What the panel shows for one kind: findings, or for uncovered places the places.
    int64_t shownCount(CheckKind kind) const;
    // The table is laid out but nobody's cell holds anything yet.
    bool blank() const { return m_checked && report().blank; }
    // The panel's first line: the counts, or that the table has not been computed yet.
    QString headline() const;
    // "dal 1 lug al 31 dic": the working window, whose places the coverage counts, so that a
    // window's figures are never read as the whole year's.
    QString periodText() const;
    QString statusSentence() const;
    static QString kindName(CheckKind kind);
    std::vector<std::pair<QString, QString>> scorecardRows() const;
    // The findings and the scorecard as a worksheet.
    WorkbookSheet sheet() const;

private:
    bool settingCell(int col, int row) const;
    // Worker cells read by the whole-grid pass leave their hand mark to it (`withHand` false).
    void readCell(int col, int row, const QString& text, bool withHand = true);
    void readLatin1(int col, int row, std::string_view latin1, bool withHand);
    // The same for the cell as the grid holds it, without building its text when it can.
    void readStoredCell(int col, int row);
    void readBytes(int col, int row, std::string_view bytes, bool withHand = true);
    void readNames();
    void matchRoster();
    void mark(int col, int row);
    void markCoverage();
    int32_t parsedShift(int32_t worker, int32_t day) const;
    bool badSetting(int32_t worker, int col) const;
    int rosterRow(int32_t shift, int32_t place) const;
    QString dateText(int32_t day) const;

    const GridStore* m_grid;
    RotaChecker m_checker;
    const HandEntries* m_hand = nullptr;

    bool m_conditionsValid = false;
    QString m_conditionsError;
    Conditions m_conditions;

    // Layout found in the grid at the last rebuild.
    FoundLayout m_layout;
    int m_cols = 0;
    int m_rows = 0;
    int m_statsRow = -1;
    int32_t m_workers = 0;
    int32_t m_days = 0; // day columns the grid carries, up to 366
    int m_gridYear = 0;
    bool m_rosterMatches = false;

    // Shift number of each worker cell (0 for no shift), [worker - 1][day - 1], kept beside the
    // checker's own cells to place coverage findings on the roster without parsing text.
    std::vector<int8_t> m_shiftOf;
    std::vector<int8_t> m_spareShiftOf; // another bridge's, for the next rebuild
    // False only while every worker cell read is empty or a shift of the layout, so that no
    // absence can be there and the grid need not be read for them again.
    bool m_mayHoldMarks = true;
    std::vector<bool> m_marks; // [col * m_rows + row]
    bool m_checked = false;
    QString m_note;
    // The absences of the grid the last check read, for the scorecard.
    QString m_awayText;
    std::string m_scratch;
};
