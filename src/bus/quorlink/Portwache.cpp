/*
 * Portwache wraps a transport and reopens it through its Oeffner when an exchange or scan finds it
 * gone. Beobachten drops the transport on R_PortFehlt and writes the port number into one
 * process-wide slot, which PortverlustAbholen empties.
 */
#include "bus/quorlink/Portwache.h"

#include "bus/quorlink/Codes.h"

#include <utility>

namespace kovra::quorlink {
namespace {

std::optional<int16_t>& Verlust()
{
    // One slot serves every watch, so a second loss before collection overwrites the first number.
    static std::optional<int16_t> nummer;
    return nummer;
}

} // namespace

Portwache::Portwache(int16_t nummer, std::unique_ptr<Transport> offen, Oeffner oeffnen)
    : m_nummer(nummer), m_transport(std::move(offen)), m_oeffnen(std::move(oeffnen))
{
}

bool Portwache::Bereit()
{
    if (m_transport)
        return true;
    if (!m_oeffnen)
        return false;
    int16_t fehler = R_Erfolg;
    m_transport = m_oeffnen(fehler);
    // A newly opened transport starts without the extra delay, so the stored value is passed on to
    // it.
    if (m_transport)
        m_transport->SetzeZusatzverzoegerung(m_zusatzMs);
    return m_transport != nullptr;
}

int16_t Portwache::Beobachten(int16_t rc)
{
    if (rc == R_PortFehlt) {
        // Dropping the transport makes the next Bereit call the Oeffner instead of using the lost
        // device.
        m_transport.reset();
        Verlust() = m_nummer;
    }
    return rc;
}

int16_t Portwache::Austausch(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort)
{
    if (!Bereit())
        return R_PortFehlt;
    return Beobachten(m_transport->Austausch(anfrage, antwort));
}

int16_t Portwache::Scannen(uint8_t leitung, Scanergebnis& ergebnis)
{
    ergebnis = {};
    if (!Bereit())
        return R_PortFehlt;
    return Beobachten(m_transport->Scannen(leitung, ergebnis));
}

void Portwache::SetzeZusatzverzoegerung(int millisekunden)
{
    m_zusatzMs = millisekunden;
    if (m_transport)
        m_transport->SetzeZusatzverzoegerung(millisekunden);
}

std::optional<int16_t> PortverlustAbholen()
{
    return std::exchange(Verlust(), std::nullopt);
}

} // namespace kovra::quorlink
