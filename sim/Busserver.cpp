/*
 * Implements Busserver. Empfange collects arriving bytes and cuts whole request frames from them.
 * Bearbeite asks Antwortet whether the addressed device still answers; Antwortet counts requests
 * and blocks per base address against the vanish faults. The Simulator fills the answers, and
 * Sende passes each one through Luegen and then the random drop, wrong-address, bit-flip and
 * truncation faults before queuing a Sendung. The input buffer, the counters, the vanished devices
 * and what lying devices remember all carry over from call to call.
 */
#include "sim/Busserver.h"

#include "bus/quorlink/Codes.h"

#include <limits>

namespace kovra::sim {

using namespace quorlink;

Busserver::Busserver(Simulator& simulator, Stoerungen stoerungen, uint64_t saat)
    : m_sim(simulator), m_st(std::move(stoerungen)), m_zufall(saat)
{
}

void Busserver::Ruhe()
{
    m_eingang.clear();
}

void Busserver::Empfange(QByteArrayView bytes, std::vector<Sendung>& aus)
{
    m_eingang.append(bytes.data(), bytes.size());
    qsizetype pos = 0;
    rahmen::Anfrage anfrage;
    while (pos < m_eingang.size()) {
        qsizetype laenge = 0;
        // Decodes from pos on. BrauchtMehr keeps the rest of the buffer for the next call.
        const auto lage = rahmen::Dekodieren(QByteArrayView(m_eingang).sliced(pos), anfrage, laenge);
        if (lage == rahmen::Lage::BrauchtMehr)
            break;
        if (lage == rahmen::Lage::Vollstaendig) {
            pos += laenge;
            Bearbeite(anfrage, aus);
            continue;
        }
        // Not a frame here: look for the next start byte.
        const qsizetype naechster = m_eingang.indexOf(char(rahmen::kAnfrageStart), pos + 1);
        pos = naechster < 0 ? m_eingang.size() : naechster;
    }
    // Only the consumed bytes are removed, so a partial frame waits for the next Empfange or for
    // Ruhe.
    m_eingang.remove(0, pos);
}

bool Busserver::Antwortet(const rahmen::Anfrage& anfrage, int basis)
{
    // A device once gone stays silent.
    if (m_weg.count(basis))
        return false;
    for (const Verschwinden& v : m_st.verschwinden) {
        if (v.adresse != basis)
            continue;
        const bool block = anfrage.funktion == F_LoggerBlock || anfrage.funktion == F_Datensatz;
        // The limits are compared before this request is counted. With nachAnfragen 3, three
        // requests are answered and the fourth is the first dropped; a negative limit is off.
        if ((v.nachAnfragen >= 0 && m_anfragen[basis] >= v.nachAnfragen)
            || (block && v.nachBloecken >= 0 && m_bloecke[basis] >= v.nachBloecken)) {
            m_weg[basis] = true;
            return false;
        }
    }
    ++m_anfragen[basis];
    if (anfrage.funktion == F_LoggerBlock || anfrage.funktion == F_Datensatz)
        ++m_bloecke[basis];
    return true;
}

void Busserver::Bearbeite(const rahmen::Anfrage& anfrage, std::vector<Sendung>& aus)
{
    m_antworten.clear();
    // Address 0 with the enumerate function is the scan. No single device is checked; answers from
    // vanished devices are filtered out below instead.
    const bool aufzaehlen = anfrage.adresse == 0 && anfrage.funktion == rahmen::kFunktionAufzaehlen;
    if (!aufzaehlen) {
        const SimGeraet* g = m_sim.GeraetAn(anfrage.adresse);
        // An address with no device still goes to the simulator.
        if (g && !Antwortet(anfrage, g->Basisadresse()))
            return;
    }
    m_sim.Beantworte(anfrage, m_antworten);
    for (const rahmen::Antwort& a : m_antworten) {
        if (aufzaehlen && m_weg.count(a.adresse))
            continue;
        // A scan answer goes in slot address minus anfrage.r: with r 1, the device at 5 answers in
        // slot 4. Other answers get no slot (-1).
        Sende(a, aus, aufzaehlen ? int(a.adresse - anfrage.r) : -1);
    }
}

bool Busserver::Luegen(rahmen::Antwort& a, QByteArray& kopf)
{
    const rahmen::Antwort echt = a;
    // Every lie whose function matches is applied in the configured order, so several can stack on
    // one answer.
    for (const Luege& l : m_st.luegen) {
        if (l.funktion != a.funktion)
            continue;
        switch (l.art) {
        case Luege::R: a.r = uint32_t(int64_t(l.wert)); break;
        case Luege::B0:
            a.werte.alsBytes = false;
            if (a.werte.zahlen.empty())
                a.werte.zahlen.resize(1);
            a.werte.zahlen[0] = l.wert;
            break;
        case Luege::OhneWerte: a.werte = {}; break;
        case Luege::KeineZahl:
            for (double& v : a.werte.zahlen)
                v = std::numeric_limits<double>::quiet_NaN();
            break;
        case Luege::Kopf4096: {
            rahmen::Antwort gross = a;
            gross.werte = {};
            gross.werte.zahlen.assign(rahmen::kMaxWerte, 0.5);
            // Only the header of a frame with kMaxWerte values is sent, announcing data that never
            // follows.
            kopf = rahmen::Kodieren(gross).left(rahmen::kAntwortKopf);
            return false;
        }
        case Luege::Vorige: {
            // The values of the previous answer at this address (the block
            // before, of the same channel), sent again with this answer's
            // count and request number.
            const std::pair<int, int> schluessel{a.funktion, a.adresse};
            const auto it = m_vorige.find(schluessel);
            // The remembered values replace these only when the counts match. The true values are
            // stored either way, for the next answer.
            if (it != m_vorige.end() && it->second.zahlen.size() == a.werte.zahlen.size())
                a.werte = it->second;
            m_vorige[schluessel] = echt.werte;
            break;
        }
        case Luege::Wechselnd:
            // Every second answer of the function (the 2nd, 4th, …) gets the false r. The counter
            // is kept per function, across addresses.
            if (m_wechsel[a.funktion]++ % 2 == 1)
                a.r = uint32_t(int64_t(l.wert));
            break;
        }
    }
    return true;
}

void Busserver::Sende(const rahmen::Antwort& echt, std::vector<Sendung>& aus, int schlitz)
{
    rahmen::Antwort antwort = echt;
    QByteArray kopf;
    if (!Luegen(antwort, kopf)) {
        // A header sent alone skips the random faults but keeps the delay and the slot.
        aus.push_back(Sendung{kopf, m_st.langsamMs, schlitz});
        return;
    }

    // Always the same draws per frame, so one fault setting does not shift
    // the random sequence of the others.
    std::uniform_real_distribution<double> gleich(0.0, 1.0);
    const double verwerfen = gleich(m_zufall);
    const double fremd = gleich(m_zufall);
    const double verfaelschen = gleich(m_zufall);
    const double kuerzen = gleich(m_zufall);
    const uint64_t wahl = m_zufall();
    const uint64_t wahl2 = m_zufall();

    if (verwerfen < m_st.verwerfen)
        return;
    Sendung s;
    if (fremd < m_st.fremdadresse) {
        rahmen::Antwort andere = antwort;
        // The wrong address lies 1 to 7 above the true one, since wahl % 7 is 0 to 6.
        andere.adresse = uint16_t(antwort.adresse + 1 + wahl % 7);
        s.bytes = rahmen::Kodieren(andere);
    } else {
        s.bytes = rahmen::Kodieren(antwort);
    }
    if (verfaelschen < m_st.verfaelschen) {
        // The mask is 1 to 255, never 0, so the flip always changes a bit. The position is 0 to
        // size-1.
        const uint8_t maske = uint8_t(1 + wahl2 % 255);
        qsizetype i = qsizetype(wahl % uint64_t(s.bytes.size()));
        s.bytes[i] = char(uint8_t(s.bytes[i]) ^ maske);
        // A flip that makes the frame claim more bytes would read as cut
        // short; garbling is meant to break the checksum, so hit that instead.
        rahmen::Antwort probe;
        qsizetype laenge = 0;
        if (rahmen::Dekodieren(s.bytes, probe, laenge) == rahmen::Lage::BrauchtMehr) {
            s.bytes[i] = char(uint8_t(s.bytes[i]) ^ maske);
            // The first flip is undone, and one of the last two bytes (chosen by wahl % 2) is
            // flipped instead.
            i = s.bytes.size() - 1 - qsizetype(wahl % 2);
            s.bytes[i] = char(uint8_t(s.bytes[i]) ^ maske);
        }
    }
    if (kuerzen < m_st.kuerzen && s.bytes.size() > 1)
        s.bytes.truncate(1 + qsizetype(wahl2 % uint64_t(s.bytes.size() - 1)));
    s.verzoegerungMs = m_st.langsamMs;
    s.schlitz = schlitz;
    aus.push_back(std::move(s));
}

} // namespace kovra::sim
