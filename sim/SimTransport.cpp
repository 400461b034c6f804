/*
 * Runs the bus interface on a simulation. A scenario from a file, from JSON or from the built-in
 * demo drives a Simulator, and a Busserver in front of it turns each encoded request into timed
 * sendings, using the scenario's disturbances and seed. Austausch and Scannen encode a request,
 * hand it to the server on a quiet line, skip sendings later than the answer time and decode the
 * rest into result codes. A scenario that fails to load still yields a working transport with an
 * empty scenario, and the error text is kept.
 */
#include "sim/SimTransport.h"

#include "bus/quorlink/Codes.h"
#include "sim/Demo.h"

#include <algorithm>

namespace kovra::sim {

using namespace quorlink;

SimTransport::SimTransport(const Szenario& szenario, double jetzt)
    : SimTransport(std::optional<Szenario>(szenario), QString(), jetzt)
{
}

SimTransport::SimTransport(std::optional<Szenario> szenario, QString fehler, double jetzt) : m_fehler(std::move(fehler))
{
    // When loading failed, an empty scenario is used, so the transport still works, just with no
    // devices.
    const Szenario leer;
    const Szenario& s = szenario ? *szenario : leer;
    m_sim = std::make_unique<Simulator>(s, jetzt);
    m_server = std::make_unique<Busserver>(*m_sim, s.stoerungen, s.saat);
}

std::unique_ptr<SimTransport> SimTransport::AusDatei(const QString& pfad)
{
    // The same "now" goes to the parser and to the simulator, so the times in the scenario and the
    // simulated clock agree.
    const double jetzt = SzenarioJetzt();
    QString fehler;
    auto s = LeseSzenarioDatei(pfad, fehler, jetzt);
    return std::unique_ptr<SimTransport>(new SimTransport(std::move(s), fehler, jetzt));
}

std::unique_ptr<SimTransport> SimTransport::AusJson(QByteArrayView json)
{
    const double jetzt = SzenarioJetzt();
    QString fehler;
    auto s = LeseSzenario(json, fehler, jetzt);
    return std::unique_ptr<SimTransport>(new SimTransport(std::move(s), fehler, jetzt));
}

std::unique_ptr<SimTransport> SimTransport::Demo()
{
    return AusJson(DemoSzenario());
}

void SimTransport::SetzeZusatzverzoegerung(int millisekunden)
{
    // Negative delays are taken as 0.
    m_zusatz = millisekunden < 0 ? 0 : millisekunden;
}

int16_t SimTransport::Austausch(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort)
{
    // Each exchange starts on a quiet line.
    m_server->Ruhe();
    m_sendungen.clear();
    m_server->Empfange(rahmen::Kodieren(anfrage), m_sendungen);
    if (m_sendungen.empty())
        return R_KeineAntwort;
    // Only the first sending counts; any later ones are ignored.
    const Sendung& s = m_sendungen.front();
    // Too late is as good as never: the line has stopped waiting.
    if (s.verzoegerungMs > Antwortzeit())
        return R_KeineAntwort;
    qsizetype laenge = 0;
    switch (rahmen::Dekodieren(s.bytes, antwort, laenge)) {
    case rahmen::Lage::Gestoert: return R_AntwortGestoert;
    case rahmen::Lage::BrauchtMehr: return R_AntwortUnvollstaendig;
    case rahmen::Lage::Vollstaendig: break;
    }
    // A decoded answer with another address, function or parameter still counts as the wrong
    // answer.
    if (antwort.adresse != anfrage.adresse || antwort.funktion != anfrage.funktion || antwort.param != anfrage.param)
        return R_FalscheAntwort;
    return R_Erfolg;
}

int16_t SimTransport::Scannen(uint8_t leitung, Scanergebnis& ergebnis)
{
    ergebnis = {};
    m_server->Ruhe();
    m_sendungen.clear();
    const rahmen::Anfrage anfrage = rahmen::Scananfrage(leitung);
    m_server->Empfange(rahmen::Kodieren(anfrage), m_sendungen);
    // Each device answers in its own slot: a damaged answer loses that
    // device for this scan, not the others.
    for (const Sendung& s : m_sendungen) {
        // Late sendings are skipped without being counted as damaged.
        if (s.verzoegerungMs > Antwortzeit())
            continue;
        rahmen::Antwort a;
        qsizetype laenge = 0;
        if (rahmen::Dekodieren(s.bytes, a, laenge) != rahmen::Lage::Vollstaendig || a.funktion != anfrage.funktion) {
            ++ergebnis.gestoert;
            continue;
        }
        ergebnis.antworten.push_back(a);
    }
    // Sorting by address makes the result independent of the order of the answer slots.
    std::sort(ergebnis.antworten.begin(), ergebnis.antworten.end(),
              [](const rahmen::Antwort& a, const rahmen::Antwort& b) { return a.adresse < b.adresse; });
    return R_Erfolg;
}

} // namespace kovra::sim
