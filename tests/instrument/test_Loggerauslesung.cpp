#include "common/Fehlertext.h"
#include "instrument/Loggerauslesung.h"
#include "state/Programmzustand.h"

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Hilfsfunktionen.h"
#include "instrument/QDXGeraet.h"
#include "print/Druckbericht.h"
#include "sim/SimTransport.h"
#include "sim/Szenario.h"
#include "support/SkriptGeraet.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <algorithm>
#include <cmath>

using namespace kovra;
using namespace kovra::quorlink;
using test::SkriptTransport;

namespace {

constexpr int kBasis = 1;
constexpr double kStart = 45000.0;

// A scripted instrument with a cyclic single-recording logger of N records
// on `kanaele` channels; record R of channel c holds c * 1000 + R.
class Auslesung : public test::SkriptGeraetTest {
protected:
    Auslesung() : SkriptGeraetTest(kBasis) {}

    void ZyklischerLogger(int kanaele, int32_t n)
    {
        bus->Setze(kBasis, F_Kanalzahl, 0, kanaele);
        bus->Setze(kBasis, F_Firmware, 0, 0, {15});
        for (int c = 0; c < kanaele; ++c) {
            bus->Setze(kBasis + c, F_Nachkommastellen, 0, 1);
            bus->Setze(kBasis + c, F_Einheit, 0, U_GradC);
            bus->Setze(kBasis + c, F_Messart, 0, MA_Temperatur);
        }
        bus->Setze(kBasis, F_ParameterLesen, 0, 1);
        bus->Setze(kBasis, F_Speichergroesse, 0, 100000);
        bus->Setze(kBasis, F_ZyklusLesen, 0, 60);
        bus->Setze(kBasis, F_LoggerZustand, 0, 7);
        bus->Setze(kBasis, F_Datensaetze, 0, n);
        bus->Setze(kBasis, F_LetzterDatensatz, 0, 0, {kStart + (n - 1) * 60 / 86400.0});
        bus->Setze(kBasis, F_UhrLesen, 0, 0, {kStart + 1});
        bus->rechnen = [this, n](const rahmen::Anfrage& a) -> std::optional<SkriptTransport::Antwort> {
            if (a.funktion != F_LoggerBlock)
                return std::nullopt;
            ++bloecke;
            if (fehlerAbBlock > 0 && bloecke >= fehlerAbBlock)
                return SkriptTransport::Antwort{R_KeineAntwort, 0, {}};
            const int erster = int(a.werte.zahlen.at(0));
            const int anzahl = falscheAnzahl ? int(a.r) - 1 : int(a.r);
            std::vector<double> b;
            for (int i = 0; i < anzahl && erster + i < n; ++i)
                b.push_back((a.adresse - kBasis + 1) * 1000 + erster + i + 1);
            return SkriptTransport::Antwort{0, anzahl, b};
        };
        ASSERT_TRUE(geraet.Laden());
    }

    int Blockanfragen(int adresse) const
    {
        return int(std::count(bus->anfragen.begin(), bus->anfragen.end(), std::pair{adresse, int(F_LoggerBlock)}));
    }

    Messdaten daten;
    Loggerauslesung auslesung{geraet, daten};
    int bloecke = 0;
    int fehlerAbBlock = 0;
    bool falscheAnzahl = false;
};

} // namespace

TEST_F(Auslesung, BlocksOf120)
{
    struct Fall {
        int32_t n;
        int bloecke;
    };
    for (const Fall f : {Fall{120, 1}, Fall{240, 2}, Fall{241, 3}}) {
        ZyklischerLogger(2, f.n);
        bus->anfragen.clear();
        int16_t nr = -1;
        ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen) << f.n;
        EXPECT_EQ(Blockanfragen(kBasis), f.bloecke) << f.n;
        EXPECT_EQ(Blockanfragen(kBasis + 1), f.bloecke) << f.n;
        ASSERT_EQ(daten.Datensaetze(), f.n);
        EXPECT_EQ(daten.DatenKanalzahl(), 2);
        EXPECT_EQ(daten.Daten_Y(1, 1), 1001);
        EXPECT_EQ(daten.Daten_Y(2, f.n), 2000 + f.n);
        EXPECT_DOUBLE_EQ(daten.Daten_T(1), kStart);
        EXPECT_NEAR(daten.Daten_T(f.n), kStart + (f.n - 1) * 60 / 86400.0, 1e-9);
        EXPECT_EQ(daten.DatenMessart[0], QStringLiteral("1: ") + GetMeasurement(MA_Temperatur + Zustand().DLLSprache));
        EXPECT_EQ(daten.DezimalFormat[0], QStringLiteral("0"));
    }
}

