#pragma once

#include "bus/quorlink/Rahmen.h"
#include "sim/SimGeraet.h"
#include "sim/Szenario.h"

#include <functional>
#include <memory>
#include <vector>

namespace kovra::sim {

// The simulated bus: its devices and the simulated time they live in.
// Simulated time runs at the scenario's speed (time acceleration) from the
// moment the simulator is made.
class Simulator {
public:
    // `jetzt`: the day number the clocks start at when the scenario says
    // "now" (it must be the one the scenario was read with).
    explicit Simulator(const Szenario& szenario, double jetzt);

    // Answers to one request: none when nobody owns the address, one from the
    // device that does, or one per device (ascending base address) for an
    // enumeration.
    void Beantworte(const quorlink::rahmen::Anfrage& anfrage, std::vector<quorlink::rahmen::Antwort>& antworten);

    // The device owning an address, or nullptr.
    SimGeraet* GeraetAn(int adresse);
    const std::vector<std::unique_ptr<SimGeraet>>& Geraete() const { return m_geraete; }
    int Leitung() const { return m_leitung; }
    // Some device expects another line setting than the bus.
    bool Gemischt() const;

    // Real seconds, monotonic. Tests put in a clock they move by hand.
    void SetzeZeitquelle(std::function<double()> sekunden);
    // Simulated seconds per real second; simulated time goes on without a jump.
    void SetzeZeitraffer(double faktor);
    double Zeitraffer() const { return m_faktor; }
    // Simulated seconds since the start.
    double SimSekunden() const;

private:
    std::vector<std::unique_ptr<SimGeraet>> m_geraete;
    int m_leitung = 8;
    std::function<double()> m_zeit;
    double m_faktor = 1.0;
    double m_realNull = 0.0;
    double m_simNull = 0.0;
};

} // namespace kovra::sim
