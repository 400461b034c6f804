/*
 * Opens a measurement-data file for the main window. It checks that the file exists, reuses a
 * window that already shows it, or has the main window create one and read the file into it, then
 * updates the recent-files list.
 */
#include "app/Dateifenster.h"

#include "common/Dateiergebnis.h"
#include "state/Fensterregister.h"
#include "common/Benutzerdialoge.h"
#include "instrument/frm_QDX.h"
#include "settings/Einstellungen.h"
#include "shell/Hauptfenster.h"
#include "text/Texte.h"

#include <QFileInfo>

namespace kovra {

int16_t DateiOeffnen(Hauptfenster& mdi, const QString& datei)
{
    if (!QFileInfo(datei).isFile()) {
        Dialoge().Meldung(Meldungsart::Warnung, LadeText(310), LadeText(719));
        // A missing file is also taken off the recent-files list, so the menu stops offering it.
        Einstellungen::LetzteDateiEntfernen(datei);
        mdi.LetzteDateienAktualisieren();
        return kDateiFehlt;
    }
    const Fensterregister& reg = Register();
    // Slot 0 is not searched; windows are matched by their exact file-name string.
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
        auto* fenster = dynamic_cast<frm_QDX*>(reg.QDXFenster[slot]);
        if (fenster && reg.QDXInBenutzung(slot) && fenster->Filename == datei) {
            mdi.QDXFensterNachVorne(slot);
            return kDateiErledigt;
        }
    }
    // A slot of 0 or less means no window was made. Then nothing is read, but the file still
    // enters the recent list below, as it does after a failed read.
    const int16_t slot = mdi.QDXFensterOeffnen(datei, 0);
    if (auto* fenster = slot > 0 ? dynamic_cast<frm_QDX*>(Register().QDXFenster[slot]) : nullptr) {
        if (!fenster->DateiLesen(datei))
            fenster->Schliessen();
    }
    Einstellungen::LetzteDateiHinzufuegen(datei);
    mdi.LetzteDateienAktualisieren();
    return kDateiErledigt;
}

int16_t DateiOeffnenDialog(Hauptfenster& mdi)
{
    const auto datei = Dialoge().DateiOeffnen({LadeText(9), LadeText(403), QString()});
    return datei ? DateiOeffnen(mdi, *datei) : kDateiErledigt;
}

} // namespace kovra
