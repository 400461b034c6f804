#pragma once

#include "common/Dateiergebnis.h"

#include <QString>

#include <cstdint>

namespace kovra {

class Hauptfenster;

// View files (.kaf) keep the whole workspace: the main window, the port,
// every instrument window (by bus address or data file) and every diagram
// with its series, zoom, switches and labels.

// Save View: asks for a file and writes the workspace. kDateiErledigt,
// kDateiAbgebrochen, else the number of the error that stopped the writing
// (reported).
int16_t AnsichtSpeichern(Hauptfenster& mdi);
// The writing behind it, without the dialog.
int16_t AnsichtSchreiben(Hauptfenster& mdi, const QString& datei);

// Open View: asks for a file and restores the workspace from it.
// kDateiErledigt, kFehlerAbgebrochen (32755) the dialog was cancelled,
// kAnsichtAbgelehnt the file was refused, else the number of the error that
// stopped the reading (reported; what was restored stays).
int16_t AnsichtOeffnen(Hauptfenster& mdi);
// The same for a file already chosen (the command line hands .kaf files here).
int16_t AnsichtOeffnen(Hauptfenster& mdi, const QString& datei);

// Closes every child window and rebuilds the workspace from the file: false
// when its version is refused (nothing changed), else true. Throws
// Laufzeitfehler when a value it needs is not what it must be.
bool AnsichtLesen(Hauptfenster& mdi, const QString& datei);

} // namespace kovra
