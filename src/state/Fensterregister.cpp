/*
 * Keeps slot tables for instrument (QDX) and diagram child windows as parallel vectors of window
 * pointers and state, indexed from 1; slot 0 is never handed out. A state of 0 marks a slot in use
 * and -1 a released one. FreierQDXPlatz and FreierDiagrammPlatz reuse the lowest non-zero entry,
 * or grow the vectors by one when none is found. The PlatzSichern functions pad the tables so that
 * a given slot number exists. UngesicherteDatenAnbieten walks the instrument slots to ask about
 * unsaved data before closing.
 */
#include "state/Fensterregister.h"

namespace kovra {

void Fensterregister::Leeren()
{
    *this = Fensterregister{};
}

int16_t Fensterregister::FreierQDXPlatz()
{
    // The search starts at 1 and takes the first entry that is not in use; for example, with
    // states {_, 0, -1, 0} it returns 2.
    for (std::size_t i = 1; i < QDXStatus.size(); ++i) {
        if (QDXStatus[i].Frei != 0) {
            QDXStatus[i].Frei = 0;
            return int16_t(i);
        }
    }
    // Both vectors grow together, so an index stays valid in each.
    QDXFenster.push_back(nullptr);
    QDXStatus.push_back(QDXStatusSatz{});
    return int16_t(QDXStatus.size() - 1);
}

int16_t Fensterregister::FreierDiagrammPlatz()
{
    for (std::size_t i = 1; i < DiagrammFrei.size(); ++i) {
        if (DiagrammFrei[i] != 0) {
            DiagrammFrei[i] = 0;
            return int16_t(i);
        }
    }
    DiagrammFenster.push_back(nullptr);
    DiagrammFrei.push_back(0);
    return int16_t(DiagrammFrei.size() - 1);
}

void Fensterregister::QDXPlatzSichern(int16_t slot)
{
    if (slot < 1)
        return;
    // Fills up to the slot with released entries, so that reading that slot (from a view file,
    // say) finds it existing and free.
    while (QDXStatus.size() <= std::size_t(slot)) {
        QDXFenster.push_back(nullptr);
        QDXStatus.push_back(QDXStatusSatz{0, -1, 0});
    }
}

void Fensterregister::DiagrammPlatzSichern(int16_t slot)
{
    if (slot < 1)
        return;
    while (DiagrammFrei.size() <= std::size_t(slot)) {
        DiagrammFenster.push_back(nullptr);
        DiagrammFrei.push_back(-1);
    }
}

void Fensterregister::QDXFreigeben(int16_t slot)
{
    // Out-of-range or zero slots are ignored, so a double release is harmless.
    if (slot < 1 || std::size_t(slot) >= QDXStatus.size())
        return;
    QDXFenster[slot] = nullptr;
    QDXStatus[slot] = QDXStatusSatz{0, -1, 0};
}

void Fensterregister::DiagrammFreigeben(int16_t slot)
{
    if (slot < 1 || std::size_t(slot) >= DiagrammFrei.size())
        return;
    DiagrammFenster[slot] = nullptr;
    DiagrammFrei[slot] = -1;
}

bool Fensterregister::FensterOffen() const
{
    // Any entry not marked -1 counts as open, and this check includes slot 0.
    for (const auto& s : QDXStatus) {
        if (s.Frei != -1)
            return true;
    }
    for (const int16_t frei : DiagrammFrei) {
        if (frei != -1)
            return true;
    }
    return false;
}

bool Fensterregister::QDXInBenutzung(int16_t slot) const
{
    return slot >= 1 && std::size_t(slot) < QDXStatus.size() && QDXStatus[slot].Frei == 0;
}

bool Fensterregister::QDXLive(int16_t slot) const
{
    return QDXInBenutzung(slot) && QDXStatus[slot].Basisadresse != 0;
}

bool Fensterregister::DiagrammInBenutzung(int16_t slot) const
{
    return slot >= 1 && std::size_t(slot) < DiagrammFrei.size() && DiagrammFrei[slot] == 0;
}

// Windows answered No are cleared only after every window has been asked; a Cancel returns false
// at once and leaves the earlier No answers still marked unsaved.
bool UngesicherteDatenAnbieten(Fensterregister& reg)
{
    std::vector<int16_t> abgelehnt; // answered No: closing must not ask again
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
        QDXKindfenster* fenster = reg.QDXFenster[std::size_t(slot)];
        if (!fenster || !reg.QDXInBenutzung(slot) || reg.QDXStatus[std::size_t(slot)].DatenGeaendert == 0)
            continue;
        if (!fenster->UngesicherteDatenAnbieten())
            return false;
        // Still marked after a true answer means the user chose No; a save would have cleared the
        // mark.
        if (reg.QDXStatus[std::size_t(slot)].DatenGeaendert != 0)
            abgelehnt.push_back(slot);
    }
    for (int16_t slot : abgelehnt)
        reg.QDXStatus[std::size_t(slot)].DatenGeaendert = 0;
    return true;
}

} // namespace kovra
