#include <gtest/gtest.h>

#include <vector>

#include "TurniAperti.h"

namespace {

std::vector<double> punteggi(TurniAperti& t)
{
    std::vector<double> p;
    for (int32_t i = 1; i <= t.GetLavoratori(); ++i)
        p.push_back(t.Squadra(i).Punteggio);
    return p;
}

using V = std::vector<double>;

} // namespace

TEST(Punteggi, PrimoGiornoDelPiano)
{
    TurniAperti t;
    t.Punteggia(1, 1);
    EXPECT_EQ(punteggi(t), (V { 100, 100, 100, 100 })); // rest + least repeated

    ASSERT_TRUE(t.ScriveMatrice(1, 1)); // worker 1 takes days 1 to 5
    t.Punteggia(1, 2);
    // Worker 1 is busy; the others get rest, least repeated and the whole balancing 20.
    EXPECT_EQ(punteggi(t), (V { -1, 120, 120, 120 }));
}

TEST(Punteggi, BilanciamentoDeiGiorniLavorati)
{
    TurniAperti t;
    const int32_t giorni[] = { 2, 5, 5, 4 };
    for (int32_t i = 1; i <= 4; ++i)
        t.Squadra(i).GiorniLav = giorni[i - 1];
    t.Punteggia(10, 1);
    EXPECT_EQ(punteggi(t), (V { 120, 100, 100, 100 + 20.0 / 3 }));

    // An excluded worker gains nothing, but still sets the spread.
    t.SetNoTurno(2, 1);
    t.Punteggia(10, 1);
    EXPECT_EQ(punteggi(t), (V { 120, -1, 100, 100 + 20.0 / 3 }));
}

TEST(Punteggi, Esclusioni)
{
    {
        TurniAperti t;
        t.SetRisultato(2, 10, "ferie"); // a note excludes like a shift
        t.SetRisultato(3, 10, "3");
        t.SetNoTurno(4, 2);
        t.Punteggia(10, 2);
        EXPECT_EQ(punteggi(t), (V { 100, -1, -1, -1 }));
    }
    {
        TurniAperti t;
        t.SetMaxGGCons(0); // nobody is ever below the limit
        t.Punteggia(10, 2);
        EXPECT_EQ(punteggi(t), (V { -1, -1, -1, -1 }));
    }
    {
        TurniAperti t;
        t.Riempi(1, 4, 9, "2"); // six days in a row before day 10
        t.Punteggia(10, 2);
        EXPECT_EQ(punteggi(t)[0], -1);
    }
}

TEST(Punteggi, RegoleDiRiposoTraIGiorni)
{
    struct Caso {
        const char* nome;
        int32_t numTurni;
        const char *ieri, *altroieri;
        int32_t turnoPref;
        int32_t turno;
        double atteso; // worker 1, alone at the earliest last day; phase 4 adds 50
    } casi[] = {
        { "ultimo turno ieri, primo oggi", 3, "3", "", 0, 1, -1 },
        { "ultimo turno ieri, altro turno", 3, "3", "", 0, 2, 90 },
        { "turno qualsiasi ieri", 3, "1", "", 0, 1, 90 },
        { "zero ieri: niente, e blocca l'altroieri", 3, "0", "3", 1, 1, 100 },
        { "nota ieri: blocca l'altroieri", 3, "x", "3", 1, 1, 100 },
        { "ultimo turno l'altroieri, turno 1", 3, "", "3", 0, 1, 80 },
        { "ultimo turno l'altroieri, turno 2", 3, "", "3", 0, 2, 90 },
        { "quattro turni, turno 1", 4, "", "4", 0, 1, 80 },
        { "quattro turni, turno 2", 4, "", "4", 0, 2, 80 },
        { "quattro turni, turno 3", 4, "", "4", 0, 3, 90 },
        { "quattro turni, turno 4", 4, "", "4", 0, 4, 90 },
        { "preferito dopo un giorno libero", 3, "", "1", 2, 2, 150 },
        { "preferito ma altroieri libero", 3, "", "", 2, 2, 100 },
        { "preferito ma nota l'altroieri", 3, "", "x", 2, 2, 100 },
        { "preferito e ultimo turno l'altroieri", 3, "", "3", 1, 1, 130 },
    };
    for (const Caso& c : casi) {
        TurniAperti t;
        t.SetNumTurni(c.numTurni);
        t.SetRisultato(1, 9, c.ieri);
        t.SetRisultato(1, 8, c.altroieri);
        t.SetTurnoPref(1, c.turnoPref);
        for (int32_t i = 2; i <= 4; ++i)
            t.Squadra(i).UltGiorno = DataDelGiorno(2023, 5);
        t.Punteggia(10, c.turno);
        EXPECT_EQ(t.Squadra(1).Punteggio, c.atteso) << c.nome;
        EXPECT_EQ(t.Squadra(2).Punteggio, 50) << c.nome; // only the least-repeated bonus
    }
}

