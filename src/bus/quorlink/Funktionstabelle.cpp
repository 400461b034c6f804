#include "bus/quorlink/Funktionstabelle.h"

#include "bus/quorlink/Codes.h"

#include <algorithm>
#include <cmath>

namespace kovra::quorlink {
namespace {

// The most values a logger block or record answer carries.
constexpr int kMaxBlockwerte = 120;
// Item of the calibration function that writes the interval.
constexpr double kKalibrierIntervallSchreiben = 258;

// Answers whose values are taken as they stand. "No valid value now" (-36)
// may come with or without a value.
bool IstErfolg(int16_t rueckgabe)
{
    return rueckgabe == R_Erfolg || rueckgabe == R_WertAngepasst;
}

} // namespace

Funktionsbeschreibung BeschreibungVon(int16_t funktion)
{
    using enum Antwortwerte;
    switch (funktion) {
    case F_Messwert:
    case F_AlarmMin:
    case F_AlarmMax:
    case F_BereichMin:
    case F_BereichMax:
    case F_Firmware:
    case F_LetzterDatensatz:
    case F_UhrLesen: return {EinWert, true};
    case F_AlarmMinSchreiben:
    case F_AlarmMaxSchreiben: return {EinWert, false}; // the value the instrument took
    case F_ID:
    case F_AlarmVerzoegerung:
    case F_ParameterLesen:
    case F_Messart:
    case F_Einheit:
    case F_Nachkommastellen:
    case F_Kanalzahl:
    case F_ZyklusLesen:
    case F_Datensaetze:
    case F_LoggerZustand:
    case F_Speichergroesse:
    case F_Aufzeichnungen:
    case F_SpeicherFrei:
    case F_AufzeichnungenFrei:
    case F_LIdAnzahl:
    case F_LIdLaenge:
    case F_Kalibrierung:
    case rahmen::kFunktionAufzaehlen: return {Keine, true};
    // Selecting the same recording again leaves the instrument as it is.
    case F_AufzeichnungWaehlen: return {Keine, true};
    case F_AlarmVerzoegerungSchreiben:
    case F_ParameterSchreiben:
    case F_ZyklusSchreiben:
    case F_LoggerBefehl:
    case F_UhrStellen: return {Keine, false};
    case F_AufzeichnungInfo:
    case F_Kanaldaten: return {Drei, true};
    case F_LoggerBlock:
    case F_Datensatz: return {Anzahl, true};
    case F_LIdTexte: return {Bytes, true};
    default: return {Keine, false};
    }
}

bool Wiederholbar(const rahmen::Anfrage& anfrage)
{
    if (anfrage.funktion == F_Kalibrierung)
        return anfrage.werte.zahlen.empty() || anfrage.werte.zahlen.front() != kKalibrierIntervallSchreiben;
    return BeschreibungVon(anfrage.funktion).wiederholbar;
}

int MaxAntwortwerte(const rahmen::Anfrage& anfrage)
{
    const int gefragt = int(std::clamp<int64_t>(int32_t(anfrage.r), 0, rahmen::kMaxWerte));
    switch (BeschreibungVon(anfrage.funktion).werte) {
    case Antwortwerte::Keine: return 0;
    case Antwortwerte::EinWert: return 1;
    case Antwortwerte::Drei: return 3;
    // A block answer names its first record before the values.
    case Antwortwerte::Anzahl: return std::min(gefragt, kMaxBlockwerte) + (anfrage.funktion == F_LoggerBlock ? 1 : 0);
    case Antwortwerte::Bytes: return gefragt;
    }
    return 0;
}

qsizetype MaxAntwortlaenge(const rahmen::Anfrage& anfrage)
{
    const qsizetype n = MaxAntwortwerte(anfrage);
    // Scaled integers with every value an exception are the longest number
    // encoding: 1 decimals byte, 4 + 10 bytes a value, 2 bytes exception count.
    // (Doubles take 8 bytes a value, never more than that; an empty buffer
    // in an integer encoding takes 3.)
    const qsizetype werte = BeschreibungVon(anfrage.funktion).werte == Antwortwerte::Bytes ? std::max<qsizetype>(n, 3)
                                                                                           : 3 + 14 * n;
    return rahmen::kAntwortKopf + werte + rahmen::kCrcLaenge;
}

int16_t PruefeAntwort(const rahmen::Anfrage& anfrage, const rahmen::Antwort& antwort)
{
    if (antwort.adresse != anfrage.adresse || antwort.funktion != anfrage.funktion || antwort.param != anfrage.param)
        return R_FalscheAntwort;
    // Return codes are 0 or negative; anything else is no answer of an instrument.
    if (antwort.rueckgabe > 0)
        return R_AntwortUnpassend;
    const Antwortwerte art = BeschreibungVon(anfrage.funktion).werte;
    const rahmen::Werte& w = antwort.werte;
    const bool bytes = art == Antwortwerte::Bytes;
    const qsizetype getragen = w.alsBytes ? w.bytes.size() : qsizetype(w.zahlen.size());
    // Bytes where numbers belong or numbers where bytes belong fit no request.
    if (w.alsBytes != bytes && getragen > 0)
        return R_AntwortUnpassend;
    if (getragen > MaxAntwortwerte(anfrage))
        return R_AntwortUnpassend;
    for (const double v : w.zahlen) {
        if (!std::isfinite(v))
            return R_AntwortUnpassend;
    }
    if (!IstErfolg(antwort.rueckgabe))
        return R_Erfolg; // a refusal may leave the buffer empty or partly filled

    const int32_t r = int32_t(antwort.r);
    switch (art) {
    case Antwortwerte::Keine: return R_Erfolg;
    case Antwortwerte::EinWert: return getragen == 1 ? R_Erfolg : R_AntwortUnpassend;
    case Antwortwerte::Drei: return getragen == 3 ? R_Erfolg : R_AntwortUnpassend;
    case Antwortwerte::Anzahl: {
        // A block carries its first record and then `count` values, a manual
        // record its number first: an answer naming another record (the
        // previous one, sent again) is no answer to this request.
        const qsizetype erwartet = anfrage.funktion == F_LoggerBlock ? qsizetype(r) + 1 : qsizetype(r);
        const bool benannt = !anfrage.werte.zahlen.empty() && getragen > 0
                             && w.zahlen.front() == anfrage.werte.zahlen.front();
        return getragen == erwartet && r == int32_t(anfrage.r) && benannt ? R_Erfolg : R_AntwortUnpassend;
    }
    case Antwortwerte::Bytes: return (w.alsBytes || getragen == 0) && getragen == r ? R_Erfolg : R_AntwortUnpassend;
    }
    return R_AntwortUnpassend;
}

} // namespace kovra::quorlink
