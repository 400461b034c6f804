/*
 * Turns measurement records into MQTT messages with JSON bodies. The Nachrichtenbau constructor
 * works out, once per channel, the topic under prefix, station and instrument id, and the JSON
 * fields that never change. Baue then writes, per record and channel, the time, day number, value,
 * an error text for error values, that fixed tail and a record key. Zonenzeit turns a day number
 * into ISO 8601 local time with its UTC offset and reuses the last looked-up offset within the
 * same hour.
 */
#include "publish/Nachricht.h"

#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Datum.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QDateTime>

#include <charconv>
#include <cmath>

namespace kovra {
namespace {

// The shortest text that reads back as the same double; null for NaN and
// infinities, which JSON has no words for.
void Zahl(double wert, QByteArray& ziel)
{
    if (!std::isfinite(wert)) {
        ziel += "null";
        return;
    }
    char puffer[32];
    // 32 bytes hold any double in its shortest round-trip form; only the characters up to r.ptr
    // are appended.
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, wert);
    ziel.append(puffer, r.ptr - puffer);
}

void Ganzzahl(int64_t wert, QByteArray& ziel)
{
    // 24 bytes hold the longest int64 text, which is 20 characters including the sign.
    char puffer[24];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, wert);
    ziel.append(puffer, r.ptr - puffer);
}

void Stellen(int wert, int breite, QByteArray& ziel)
{
    char puffer[8];
    // Fills from the right with leading zeros to exactly `breite` digits; for example, wert 7 with
    // breite 3 gives 007. wert is expected to be non-negative.
    for (int i = breite - 1; i >= 0; --i) {
        puffer[i] = char('0' + wert % 10);
        wert /= 10;
    }
    ziel.append(puffer, breite);
}

// Days 1..N from a proleptic Gregorian date (Howard Hinnant's algorithm),
// counted from 1899-12-30 as day numbers are.
void AusTageszahl(int64_t tage, int& jahr, int& monat, int& tag)
{
    // Shifts to a count whose years begin in March, so the leap day falls at the end of a counted
    // year; 146097 is the number of days in 400 Gregorian years.
    const int64_t z = tage - 25569 + 719468; // 1970-01-01 is day 25569
    // Floor division for negative z: subtracting 146096 first makes the quotient round down rather
    // than toward zero.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0..11. Values 10 and 11 are January and February, which
    // belong to the next civil year, so one is added to the year for months 1 and 2.
    const int64_t mp = (5 * doy + 2) / 153;
    tag = int(doy - (153 * mp + 2) / 5 + 1);
    monat = int(mp < 10 ? mp + 3 : mp - 9);
    jahr = int(yoe + era * 400 + (monat <= 2 ? 1 : 0));
}

int Nachkommastellen(const QString& format)
{
    const qsizetype punkt = format.indexOf(QLatin1Char('.'));
    // Counts the characters after the first dot: "0.000" gives 3, and a format without a dot gives
    // 0.
    return punkt < 0 ? 0 : int(format.size() - punkt - 1);
}

} // namespace

void JsonText(const QString& text, QByteArray& ziel)
{
    const QByteArray utf8 = text.toUtf8();
    ziel.append('"');
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            ziel.append('\\').append(c);
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            ziel.append("\\u00", 4).append(hex[u >> 4]).append(hex[u & 15]);
        } else {
            ziel.append(c);
        }
    }
    ziel.append('"');
}

QString Nachrichtenbau::InstrumentEbene(int32_t idNummer)
{
    // The id as 8 upper-case hex digits with leading zeros. A negative id shows its two's
    // complement, so -1 gives FFFFFFFF.
    return QStringLiteral("%1").arg(uint32_t(idNummer), 8, 16, QLatin1Char('0')).toUpper();
}

QString Nachrichtenbau::KanalEbene(int k, const QString& beschriftung)
{
    const QString text = AlsThemenebene(beschriftung);
    // Without usable caption text the level is just the number, such as 3; otherwise it is the
    // number, a dash and the text.
    return text.isEmpty() ? QString::number(k) : QString::number(k) + QLatin1Char('-') + text;
}

