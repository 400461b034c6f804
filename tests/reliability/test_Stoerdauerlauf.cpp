// Logger read-outs on a faulty simulated bus: every read-out ends either
// with all values exactly as a clean read gives them, or with the failure
// handled the way the read-out rules say (nothing read, or the complete
// blocks before the failing one), and the program keeps working.

#include "common/Fehlertext.h"
#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "instrument/Loggerauslesung.h"
#include "instrument/QDXGeraet.h"
#include "sim/SimTransport.h"
#include "sim/Szenario.h"
#include "support/Testfall.h"

#include <QElapsedTimer>

#include <iostream>
#include <map>

using namespace kovra;
using namespace kovra::quorlink;

namespace {

constexpr int kLogger = 1;   // 4 channels, 2,000 records
constexpr int kAnderes = 20; // a second instrument on the same bus
constexpr int32_t kDatensaetze = 2000;
constexpr int kKanaele = 4;
constexpr int32_t kBlock = 120;

// Fixed times and seeds, so every run draws the same faults.
constexpr const char* kBus = R"({
  "line": 8, "seed": 20240501,
  "devices": [
    {"address": 1, "id": "0x33712345", "firmware": 15, "clock": "2024-05-01T12:00:00",
     "channels": [
       {"kind": 1, "unit": 1, "decimals": 2, "min": 0, "max": 14,
        "live": {"type": "walk", "value": 7.0, "amplitude": 0.8, "step": 900, "noise": 0.05}},
       {"kind": 2, "unit": 2, "decimals": 1, "min": -500, "max": 500,
        "live": {"type": "sine", "value": 10, "amplitude": 120, "period": 43200}},
       {"kind": 10, "unit": 14, "decimals": 1, "min": -5, "max": 80,
        "live": {"type": "ramp", "value": 15, "slope": 0.3, "period": 86400}},
       {"kind": 7, "unit": 8, "decimals": 2, "min": 0, "max": 20,
        "live": {"type": "walk", "value": 8.0, "amplitude": 2, "step": 600, "noise": 0.02}}],
     "logger": {"mode": "cyclic", "interval": 60, "capacity": 10000,
       "recordings": [{"count": 2000, "interval": 60, "end": "2024-05-01T11:00:00",
                       "errors": [{"channel": 2, "every": 333, "code": 2}]}]}},
    {"address": 20, "id": "0x35500042", "firmware": 15, "clock": "2024-05-01T12:00:00",
     "channels": [
       {"kind": 7, "unit": 8, "decimals": 2, "min": 0, "max": 20, "live": 8.25},
       {"kind": 10, "unit": 14, "decimals": 1, "min": 0, "max": 50, "live": 16.5}],
     "logger": {"mode": "cyclic", "interval": 10, "capacity": 1000,
       "recordings": [{"count": 150, "interval": 10, "end": "2024-05-01T10:00:00"}]}}
  ]
})";

sim::Stoerungen Keine()
{
    return {};
}

// Whether `daten` holds the first `m` records of `ref`, value for value.
testing::AssertionResult GleicherAnfang(const Messdaten& daten, const Messdaten& ref, int32_t m)
{
    if (daten.Datensaetze() != m || daten.DatenKanalzahl() != ref.DatenKanalzahl())
        return testing::AssertionFailure() << daten.Datensaetze() << " records on " << daten.DatenKanalzahl()
                                           << " channels, expected " << m << " on " << ref.DatenKanalzahl();
    for (int32_t i = 1; i <= m; ++i) {
        if (daten.Daten_T(i) != ref.Daten_T(i))
            return testing::AssertionFailure() << "time of record " << i;
        for (int k = 1; k <= ref.DatenKanalzahl(); ++k)
            if (daten.Daten_Y(k, i) != ref.Daten_Y(k, i))
                return testing::AssertionFailure() << "record " << i << " channel " << k << ": " << daten.Daten_Y(k, i)
                                                   << " instead of " << ref.Daten_Y(k, i);
    }
    if (daten.LoggerdatenStart != ref.LoggerdatenStart || daten.DatenZykluszeit != ref.DatenZykluszeit)
        return testing::AssertionFailure() << "start or interval";
    return testing::AssertionSuccess();
}

