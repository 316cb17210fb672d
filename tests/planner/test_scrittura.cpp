/*
 * Checks what ScriveMatrice writes: a run of one shift, starting on the given day, for the worker
 * with the best score, together with that worker's counters. Scores must be in place before each
 * call, either from Punteggia or set by hand through assegnaA, which picks the winner. Rows are
 * then compared as short strings built by mappa. The tests cover shortened first-day runs, what
 * stops or interrupts a run, the choice of worker and the counters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TurniAperti.h"

namespace {

// A worker's days as one string, a character a day: a one-character cell as it is, '.'
// when free, '#' for longer texts.
std::string mappa(const TTurni& t, int32_t lav, int32_t da, int32_t a)
{
    std::string m;
    // Both ends are included. A day past 366 would read as "-1" and show as '#', so callers keep
    // within the stored days.
    for (int32_t g = da; g <= a; ++g) {
        const std::string c = t.GetRisultato(lav, g);
        m += c.empty() ? '.' : c.size() == 1 ? c[0] : '#';
    }
    return m;
}

// The slot goes to worker `lav`: everybody else is excluded.
void assegnaA(TurniAperti& t, int32_t lav, int32_t giorno, int32_t turno)
{
    // A score of -1 marks a worker as excluded, so any positive score wins the slot.
    for (int32_t i = 1; i <= t.GetLavoratori(); ++i)
        t.Squadra(i).Punteggio = i == lav ? 100 : -1;
    t.ScriveMatrice(giorno, turno);
}

} // namespace

TEST(Scrittura, ScacchieraDelPrimoGiorno)
{
    // The expected lengths follow from a run of 5. Type -2 gives shift 2 5-2=3 days and shift 3
    // 5-4=1. Type 1 gives 1+1=2 and 1+2=3. Type 3 gives 1+3=4, and as 1+6=7 is past 5, shift 3
    // gets a single day.
    struct {
        int32_t tipo;
        const char* turno2;
        const char* turno3;
    } casi[] = {
        { -2, "222", "3" },
        { -1, "2222", "333" },
        { 0, "22222", "33333" },
        { 1, "22", "333" },
        { 3, "2222", "3" },
    };
    for (const auto& c : casi) {
        TurniAperti t;
        t.SetTipoScacchiera(c.tipo);
        for (int32_t turno = 1; turno <= 3; ++turno) {
            // Scoring again before each shift excludes the workers already placed on day 1, so
            // shifts 1, 2 and 3 go to workers 1, 2 and 3.
            t.Punteggia(1, turno);
            t.ScriveMatrice(1, turno);
        }
        const std::string tipo = "tipo " + std::to_string(c.tipo);
        EXPECT_EQ(mappa(t, 1, 1, 6), "11111.") << tipo;
        // Padded with free days and cut to six characters, to match the six days mappa reads.
        EXPECT_EQ(mappa(t, 2, 1, 6), (std::string(c.turno2) + "......").substr(0, 6)) << tipo;
        EXPECT_EQ(mappa(t, 3, 1, 6), (std::string(c.turno3) + "......").substr(0, 6)) << tipo;
    }
}

TEST(Scrittura, ScacchieraAlPrimoGiornoDellaFinestra)
{
    struct {
        const char* nome;
        double dataDa; // offset from midnight of day 10
        int32_t giorno;
        const char* atteso;
    } casi[] = {
        { "inizio della finestra", 0, 10, "2222." },
        { "giorno dopo", 0, 11, "22222" },
        { "inizio con un orario: mai uguale", 0.5, 11, "22222" },
    };
    for (const auto& c : casi) {
        TurniAperti t;
        t.SetDataDa(DataDelGiorno(2023, 10) + c.dataDa);
        // Shift 2 is used because shift 1 keeps its full run whatever the type, and so could not
        // show the shortening.
        assegnaA(t, 2, c.giorno, 2);
        EXPECT_EQ(mappa(t, 2, c.giorno, c.giorno + 4), c.atteso) << c.nome;
    }
}

TEST(Scrittura, FineDelTurno)
{
    struct Caso {
        const char* nome;
        int32_t anno, rip, maxGG, giorno, fineFinestra;
        bool noDomenica;
        const char* fisso; // worker 1's cells from day `giorno`, a character a day, '.' for none
        int32_t altroGiorno; // worker 2's one fixed entry, days after `giorno`
        const char* altro;
        const char* atteso; // worker 1 from day `giorno`, after a run of shift 1
        // Counts the days this run wrote, not the full cells: "11x11" and "11121" both give 4. A
        // note or a fixed shift uses up one of the five days, whereas a skipped Sunday does not,
        // so "11.111" still gives 5.
        int32_t giorniLav;
    } casi[] = {
        // 2021 begins on a Friday.
        { "salta la domenica", 2021, 5, 6, 1, 365, true, "", 0, "", "11.111..", 5 },
        { "domenica e limite di 4", 2021, 5, 4, 1, 365, true, "", 0, "", "11.11...", 4 },
        { "domenica lavorata", 2021, 5, 6, 1, 365, false, "", 0, "", "11111...", 5 },
        { "nota a metà", 2023, 5, 6, 1, 365, false, "..x", 0, "", "11x11...", 4 },
        { "turno fissato il giorno dopo resta", 2023, 5, 6, 7, 365, false, "...2", 0, "", "11121.",
            4 },
        { "turno fissato alla fine resta", 2023, 5, 6, 7, 365, false, "....2", 0, "", "11112.", 4 },
        { "turno già coperto", 2023, 5, 6, 1, 365, false, "", 2, "1", "11......", 2 },
        { "coperto da un numero scritto altrimenti", 2023, 5, 6, 1, 365, false, "", 2, "01",
            "11......", 2 },
        { "limite di giorni consecutivi", 2023, 5, 3, 1, 365, false, "", 0, "", "111.....", 3 },
        { "fine della finestra", 2023, 5, 6, 1, 3, false, "", 0, "", "111.....", 3 },
        { "ripetizione 1", 2023, 1, 6, 1, 365, false, "", 0, "", "1.......", 1 },
        { "ripetizione 0", 2023, 0, 6, 1, 365, false, "", 0, "", "........", 0 },
        { "ultimo giorno dell'anno", 2023, 5, 6, 363, 365, false, "", 0, "", "111.", 3 },
        { "ultimo giorno bisestile", 2024, 5, 6, 364, 366, false, "", 0, "", "111", 3 },
    };
    for (const Caso& c : casi) {
        TurniAperti t(c.anno);
        t.SetRipTurni(c.rip);
        t.SetMaxGGCons(c.maxGG);
        t.SetNoLavDomenica(c.noDomenica);
        t.SetDataA(DataDelGiorno(c.anno, c.fineFinestra));
        for (int32_t k = 0; c.fisso[k]; ++k)
            if (c.fisso[k] != '.')
                t.SetRisultato(1, c.giorno + k, std::string(1, c.fisso[k]));
        // Rows without an entry for worker 2 write an empty text here, which leaves the day free.
        t.SetRisultato(2, c.giorno + c.altroGiorno, c.altro);
        // Comes after the fixed entries, since the run has to find them in place to step over them
        // or stop.
        assegnaA(t, 1, c.giorno, 1);
        // Day of the last expected character: from day 363, "111." ends on 363+4-1=366.
        const int32_t fine = std::min<int32_t>(c.giorno + std::strlen(c.atteso) - 1, 366);
        EXPECT_EQ(mappa(t, 1, c.giorno, fine), c.atteso) << c.nome;
        EXPECT_EQ(t.GetGiorLavorate(1), c.giorniLav) << c.nome;
    }
}

TEST(Scrittura, ScacchieraConRipetizioneZero)
{
    // Without runs nothing is written, except the first day's later shifts when a
    // checkerboard is set.
    TurniAperti t;
    t.SetRipTurni(0);
    assegnaA(t, 1, 1, 1);
    assegnaA(t, 2, 1, 2);
    EXPECT_EQ(mappa(t, 1, 1, 3), "...");
    EXPECT_EQ(mappa(t, 2, 1, 3), "2..");
}

TEST(Scrittura, SceltaDelLavoratore)
{
    TurniAperti t;
    const double punti[] = { 50, 120, 120, -1 };
    for (int32_t i = 1; i <= 4; ++i)
        t.Squadra(i).Punteggio = punti[i - 1];
    EXPECT_TRUE(t.ScriveMatrice(10, 1));
    EXPECT_EQ(t.GetRisultato(2, 10), "1"); // the lower of two equal best
    EXPECT_EQ(t.GetRisultato(3, 10), "");

    for (int32_t i = 1; i <= 4; ++i)
        t.Squadra(i).Punteggio = -1;
    // With everyone excluded the call returns false and writes nothing; worker 2's 5 days come
    // from the run on day 10.
    EXPECT_FALSE(t.ScriveMatrice(20, 1));
    for (int32_t i = 1; i <= 4; ++i)
        EXPECT_EQ(t.GetGiorLavorate(i), i == 2 ? 5 : 0);
}

TEST(Scrittura, Contatori)
{
    // A run across the end of January that takes in a Sunday (29 January 2023), of shift 7.
    TurniAperti t;
    // Makes shift 7 one of the planned shifts, so that counting beyond the first few is exercised.
    t.SetNumTurni(8);
    assegnaA(t, 1, 28, 7);
    EXPECT_EQ(mappa(t, 1, 28, 33), "77777.");
    EXPECT_EQ(t.GetGiorLavorate(1), 5);
    EXPECT_EQ(t.GetDomLavorate(1), 1);
    // Days 28 to 31 fall in January and day 32 is 1 February, so the five days split 4 and 1.
    EXPECT_EQ(t.GetGiorMeseLavorate(1, 1), 4);
    EXPECT_EQ(t.GetGiorMeseLavorate(1, 2), 1);
    EXPECT_EQ(t.GetTurniLavorati(1, 7), 5);
    EXPECT_EQ(t.Squadra(1).UltTurno, 7);
    // The last day is where the run ended, day 32, not day 28 where it began.
    EXPECT_EQ(t.Squadra(1).UltGiorno, DataDelGiorno(2023, 32));
}