TEST(Punteggi, BonusCheNessunoPrende)
{
    {
        // The earliest last day belongs to an excluded worker only.
        TurniAperti t;
        for (int32_t i = 2; i <= 4; ++i)
            t.Squadra(i).UltGiorno = DataDelGiorno(2023, 5);
        t.SetNoTurno(1, 1);
        t.Punteggia(10, 1);
        EXPECT_EQ(punteggi(t), (V { -1, 50, 50, 50 }));
    }
    {
        // The fewest repetitions belong to an excluded worker only.
        TurniAperti t;
        for (int32_t i = 2; i <= 4; ++i)
            t.Squadra(i).RipTurno[0] = 3;
        t.SetRisultato(1, 10, "x");
        t.Punteggia(10, 1);
        EXPECT_EQ(punteggi(t), (V { -1, 50, 50, 50 }));
    }
    {
        // After 2050 every last day is later than the start of the search.
        TurniAperti t(2052);
        for (int32_t i = 1; i <= 4; ++i)
            t.Squadra(i).UltGiorno = DataDelGiorno(2052, 3);
        t.Punteggia(10, 1);
        EXPECT_EQ(punteggi(t), (V { 50, 50, 50, 50 }));
    }
}

TEST(Punteggi, TurniOltreIlQuintoSiContano)
{
    // Every shift up to 12 is counted, so the least-repeated bonus tells workers apart.
    TurniAperti t;
    t.SetNumTurni(8);
    t.Squadra(1).RipTurno[7] = 2;
    t.Punteggia(10, 8);
    EXPECT_EQ(punteggi(t), (V { 50, 100, 100, 100 }));

    t.SetNumTurni(13);
    EXPECT_THROW(t.Punteggia(10, 13), ERangeError);
}

TEST(Punteggi, TurnoFissatoSpostaAvantiLUltimoGiorno)
{
    // Worker 1 has a shift typed in on day 10 but an old last day: it must not keep the
    // earliest last day alone and so deny everyone else the rest bonus.
    TurniAperti t;
    for (int32_t i = 2; i <= 4; ++i)
        t.Squadra(i).UltGiorno = DataDelGiorno(2023, 5);
    t.SetRisultato(1, 10, "2");
    t.Punteggia(10, 1);
    EXPECT_EQ(t.Squadra(1).UltGiorno, DataDelGiorno(2023, 10));
    EXPECT_EQ(punteggi(t), (V { -1, 100, 100, 100 }));

    // Neither a note, nor 0, nor a later last day moves it.
    for (const char* nota : { "x", "0", "-1" }) {
        TurniAperti u;
        u.SetRisultato(1, 10, nota);
        u.Punteggia(10, 1);
        EXPECT_EQ(u.Squadra(1).UltGiorno, 0) << nota;
    }
    TurniAperti v;
    v.Squadra(1).UltGiorno = DataDelGiorno(2023, 12);
    v.SetRisultato(1, 10, "2");
    v.Punteggia(10, 1);
    EXPECT_EQ(v.Squadra(1).UltGiorno, DataDelGiorno(2023, 12));
}
