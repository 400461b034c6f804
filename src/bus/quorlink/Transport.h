#pragma once

#include "bus/quorlink/Rahmen.h"

#include <cstdint>
#include <vector>

namespace kovra::quorlink {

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
    // (rahmen::kFunktionAufzaehlen) and collects the answers until the line
    // stays quiet. Returns the number of devices or a transport error.
    virtual int16_t Aufzaehlen(uint8_t leitung, std::vector<rahmen::Antwort>& geraete) = 0;

    // Extra milliseconds to wait for every answer, for slow lines.
    virtual void SetzeZusatzverzoegerung(int millisekunden) = 0;
};

} // namespace kovra::quorlink
