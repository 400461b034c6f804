#pragma once

#include "bus/quorlink/Transport.h"

#include <functional>
#include <memory>
#include <optional>

namespace kovra::quorlink {

// Watches the line of a serial port. When its device goes away (an adapter
// pulled: the transport answers R_PortFehlt), it closes the port, so the
// kernel can give the device back, and notes the loss once for the program.
// Every later exchange first opens the device again by its name: a
// re-plugged adapter carries on without the program being restarted, and
// until then every exchange fails at once with R_PortFehlt.
class Portwache : public Transport {
public:
    // Opens the device again; nothing (and `fehler` set) while it is away.
    using Oeffner = std::function<std::unique_ptr<Transport>(int16_t& fehler)>;

    // `oeffnen` may be empty: a device that must not be opened again by its
    // path (a pseudo-terminal's number is handed to the next program).
    Portwache(int16_t nummer, std::unique_ptr<Transport> offen, Oeffner oeffnen);

    int16_t Austausch(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort) override;
    int16_t Scannen(uint8_t leitung, Scanergebnis& ergebnis) override;
    void SetzeZusatzverzoegerung(int millisekunden) override;

    bool Verbunden() const { return m_transport != nullptr; }

private:
    bool Bereit();
    int16_t Beobachten(int16_t rc);

    int16_t m_nummer;
    std::unique_ptr<Transport> m_transport;
    Oeffner m_oeffnen;
    int m_zusatzMs = 0;
};

// The number of the port whose device went away under an open line since
// the last call: each loss is handed out once, however many windows saw it.
std::optional<int16_t> PortverlustAbholen();

} // namespace kovra::quorlink
