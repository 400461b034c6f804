/*
 * Test helpers for the in-process simulator: fixed time points, a Bus that wraps a SimTransport,
 * and the kPruefbus scenario. A Bus parses its scenario with Jetzt() as the present and hooks the
 * simulator's clock to its own counter. The simulated clock therefore only moves when the test
 * calls Warte, and a test calls Warte before each Frage that should see time pass. Frage builds
 * one request, runs it through the transport and flattens the answer into an Ergebnis; R, Befehl
 * and Parameter are built on Frage.
 */
#pragma once

#include "bus/quorlink/Codes.h"
#include "common/Datum.h"
#include "sim/SimTransport.h"
#include "sim/Szenario.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kovra::sim::test {

// 2024-05-01 12:00:00, what "now" means in the test scenarios.
inline double Jetzt()
{
    // Converted by Datum::AusQDateTime, so it compares directly with every other date the
    // simulator and the scenario parser handle.
    return Datum::AusQDateTime(QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
}

// Any UTC instant in the same form, midnight by default; Tag(2024, 5, 1, 12) equals Jetzt().
inline double Tag(int jahr, int monat, int tag, int h = 0, int m = 0, int s = 0)
{
    return Datum::AusQDateTime(QDateTime(QDate(jahr, monat, tag), QTime(h, m, s), Qt::UTC));
}

// What came back: the transport's error, or the instrument's return code
// with r and the buffer.
struct Ergebnis {
    // On a transport failure this is the transport's code and the other fields stay empty;
    // otherwise it is the instrument's own return code.
    int16_t rc = 0;
    int32_t r = 0;
    std::vector<double> b;
    QByteArray bytes;
};

// A simulated bus whose time stands still until the test moves it.
struct Bus {
    // Seconds of simulated time since the Bus was built; only Warte advances it.
    double realSekunden = 0.0;
    std::unique_ptr<SimTransport> t;

    explicit Bus(const char* json)
    {
        QString fehler;
        // EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a constructor; a
        // failed parse leaves an empty Szenario, so the Bus still builds and only its requests
        // fail.
        const auto s = LeseSzenario(json, fehler, Jetzt());
        EXPECT_TRUE(s.has_value()) << fehler.toStdString();
        t = std::make_unique<SimTransport>(s.value_or(Szenario{}), Jetzt());
        // The time source reads this object's realSekunden, so the Bus must stay where it was
        // built for the clock to follow Warte.
        t->Sim().SetzeZeitquelle([this] { return realSekunden; });
    }

    void Warte(double sekunden) { realSekunden += sekunden; }

    Ergebnis Frage(int adresse, int16_t funktion, int32_t r = 0, std::vector<double> b = {}, uint8_t leitung = 8)
    {
        quorlink::rahmen::Anfrage a;
        a.adresse = uint16_t(adresse);
        a.funktion = funktion;
        a.r = uint32_t(r);
        a.leitung = leitung;
        a.werte.zahlen = std::move(b);
        quorlink::rahmen::Antwort an;
        // A nonzero rc here comes from the transport, and no answer fields are read.
        const int16_t rc = t->Austausch(a, an);
        if (rc != 0)
            return {rc, 0, {}, {}};
        // A block names its first record before its values; the tests look
        // at the values, so the name is checked here and taken off.
        if (funktion == quorlink::F_LoggerBlock && an.rueckgabe == 0) {
            // For a block request the caller must pass the first record's index as b[0]; at(0)
            // throws if b was left empty.
            EXPECT_FALSE(an.werte.zahlen.empty());
            if (!an.werte.zahlen.empty()) {
                EXPECT_EQ(an.werte.zahlen.front(), a.werte.zahlen.at(0)) << "the block names the record asked for";
                an.werte.zahlen.erase(an.werte.zahlen.begin());
            }
        }
        // Even a nonzero return code from the instrument carries its r and values along.
        return {an.rueckgabe, int32_t(an.r), an.werte.zahlen, an.werte.bytes};
    }

    // Shorthands for the usual requests.
    int32_t R(int adresse, int16_t funktion, int32_t r = 0, std::vector<double> b = {})
    {
        // When the request fails, the test is marked failed and the r of that answer is returned,
        // 0 if the transport failed.
        const Ergebnis e = Frage(adresse, funktion, r, std::move(b));
        EXPECT_EQ(e.rc, 0) << "function " << funktion << " at " << adresse;
        return e.r;
    }
    // The command goes in r, with one value of 0 beside it; only the return code is kept.
    int16_t Befehl(int adresse, int32_t befehl) { return Frage(adresse, quorlink::F_LoggerBefehl, befehl, {0}).rc; }
    int16_t Parameter(int adresse, int parameter, int32_t wert)
    {
        // The parameter number travels as the single value and the new setting in r.
        return Frage(adresse, quorlink::F_ParameterSchreiben, wert, {double(parameter)}).rc;
    }
};

// Four instruments and a foreign device with every feature the tests need.
inline const char* const kPruefbus = R"({
  "line": 8, "seed": 3,
  "devices": [
    {"name": "ph", "address": 1, "id": "0x33700001", "firmware": 15, "deviceCode": 209,
     "clock": "2024-05-01T12:00:00",
     "channels": [
       {"kind": 1, "unit": 1, "decimals": 2, "min": 0, "max": 14, "live": 7.0,
        "alarm": {"on": true, "min": 6.5, "max": 8.5, "delay": 5, "horn": false,
                  "limitRange": [2, 12], "delayRange": [0, 60]}},
       {"kind": 10, "unit": 14, "decimals": 1, "min": -5, "max": 80, "live": 21.34,
        "alarm": {"min": 0, "max": 40, "fixed": ["min"]}}],
     "logger": {"mode": "cyclic", "interval": 30, "intervalMin": 2, "intervalMax": 3600, "capacity": 300,
       "recordings": [{"interval": 60, "end": "2024-05-01T11:00:00",
                       "records": [[7.01, 20.5], [7.02, 20.6], [{"error": 2}, 20.7]]}]},
     "calibration": {"interval": 7, "intervalMax": 366, "extra": 16, "records": [
        {"time": "2024-04-02T08:15:30", "raw": [251, 2, 65436, 59200, 58900, 97]},
        {"time": "2024-04-20T17:00:05", "raw": [249, 1, 16000, 58800, 58300, 7]}]}},
    {"name": "cond", "address": 5, "id": "0x34400002", "clock": "2024-05-01T12:00:00",
     "channels": [
       {"kind": 3, "unit": 3, "decimals": 1, "min": 0, "max": 2000, "live": 1413.0},
       {"kind": 10, "unit": 14, "decimals": 1, "min": -5, "max": 80, "live": 20.0}],
     "logger": {"mode": "cyclic", "multi": true, "maxRecordings": 8, "interval": 60, "capacity": 1000,
       "intervalChoices": [10, 60, 300],
       "recordings": [
         {"count": 10, "interval": 60, "end": "2024-04-28T10:00:00"},
         {"count": 250, "interval": 300, "end": "2024-04-29T10:00:00", "channelData": [[3, 4, 3], [1, 14, 10]],
          "generators": [{"type": "ramp", "value": 1.0, "slope": 0.012, "from": "2024-04-28T00:00:00"}, null]},
         {"count": 5, "interval": 10, "end": "2024-04-30T10:00:00"}]}},
    {"name": "o2", "address": 10, "id": "0x35500003", "clock": "2024-05-01T12:00:00",
     "channels": [
       {"kind": 7, "unit": 8, "decimals": 2, "min": 0, "max": 20, "live": 8.25},
       {"kind": 10, "unit": 14, "decimals": 1, "min": 0, "max": 50, "live": 16.5}],
     "logger": {"mode": "manual", "capacity": 4,
       "lid": {"length": 8, "texts": ["Inlet", "Tank 1", "Outlet"]},
       "recordings": [{"records": [
          {"time": "2024-04-30T09:00:00", "values": [8.1, 15.0], "lid": 2},
          {"time": "2024-04-30T09:20:00", "values": [{"error": 2}, 15.5], "lid": 3}]}]}},
    {"name": "therm", "address": 20, "id": "0x40100004", "firmware": 12,
     "channels": [
       {"kind": 10, "unit": 14, "decimals": 1, "min": -50, "max": 250, "live": 22.44},
       {"kind": 10, "unit": 14, "decimals": 1, "min": -50, "max": 250, "error": 4},
       {"kind": 10, "unit": 14, "decimals": 1, "min": -50, "max": 250, "live": 19.0, "invalid": true}]},
    {"name": "foreign", "address": 30, "id": "0x12300005",
     "channels": [{"kind": 0, "unit": 0, "decimals": 0, "min": 0, "max": 100, "live": 3}]}
  ]
})";

} // namespace kovra::sim::test
