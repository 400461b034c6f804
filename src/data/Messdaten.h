#pragma once

#include "data/Blockspeicher.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kovra {

// One instrument channel as the instrument describes it (and as .bmd files
// keep it).
struct Geraetekanal {
    int32_t einheitCode = 0;
    int32_t messartCode = 0;
    int32_t nachkommastellen = 0;
    double min = 0;
    double max = 0;
};

// The identity part of an instrument that travels with its data.
struct Geraetebeschreibung {
    int32_t IDNummer = 0;
    std::vector<Geraetekanal> kanaele; // GeraeteKanalzahl = size()
};

// The measurement data set of an instrument window: K channels of N records.
// Channel k and record i count from 1, as everywhere in the program. Values
// are kept channel by channel in one block, so a channel is one contiguous
// run (diagrams and the export walk channels).
class Messdaten {
public:
    // --- Shape ------------------------------------------------------------
    int16_t DatenKanalzahl() const { return m_kanaele; }
    int32_t Datensaetze() const { return m_datensaetze; }
    bool Leer() const { return m_datensaetze == 0 || m_kanaele == 0; }

    // Makes K channels of N records, all values 0, and per-channel
    // descriptions for K channels (empty captions, unit " ").
    void Anlegen(int16_t kanaele, int32_t datensaetze);
    // The same shape with times and values left unset: for a reader that
    // writes every one of them.
    void AnlegenUngefuellt(int16_t kanaele, int32_t datensaetze);
    // Keeps the first N records (a read-out that was cut short).
    void Kuerzen(int32_t datensaetze);
    void Leeren() { *this = Messdaten{}; }
    // Appends one record: its time and one value per channel (K values).
    // Room grows by doubling, so a recording that appends a record at a
    // time costs amortised constant time per record.
    void Anhaengen(double zeit, const double* werte);
    // Makes room for this many records without changing the data.
    void Reservieren(int32_t datensaetze);
    // Records there is room for before the next growth.
    int32_t Kapazitaet() const { return m_kapazitaet; }

    // --- Values -----------------------------------------------------------
    double Daten_T(int32_t i) const { return m_zeiten[std::size_t(i - 1)]; }
    double& Daten_T(int32_t i) { return m_zeiten[std::size_t(i - 1)]; }
    double Daten_Y(int k, int32_t i) const { return m_werte[Index(k, i)]; }
    double& Daten_Y(int k, int32_t i) { return m_werte[Index(k, i)]; }
    // All N values of channel k, contiguous. Channels need not follow each
    // other in memory: take each channel by itself.
    const double* Kanal(int k) const { return m_werte.data() + Index(k, 1); }
    double* Kanal(int k) { return m_werte.data() + Index(k, 1); }
    const Werteblock& Zeiten() const { return m_zeiten; }
    Werteblock& Zeiten() { return m_zeiten; }

    // --- Channel descriptions (1..K; the L-Id channel has none of its own) --
    std::vector<int32_t> DatenEinheitCode;
    std::vector<int32_t> DatenMessartCode;
    QStringList DatenEinheit;  // " " = no unit
    QStringList DatenMessart;  // caption, at most 40 characters
    QStringList DezimalFormat; // "0" .. "0.0000"

    // --- Time and kind -------------------------------------------------------
    double LoggerdatenStart = 0;
    double LoggerdatenStopp = 0;
    bool DatenZyklisch = false;
    int32_t DatenZykluszeit = 0;

    // --- L-Ids: with ZusLoggerKanaele = 1 the last channel holds L-Id numbers --
    int16_t ZusLoggerKanaele = 0;
    int16_t LoggerLIDZahl = 0;
    int16_t LoggerLIDLaenge = 0;
    QStringList LIDTexte;

    // The instrument channel (1-based) each measured data channel holds,
    // when a read-out took a choice of them; empty: data channel k is
    // instrument channel k.
    std::vector<int16_t> Geraetekanaele;

    // The comment that travels with the data set.
    QString Kommentar;

    // The text of L-Id number n: its text when it has one that is not blank,
    // else the number.
    QString ZusLoggerKanal1Text(int n) const;
    bool IstLIdKanal(int k) const { return ZusLoggerKanaele > 0 && k == m_kanaele; }

private:
    std::size_t Index(int k, int32_t i) const
    {
        return std::size_t(k - 1) * std::size_t(m_kapazitaet) + std::size_t(i - 1);
    }

    int16_t m_kanaele = 0;
    int32_t m_datensaetze = 0;
    // Records each channel has room for: channel k starts at (k - 1) * this.
    int32_t m_kapazitaet = 0;
    Werteblock m_zeiten;
    Werteblock m_werte;
};

// The number format of every channel from its values: the fewest decimals
// (0..4) that show each value, rounded to 6 decimals and taken in single
// precision, unchanged. Whole numbers (sensor error values, L-Id numbers)
// do not count.
void BerechneDezimalFormate(Messdaten& daten);

} // namespace kovra
