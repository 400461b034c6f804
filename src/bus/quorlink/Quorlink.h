#pragma once

#include <cstdint>

namespace kovra::quorlink {

// Version of this bus library: high byte major, low byte minor.
inline constexpr int16_t kBibliotheksversion = 0x0300;

// Oldest library version the program works with.
inline constexpr int16_t kMindestversion = 0x0219;

int16_t GetVersionNumber();

// Extra milliseconds the library waits for every answer, for slow lines.
void SetAdditionalDelay(int16_t verzoegerung);
int16_t AdditionalDelay();

// Closes the bus port; does nothing when none is open.
void QLCloseCom();

} // namespace kovra::quorlink
