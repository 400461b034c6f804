// Scenario files: a damaged one gives a clear error and an empty bus, never
// a crash; the demo bus holds what the demo needs.

#include "tests/sim/SimHilfe.h"

#include "sim/Demo.h"

#include <QTemporaryDir>

#include <string>

using namespace kovra;
using namespace kovra::quorlink;
using namespace kovra::sim;
using namespace kovra::sim::test;

// Each broken scenario must give an error containing the expected text, which usually carries a
// JSON path such as devices[0].channels[0]. The transport must then act as an empty bus: no answer
// at address 1, and 0 from enumeration.
TEST(Szenario, BrokenScenariosSayWhatIsWrong)
{
    // Builds a valid one-channel device. mehr is appended inside the device object and must start
    // with a comma.
    const auto Geraet = [](const std::string& mehr) {
        return R"({"devices": [{"address": 1, "id": 1, "channels": [{"kind": 1, "unit": 1}])" + mehr + "}]}";
    };
    const struct {
        std::string json;
        const char* meldung;
    } faelle[] = {
        {"", "not valid JSON"},
        {"{\"devices\": [\n  {\"address\": 1,,}\n]}", "line 2, column"},
        {"[1, 2]", "expected a JSON object"},
        {R"({"devices": 3})", "devices: expected an array"},
        {R"({"devcies": []})", "devcies: unknown key"},
        {R"({"line": 9, "devices": []})", "line: expected 8 or 10"},
        {R"({"devices": [{"id": 1, "channels": []}]})", "devices[0]: a device needs \"address\" and \"id\""},
        {Geraet(R"(, "adress": 3)"), "devices[0].adress: unknown key"},
        {R"({"devices": [{"address": 1, "id": 1, "channels": []}]})",
         "devices[0].channels: a device has 1 to 99 channels"},
        {R"({"devices": [{"address": 1, "id": "0x1FFFFFFFF", "channels": [{"kind": 1, "unit": 1}]}]})",
         "is not a 32-bit ID"},
        {R"({"devices": [{"address": 1, "id": 1, "channels": [{"kind": 1, "unit": 1, "decimals": 9}]}]})",
         "devices[0].channels[0].decimals: 9 is out of range 0..4"},
        {R"({"devices": [{"address": 1, "id": 1, "channels": [{"kind": 1, "unit": 1, "live": {"type": "zigzag"}}]}]})",
         "devices[0].channels[0].live.type: \"zigzag\" is none of constant, sine, ramp, walk"},
        {R"({"devices": [{"name": "a", "address": 1, "id": 1, "channels": [{"kind": 1, "unit": 1}, {"kind": 1, "unit": 1}]},
                         {"name": "b", "address": 2, "id": 2, "channels": [{"kind": 1, "unit": 1}]}]})",
         "the addresses of \"a\" (1..2) overlap those of \"b\""},
        {Geraet(R"(, "logger": {"recordings": [{"records": [[1, 2]]}]})"),
         "records[0]: expected 1 values, one per channel"},
        {Geraet(R"(, "logger": {"capacity": 5, "recordings": [{"count": 6}]})"),
         "hold 6 records, more than the capacity 5"},
        {Geraet(R"(, "logger": {"recordings": [{"count": 6}, {"count": 1}]})"),
         "more recordings than the logger keeps (1)"},
        {Geraet(R"(, "logger": {"mode": "manual", "recordings": [{"records": [[1]]}]})"),
         "a manual record needs its time"},
        {Geraet(R"(, "logger": {"recordings": [{"count": 1, "end": "yesterday"}]})"), "\"yesterday\" is not a time"},
        {Geraet(R"(, "logger": {"lid": {"length": 3, "texts": ["Tank 1"]}})"), "longer than the L-Id length 3"},
        {Geraet(R"(, "logger": {"mode": "manual", "multi": true})"), "a multi-recording logger records cyclically"},
        {Geraet(R"(, "calibration": {"records": [{"time": "now", "raw": [1, 2]}]})"), "expected the six raw items"},
        {R"({"faults": {"drop": 1.5}, "devices": []})", "faults.drop: 1.5 is out of range 0..1"},
        {R"({"faults": {"vanish": [{"address": 1}]}, "devices": []})", "needs \"afterRequests\" or \"afterBlocks\""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.json);
        // AusJson returns a transport even on error. The message is read through Fehler.
        const auto t = SimTransport::AusJson(QByteArray::fromStdString(f.json));
        EXPECT_FALSE(t->Fehler().isEmpty());
        EXPECT_TRUE(t->Fehler().contains(QString::fromUtf8(f.meldung))) << t->Fehler().toStdString();
        // A broken scenario is an empty bus.
        rahmen::Anfrage a;
        // Address 1 is where every sample device would sit, so no answer there shows that nothing
        // was loaded.
        a.adresse = 1;
        rahmen::Antwort an;
        EXPECT_EQ(t->Austausch(a, an), R_KeineAntwort);
        std::vector<rahmen::Antwort> geraete;
        EXPECT_EQ(t->Aufzaehlen(8, geraete), 0);
    }
}

