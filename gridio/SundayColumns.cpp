#include "SundayColumns.h"

#include <QDate>
#include <algorithm>

std::vector<bool> sundayColumns(int year, int count)
{
    std::vector<bool> sunday(static_cast<size_t>(std::max(count, 0)), false);
    if (year < 1 || year > 9999)
        return sunday;
    const QDate first(year, 1, 1);
    const int days = std::min(count - 1, first.daysInYear());
    // Day g falls on the weekday of 1 January moved on by g - 1 days.
    const int offset = (Qt::Sunday - first.dayOfWeek() + 7) % 7;
    for (int g = 1 + offset; g <= days; g += 7)
        sunday[static_cast<size_t>(g)] = true;
    return sunday;
}