TEST_F(Auslesung, ProgressCountsChannelStepsOfAllBlocks)
{
    ZyklischerLogger(3, 5 * 120);
    d.dialoge.fortschrittWerte.clear();
    int16_t nr = -1;
    auslesung.LeseLoggerspeicher(nr, false);
    ASSERT_GE(d.dialoge.fortschrittWerte.size(), 3);
    EXPECT_EQ(d.dialoge.fortschrittWerte[2], 13) << "after channel 2 of block 1: 2 / 15";
    EXPECT_EQ(d.dialoge.fortschrittWerte.last(), 100);
}

TEST_F(Auslesung, CancelKeepsCompleteBlocks)
{
    ZyklischerLogger(2, 600);
    d.dialoge.abbrechenNachAbfragen = 5; // polls after every channel step: cancel in block 3
    int16_t nr = -1;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(daten.Datensaetze(), 240);
    EXPECT_NEAR(daten.LoggerdatenStopp, kStart + 239 * 60 / 86400.0, 1e-9);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    EXPECT_EQ(auslesung.Unvollstaendig(), LadeText(995).arg(240).arg(600));

    d.dialoge.abbrechenNachAbfragen = 0; // cancel in block 1
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Geleert);
    EXPECT_TRUE(daten.Leer());
    EXPECT_TRUE(d.dialoge.boxen.isEmpty()) << "emptied silently";

    // A caller that still believes in its old set gets captions all the same.
    d.dialoge.abbrechenNachAbfragen = -1;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(daten.DatenMessart.value(1),
              QStringLiteral("2: ") + GetMeasurement(MA_Temperatur + Zustand().DLLSprache));
    EXPECT_EQ(daten.DatenEinheit.value(1), GetUnit(U_GradC + Zustand().DLLSprache));
}

TEST_F(Auslesung, FailedBlocks)
{
    ZyklischerLogger(1, 480);
    fehlerAbBlock = 1;
    int16_t nr = -1;
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Geleert);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].titel, geraet.Titel + QStringLiteral(": ") + LadeText(21)) << "names the instrument";
    EXPECT_EQ(d.dialoge.boxen[0].text, FehlerText(R_KeineAntwort));
    EXPECT_EQ(auslesung.Unvollstaendig(), QString()) << "nothing read, nothing to complete";

    bloecke = 0;
    fehlerAbBlock = 2; // block 2 fails in all four attempts
    d.dialoge.boxen.clear();
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(daten.Datensaetze(), 120);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    EXPECT_EQ(auslesung.Unvollstaendig(), LadeText(995).arg(120).arg(480));

    fehlerAbBlock = 0;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(auslesung.Unvollstaendig(), QString()) << "a whole read-out";
}

TEST_F(Auslesung, WrongCountIsAskedFourTimesAndNeverTaken)
{
    ZyklischerLogger(1, 120);
    falscheAnzahl = true;
    bus->anfragen.clear();
    int16_t nr = -1;
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Geleert);
    EXPECT_EQ(Blockanfragen(kBasis), 4);
}

TEST_F(Auslesung, RecordingLoggerIsStoppedOnlyWhenTheUserAgrees)
{
    ZyklischerLogger(1, 120);
    bus->Setze(kBasis, F_LoggerZustand, 0, 1);
    d.dialoge.antworten = {Antwort::Nein};
    int16_t nr = -1;
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Unveraendert);
    EXPECT_EQ(d.dialoge.boxen.last().text, LadeText(720));
    EXPECT_EQ(std::count(bus->anfragen.begin(), bus->anfragen.end(), std::pair{kBasis, int(F_LoggerBefehl)}), 0);
}

TEST(LIdTexte, NumbersWithoutTextReadAsNumbers)
{
    Messdaten d;
    d.LoggerLIDZahl = 3;
    d.LIDTexte = {QStringLiteral("Inlet   "), QStringLiteral("        "), QStringLiteral("Tank 1  ")};
    EXPECT_EQ(d.ZusLoggerKanal1Text(1), QStringLiteral("Inlet   "));
    EXPECT_EQ(d.ZusLoggerKanal1Text(2), QStringLiteral("2")) << "blank text";
    EXPECT_EQ(d.ZusLoggerKanal1Text(0), QStringLiteral("0"));
    EXPECT_EQ(d.ZusLoggerKanal1Text(4), QStringLiteral("4"));
}

