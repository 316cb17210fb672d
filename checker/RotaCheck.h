#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Calendario.h"

// Checks a year's rota against the planner's own rules, without computing anything: what
// the user typed and what the planner wrote are judged alike.

struct CheckConditions {
    int32_t year = 2026;
    int32_t workers = 4; // "Numero lavoratori presenti"
    int32_t shifts = 3; // "Numero turni"
    int32_t perShift = 1; // "Lavoratori per turno"
    int32_t runLength = 5; // "Ripetizione turno preferibile"
    int32_t staggering = -1; // "Tipo scacchiera turno": shapes the planner's first runs only
    int32_t maxConsecutive = 6; // "Massimo giorni consecutivi"
    bool noSundayWork = false; // "No lavoro alla domenica"
    // Day numbers (1 = 1 January) that every rule takes for a Sunday, as the planner is
    // given them: the holidays when "Festivi come domenica" is on. Numbers outside 1..366
    // are ignored, as the planner ignores them.
    std::vector<int32_t> sundayDays;
    // Compared with midnight of each day exactly as the planner does: a bound carrying a
    // time of day excludes its own day at the start and includes it at the end.
    TDateTime windowFrom = 0;
    TDateTime windowTo = 0; // the defaults open no day: see wholeYear

    // The planner's usual conditions with the window over the whole year.
    static CheckConditions wholeYear(int32_t year);
};

// Only Understaffed is bound to the working window: the other rules hold on every day the
// rows carry, so an entry typed outside the window is judged too. Imbalance is judged only
// when the window opens a day: with no work to share, there is no fair share either. With a
// single shift the last is also the first, so the two rest rules between shifts need two
// shifts or more.
enum class CheckKind : uint8_t {
    // Problems: the rota breaks a rule.
    Understaffed, // fewer workers on a shift than required
    Overstaffed, // more workers on a shift than required
    ExcludedShift, // a worker on his NoTurno
    NoRestAfterLastShift, // last shift yesterday, shift 1 today
    TooManyDays, // the planner's rest count had already reached the maximum
    SundayWork, // work on a Sunday off
    NotAShift, // a number that is no shift, in a day cell, NoTurno or TurnoPref
    // Warnings.
    ShortRest, // last shift two days ago, one free day, then the first shift
    PlacesAboveWorkers, // more places per day than workers
    CapacityBelowPlaces, // the workers cannot fill the places within the rest rule
    ShiftExcludedForAll, // every worker has the same NoTurno
    UnusableConditions, // a year or a number of shifts the planner cannot work with
    Imbalance, // a worker's count far from his fair share of the team's ("Squilibrio")
};
inline constexpr std::size_t kCheckKinds = 13;

enum class Severity : uint8_t { Problem, Warning };
Severity severityOf(CheckKind kind);

// How far a worker's count may stray beyond his fair share before it is an imbalance: the
// larger of a number of days and a share of the team's mean.
struct FairnessTolerance {
    int32_t days = 2;
    int32_t percent = 5;

    double of(double mean) const;
    bool operator==(const FairnessTolerance&) const = default;
};
// Beyond these a tolerance says nothing more: every count fits in a year's days.
inline constexpr FairnessTolerance kMaxTolerance { 366, 100 };

struct CheckItem {
    CheckKind kind {};
    Severity severity {};
    int32_t worker = 0; // 1-based, 0 when none
    int32_t day = 0; // day number of the year, 1-based, 0 when none
    int32_t shift = 0; // 0 when none
    bool sundays = false; // an Imbalance of Sundays worked; of days worked when shift is 0
    std::string text; // Italian, UTF-8
};

// Spread of one count over all workers, those without a row counting as 0.
struct WorkerSpread {
    int64_t smallest = 0;
    int64_t largest = 0;
    int64_t spread = 0; // largest - smallest
    double mean = 0;
    double stdDev = 0; // over the whole team, not a sample
    // The smallest spread the total allows: 0 when it divides evenly among the workers, else 1.
    int64_t best = 0;
};

