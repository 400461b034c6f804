#pragma once

#include "common/Dateiergebnis.h"

#include <QString>

#include <cstdint>

namespace kovra {

class Hauptfenster;

// Opens a measurement-data file in a window of its own, or brings the window
// that already shows it to the front. kDateiErledigt (also when reading
// failed and was reported), kDateiFehlt when the file does not exist.
int16_t DateiOeffnen(Hauptfenster& mdi, const QString& datei);

// Asks for a file and opens it.
int16_t DateiOeffnenDialog(Hauptfenster& mdi);

} // namespace kovra