class Stoerdauerlauf : public test::Testfall {
protected:
    void SetUp() override
    {
        Testfall::SetUp();
        ProgrammtexteBilden();
        auto t = sim::SimTransport::AusJson(kBus);
        ASSERT_TRUE(t->Fehler().isEmpty()) << qPrintable(t->Fehler());
        bus = t.get();
        OeffneMitTransport(std::move(t), 8);
    }
    void TearDown() override { QLCloseCom(); }

    // One read-out of a freshly loaded instrument, faults only while reading.
    Loggerauslesung::Ergebnis Auslesen(int adresse, Messdaten& daten, const sim::Stoerungen& stoerungen,
                                       bool datenVorhanden)
    {
        bus->Server().Fehlerbild() = Keine();
        QDXGeraet geraet;
        geraet.Basisadresse = int16_t(adresse);
        EXPECT_TRUE(geraet.Laden()) << adresse;
        Loggerauslesung auslesung(geraet, daten);
        bus->Server().Fehlerbild() = stoerungen;
        int16_t nr = -1;
        const auto ergebnis = auslesung.LeseLoggerspeicher(nr, datenVorhanden);
        bus->Server().Fehlerbild() = Keine();
        return ergebnis;
    }

    void Dauerlauf(bool streng);
    void Dauerlauf(bool streng, double verwerfen, double verfaelschen, int mindestensExakt, int mindestensGekuerzt);

    sim::SimTransport* bus = nullptr;
};

} // namespace

// Whether the values of every record delivered are those of the clean read
// at the same record number (times and record count aside).
testing::AssertionResult GleicheWerte(const Messdaten& daten, const Messdaten& ref)
{
    if (daten.DatenKanalzahl() != ref.DatenKanalzahl() || daten.Datensaetze() > ref.Datensaetze())
        return testing::AssertionFailure()
               << daten.Datensaetze() << " records on " << daten.DatenKanalzahl() << " channels";
    for (int32_t i = 1; i <= daten.Datensaetze(); ++i)
        for (int k = 1; k <= ref.DatenKanalzahl(); ++k)
            if (daten.Daten_Y(k, i) != ref.Daten_Y(k, i))
                return testing::AssertionFailure() << "record " << i << " channel " << k;
    return testing::AssertionSuccess();
}

