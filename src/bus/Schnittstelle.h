#pragma once

#include <cstdint>

namespace kovra {

// Number of the configured serial port (1 for COM1); 0 when none is configured.
inline int16_t ComPort = 0;

// The port is open and used by at least one live instrument window.
inline bool SchnittstelleOffen = false;

// Additional bus delay configured for the port.
inline int16_t Zusatzverzoegerung = 0;

} // namespace kovra
