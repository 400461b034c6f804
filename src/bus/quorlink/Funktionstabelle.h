#pragma once

#include "bus/quorlink/Rahmen.h"

#include <cstdint>

// What every function of the bus answers, so an answer is held against its
// request before anything is taken from it, a transport knows the longest
// answer it may wait for, and only reads are repeated on a noisy line.
// docs/quorlink-protocol.md lists the same table.

namespace kovra::quorlink {

// What the value buffer of a successful answer carries.
enum class Antwortwerte : uint8_t {
    Keine,   // nothing: the answer is the result word r
    EinWert, // exactly b(0)
    Drei,    // exactly b(0..2)
    Anzahl,  // exactly r values, r as asked (logger block, record)
    Bytes,   // r bytes, at most as many as asked (texts)
};

struct Funktionsbeschreibung {
    Antwortwerte werte = Antwortwerte::Keine;
    // Asking again changes nothing on the instrument, so a lost or garbled
    // answer may be asked for once more.
    bool wiederholbar = false;
};

// The description of a function code; unknown codes are not repeatable and
// carry no values.
Funktionsbeschreibung BeschreibungVon(int16_t funktion);

// Whether this request may be sent again after a transport fault. Depends on
// the request for the calibration function, whose item 258 writes.
bool Wiederholbar(const rahmen::Anfrage& anfrage);

// The most values (or bytes) an answer to this request can carry.
int MaxAntwortwerte(const rahmen::Anfrage& anfrage);

// The longest answer frame this request can bring, in bytes.
qsizetype MaxAntwortlaenge(const rahmen::Anfrage& anfrage);

// Holds an answer against its request: address, function, request number
// (the parameter word), a return code of 0 or below, and for a
// successful answer (0, -44) the number and kind of values; every
// number finite. R_Erfolg, R_FalscheAntwort or R_AntwortUnpassend.
int16_t PruefeAntwort(const rahmen::Anfrage& anfrage, const rahmen::Antwort& antwort);

} // namespace kovra::quorlink
