/*
 * Pins down the planner's stored data and its helpers: cell text, counters, rows kept or dropped
 * on resizing, number parsing and calendar arithmetic. The object tests build a fresh planner,
 * write through the setters, then read back, some of them after Inizializza or Calcola. Reading a
 * cell outside the storage answers "-1", while bad writes and bad counter reads throw, so both
 * paths are checked. The last two tests need no planner and call free functions with tables or
 * fixed values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "TurniAperti.h"

TEST(Modello, AppenaCreato)
{
    TTurni t;
    EXPECT_EQ(t.GetAnno(), 2021);
    EXPECT_EQ(t.GetLavoratori(), 0);
    EXPECT_FALSE(t.GetNoLavDomenica());
    EXPECT_EQ(t.GetDataDa(), 0);
    EXPECT_EQ(t.GetDataA(), 0);
    // Reading a cell that does not exist answers "-1", while the counter read and the cell write
    // below throw. Row 0 cannot be written yet either, although a planner with workers does have
    // that row.
    EXPECT_EQ(t.GetRisultato(1, 1), "-1");
    EXPECT_THROW(t.GetGiorLavorate(1), ERangeError);
    EXPECT_THROW(t.SetRisultato(0, 0, "1"), ERangeError);
    EXPECT_FALSE(t.Calcola());
    t.Inizializza(); // no workers: still nothing to compute on
    EXPECT_FALSE(t.Calcola());
}

TEST(Modello, LetturaCelleAiBordi)
{
    // Three workers give rows 0 to 3 and days 0 to 366, so worker 4 and day 367 are the first
    // values past the edges and -1 the first below them.
    TurniAperti t(2023, 3);
    struct {
        int32_t lav, giorno;
        const char* atteso;
    } casi[] = {
        { 0, 0, "" },
        { 3, 366, "" }, // storage that exists but is never planned
        { 4, 1, "-1" },
        { 1, 367, "-1" },
        { -1, 1, "-1" },
        { 1, -1, "-1" },
    };
    for (const auto& c : casi)
        EXPECT_EQ(t.GetRisultato(c.lav, c.giorno), c.atteso) << c.lav << "," << c.giorno;
    EXPECT_EQ(t.GetNoTurno(0), 0);
    EXPECT_THROW(t.SetRisultato(4, 1, "1"), ERangeError);
    EXPECT_THROW(t.SetRisultato(1, 367, "1"), ERangeError);
    EXPECT_THROW(t.SetNoTurno(4, 1), ERangeError);
    // Shifts and months are numbered 1 to 12; 0 and 13 are the nearest values outside that range.
    for (int32_t k : { 0, 13 }) {
        EXPECT_THROW(t.GetTurniLavorati(1, k), ERangeError) << k;
        EXPECT_THROW(t.GetGiorMeseLavorate(1, k), ERangeError) << k;
    }
}

TEST(Modello, CelleConservanoIByteTagliatiA255)
{
    TurniAperti t(2023, 3);
    const std::string lungo(300, 'a');
    t.SetRisultato(1, 1, lungo);
    EXPECT_EQ(t.GetRisultato(1, 1), lungo.substr(0, 255));
    // Single-byte text goes back as it came: accented letters of the window's code page,
    // numbers written another way, marks.
    for (const char* s : { "\xE8 ferie", "007", "-0", "x", "12", "-3", "" }) {
        // One cell is rewritten on each pass, so leftovers of a longer earlier text would show,
        // and the closing "" checks that a filled cell can be emptied.
        t.SetRisultato(2, 5, s);
        EXPECT_EQ(t.GetRisultato(2, 5), s);
    }
}

TEST(Modello, InizializzaAzzeraSoloIContatori)
{
    TurniAperti t(2023, 3);
    t.SetNumTurni(8);
    t.SetNoTurno(2, 3);
    t.SetTurnoPref(2, 1);
    ASSERT_TRUE(t.Calcola());
    // Guards the zero checks below: if Calcola had counted nothing, they would pass even with an
    // Inizializza that cleared nothing.
    ASSERT_GT(t.GetGiorLavorate(1), 0);
    const std::string cella = t.GetRisultato(1, 1);
    const int32_t ultTurno = t.Squadra(1).UltTurno;
    const double punteggio = t.Squadra(1).Punteggio;

    t.Inizializza();
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(t.GetGiorLavorate(i), 0);
        EXPECT_EQ(t.GetDomLavorate(i), 0);
        // The last day worked is cleared with the counters, whereas the last shift and the score,
        // compared at the end, must survive.
        EXPECT_EQ(t.Squadra(i).UltGiorno, 0);
        for (int32_t k = 1; k <= 12; ++k) {
            EXPECT_EQ(t.GetTurniLavorati(i, k), 0) << "turno " << k;
            EXPECT_EQ(t.GetGiorMeseLavorate(i, k), 0) << "mese " << k;
        }
    }
    EXPECT_EQ(t.GetRisultato(1, 1), cella);
    EXPECT_EQ(t.GetNoTurno(2), 3);
    EXPECT_EQ(t.GetTurnoPref(2), 1);
    EXPECT_EQ(t.Squadra(1).UltTurno, ultTurno);
    EXPECT_EQ(t.Squadra(1).Punteggio, punteggio);
}

TEST(Modello, RidimensionamentoTieneLeRigheRimaste)
{
    TurniAperti t(2023, 3);
    t.SetRisultato(1, 1, "a");
    t.SetRisultato(2, 1, "b");
    t.SetRisultato(3, 1, "ferie");

    t.SetLavoratori(0); // nothing changes
    t.Inizializza();
    // A worker count of 0 leaves the three existing rows in place, both their cells and their
    // counters.
    EXPECT_EQ(t.GetRisultato(3, 1), "ferie");
    EXPECT_NO_THROW(t.GetGiorLavorate(3));

    t.SetLavoratori(2);
    t.Inizializza();
    // Row 3 is gone after shrinking to two workers, so its cell reads "-1" and its counters throw,
    // while rows 1 and 2 keep their text.
    EXPECT_EQ(t.GetRisultato(3, 1), "-1");
    EXPECT_THROW(t.GetGiorLavorate(3), ERangeError);
    EXPECT_EQ(t.GetRisultato(1, 1), "a");
    EXPECT_EQ(t.GetRisultato(2, 1), "b");

    t.SetLavoratori(3); // the row comes back empty
    t.Inizializza();
    EXPECT_EQ(t.GetRisultato(3, 1), "");

    // The setter accepts this value and Inizializza reports it. Counting row 0, 2147483647 workers
    // would need 2147483648 rows, one more than int32_t can hold.
    t.SetLavoratori(INT32_MAX);
    EXPECT_THROW(t.Inizializza(), EIntOverflow);
}

// A reader that passes over free days must see every other cell, however it was written:
// by the walk, by hand, rewritten as a free day, or as a mark or a number written another way.
TEST(Modello, CellePieneSonoQuelleNonVuote)
{
    TurniAperti t(2024, 5);
    t.Riempi(2, 60, 70, "ferie");
    t.SetRisultato(3, 1, "007");
    t.SetRisultato(3, 366, "0");
    t.SetRisultato(4, 64, "x");
    t.SetRisultato(4, 64, ""); // given back as a free day
    ASSERT_TRUE(t.Calcola());
    // Emptied after Calcola, so a day the walk may have filled has to disappear from the full
    // cells again.
    t.SetRisultato(1, 10, "");
    for (int32_t lav = -1; lav <= 6; ++lav) {
        // Comparing whole vectors also checks the order: days must arrive ascending, each one
        // once.
        std::vector<int32_t> visti, attesi;
        t.PerOgniCellaPiena(lav, [&](int32_t g) { visti.push_back(g); });
        // Rows -1 and 6 do not exist and must yield no visits. Without this test their "-1"
        // answers, which are not empty, would be taken for full cells.
        if (lav >= 0 && lav <= 5)
            for (int32_t g = 0; g < TTurni::GIORNI_MATRICE; ++g)
                if (!t.GetRisultato(lav, g).empty())
                    attesi.push_back(g);
        EXPECT_EQ(visti, attesi) << lav;
    }
}

TEST(Modello, TestoCheContieneUnNumero)
{
    struct {
        const char* testo;
        bool numero;
        int32_t valore;
    } casi[] = {
        { "0", true, 0 },
        { "-0", true, 0 },
        { "007", true, 7 },
        { "12", true, 12 },
        { "2147483647", true, INT32_MAX },
        { "-2147483648", true, INT32_MIN },
        // beyond 32 bits
        { "2147483648", false, 0 },
        { "-2147483649", false, 0 },
        { "99999999999999999999", false, 0 },
        // anything but plain digits with an optional minus
        { "", false, 0 },
        { "-", false, 0 },
        { " 1", false, 0 },
        { "1 ", false, 0 },
        { "+1", false, 0 },
        { "0x10", false, 0 },
        { "$10", false, 0 },
        { "1a", false, 0 },
        { "--1", false, 0 },
    };
    for (const auto& c : casi) {
        // A starting value that no row expects, so a conversion that reports success without
        // storing its result is noticed. After a failure the variable is not checked.
        int32_t v = -99;
        EXPECT_EQ(ProvaStrToInt(c.testo, v), c.numero) << '"' << c.testo << '"';
        if (c.numero) {
            EXPECT_EQ(v, c.valore) << c.testo;
            EXPECT_EQ(StrToInt(c.testo), c.valore) << c.testo;
        } else {
            // The same text that makes ProvaStrToInt return false makes StrToInt throw.
            EXPECT_THROW(StrToInt(c.testo), EConvertError) << c.testo;
        }
    }
}

TEST(Modello, DateDeiGiorni)
{
    EXPECT_EQ(DataDelGiorno(2023, 1), 44927); // 1 January 2023
    // Dates count days from 30 December 1899, so earlier ones are negative.
    EXPECT_EQ(CodificaData(1899, 12, 30), 0);
    EXPECT_EQ(CodificaData(1899, 12, 29), -1);
    EXPECT_EQ(DataDelGiorno(2024, 366), CodificaData(2024, 12, 31));
    // A day number past the year's end runs on into the next year: day 366 of a 365-day year is 1
    // January.
    EXPECT_EQ(DataDelGiorno(2023, 366), CodificaData(2024, 1, 1));
    // Weekdays run from Monday as 1 to Sunday as 7. The 1800 date below has a negative day number,
    // where a plain remainder could give a wrong weekday.
    EXPECT_EQ(GiornoSettimana(DataDelGiorno(2023, 1)), 7);
    EXPECT_EQ(GiornoSettimana(DataDelGiorno(2021, 1)), 5);
    EXPECT_EQ(GiornoSettimana(CodificaData(1800, 1, 1)), 3);
    EXPECT_EQ(MeseDi(DataDelGiorno(2024, 60)), 2); // 29 February
    EXPECT_EQ(GiorniDellAnno(2024), 366);
    // Century years are leap years only when divisible by 400, hence 1900 against 2000.
    EXPECT_EQ(GiorniDellAnno(1900), 365);
    EXPECT_EQ(GiorniDellAnno(2000), 366);

    // Years the calendar cannot build.
    EXPECT_THROW(GiorniDellAnno(-1), ERangeError);
    EXPECT_THROW(GiorniDellAnno(65536), ERangeError);
    EXPECT_THROW(DataDelGiorno(0, 1), ERangeError);
    // These limits fit a date counted from 31 December of the year before: year 10000 needs 31
    // December 9999, while years 1 and 10001 would need dates in years 0 and 10000.
    EXPECT_THROW(DataDelGiorno(1, 1), EConvertError);
    EXPECT_THROW(DataDelGiorno(10001, 1), EConvertError);
    EXPECT_NO_THROW(DataDelGiorno(10000, 1));
    EXPECT_THROW(CodificaData(2023, 2, 29), EConvertError);

    // Sunday day numbers, day 0 being 31 December of the year before.
    EXPECT_EQ(GiorniDomenica(2023, 9),
        (std::vector<bool> { false, true, false, false, false, false, false, false, true }));
    EXPECT_EQ(GiorniDomenica(2024, 2), (std::vector<bool> { true, false }));
    // Where the start of the year cannot be built, the answer is a vector of the requested length
    // with no Sundays, not an exception.
    EXPECT_EQ(GiorniDomenica(1, 3), std::vector<bool>(3, false));
    EXPECT_EQ(GiorniDomenica(INT32_MIN, 3), std::vector<bool>(3, false));
}