// A missing file must report that it cannot be read. Every prefix of the demo file, cut in steps
// of 61 bytes and starting with the empty one, must fail.
TEST(Szenario, MissingAndDamagedFiles)
{
    QTemporaryDir dir;
    const auto fehlt = SimTransport::AusDatei(dir.filePath("fehlt.json"));
    EXPECT_TRUE(fehlt->Fehler().contains("cannot read scenario file")) << fehlt->Fehler().toStdString();

    // Every cut of the demo file fails cleanly.
    const QByteArray demo = DemoSzenario().trimmed();
    // At more than 1000 bytes the demo file yields more than 16 cuts.
    ASSERT_GT(demo.size(), 1000);
    for (qsizetype n = 0; n < demo.size(); n += 61) {
        const auto t = SimTransport::AusJson(demo.left(n));
        EXPECT_FALSE(t->Fehler().isEmpty()) << n;
    }
    // Bytes flipped here and there: no crash, whatever the verdict.
    for (qsizetype i = 0; i < demo.size(); i += 37) {
        QByteArray kaputt = demo;
        kaputt[i] = char(kaputt[i] ^ 0x21);
        const auto t = SimTransport::AusJson(kaputt);
        rahmen::Anfrage a;
        a.adresse = 1;
        rahmen::Antwort an;
        t->Austausch(a, an);
    }
}

