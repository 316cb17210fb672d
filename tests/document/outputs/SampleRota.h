#pragma once

// A laid-out grid with a rota that follows a fixed pattern, for the outputs' tests: worker n
// works shift (d + n) mod (T + 1) on day d, 0 being a day off, except on the days of
// `marks`, which hold a mark such as "ferie". Labels are the names given, "Op"+n past them.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>

#include "GridLayout.h"
#include "GridStore.h"

struct SampleRota {
    int year = 2024;
    int workers = 4;
    int shifts = 3;
    int perShift = 1;
    QStringList names;
    // (worker, day) -> text
    std::map<std::pair<int, int>, QString> marks;

    GridLayout layout() const
    {
        return { year, workers, shifts, perShift, QDate(year, 1, 1).daysInYear() };
    }

    static int patternShift(int worker, int day, int shifts)
    {
        return (day + worker) % (shifts + 1);
    }

    GridStore grid() const
    {
        GridStore g;
        const GridLayout l = layout();
        layOutGrid(g, l, PreviousGrid {}, QLocale(QLocale::Italian, QLocale::Italy));
        for (int n = 1; n <= workers; ++n) {
            if (n <= names.size()) {
                g.setCell(0, n, names[n - 1]);
                g.setCell(0, l.rigaStatistiche() + n, names[n - 1]);
            }
            for (int d = 1; d <= l.giorni; ++d) {
                const int k = patternShift(n, d, shifts);
                g.setCell(d, n, k ? QString::number(k) : QString());
            }
        }
        for (const auto& [at, text] : marks)
            g.setCell(at.second, at.first, text);
        writeRosters(g, l);
        writeStatistics(g, l);
        return g;
    }
};
