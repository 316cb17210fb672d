#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

class GridStore;

// Tells whether the user typed the cell at (grid column, grid row) rather than the planner
// computing it; outputs mark such cells. An empty test marks nothing.
using HandEntryTest = std::function<bool(int col, int row)>;

// The rota as printed pages and calendars show it, read from the result grid as it stands:
// worker labels come from the grid's first column (a name when the user gave one), entries
// and rosters from its cells. It keeps a reference to the grid, so it is read just before
// an output and not kept across changes.
class RotaView {
public:
    struct Row {
        int gridRow = 0;
        QString label;
        // The roster's shift, 1..T; 0 for a worker row.
        int shift = 0;
    };

    // Finds the rows and columns of a layout made by this program. The year is the one of the
    // grid's date row when it has one, `year` otherwise. Answers false, with an Italian reason,
    // when the grid holds no rota.
    static bool read(const GridStore& grid, int year, RotaView* out, QString* error);

    int year() const { return m_year; }
    int shifts() const { return m_shifts; }
    // Days of the year present in the grid; day 1 is 1 January.
    int days() const { return m_days; }
    QDate date(int day) const { return QDate(m_year, 1, 1).addDays(day - 1); }

    const std::vector<Row>& workers() const { return m_workers; }
    const std::vector<Row>& roster() const { return m_roster; }

    // The grid's text for a row on a day.
    QString text(const Row& row, int day) const;
    // At most the first `maxChars` units of text(), never ending inside a surrogate pair,
    // read without building the whole text: for an output that can show only the start of
    // a long one.
    QString textStart(const Row& row, int day, qsizetype maxChars) const;
    // The shift worked, 1..T, or 0 for a free day or a mark such as "ferie".
    int shiftOf(const Row& worker, int day) const;

private:
    const GridStore* m_grid = nullptr;
    int m_year = 0;
    int m_shifts = 0;
    int m_days = 0;
    std::vector<Row> m_workers;
    std::vector<Row> m_roster;
};
