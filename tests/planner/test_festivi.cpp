#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Errori.h"
#include "Festivi.h"

namespace {

struct Pasquetta {
    int32_t anno, giorno, mese;
};

// Easter Sundays from published tables, plus one day.
const Pasquetta kPasquette[] = {
    { 1900, 16, 4 }, // Easter 15 April
    { 1943, 26, 4 }, // Easter 25 April, the latest possible
    { 2000, 24, 4 },
    { 2011, 25, 4 }, // on Liberation day
    { 2024, 1, 4 }, // Easter 31 March: the Monday is in the next month
    { 2025, 21, 4 },
    { 2038, 26, 4 },
    { 2285, 23, 3 }, // Easter 22 March, the earliest possible
    { 9999, 29, 3 }, // Easter 28 March
};

int32_t numeroDelGiorno(const std::vector<std::string>& nomi, const std::string& nome)
{
    for (size_t g = 0; g < nomi.size(); ++g)
        if (nomi[g].find(nome) != std::string::npos)
            return int32_t(g);
    return -1;
}

} // namespace

TEST(Festivi, LunediDellAngelo)
{
    for (const Pasquetta& p : kPasquette) {
        const TGiornoMese d = LunediDellAngelo(p.anno);
        EXPECT_EQ(d.Giorno, p.giorno) << p.anno;
        EXPECT_EQ(d.Mese, p.mese) << p.anno;
    }
    EXPECT_THROW(LunediDellAngelo(1582), ERangeError);
    EXPECT_THROW(LunediDellAngelo(10000), ERangeError);
}

TEST(Festivi, NazionaliInOrdineDiData)
{
    for (int32_t anno : { 1900, 2024, 2038, 9999 }) {
        const std::vector<TFestivo> f = FestiviNazionali(anno);
        ASSERT_EQ(f.size(), 11u);
        for (size_t i = 1; i < f.size(); ++i)
            EXPECT_LE(f[i - 1].Data.Mese * 100 + f[i - 1].Data.Giorno,
                f[i].Data.Mese * 100 + f[i].Data.Giorno)
                << anno << " " << f[i].Nome;
    }
    const std::vector<TFestivo> f = FestiviNazionali(2026);
    EXPECT_EQ(f[0].Nome, "Capodanno");
    EXPECT_EQ(f[2].Nome, "Lunedì dell'Angelo");
    EXPECT_EQ(f[2].Data, (TGiornoMese { 6, 4 }));
    EXPECT_EQ(f[6].Nome, "Ferragosto");
    EXPECT_EQ(f[6].Data, (TGiornoMese { 15, 8 }));
    EXPECT_EQ(f[10].Nome, "Santo Stefano");
}

TEST(Festivi, NomiPerNumeroDelGiorno)
{
    // 2024 is a leap year: 15 August is day 228, 25 December day 360.
    const std::vector<std::string> nomi = NomiFestivi(2024, { { 29, 6 } });
    ASSERT_EQ(nomi.size(), 367u);
    EXPECT_EQ(nomi[0], "");
    EXPECT_EQ(nomi[1], "Capodanno");
    EXPECT_EQ(nomi[92], "Lunedì dell'Angelo"); // 1 April
    EXPECT_EQ(nomi[228], "Ferragosto");
    EXPECT_EQ(nomi[181], kNomeFestaLocale); // 29 June
    EXPECT_EQ(nomi[360], "Natale");
    EXPECT_EQ(nomi[366], "");
    EXPECT_EQ(GiorniFestivi(2024, {}).size(), 11u);
    EXPECT_EQ(GiorniFestivi(2024, { { 29, 6 } }).size(), 12u);

    // Two holidays on one day keep both names, and count once.
    const std::vector<std::string> n2011 = NomiFestivi(2011, { { 25, 4 } });
    EXPECT_EQ(n2011[115], "Lunedì dell'Angelo, Festa della Liberazione, Festa locale");
    EXPECT_EQ(GiorniFestivi(2011, {}).size(), 10u);

    // A local day on a national holiday adds nothing to count.
    EXPECT_EQ(GiorniFestivi(2026, { { 15, 8 }, { 15, 8 } }).size(), 11u);
}

TEST(Festivi, VentinoveFebbraioSoloNegliAnniBisestili)
{
    EXPECT_EQ(numeroDelGiorno(NomiFestivi(2024, { { 29, 2 } }), kNomeFestaLocale), 60);
    EXPECT_EQ(numeroDelGiorno(NomiFestivi(2025, { { 29, 2 } }), kNomeFestaLocale), -1);
    EXPECT_EQ(numeroDelGiorno(NomiFestivi(1900, { { 29, 2 } }), kNomeFestaLocale), -1);
    // A day no month has marks nothing.
    EXPECT_EQ(numeroDelGiorno(NomiFestivi(2024, { { 31, 4 }, { 0, 1 }, { 1, 13 } }),
                  kNomeFestaLocale),
        -1);
}

TEST(Festivi, AnniFuoriDalCampo)
{
    EXPECT_TRUE(NomiFestivi(1899, {}).empty());
    EXPECT_TRUE(NomiFestivi(10000, {}).empty());
    EXPECT_EQ(NomiFestivi(9999, {}).size(), 366u);
    EXPECT_EQ(NomiFestivi(9999, {})[365], "");
    EXPECT_EQ(NomiFestivi(9999, {})[360], "Santo Stefano"); // non-leap: 26 December is day 360
}
