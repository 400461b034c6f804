/*
 * Turns the calibration records and interval of an instrument into displayable text and writes
 * them back or out. Every exchange with the instrument goes through Punkt, which puts an item
 * number and a value into one Austauschblock and sends it as a calibration request; the reply is
 * read from the same block. Laden fills KalIntervall, KalAnzahl and the rows. IntervallGeaendert
 * and IntervallSpeichern keep the interval text and its enable state in step. pHHistorieSpeichern
 * writes the rows last loaded, so Laden must run first for the file to hold any records.
 */
#include "instrument/Kalibrierung.h"

#include "common/Dateiergebnis.h"
#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Codepage.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "common/Zieldatei.h"
#include "instrument/QDXGeraet.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace kovra {

using namespace quorlink;

namespace {

// Width of one print zone in Druckzonenzeile; a cell is padded to the next multiple of this.
constexpr int kDruckzone = 14;
constexpr int kFehlerZugriff = 75; // the file cannot be written
constexpr int kFehlerPfad = 76;    // the folder does not exist
// Returned and reported when ZeichenPruefen finds text the target code page cannot hold.
constexpr int kFehlerZeichen = 5;  // a text the code page cannot hold

QChar Dezimalzeichen()
{
    return QLocale::system().decimalPoint().at(0);
}

// A single-precision value with exactly `stellen` decimals. Rounded from its
// shortest decimal form, so 0.475f is "0.48" although its binary value lies
// just below; ties away from zero.
QString Festkomma(float wert, int stellen)
{
    // Infinities and NaN have no fixed-point digits to round, so they are passed to Qt's own
    // formatting.
    if (!std::isfinite(wert))
        return QString::number(double(wert));
    char puffer[128];
    // The shortest round-trip digits of the magnitude, so rounding starts from the decimal form
    // rather than the binary one.
    const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, std::fabs(wert),
                                              std::chars_format::fixed);
    if (fehler != std::errc())
        return QString::number(double(wert), 'f', stellen);
    const std::string ziffern(puffer, ende);
    const std::size_t punkt = ziffern.find('.');
    std::string ganz = ziffern.substr(0, punkt);
    std::string bruch = punkt == std::string::npos ? std::string() : ziffern.substr(punkt + 1);
    // Only the first dropped digit decides: 0.475 to 2 places looks at '5' and rounds up, 0.474
    // looks at '4' and truncates.
    const bool aufrunden = bruch.size() > std::size_t(stellen) && bruch[std::size_t(stellen)] >= '5';
    bruch.resize(std::size_t(stellen), '0');
    if (aufrunden) {
        // Integer and fraction digits are joined so a carry can ripple across the point: 9.995 to
        // 2 places gives "999", all nines become "000", a leading '1' makes "1000", split back as
        // "10" and "00".
        std::string alle = ganz + bruch;
        int i = int(alle.size()) - 1;
        for (; i >= 0 && alle[std::size_t(i)] == '9'; --i)
            alle[std::size_t(i)] = '0';
        if (i < 0)
            alle.insert(alle.begin(), '1');
        else
            ++alle[std::size_t(i)];
        ganz = alle.substr(0, alle.size() - std::size_t(stellen));
        bruch = alle.substr(alle.size() - std::size_t(stellen));
    }
    // The digits are ASCII only, so Latin-1 conversion is exact.
    QString text = QString::fromLatin1(ganz.data(), qsizetype(ganz.size()));
    if (stellen > 0)
        text += Dezimalzeichen() + QString::fromLatin1(bruch.data(), qsizetype(bruch.size()));
    // A value that rounds to all zeros, such as -0.001 to 2 places, is printed without a minus
    // sign.
    const bool null = ganz.find_first_not_of('0') == std::string::npos
                      && bruch.find_first_not_of('0') == std::string::npos;
    return wert < 0 && !null ? QLatin1Char('-') + text : text;
}

// Asymmetry and zero come as 16-bit words: 16001 and above are negative.
int32_t MitVorzeichen(int32_t roh)
{
    // Example: 65526 becomes -10, while 16000 stays positive.
    return roh >= 16001 ? roh - 65536 : roh;
}

QString Bewertung(int32_t prozent)
{
    // The magnitude is zero-padded to three digits and the sign put in front: 7 gives "007 %", -12
    // gives "-012 %".
    const QString ziffern = QStringLiteral("%1").arg(std::abs(int64_t(prozent)), 3, 10, QLatin1Char('0'));
    return (prozent < 0 ? QStringLiteral("-") : QString()) + ziffern + QStringLiteral(" %");
}

