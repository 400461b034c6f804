#pragma once

#include <QString>

#include <cstdint>

namespace kovra {

// A bus return code as a run-time error: FehlerPraefix + code + ": " + the
// bus library's text for the code, in the library language the program set.
QString FehlerText(int32_t code);

} // namespace kovra
