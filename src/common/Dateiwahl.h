#pragma once

#include "common/Benutzerdialoge.h"

#include <QDate>
#include <QString>

namespace kovra {

// What a desktop user expects of the file dialogs: they start in a folder of
// the user's (never the program's own, which the start-up makes current),
// suggest a name, and add the extension the user left out.

// The extension of a dialog's first filter ("bmd" for "...|*.bmd|..."),
// empty when it takes every file.
QString Dateiendung(const QString& filter);

// Where a dialog starts: an absolute proposal as it is; a relative name (or
// none) in the folder last used for this kind of file, else in `dokumente`.
QString Startpfad(const Dateidialog& dialog, const QString& letzterOrdner, const QString& dokumente);

// A chosen file name with `endung` added when it has no extension of its own
// ("ph-today" becomes "ph-today.bmd"), so Open lists it later.
QString MitEndung(const QString& pfad, const QString& endung);

// A file name to suggest for data of the window `titel`: a file window's
// file name with the new extension; else the caption and the day, without
// characters a file name cannot hold ("QDX 01 2026-03-15.csv").
QString Dateivorschlag(const QString& titel, const QDate& tag, const QString& endung);

} // namespace kovra
