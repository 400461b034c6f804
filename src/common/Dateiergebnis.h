#pragma once

#include "common/Dateiergebnis.h"

#include <cstdint>

namespace kovra {

// Results of the open and save commands for data, view and history files.
// Their callers (menus, the closing of a window, the logger read-out, the
// command line) already rely on these numbers, so they stay numbers; any
// value not named here is the number of a run-time error that was reported.
// Compare with these names, never with a bare number.
inline constexpr int16_t kDateiErledigt = 0;     // saved, opened, or a failure already reported
inline constexpr int16_t kDateiAbgebrochen = 2;  // the user cancelled a save dialog
inline constexpr int16_t kDateiFehlt = -1;       // DateiOeffnen: the file does not exist
inline constexpr int16_t kAnsichtAbgelehnt = -1; // AnsichtOeffnen: the view file's version was refused
// AnsichtOeffnen answers a cancelled file dialog with kFehlerAbgebrochen
// (common/Benutzerdialoge.h), the number a cancelled dialog raises.

} // namespace kovra
