#include "sim/Simulator.h"

#include "bus/quorlink/Codes.h"

#include <chrono>

namespace kovra::sim {

using namespace quorlink;

namespace {

double Monoton()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

Simulator::Simulator(const Szenario& szenario, double jetzt)
    : m_leitung(szenario.leitung), m_zeit(Monoton), m_faktor(szenario.zeitraffer)
{
    for (const Geraetevorgabe& g : szenario.geraete)
        m_geraete.push_back(std::make_unique<SimGeraet>(g, g.uhrStart.value_or(jetzt)));
    m_realNull = m_zeit();
}

void Simulator::SetzeZeitquelle(std::function<double()> sekunden)
{
    // The new clock takes over at the simulated time the bus started with:
    // time that passed on the old clock before the switch is not counted.
    m_zeit = std::move(sekunden);
    m_realNull = m_zeit();
}

void Simulator::SetzeZeitraffer(double faktor)
{
    m_simNull = SimSekunden();
    m_realNull = m_zeit();
    m_faktor = faktor;
}

double Simulator::SimSekunden() const
{
    return m_simNull + (m_zeit() - m_realNull) * m_faktor;
}

SimGeraet* Simulator::GeraetAn(int adresse)
{
    for (const auto& g : m_geraete)
        if (g->Besitzt(adresse))
            return g.get();
    return nullptr;
}

void Simulator::Beantworte(const rahmen::Anfrage& anfrage, std::vector<rahmen::Antwort>& antworten)
{
    if (anfrage.adresse == 0 && anfrage.funktion == rahmen::kFunktionAufzaehlen) {
        // Devices answer in the slot of their base address within the range
        // the scan names.
        const int64_t erste = int32_t(anfrage.r), schlitze = anfrage.param;
        for (const auto& g : m_geraete) {
            if (g->Basisadresse() < erste || g->Basisadresse() >= erste + schlitze)
                continue;
            const bool falscheLeitung = anfrage.leitung != g->Leitung(m_leitung);
            rahmen::Antwort a;
            a.adresse = uint16_t(g->Basisadresse());
            a.funktion = anfrage.funktion;
            a.param = anfrage.param;
            a.r = falscheLeitung ? anfrage.r : g->Id();
            a.rueckgabe = falscheLeitung ? R_Leitungseinstellung : R_Erfolg;
            antworten.push_back(a);
        }
        return;
    }
    SimGeraet* g = GeraetAn(anfrage.adresse);
    const auto falscheLeitung = [&](int leitung) {
        rahmen::Antwort a;
        a.adresse = anfrage.adresse;
        a.funktion = anfrage.funktion;
        a.param = anfrage.param;
        a.r = anfrage.r;
        a.rueckgabe = R_Leitungseinstellung;
        if (anfrage.leitung != leitung)
            antworten.push_back(a);
        return anfrage.leitung != leitung;
    };
    // A device with a line setting of its own refuses frames of the other
    // setting at its own addresses only. On a bus of one setting the
    // mismatched framing is all the library sees, for any address, as long
    // as something is on the line.
    if (g ? falscheLeitung(g->Leitung(m_leitung)) : (!m_geraete.empty() && !Gemischt() && falscheLeitung(m_leitung)))
        return;
    if (!g)
        return;
    antworten.emplace_back();
    g->Bearbeite(anfrage, SimSekunden(), antworten.back());
}

bool Simulator::Gemischt() const
{
    for (const auto& g : m_geraete)
        if (g->Leitung(m_leitung) != m_leitung)
            return true;
    return false;
}

} // namespace kovra::sim
