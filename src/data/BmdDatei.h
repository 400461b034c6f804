#pragma once

#include "data/Messdaten.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>

namespace kovra {

// Measurement data files (.bmd): a fixed little-endian header, the values,
// the comment and, for data sets with an L-Id channel, the L-Id texts.
// docs/bmd-format.md gives the layout field by field.
namespace bmd {

inline constexpr char kTypText[] = "Carvendale binaere Messdaten-Datei";            // 34 characters
inline constexpr char kTypTextLid[] = "Carvendale binaere Messdaten-Datei mit LID"; // 42

// The version this program writes; it reads 1 to 3.
inline constexpr int32_t kVersion = 3;

// What the layout has room for.
inline constexpr int kMaxGeraetekanaele = 30;
inline constexpr int kMaxDatenkanaele = 19;
// Comments are read back to at most this many characters.
inline constexpr int kMaxKommentar = 32676;

// Error numbers, shown as FehlerPraefix + number + ": " + description.
inline constexpr int kFehlerZeichen = 5;        // a text holds characters the file's code page cannot hold
inline constexpr int kFehlerGrenze = 9;         // a count or position the layout cannot hold
inline constexpr int kFehlerNichtGefunden = 53; // the file does not exist
inline constexpr int kFehlerDateiende = 62;     // the file ends before its header says it does
inline constexpr int kFehlerZugriff = 75;       // the file cannot be opened, read, written or renamed
inline constexpr int kFehlerPfad = 76;          // the target folder does not exist

struct Inhalt {
    Geraetebeschreibung geraet;
    Messdaten daten;
    QString kommentar;
    int32_t version = kVersion;
};

enum class Lesefehler {
    Keiner,
    UnbekanntesFormat, // not a .bmd file this program knows (text 724)
    Beschaedigt,       // a .bmd file that cannot be loaded: nummer and beschreibung say why
};

struct Leseergebnis {
    Lesefehler fehler = Lesefehler::Keiner;
    int nummer = 0;
    QString beschreibung;
    Inhalt inhalt;
};

// Percent done, 0..100. May be empty.
using Fortschritt = std::function<void(int prozent)>;

// Reads a whole file held in memory. Trusts nothing in it: every count,
// position and length is checked against the size before anything is
// allocated.
Leseergebnis LesenAusBytes(QByteArrayView datei, const Fortschritt& fortschritt = {});
Leseergebnis Lesen(const QString& pfad, const Fortschritt& fortschritt = {});

struct Schreibergebnis {
    int nummer = 0; // 0 = written
    QString beschreibung;
};

// Writes to a temporary file beside the target and renames it over the
// target only when everything is on disk; a failed save leaves an existing
// file as it was.
Schreibergebnis Schreiben(const QString& pfad, const Geraetebeschreibung& geraet, const Messdaten& daten,
                          const QString& kommentar, const Fortschritt& fortschritt = {});

// The bytes Schreiben writes; empty when the data set does not fit the
// layout or its texts do not fit the code page (Pruefen says why).
QByteArray Kodieren(const Geraetebeschreibung& geraet, const Messdaten& daten, const QString& kommentar);

// Whether the data set fits the layout (else kFehlerGrenze) and its captions,
// L-Id texts and the comment fit the code page of this run (else
// kFehlerZeichen): nummer 0, or the error and why.
Schreibergebnis Pruefen(const Geraetebeschreibung& geraet, const Messdaten& daten, const QString& kommentar);

} // namespace bmd
} // namespace kovra
