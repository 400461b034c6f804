/*
 * Keeps the main window's toolbar and poll logic apart from any widget. The functions read the
 * window registry and program state and drive the buttons through the Werkzeugschalter interface.
 * The main window only supplies that interface and the callbacks in TimerAktionen.
 */
#include "app/Hauptfensterlogik.h"

#include "bus/Portmeldungen.h"
#include "instrument/Verlustmeldung.h"
#include "state/Programmzustand.h"

namespace kovra {

void QDXButtonsAus(const Fensterregister& reg, Werkzeugschalter& leiste)
{
    Zustand().QDX_Aktiv = 0;
    // Searches downward from the highest slot, so the first live slot found is the highest; slot 0
    // is never used.
    for (int16_t slot = reg.QDXAnzahlPlaetze() - 1; slot >= 1; --slot) {
        if (reg.QDXLive(slot)) {
            Zustand().QDX_Aktiv = slot;
            break;
        }
    }
    // Indices as in kWerkzeugleiste: save, print, start, stop, read and clear; index 6 is store.
    for (const int index : {2, 3, 7, 8, 9, 11})
        leiste.SetzeAktiv(index, false);
    leiste.SetzeSichtbar(6, false);
}

void CheckMDIMenues(const Fensterregister& reg, Werkzeugschalter& leiste)
{
    leiste.SetzeSichtbar(6, false);
    bool logger = false, loggerMitDaten = false, loggerAktiv = false, fensterMitDaten = false;
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
        const QDXKindfenster* fenster = reg.QDXFenster[slot];
        if (!fenster || !reg.QDXInBenutzung(slot))
            continue;
        // Logger states count only for live logger windows, while data in any used window, a file
        // window too, enables the diagram button.
        if (reg.QDXLive(slot) && fenster->IsLogger()) {
            logger = true;
            loggerMitDaten = loggerMitDaten || fenster->LoggerHasData();
            loggerAktiv = loggerAktiv || fenster->IsAktiv();
        }
        fensterMitDaten = fensterMitDaten || fenster->Datensaetze() > 0;
    }
    leiste.SetzeAktiv(9, loggerMitDaten);
    leiste.SetzeAktiv(11, loggerMitDaten);
    leiste.SetzeAktiv(7, logger);
    leiste.SetzeAktiv(8, loggerAktiv);
    leiste.SetzeAktiv(13, fensterMitDaten);
}

bool LoggerLoeschenMoeglich(const Fensterregister& reg)
{
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
        const QDXKindfenster* fenster = reg.QDXFenster[slot];
        if (fenster && reg.QDXLive(slot) && (fenster->Info_Datensaetze() != 0 || fenster->LoggerMehrfach()))
            return true;
    }
    return false;
}

void TimerTick(Fensterregister& reg, const TimerAktionen& aktionen)
{
    // While any of these flags is set, or no instrument is live, the tick polls nothing.
    if (Zustand().LoggerDialogOffen || Zustand().SuchDialogOffen || Zustand().QDXLaedt || Zustand().AnsichtLaedt
        || Zustand().QDX_Aktiv == 0)
        return;
    try {
        // Instruments that fall silent in the same tick are reported together.
        Verlustsammlung verluste;
        // A window closed here frees its slot; the loop reads the registry afresh.
        for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
            QDXKindfenster* fenster = reg.QDXFenster[slot];
            if (!fenster || !reg.QDXLive(slot) || fenster->LeseEchtzeit())
                continue;
            // Closing frees the slot, and the logger-dialog callback runs once for each window
            // closed this way.
            fenster->Schliessen();
            if (aktionen.loggerDialogeSchliessen)
                aktionen.loggerDialogeSchliessen();
        }
        // Every window met a pulled adapter in this tick; the user hears of it once.
        PortverlustMelden();
        // The active child re-evaluates its menus only when windows remain open; a missing
        // callback or no active child skips this.
        if (reg.FensterOffen() && aktionen.aktivesKind) {
            if (Kindfenster* kind = aktionen.aktivesKind())
                kind->CheckMenues();
        }
    } catch (...) {
        // Swallowed on purpose: the next tick tries again.
    }
}

} // namespace kovra
