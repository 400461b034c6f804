#include "data/Messdaten.h"

#include <cmath>

namespace kovra {
namespace {

// Rounds to the nearest whole number, ties to even, as the default rounding
// mode does: adding and taking away 1.5 * 2^(mantissa bits) leaves no room
// for a fraction. Values that large are whole already. Written out because
// the library calls cost far more than the arithmetic on millions of values.
float Ganz(float x)
{
    constexpr float kSchieber = 0x1.8p23f;
    return std::fabs(x) < 0x1p22f ? (x + kSchieber) - kSchieber : x;
}

double Ganz(double x)
{
    constexpr double kSchieber = 0x1.8p52;
    return std::fabs(x) < 0x1p51 ? (x + kSchieber) - kSchieber : x;
}

// Rounds half to even at n decimals (1..4), in single precision.
float RundeSingle(float v, int n)
{
    static constexpr float kSkala[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
    const float skala = kSkala[n];
    return Ganz(v * skala) / skala;
}

} // namespace

void Messdaten::Anlegen(int16_t kanaele, int32_t datensaetze)
{
    m_kanaele = std::max<int16_t>(kanaele, 0);
    m_datensaetze = std::max<int32_t>(datensaetze, 0);
    m_kapazitaet = m_datensaetze;
    m_zeiten.assign(std::size_t(m_datensaetze), 0.0);
    m_werte.assign(std::size_t(m_kanaele) * std::size_t(m_datensaetze), 0.0);
    DatenEinheitCode.assign(std::size_t(m_kanaele), 0);
    DatenMessartCode.assign(std::size_t(m_kanaele), 0);
    DatenEinheit = QStringList(m_kanaele, QStringLiteral(" "));
    DatenMessart = QStringList(m_kanaele);
    DezimalFormat = QStringList(m_kanaele, QStringLiteral("0"));
}

void Messdaten::Kuerzen(int32_t datensaetze)
{
    if (datensaetze >= m_datensaetze)
        return;
    const int32_t neu = std::max<int32_t>(datensaetze, 0);
    std::vector<double> werte(std::size_t(m_kanaele) * std::size_t(neu));
    for (int k = 1; k <= m_kanaele; ++k)
        std::copy_n(Kanal(k), neu, werte.begin() + std::ptrdiff_t(std::size_t(k - 1) * std::size_t(neu)));
    m_werte = std::move(werte);
    m_zeiten.resize(std::size_t(neu));
    m_datensaetze = neu;
    m_kapazitaet = neu;
}

void Messdaten::Reservieren(int32_t datensaetze)
{
    if (datensaetze <= m_kapazitaet)
        return;
    std::vector<double> werte(std::size_t(m_kanaele) * std::size_t(datensaetze));
    for (int k = 1; k <= m_kanaele; ++k)
        std::copy_n(Kanal(k), m_datensaetze, werte.begin() + std::ptrdiff_t(std::size_t(k - 1) * std::size_t(datensaetze)));
    m_werte = std::move(werte);
    m_zeiten.reserve(std::size_t(datensaetze));
    m_kapazitaet = datensaetze;
}

void Messdaten::Anhaengen(double zeit, const double* werte)
{
    if (m_datensaetze == m_kapazitaet)
        Reservieren(std::max<int32_t>(64, m_kapazitaet > (1 << 29) ? m_kapazitaet + (1 << 29) : 2 * m_kapazitaet));
    m_zeiten.push_back(zeit);
    ++m_datensaetze;
    for (int k = 1; k <= m_kanaele; ++k)
        Daten_Y(k, m_datensaetze) = werte[k - 1];
}

QString Messdaten::ZusLoggerKanal1Text(int n) const
{
    if (n >= 1 && n <= LoggerLIDZahl && n <= LIDTexte.size() && !LIDTexte[n - 1].trimmed().isEmpty())
        return LIDTexte[n - 1];
    return QString::number(n);
}

void BerechneDezimalFormate(Messdaten& daten)
{
    static const QStringList kFormate = {QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("0.00"),
                                         QStringLiteral("0.000"), QStringLiteral("0.0000")};
    const int16_t K = daten.DatenKanalzahl();
    const int32_t N = daten.Datensaetze();
    daten.DezimalFormat = QStringList(K, kFormate[0]);
    for (int k = 1; k <= K && N > 0; ++k) {
        const double* werte = daten.Kanal(k);
        int d = 0;
        for (int32_t i = 0; i < N && d < 4; ++i) {
            const float v = float(Ganz(werte[i] * 1e6) / 1e6);
            if (Ganz(v) == v)
                continue;
            for (int n = 1; n <= 4; ++n) {
                if (RundeSingle(v, n) == v) {
                    d = std::max(d, n);
                    break;
                }
            }
        }
        daten.DezimalFormat[k - 1] = kFormate[d];
    }
}

} // namespace kovra
