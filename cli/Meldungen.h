#pragma once

#include <QString>

namespace kovra {
class Messdaten;
}

namespace kovra::cli {

// "1 record", "2 records".
QString Anzahl(qint64 n, const char* einzahl, const char* mehrzahl);

// "6 records of 2 channels written to live.bmd": what a command that writes
// measurement data says when the file is in place.
QString DatensaetzeGeschrieben(const Messdaten& daten, const QString& datei);

} // namespace kovra::cli
