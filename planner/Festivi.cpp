/*
 * Computes Easter Monday by integer arithmetic, places it among the fixed national dates, and
 * turns day-and-month pairs into day numbers of the year. NomiFestivi merges national and local
 * days into one table of names, and GiorniFestivi reads its numbers back from that table, so the
 * two agree. Nothing is kept between calls.
 */
#include "Festivi.h"

#include <chrono>

#include "Errori.h"

using namespace std::chrono;

TGiornoMese LunediDellAngelo(int32_t anno)
{
    ControllaIndice(anno, 1583, 9999, "anno");
    const int32_t a = anno % 19; // place in the 19-year lunar cycle
    const int32_t b = anno / 100, c = anno % 100;
    const int32_t d = b / 4, e = b % 4;
    const int32_t f = (b + 8) / 25; // the moon's correction
    const int32_t g = (b - f + 1) / 3;
    const int32_t h = (19 * a + b - d - g + 15) % 30; // days from 21 March to the full moon
    const int32_t i = c / 4, k = c % 4;
    const int32_t l = (32 + 2 * e + 2 * i - h - k) % 7; // on to the Sunday after it
    // Either 0 or 1; when 1 it brings Easter a week forward, as in 1981 (h = 29, l = 6), from 26
    // to 19 April.
    const int32_t m = (a + 11 * h + 22 * l) / 451;
    // For 2024, h = 4, l = 5 and m = 0 give 123: month 3, day 31. Adding a day through sys_days
    // then carries into 1 April.
    const int32_t mese = (h + l - 7 * m + 114) / 31;
    const int32_t giorno = (h + l - 7 * m + 114) % 31 + 1;
    // Easter Sunday is at the latest 25 April, so the Monday after stays in April.
    const year_month_day lunedi { sys_days { year { anno } / month { unsigned(mese) }
                                      / day { unsigned(giorno) } }
        + days { 1 } };
    return { int32_t(unsigned(lunedi.day())), int32_t(unsigned(lunedi.month())) };
}

std::vector<TFestivo> FestiviNazionali(int32_t anno)
{
    const TGiornoMese pasquetta = LunediDellAngelo(anno);
    // The swap below relies on positions 2 and 3 holding Easter Monday and 25 April.
    std::vector<TFestivo> festivi = {
        { { 1, 1 }, "Capodanno" },
        { { 6, 1 }, "Epifania" },
        { pasquetta, "Lunedì dell'Angelo" },
        { { 25, 4 }, "Festa della Liberazione" },
        { { 1, 5 }, "Festa del Lavoro" },
        { { 2, 6 }, "Festa della Repubblica" },
        { { 15, 8 }, "Ferragosto" },
        { { 1, 11 }, "Ognissanti" },
        { { 8, 12 }, "Immacolata Concezione" },
        { { 25, 12 }, "Natale" },
        { { 26, 12 }, "Santo Stefano" },
    };
    // Easter Monday falls between 23 March and 26 April: after 25 April it goes
    // after the Liberation day, keeping date order (the same day keeps both names).
    if (pasquetta.Mese == 4 && pasquetta.Giorno > 25)
        std::swap(festivi[2], festivi[3]);
    return festivi;
}

std::vector<std::string> NomiFestivi(int32_t anno, const std::vector<TGiornoMese>& locali)
{
    // Returning here keeps the ERangeError of LunediDellAngelo from reaching the caller.
    if (anno < 1900 || anno > 9999)
        return {};
    const sys_days vigilia { year { anno - 1 } / December / 31 };
    const bool bisestile = year { anno }.is_leap();
    std::vector<std::string> nomi(bisestile ? 367 : 366);
    auto numero = [&](const TGiornoMese& gm) -> int32_t {
        const year_month_day ymd { year { anno }, month { unsigned(gm.Mese) },
            day { unsigned(gm.Giorno) } };
        if (gm.Mese < 1 || gm.Mese > 12 || gm.Giorno < 1 || !ymd.ok())
            return 0;
        // Counting from the eve makes 1 January 1; 25 April is 115, or 116 in a leap year.
        return int32_t((sys_days { ymd } - vigilia).count());
    };
    for (const TFestivo& f : FestiviNazionali(anno)) {
        // In 2011 Easter Monday is 25 April, so slot 115 collects both names, joined by a comma.
        std::string& nome = nomi[size_t(numero(f.Data))];
        nome += nome.empty() ? f.Nome : ", " + f.Nome;
    }
    for (const TGiornoMese& gm : locali) {
        const int32_t g = numero(gm);
        if (g == 0)
            continue;
        std::string& nome = nomi[size_t(g)];
        // A local day listed twice gets its mark once.
        if (nome.empty())
            nome = kNomeFestaLocale;
        else if (nome.find(kNomeFestaLocale) == std::string::npos)
            nome += std::string(", ") + kNomeFestaLocale;
    }
    return nomi;
}

std::vector<int32_t> GiorniFestivi(int32_t anno, const std::vector<TGiornoMese>& locali)
{
    const std::vector<std::string> nomi = NomiFestivi(anno, locali);
    std::vector<int32_t> giorni;
    // Starts past the eve; an unsupported year gives an empty table and so no days.
    for (size_t g = 1; g < nomi.size(); ++g)
        if (!nomi[g].empty())
            giorni.push_back(int32_t(g));
    return giorni;
}
