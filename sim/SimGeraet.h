#pragma once

#include "bus/quorlink/Rahmen.h"
#include "sim/Szenario.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kovra::sim {

// One simulated instrument: answers the function codes at its addresses
// (base .. base + channels - 1) and keeps the state a real one keeps: logger
// memory and mode, clock, alarm settings, the calibration page.
class SimGeraet {
public:
    // `uhrNull`: the clock's day number at simulated second 0.
    SimGeraet(Geraetevorgabe vorgabe, double uhrNull);

    int Basisadresse() const { return m_v.basisadresse; }
    int Kanalzahl() const { return int(m_v.kanaele.size()); }
    uint32_t Id() const { return m_v.id; }
    // The line setting the device expects: its own, or the bus's.
    int Leitung(int bus) const { return m_v.leitung.value_or(bus); }
    const QString& Name() const { return m_v.name; }
    bool Besitzt(int adresse) const { return adresse >= Basisadresse() && adresse < Basisadresse() + Kanalzahl(); }

    // Answers one request to one of its addresses at simulated second `s`.
    void Bearbeite(const quorlink::rahmen::Anfrage& anfrage, double s, quorlink::rahmen::Antwort& antwort);

    // The clock's day number at simulated second `s` (also without a clock:
    // records still get times). It ticks in whole seconds.
    double Uhr(double s) const { return m_uhrNull + std::floor(s) / 86400.0; }

    // For tests and tools: the logger as it stands at simulated second `s`.
    bool Zeichnet(double s);
    qsizetype Datensaetze(double s);
    qsizetype Aufzeichnungen() const { return m_logger ? qsizetype(m_logger->aufzeichnungen.size()) : 0; }

private:
    int16_t Messwert(int kanal, double s, quorlink::rahmen::Antwort& a);
    int16_t ParameterLesen(int kanal, int parameter, quorlink::rahmen::Antwort& a);
    int16_t ParameterSchreiben(int kanal, int parameter, int32_t wert, double s);
    int16_t Alarmgrenze(int kanal, int funktion, const quorlink::rahmen::Anfrage& an, quorlink::rahmen::Antwort& a);
    int16_t Loggerfunktion(int kanal, const quorlink::rahmen::Anfrage& an, double s, quorlink::rahmen::Antwort& a);
    int16_t Loggerbefehl(int32_t befehl, double s);
    int16_t Kalibrierung(const quorlink::rahmen::Anfrage& an, quorlink::rahmen::Antwort& a);
    int16_t LIdFunktion(const quorlink::rahmen::Anfrage& an, quorlink::rahmen::Antwort& a);

    // Adds the records a running cyclic recording has made up to second `s`.
    void Nachfuehren(double s);
    double LiveWert(int kanal, double datum) const;
    qsizetype Belegt() const;
    // The recording 224, 239, 260 and 263 work on: the selected one, else the latest.
    const Aufzeichnung* Lesbare() const;

    Geraetevorgabe m_v;
    double m_uhrNull = 0.0;
    std::optional<Loggervorgabe> m_logger;             // its mode, interval and memory change at run time
    double m_laufNull = 0.0;                           // simulated second of record 0 of the running recording
    int m_auswahl = -1;                                // recording selected by 238
    int m_lidZeiger = 0;                               // L-Id number (0-based) the next record gets
    std::vector<std::optional<Alarmvorgabe>> m_alarme; // per channel, as written
    int m_kalibrierseite = 0;                          // 0 interval, 2 history (item 256)
};

} // namespace kovra::sim
