#pragma once

#include "state/Fensterregister.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovra {

// The four dialogs that apply a logger command to several instruments at
// once. What they list and what their OK does lives here, over the registry
// and the user-dialog seam; the forms only hold the controls.
enum class Loggerdialog { Starten, Stoppen, Lesen, Loeschen };

// Caption of the dialog (texts 16, 15, 17, 36).
QString LoggerdialogTitel(Loggerdialog art);

// Whether a window gets a check box in the dialog.
bool LoggerdialogListet(Loggerdialog art, const QDXKindfenster& fenster);

// A multi-recording logger with more than one recording: the read dialog
// offers its recordings one by one.
bool AufzeichnungenWaehlbar(const QDXKindfenster& fenster);

struct Loggerliste {
    // Registry slot of the window of box k (index k - 1).
    std::vector<int16_t> fenster;
    // Captions of the boxes, in the same order.
    QStringList titel;
    // Live instrument windows, listed or not.
    int16_t instrumentfenster = 0;
    // Read dialog: one per listed window, or one per recording when they are
    // choosable.
    int16_t auswahlen = 0;

    int16_t Anzahl() const { return int16_t(fenster.size()); }
};

// Walks slots 1..n, skipping free slots and file windows.
Loggerliste LoggerListe(Loggerdialog art, const Fensterregister& reg);

// The recordings offered for a window in the read dialog, oldest first; empty
// when the window has nothing to choose.
QStringList Aufzeichnungsauswahl(QDXKindfenster& fenster);

// Stop and clear: one instrument and one box. Read: one instrument and one
// choice. Then OK runs without the dialog being shown.
bool SofortOk(Loggerdialog art, const Loggerliste& liste);
// Start: one instrument and one box lock the box checked.
bool StartKaestchenGesperrt(const Loggerliste& liste);

// Load: opens the port for the dialog when no instrument window holds it.
// False, after an error box, when the port cannot be opened; the dialog then
// lists nothing. The dialog holds LoggerDialogOffen (not the start dialog).
bool LoggerdialogLaden(Loggerdialog art);
// Cancel of the stop, read and clear dialogs: closes the port they opened.
void LoggerdialogAbbrechen(Loggerdialog art);

// The OKs of the stop, clear and read dialogs. `gewaehlt[k]` is box k + 1;
// `aufzeichnung[k]` the selected recording of its combo box (read only).
void LoggerStoppenOk(const Fensterregister& reg, const Loggerliste& liste, const std::vector<bool>& gewaehlt);
void LoggerLoeschenOk(const Fensterregister& reg, const Loggerliste& liste, const std::vector<bool>& gewaehlt);
void LoggerLesenOk(const Fensterregister& reg, const Loggerliste& liste, const std::vector<bool>& gewaehlt,
                   const std::vector<int16_t>& aufzeichnung);

// The start dialog's options, numbered like its option buttons.
enum Startoption : int { kManuell = 0, kZyklisch = 1, kDeaktivieren = 2 };

struct Startvorgabe {
    int option = kManuell;
    QString zykluszeit; // "---" for the manual option
};
// The option preset from the last listed instrument.
Startvorgabe StartVorgabe(const Fensterregister& reg, const Loggerliste& liste);

// Choosing the cyclic option: for the last listed instrument, unless it is
// already cyclic and active, proposes an interval (switching it on and to
// cyclic mode when needed). Nothing when there is no proposal.
std::optional<QString> ZyklischGewaehlt(const Fensterregister& reg, const Loggerliste& liste);

struct Startwahl {
    int option = kManuell;
    QString zykluszeit;
    std::vector<bool> gewaehlt; // boxes of instruments that do not answer are unchecked here
};

// Step 1 of OK: the interval in seconds, 0 without the cyclic option; -1
// after "Invalid Time!", and the dialog stays as it is.
int32_t StartIntervall(const Startwahl& wahl);

// The rest of OK, after the dialog hid. False when the user declined a
// question: nothing further was sent and the dialog shows again.
bool LoggerStartenOk(const Fensterregister& reg, const Loggerliste& liste, Startwahl& wahl, int32_t intervall);

} // namespace kovra