// The demo bus enumerates 5 devices, 4 of whose IDs pass the listing rule. The pH, conductivity,
// oxygen and thermometer devices sit at 1, 11, 21 and 31.
TEST(Szenario, DemoBus)
{
    const auto t = SimTransport::Demo();
    ASSERT_TRUE(t->Fehler().isEmpty()) << t->Fehler().toStdString();
    std::vector<rahmen::Antwort> geraete;
    ASSERT_EQ(t->Aufzaehlen(8, geraete), 5);

    // The program lists an ID with bits 28 and 29, or 30, or 31 and 28.
    const auto Gelistet = [](uint32_t id) {
        // Each flag tests one bit of the 32-bit ID.
        const bool b28 = id & (1u << 28), b29 = id & (1u << 29), b30 = id & (1u << 30), b31 = id & (1u << 31);
        return (b28 && b29) || b30 || (b31 && b28);
    };
    int gelistet = 0;
    for (const rahmen::Antwort& a : geraete)
        gelistet += Gelistet(a.r) ? 1 : 0;
    EXPECT_EQ(gelistet, 4);

    Simulator& sim = t->Sim();
    const double s = sim.SimSekunden();
    SimGeraet* ph = sim.GeraetAn(1);
    SimGeraet* lf = sim.GeraetAn(11);
    SimGeraet* o2 = sim.GeraetAn(21);
    SimGeraet* thermo = sim.GeraetAn(31);
    ASSERT_TRUE(ph && lf && o2 && thermo);
    // The top 12 bits of the pH device's ID must be 0x337.
    EXPECT_EQ(ph->Id() >> 20, 0x337u);
    // The record count depends on the simulated time at creation, so it is checked within ±100 of
    // 5000.
    EXPECT_NEAR(double(ph->Datensaetze(s)), 5000, 100);
    EXPECT_EQ(lf->Aufzeichnungen(), 3);
    EXPECT_EQ(thermo->Aufzeichnungen(), 0);

    // Expects transport code 0 on every exchange. Device refusals, as at address 31, arrive in the
    // answer's rueckgabe and not as a transport error.
    const auto Frage = [&](int adresse, int16_t funktion, int32_t r = 0, std::vector<double> b = {}) {
        rahmen::Anfrage a;
        a.adresse = uint16_t(adresse);
        a.funktion = funktion;
        a.r = uint32_t(r);
        a.werte.zahlen = std::move(b);
        rahmen::Antwort an;
        EXPECT_EQ(t->Austausch(a, an), 0);
        return an;
    };
    // pH around 7, conductivity in µS/cm, oxygen in mg/l and %Sat.
    const double pH = Frage(1, F_Messwert).werte.zahlen.at(0);
    EXPECT_GT(pH, 6.0);
    EXPECT_LT(pH, 8.0);
    EXPECT_EQ(Frage(11, F_Einheit).r, uint32_t(U_uScm));
    EXPECT_EQ(Frage(21, F_Einheit).r, uint32_t(U_mgl));
    EXPECT_EQ(Frage(22, F_Einheit).r, uint32_t(U_ProzentSat));
    EXPECT_EQ(Frage(1, F_UhrLesen).rueckgabe, 0);
    EXPECT_EQ(Frage(31, F_UhrLesen).rueckgabe, R_NichtAngeboten);
    EXPECT_EQ(Frage(31, F_ParameterLesen, 0, {P_LoggerAn}).rueckgabe, R_NichtAngeboten);
    EXPECT_EQ(Frage(21, F_ParameterLesen, 0, {P_LoggerZyklisch}).r, 0u);
    EXPECT_GT(Frage(21, F_LIdAnzahl).r, 1u);

    // The manual oxygen logger holds some sensor error values.
    const uint32_t n = Frage(21, F_Datensaetze).r;
    ASSERT_GT(n, 10u);
    int fehlerwerte = 0;
    for (uint32_t i = 0; i < n; ++i)
        for (const double v : Frage(21, F_Datensatz, 6, {double(i)}).werte.zahlen)
            fehlerwerte += IstFehlerwert(v) ? 1 : 0;
    EXPECT_GE(fehlerwerte, 3);
}

// Times in days: "now-1d" starts the clock 1 day before jetzt. "now-90m" puts the last record 5400
// s earlier. Record 0 of 3 at 60 s lies 2 × 60 = 120 s before that.
TEST(Szenario, TimesRelativeToNow)
{
    QString fehler;
    const double jetzt = Tag(2024, 5, 1, 12);
    const auto s = LeseSzenario(R"({"devices": [{"address": 1, "id": 1, "clock": "now-1d",
        "channels": [{"kind": 1, "unit": 1}],
        "logger": {"recordings": [{"count": 3, "interval": 60, "end": "now-90m"}]}}]})",
                                fehler, jetzt);
    ASSERT_TRUE(s) << fehler.toStdString();
    const Geraetevorgabe& g = s->geraete.at(0);
    // uhrStart is optional and is dereferenced here, because the scenario gives a clock.
    EXPECT_NEAR(*g.uhrStart, jetzt - 1, 1e-9);
    const Aufzeichnung& a = g.logger->aufzeichnungen.at(0);
    EXPECT_NEAR(a.LetzteZeit(), jetzt - 90 * 60 / 86400.0, 1e-9);
    EXPECT_NEAR(a.Zeit(0), jetzt - (90 * 60 + 120) / 86400.0, 1e-9);
}
