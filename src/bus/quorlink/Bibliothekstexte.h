#pragma once

#include <QString>

#include <cstdint>

// Texts the bus library hands out for its numbers: return codes, sensor
// error values, measuring kinds, units and instrument types.

namespace kovra::quorlink {

// The value is the offset the program adds to a code to pick the language.
enum class Bibliothekssprache : int32_t {
    Deutsch = 0,
    Englisch = 4096,
    Tschechisch = 8192,
    Spanisch = 12288,
};

// A code handed to the text functions carries the language as an offset
// (a multiple of 4096) added to it; codes lie in -2048..2047. Splits the two.
// An offset the library does not know reads as English.
void TeileCode(int32_t codeMitSprache, int32_t& code, Bibliothekssprache& sprache);

// Return code (Rueckgabe); unknown codes get a generic text naming the number.
QString Fehlertext(int32_t code, Bibliothekssprache s);

// Sensor error value 100,000,000 + c (Sensorfehler); unknown c gets a generic
// text naming c. Values that are no error value give an empty text.
QString Sensorfehlertext(double fehlerwert, Bibliothekssprache s);

// Measuring kind (Messart); MA_Keine and unknown codes give an empty text.
QString Messarttext(int32_t code, Bibliothekssprache s);

// Unit symbol (Einheit); U_Keine and unknown codes give a single blank.
QString Einheitentext(int32_t code, Bibliothekssprache s);

// Type name of an instrument ID, found by its type group (the top 12 bits);
// empty for unknown groups.
QString Typname(int32_t id);

} // namespace kovra::quorlink
