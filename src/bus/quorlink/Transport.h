#pragma once

#include "bus/quorlink/Rahmen.h"

#include <cstdint>
#include <vector>

namespace kovra::quorlink {

// What one bus scan brought.
struct Scanergebnis {
    std::vector<rahmen::Antwort> antworten;
    int gestoert = 0; // answers that were no valid frame
};

// One open bus line. It carries request frames to the instruments and brings
// their answers back; the serial port and the in-process simulator are two
// kinds of it.
class Transport {
public:
    virtual ~Transport() = default;

    // Sends the request and waits for the matching answer. Returns 0 when an
    // answer arrived (its own return code is in `antwort`), else a transport
    // error: R_KeineAntwort, R_AntwortGestoert, R_AntwortUnvollstaendig or
    // R_FalscheAntwort. Never waits longer than the line's answer time.
    virtual int16_t Austausch(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort) = 0;

    // Asks every device on the bus for its base address and ID
    // (rahmen::kFunktionAufzaehlen) and collects what comes until the last
    // slot is over: every valid answer whatever its return code (a device
    // of the other line generation answers -32), one per base address in
    // address order, and how many answers were garbled (two devices on one
    // base address collide in their slot; noise). Returns 0, or a transport
    // error when the scan could not be sent.
    virtual int16_t Scannen(uint8_t leitung, Scanergebnis& ergebnis) = 0;

    // The devices that answered the scan with success: their number, or the
    // code the scan ends with when there is none (rahmen::Scanausgang).
    int16_t Aufzaehlen(uint8_t leitung, std::vector<rahmen::Antwort>& geraete);

    // Extra milliseconds to wait for every answer, for slow lines.
    virtual void SetzeZusatzverzoegerung(int millisekunden) = 0;
};

} // namespace kovra::quorlink
