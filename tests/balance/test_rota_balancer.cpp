#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "PlannedRota.h"

TEST(Explore, Targets)
{
    for (auto [w, n, k] : std::vector<std::array<int, 3>> { { 4, 3, 1 }, { 5, 3, 1 }, { 10, 3, 2 },
             { 6, 3, 1 }, { 12, 3, 2 }, { 30, 3, 5 }, { 20, 3, 3 } }) {
        PlanCase c;
        c.workers = w;
        c.shifts = n;
        c.perShift = k;
        PlannedRota p;
        plan(c, p);
        RotaBalancer b;
        load(b, p);
        const auto t0 = std::chrono::steady_clock::now();
        std::atomic<bool> stop { false };
        b.setStopFlag(&stop);
        int pct = -1;
        b.setProgress([&](int q) { if (q != pct) { pct = q;  } if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(20)) stop = true; });
        const BalanceResult r = b.run();
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        auto line = [](const BalanceFigures& f) {
            char buf[200];
            std::snprintf(buf, sizeof buf, "days %d/%d sun %d/%d shift %d/%d quick %d adj %d chg %d runs %d/%d",
                f.daysSpread, f.daysBound, f.sundaysSpread, f.sundaysBound, f.largestShiftSpread(),
                f.largestShiftBound(), f.quickReturns, f.adjacentChanges, f.shiftChanges, f.exactRuns, f.runs);
            return std::string(buf);
        };
        std::printf("%dx%dx%d  %.3fs swaps %zu cells %d\n  before %s\n  after  %s\n", w, n, k, secs,
            r.swaps.size(), r.changedCells, line(r.before).c_str(), line(r.after).c_str());
        std::fflush(stdout);
    }
}
