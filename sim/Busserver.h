#pragma once

#include "sim/Simulator.h"
#include "sim/Szenario.h"

#include <QByteArray>
#include <QByteArrayView>

#include <map>
#include <random>
#include <vector>

namespace kovra::sim {

// An answer frame on its way out, and how late it leaves.
struct Sendung {
    QByteArray bytes;
    int verzoegerungMs = 0;
    int schlitz = -1; // scan answers: the slot it is sent in
};

// The bytes side of the simulated bus: gathers request frames from the
// bytes that arrive (in pieces or several at once), lets the simulator
// answer and encodes the answers, injecting the configured faults.
// Damaged requests are dropped without an answer, like a real instrument
// does. Faults are drawn from a seeded generator, so a run repeats exactly.
class Busserver {
public:
    Busserver(Simulator& simulator, Stoerungen stoerungen, uint64_t saat);

    // Takes received bytes and appends the answer frames they call for.
    void Empfange(QByteArrayView bytes, std::vector<Sendung>& aus);

    // The line has been quiet: a partly received frame is given up, so a
    // burst of noise cannot swallow the next request.
    void Ruhe();
    // Part of a frame is waiting for the rest.
    bool Wartet() const { return !m_eingang.isEmpty(); }

    Stoerungen& Fehlerbild() { return m_st; }
    // A device that vanished through a fault never comes back.
    bool Verschwunden(int basisadresse) const { return m_weg.count(basisadresse) > 0; }

private:
    void Bearbeite(const quorlink::rahmen::Anfrage& anfrage, std::vector<Sendung>& aus);
    bool Antwortet(const quorlink::rahmen::Anfrage& anfrage, int basisadresse);
    // The answer as a lying device sends it; false when it sends `kopf`
    // instead of a frame (a header that announces more than ever comes).
    bool Luegen(quorlink::rahmen::Antwort& a, QByteArray& kopf);
    void Sende(const quorlink::rahmen::Antwort& echt, std::vector<Sendung>& aus, int schlitz);

    Simulator& m_sim;
    Stoerungen m_st;
    std::mt19937_64 m_zufall;
    QByteArray m_eingang;
    std::vector<quorlink::rahmen::Antwort> m_antworten;
    std::map<int, int> m_anfragen;
    std::map<int, int> m_bloecke;
    std::map<int, bool> m_weg;
    // What lying devices remember: the previous answer's values per
    // function and address, and how many answers a function gave.
    std::map<std::pair<int, int>, quorlink::rahmen::Werte> m_vorige;
    std::map<int, int> m_wechsel;
};

} // namespace kovra::sim
