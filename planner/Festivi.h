#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Italy's national public holidays, and the local days a plan adds to them (a patron
// saint), for the years 1900..9999 the program works with.

struct TGiornoMese {
    int32_t Giorno = 0; // 1..31
    int32_t Mese = 0; // 1..12

    bool operator==(const TGiornoMese&) const = default;
};

// Easter Monday of a Gregorian year (anonymous Gregorian computus); ERangeError outside
// 1583..9999, where that calendar has no Easter to compute.
TGiornoMese LunediDellAngelo(int32_t anno);

// The day and month of each national holiday of `anno` in date order, each with its name
// (UTF-8). Easter Monday may fall on 25 April: both stay, as they are two holidays.
struct TFestivo {
    TGiornoMese Data;
    std::string Nome;
};
std::vector<TFestivo> FestiviNazionali(int32_t anno);

// The name of each day of `anno` that is a holiday, indexed by day number (1 = 1 January,
// as the planner counts; index 0, the eve of the year, is never one), empty for a working
// day: the national holidays and the local days given. A day that is both carries the
// national name, with the local mark added. A local 29 February exists only in leap years;
// elsewhere it marks nothing. Empty for a year outside 1900..9999.
std::vector<std::string> NomiFestivi(int32_t anno, const std::vector<TGiornoMese>& locali);

// Day numbers of `anno` that are holidays, ascending: what the planner's rules treat as
// Sundays when asked to.
std::vector<int32_t> GiorniFestivi(int32_t anno, const std::vector<TGiornoMese>& locali);

// The name a local day carries.
inline constexpr const char* kNomeFestaLocale = "Festa locale";
