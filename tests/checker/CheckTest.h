#pragma once

#include <ostream>
#include <vector>

#include "RotaCheck.h"

// What an item points at, without its sentence: what most tests compare.
struct Seen {
    CheckKind kind;
    int32_t worker, day, shift;
    bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << "{kind " << int(s.kind) << ", worker " << s.worker << ", day " << s.day
              << ", shift " << s.shift << "}";
}

inline std::vector<Seen> seen(const CheckReport& r)
{
    std::vector<Seen> v;
    for (const CheckItem& i : r.items)
        v.push_back({ i.kind, i.worker, i.day, i.shift });
    return v;
}

// Worker `worker` holds `text` from day `from` to day `to`.
struct Cells {
    int32_t worker, from, to;
    const char* text;
};

inline void put(RotaChecker& c, const std::vector<Cells>& cells)
{
    for (const Cells& s : cells)
        for (int32_t d = s.from; d <= s.to; ++d)
            c.setCell(s.worker, d, s.text);
}

// The usual conditions of 2026 with the window from day `from` to day `to`; a window that
// ends before it starts opens no day, so only what a case writes can break a rule.
inline CheckConditions window(int32_t from, int32_t to, int32_t year = 2026)
{
    CheckConditions k = CheckConditions::wholeYear(year);
    k.windowFrom = DataDelGiorno(year, from);
    k.windowTo = DataDelGiorno(year, to);
    return k;
}

inline CheckConditions closedWindow()
{
    return window(2, 1);
}
