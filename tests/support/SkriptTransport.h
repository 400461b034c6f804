#pragma once

#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Transport.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kovra::test {

// A bus whose answers the test writes down per address and function. A
// request nobody wrote an answer for is answered with "not offered" (-38),
// echoing r like an instrument does; `schweigen` makes an address silent.
class SkriptTransport : public quorlink::Transport {
public:
    struct Antwort {
        int16_t rc = 0;
        int32_t r = 0;
        std::vector<double> b;
    };
    std::map<std::pair<int, int>, Antwort> antworten;
    std::map<int, bool> schweigen;
    std::vector<std::pair<int, int>> anfragen;      // (address, function) in order
    std::vector<quorlink::rahmen::Anfrage> verlauf; // the same requests in full
    // Answers computed from the request (logger blocks, say); nothing = the table.
    std::function<std::optional<Antwort>(const quorlink::rahmen::Anfrage&)> rechnen;

    void Setze(int adresse, int funktion, int16_t rc, int32_t r = 0, std::vector<double> b = {})
    {
        antworten[{adresse, funktion}] = Antwort{rc, r, std::move(b)};
    }

    int16_t Austausch(const quorlink::rahmen::Anfrage& a, quorlink::rahmen::Antwort& an) override
    {
        anfragen.emplace_back(a.adresse, a.funktion);
        verlauf.push_back(a);
        if (schweigen[a.adresse])
            return quorlink::R_KeineAntwort;
        an = {};
        an.adresse = a.adresse;
        an.funktion = a.funktion;
        an.param = a.param;
        if (rechnen) {
            if (const auto berechnet = rechnen(a)) {
                an.rueckgabe = berechnet->rc;
                an.r = uint32_t(berechnet->r);
                an.werte.zahlen = berechnet->b;
                return quorlink::R_Erfolg;
            }
        }
        const auto it = antworten.find({a.adresse, a.funktion});
        if (it == antworten.end()) {
            an.rueckgabe = quorlink::R_NichtAngeboten;
            an.r = a.r;
            return quorlink::R_Erfolg;
        }
        an.rueckgabe = it->second.rc;
        an.r = uint32_t(it->second.r);
        an.werte.zahlen = it->second.b;
        return quorlink::R_Erfolg;
    }
    int16_t Aufzaehlen(uint8_t, std::vector<quorlink::rahmen::Antwort>&) override { return 0; }
    void SetzeZusatzverzoegerung(int) override {}
};

// The line of a port the program opens itself (a simulated port's
// factory hands one out); the test keeps the script behind it.
class SkriptLeitung : public quorlink::Transport {
public:
    explicit SkriptLeitung(SkriptTransport& skript) : m_skript(skript) {}
    int16_t Austausch(const quorlink::rahmen::Anfrage& a, quorlink::rahmen::Antwort& an) override
    {
        return m_skript.Austausch(a, an);
    }
    int16_t Aufzaehlen(uint8_t leitung, std::vector<quorlink::rahmen::Antwort>& geraete) override
    {
        return m_skript.Aufzaehlen(leitung, geraete);
    }
    void SetzeZusatzverzoegerung(int ms) override { m_skript.SetzeZusatzverzoegerung(ms); }

private:
    SkriptTransport& m_skript;
};

} // namespace kovra::test
