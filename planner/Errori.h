#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The planner never shows anything to the user: it throws, and the window turns the
// message into its error box. Messages are therefore in Italian.

// An index outside its array, or a value outside the range its type allows.
class ERangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// An integer sum, difference or product beyond 32 bits.
class EIntOverflow : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

// Text that is not an integer, or a date that does not exist.
// The caller asked a long computation to stop.
class EInterrotto : public std::runtime_error {
public:
    EInterrotto()
        : std::runtime_error("calcolo interrotto")
    {
    }
};

class EConvertError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

[[noreturn]] void LanciaOverflow(int32_t a, const char* operazione, int32_t b);

// Checked 32-bit arithmetic: every sum, difference and product of counts goes through
// these, so a huge condition typed by the user becomes an error instead of a wrong rota.
inline int32_t SommaControllata(int32_t a, int32_t b)
{
    int32_t r;
    if (__builtin_add_overflow(a, b, &r)) [[unlikely]]
        LanciaOverflow(a, "+", b);
    return r;
}

inline int32_t DifferenzaControllata(int32_t a, int32_t b)
{
    int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) [[unlikely]]
        LanciaOverflow(a, "-", b);
    return r;
}

inline int32_t ProdottoControllato(int32_t a, int32_t b)
{
    int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) [[unlikely]]
        LanciaOverflow(a, "*", b);
    return r;
}

[[noreturn]] void LanciaFuoriIntervallo(int64_t indice, int64_t lo, int64_t hi, const char* cosa);

// Throws unless lo <= indice <= hi; `cosa` names the index in the message. Checked on every
// access, so the test itself must stay cheap: the message is built out of line.
inline void ControllaIndice(int64_t indice, int64_t lo, int64_t hi, const char* cosa)
{
    if (indice < lo || indice > hi) [[unlikely]]
        LanciaFuoriIntervallo(indice, lo, hi, cosa);
}
