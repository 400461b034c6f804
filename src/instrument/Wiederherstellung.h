#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace kovra {

// Recovery files of live recordings: .bmd files in a folder of the user's
// data folder, named after the process that writes them. Files whose
// process is gone were left by a crash or a power cut and are offered back
// at the next start.

// <data folder>/kovralog/recovery, made when missing (mode 0700).
QString WiederherstellungsOrdner();

// A file name for a recording of the instrument at `adresse` in this
// process; `nummer` tells several recordings of one instrument apart.
QString Wiederherstellungsdatei(int16_t adresse, int nummer);

// Recovery files whose process no longer runs, oldest first.
QStringList VerwaisteWiederherstellungen();

// Offers the left-over recordings back: Yes saves each under a name the
// user picks (a cancelled dialog keeps that one for the next start) and
// opens it with `oeffnen`; No deletes them; Cancel keeps them all. Returns
// how many were saved.
int WiederherstellungAnbieten(const std::function<void(const QString& datei)>& oeffnen);

} // namespace kovra