int16_t Punkt(int16_t adresse, int32_t item, int32_t wert, Austauschblock& block)
{
    // Slot 0 selects the item; the instrument's answer comes back in the same block and is read
    // with RInt.
    block.b[0] = item;
    block.SetzeR(wert);
    return QLTransmit(adresse, F_Kalibrierung, block);
}

void Programmfehler(const QString& titel, int16_t rc)
{
    Dialoge().Meldung(Meldungsart::Fehler, titel,
                      QStringLiteral("Fehler ") + QString::number(rc) + QStringLiteral(" bei ErrPoint 1"));
}

} // namespace

QStringList KalibrierwerteFormatieren(Kalibrierart art, const Kalibrierrohwerte& roh)
{
    // A missing raw value leaves its cell empty instead of calling the formatter.
    const auto zelle = [&](int i, auto format) {
        return roh[std::size_t(i)] ? format(*roh[std::size_t(i)]) : QString();
    };
    switch (art) {
    case Kalibrierart::Leitfaehigkeit:
    case Kalibrierart::Zellkorrektur: {
        const bool korrektur = art == Kalibrierart::Zellkorrektur;
        QString zelle2, zelle3;
        if (roh[0] && roh[1]) {
            // Raw 4750 as conductivity gives 0.475; as a cell correction it gives 4.75.
            const float c = float(*roh[1]) / (korrektur ? 1000.0f : 10000.0f);
            struct Stufe {
                float faktor;
                int stellen;
            };
            static constexpr Stufe stufen[] = {{10.0f, 3}, {1.0f, 4}, {0.1f, 5}, {0.01f, 6}};
            const int32_t m = *roh[0];
            // roh[0] picks the scale and the number of decimals; an index outside 0..3 leaves the
            // cell constant empty. Example: index 1 with c 0.475 gives "0.4750 1/cm".
            if (m >= 0 && m <= 3) {
                zelle2 = Festkomma(c * stufen[m].faktor, stufen[m].stellen);
                if (!korrektur)
                    zelle2 += QStringLiteral(" 1/cm");
            }
        }
        if (roh[2] && roh[3]) {
            struct Bereich {
                float faktor;
                int stellen;
                const char* einheit;
            };
            static constexpr Bereich bereiche[] = {
                {10.0f, 1, " mS/cm"}, {1.0f, 0, " mS/cm"}, {0.1f, 1, " mS/cm"},  {0.01f, 2, " mS/cm"},
                {1.0f, 0, " µS/cm"},  {0.1f, 1, " µS/cm"}, {0.01f, 2, " µS/cm"}, {0.001f, 3, " µS/cm"},
            };
            const int32_t k = *roh[3];
            // roh[3] selects one of eight ranges; any other index leaves the value cell empty.
            // Example: index 5 with raw 1234 gives "123.4 µS/cm".
            if (k >= 0 && k <= 7) {
                const Bereich& b = bereiche[k];
                zelle3 = Festkomma(float(*roh[2]) * b.faktor, b.stellen) + QString::fromUtf8(b.einheit);
            }
        }
        return {zelle2, zelle3};
    }
    case Kalibrierart::GeloesterSauerstoff:
    case Kalibrierart::Sauerstoff:
        // Zero is a signed word, the two slopes are raw thousandths, the last cell is a
        // percentage.
        return {zelle(0, [](int32_t z) { return QString::number(MitVorzeichen(z)); }),
                zelle(1, [](int32_t s) { return Festkomma(float(s) / 1000.0f, 3); }),
                zelle(2, [](int32_t s) { return Festkomma(float(s) / 1000.0f, 3); }), zelle(3, Bewertung)};
    default:
        // Default case: asymmetry in twentieths of a millivolt (raw 65526 gives -0.50 mV), and
        // both slopes in thousandths with their sign inverted.
        return {
            zelle(0, [](int32_t a) { return Festkomma(float(MitVorzeichen(a)) / 20.0f, 2) + QStringLiteral(" mV"); }),
            zelle(1, [](int32_t s) { return Festkomma(-(float(s) / 1000.0f), 3) + QStringLiteral(" mV/pH"); }),
            zelle(2, [](int32_t s) { return Festkomma(-(float(s) / 1000.0f), 3) + QStringLiteral(" mV/pH"); }),
            zelle(3, Bewertung)};
    }
}

