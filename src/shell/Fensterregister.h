#pragma once

#include "shell/Kindfenster.h"

#include <cstdint>
#include <vector>

namespace kovra {

struct QDXStatusSatz {
    int16_t Basisadresse = 0;   // 0: the window shows a file
    int16_t Frei = 0;           // -1 free, 0 in use
    int16_t DatenGeaendert = 0; // -1: unsaved changes
};

// The two window registries. Slot numbers are the windows' identities; slot 0
// exists from the start and is never handed out. Both grow by one slot at a
// time, never shrink, and hand out freed slots first.
class Fensterregister {
public:
    std::vector<QDXKindfenster*> QDXFenster{nullptr};
    std::vector<QDXStatusSatz> QDXStatus{QDXStatusSatz{0, -1, 0}};
    std::vector<DiagrammKindfenster*> DiagrammFenster{nullptr};
    std::vector<int16_t> DiagrammFrei{-1};

    // Back to slot 0 only.
    void Leeren();

    int16_t FreierQDXPlatz();
    int16_t FreierDiagrammPlatz();

    // Grows both instrument arrays so that `slot` exists (view restore).
    void QDXPlatzSichern(int16_t slot);
    void DiagrammPlatzSichern(int16_t slot);

    // Marks a slot free; its window is gone.
    void QDXFreigeben(int16_t slot);
    void DiagrammFreigeben(int16_t slot);

    bool FensterOffen() const;

    int16_t QDXAnzahlPlaetze() const { return int16_t(QDXStatus.size()); }
    int16_t DiagrammAnzahlPlaetze() const { return int16_t(DiagrammFrei.size()); }

    bool QDXInBenutzung(int16_t slot) const;
    // In use and talking to an instrument.
    bool QDXLive(int16_t slot) const;
    bool DiagrammInBenutzung(int16_t slot) const;
};

// The registries of this run, owned by the application shell.
Fensterregister& Register();

// Before windows close together (the program, a view that replaces the
// workspace): every instrument window offers its unsaved data. False when
// the user keeps one; then nothing may close and every data set stays marked
// as it was. True: the windows may close without asking again.
bool UngesicherteDatenAnbieten(Fensterregister& reg);

} // namespace kovra
