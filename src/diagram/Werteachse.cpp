#include "diagram/Werteachse.h"

#include "diagram/Diagrammwerte.h"
#include "state/Programmzustand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kovra {

namespace {

constexpr double kMantissen[] = {1, 2, 2.5, 5};

double Zehnerpotenz(int n)
{
    return std::pow(10.0, n);
}

// j x m x 10^n, divided rather than multiplied for negative n so that
// 1118002 x 10^-1 gives the double nearest 111800.2.
double Vielfaches(int64_t j, double mantisse, int zehner)
{
    const double a = double(j) * mantisse;
    return zehner >= 0 ? a * Zehnerpotenz(zehner) : a / Zehnerpotenz(-zehner);
}

// Decimals that write every multiple of m x 10^n exactly.
int Dezimalen(double mantisse, int zehner)
{
    return std::max(0, -zehner + (mantisse == 2.5 ? 1 : 0));
}

// The power of ten of |j| x m x 10^n; n for 0.
int Ordnung(int64_t j, double mantisse, int zehner)
{
    const double a = std::fabs(double(j)) * mantisse;
    return a == 0 ? zehner : int(std::floor(std::log10(a) + 1e-9)) + zehner;
}

int64_t AbgerundetDurch(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

QString Hochgestellt(int zahl)
{
    static const char16_t kZiffern[] = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
    QString text = zahl < 0 ? QStringLiteral("⁻") : QString();
    for (const QChar c : QString::number(std::abs(zahl)))
        text += QChar(kZiffern[c.digitValue()]);
    return text;
}

QString Fest(double wert, int dezimalen, const QString& trenner)
{
    return QString::number(wert, 'f', dezimalen).replace(QLatin1Char('.'), trenner);
}

} // namespace

Werteteilung WerteTeilen(double lo, double hi, int hoechstens, const QString& trenner)
{
    Werteteilung t;
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return t;
    if (hi < lo)
        std::swap(lo, hi);
    if (hi == lo) {
        const diagramm::Bereich band = diagramm::MitRand(lo, hi);
        lo = band.min;
        hi = band.max;
    }
    hoechstens = std::max(1, hoechstens);
    // Finer steps would lose their ticks in the rounding of the doubles: a
    // narrower range is widened to room for a few such steps.
    const double feinst = std::max(std::fabs(lo), std::fabs(hi)) * 1e-14;
    if (hi - lo < feinst * hoechstens) {
        const double mitte = lo / 2 + hi / 2;
        lo = mitte - feinst * hoechstens / 2;
        hi = mitte + feinst * hoechstens / 2;
    }

    // The finest round step that leaves at most hoechstens + 1 ticks.
    double m = 1;
    int z = 0;
    int64_t erster = 0, letzter = -1;
    bool gefunden = false;
    for (int n = int(std::floor(std::log10((hi - lo) / hoechstens))) - 1; !gefunden && n < 400; ++n)
        for (const double mantisse : kMantissen) {
            const double w = mantisse * Zehnerpotenz(n);
            if (w < feinst)
                continue;
            const double a = std::ceil(lo / w - 1e-6), b = std::floor(hi / w + 1e-6);
            if (b - a + 1 <= hoechstens + 1) {
                m = mantisse;
                z = n;
                erster = int64_t(a);
                letzter = int64_t(b);
                gefunden = true;
                break;
            }
        }
    if (!gefunden)
        return t;
    t.schritt = m * Zehnerpotenz(z);

    // More than six significant digits: the labels count from a multiple of
    // a power of ten above the ticks' spread, at or below the first tick.
    int64_t basis = 0;
    int p = 0; // that power
    const int64_t aussen = std::max(std::llabs(erster), std::llabs(letzter));
    const int letzteStelle = z - (m == 2.5 ? 1 : 0);
    if (Ordnung(aussen, m, z) - letzteStelle + 1 > 6) {
        p = std::max(Ordnung(letzter - erster, m, z) + 1, z + 1);
        const int64_t proPotenz = std::llround(Zehnerpotenz(p - z) / m);
        basis = AbgerundetDurch(erster, proPotenz) * proPotenz;
    }
    int dezimalen = Dezimalen(m, z);
    const int groesste = Ordnung(std::max(std::llabs(erster - basis), std::llabs(letzter - basis)), m, z);
    if (groesste >= 6 || dezimalen > 4) {
        t.exponent = 3 * int(std::floor(groesste / 3.0));
        dezimalen = Dezimalen(m, z - t.exponent);
    }
    for (int64_t k = erster; k <= letzter; ++k) {
        t.ticks.push_back(Vielfaches(k, m, z));
        t.texte << Fest(Vielfaches(k - basis, m, z - t.exponent), dezimalen, trenner);
    }
    QStringList zusatz;
    if (t.exponent != 0)
        zusatz << QStringLiteral("×10") + Hochgestellt(t.exponent);
    if (basis != 0) {
        t.versatz = Vielfaches(basis, m, z);
        QString betrag = Fest(std::fabs(t.versatz), std::max(0, -p), trenner);
        if (p < 0) { // exact without its trailing zeros
            while (betrag.endsWith(QLatin1Char('0')))
                betrag.chop(1);
            if (betrag.endsWith(trenner))
                betrag.chop(trenner.size());
        }
        zusatz << (t.versatz > 0 ? QStringLiteral("+") : QStringLiteral("-")) + betrag;
    }
    t.zusatz = zusatz.join(QLatin1Char(' '));
    return t;
}

void Werteticker::generate(const QCPRange& bereich, const QLocale&, QChar, int, QVector<double>& ticks,
                           QVector<double>* unterticks, QVector<QString>* texte)
{
    const Werteteilung t = WerteTeilen(bereich.lower, bereich.upper, tickCount(), Zustand().Dezimaltrenner);
    ticks = QVector<double>(t.ticks.begin(), t.ticks.end());
    if (texte)
        *texte = QVector<QString>(t.texte.begin(), t.texte.end());
    if (!unterticks)
        return;
    unterticks->clear();
    if (ticks.isEmpty())
        return;
    // Sub ticks before the first and after the last tick too.
    QVector<double> gerahmt = ticks;
    gerahmt.prepend(ticks.first() - t.schritt);
    gerahmt.append(ticks.last() + t.schritt);
    *unterticks = createSubTickVector(getSubTickCount(t.schritt), gerahmt);
    trimTicks(bereich, *unterticks, false);
}

} // namespace kovra
