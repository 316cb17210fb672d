// The planner against the plain step-by-step reference of Riferimento.h, on random cases of
// every size: after every computation every cell and every statistic must be the same.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Esito.h"
#include "Riferimento.h"

namespace {

struct Caso {
    std::mt19937 rnd;
    explicit Caso(unsigned seme)
        : rnd(seme)
    {
    }
    int32_t tra(int32_t a, int32_t b) { return std::uniform_int_distribution<int32_t>(a, b)(rnd); }
    bool unoSu(int32_t n) { return tra(1, n) == 1; }
};

enum class Taglia {
    Piccola, // up to 12 workers, up to 5 shifts: every rule meets every other often
    Media, // up to 60 workers, up to 12 shifts
    Grande, // 1,000 workers, 12 shifts of 20
};

// Both planners, driven alike.
struct Coppia {
    TTurni t;
    Riferimento r;

    void Inizializza()
    {
        t.Inizializza();
        r.Inizializza();
    }
    void Cella(int32_t i, int32_t g, const std::string& s)
    {
        t.SetRisultato(i, g, s);
        r.cella(i, g) = s;
    }
    void Lavoratori(int32_t n) { t.SetLavoratori(r.Lavoratori = n); }
    void Anno(int32_t a) { t.SetAnno(r.Anno = a); }
};

int32_t annoACaso(Caso& c)
{
    const int32_t anni[]
        = { 2019, 2020, 2021, 2022, 2023, 2024, 2025, 2026, 2000, 1900, 2100, 2052 };
    return anni[c.tra(0, std::size(anni) - 1)];
}

void imposta(Coppia& p, Caso& c, Taglia taglia)
{
    TTurni& t = p.t;
    Riferimento& r = p.r;
    p.Anno(annoACaso(c));
    const int32_t anno = r.Anno;
    const int32_t giorni = GiorniDellAnno(anno);
    switch (taglia) {
    case Taglia::Piccola:
        p.Lavoratori(c.tra(1, 12));
        t.SetNumTurni(r.NumTurni = c.unoSu(21) ? 13 : c.tra(1, 5));
        t.SetLavPerTurno(r.LavPerTurno = c.tra(0, 3));
        break;
    case Taglia::Media:
        p.Lavoratori(c.tra(13, 60));
        t.SetNumTurni(r.NumTurni = c.unoSu(30) ? 13 : c.tra(1, 12));
        // Now and then more per shift than there are workers for.
        t.SetLavPerTurno(r.LavPerTurno = c.tra(0, r.Lavoratori / r.NumTurni + 2));
        break;
    case Taglia::Grande:
        p.Lavoratori(1000);
        t.SetNumTurni(r.NumTurni = 12);
        t.SetLavPerTurno(r.LavPerTurno = 20);
        break;
    }
    t.SetRipTurni(r.RipTurni = c.tra(0, 8));
    t.SetTipoScacchiera(r.TipoScacchiera = c.tra(-3, 4));
    t.SetMaxGGCons(r.MaxGGCons = c.tra(0, 8));
    t.SetNoLavDomenica(r.NoLavDomenica = c.tra(0, 1));
    // Windows: the whole year, random spans (short ones most often: the plain reference is
    // slow on open days), spans with a time of day, an empty span, one reaching beyond both
    // ends of the year, one ending on the first day of the next.
    TDateTime da = DataDelGiorno(anno, 1), a = DataDelGiorno(anno, giorni);
    switch (c.tra(0, 9)) {
    case 1:
        da = DataDelGiorno(anno, c.tra(1, giorni));
        a = DataDelGiorno(anno, c.tra(1, giorni));
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        da = DataDelGiorno(anno, c.tra(1, giorni));
        a = da + c.tra(0, 60);
        break;
    case 2:
        da = DataDelGiorno(anno, c.tra(1, 60)) + 0.5;
        a = DataDelGiorno(anno, c.tra(200, giorni)) + 0.25;
        break;
    case 3:
        da = DataDelGiorno(anno, 100);
        a = DataDelGiorno(anno, 90);
        break;
    case 4:
        da = DataDelGiorno(anno, -c.tra(0, 30));
        a = DataDelGiorno(anno, giorni + c.tra(1, 40));
        break;
    case 5:
        a = DataDelGiorno(anno, giorni + 1);
        break;
    }
    if (taglia == Taglia::Grande && c.tra(0, 1)) {
        // A shorter window keeps the plain reference quick enough.
        da = DataDelGiorno(anno, c.tra(1, giorni - 40));
        a = da + c.tra(7, 40);
    }
    t.SetDataDa(r.DataDa = da);
    t.SetDataA(r.DataA = a);
}

// Entries typed in before computing, and each worker's excluded and preferred shift.
void riempi(Coppia& p, Caso& c)
{
    const char* segni[] = { "1", "2", "3", "4", "5", "12", "13", "01", "007", "-0", "0", "-1", "-7",
        " 2", "2 ", "x", "ferie", "2147483647", "-2147483648", "99999999999", "" };
    const int32_t L = p.r.Lavoratori;
    const int32_t quanti = c.tra(0, std::max(40, L * 2));
    for (int32_t n = 0; n < quanti; ++n)
        p.Cella(c.tra(1, L), c.tra(0, 366), segni[c.tra(0, std::size(segni) - 1)]);
    // Holidays and long fixed stretches.
    const int32_t tratti = c.tra(0, std::max(2, L / 10));
    for (int32_t n = 0; n < tratti; ++n) {
        const int32_t i = c.tra(1, L), da = c.tra(1, 366);
        const std::string s = c.tra(0, 2) ? "ferie" : std::to_string(c.tra(1, p.r.NumTurni));
        for (int32_t g = da; g <= std::min(366, da + c.tra(1, 25)); ++g)
            p.Cella(i, g, s);
    }
    const int32_t turni = std::min(p.r.NumTurni, 13);
    for (int32_t i = 1; i <= L; ++i) {
        const int32_t no = c.unoSu(4) ? c.tra(1, turni + 1) : 0;
        const int32_t pref = c.unoSu(3) ? c.tra(1, turni + 1) : 0;
        p.t.SetNoTurno(i, no);
        p.r.sq(i).NoTurno = no;
        p.t.SetTurnoPref(i, pref);
        p.r.sq(i).TurnoPref = pref;
    }
}

void confronta(const TTurni& t, Riferimento& r, const std::string& nome)
{
    const int32_t righe = static_cast<int32_t>(r.M.size());
    for (int32_t i = 0; i < righe; ++i)
        for (int32_t g = 0; g <= 366; ++g)
            ASSERT_EQ(t.GetRisultato(i, g), r.cella(i, g))
                << nome << " lavoratore " << i << " giorno " << g;
    EXPECT_EQ(t.GetRisultato(righe, 1), "-1") << nome; // no row more than the reference's
    for (int32_t i = 1; i < righe; ++i) {
        const TSquadra& s = r.sq(i);
        ASSERT_EQ(t.GetGiorLavorate(i), s.GiorniLav) << nome << " lavoratore " << i;
        ASSERT_EQ(t.GetDomLavorate(i), s.Domeniche) << nome << " lavoratore " << i;
        for (int32_t k = 1; k <= 12; ++k) {
            ASSERT_EQ(t.GetGiorMeseLavorate(i, k), s.GGPerMese[k - 1]) << nome << " mese " << k;
            ASSERT_EQ(t.GetTurniLavorati(i, k), s.RipTurno[k - 1]) << nome << " turno " << k;
        }
    }
}

void calcolaEConfronta(Coppia& p, const std::string& nome)
{
    ASSERT_EQ(esito([&] { return p.t.Calcola(); }), esito([&] { return p.r.Calcola(); })) << nome;
    confronta(p.t, p.r, nome);
}

// A case: a first computation, then a second one the way the window may ask for it.
void provaCaso(Caso& c, Taglia taglia, const std::string& nome)
{
    Coppia p;
    imposta(p, c, taglia);
    p.Inizializza();
    riempi(p, c);
    ASSERT_NO_FATAL_FAILURE(calcolaEConfronta(p, nome));
    std::string seconda;
    switch (c.tra(0, 5)) {
    case 0:
        seconda = "dopo Inizializza";
        p.Inizializza();
        break;
    case 1:
        seconda = "senza Inizializza";
        break;
    case 2:
        seconda = "con nuove voci, senza Inizializza";
        riempi(p, c);
        break;
    case 3:
        seconda = "con piu' lavoratori, senza Inizializza";
        p.Lavoratori(p.r.Lavoratori + c.tra(1, 3));
        break;
    case 4:
        seconda = "con meno lavoratori, senza Inizializza";
        p.Lavoratori(std::max(1, p.r.Lavoratori - c.tra(1, 3)));
        break;
    case 5:
        seconda = "in un altro anno, senza Inizializza";
        p.Anno(annoACaso(c));
        break;
    }
    calcolaEConfronta(p, nome + " (seconda, " + seconda + ")");
}

struct Serie {
    Taglia taglia;
    unsigned primoSeme;
    int32_t casi;
};

class UgualeAlRiferimento : public testing::TestWithParam<Serie> { };

TEST_P(UgualeAlRiferimento, SuCasiCasuali)
{
    const Serie& s = GetParam();
    for (unsigned seme = s.primoSeme; seme < s.primoSeme + unsigned(s.casi); ++seme) {
        Caso c(seme);
        ASSERT_NO_FATAL_FAILURE(provaCaso(c, s.taglia, "caso " + std::to_string(seme)));
    }
}

// The plain reference is slow, and far slower without optimisation or under the
// sanitizers: there a large case alone would take most of a minute, so those run only in
// optimised builds, and the small series is longer instead.
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
const Serie SERIE[] = { { Taglia::Piccola, 1, 1700 }, { Taglia::Media, 100001, 300 },
    { Taglia::Grande, 200001, 4 } };
#else
const Serie SERIE[] = { { Taglia::Piccola, 1, 1950 }, { Taglia::Media, 100001, 50 } };
#endif

INSTANTIATE_TEST_SUITE_P(Calcola, UgualeAlRiferimento, testing::ValuesIn(SERIE),
    [](const testing::TestParamInfo<Serie>& info) {
        switch (info.param.taglia) {
        case Taglia::Piccola:
            return std::string("Piccoli");
        case Taglia::Media:
            return std::string("Medi");
        case Taglia::Grande:
            return std::string("Grandi");
        }
        return std::string();
    });

} // namespace
