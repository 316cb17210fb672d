/*
 * Parses decimal text digit by digit; StrToInt turns a refusal by ProvaStrToInt into an exception.
 */
#include "Numeri.h"

#include <string>

#include "Errori.h"

bool ProvaStrToInt(std::string_view testo, int32_t& valore)
{
    std::size_t i = 0;
    const bool negativo = !testo.empty() && testo[0] == '-';
    if (negativo)
        i = 1;
    // Refuses both empty text and a lone minus.
    if (i == testo.size())
        return false;
    // Accumulated as a negative number, so the most negative 32-bit value fits too.
    int64_t n = 0;
    for (; i < testo.size(); ++i) {
        const char c = testo[i];
        if (c < '0' || c > '9')
            return false;
        n = n * 10 - (c - '0');
        // Tested after each digit, so n cannot overflow 64 bits however long the text.
        if (n < INT32_MIN)
            return false;
    }
    if (!negativo) {
        // 2147483648 passes the test above but fits only with a minus.
        if (-n > INT32_MAX)
            return false;
        n = -n;
    }
    valore = static_cast<int32_t>(n);
    return true;
}

int32_t StrToInt(std::string_view testo)
{
    int32_t valore;
    if (!ProvaStrToInt(testo, valore))
        throw EConvertError("'" + std::string(testo) + "' non è un numero intero valido");
    return valore;
}
