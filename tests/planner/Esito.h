#pragma once

// How a computation ended, so that two planners can be compared also when they throw.

#include "Errori.h"

enum class Esito { Vero, Falso, Intervallo, Overflow, Conversione };

template <class F> Esito esito(F&& f)
{
    try {
        return f() ? Esito::Vero : Esito::Falso;
    } catch (const ERangeError&) {
        return Esito::Intervallo;
    } catch (const EIntOverflow&) {
        return Esito::Overflow;
    } catch (const EConvertError&) {
        return Esito::Conversione;
    }
}
