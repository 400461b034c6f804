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
// A logger block's values are written down alone: on the wire the answer
// names its first record before them, the one asked for unless
// `benannterErster` says otherwise.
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
    // The first record a block answer names (a lying instrument's); unset: the one asked for.
    std::function<double(const quorlink::rahmen::Anfrage&)> benannterErster;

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
        std::optional<Antwort> berechnet = rechnen ? rechnen(a) : std::nullopt;
        const auto it = antworten.find({a.adresse, a.funktion});
        if (!berechnet && it == antworten.end()) {
            an.rueckgabe = quorlink::R_NichtAngeboten;
            an.r = a.r;
            return quorlink::R_Erfolg;
        }
        const Antwort& skript = berechnet ? *berechnet : it->second;
        an.rueckgabe = skript.rc;
        an.r = uint32_t(skript.r);
        an.werte.zahlen = skript.b;
        if (a.funktion == quorlink::F_LoggerBlock && skript.rc >= 0 && !a.werte.zahlen.empty())
            an.werte.zahlen.insert(an.werte.zahlen.begin(),
                                   benannterErster ? benannterErster(a) : a.werte.zahlen.front());
        return quorlink::R_Erfolg;
    }
    int16_t Scannen(uint8_t, quorlink::Scanergebnis&) override { return 0; }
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
    int16_t Scannen(uint8_t leitung, quorlink::Scanergebnis& ergebnis) override
    {
        return m_skript.Scannen(leitung, ergebnis);
    }
    void SetzeZusatzverzoegerung(int ms) override { m_skript.SetzeZusatzverzoegerung(ms); }

private:
    SkriptTransport& m_skript;
};

} // namespace kovra::test
