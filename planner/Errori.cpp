/*
 * Builds the message texts away from the inline checks that call these functions, then throws.
 */
#include "Errori.h"

void LanciaFuoriIntervallo(int64_t indice, int64_t lo, int64_t hi, const char* cosa)
{
    std::string msg
        = std::string("Indice fuori intervallo: ") + cosa + " " + std::to_string(indice);
    // An empty range such as 1..0 admits no index, so there are no bounds to quote.
    if (lo > hi)
        msg += " (tabella non ancora dimensionata)";
    else
        msg += " (ammessi da " + std::to_string(lo) + " a " + std::to_string(hi) + ")";
    throw ERangeError(msg);
}

void LanciaOverflow(int32_t a, const char* operazione, int32_t b)
{
    throw EIntOverflow("Superamento della capacità intera: " + std::to_string(a) + " " + operazione
        + " " + std::to_string(b));
}
