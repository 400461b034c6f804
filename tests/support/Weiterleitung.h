#pragma once

#include "bus/quorlink/Transport.h"

namespace kovra::test {

// Hands the port the test's simulated bus, which keeps its state between
// openings of the port.
class Weiterleitung : public quorlink::Transport {
public:
    explicit Weiterleitung(quorlink::Transport& ziel) : m_ziel(ziel) {}
    int16_t Austausch(const quorlink::rahmen::Anfrage& a, quorlink::rahmen::Antwort& an) override
    {
        return m_ziel.Austausch(a, an);
    }
    int16_t Scannen(uint8_t l, quorlink::Scanergebnis& e) override { return m_ziel.Scannen(l, e); }
    void SetzeZusatzverzoegerung(int ms) override { m_ziel.SetzeZusatzverzoegerung(ms); }

private:
    quorlink::Transport& m_ziel;
};

} // namespace kovra::test