struct Scorecard {
    int64_t requiredPlaces = 0;
    int64_t filledPlaces = 0; // up to the required number per shift and day
    int64_t uncoveredPlaces = 0; // requiredPlaces - filledPlaces: each Understaffed's shortfall
    double coveragePercent = 100; // 100 when nothing is required
    WorkerSpread daysWorked;
    WorkerSpread sundaysWorked;
    // [shift - 1], over the workers who can take the shift: a worker whose NoTurno it is
    // stays out, as his 0 says nothing about fairness.
    std::vector<WorkerSpread> perShift;
    int64_t daysWithPreference = 0; // days worked by workers with a TurnoPref
    int64_t preferredDays = 0; // of which on that shift
    double preferredPercent = 0;
    int64_t runs = 0; // stretches of one shift on consecutive days
    double meanRunDistance = 0; // mean |run length - runLength|
    int64_t handEntries = 0; // flagged cells that hold something
    int64_t heldCells = 0; // worker cells that hold anything, a mark or a number
};

struct CheckReport {
    std::vector<CheckItem> items; // by day (conditions first), then shift, then worker
    std::array<int32_t, kCheckKinds> countByKind {};
    int32_t problems = 0;
    int32_t warnings = 0;
    Scorecard scorecard;
    // No worker cell holds anything: a table laid out but never computed nor typed into.
    bool blank = false;

    int32_t count(CheckKind kind) const { return countByKind[static_cast<std::size_t>(kind)]; }
};

// Holds the rota's cells already parsed, so that after an edit only that cell is read
// again; check() then runs linear passes over the parsed cells.
class RotaChecker {
public:
    static constexpr int32_t kMaxShifts = 12; // the planner keeps counters for 12 shifts
    static constexpr int32_t kMaxDay = 366;

    explicit RotaChecker(const CheckConditions& conditions = {});

    void setConditions(const CheckConditions& conditions);
    const CheckConditions& conditions() const { return m_conditions; }
    // How many days from 1 January the rows carry; days after them are not checked.
    // Negative: every day of the year.
    void setDaysSupplied(int32_t days);

    // Workers are 1-based, days 1..366; anything else is ignored. Rows never set are free.
    void setCell(int32_t worker, int32_t day, std::string_view text);
    void setRow(int32_t worker, std::span<const std::string> days);
    void setRow(int32_t worker, std::span<const std::string_view> days);
    // setCell of a text that reads as the number `value`, without reading it again.
    void setNumber(int32_t worker, int32_t day, int32_t value)
    {
        if (worker < 1 || day < 1 || day > kMaxDay)
            return;
        row(worker).cells[std::size_t(day)] = { value, CellType::Number };
    }
    // setNumber of a worker's row of small numbers, most of a planner's rota: codes[d - 1] > 0
    // is the number codes[d - 1] - 1 on day d; other codes leave their day as it is.
    void setNumbers(int32_t worker, std::span<const int8_t> codes);
    void setHandEntry(int32_t worker, int32_t day, bool hand);
    void setExcludedShift(int32_t worker, std::string_view text); // NoTurno
    void setPreferredShift(int32_t worker, std::string_view text); // TurnoPref
    // names[i] names worker i + 1; a missing or empty name is "Op" and the number.
    void setWorkerNames(std::vector<std::string> names);
    void setTolerance(const FairnessTolerance& tolerance) { m_tolerance = tolerance; }
    const FairnessTolerance& tolerance() const { return m_tolerance; }
    // Whether a blank rota's places are judged (the default). A window that lays out empty
    // tables turns it off: every place of a table not yet computed is no finding.
    void setJudgeBlankRota(bool judge) { m_judgeBlank = judge; }
    void clear(); // forgets every row, keeps conditions and names
    // The memory of forgotten rows is kept for rows to come, up to a bound: a check after
    // every command reads as many rows as the one before, and a large team's rows are
    // megabytes the system would otherwise hand out afresh, page by page.
    // `other`'s rows, forgotten there, are kept here for rows to come.
    void recycleRowsOf(RotaChecker& other);
    // Rows `other` keeps for rows to come are kept here instead.
    void takeSpareRowsOf(RotaChecker& other);

