/*
 * Runs the planner over whole years and checks the resulting cells and counters. Most tests build
 * a TurniAperti, change a few conditions or type some cells, call Calcola and read the grid back
 * through small helpers. They cover a known plan, the date window, closed Sundays, leap years,
 * typed entries, repeated runs, extreme settings and holidays treated as Sundays. Setters come
 * after construction, because the constructor sets every condition and sizes the grid for the
 * given number of workers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Esito.h"
#include "Festivi.h"
#include "TurniAperti.h"

namespace {

// The shift of every day 1..giorni, "" for a free day.
std::vector<std::string> riga(const TTurni& t, int32_t lav, int32_t giorni)
{
    // Element 0 holds day 1, the same layout attesa produces, so the two rows compare directly.
    std::vector<std::string> r;
    for (int32_t g = 1; g <= giorni; ++g)
        r.push_back(t.GetRisultato(lav, g));
    return r;
}

struct Tratto {
    int32_t da, a;
    const char* turno;
};

// Builds an expected row from inclusive stretches of days; days outside them stay empty, and a
// stretch running past giorni is cut.
std::vector<std::string> attesa(std::initializer_list<Tratto> tratti, int32_t giorni)
{
    std::vector<std::string> r(giorni);
    for (const Tratto& t : tratti)
        for (int32_t g = t.da; g <= t.a && g <= giorni; ++g)
            r[g - 1] = t.turno;
    return r;
}

// Compares text, so a cell with "01" is not counted as shift 1.
int32_t quantiSulTurno(const TTurni& t, int32_t g, int32_t turno)
{
    int32_t n = 0;
    for (int32_t i = 1; i <= t.GetLavoratori(); ++i)
        n += t.GetRisultato(i, g) == std::to_string(turno);
    return n;
}

} // namespace

TEST(Calcola, AnnoDiEsempio2023)
{
    TurniAperti t(2023);
    ASSERT_TRUE(t.Calcola());

    // The opening runs last 5, 4 and 3 days because of the checkerboard of -1; worker 4 then takes
    // over shift 3 on day 4. Runs started later last 5 days, and those reaching day 28 are only
    // cut by the length compared.
    const int32_t n = 28;
    EXPECT_EQ(riga(t, 1, n),
        attesa({ { 1, 5, "1" }, { 9, 13, "3" }, { 15, 19, "2" }, { 21, 25, "1" } }, n));
    EXPECT_EQ(riga(t, 2, n),
        attesa({ { 1, 4, "2" }, { 6, 10, "1" }, { 14, 18, "3" }, { 20, 24, "2" }, { 26, 28, "1" } },
            n));
    EXPECT_EQ(riga(t, 3, n),
        attesa({ { 1, 3, "3" }, { 5, 9, "2" }, { 11, 15, "1" }, { 19, 23, "3" }, { 25, 28, "2" } },
            n));
    EXPECT_EQ(riga(t, 4, n),
        attesa({ { 4, 8, "3" }, { 10, 14, "2" }, { 16, 20, "1" }, { 24, 28, "3" } }, n));

    for (int32_t g = 1; g <= 365; ++g)
        for (int32_t k = 1; k <= 3; ++k)
            ASSERT_EQ(quantiSulTurno(t, g, k), 1) << "giorno " << g << " turno " << k;
}

namespace {

// Days on which some worker was given something, as a sorted list.
std::vector<int32_t> giorniAssegnati(const TTurni& t, int32_t giorni)
{
    // The inner loop stops at the first filled cell, so a day is listed once however many people
    // work it.
    std::vector<int32_t> r;
    for (int32_t g = 1; g <= giorni; ++g)
        for (int32_t i = 1; i <= t.GetLavoratori(); ++i)
            if (!t.GetRisultato(i, g).empty()) {
                r.push_back(g);
                break;
            }
    return r;
}

std::vector<int32_t> intervallo(int32_t da, int32_t a)
{
    std::vector<int32_t> r;
    for (int32_t g = da; g <= a; ++g)
        r.push_back(g);
    return r;
}

} // namespace

TEST(Calcola, FinestraDiLavoro)
{
    // In a common year 1 March is day 31 + 28 + 1 = 60 and 31 March is day 90. Days are compared
    // at midnight, so a start at noon loses day 60, while an end at noon still includes day 90.
    // With the end before the start no day satisfies both limits.
    struct {
        const char* nome;
        TDateTime da, a;
        std::vector<int32_t> attesi;
    } casi[] = {
        { "marzo", CodificaData(2023, 3, 1), CodificaData(2023, 3, 31), intervallo(60, 90) },
        { "marzo a mezzogiorno", CodificaData(2023, 3, 1) + 0.5, CodificaData(2023, 3, 31) + 0.5,
            intervallo(61, 90) },
        { "fine prima dell'inizio", CodificaData(2023, 3, 31), CodificaData(2023, 3, 1), {} },
    };
    for (const auto& c : casi) {
        TurniAperti t;
        t.SetDataDa(c.da);
        t.SetDataA(c.a);
        ASSERT_TRUE(t.Calcola()) << c.nome;
        EXPECT_EQ(giorniAssegnati(t, 366), c.attesi) << c.nome;
    }
}

TEST(Calcola, DomenicheBisestiliEVuoti)
{
    {
        TurniAperti t(2023);
        t.SetNoLavDomenica(true);
        ASSERT_TRUE(t.Calcola());
        for (int32_t g = 1; g <= 365; g += 7) // 2023 begins on a Sunday
            for (int32_t i = 1; i <= 4; ++i)
                EXPECT_EQ(t.GetRisultato(i, g), "") << "giorno " << g;
        int32_t domeniche = 0;
        for (int32_t i = 1; i <= 4; ++i)
            domeniche += t.GetDomLavorate(i);
        EXPECT_EQ(domeniche, 0);
    }
    {
        TurniAperti t(2024);
        ASSERT_TRUE(t.Calcola());
        // The leap day adds a day to the plan: 366 days with three places each make 1098 worked
        // days, 93 of them in December.
        EXPECT_EQ(giorniAssegnati(t, 366), intervallo(1, 366));
        int32_t dicembre = 0, totale = 0;
        for (int32_t i = 1; i <= 4; ++i) {
            dicembre += t.GetGiorMeseLavorate(i, 12);
            totale += t.GetGiorLavorate(i);
        }
        EXPECT_EQ(dicembre, 31 * 3);
        EXPECT_EQ(totale, 366 * 3);
    }
    // Without shifts, or without places on them, the walk has nothing to fill and still succeeds.
    for (auto [turni, perTurno] : { std::pair { 0, 1 }, std::pair { 3, 0 } }) {
        TurniAperti t;
        t.SetNumTurni(turni);
        t.SetLavPerTurno(perTurno);
        EXPECT_TRUE(t.Calcola());
        EXPECT_TRUE(giorniAssegnati(t, 366).empty());
    }
}

TEST(Calcola, VociGiaPresenti)
{
    TurniAperti t;
    t.SetRisultato(2, 5, "1"); // covers shift 1 on day 5
    t.SetRisultato(3, 5, "01"); // the walk does not take this for shift 1
    t.SetRisultato(1, 40, "2"); // a fixed entry the runs must leave alone
    t.SetRisultato(1, 41, "ferie");
    ASSERT_TRUE(t.Calcola());
    EXPECT_EQ(t.GetRisultato(2, 5), "1");
    EXPECT_EQ(t.GetRisultato(3, 5), "01");
    EXPECT_EQ(t.GetRisultato(1, 40), "2");
    EXPECT_EQ(t.GetRisultato(1, 41), "ferie");
    EXPECT_EQ(quantiSulTurno(t, 5, 1), 1);
    EXPECT_EQ(quantiSulTurno(t, 40, 2), 1);
    // Entries made in advance are not the planner's work.
    int32_t totale = 0;
    for (int32_t i = 1; i <= 4; ++i)
        totale += t.GetGiorLavorate(i);
    // The year has 365 * 3 = 1095 places. The typed "1" on day 5 and "2" on day 40 take one each,
    // leaving 1093 for the planner; "01" and "ferie" take none.
    EXPECT_EQ(totale, 365 * 3 - 2);
}

TEST(Calcola, SecondoCalcoloSulPrimo)
{
    TurniAperti t;
    ASSERT_TRUE(t.Calcola());
    std::vector<std::string> prima;
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t g = 1; g <= 365; ++g)
            prima.push_back(t.GetRisultato(i, g));
    // Clears the counters but leaves the cells, so the second walk meets a full grid and has to
    // leave it as it is.
    t.Inizializza();
    ASSERT_TRUE(t.Calcola());
    std::vector<std::string> dopo;
    for (int32_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(t.GetGiorLavorate(i), 0); // every slot was already filled
        for (int32_t g = 1; g <= 365; ++g)
            dopo.push_back(t.GetRisultato(i, g));
    }
    EXPECT_EQ(prima, dopo);
}

TEST(Calcola, AnniETurniImpossibili)
{
    struct {
        int32_t anno;
        bool intervallo; // else a date conversion error
    } casi[] = { { -1, true }, { 0, true }, { 65536, true }, { 1, false }, { 10001, false } };
    for (const auto& c : casi) {
        // Built for a valid year and changed afterwards, so that the bad year is met by Calcola
        // and not by the date encoding in the constructor.
        TurniAperti t(2023);
        t.SetAnno(c.anno);
        if (c.intervallo)
            EXPECT_THROW(t.Calcola(), ERangeError) << c.anno;
        else
            EXPECT_THROW(t.Calcola(), EConvertError) << c.anno;
        EXPECT_TRUE(giorniAssegnati(t, 366).empty()) << c.anno;
    }

    TurniAperti t;
    // RipTurno has twelve entries, so the thirteenth shift of day 1 fails, after shift 1 has
    // already been written.
    t.SetNumTurni(13);
    EXPECT_THROW(t.Calcola(), ERangeError);
    EXPECT_EQ(t.GetRisultato(1, 1), "1"); // what was written before stays

    TurniAperti u;
    // The grid still has rows for workers 1 to 4, so reaching for row 5 is an index error.
    u.SetLavoratori(5); // raised without resizing
    EXPECT_THROW(u.Calcola(), ERangeError);
}

TEST(Calcola, LimitiEstremiDelleCondizioni)
{
    // Whatever the setters take, the walk ends: with an answer, or with an error.
    constexpr int32_t MAX = INT32_MAX, MIN = INT32_MIN;
    // scrive tells whether cells are left behind, even when the walk ends in an error: too many
    // shifts fail only after the first ones are written, while too many workers fail before
    // anything is. The rows with a huge number of shifts and nothing to assign also need the walk
    // to skip work, since two billion shifts a day could not be tried one by one.
    struct {
        const char* nome;
        int32_t turni, perTurno, lavoratori;
        bool finestraChiusa;
        Esito atteso;
        bool scrive;
    } casi[] = {
        { "turni al massimo", MAX, 1, 4, false, Esito::Intervallo, true },
        { "turni al massimo, nessun giorno aperto", MAX, 1, 4, true, Esito::Vero, false },
        { "turni al minimo", MIN, 1, 4, false, Esito::Vero, false },
        { "turni e per turno al massimo", MAX, MAX, 4, false, Esito::Intervallo, true },
        { "per turno al massimo", 3, MAX, 4, false, Esito::Vero, true },
        { "per turno al minimo", 3, MIN, 4, false, Esito::Vero, false },
        { "per turno al minimo, turni al massimo", MAX, MIN, 4, false, Esito::Vero, false },
        { "lavoratori al massimo", 3, 1, MAX, false, Esito::Intervallo, false },
        { "lavoratori al minimo, turni al massimo", MAX, 1, MIN, false, Esito::Intervallo, true },
        { "lavoratori al minimo, nessun giorno aperto", MAX, 1, MIN, true, Esito::Vero, false },
    };
    for (const auto& c : casi) {
        TurniAperti t; // rows for 4 workers; the count set below is not sized again
        t.SetNumTurni(c.turni);
        t.SetLavPerTurno(c.perTurno);
        t.SetLavoratori(c.lavoratori);
        if (c.finestraChiusa)
            t.SetDataA(t.GetDataDa() - 1);
        EXPECT_EQ(esito([&] { return t.Calcola(); }), c.atteso) << c.nome;
        // giorniAssegnati loops up to the worker count, so it must match the existing rows again:
        // a huge count would run past them and a negative one would look at none.
        t.SetLavoratori(4);
        EXPECT_EQ(giorniAssegnati(t, 366).empty(), !c.scrive) << c.nome;
    }
}

namespace {

// Also compares column 0 and the column after the last day, so a stray write just outside the year
// is noticed.
bool stesseCelle(const TTurni& a, const TTurni& b, int32_t giorni)
{
    for (int32_t i = 1; i <= a.GetLavoratori(); ++i)
        for (int32_t g = 0; g <= giorni + 1; ++g)
            if (a.GetRisultato(i, g) != b.GetRisultato(i, g))
                return false;
    return true;
}

// Days worked by `lav` on a real Sunday or on one of `festivi`.
int32_t lavoratiDiDomenica(const TTurni& t, int32_t lav, const std::vector<int32_t>& festivi)
{
    const int32_t giorni = GiorniDellAnno(t.GetAnno());
    const std::vector<bool> domenica = GiorniDomenica(t.GetAnno(), giorni + 1);
    int32_t n = 0;
    for (int32_t g = 1; g <= giorni; ++g) {
        const bool festa = std::find(festivi.begin(), festivi.end(), g) != festivi.end();
        // The leading "0" lets stoi accept cells that are not numbers: an empty one becomes "0"
        // and "F" becomes "0F", both read as 0. A holiday that falls on a Sunday counts once.
        n += (domenica[g] || festa) && std::stoi("0" + t.GetRisultato(lav, g)) > 0;
    }
    return n;
}

} // namespace

TEST(Calcola, FestiviComeDomenica)
{
    const std::vector<int32_t> festivi = GiorniFestivi(2026, { { 29, 6 } });
    // 15 August in a common year: 212 days up to the end of July, plus 15. In 2026 it is a
    // Saturday, so only the holiday list can close it.
    const int32_t ferragosto = 227;
    ASSERT_NE(std::find(festivi.begin(), festivi.end(), ferragosto), festivi.end());
    for (bool noLavDomenica : { false, true }) {
        SCOPED_TRACE(noLavDomenica ? "domenica libera" : "domenica lavorata");
        // Gives every planner in the comparison the same settings and typed cells, so that a
        // difference can come only from the holidays or the kind of walk.
        auto prepara = [&](TurniAperti& t) {
            t.SetNoLavDomenica(noLavDomenica);
            t.Riempi(2, 100, 101, "F"); // a typed mark stays where it is
        };
        TurniAperti senza(2026, 6);
        prepara(senza);
        ASSERT_TRUE(senza.Calcola());

        // No days given is exactly the planner without them.
        TurniAperti vuoto(2026, 6);
        prepara(vuoto);
        vuoto.SetGiorniComeDomenica({});
        ASSERT_TRUE(vuoto.Calcola());
        EXPECT_TRUE(stesseCelle(senza, vuoto, 365));

        TurniAperti con(2026, 6);
        prepara(con);
        con.SetGiorniComeDomenica(festivi);
        ASSERT_TRUE(con.Calcola());

        // The plain walk, which a counter below zero forces, agrees cell for cell.
        TurniAperti piano(2026, 6);
        prepara(piano);
        piano.SetGiorniComeDomenica(festivi);
        for (int32_t i = 1; i <= 6; ++i)
            piano.Squadra(i).Domeniche = -1;
        ASSERT_TRUE(piano.Calcola());
        EXPECT_TRUE(stesseCelle(con, piano, 365));

        for (int32_t i = 1; i <= 6; ++i) {
            EXPECT_EQ(senza.GetDomLavorate(i), lavoratiDiDomenica(senza, i, {})) << i;
            EXPECT_EQ(con.GetDomLavorate(i), lavoratiDiDomenica(con, i, festivi)) << i;
            // The plain walk started its count at -1, so it ends one lower: 5 days worked would
            // show as 4.
            EXPECT_EQ(piano.GetDomLavorate(i) + 1, con.GetDomLavorate(i)) << i;
        }
        // Shift 1 is covered on this day when no holidays are given, which is why closing it below
        // must change the plan.
        EXPECT_EQ(quantiSulTurno(senza, ferragosto, 1), 1);
        if (noLavDomenica) {
            // A holiday is closed as a Sunday is: nobody works it, and the runs step over it.
            for (int32_t g : festivi)
                for (int32_t i = 1; i <= 6; ++i)
                    EXPECT_EQ(con.GetRisultato(i, g), "") << "giorno " << g;
            EXPECT_FALSE(stesseCelle(senza, con, 365));
        } else {
            // Where Sunday is a working day, a holiday is one too: only the count differs.
            EXPECT_TRUE(stesseCelle(senza, con, 365));
        }
    }
}
