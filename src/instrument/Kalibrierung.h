#pragma once

#include "common/Dateiergebnis.h"
#include "instrument/Geraetetyp.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kovra {

class QDXGeraet;

// The four raw values of a calibration record that are shown (items b + 5 ..
// b + 8); an item the instrument did not give leaves its cells empty.
using Kalibrierrohwerte = std::array<std::optional<int32_t>, 4>;

// Columns 2 onwards of a history row: four cells for pH and oxygen, two for
// conductivity. Computed in single precision, as the instruments do, with the
// system's decimal separator.
QStringList KalibrierwerteFormatieren(Kalibrierart art, const Kalibrierrohwerte& roh);

// Whether `text` is a calibration interval the instrument of `id` takes: a
// whole number of days from 0 up to 730 for some conductivity meters, 366 for
// all others. `tage` receives it.
bool KalIntervallGueltig(const QString& text, int32_t id, int32_t& tage);

// One line of the history file without its line end: each cell, spaces up
// to the next 14-character print zone, and a TAB.
QString Druckzonenzeile(const QStringList& zellen);

// The calibration history and interval of an instrument, read through item
// 248 of the bus. The calibration tab shows what this holds and passes the
// user's input in.
class Kalibrierung {
public:
    explicit Kalibrierung(const QDXGeraet& geraet);

    int32_t KalIntervall = 0;
    int32_t KalAnzahl = 0;

    // Reads interval and history (the "load" button).
    void Laden();
    // The user changed the interval box.
    void IntervallGeaendert(const QString& text);
    // Writes KalIntervall to the instrument.
    void IntervallSpeichern();

    // Asks for a file and saves the history: kDateiErledigt,
    // kDateiAbgebrochen, else the error number (reported).
    int16_t pHHistorieSpeichernUnter();
    int16_t pHHistorieSpeichern(const QString& datei);

    bool IntervallSichtbar() const { return m_intervallSichtbar; }
    const QString& IntervallText() const { return m_intervallText; }
    bool IntervallSpeichernAktiv() const { return m_intervallSpeichernAktiv; }
    bool DateiSpeichernAktiv() const { return m_dateiSpeichernAktiv; }
    // Row 0 of the history grid, from the instrument's type.
    QStringList Kopf() const;
    // Rows 1..: the records as last read.
    const std::vector<QStringList>& Zeilen() const { return m_zeilen; }

private:
    const QDXGeraet& m_geraet;
    bool m_intervallSichtbar = false;
    QString m_intervallText;
    bool m_intervallSpeichernAktiv = false;
    bool m_dateiSpeichernAktiv = false;
    std::vector<QStringList> m_zeilen;
};

} // namespace kovra
