#include "data/Exportzeilen.h"

#include "bus/quorlink/Quorlink.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "data/Wertkerne.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kovra {
namespace {

constexpr char Q = '"';
// Values above this are instrument error codes.
constexpr double kFehlerwertGrenze = 99999999.0;
// Room for a number written the fast way: sign, 20 digits, separator, 6 decimals.
constexpr qsizetype kZahlPlatz = 32;
// Room for a record number, a date cell without its texts and the end of line.
constexpr qsizetype kZeilenPlatz = 64;

// "00" to "99".
constexpr auto kZiffernpaare = [] {
    std::array<char, 200> paare{};
    for (int i = 0; i < 100; ++i) {
        paare[std::size_t(2 * i)] = char('0' + i / 10);
        paare[std::size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return paare;
}();

char* Ziffernpaar(char* p, int wert)
{
    std::memcpy(p, kZiffernpaare.data() + 2 * wert, 2);
    return p + 2;
}

// ExportZahl(wert) with the given decimal separator at p, for values whose
// whole part fits 64 bits; nullptr for the others.
char* ZahlSchreiben(char* p, double wert, char dezimalzeichen)
{
    double ganz = std::trunc(wert);
    const double bruch = wert - ganz;
    // Six decimals, ties to even.
    double millionstel = wertkerne::Ganz(std::fabs(bruch) * 1e6);
    if (millionstel >= 1e6) {
        ganz += wert < 0 ? -1 : 1;
        millionstel = 0;
    }
    const double betrag = std::fabs(ganz);
    if (!std::isfinite(wert) || betrag >= 9.0e18)
        return nullptr;
    *p++ = wert < 0 ? '-' : ' ';
    p = std::to_chars(p, p + 20, static_cast<uint64_t>(betrag)).ptr;
    const int m = int(millionstel);
    if (m == 0)
        return p;
    *p++ = dezimalzeichen;
    // All six decimals, then the trailing zeros taken back.
    Ziffernpaar(Ziffernpaar(Ziffernpaar(p, m / 10000), m / 100 % 100), m % 100);
    const int nullen = (m % 10 == 0) + (m % 100 == 0) + (m % 1000 == 0) + (m % 10000 == 0) + (m % 100000 == 0);
    return p + 6 - nullen;
}

// The rare slow way, beyond 64 bits: ExportZahl writes the program's separator.
QByteArray LangeZahl(double wert, char dezimalzeichen)
{
    QByteArray text = ExportZahl(wert).toLatin1();
    text.replace(Zustand().ExportDezimalzeichen.toLatin1(), dezimalzeichen);
    return text;
}

} // namespace

void ExportZahlAnhaengen(QByteArray& ziel, double wert, char dezimalzeichen)
{
    char puffer[kZahlPlatz];
    if (const char* ende = ZahlSchreiben(puffer, wert, dezimalzeichen))
        ziel.append(puffer, ende - puffer);
    else
        ziel.append(LangeZahl(wert, dezimalzeichen));
}

// Where the next bytes go: straight into the target's memory, which grows
// when a cell needs more room than is left. The target is cut to what was
// written when the Stelle ends.
class Exportzeilen::Stelle {
public:
    explicit Stelle(QByteArray& ziel) : m_ziel(ziel), p(ziel.data() + ziel.size()), m_ende(p) {}
    ~Stelle() { m_ziel.resize(p - m_ziel.data()); }

    void Platz(qsizetype n)
    {
        if (m_ende - p < n)
            Wachsen(n);
    }
    void Bytes(const QByteArray& bytes)
    {
        Platz(bytes.size());
        std::memcpy(p, bytes.constData(), std::size_t(bytes.size()));
        p += bytes.size();
    }

private:
    QByteArray& m_ziel;

public:
    char* p;

private:
    char* m_ende;

    void Wachsen(qsizetype n)
    {
        const qsizetype belegt = p - m_ziel.data();
        m_ziel.resize(std::max(belegt + n + (qsizetype(1) << 16), 2 * m_ziel.size()));
        p = m_ziel.data() + belegt;
        m_ende = m_ziel.data() + m_ziel.size();
    }
};

Exportzeilen::Exportzeilen(const Messdaten& daten, const Exportformat& format, int K, bool lid)
    : m_daten(daten)
    , m_format(format)
    , m_K(K)
    , m_lid(lid)
    , m_datumsformat(KurzesDatumsformat(format.locale))
    , m_zeitformat(LangesZeitformat(format.locale))
{
    m_kanaele.resize(std::size_t(std::max(K, 0)));
    // A time format without milliseconds shows whole seconds only.
    m_sekundenGenau = format.datum == Exportdatum::Text && !m_zeitformat.contains(QLatin1Char('z'));
    if (m_sekundenGenau)
        m_zeiten.resize(86400);
}

void Exportzeilen::Anhaengen(QByteArray& ziel, int32_t von, int32_t bis)
{
    const char trenner = m_format.trenner;
    const char dezimal = m_format.dezimalzeichen;
    // Where the channels are now: a data set that grew may have moved them.
    for (int k = 1; k <= m_K; ++k)
        m_kanaele[std::size_t(k - 1)] = m_daten.Kanal(k);
    m_lidWerte = m_lid ? m_daten.Kanal(m_daten.DatenKanalzahl()) : nullptr;
    Stelle s(ziel);
    for (int32_t i = von; i <= bis; ++i) {
        const std::size_t r = std::size_t(i - 1);
        s.Platz(kZeilenPlatz);
        *s.p++ = ' ';
        s.p = std::to_chars(s.p, s.p + 12, i).ptr;
        *s.p++ = ' ';
        Datum(s, m_daten.Daten_T(i));
        for (const double* kanal : m_kanaele) {
            const double wert = kanal[r];
            if (wert > kFehlerwertGrenze) {
                Fehlertext(s, wert);
                continue;
            }
            s.Platz(1 + kZahlPlatz);
            *s.p++ = trenner;
            if (char* ende = ZahlSchreiben(s.p, wert, dezimal))
                s.p = ende;
            else
                s.Bytes(LangeZahl(wert, dezimal));
        }
        if (m_lidWerte)
            LIdText(s, m_lidWerte[r]);
        s.Bytes(m_format.zeilenende);
    }
}

void Exportzeilen::Datum(Stelle& s, double datum)
{
    *s.p++ = m_format.trenner;
    if (m_format.datum == Exportdatum::Zahl) {
        if (char* ende = ZahlSchreiben(s.p, datum, m_format.dezimalzeichen))
            s.p = ende;
        else
            s.Bytes(LangeZahl(datum, m_format.dezimalzeichen));
        return;
    }
    QDate tag;
    int ms = 0;
    if (!Datum::Zerlegen(datum, tag, ms)) {
        // No calendar date: empty cells keep the columns in place.
        *s.p++ = Q;
        *s.p++ = Q;
        if (m_format.datum == Exportdatum::Text) {
            *s.p++ = m_format.trenner;
            *s.p++ = Q;
            *s.p++ = Q;
        }
        return;
    }
    if (tag != m_tag || m_tagText.isEmpty()) {
        m_tag = tag;
        m_tagText = m_format.datum == Exportdatum::Unix
                        ? tag.toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
                        : ExportKodiert(m_format, m_format.locale.toString(tag, m_datumsformat));
    }
    *s.p++ = Q;
    s.Bytes(m_tagText);
    if (m_format.datum == Exportdatum::Unix) {
        const int sekunde = ms / 1000;
        s.Platz(16);
        *s.p++ = ' ';
        s.p = Ziffernpaar(s.p, sekunde / 3600);
        *s.p++ = ':';
        s.p = Ziffernpaar(s.p, sekunde / 60 % 60);
        *s.p++ = ':';
        s.p = Ziffernpaar(s.p, sekunde % 60);
        *s.p++ = Q;
        return;
    }
    s.Platz(4);
    *s.p++ = Q;
    *s.p++ = m_format.trenner;
    *s.p++ = Q;
    if (m_sekundenGenau) {
        QByteArray& text = m_zeiten[std::size_t(ms / 1000)];
        if (text.isEmpty())
            text = ExportKodiert(
                m_format, m_format.locale.toString(QTime::fromMSecsSinceStartOfDay(ms / 1000 * 1000), m_zeitformat));
        s.Bytes(text);
    } else {
        s.Bytes(ExportKodiert(m_format, m_format.locale.toString(QTime::fromMSecsSinceStartOfDay(ms), m_zeitformat)));
    }
    s.Platz(1);
    *s.p++ = Q;
}

void Exportzeilen::Fehlertext(Stelle& s, double wert)
{
    auto it = m_fehlertexte.find(wert);
    if (it == m_fehlertexte.end()) {
        QString text = quorlink::GetErrorMessageFL(wert, Zustand().DLLSprache);
        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
        it = m_fehlertexte.emplace(wert, ExportKodiert(m_format, QLatin1Char('"') + text + QLatin1Char('"'))).first;
    }
    s.Platz(1);
    *s.p++ = m_format.trenner;
    s.Bytes(it->second);
}

void Exportzeilen::LIdText(Stelle& s, double wert)
{
    const long n = std::isfinite(wert) && std::fabs(wert) < 2e9 ? std::lround(wert) : 0;
    auto it = m_lidTexte.find(n);
    if (it == m_lidTexte.end())
        it = m_lidTexte.emplace(n, ExportKodiert(m_format, FormelSicher(m_daten.ZusLoggerKanal1Text(int(n))))).first;
    s.Platz(1);
    *s.p++ = m_format.trenner;
    s.Bytes(it->second);
}

} // namespace kovra
