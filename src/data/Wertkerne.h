#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kovra::wertkerne {

// The loops that touch every value of a large data set. They are written
// without branches per value so that the compiler takes several values at
// once; on x86-64 Linux each is built twice, for AVX2 and for any processor,
// and the loader picks the one the machine runs.

// Rounds to the nearest whole number, ties to even, as the default rounding
// mode does: adding and taking away 1.5 * 2^(mantissa bits) leaves no room
// for a fraction. Values that large are whole already. Written out because
// the library calls cost far more than the arithmetic on millions of values.
inline float Ganz(float x)
{
    constexpr float kSchieber = 0x1.8p23f;
    const float gerundet = (x + kSchieber) - kSchieber;
    return std::isless(std::fabs(x), 0x1p22f) ? gerundet : x;
}

inline double Ganz(double x)
{
    constexpr double kSchieber = 0x1.8p52;
    const double gerundet = (x + kSchieber) - kSchieber;
    return std::isless(std::fabs(x), 0x1p51) ? gerundet : x;
}

// 10^n for n decimals (0..4).
inline float Skala(int n)
{
    constexpr float kSkala[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
    return kSkala[n];
}

// Rounds half to even at the decimals of `skala` (Skala(n)), in single precision.
inline float RundeSingle(float v, float skala)
{
    return Ganz(v * skala) / skala;
}

// A value as the number formats judge it: rounded to 6 decimals, in single precision.
inline float Einfach(double wert)
{
    return float(Ganz(wert * 1e6) / 1e6);
}

// Whether each of the `anzahl` values shows unchanged with n decimals (0..4)
// as Einfach takes it.
bool AlleMitStellen(const double* werte, std::ptrdiff_t anzahl, int n);

// One channel out of records as a .bmd file lays them: `anzahl` values,
// `schritt` values apart, from unaligned bytes. A value at or above
// `v1Grenze` and below the error value 100000000 is a version-1 sensor error
// code and is converted; every value is then rounded half to even at 6
// decimals.
void KanalAusDatensaetzen(double* ziel, const unsigned char* quelle, std::ptrdiff_t anzahl, std::ptrdiff_t schritt,
                          double v1Grenze);

// Records as a .bmd file lays them out of columns kept one after the other:
// records von..von+anzahl-1 (0-based) of the `spalten` columns, each record
// its columns' values in order, to `ziel` (8 * spalten * anzahl bytes).
void Verschraenken(unsigned char* ziel, const double* const* quellen, int spalten, std::ptrdiff_t von,
                   std::ptrdiff_t anzahl);

} // namespace kovra::wertkerne
