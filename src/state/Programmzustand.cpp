/*
 * One function-local static holds the run's state, and resetting assigns a fresh default object to
 * it.
 */
#include "state/Programmzustand.h"

namespace kovra {

Programmzustand& Zustand()
{
    static Programmzustand zustand;
    return zustand;
}

void ZustandZuruecksetzen()
{
    Zustand() = Programmzustand{};
}

Fensterregister& Register()
{
    return Zustand().Fenster;
}

} // namespace kovra
