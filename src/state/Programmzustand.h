#pragma once

#include "state/Fensterregister.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace kovra {

// Everything the program holds for the whole run, in one place: busy flags,
// language, regional values, the interface, the last instrument search and
// the window registries. Subsystems read and write their part; a test
// starts from a fresh one with ZustandZuruecksetzen().
struct Programmzustand {
    // Busy flags: they keep other work off the bus while a long operation
    // lets the event loop run. Set them through a Merker.
    bool AuslesenAktiv = false;     // a logger read-out runs: toolbar and file commands do nothing
    bool LoggerDialogOffen = false; // a logger dialog uses the bus
    bool SuchDialogOffen = false;   // the instrument search uses the bus
    bool QDXLaedt = false;          // an instrument window is loading
    bool AnsichtLaedt = false;      // a view file is being restored

    // Slot of a live instrument window (0: none); the timer polls only while set.
    int16_t QDX_Aktiv = 0;
    // Slot of the active instrument window, 0 when the active child is none.
    int16_t QDX_IsActiveForm = 0;

    // Built at start: the version text and the run-time error prefix (text
    // 702 and a blank; failures read FehlerPraefix + number + ": " + text).
    QString ProgVersion;
    QString FehlerPraefix;

    // Language: base of the current language in the text table (1000 German,
    // 2000 English, 3000 Czech, 4000 Spanish, 5000 French), the offset added
    // to every code handed to the bus library's text functions, and whether
    // this start asks for a missing language or port (the language dialog
    // behaves differently then).
    int16_t SprachBasis = 2000;
    int16_t DLLSprache = 4096;
    bool ErsterStart = false;

    // Regional values of the system.
    int16_t Datumsreihenfolge = 1; // 0 M-D-Y, 1 D-M-Y, 2 Y-M-D
    QString Datumstrenner = QStringLiteral(".");
    QString Dezimaltrenner = QStringLiteral(".");
    // Decimal separator of the delimited export ("," or ".").
    QChar ExportDezimalzeichen = QLatin1Char(',');

    // The interface: configured port (0: none), whether it is open, and the
    // extra delay configured for it.
    int16_t ComPort = 0;
    bool SchnittstelleOffen = false;
    int16_t Zusatzverzoegerung = 0;

    // The last bus search, kept between openings of the search dialog: the
    // number of listed instruments (negative: the library's error of a failed
    // search), their labels and base addresses.
    int16_t GefundeneGeraete = 0;
    QStringList GeraeteText;
    QList<int16_t> GeraeteAdresse;
    QList<int32_t> GeraeteKennung; // their IDs as the scan reported them

    // The registries of the open windows.
    Fensterregister Fenster;
};

// The state of this run.
Programmzustand& Zustand();

// Back to the state of a fresh start.
void ZustandZuruecksetzen();

// Sets a busy flag for its own lifetime, so no path can leave it set.
class Merker {
public:
    explicit Merker(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Merker() { m_flag = false; }
    Merker(const Merker&) = delete;
    Merker& operator=(const Merker&) = delete;

private:
    bool& m_flag;
};

} // namespace kovra
