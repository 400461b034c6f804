#pragma once

#include "bus/quorlink/Transport.h"
#include "sim/Busserver.h"
#include "sim/Simulator.h"

#include <QString>

#include <memory>

namespace kovra::sim {

// A bus line to simulated instruments inside the process. Every exchange
// goes the way it goes on a wire: the request is encoded, handed to the
// byte server as bytes, and its answer bytes are decoded again. A scenario
// that cannot be read gives an empty bus (no device answers) and an error
// text, never a crash.
class SimTransport : public quorlink::Transport {
public:
    // The answer time of the line without the additional delay.
    static constexpr int kAntwortzeitMs = 100;

    static std::unique_ptr<SimTransport> AusDatei(const QString& pfad);
    static std::unique_ptr<SimTransport> AusJson(QByteArrayView json);
    static std::unique_ptr<SimTransport> Demo();

    // `jetzt`: day number of "now" in the scenario (see Simulator).
    SimTransport(const Szenario& szenario, double jetzt);

    // Empty when the scenario was read; else what is wrong with it.
    const QString& Fehler() const { return m_fehler; }

    int16_t Austausch(const quorlink::rahmen::Anfrage& anfrage, quorlink::rahmen::Antwort& antwort) override;
    int16_t Scannen(uint8_t leitung, quorlink::Scanergebnis& ergebnis) override;
    void SetzeZusatzverzoegerung(int millisekunden) override;

    Simulator& Sim() { return *m_sim; }
    Busserver& Server() { return *m_server; }

private:
    SimTransport(std::optional<Szenario> szenario, QString fehler, double jetzt);
    int Antwortzeit() const { return kAntwortzeitMs + m_zusatz; }

    QString m_fehler;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<Busserver> m_server;
    int m_zusatz = 0;
    std::vector<Sendung> m_sendungen;
};

} // namespace kovra::sim
