#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace kovra {

class Fensterregister;

// Whether an ID belongs to a QDX instrument: bits 28 and 29, or bit 30, or
// bits 31 and 28.
bool IstQDXKennung(int32_t id);

// What a search found but did not list: devices that are no QDX
// instruments ("Address 07 (ID 12345678)"), and garbled answers, which two
// instruments on one base address give. Empty when there is nothing to say.
QString Suchbericht(const QStringList& nichtGelistet, int gestoert);

// "Address 05 QDX 3xxx".
QString GeraeteLabel(int16_t adresse, int32_t id);

// The wait text: "searching for instruments at COM2", with ": " and the
// port's name on a new line when it has one.
QString SuchWarteText();

enum class Suchergebnis {
    Gelistet,       // instruments are listed
    Fehlgeschlagen, // reported; nothing listed, the dialog stays
    NichtsGefunden, // reported; the port is closed and the dialog closes
};

// Searches the bus of ComPort; messages are titled `titel`.
Suchergebnis InstrumenteSuchen(const Fensterregister& reg, const QString& titel);

struct Instrumentoeffner {
    // Brings the window of a slot to the front.
    std::function<void(int16_t slot)> nachVorne;
    // Opens an instrument window; returns its slot (0 when none could be opened).
    std::function<int16_t(const QString& label, int16_t adresse)> oeffnen;
};

// Opens a window for every chosen listed instrument that is not open yet.
// Returns true when the port was closed and the dialog should close; false
// when instruments use the port and the dialog stays loaded but hidden.
bool GewaehlteOeffnen(const QList<bool>& gewaehlt, const Fensterregister& reg, const Instrumentoeffner& oeffner);

} // namespace kovra