bool KalIntervallGueltig(const QString& text, int32_t id, int32_t& tage)
{
    const std::optional<double> gelesen = EingabeZahl(text);
    // Rejects unparsable text, negative numbers and fractions; 0 is accepted. On rejection `tage`
    // keeps its old value.
    if (!gelesen || *gelesen < 0 || *gelesen != std::floor(*gelesen))
        return false;
    const double wert = *gelesen;
    const uint32_t g = Typgruppe(id);
    // The limit depends only on the type group of `id`: 730 days for the four groups listed, 366
    // for every other.
    const double hoechstens = (g == 0x344 || g == 0x345 || g == 0x373 || g == 0x945) ? 730 : 366;
    if (wert > hoechstens)
        return false;
    tage = int32_t(wert);
    return true;
}

QString Druckzonenzeile(const QStringList& zellen)
{
    QString zeile;
    for (const QString& zelle : zellen) {
        zeile += zelle;
        // The line length already includes earlier padding and tabs. So the first cell "01" is
        // padded to 14 and followed by a tab (15); a next cell "abc" makes 18, which is padded to
        // 28. A cell that ends exactly on a zone boundary still gets a full zone of spaces.
        const qsizetype naechsteZone = (zeile.size() / kDruckzone + 1) * kDruckzone;
        zeile += QString(naechsteZone - zeile.size(), QLatin1Char(' '));
        zeile += QLatin1Char('\t');
    }
    return zeile;
}

Kalibrierung::Kalibrierung(const QDXGeraet& geraet) : m_geraet(geraet)
{
}

QStringList Kalibrierung::Kopf() const
{
    return m_geraet.Kalibrierung().spalten;
}