Nachrichtenbau::Nachrichtenbau(const Brokerziel& ziel, const Instrumentangaben& instrument, const Messdaten& daten)
    : m_daten(daten)
{
    const QString id = InstrumentEbene(instrument.idNummer);
    const QString basis = ziel.praefix + QLatin1Char('/') + ziel.station + QLatin1Char('/') + id + QLatin1Char('/');
    // The fields shared by every channel of the instrument are built once and appended to each
    // channel's fixed tail.
    QByteArray gemeinsam = ",\"type\":";
    JsonText(quorlink::GeraeteTyp(instrument.idNummer), gemeinsam);
    gemeinsam += ",\"id\":\"" + id.toLatin1() + "\",\"address\":";
    Ganzzahl(instrument.adresse, gemeinsam);
    for (int k = 1; k <= daten.DatenKanalzahl(); ++k) {
        // Captions and units are indexed from 0 while channels count from 1; value() yields an
        // empty string where a list is too short.
        QString beschriftung = daten.DatenMessart.value(k - 1).trimmed();
        if (beschriftung.isEmpty() && daten.IstLIdKanal(k))
            beschriftung = QStringLiteral("L-Id");
        QString einheit = daten.DatenEinheit.value(k - 1);
        // A unit of a single space counts as none.
        if (einheit == QLatin1String(" "))
            einheit.clear();
        Kanal kanal;
        kanal.thema = (basis + KanalEbene(k, beschriftung)).toUtf8();
        kanal.feste = ",\"channel\":";
        Ganzzahl(k, kanal.feste);
        kanal.feste += ",\"decimals\":";
        // Decimals come from the instrument's own list where it covers channel k; otherwise they
        // are the digits after the dot in the data's format.
        Ganzzahl(std::size_t(k) <= instrument.nachkommastellen.size()
                     ? instrument.nachkommastellen[std::size_t(k - 1)]
                     : Nachkommastellen(daten.DezimalFormat.value(k - 1)),
                 kanal.feste);
        kanal.feste += ",\"unit\":";
        JsonText(einheit, kanal.feste);
        kanal.feste += ",\"caption\":";
        JsonText(beschriftung, kanal.feste);
        kanal.feste += gemeinsam;
        m_kanaele.push_back(std::move(kanal));
    }
    // The key prefix is ID-address-, for example 0012AB34-5-. Baue appends the day number and,
    // when set, the fixed offset, so all channels of one record share a key and building the same
    // record again gives the same key.
    m_schluesselAnfang = id.toLatin1() + '-';
    Ganzzahl(instrument.adresse, m_schluesselAnfang);
    m_schluesselAnfang += '-';
}

void Zonenzeit::Schreibe(double tag, QByteArray& ziel, std::optional<int> versatzSekunden)
{
    // Whole milliseconds of the wall-clock time the instrument kept.
    const double ms = std::round(tag * Datum::kSekundenProTag * 1000.0);
    // Any magnitude up to 1e16 ms fits in int64, so the cast below cannot overflow; NaN and larger
    // values write null.
    if (!std::isfinite(ms) || std::fabs(ms) > 1e16) {
        ziel += "null";
        return;
    }
    const auto gesamt = int64_t(ms);
    const int64_t msProTag = 86400000;
    int64_t tage = gesamt / msProTag;
    int64_t rest = gesamt % msProTag;
    // Integer division truncates toward zero, so a negative remainder is moved into the day. For
    // example, tag -0.25 gives -21600000 ms, then tage -1 and rest 64800000, which is 18:00 on the
    // previous day.
    if (rest < 0) {
        rest += msProTag;
        --tage;
    }
    int jahr = 0, monat = 0, t = 0;
    AusTageszahl(tage, jahr, monat, t);
    // The year is written as four digits, so years outside 1..9999 write null.
    if (jahr < 1 || jahr > 9999) {
        ziel += "null";
        return;
    }
    const int stunde = int(rest / 3600000), minute = int(rest / 60000 % 60), sekunde = int(rest / 1000 % 60);
    const int milli = int(rest % 1000);
    // The zone's offset for this local hour, looked up once per hour.
    const int64_t stundenNr = tage * 24 + stunde;
    // A given offset overrides the lookup; m_stunde is reset so a later call without one looks the
    // zone up again.
    if (versatzSekunden) {
        m_versatz = *versatzSekunden;
        m_stunde = INT64_MIN;
    } else if (stundenNr != m_stunde) {
        // Local wall time in the system zone; where QDateTime reports it invalid, the offset is 0.
        const QDateTime lokal(QDate(jahr, monat, t), QTime(stunde, minute, sekunde), Qt::LocalTime);
        m_versatz = lokal.isValid() ? lokal.offsetFromUtc() : 0;
        m_stunde = stundenNr;
    }
    ziel.append('"');
    Stellen(jahr, 4, ziel);
    ziel.append('-');
    Stellen(monat, 2, ziel);
    ziel.append('-');
    Stellen(t, 2, ziel);
    ziel.append('T');
    Stellen(stunde, 2, ziel);
    ziel.append(':');
    Stellen(minute, 2, ziel);
    ziel.append(':');
    Stellen(sekunde, 2, ziel);
    // Milliseconds are written only when non-zero, so whole seconds end without a fraction.
    if (milli) {
        ziel.append('.');
        Stellen(milli, 3, ziel);
    }
    SchreibeVersatz(m_versatz, ziel);
    ziel.append('"');
}

