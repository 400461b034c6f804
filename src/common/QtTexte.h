#pragma once

#include <cstdint>

namespace kovra {

// Qt's own texts (standard buttons of message boxes, file dialogs) in the
// language of the given base, from Qt's translations as the system installs
// them (Debian: qt6-translations-l10n). English needs none. False when the
// translation could not be loaded; Qt then speaks English.
bool QtTexteWaehlen(int16_t sprachbasis);

} // namespace kovra
