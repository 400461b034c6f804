#pragma once

#include "state/Fensterregister.h"

#include <QString>

#include <array>
#include <functional>

namespace kovra {

// The main window's toolbar: 17 buttons in index order, each with the command
// word that selects its action.
struct Werkzeugknopf {
    int index;
    const char* befehlswort; // nullptr for a separator
    int tooltipText;         // 0: no tooltip
    bool aktivBeimStart;
    bool sichtbarBeimStart;
};

inline constexpr std::array<Werkzeugknopf, 17> kWerkzeugleiste = {{
    {1, "open", 310, true, true},
    {2, "save", 311, false, true},
    {3, "print", 316, false, true},
    {4, nullptr, 0, true, true},
    {5, "search", 312, true, true},
    {6, "store", 320, true, false},
    {7, "start", 319, false, true},
    {8, "stop", 318, false, true},
    {9, "read", 313, false, true},
    {10, "read_add", 0, true, false}, // no action: hidden, not a dead button
    {11, "clear", 322, false, true},
    {12, nullptr, 0, true, true},
    {13, "diagram", 321, true, true},
    {14, nullptr, 0, true, true},
    {15, "interface", 314, true, true},
    {16, nullptr, 0, true, true},
    {17, "info", 315, true, true},
}};

// Sets the enabled and visible state of toolbar buttons by index.
class Werkzeugschalter {
public:
    virtual ~Werkzeugschalter() = default;
    virtual void SetzeAktiv(int index, bool aktiv) = 0;
    virtual void SetzeSichtbar(int index, bool sichtbar) = 0;
};

// QDX_Aktiv := the highest live slot (0 if none); disables save, print,
// start, stop, read and clear and hides store.
void QDXButtonsAus(const Fensterregister& reg, Werkzeugschalter& leiste);

// Enables read and clear when any logger has data, start when there is any
// logger, stop when any logger records, diagram when any window has data.
void CheckMDIMenues(const Fensterregister& reg, Werkzeugschalter& leiste);

// The clear dialog is only worth opening when some live logger holds records
// or several recordings.
bool LoggerLoeschenMoeglich(const Fensterregister& reg);

// One tick of the 800 ms poll. Polls every live instrument unless a dialog,
// search, window load or view restore uses the bus; closes the windows of
// instruments that stopped answering, and lets the active child re-evaluate
// its menus. Failures inside a tick are swallowed: the next tick tries again.
struct TimerAktionen {
    std::function<void()> loggerDialogeSchliessen;
    // Asked after the poll, as the poll may have closed the active child.
    std::function<Kindfenster*()> aktivesKind;
};
void TimerTick(Fensterregister& reg, const TimerAktionen& aktionen);

} // namespace kovra