    const CheckReport& check();
    const CheckReport& report() const { return m_report; }

private:
    enum class CellType : uint8_t { Empty, Number, Mark };
    struct Cell {
        int32_t number = 0;
        CellType type = CellType::Empty;
    };
    struct Row {
        std::array<Cell, kMaxDay + 1> cells {}; // [day], day 0 unused
        std::array<bool, kMaxDay + 1> hand {};
        Cell excluded;
        Cell preferred;
    };
    // What depends on the conditions alone, worked out once per change of them.
    struct Calendar {
        bool usable = false;
        int32_t days = 0; // of the year
        int32_t checkedDays = 0;
        int32_t shifts = 0;
        int64_t perShift = 0;
        int64_t workers = 0;
        // [day]: a Sunday, or a day taken for one. Bytes rather than bits: every worker's
        // every day asks.
        std::vector<char> sunday;
        std::vector<bool> weekdaySunday; // [day]: taken for a Sunday, though it is none
        std::vector<bool> open; // [day]: places to fill
        std::vector<int32_t> lookFrom, lookTo; // [day]: the planner's rest window, may be empty
        std::vector<std::string> dates; // [day], dd/mm/yyyy
        int64_t openDays = 0;
        int64_t capacityPerWorker = 0;
    };

    // Every row set since clear() is found through the index; only the first touch of a row
    // goes the long way.
    Row& row(int32_t worker)
    {
        const std::vector<Row*>& index = m_rowIndex.rows;
        if (worker < kIndexedWorkers && std::size_t(worker) < index.size() && index[std::size_t(worker)])
            return *index[std::size_t(worker)];
        return addRow(worker);
    }
    Row& addRow(int32_t worker);
    static void parseSetting(Cell& c, std::string_view text);
    void prepareCalendar();
    void checkConditions();
    void checkRows();
    void checkFairness();
    void checkCoverage();
    void finish();

    CheckConditions m_conditions;
    int32_t m_daysSupplied = -1;
    std::map<int32_t, Row> m_rows;
    // Each worker's row by number, so that a grid read a day at a time across the workers
    // finds every row at once. A copy of the checker starts without it, as it would point into
    // the other checker's rows; numbers beyond kIndexedWorkers are only looked up in m_rows.
    static constexpr int32_t kIndexedWorkers = 1 << 20;
    struct RowIndex {
        std::vector<Row*> rows;
        RowIndex() = default;
        RowIndex(const RowIndex&) { }
        RowIndex& operator=(const RowIndex&)
        {
            rows.clear();
            return *this;
        }
    } m_rowIndex;
    // Forgotten rows, kept for the next ones. Like the index, a copy starts without them.
    static constexpr std::size_t kMostSpareRows = 4096;
    struct SpareRows {
        std::vector<std::map<int32_t, Row>::node_type> nodes;
        SpareRows() = default;
        SpareRows(const SpareRows&) { }
        SpareRows(SpareRows&&) = default;
        SpareRows& operator=(const SpareRows&) { return *this; }
        SpareRows& operator=(SpareRows&&) = default;
        void take(std::map<int32_t, Row>::node_type node)
        {
            if (nodes.size() < kMostSpareRows)
                nodes.push_back(std::move(node));
        }
    } m_spareRows;
    std::vector<std::string> m_names;
    FairnessTolerance m_tolerance;
    bool m_judgeBlank = true;
    Calendar m_calendar;
    bool m_calendarReady = false;

    // Scratch of one check, kept to reuse its memory.
    std::vector<int32_t> m_onShift; // [day * shifts + shift - 1]
    // Per worker with a row: the worker, his NoTurno, days worked, Sundays, then each shift.
    std::vector<int32_t> m_counts;
    struct Found {
        CheckKind kind;
        int32_t worker, day, shift;
        int64_t a, b; // what the sentence needs
        bool sundays = false; // an Imbalance of Sundays worked rather than of days
    };
    std::vector<Found> m_found; // conditions, then rows, then coverage
    std::size_t m_rowsBegin = 0;
    std::size_t m_coverageBegin = 0;
    std::vector<Found> m_sorted;
    CheckReport m_report;
};

// The whole check in one call. rows[i][d] is worker i + 1 on day d + 1; the other vectors,
// indexed by worker too, may be shorter or empty.
struct RotaInput {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> excludedShifts;
    std::vector<std::string> preferredShifts;
    std::vector<std::vector<bool>> handEntries;
    std::vector<std::string> names;
    int32_t daysSupplied = -1;
};
CheckReport checkRota(const CheckConditions& conditions, const RotaInput& input);
