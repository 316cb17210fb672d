#pragma once

#include <cstdint>
#include <vector>

// Dates are day serials: whole part the days since 30 December 1899, fraction the time of
// day. They are compared exactly, so a date carrying a time of day never equals a midnight.
using TDateTime = double;

// Serial of midnight of the given day; EConvertError when the date does not exist or the
// year lies outside 1..9999.
TDateTime CodificaData(int32_t anno, int32_t mese, int32_t giorno);

// Gregorian leap year. The year must fit 0..65535, else ERangeError.
bool AnnoBisestile(int32_t anno);

// 366 or 365, with the range check of AnnoBisestile.
int32_t GiorniDellAnno(int32_t anno);

// Midnight of day number `giorno` of `anno` (day 1 is 1 January): 31 December of the year
// before plus `giorno` days. ERangeError for a previous year below 0 or above 65535,
// EConvertError for one outside 1..9999.
TDateTime DataDelGiorno(int32_t anno, int32_t giorno);

// 1 = Monday .. 7 = Sunday, for any serial.
int GiornoSettimana(TDateTime data);
inline bool EDomenica(TDateTime data)
{
    return GiornoSettimana(data) == 7;
}

// 1 = January .. 12 = December.
int MeseDi(TDateTime data);

// Which day numbers 0..quanti-1 of `anno` fall on a Sunday; day 0 is 31 December of the year
// before. All false for a year the calendar cannot build, which has nothing to mark.
std::vector<bool> GiorniDomenica(int32_t anno, int32_t quanti);

// Year, month and day of a serial, for showing it.
void DecodificaData(TDateTime data, int32_t& anno, int32_t& mese, int32_t& giorno);