void Zonenzeit::SchreibeVersatz(int versatzSekunden, QByteArray& ziel)
{
    // Seconds are truncated to whole minutes: -5400 writes -01:30, 19800 writes +05:30, and 0
    // writes +00:00.
    const int minuten = std::abs(versatzSekunden) / 60;
    ziel.append(versatzSekunden < 0 ? '-' : '+');
    Stellen(minuten / 60, 2, ziel);
    ziel.append(':');
    Stellen(minuten % 60, 2, ziel);
}

void Nachrichtenbau::Baue(int32_t i, int k, bool behalten, Nachricht& n)
{
    // k counts from 1 and must be within the channels the constructor built, which m_kanaele holds
    // in order.
    const Kanal& kanal = m_kanaele[std::size_t(k - 1)];
    const double tag = m_daten.Daten_T(i);
    const double wert = m_daten.Daten_Y(k, i);
    n.thema = kanal.thema;
    n.behalten = behalten;
    QByteArray& j = n.inhalt;
    j.clear();
    j.reserve(320);
    j += "{\"time\":";
    // m_versatz, when set, fixes the offset; otherwise m_zeit looks up the local zone and reuses
    // it within the same hour across calls.
    m_zeit.Schreibe(tag, j, m_versatz);
    j += ",\"day\":";
    Zahl(tag, j);
    j += ",\"value\":";
    Zahl(wert, j);
    // An error value keeps its number in value and adds its text in the language
    // Zustand().DLLSprache names.
    if (quorlink::IstFehlerwert(wert)) {
        j += ",\"error\":";
        JsonText(quorlink::GetErrorMessageFL(wert, Zustand().DLLSprache), j);
    }
    // The fixed tail starts with a comma and carries channel, decimals, unit, caption, type, id
    // and address.
    j += kanal.feste;
    j += ",\"key\":\"";
    j += m_schluesselAnfang;
    // The day is written again inside the key string, in the same shortest form as the day field.
    Zahl(tag, j);
    if (m_versatz)
        Zonenzeit::SchreibeVersatz(*m_versatz, j);
    j += "\"}";
}

void Nachrichtenbau::BaueDatensatz(int32_t i, bool behalten, std::vector<Nachricht>& ziel)
{
    // Builds one message per channel, channel 1 first, and appends them to ziel without clearing
    // it.
    for (int k = 1; k <= Kanalzahl(); ++k) {
        Nachricht n;
        Baue(i, k, behalten, n);
        ziel.push_back(std::move(n));
    }
}

QString IsoMitZone(double tag)
{
    // A fresh Zonenzeit, so the offset is looked up for this moment and no cached hour is reused.
    Zonenzeit zeit;
    QByteArray text;
    zeit.Schreibe(tag, text);
    // Strips the surrounding quotes; a time that cannot be written gives an empty string.
    return text == "null" ? QString() : QString::fromLatin1(text.mid(1, text.size() - 2));
}

} // namespace kovra
