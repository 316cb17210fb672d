/*
 * Converts between calendar dates and serial day numbers, whole days counted from an epoch with
 * any time of day as the fraction. Encoding validates its input and throws, and the day-of-year
 * and Sunday functions build on it; decoding goes through one helper that drops the fraction.
 */
#include "Calendario.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "Errori.h"

using namespace std::chrono;

namespace {

// Day 0 of the serial count, so 1 January 1900 is 2.
constexpr sys_days kEpoca = sys_days { year { 1899 } / December / 30 };

sys_days GiornoDiSerie(TDateTime data)
{
    // Floor, not truncation, keeps times before the epoch on their own day: -0.25 belongs to day
    // -1, 29 December 1899.
    return kEpoca + days { static_cast<int64_t>(std::floor(data)) };
}

} // namespace

TDateTime CodificaData(int32_t anno, int32_t mese, int32_t giorno)
{
    // Year, month and day are unsigned 16-bit quantities of the calendar; anything beyond
    // that is a range error before it is a wrong date.
    ControllaIndice(anno, 0, 65535, "anno");
    ControllaIndice(mese, 0, 65535, "mese");
    ControllaIndice(giorno, 0, 65535, "giorno");
    const year_month_day ymd { year { anno }, month { static_cast<unsigned>(mese) },
        day { static_cast<unsigned>(giorno) } };
    // Must precede the conversion to sys_days, which would silently turn 31 April into 1 May.
    if (anno < 1 || anno > 9999 || !ymd.ok())
        throw EConvertError("Data non valida: " + std::to_string(giorno) + "/"
            + std::to_string(mese) + "/" + std::to_string(anno));
    return static_cast<TDateTime>((sys_days { ymd } - kEpoca).count());
}

bool AnnoBisestile(int32_t anno)
{
    ControllaIndice(anno, 0, 65535, "anno");
    return year { anno }.is_leap();
}

int32_t GiorniDellAnno(int32_t anno)
{
    return AnnoBisestile(anno) ? 366 : 365;
}

// Counts from the eve of the year, so day 1 is 1 January and day 0 is 31 December before it. Year
// 1 is refused, as its eve falls in year 0.
TDateTime DataDelGiorno(int32_t anno, int32_t giorno)
{
    const TDateTime vigilia = CodificaData(DifferenzaControllata(anno, 1), 12, 31);
    // Whole days are exact in a double, so adding them in hours or in days is the same.
    ProdottoControllato(giorno, 24);
    return vigilia + giorno;
}

int GiornoSettimana(TDateTime data)
{
    // ISO numbering: Monday is 1, Sunday 7.
    return static_cast<int>(weekday { GiornoDiSerie(data) }.iso_encoding());
}

int MeseDi(TDateTime data)
{
    return static_cast<int>(static_cast<unsigned>(year_month_day { GiornoDiSerie(data) }.month()));
}

void DecodificaData(TDateTime data, int32_t& anno, int32_t& mese, int32_t& giorno)
{
    const year_month_day ymd { GiornoDiSerie(data) };
    anno = static_cast<int>(ymd.year());
    mese = static_cast<int>(static_cast<unsigned>(ymd.month()));
    giorno = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

// Indexed by day of the year, with index 0 the eve: for 2026 the first Sunday in January is index
// 4. A year that cannot be encoded leaves all flags false instead of throwing.
std::vector<bool> GiorniDomenica(int32_t anno, int32_t quanti)
{
    std::vector<bool> domenica(static_cast<size_t>(std::max(quanti, 0)), false);
    try {
        const TDateTime vigilia = DataDelGiorno(anno, 0);
        for (size_t g = 0; g < domenica.size(); ++g)
            domenica[g] = EDomenica(vigilia + static_cast<double>(g));
    } catch (const ERangeError&) {
    } catch (const EConvertError&) {
    } catch (const EIntOverflow&) {
    }
    return domenica;
}
