/*
 * Writes record lines of a delimited export straight into a QByteArray through Zeilenpuffer, which
 * keeps a write pointer into the array and grows it only when a cell needs more room than is left.
 * Exportzeilen::Anhaengen walks records von..bis and, for each one, writes the record number, the
 * date cells (Datum), one cell per channel and the optional L-Id cell (LIdText). Texts that repeat
 * are encoded once and reused: Zeittexte keeps date and time texts, Fehlertexte keeps error texts,
 * and Exportzeilen keeps the Unix date of the current day and the L-Id texts. Numbers go through
 * ExportZahlSchreiben, and LangeZahl takes any value that does not fit.
 */
#include "data/Exportzeilen.h"

#include "bus/quorlink/Quorlink.h"
#include "common/Datum.h"
#include "common/Codepage.h"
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
// Room for a record number, a date cell without its texts and the end of line.
constexpr qsizetype kZeilenPlatz = 64;

// "00" to "99".
constexpr auto kZiffernpaare = [] {
    // 200 bytes hold the two digits of every value from 0 to 99; value i sits at offset 2*i.
    std::array<char, 200> paare{};
    for (int i = 0; i < 100; ++i) {
        paare[std::size_t(2 * i)] = char('0' + i / 10);
        paare[std::size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return paare;
}();

char* Ziffernpaar(char* p, int wert)
{
    // wert must be 0..99, because the table has no bounds check.
    std::memcpy(p, kZiffernpaare.data() + 2 * wert, 2);
    return p + 2;
}

// The rare slow way, beyond 64 bits: ExportZahl writes the program's separator.
QByteArray LangeZahl(double wert, char dezimalzeichen)
{
    // The whole text is made in the program's separator, and every occurrence of that separator is
    // then replaced by the chosen one.
    QByteArray text = ExportZahl(wert).toLatin1();
    text.replace(Zustand().ExportDezimalzeichen.toLatin1(), dezimalzeichen);
    return text;
}

} // namespace

// The decimal digits of n at p, without leading zeros; two at a time from
// the end, for the whole parts of measured values, which have few digits.
char* Ganzzahl(char* p, uint64_t n)
{
    // From nine digits up the general converter is used; below that, the length is known in
    // advance, so the digits can be filled in from the end.
    if (n >= 100000000)
        return std::to_chars(p, p + 20, n).ptr;
    const auto m = uint32_t(n);
    const int laenge = m < 10         ? 1
                       : m < 100      ? 2
                       : m < 1000     ? 3
                       : m < 10000    ? 4
                       : m < 100000   ? 5
                       : m < 1000000  ? 6
                       : m < 10000000 ? 7
                                      : 8;
    char* ende = p + laenge;
    char* q = ende;
    uint32_t rest = m;
    // Example n=12345: the length is 5, pairs "45" and "23" are written backwards, and the
    // remaining 1 becomes a single digit in front, giving "12345".
    while (rest >= 100) {
        q -= 2;
        Ziffernpaar(q, int(rest % 100));
        rest /= 100;
    }
    if (rest >= 10)
        Ziffernpaar(q - 2, int(rest));
    else
        q[-1] = char('0' + rest);
    return ende;
}

char* ExportZahlSchreiben(char* p, double wert, char dezimalzeichen)
{
    // The value is split into its whole part and its fraction; both keep the value's sign.
    double ganz = std::trunc(wert);
    const double bruch = wert - ganz;
    // Six decimals, ties to even.
    double millionstel = wertkerne::Ganz(std::fabs(bruch) * 1e6);
    // A fraction that rounds up to a full million carries into the whole part, so 2.9999996
    // becomes 3 with no decimals.
    if (millionstel >= 1e6) {
        ganz += wert < 0 ? -1 : 1;
        millionstel = 0;
    }
    const double betrag = std::fabs(ganz);
    if (!std::isfinite(wert) || betrag >= 9.0e18)
        return nullptr;
    *p++ = wert < 0 ? '-' : ' ';
    p = Ganzzahl(p, static_cast<uint64_t>(betrag));
    const auto m = uint32_t(millionstel);
    // A value without millionths is written with no separator at all.
    if (m == 0)
        return p;
    *p++ = dezimalzeichen;
    // All six decimals as three pairs, then the trailing zeros taken back.
    const uint32_t a = m / 10000, b = m / 100 % 100, c = m % 100;
    Ziffernpaar(Ziffernpaar(Ziffernpaar(p, int(a)), int(b)), int(c));
    // The count of trailing zeros comes from the last non-zero pair. Example m=500: a=0, b=5, c=0,
    // so 2 zeros are dropped from "000500", leaving "0005".
    const int nullen = c != 0 ? (c % 10 == 0) : b != 0 ? 2 + (b % 10 == 0) : 4 + (a % 10 == 0);
    return p + 6 - nullen;
}

char* FestZahlSchreiben(char* p, double wert, int32_t stellen, char dezimalzeichen)
{
    // FormatDezimal rounds the shortest decimal form of the value. Below 2^30
    // a double is finer than 10^-6, so when a number of millionths gives the
    // value back exactly, that number is the shortest form, and rounding its
    // digits half up is rounding the text.
    const double betrag = std::fabs(wert);
    // Infinite, NaN and values at or beyond 2^30 fail this test and go back to the caller as
    // nullptr.
    if (!(betrag < 0x1p30))
        return nullptr;
    const double millionstel = wertkerne::Ganz(betrag * 1e6);
    if (millionstel / 1e6 != betrag)
        return nullptr;
    // Any place count other than 0, 2, 3 or 4 is treated as 1.
    const int n = stellen == 0 || stellen == 2 || stellen == 3 || stellen == 4 ? int(stellen) : 1;
    static constexpr uint64_t kZehnHoch[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const uint64_t m = uint64_t(millionstel);
    const uint64_t weg = kZehnHoch[6 - n];
    // Half up on the millionths. Example 1.235 at 2 places: m=1235000, weg=10000, remainder 5000,
    // so 2*5000>=10000 rounds 123 up to 124, giving "1.24".
    const uint64_t gerundet = m / weg + (2 * (m % weg) >= weg && weg > 1 ? 1 : 0);
    // A negative value that rounds to zero is written without '-', so -0.001 at 2 places gives
    // "0.00".
    if (wert < 0 && gerundet != 0)
        *p++ = '-';
    const uint64_t skala = kZehnHoch[n];
    p = std::to_chars(p, p + 20, gerundet / skala).ptr;
    if (n == 0)
        return p;
    *p++ = dezimalzeichen;
    uint64_t bruch = gerundet % skala;
    // The decimals are filled from the right, leading zeros included, so 5 at 3 places gives
    // "005".
    for (int i = n - 1; i >= 0; --i, bruch /= 10)
        p[i] = char('0' + bruch % 10);
    return p + n;
}

QByteArray ZeilenKodiert(bool utf8, const QString& text)
{
    return utf8 ? text.toUtf8() : ZuAchtBit(text);
}

void ExportZahlAnhaengen(QByteArray& ziel, double wert, char dezimalzeichen)
{
    // kZahlPlatz bytes are enough for anything ExportZahlSchreiben writes; if it returns nullptr,
    // the text comes from LangeZahl.
    char puffer[kZahlPlatz];
    if (const char* ende = ExportZahlSchreiben(puffer, wert, dezimalzeichen))
        ziel.append(puffer, ende - puffer);
    else
        ziel.append(LangeZahl(wert, dezimalzeichen));
}

void Zeilenpuffer::Bytes(const char* bytes, qsizetype n)
{
    Platz(n);
    std::memcpy(p, bytes, std::size_t(n));
    p += n;
}

void Zeilenpuffer::Wachsen(qsizetype n)
{
    const qsizetype belegt = p - m_ziel.data();
    // The array grows to at least double its size, plus 64 KiB beyond the request, so that
    // repeated small requests stay rare. The pointers are worked out again afterwards because
    // resize may move the data. The destructor cuts off the unused tail.
    m_ziel.resize(std::max(belegt + n + (qsizetype(1) << 16), 2 * m_ziel.size()));
    p = m_ziel.data() + belegt;
    m_ende = m_ziel.data() + m_ziel.size();
}

Zeittexte::Zeittexte(const QLocale& locale, const QString& datumsformat, const QString& zeitformat, bool utf8)
    : m_locale(locale), m_datumsformat(datumsformat), m_zeitformat(zeitformat), m_utf8(utf8)
{
    // A time format without milliseconds shows whole seconds only.
    m_ganzeSekunden = !m_zeitformat.contains(QLatin1Char('z'));
}

bool Zeittexte::Setzen(double datum)
{
    QDate tag;
    if (!Datum::Zerlegen(datum, tag, m_ms))
        return false;
    // The date text is only made again when the day changes, so every record of one day reuses it.
    if (tag != m_tag || m_tagText.isNull()) {
        m_tag = tag;
        m_tagText = ZeilenKodiert(m_utf8, m_locale.toString(tag, m_datumsformat));
        // Never null once made, so that an empty date text is not made again.
        if (m_tagText.isNull())
            m_tagText = QByteArray("");
    }
    return true;
}

const QByteArray& Zeittexte::Zeit()
{
    // When milliseconds are shown, the time text differs almost every record and is made on each
    // call.
    if (!m_ganzeSekunden) {
        m_zeitText = ZeilenKodiert(m_utf8, m_locale.toString(QTime::fromMSecsSinceStartOfDay(m_ms), m_zeitformat));
        return m_zeitText;
    }
    if (m_sekunden.empty())
        m_sekunden.resize(86400);
    QByteArray& text = m_sekunden[std::size_t(m_ms / 1000)];
    if (text.isNull()) {
        text = ZeilenKodiert(m_utf8,
                             m_locale.toString(QTime::fromMSecsSinceStartOfDay(m_ms / 1000 * 1000), m_zeitformat));
        if (text.isNull())
            text = QByteArray("");
    }
    return text;
}

QByteArray Zeittexte::TagLangsam(double datum) const
{
    // Unlike Setzen and Zeit, these keep nothing, and each call formats and encodes again.
    return ZeilenKodiert(m_utf8, m_locale.toString(Datum::ZuQDateTime(datum).date(), m_datumsformat));
}

QByteArray Zeittexte::ZeitLangsam(double datum) const
{
    return ZeilenKodiert(m_utf8, m_locale.toString(Datum::ZuQDateTime(datum).time(), m_zeitformat));
}

const QByteArray& Fehlertexte::Text(double wert)
{
    // Keyed by the exact error value, so each distinct value is translated and encoded once per
    // instance.
    auto it = m_texte.find(wert);
    if (it == m_texte.end()) {
        QString text = quorlink::GetErrorMessageFL(wert, Zustand().DLLSprache);
        if (m_zitiert) {
            // Example: a"b becomes "a""b" in a quoted cell.
            text.replace(QLatin1Char('"'), QLatin1String("\"\""));
            text = QLatin1Char('"') + text + QLatin1Char('"');
        }
        it = m_texte.emplace(wert, ZeilenKodiert(m_utf8, text)).first;
    }
    return it->second;
}

Exportzeilen::Exportzeilen(const Messdaten& daten, const Exportformat& format, int K, bool lid)
    : m_daten(daten)
    , m_format(format)
    , m_K(K)
    , m_lid(lid)
    , m_zeittexte(format.locale, KurzesDatumsformat(format.locale), LangesZeitformat(format.locale), format.utf8)
    , m_fehlertexte(format.utf8, true)
{
    // A negative K gives no channel cells.
    m_kanaele.resize(std::size_t(std::max(K, 0)));
}

void Exportzeilen::Anhaengen(QByteArray& ziel, int32_t von, int32_t bis)
{
    const char trenner = m_format.trenner;
    const char dezimal = m_format.dezimalzeichen;
    // Where the channels are now: a data set that grew may have moved them.
    for (int k = 1; k <= m_K; ++k)
        m_kanaele[std::size_t(k - 1)] = m_daten.Kanal(k);
    // The L-Id values are the data set's last channel.
    m_lidWerte = m_lid ? m_daten.Kanal(m_daten.DatenKanalzahl()) : nullptr;
    Zeilenpuffer s(ziel);
    for (int32_t i = von; i <= bis; ++i) {
        const std::size_t r = std::size_t(i - 1);
        // This room covers the space, the record number, the space and the date cell up to its
        // texts. Later cells ask for their own room.
        s.Platz(kZeilenPlatz);
        *s.p++ = ' ';
        s.p = std::to_chars(s.p, s.p + 12, i).ptr;
        *s.p++ = ' ';
        Datum(s, m_daten.Daten_T(i));
        for (const double* kanal : m_kanaele) {
            const double wert = kanal[r];
            if (quorlink::IstFehlerwert(wert)) {
                // The error text is written in place of the number, quoted because Fehlertexte was
                // built with zitiert set.
                s.Platz(1);
                *s.p++ = trenner;
                s.Bytes(m_fehlertexte.Text(wert));
                continue;
            }
            s.Platz(1 + kZahlPlatz);
            *s.p++ = trenner;
            if (char* ende = ExportZahlSchreiben(s.p, wert, dezimal))
                s.p = ende;
            else
                s.Bytes(LangeZahl(wert, dezimal));
        }
        if (m_lidWerte)
            LIdText(s, m_lidWerte[r]);
        s.Bytes(m_format.zeilenende);
    }
}

void Exportzeilen::Datum(Zeilenpuffer& s, double datum)
{
    *s.p++ = m_format.trenner;
    if (m_format.datum == Exportdatum::Zahl) {
        if (char* ende = ExportZahlSchreiben(s.p, datum, m_format.dezimalzeichen))
            s.p = ende;
        else
            s.Bytes(LangeZahl(datum, m_format.dezimalzeichen));
        return;
    }
    if (m_format.datum == Exportdatum::Unix) {
        QDate tag;
        int ms = 0;
        if (!Datum::Zerlegen(datum, tag, ms)) {
            // No calendar date: an empty cell keeps the columns in place.
            *s.p++ = Q;
            *s.p++ = Q;
            return;
        }
        // The cached text is empty only before the first Unix date. After that, it changes only
        // with the day.
        if (tag != m_tag || m_tagText.isEmpty()) {
            m_tag = tag;
            m_tagText = tag.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        }
        *s.p++ = Q;
        s.Bytes(m_tagText);
        const int sekunde = ms / 1000;
        // 16 bytes cover the space, the "hh:mm:ss" pairs and the closing quote. The result looks
        // like "2024-01-31 13:05:09".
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
    if (!m_zeittexte.Setzen(datum)) {
        // No calendar date: empty cells keep the columns in place.
        *s.p++ = Q;
        *s.p++ = Q;
        *s.p++ = m_format.trenner;
        *s.p++ = Q;
        *s.p++ = Q;
        return;
    }
    *s.p++ = Q;
    s.Bytes(m_zeittexte.Tag());
    // Room for the closing quote, the separator and the opening quote of the time cell.
    s.Platz(4);
    *s.p++ = Q;
    *s.p++ = m_format.trenner;
    *s.p++ = Q;
    s.Bytes(m_zeittexte.Zeit());
    s.Platz(1);
    *s.p++ = Q;
}

void Exportzeilen::LIdText(Zeilenpuffer& s, double wert)
{
    // The L-Id value is rounded to a whole number. Non-finite values and values beyond 2e9 count
    // as 0.
    const long n = std::isfinite(wert) && std::fabs(wert) < 2e9 ? std::lround(wert) : 0;
    auto it = m_lidTexte.find(n);
    if (it == m_lidTexte.end())
        it = m_lidTexte.emplace(n, ExportKodiert(m_format, FormelSicher(m_daten.ZusLoggerKanal1Text(int(n))))).first;
    s.Platz(1);
    *s.p++ = m_format.trenner;
    s.Bytes(it->second);
}

} // namespace kovra