void Kalibrierung::Laden()
{
    Sanduhrzeit sanduhr;
    QCoreApplication::processEvents();
    auto fortschritt = Dialoge().ZeigeFortschritt(QStringLiteral("Kalibrierdaten aus Gerät lesen"));
    const int16_t a = m_geraet.Basisadresse;
    Austauschblock block;

    // The interval is read only after the first request succeeds; the third request runs only
    // after the interval read succeeds. Any failure in this chain aborts the whole load.
    int16_t rc = Punkt(a, 256, 0, block);
    if (rc >= 0) {
        rc = Punkt(a, 2, 0, block);
        if (rc >= 0) {
            KalIntervall = block.RInt();
            m_intervallSichtbar = true;
            m_intervallText = QString::number(KalIntervall);
            m_intervallSpeichernAktiv = false;
            rc = Punkt(a, 256, 2, block);
        }
    }
    if (rc < 0) {
        // The progress dialog is closed before the error message so the message is not hidden
        // behind it.
        fortschritt.reset();
        Programmfehler(QStringLiteral("KalData_laden"), rc);
        return;
    }

    rc = Punkt(a, 1, 0, block);
    // A failed count read means no records; the rows from an earlier load are not cleared on this
    // path.
    KalAnzahl = rc < 0 ? 0 : block.RInt();
    Punkt(a, 2, 0, block); // a further value the history page offers; not shown
    if (KalAnzahl < 1) {
        m_dateiSpeichernAktiv = false;
        return;
    }

    const Kalibrierart art = KalibrierartFuer(m_geraet.IDNummer);
    const int spalten = int(Kopf().size());
    m_zeilen.clear();
    for (int32_t r = 1; r <= KalAnzahl; ++r) {
        // Each record occupies eight consecutive items starting at b + 1: record 1 uses items
        // 3..10, record 2 uses 11..18.
        const int32_t b = 2 + 8 * (r - 1);
        std::array<std::optional<int32_t>, 8> werte;
        for (int i = 0; i < 8; ++i) {
            const int16_t rcItem = Punkt(a, b + 1 + i, 0, block);
            if (rcItem < 0) {
                Dialoge().Meldung(Meldungsart::Information, LadeText(0),
                                  QStringLiteral("Fehler ") + QString::number(rcItem) + QStringLiteral(" bei ")
                                      + QString::number(r));
                // A failed item is reported and left empty; the remaining items and records are
                // still read.
                continue;
            }
            werte[std::size_t(i)] = block.RInt();
        }
        QStringList zeile{QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0'))};
        QString datum;
        // Items 0 and 1 together form the date; if either is missing the date cell stays empty.
        if (werte[0] && werte[1]) {
            double tag = 0;
            ConvertIntsToDate(*werte[1], *werte[0], tag);
            datum = DatumZeitText(tag);
        }
        zeile << datum;
        zeile << KalibrierwerteFormatieren(art, {werte[4], werte[5], werte[6], werte[7]});
        // Rows are padded to the header's column count and then cut to it, but never to fewer than
        // the index and date cells.
        while (zeile.size() < spalten)
            zeile << QString();
        m_zeilen.push_back(zeile.mid(0, std::max(spalten, 2)));
        // The bar reaches 100 % at record 16 and stays there for any further records.
        fortschritt->SetzeWert(int(std::min<int64_t>(100, int64_t(r) * 100 / 16)));
    }
    m_dateiSpeichernAktiv = true;
}

void Kalibrierung::IntervallGeaendert(const QString& text)
{
    // The text is kept even when invalid, so the box shows what the user typed; KalIntervall
    // changes only for a valid entry.
    m_intervallText = text;
    int32_t tage = 0;
    m_intervallSpeichernAktiv = KalIntervallGueltig(text, m_geraet.IDNummer, tage);
    if (m_intervallSpeichernAktiv)
        KalIntervall = tage;
}

void Kalibrierung::IntervallSpeichern()
{
    Sanduhrzeit sanduhr;
    const int16_t a = m_geraet.Basisadresse;
    Austauschblock block;
    int16_t rc = Punkt(a, 256, 0, block);
    if (rc >= 0) {
        // The same block is reused, so RInt below reads the instrument's reply to the write.
        rc = Punkt(a, 258, KalIntervall, block);
        // The instrument may have kept to its own limits: show what it took.
        IntervallGeaendert(QString::number(block.RInt()));
    }
    if (rc < 0)
        Programmfehler(QStringLiteral("KalData_speichern"), rc);
}

int16_t Kalibrierung::pHHistorieSpeichernUnter()
{
    const auto datei = Dialoge().DateiSpeichern({LadeText(6), LadeText(407), QString()});
    // A cancelled dialog writes nothing and is not reported.
    if (!datei)
        return kDateiAbgebrochen;
    return pHHistorieSpeichern(*datei);
}

int16_t Kalibrierung::pHHistorieSpeichern(const QString& datei)
{
    Sanduhrzeit sanduhr;
    const QLocale locale = QLocale::system();
    const QString zeilenende = QStringLiteral("\r\n");
    QString text;
    text += QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + zeilenende;
    text += locale.toString(QDate::currentDate(), QLocale::LongFormat) + zeilenende;
    text += locale.toString(QTime::currentTime(), QLocale::ShortFormat) + zeilenende;
    text += LadeText(971) + zeilenende;
    text += m_geraet.Typzeile() + zeilenende;
    text += Druckzonenzeile(Kopf()) + zeilenende;
    // Only as many rows as the last count read are written, and never more than were actually
    // loaded.
    const std::size_t zeilen = std::min(m_zeilen.size(), std::size_t(std::max(KalAnzahl, 0)));
    for (std::size_t j = 0; j < zeilen; ++j)
        text += Druckzonenzeile(m_zeilen[j]) + zeilenende;

    const auto fehler = [&](int nummer, const QString& beschreibung) {
        Dialoge().Meldung(Meldungsart::Fehler, LadeText(6),
                          Zustand().FehlerPraefix + QString::number(nummer) + QStringLiteral(": ") + beschreibung);
        return int16_t(nummer);
    };
    // The checks run in a fixed order: characters, then folder, then writing. The first failure is
    // reported with its number and returned.
    if (const QString zeichen = ZeichenPruefen(text); !zeichen.isEmpty())
        return fehler(kFehlerZeichen, zeichen);
    const QFileInfo ziel(datei);
    if (!ziel.absoluteDir().exists())
        return fehler(kFehlerPfad, LadeText(1008).arg(QDir::toNativeSeparators(ziel.absolutePath())));
    // An existing file is replaced only once the new one is complete.
    if (const QString grund = Zieldatei::Alles(datei, ZuAchtBit(text)); !grund.isEmpty())
        return fehler(kFehlerZugriff, Schreibfehler(datei, grund));
    return kDateiErledigt;
}

} // namespace kovra
