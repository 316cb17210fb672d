// Calcola's quicker walk against the plain one on large teams, late in a year: by then the
// least repeated workers of each shift are a thin share of the team and of the rest group,
// and the quicker walk finds them through lists of its own. The first months are planned
// once; the rest of the year is planned from there by each walk and must come out the same,
// cell for cell and count for count.

#include <gtest/gtest.h>

#include <string>

#include "Festivi.h"
#include "TurniAperti.h"

namespace {

struct CasoGrande {
    const char* nome;
    int32_t lavoratori;
    int32_t perTurno;
    bool domenicaLibera; // with the holidays taken for Sundays
    bool preferenze; // excluded and preferred shifts, holidays typed in
    int32_t ripresaMese; // first month planned by each walk
    // The first computation plans the whole year, and the days from ripresaMese on are
    // emptied before the second: the workers' last days then lie after the days planned.
    bool ripianifica;
};

void prepara(TurniAperti& t, const CasoGrande& c)
{
    t.SetLavoratori(c.lavoratori);
    t.SetNumTurni(12);
    t.SetLavPerTurno(c.perTurno);
    t.SetDataDa(CodificaData(2023, 1, 1));
    t.SetDataA(
        c.ripianifica ? CodificaData(2023, 12, 31) : CodificaData(2023, c.ripresaMese, 1) - 1);
    if (c.domenicaLibera) {
        t.SetNoLavDomenica(true);
        t.SetGiorniComeDomenica(GiorniFestivi(2023, { { 29, 6 } }));
    }
    t.Inizializza();
}

// Excluded and preferred shifts, holidays and shifts typed in, some in the part each walk
// plans.
void scriviVoci(TurniAperti& t, const CasoGrande& c)
{
    if (!c.preferenze)
        return;
    for (int32_t i = 1; i <= c.lavoratori; ++i) {
        if (i % 7 == 0)
            t.SetNoTurno(i, i % 12 + 1);
        if (i % 5 == 0)
            t.SetTurnoPref(i, i % 11 + 1);
        if (i % 97 == 0)
            t.Riempi(i, 250 + i % 90, 263 + i % 90, "ferie");
        if (i % 89 == 0)
            t.Riempi(i, 320 + i % 30, 322 + i % 30, "3");
    }
}

class SquadraGrande : public testing::TestWithParam<CasoGrande> { };

TEST_P(SquadraGrande, ComeIlCalcoloCompleto)
{
    const CasoGrande& c = GetParam();
    TurniAperti rapido;
    prepara(rapido, c);
    scriviVoci(rapido, c);
    ASSERT_TRUE(rapido.Calcola());
    // The rest of the year on the same workers, their counters carried over.
    const TDateTime ripresa = CodificaData(2023, c.ripresaMese, 1);
    rapido.SetDataDa(ripresa);
    rapido.SetDataA(CodificaData(2023, 12, 31));
    if (c.ripianifica) {
        for (int32_t i = 1; i <= c.lavoratori; ++i)
            rapido.Riempi(i, int32_t(ripresa - DataDelGiorno(2023, 0)), 365, "");
        scriviVoci(rapido, c);
    }
    TurniAperti completo = rapido;
    ASSERT_TRUE(rapido.Calcola());
    ASSERT_TRUE(completo.CalcolaCompleto());

    int32_t scritte = 0;
    for (int32_t i = 0; i <= c.lavoratori; ++i)
        for (int32_t g = 0; g < TTurni::GIORNI_MATRICE; ++g) {
            const std::string cella = rapido.GetRisultato(i, g);
            ASSERT_EQ(cella, completo.GetRisultato(i, g)) << "lavoratore " << i << " giorno " << g;
            scritte += g >= 335 && !cella.empty();
        }
    for (int32_t i = 1; i <= c.lavoratori; ++i) {
        ASSERT_EQ(rapido.GetGiorLavorate(i), completo.GetGiorLavorate(i)) << "lavoratore " << i;
        ASSERT_EQ(rapido.GetDomLavorate(i), completo.GetDomLavorate(i)) << "lavoratore " << i;
        for (int32_t k = 1; k <= 12; ++k) {
            ASSERT_EQ(rapido.GetGiorMeseLavorate(i, k), completo.GetGiorMeseLavorate(i, k))
                << "lavoratore " << i << " mese " << k;
            ASSERT_EQ(rapido.GetTurniLavorati(i, k), completo.GetTurniLavorati(i, k))
                << "lavoratore " << i << " turno " << k;
        }
    }
    // December was planned, not left empty by both.
    EXPECT_GT(scritte, 12 * c.perTurno * 20);
}

const CasoGrande CASI[] = {
    { "TuttiIGiorni", 3000, 60, false, false, 12, false },
    { "DomenicheEPreferenze", 1000, 20, true, true, 11, false },
    { "Ripianifica", 2000, 40, false, false, 12, true },
    { "RipianificaDomeniche", 1000, 20, true, true, 11, true },
};

INSTANTIATE_TEST_SUITE_P(Calcola, SquadraGrande, testing::ValuesIn(CASI),
    [](const testing::TestParamInfo<CasoGrande>& info) { return std::string(info.param.nome); });

} // namespace