// 50 read-outs per fault setting. `streng`: also the record count and the
// time stamps must be right (or the failure told).
void Stoerdauerlauf::Dauerlauf(bool streng)
{
    struct Fall {
        double verwerfen, verfaelschen;
        int mindestensExakt;    // read-outs that must come through whole
        int mindestensGekuerzt; // ... and cut at a block
    };
    // Most read-outs come through the four tries; the rest end with a message
    // (a lost state request ends a read-out before its blocks: cuts at a
    // block are covered by the vanishing instrument below).
    for (const Fall f : {Fall{0.05, 0.01, 20, 0}, Fall{0.30, 0.05, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "drop " << f.verwerfen << ", garble " << f.verfaelschen);
        Dauerlauf(streng, f.verwerfen, f.verfaelschen, f.mindestensExakt, f.mindestensGekuerzt);
    }
}

void Stoerdauerlauf::Dauerlauf(bool streng, double verwerfen, double verfaelschen, int mindestensExakt,
                               int mindestensGekuerzt)
{
    d.dialoge.boxen.clear(); // what an earlier fault setting reported
    Messdaten referenz;
    ASSERT_EQ(Auslesen(kLogger, referenz, Keine(), false), Loggerauslesung::Ergebnis::Gelesen);
    ASSERT_EQ(referenz.Datensaetze(), kDatensaetze);
    ASSERT_EQ(referenz.DatenKanalzahl(), kKanaele);
    ASSERT_TRUE(d.dialoge.boxen.isEmpty());

    sim::Stoerungen stoerungen;
    stoerungen.verwerfen = verwerfen;
    stoerungen.verfaelschen = verfaelschen;

    std::map<std::string, int> ausgaenge;
    Messdaten daten;
    bool vorhanden = false;
    QElapsedTimer uhr;
    uhr.start();
    for (int lauf = 1; lauf <= 50; ++lauf) {
        SCOPED_TRACE(testing::Message() << "read-out " << lauf);
        const Messdaten vorher = daten;
        d.dialoge.boxen.clear();
        const auto ergebnis = Auslesen(kLogger, daten, stoerungen, vorhanden);
        const bool meldung = !d.dialoge.boxen.isEmpty();
        switch (ergebnis) {
        case Loggerauslesung::Ergebnis::Gelesen: {
            vorhanden = true;
            const bool ganz = daten.Datensaetze() == kDatensaetze;
            const bool exakt = GleicherAnfang(daten, referenz, std::min(daten.Datensaetze(), kDatensaetze));
            const bool anBlockgrenze = daten.Datensaetze() % kBlock == 0;
            if (ganz && exakt)
                ++ausgaenge["complete and exact"];
            else if (exakt && anBlockgrenze)
                ++ausgaenge[meldung ? "cut at a block, with message" : "cut at a block, silent"];
            else
                ++ausgaenge[ganz ? "all records, wrong times" : "wrong record count"];
            EXPECT_TRUE(GleicheWerte(daten, referenz));
            if (streng) {
                EXPECT_TRUE(exakt)
                    << GleicherAnfang(daten, referenz, std::min(daten.Datensaetze(), kDatensaetze)).message();
                EXPECT_TRUE(ganz || anBlockgrenze) << daten.Datensaetze() << " records";
            }
            break;
        }
        case Loggerauslesung::Ergebnis::Geleert:
            ++ausgaenge[meldung ? "emptied, with message" : "emptied, silent"];
            EXPECT_TRUE(daten.Leer());
            EXPECT_TRUE(meldung) << "a failed read-out says so";
            vorhanden = false;
            break;
        case Loggerauslesung::Ergebnis::Unveraendert:
            ++ausgaenge[meldung ? "not read, with message" : "not read, silent"];
            EXPECT_TRUE(GleicherAnfang(daten, vorher, vorher.Datensaetze())) << "the data set stays as it was";
            break;
        }
    }
    std::cout << "[ soak     ] drop " << verwerfen << " garble " << verfaelschen << ": 50 read-outs in "
              << uhr.elapsed() << " ms:";
    for (const auto& [ausgang, zahl] : ausgaenge)
        std::cout << " " << ausgang << " " << zahl << ";";
    std::cout << std::endl;
    EXPECT_GE(ausgaenge["complete and exact"], mindestensExakt) << "read-outs that get through the retries";
    EXPECT_GE(ausgaenge["cut at a block, silent"] + ausgaenge["cut at a block, with message"], mindestensGekuerzt);
}

TEST_F(Stoerdauerlauf, FiftyReadOutsWithDroppedAndGarbledAnswers)
{
    Dauerlauf(false);
}

// A record count, interval or last time lost while the logger state is read
// must never lead to a read-out with stale values.
TEST_F(Stoerdauerlauf, FiftyReadOutsKeepRecordCountAndTimes)
{
    Dauerlauf(true);
}

// The instrument falls silent after a number of logger blocks (4 channels a
// block of records: 4 block requests per 120 records).
TEST_F(Stoerdauerlauf, InstrumentVanishingDuringAReadOut)
{
    Messdaten referenz;
    ASSERT_EQ(Auslesen(kLogger, referenz, Keine(), false), Loggerauslesung::Ergebnis::Gelesen);

    struct Fall {
        int nachBloecken;
        Loggerauslesung::Ergebnis ergebnis;
        int32_t datensaetze;
        bool meldung;
    };
    const Fall faelle[] = {
        {0, Loggerauslesung::Ergebnis::Geleert, 0, true},
        {3, Loggerauslesung::Ergebnis::Geleert, 0, true},    // channel 4 of block 1
        {4, Loggerauslesung::Ergebnis::Gelesen, 120, false}, // channel 1 of block 2
        {10, Loggerauslesung::Ergebnis::Gelesen, 240, false},
        {67, Loggerauslesung::Ergebnis::Gelesen, 1920, false}, // the last channel of the last block
        {68, Loggerauslesung::Ergebnis::Gelesen, kDatensaetze, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.nachBloecken);
        // A fresh bus each time: a vanished device never comes back.
        TearDown();
        SetUp();
        sim::Stoerungen verschwinden;
        verschwinden.verschwinden.push_back({kLogger, -1, f.nachBloecken});
        Messdaten daten;
        daten.Kommentar = QStringLiteral("kept");
        d.dialoge.boxen.clear();
        EXPECT_EQ(Auslesen(kLogger, daten, verschwinden, false), f.ergebnis);
        EXPECT_EQ(daten.Datensaetze(), f.datensaetze);
        EXPECT_EQ(!d.dialoge.boxen.isEmpty(), f.meldung);
        if (f.meldung) {
            EXPECT_EQ(d.dialoge.boxen.last().text, FehlerText(R_KeineAntwort));
        }
        EXPECT_EQ(daten.Kommentar, QStringLiteral("kept"));
        if (f.datensaetze > 0) {
            EXPECT_TRUE(GleicherAnfang(daten, referenz, f.datensaetze));
        }

        // The vanished instrument stays gone. Asked again, it fails
        // with a message and leaves the data set alone.
        if (f.nachBloecken < 68) {
            bus->Server().Fehlerbild() = verschwinden;
            QDXGeraet weg;
            weg.Basisadresse = kLogger;
            EXPECT_FALSE(weg.Laden());
            Austauschblock block;
            EXPECT_EQ(QLTransmit(kLogger, F_ID, block), R_KeineAntwort);
        }

        // The other instrument on the bus reads as before.
        Messdaten andere;
        d.dialoge.boxen.clear();
        bus->Server().Fehlerbild() = verschwinden;
        QDXGeraet geraet;
        geraet.Basisadresse = kAnderes;
        ASSERT_TRUE(geraet.Laden());
        Loggerauslesung auslesung(geraet, andere);
        int16_t nr = -1;
        EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
        EXPECT_EQ(andere.Datensaetze(), 150);
        EXPECT_EQ(andere.DatenKanalzahl(), 2);
        EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    }
}

// Ten minutes of the 800 ms poll over every instrument of the demo bus with
// one answer in fifty lost: the poll rides through single misses, so no
// instrument is taken for lost.
class Pollausdauer : public test::Testfall {};

TEST_F(Pollausdauer, TenMinutesOfPollingOnALossyLineLoseNoInstrument)
{
    ProgrammtexteBilden();
    auto t = sim::SimTransport::Demo();
    sim::SimTransport& bus = *t;
    OeffneMitTransport(std::move(t), 8);
    std::vector<rahmen::Antwort> gefunden;
    ASSERT_GT(bus.Aufzaehlen(8, gefunden), 0);
    std::vector<std::unique_ptr<QDXGeraet>> geraete;
    for (const rahmen::Antwort& a : gefunden) {
        auto g = std::make_unique<QDXGeraet>();
        g->Basisadresse = int16_t(a.adresse);
        ASSERT_TRUE(g->Laden()) << a.adresse;
        geraete.push_back(std::move(g));
    }
    sim::Stoerungen verlustreich;
    verlustreich.verwerfen = 0.02;
    bus.Server().Fehlerbild() = verlustreich;
    constexpr int kAbfragen = 10 * 60 * 1000 / 800;
    for (int i = 0; i < kAbfragen; ++i) {
        for (const auto& g : geraete)
            ASSERT_TRUE(g->LeseEchtzeit()) << "address " << g->Basisadresse << " lost at poll " << i;
    }
    QLCloseCom();
}
