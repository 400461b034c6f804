#include "data/Wertkerne.h"

#include <cstring>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define KOVRA_ZWEIFACH __attribute__((target_clones("avx2", "default")))
#else
#define KOVRA_ZWEIFACH
#endif

namespace kovra::wertkerne {
namespace {

// From here on v * 10^6 is a whole number already: rounding would change
// nothing but could still move the value by the error of the scaling.
constexpr double kRundenBis = 4503599627.370496; // 2^52 / 10^6

// Version-1 files kept sensor error codes unconverted, as 16352 + code.
constexpr double kFehlerwert = 100000000.0;
constexpr double kV1FehlerBasis = 16352.0;

// The column count fixed at compile time: the inner loop unrolls to plain
// loads and stores.
template <int S>
inline __attribute__((always_inline)) void VerschraenkenFest(unsigned char* ziel, const double* const* quellen,
                                                             std::ptrdiff_t von, std::ptrdiff_t anzahl)
{
    const double* q[S];
    for (int s = 0; s < S; ++s)
        q[s] = quellen[s] + von;
    for (std::ptrdiff_t i = 0; i < anzahl; ++i)
        for (int s = 0; s < S; ++s)
            std::memcpy(ziel + 8 * (i * S + s), q[s] + i, 8);
}

} // namespace

KOVRA_ZWEIFACH
void Verschraenken(unsigned char* ziel, const double* const* quellen, int spalten, std::ptrdiff_t von,
                   std::ptrdiff_t anzahl)
{
    switch (spalten) {
    case 1: return VerschraenkenFest<1>(ziel, quellen, von, anzahl);
    case 2: return VerschraenkenFest<2>(ziel, quellen, von, anzahl);
    case 3: return VerschraenkenFest<3>(ziel, quellen, von, anzahl);
    case 4: return VerschraenkenFest<4>(ziel, quellen, von, anzahl);
    case 5: return VerschraenkenFest<5>(ziel, quellen, von, anzahl);
    case 6: return VerschraenkenFest<6>(ziel, quellen, von, anzahl);
    case 7: return VerschraenkenFest<7>(ziel, quellen, von, anzahl);
    case 8: return VerschraenkenFest<8>(ziel, quellen, von, anzahl);
    default: break;
    }
    // More columns: one column at a time, each a strided run of stores.
    for (int s = 0; s < spalten; ++s) {
        const double* q = quellen[s] + von;
        unsigned char* z = ziel + 8 * s;
        for (std::ptrdiff_t i = 0; i < anzahl; ++i)
            std::memcpy(z + 8 * i * spalten, q + i, 8);
    }
}

KOVRA_ZWEIFACH
bool AlleMitStellen(const double* werte, std::ptrdiff_t anzahl, int n)
{
    const float skala = Skala(n);
    int abweichend = 0; // an int, not a bool: the compiler keeps it in a vector
    for (std::ptrdiff_t i = 0; i < anzahl; ++i) {
        const float v = Einfach(werte[i]);
        abweichend |= RundeSingle(v, skala) != v;
    }
    return abweichend == 0;
}

KOVRA_ZWEIFACH
void KanalAusDatensaetzen(double* ziel, const unsigned char* quelle, std::ptrdiff_t anzahl, std::ptrdiff_t schritt,
                          double v1Grenze)
{
    for (std::ptrdiff_t i = 0; i < anzahl; ++i) {
        double v;
        std::memcpy(&v, quelle + 8 * i * schritt, sizeof v);
        const double fehler = v - kV1FehlerBasis + kFehlerwert;
        v = std::isless(v, kFehlerwert) && std::isgreaterequal(v, v1Grenze) ? fehler : v;
        // Half to even at 6 decimals, as values are shown and compared.
        const double gerundet = std::rint(v * 1e6) / 1e6;
        ziel[i] = std::isless(std::fabs(v), kRundenBis) ? gerundet : v;
    }
}

} // namespace kovra::wertkerne
