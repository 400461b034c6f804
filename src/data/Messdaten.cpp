#include "data/Messdaten.h"

#include "data/Wertkerne.h"

#include <algorithm>
#include <cmath>

namespace kovra {
namespace {

using wertkerne::Einfach;
using wertkerne::Ganz;
using wertkerne::RundeSingle;

// The fewest decimals (1..4) that show v unchanged; 0 for whole numbers and
// for values that need more than 4, which do not count.
int Dezimalstellen(float v)
{
    if (Ganz(v) == v)
        return 0;
    for (int n = 1; n <= 4; ++n) {
        if (RundeSingle(v, wertkerne::Skala(n)) == v)
            return n;
    }
    return 0;
}

} // namespace

void Messdaten::Anlegen(int16_t kanaele, int32_t datensaetze)
{
    AnlegenUngefuellt(kanaele, datensaetze);
    std::fill(m_zeiten.begin(), m_zeiten.end(), 0.0);
    std::fill(m_werte.begin(), m_werte.end(), 0.0);
}

void Messdaten::AnlegenUngefuellt(int16_t kanaele, int32_t datensaetze)
{
    m_kanaele = std::max<int16_t>(kanaele, 0);
    m_datensaetze = std::max<int32_t>(datensaetze, 0);
    m_kapazitaet = m_datensaetze;
    // Fresh blocks: resizing the old ones would copy values that are overwritten.
    m_zeiten = Werteblock();
    m_zeiten.resize(std::size_t(m_datensaetze));
    m_werte = Werteblock();
    m_werte.resize(std::size_t(m_kanaele) * std::size_t(m_datensaetze));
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
    Werteblock werte(std::size_t(m_kanaele) * std::size_t(neu));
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
    // The new room is left unset: only the records held are copied, and
    // Anhaengen writes each value before it is read.
    Werteblock werte;
    werte.resize(std::size_t(m_kanaele) * std::size_t(datensaetze));
    for (int k = 1; k <= m_kanaele; ++k)
        std::copy_n(Kanal(k), m_datensaetze,
                    werte.begin() + std::ptrdiff_t(std::size_t(k - 1) * std::size_t(datensaetze)));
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
    // Values are looked at in runs: a run whose values all show with the
    // decimals found so far changes nothing and is checked at memory speed.
    constexpr int32_t kLauf = 256;
    const int16_t K = daten.DatenKanalzahl();
    const int32_t N = daten.Datensaetze();
    daten.DezimalFormat = QStringList(K, kFormate[0]);
    for (int k = 1; k <= K && N > 0; ++k) {
        const double* werte = daten.Kanal(k);
        int d = 0;
        for (int32_t anfang = 0; anfang < N && d < 4; anfang += kLauf) {
            const int32_t laenge = std::min(kLauf, N - anfang);
            const double* lauf = werte + anfang;
            if (wertkerne::AlleMitStellen(lauf, laenge, d))
                continue;
            for (int32_t i = 0; i < laenge; ++i)
                d = std::max(d, Dezimalstellen(Einfach(lauf[i])));
        }
        daten.DezimalFormat[k - 1] = kFormate[d];
    }
}

} // namespace kovra
