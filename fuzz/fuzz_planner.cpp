// The planner driven through its public interface with hostile conditions, per-worker
// settings and typed cells. Beyond not crashing: it fails only with its own errors, keeps
// every cell typed before the run, writes nothing but shift numbers into free cells, and
// its statistics count exactly the cells it wrote.
#include "Calendario.h"
#include "Errori.h"
#include "TTurniUnit.h"

#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

namespace {

// Sizes stay small so each run takes milliseconds; the values inside them stay hostile.
constexpr int32_t kMaxWorkers = 16;
constexpr int32_t kMaxPerShift = 6;
constexpr int kMaxTypedCells = 64;

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_planner: %s\n", what);
        std::abort();
    }
}

// Mostly plausible, sometimes any 32-bit value at all.
int32_t condition(FuzzedDataProvider& in, int32_t lo, int32_t hi)
{
    if (in.ConsumeIntegralInRange(0, 15) == 0)
        return in.ConsumeIntegral<int32_t>();
    return in.ConsumeIntegralInRange(lo, hi);
}

// The planner's own failures; anything else escapes and is a finding.
template <typename F> bool planner(F&& step)
{
    try {
        step();
        return true;
    } catch (const ERangeError&) {
    } catch (const EIntOverflow&) {
    } catch (const EConvertError&) {
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    TTurni t;
    const int32_t anno = in.ConsumeIntegralInRange(0, 15) == 0
        ? in.ConsumeIntegralInRange(-2, 10001)
        : in.ConsumeIntegralInRange(1990, 2060);
    const int32_t workers = in.ConsumeIntegralInRange(-1, kMaxWorkers);
    const int32_t shifts = in.ConsumeIntegralInRange(-1, 13);
    t.SetAnno(anno);
    t.SetLavoratori(workers);
    t.SetNumTurni(shifts);
    t.SetLavPerTurno(in.ConsumeIntegralInRange(-1, kMaxPerShift));
    t.SetRipTurni(condition(in, -3, 40));
    t.SetTipoScacchiera(condition(in, -40, 40));
    t.SetMaxGGCons(condition(in, -3, 400));
    t.SetNoLavDomenica(in.ConsumeBool());
    TDateTime first = 0;
    if (!planner([&] { first = DataDelGiorno(anno, 1); }))
        first = 40000;
    // A window around the year, at midnight or at a time of day.
    const auto date = [&] {
        return first + in.ConsumeIntegralInRange(-10, 380) + (in.ConsumeBool() ? 0.5 : 0.0);
    };
    t.SetDataDa(date());
    t.SetDataA(date());

    if (!planner([&] { t.Inizializza(); }))
        return 0;
    for (int32_t i = 0; i <= workers + 1; ++i) {
        planner([&] { t.SetNoTurno(i, condition(in, -1, 14)); });
        planner([&] { t.SetTurnoPref(i, condition(in, -1, 14)); });
    }
    const int typed = in.ConsumeIntegralInRange(0, kMaxTypedCells);
    for (int k = 0; k < typed; ++k) {
        const int32_t worker = in.ConsumeIntegralInRange(-1, workers + 1);
        const int32_t day = in.ConsumeIntegralInRange(-1, TTurni::GIORNI_MATRICE);
        const std::string text = in.ConsumeRandomLengthString(300);
        planner([&] { t.SetRisultato(worker, day, text); });
    }

    const int32_t rows = std::max(workers, 0) + 1;
    std::vector<std::string> before;
    before.reserve(size_t(rows) * TTurni::GIORNI_MATRICE);
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t d = 0; d < TTurni::GIORNI_MATRICE; ++d)
            before.push_back(t.GetRisultato(i, d));

    // A run cut short by an error keeps what it wrote: the check below holds either way.
    planner([&] { t.Calcola(); });

    for (int32_t i = 0; i < rows; ++i) {
        int32_t days = 0, sundays = 0;
        int32_t perMonth[12] = {}, perShift[12] = {};
        for (int32_t d = 0; d < TTurni::GIORNI_MATRICE; ++d) {
            const std::string& old = before[size_t(i) * TTurni::GIORNI_MATRICE + d];
            const std::string now = t.GetRisultato(i, d);
            if (!old.empty() || now.empty()) {
                require(now == old, "a typed cell changed, or a written one was emptied");
                continue;
            }
            require(i >= 1 && d >= 1, "wrote outside the worker rows and days");
            int32_t shift = 0;
            for (int32_t k = 1; k <= std::min(shifts, 12) && shift == 0; ++k)
                if (now == std::to_string(k))
                    shift = k;
            require(shift != 0, "wrote something other than a shift number");
            const TDateTime day = DataDelGiorno(anno, d);
            ++days;
            sundays += EDomenica(day) ? 1 : 0;
            ++perMonth[MeseDi(day) - 1];
            ++perShift[shift - 1];
        }
        if (i == 0)
            continue;
        require(t.GetGiorLavorate(i) == days, "days worked differ from the cells written");
        require(t.GetDomLavorate(i) == sundays, "Sundays worked differ from the cells written");
        for (int32_t m = 1; m <= 12; ++m)
            require(t.GetGiorMeseLavorate(i, m) == perMonth[m - 1], "days of a month differ");
        for (int32_t k = 1; k <= 12; ++k)
            require(t.GetTurniLavorati(i, k) == perShift[k - 1], "days of a shift differ");
    }
    return 0;
}