// Blocks from 2 MB on come from the system in large pages, and sizing leaves
// them unset: Anlegen still gives zeros, also where a data set was before,
// and a shortened data set keeps its values.
TEST(Messdatenbloecke, AnlegenGivesZerosAndKuerzenKeepsValues)
{
    for (const int32_t N : {3, 300000}) {
        Messdaten d;
        d.Anlegen(4, N);
        for (int k = 1; k <= 4; ++k)
            std::fill_n(d.Kanal(k), N, 1.5 * k);
        d.Kuerzen(N - 1);
        EXPECT_EQ(d.Daten_Y(4, N - 1), 6.0);
        EXPECT_EQ(d.Daten_Y(1, 1), 1.5);
        d.Anlegen(4, N);
        for (int k = 1; k <= 4; ++k)
            EXPECT_TRUE(std::all_of(d.Kanal(k), d.Kanal(k) + N, [](double w) { return w == 0; })) << k;
        EXPECT_TRUE(std::all_of(d.Zeiten().begin(), d.Zeiten().end(), [](double t) { return t == 0; }));
        const Messdaten kopie = d;
        EXPECT_EQ(kopie.Daten_Y(3, N), 0.0);
    }
}

// `anzahl` times `wert`, with `anders` at index `stelle`.
static std::vector<double> Lang(std::size_t anzahl, double wert, std::size_t stelle, double anders)
{
    std::vector<double> werte(anzahl, wert);
    werte[stelle] = anders;
    return werte;
}

TEST(Dezimalformate, FewestDecimalsThatShowEveryValue)
{
    struct Fall {
        std::vector<double> werte;
        const char* format;
    };
    const Fall faelle[] = {
        {{1, 2.5, 0.125}, "0.000"},
        {{0.123456}, "0"},
        {{3.14159, 2.5}, "0.0"},
        {{7.01, 100000002.0}, "0.00"},
        {{0.1 + 0.2}, "0.0"}, // 0.30000000000000004 is 0.3 at six decimals
        {{}, "0"},
        // Long runs, judged run by run: one value deep inside raises the format.
        {Lang(1000, 2.5, 700, 0.125), "0.000"},
        {Lang(1000, 3.14159, 999, 2.5), "0.0"},
        {Lang(5000, 12, 4097, 1.0001), "0.0000"},
    };
    for (const Fall& f : faelle) {
        Messdaten d;
        d.Anlegen(1, int32_t(f.werte.size()));
        for (std::size_t i = 0; i < f.werte.size(); ++i)
            d.Daten_Y(1, int32_t(i + 1)) = f.werte[i];
        BerechneDezimalFormate(d);
        EXPECT_EQ(d.DezimalFormat.value(0), QLatin1String(f.format)) << f.werte.size();
    }
}

// The simulated bus: a multi-recording logger and a manual logger with L-Ids.
class AuslesungSim : public test::Testfall {
protected:
    void SetUp() override
    {
        Testfall::SetUp();
        ProgrammtexteBilden();
        OeffneMitTransport(sim::SimTransport::AusJson(R"({
          "line": 8,
          "devices": [
            {"address": 5, "id": "0x34400002", "clock": "now",
             "channels": [
               {"kind": 3, "unit": 3, "decimals": 1, "min": 0, "max": 2000, "live": 1413.0},
               {"kind": 10, "unit": 14, "decimals": 1, "min": -5, "max": 80, "live": 20.0}],
             "logger": {"mode": "cyclic", "multi": true, "interval": 60, "capacity": 1000,
               "recordings": [
                 {"count": 10, "interval": 60, "end": "now-3d"},
                 {"count": 250, "interval": 300, "end": "now-2d"},
                 {"count": 5, "interval": 10, "end": "now-1d"},
                 {"count": 7, "interval": 10, "end": "now-1h"}]}},
            {"address": 10, "id": "0x35500003", "clock": "now",
             "channels": [
               {"kind": 7, "unit": 8, "decimals": 2, "min": 0, "max": 20, "live": 8.25},
               {"kind": 10, "unit": 14, "decimals": 1, "min": 0, "max": 50, "live": 16.5}],
             "logger": {"mode": "manual", "capacity": 4,
               "lid": {"length": 8, "texts": ["Inlet", "Tank 1", "Outlet"]},
               "recordings": [{"records": [
                  {"time": "now-3h", "values": [8.1, 15.0], "lid": 2},
                  {"time": "now-2h", "values": [{"error": 2}, 15.5], "lid": 3}]}]}}]})"),
                           8);
    }
    void TearDown() override { QLCloseCom(); }
};

