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

} // namespace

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
