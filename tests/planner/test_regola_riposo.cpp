/*
 * Checks how GiorniLavoratiPrecedenti counts one worker's worked days in the window just before a
 * given day. Each table row becomes a two-worker planner: limit and Sunday rule are set, worker
 * 1's cells are filled, and the count is compared. Worker 2 stays empty to show that rows do not
 * mix. A second test covers bad rows, bad days and extreme limits.
 */
#include <gtest/gtest.h>

#include <climits>

#include "TurniAperti.h"

namespace {

struct Riempimento {
    // Both ends are included: 10 to 15 fills six days.
    int32_t da, a;
    const char* testo;
};

struct Caso {
    const char* nome;
    // The consecutive-day limit also sets the window's length: with 6 and day 16, days 10 to 15
    // are looked at.
    int32_t anno, maxGG;
    bool noDomenica;
    // Applied in order, later entries overwriting earlier ones: "1" on days 10 to 15 and then "x"
    // on day 12 leaves five worked days.
    std::vector<Riempimento> celle;
    int32_t giorno, atteso;
};

} // namespace

// With Sundays free, the window can reach one day further back. For day 11 of 2021 and a limit of
// 6, days 5 to 10 hold five shifts; Sunday 10 brings in day 4 as well, making six.
TEST(RegolaRiposo, GiorniLavoratiNellaFinestra)
{
    // 2021 begins on a Friday: days 3 and 10 are Sundays.
    const Caso casi[] = {
        { "primo giorno", 2023, 6, false, { { 1, 1, "1" } }, 1, 0 },
        { "sei giorni prima", 2023, 6, false, { { 10, 15, "1" } }, 16, 6 },
        { "una nota non conta", 2023, 6, false, { { 10, 15, "1" }, { 12, 12, "x" } }, 16, 5 },
        { "lo zero non conta", 2023, 6, false, { { 10, 15, "1" }, { 12, 12, "0" } }, 16, 5 },
        { "un negativo non conta", 2023, 6, false, { { 10, 15, "1" }, { 12, 12, "-2" } }, 16, 5 },
        { "un numero scritto altrimenti conta", 2023, 6, false, { { 10, 15, "01" } }, 16, 6 },
        { "un turno oltre i turni conta", 2023, 6, false, { { 10, 15, "9" } }, 16, 6 },
        { "il giorno stesso non conta", 2023, 6, false, { { 10, 16, "1" } }, 16, 6 },
        { "un giorno libero non azzera", 2023, 6, false, { { 10, 11, "1" }, { 13, 15, "1" } }, 16,
            5 },
        { "inizio anno", 2023, 6, false, { { 1, 2, "1" } }, 3, 2 },
        { "domenica libera allarga", 2021, 6, true, { { 4, 9, "1" } }, 11, 6 },
        { "senza domenica libera", 2021, 6, false, { { 4, 9, "1" } }, 11, 5 },
        { "domenica dopo l'inizio", 2021, 6, true, { { 1, 6, "1" } }, 7, 6 },
        { "massimo zero", 2023, 0, false, { { 1, 20, "1" } }, 10, 0 },
        { "massimo zero, domenica", 2021, 0, true, { { 9, 9, "1" } }, 10, 1 },
        { "massimo zero, domenica, sabato libero", 2021, 0, true, { { 8, 8, "1" } }, 10, 0 },
        { "massimo negativo", 2023, -3, true, { { 1, 20, "1" } }, 10, 0 },
        { "ultimo giorno", 2024, 6, false, { { 360, 365, "2" } }, 366, 6 },
    };
    for (const Caso& c : casi) {
        TurniAperti t(c.anno, 2);
        t.SetMaxGGCons(c.maxGG);
        t.SetNoLavDomenica(c.noDomenica);
        for (const auto& r : c.celle)
            t.Riempi(1, r.da, r.a, r.testo);
        EXPECT_EQ(t.GiorniLavoratiPrecedenti(1, c.giorno), c.atteso) << c.nome;
        EXPECT_EQ(t.GiorniLavoratiPrecedenti(2, c.giorno), 0) << c.nome;
    }
}

TEST(RegolaRiposo, Errori)
{
    TurniAperti t(2023, 2);
    EXPECT_THROW(t.GiorniLavoratiPrecedenti(3, 10), ERangeError);
    EXPECT_EQ(t.GiorniLavoratiPrecedenti(3, 1), 0); // nothing to read, nothing to fail
    // The days just before 400 lie beyond the last stored day, 366, so reading them fails.
    EXPECT_THROW(t.GiorniLavoratiPrecedenti(1, 400), ERangeError);
    t.SetMaxGGCons(INT32_MAX);
    EXPECT_THROW(t.GiorniLavoratiPrecedenti(1, 10), EIntOverflow);
    // A small negative limit just gives 0, but here 10 minus -2147483648 would be 2147483658, too
    // large for int32_t.
    t.SetMaxGGCons(INT32_MIN);
    EXPECT_THROW(t.GiorniLavoratiPrecedenti(1, 10), EIntOverflow);
}