TEST_F(AuslesungSim, LatestRecordingOfAMultiRecordingLogger)
{
    QDXGeraet geraet;
    geraet.Basisadresse = 5;
    ASSERT_TRUE(geraet.Laden());
    Messdaten daten;
    Loggerauslesung auslesung(geraet, daten);
    int16_t nr = -1;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(nr, 3) << "-1 reads the fourth of four";
    EXPECT_EQ(daten.Datensaetze(), 7);
    EXPECT_TRUE(geraet.DatenAusAufzeichnung);
    EXPECT_EQ(d.dialoge.signaltoene, 1);

    nr = 1;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(daten.Datensaetze(), 250);
    EXPECT_EQ(daten.DatenZykluszeit, 300);
    nr = 4;
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Unveraendert) << "beyond the last";
    EXPECT_EQ(daten.Datensaetze(), 250);

    const auto& liste = auslesung.AufzeichnungslisteLesen();
    ASSERT_EQ(liste.size(), 4u);
    EXPECT_EQ(liste[1].nummer, QStringLiteral("02"));
    EXPECT_EQ(liste[1].datensaetze, QStringLiteral("250"));
    EXPECT_EQ(liste[1].intervall, IntervallText(300));
    EXPECT_TRUE(auslesung.LoggerMehrfachAufzeichnungsElement(1).startsWith(LadeText(939) + QStringLiteral(" 02: ")));
    EXPECT_EQ(auslesung.LoggerMehrfachAufzeichnungsElement(4), QStringLiteral("-"));
}

TEST_F(AuslesungSim, ManualLoggerWithLIds)
{
    QDXGeraet geraet;
    geraet.Basisadresse = 10;
    ASSERT_TRUE(geraet.Laden());
    geraet.LeseEchtzeit();
    geraet.LeseEchtzeit(); // the second poll reads the record count
    Messdaten daten;
    Loggerauslesung auslesung(geraet, daten);
    int16_t nr = -1;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    ASSERT_EQ(daten.DatenKanalzahl(), 3) << "two channels and the L-Id channel";
    ASSERT_EQ(daten.Datensaetze(), 2);
    EXPECT_EQ(daten.Daten_Y(1, 1), 8.1);
    EXPECT_EQ(daten.Daten_Y(1, 2), 100000002.0);
    EXPECT_EQ(daten.Daten_Y(3, 1), 2) << "L-Id numbers land in the last channel";
    EXPECT_EQ(daten.ZusLoggerKanal1Text(2), QStringLiteral("Tank 1  ")) << "padded to the length";
    EXPECT_EQ(daten.LoggerLIDLaenge, 8);
    EXPECT_LT(daten.Daten_T(1), daten.Daten_T(2));
    EXPECT_EQ(daten.DezimalFormat[0], QStringLiteral("0.0"));
}

// The demo bus: its read-outs carry the whole seconds of an instrument clock,
// and the table report's default range holds every record.
class AuslesungDemo : public test::Testfall {
protected:
    void SetUp() override
    {
        Testfall::SetUp();
        ProgrammtexteBilden();
        OeffneMitTransport(sim::SimTransport::Demo(), 8);
    }
    void TearDown() override { QLCloseCom(); }
};

TEST_F(AuslesungDemo, DefaultTableRangeHoldsEveryRecord)
{
    for (const int16_t adresse : {1, 21}) { // cyclic and manual
        QDXGeraet geraet;
        geraet.Basisadresse = adresse;
        ASSERT_TRUE(geraet.Laden());
        geraet.LeseEchtzeit();
        geraet.LeseEchtzeit();
        Messdaten daten;
        Loggerauslesung auslesung(geraet, daten);
        int16_t nr = -1;
        ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen) << adresse;
        for (int32_t i = 1; i <= daten.Datensaetze(); ++i) {
            const double sekunden = daten.Daten_T(i) * 86400.0;
            ASSERT_NEAR(sekunden, std::round(sekunden), 1e-3) << adresse << ": record " << i;
        }
        const Bereichstexte b = GanzerBereich(daten);
        const Bereichspruefung p = PruefeBereich(b.startDatum, b.startZeit, b.stoppDatum, b.stoppZeit, daten);
        EXPECT_EQ(p.startIndex, 1) << adresse;
        EXPECT_EQ(p.stopIndex, daten.Datensaetze()) << adresse;
    }
}
