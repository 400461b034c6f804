#pragma once

#include <cstdint>

namespace kovra {

// Program-wide busy flags. They keep other work off the bus while a long
// operation lets the event loop run.
inline bool AuslesenAktiv = false;      // a logger read-out runs: toolbar and file commands do nothing
inline bool LoggerDialogOffen = false;  // a logger dialog uses the bus
inline bool SuchDialogOffen = false;    // the instrument search uses the bus
inline bool QDXLaedt = false;           // an instrument window is loading
inline bool AnsichtLaedt = false;       // a view file is being restored

// Slot of a live instrument window (0: none); the timer polls only while set.
inline int16_t QDX_Aktiv = 0;
// Slot of the active instrument window, 0 when the active child is none.
inline int16_t QDX_IsActiveForm = 0;

} // namespace kovra
