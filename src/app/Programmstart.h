#pragma once

#include <functional>

namespace kovra {

struct Startdialoge {
    std::function<void()> sprache;       // language dialog on first start
    std::function<void()> schnittstelle; // interface dialog when no port is stored
};

// Regional values, language (asking on first start), library language offset
// and port (asking when none is stored), in that order.
void LeseStarteinstellungen(const Startdialoge& dialoge);

} // namespace kovra
