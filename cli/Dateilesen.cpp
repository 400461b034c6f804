/*
 * Wraps bmd::Lesen for the commands. A readable file comes back whole. Otherwise one stderr line
 * names the file with native separators and the reason, and the result is empty.
 */
#include "Dateilesen.h"
#include "Rohnamen.h"

#include "common/Programmversion.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QDir>

#include <cstdio>

namespace kovra::cli {

std::optional<bmd::Leseergebnis> DateiLesen(const QString& pfad)
{
    bmd::Leseergebnis r = bmd::Lesen(pfad);
    const QString name = QDir::toNativeSeparators(Anzeigename(pfad));
    switch (r.fehler) {
    case bmd::Lesefehler::Keiner: return r;
    case bmd::Lesefehler::UnbekanntesFormat:
        // An unknown format prints the program's fixed text with the reader's description in
        // parentheses.
        std::fprintf(stderr, "%s: %s (%s)\n", qPrintable(name), qPrintable(LadeText(724)), qPrintable(r.beschreibung));
        break;
    case bmd::Lesefehler::Beschaedigt:
        // A damaged file prints "NAME: " followed by the program's error prefix, the error number,
        // ": " and the description.
        std::fprintf(stderr, "%s: %s%d: %s\n", qPrintable(name), qPrintable(Zustand().FehlerPraefix), r.nummer,
                     qPrintable(r.beschreibung));
        break;
    }
    return std::nullopt;
}

} // namespace kovra::cli
