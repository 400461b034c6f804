#pragma once

#include <QString>

#include <cstdint>

namespace kovra {

inline constexpr int16_t kSprachbasen[] = {1000, 2000, 3000, 4000, 5000};

// Text number SprachBasis + n of the table; empty when the table has none.
// Relative numbers from 1000 to 1999 are texts of features added later,
// kept per language beside the language blocks.
QString LadeText(int n);

// Text by absolute number: 0..4 are the five language names (each written in
// all five languages), 1000..5999 the language blocks.
QString LadeTextAbsolut(int nummer);

// Whether the block of the given base holds a text for relative number n.
bool TextVorhanden(int16_t basis, int n);

} // namespace kovra
