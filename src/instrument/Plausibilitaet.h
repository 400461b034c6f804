#pragma once

#include <QString>

#include <cstdint>

// What an instrument can truthfully report. A number beyond these limits is
// a lying or garbled answer: it is refused before anything is sized or
// stored from it, with a text that names the item.

namespace kovra {

inline constexpr int32_t kMaxGeraetekanaele = 99;
inline constexpr int32_t kMaxSpeichergroesse = 10'000'000; // records
inline constexpr int32_t kMaxIntervall = 30 * 86400;       // seconds
inline constexpr int32_t kMaxNachkommastellen = 9;
inline constexpr int32_t kMaxLIdBytes = 4096; // one text answer
inline constexpr int32_t kMaxAufzeichnungen = 999;
inline constexpr int32_t kMaxCode = 2047; // unit and kind codes
// The instrument clocks' range: 1 January 1980 to 31 December 2099.
inline constexpr double kFruehestesDatum = 29221.0;
inline constexpr double kSpaetestesDatum = 73051.0;

// The items, numbered as the texts that name them.
enum class Pruefgegenstand : int {
    Kanalzahl = 1501,
    Datensaetze = 1502,
    Speichergroesse = 1503,
    Intervall = 1504,
    Datum = 1505,
    LIds = 1506,
    Nachkommastellen = 1507,
    Aufzeichnungen = 1508,
    Code = 1512,
    ErsterDatensatz = 1700,
};

// Whether `wert` is a whole number within min..max; `ziel` receives it only
// when it is. Compared as a double first: converting one out of range is
// undefined.
bool GanzzahlImBereich(double wert, int64_t min, int64_t max, int32_t& ziel);

// Holds reported numbers against their limits and keeps the text of the
// first one that failed.
class Plausibilitaet {
public:
    // A whole number within min..max; `ziel` receives it only when it is.
    bool Ganzzahl(Pruefgegenstand was, double wert, int64_t min, int64_t max, int32_t& ziel);
    // A day number the instrument clock can hold; 0 is taken as "none" when
    // `keinesErlaubt`.
    bool Datum(double wert, bool keinesErlaubt = false);
    // The first record's date of a cyclic recording, derived from the last
    // one, the count and the interval: it too must lie within the clock's
    // range (a 30-day interval over 5000 records would reach back centuries).
    bool ErsterDatensatz(double letzter, int32_t datensaetze, int32_t intervall);
    // An answer that contradicts what the instrument said before; `text`
    // says what. Always false.
    bool Widerspruch(const QString& text);

    bool Fehler() const { return !m_text.isEmpty(); }
    // "Implausible answer from the instrument: <item> is <value>, possible
    // are <min> to <max>. Nothing was taken."
    const QString& Text() const { return m_text; }
    void Zuruecksetzen() { m_text.clear(); }

private:
    bool Melde(Pruefgegenstand was, const QString& wert, const QString& min, const QString& max);
    // A day number within the instrument clocks' range, else reported as `was`.
    bool ImUhrbereich(Pruefgegenstand was, double wert);
    QString m_text;
};

} // namespace kovra
