/*
 * Tests the instrument search. It covers scanning a scripted bus, keeping only IDs that pass
 * IstQDXKennung, reporting unlisted or garbled answers, the two line settings, opening the checked
 * instruments, and the port dialog. Skriptbus is the state that the test and every SkriptTransport
 * share. The simulated port registered in SetUp makes a new transport on each open and counts the
 * openings. Oeffner gives GewaehlteOeffnen callbacks that record labels and slots in a
 * Fensterregister instead of opening windows.
 */
#include "bus/Instrumentsuche.h"
#include "common/Fehlertext.h"
#include "state/Programmzustand.h"

#include "state/Fensterregister.h"
#include "common/Programmversion.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "settings/Einstellungen.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QSettings>

#include <map>

using namespace kovra;
using namespace kovra::quorlink;

namespace {

// A bus whose devices answer the scan and the ID request as the test says.
struct Skriptbus {
    // One scripted device. With leitung 0 it follows the bus's erwarteteLeitung; see Leitung
    // below.
    struct Geraet {
        uint16_t adresse;
        int32_t id;
        int16_t idAntwort = 0; // return code of function 12
        uint8_t leitung = 0;   // line setting it expects; 0: the bus's
    };
    std::vector<Geraet> geraete;
    uint8_t erwarteteLeitung = 8;
    // When nonzero, Scannen returns this code before it builds any result.
    int16_t scanFehler = 0;
    int gestoert = 0; // garbled answers in every scan
    // Incremented by the simulated port's factory, so a test can see how often the port was
    // reopened.
    int oeffnungen = 0;
    std::vector<int> leitungen; // the line setting of every exchange
};

class SkriptTransport : public Transport {
public:
    explicit SkriptTransport(Skriptbus& bus) : m_bus(bus) {}

    // Address, function and param are copied from the request so that the answer passes the
    // identity check. A device at the address answers with its ID in r and either its idAntwort or
    // R_Leitungseinstellung, depending on whether the request's line setting is the one it
    // expects.
    int16_t Austausch(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort) override
    {
        m_bus.leitungen.push_back(anfrage.leitung);
        // Cleared first so that nothing from an earlier answer can remain in it.
        antwort = {};
        antwort.adresse = anfrage.adresse;
        antwort.funktion = anfrage.funktion;
        antwort.param = anfrage.param;
        // An instrument that expects a setting of its own answers only at
        // its address; the rest of the bus refuses any other setting.
        for (const auto& g : m_bus.geraete) {
            if (g.adresse != anfrage.adresse)
                continue;
            antwort.rueckgabe = anfrage.leitung == Leitung(g) ? g.idAntwort : int16_t(R_Leitungseinstellung);
            antwort.r = uint32_t(g.id);
            return R_Erfolg;
        }
        // No device answered at this address: a request with the wrong setting is still refused by
        // the bus, while one with the right setting meets silence.
        if (anfrage.leitung != m_bus.erwarteteLeitung) {
            antwort.rueckgabe = R_Leitungseinstellung;
            return R_Erfolg;
        }
        return R_KeineAntwort;
    }

    // Each device answers the scan whatever line it expects; only the return code shows a line
    // mismatch. The number of garbled answers is copied in unchanged.
    int16_t Scannen(uint8_t leitung, Scanergebnis& ergebnis) override
    {
        if (m_bus.scanFehler)
            return m_bus.scanFehler;
        ergebnis = {};
        ergebnis.gestoert = m_bus.gestoert;
        for (const auto& g : m_bus.geraete) {
            rahmen::Antwort a;
            a.adresse = g.adresse;
            a.r = uint32_t(g.id);
            a.rueckgabe = leitung == Leitung(g) ? R_Erfolg : R_Leitungseinstellung;
            ergebnis.antworten.push_back(a);
        }
        return R_Erfolg;
    }

    void SetzeZusatzverzoegerung(int) override {}

private:
    // A device whose leitung is 0 speaks whatever the bus expects, so changing erwarteteLeitung
    // moves these devices with it.
    uint8_t Leitung(const Skriptbus::Geraet& g) const { return g.leitung ? g.leitung : m_bus.erwarteteLeitung; }
    Skriptbus& m_bus;
};

// Port 7 is the one the wait and dialog texts call COM7.
constexpr int16_t kPort = 7;

class Instrumentsuche : public test::Testfall {
protected:
    void SetUp() override
    {
        Testfall::SetUp();
        // The program state is global, so each test resets the search results and the open flag,
        // and points ComPort at the simulated port.
        Zustand().GefundeneGeraete = 0;
        Zustand().GeraeteText.clear();
        Zustand().GeraeteAdresse.clear();
        Zustand().SchnittstelleOffen = false;
        Zustand().ComPort = kPort;
        RegistriereSimuliertenPort(kPort, QStringLiteral("test bus"), [this](QString&) {
            ++bus.oeffnungen;
            return std::make_unique<SkriptTransport>(bus);
        });
    }
    void TearDown() override
    {
        // The connection is closed before the port is removed, so the open transport goes away
        // before its factory does.
        QLCloseCom();
        EntferneSimuliertenPort(kPort);
    }

    // The first callback records a slot brought to the front. The second records the label, takes
    // a free slot in reg and stores the address as its Basisadresse, so a later call finds that
    // window already open.
    Instrumentoeffner Oeffner()
    {
        return {[this](int16_t slot) { vorne << slot; },
                [this](const QString& label, int16_t adresse) {
                    geoeffnet << label;
                    const int16_t slot = reg.FreierQDXPlatz();
                    reg.QDXStatus[slot].Basisadresse = adresse;
                    return slot;
                }};
    }

    Skriptbus bus;
    Fensterregister reg;
    QStringList geoeffnet;
    QList<int16_t> vorne;
};

constexpr int32_t kPH = 0x33712345;            // bits 28 and 29
constexpr int32_t kFremd = 0x12345678;         // fails the test
constexpr int32_t kOxi = int32_t(0x95512345u); // bits 31 and 28

} // namespace

// In these rows only the top four bits differ: tops of 3, 4, 9 and F pass, while 1, 2, 8, A and a
// zero top fail.
TEST_F(Instrumentsuche, IdTest)
{
    struct Fall {
        uint32_t id;
        bool qdx;
    };
    const Fall faelle[] = {
        {0x30000000, true},  {0x40000000, true},  {0x90000000, true},  {0xF0000000, true},  {0x10000000, false},
        {0x20000000, false}, {0x80000000, false}, {0x000FFFFF, false}, {0xA0000000, false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(IstQDXKennung(int32_t(f.id)), f.qdx) << std::hex << f.id;
}

TEST_F(Instrumentsuche, ListsOnlyQdxInstrumentsWithTheirLabels)
{
    // Address 5 carries an ID that fails the test, so only addresses 1 and 9 are listed, and their
    // labels are the two-digit address followed by GeraeteTyp.
    bus.geraete = {{1, kPH}, {5, kFremd}, {9, kOxi}};
    EXPECT_EQ(InstrumenteSuchen(reg, QStringLiteral("Open Instruments")), Suchergebnis::Gelistet);
    EXPECT_EQ(Zustand().GefundeneGeraete, 2);
    EXPECT_EQ(Zustand().GeraeteAdresse, QList<int16_t>({1, 9}));
    EXPECT_EQ(Zustand().GeraeteText[0], QStringLiteral("Address 01 ") + GeraeteTyp(kPH));
    EXPECT_EQ(Zustand().GeraeteText[1], QStringLiteral("Address 09 ") + GeraeteTyp(kOxi));
    EXPECT_TRUE(Zustand().SchnittstelleOffen);
    // What was not listed is named, never dropped without a word.
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Information);
    // An unlisted device is named by its two-digit address and its ID as eight hex digits.
    EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(1705).arg(QStringLiteral("Address 05 (ID 12345678)")));
}

TEST_F(Instrumentsuche, GarbledScanAnswersPointToAddressCollisions)
{
    // Two instruments on one base address garble each other's answer.
    bus.geraete = {{1, kPH}};
    // One garbled answer in the scan: the search still lists the device and adds one hint box.
    bus.gestoert = 1;
    EXPECT_EQ(InstrumenteSuchen(reg, QStringLiteral("t")), Suchergebnis::Gelistet);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    const QString hinweis = LadeText(1706).arg(1) + QLatin1Char(' ') + LadeText(730);
    EXPECT_EQ(d.dialoge.boxen[0].text, hinweis);
    // The garble count of the last scan stays readable after the search.
    EXPECT_EQ(QLScanGestoert(), 1);

    // The two alone on the bus: nothing but garble, and the hint says why.
    bus.geraete.clear();
    // When the scan yields only garble, the search fails, and the box shows the error text with
    // the same hint under it.
    EXPECT_EQ(InstrumenteSuchen(reg, QStringLiteral("t")), Suchergebnis::Fehlgeschlagen);
    EXPECT_EQ(d.dialoge.boxen.last().text, FehlerText(R_AntwortGestoert) + QLatin1Char('\n') + hinweis);
}

// A device of the other line generation answers -32 at any address: the
// scan lists it with the other setting, and every request to it uses that
// setting, next to devices of the first generation on the same bus.
TEST_F(Instrumentsuche, InstrumentsOfTheOtherLineGenerationAtAnyAddress)
{
    // The fourth field gives address 5 line setting 10, while address 1 follows the bus's 8.
    bus.geraete = {{1, kPH}, {5, kOxi, 0, 10}};
    ASSERT_EQ(InstrumenteSuchen(reg, QStringLiteral("t")), Suchergebnis::Gelistet);
    EXPECT_EQ(Zustand().GeraeteAdresse, QList<int16_t>({1, 5}));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    // The scan told which setting each device speaks: one exchange each.
    for (const int adresse : {5, 1, 5}) {
        bus.leitungen.clear();
        Austauschblock block;
        ASSERT_EQ(QLTransmit(int16_t(adresse), F_ID, block), 0) << adresse;
        EXPECT_EQ(block.RInt(), adresse == 5 ? kOxi : kPH);
        EXPECT_EQ(bus.leitungen, std::vector<int>({adresse == 5 ? 10 : 8})) << adresse;
    }

    // Without a scan (a read by address): -32, then the other setting, which
    // is kept for the next request.
    QLCloseCom();
    Zustand().SchnittstelleOffen = false;
    ASSERT_EQ(SchnittstelleOeffnen(kPort), 0);
    bus.leitungen.clear();
    Austauschblock block;
    EXPECT_EQ(QLTransmit(5, F_ID, block), 0);
    EXPECT_EQ(QLTransmit(5, F_ID, block), 0);
    // The first request tries 8, is refused with R_Leitungseinstellung and is sent again with 10;
    // the second request uses 10 straight away.
    EXPECT_EQ(bus.leitungen, std::vector<int>({8, 10, 10}));

    // A bus of the second generation alone, nothing at address 1: the probe
    // there reopens the port with the second setting at the cost of one
    // answer time, and every request then speaks it.
    QLCloseCom();
    Zustand().SchnittstelleOffen = false;
    bus.erwarteteLeitung = 10;
    bus.geraete = {{5, kPH}};
    bus.oeffnungen = 0;
    EXPECT_EQ(SchnittstelleOeffnen(kPort), 0);
    // Two openings: the first with the usual setting, then a reopen with the second setting after
    // the probe at address 1 found nothing.
    EXPECT_EQ(bus.oeffnungen, 2);
    EXPECT_EQ(InstrumenteSuchen(reg, QStringLiteral("t")), Suchergebnis::Gelistet);
    EXPECT_EQ(Zustand().GeraeteAdresse, QList<int16_t>({5}));
    bus.leitungen.clear();
    EXPECT_EQ(QLTransmit(5, F_ID, block), 0);
    EXPECT_EQ(bus.leitungen, std::vector<int>({10}));
}

TEST_F(Instrumentsuche, NothingFoundClosesAndScanErrorsStay)
{
    bus.geraete = {{5, kFremd}};
    // With only a failing ID on the bus nothing is listed; the one box joins text 710 with the
    // line about the unlisted device and uses the caller's title.
    EXPECT_EQ(InstrumenteSuchen(reg, QStringLiteral("Open Instruments")), Suchergebnis::NichtsGefunden);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].text,
              LadeText(710) + QLatin1Char('\n') + LadeText(1705).arg(QStringLiteral("Address 05 (ID 12345678)")));
    EXPECT_EQ(d.dialoge.boxen[0].titel, QStringLiteral("Open Instruments"));

    bus.scanFehler = R_AntwortGestoert;
    EXPECT_EQ(InstrumenteSuchen(reg, QStringLiteral("Open Instruments")), Suchergebnis::Fehlgeschlagen);
    // After a failed scan, GefundeneGeraete holds the negative error code instead of a count.
    EXPECT_EQ(Zustand().GefundeneGeraete, R_AntwortGestoert);
    EXPECT_EQ(d.dialoge.boxen.last().text, FehlerText(R_AntwortGestoert));

    // Port 99 is not registered, so opening fails with R_PortFehlt and the box starts with the
    // open-failure text.
    Zustand().ComPort = 99; // no such port
    EXPECT_EQ(InstrumenteSuchen(reg, QStringLiteral("Open Instruments")), Suchergebnis::Fehlgeschlagen);
    EXPECT_TRUE(d.dialoge.boxen.last().text.startsWith(LadeText(718) + QStringLiteral(": ")));
    EXPECT_EQ(Zustand().GefundeneGeraete, R_PortFehlt);
}

TEST_F(Instrumentsuche, OkOpensCheckedInstrumentsOnceAndReportsSilentOnes)
{
    bus.geraete = {{1, kPH}, {3, kPH}, {9, kOxi}};
    ASSERT_EQ(InstrumenteSuchen(reg, QStringLiteral("t")), Suchergebnis::Gelistet);
    // The ID answers change after listing, so only the ID check made on opening sees them.
    bus.geraete[1].idAntwort = R_KeineAntwort; // address 3 falls silent
    bus.geraete[2].idAntwort = R_NichtAngeboten;

    EXPECT_FALSE(GewaehlteOeffnen({true, true, true}, reg, Oeffner())) << "the dialog stays hidden";
    // Only address 1 opens. The silent device is reported with text 729 under title LadeText(0),
    // and the refusing one with its label and the error text.
    EXPECT_EQ(geoeffnet, QStringList({Zustand().GeraeteText[0]}));
    ASSERT_EQ(d.dialoge.boxen.size(), 2);
    EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(729) + QStringLiteral(": ") + Zustand().GeraeteText[1]);
    EXPECT_EQ(d.dialoge.boxen[0].titel, LadeText(0));
    EXPECT_EQ(d.dialoge.boxen[1].text, Zustand().GeraeteText[2] + QStringLiteral(": ") + FehlerText(R_NichtAngeboten));

    // Opening again brings the open window to the front instead.
    EXPECT_FALSE(GewaehlteOeffnen({true, false, false}, reg, Oeffner()));
    EXPECT_EQ(geoeffnet.size(), 1);
    EXPECT_EQ(vorne, QList<int16_t>({1}));
}

TEST_F(Instrumentsuche, NothingCheckedOpensNothing)
{
    bus.geraete = {{1, kPH}};
    ASSERT_EQ(InstrumenteSuchen(reg, QStringLiteral("t")), Suchergebnis::Gelistet);
    EXPECT_FALSE(GewaehlteOeffnen({false}, reg, Oeffner()));
    EXPECT_TRUE(geoeffnet.isEmpty());
    EXPECT_TRUE(Zustand().SchnittstelleOffen) << "marked in use until the next interface check";
    // CheckSchnittstelle clears the in-use mark that an empty choice left behind.
    EXPECT_TRUE(CheckSchnittstelle(reg));
    EXPECT_FALSE(Zustand().SchnittstelleOffen);
}

TEST_F(Instrumentsuche, PortErrorStopsTheLoop)
{
    bus.geraete = {{1, kPH}, {3, kPH}};
    ASSERT_EQ(InstrumenteSuchen(reg, QStringLiteral("t")), Suchergebnis::Gelistet);
    // The first window is opened but has no live slot here, so the port is
    // reopened for the second, and that fails.
    auto oeffner = Oeffner();
    // This open callback removes the port and returns slot 0. Slot 0 is not a live window here, so
    // the second device needs a reopen, and that reopen fails.
    oeffner.oeffnen = [this](const QString& label, int16_t) {
        geoeffnet << label;
        EntferneSimuliertenPort(kPort);
        return int16_t(0);
    };
    // A port error stops the loop after one window and returns true, unlike the earlier cases.
    EXPECT_TRUE(GewaehlteOeffnen({true, true}, reg, oeffner));
    EXPECT_EQ(geoeffnet.size(), 1);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].titel, LadeText(0));
    EXPECT_TRUE(d.dialoge.boxen[0].text.startsWith(LadeText(718)));
}

TEST_F(Instrumentsuche, WaitTextNamesTheNamedPort)
{
    EXPECT_EQ(SuchWarteText(), QStringLiteral("searching for instruments at COM7"));
    Einstellungen::SchreibePortname(kPort, QStringLiteral("Lab bench"));
    // A stored name is added after a colon and a line break.
    EXPECT_EQ(SuchWarteText(), QStringLiteral("searching for instruments at COM7: \nLab bench"));
}

TEST_F(Instrumentsuche, InterfaceDialogStoresPortAndTrimmedName)
{
    Zustand().ErsterStart = true;
    Schnittstellenwahl wahl;
    wahl.Laden();
    EXPECT_EQ(Zustand().ComPort, 2) << "first start preselects COM2";
    ASSERT_FALSE(wahl.Eintraege().isEmpty());
    int index = -1;
    for (int i = 0; i < wahl.Eintraege().size(); ++i)
        if (wahl.Eintraege()[i].port == kPort)
            index = i;
    ASSERT_GE(index, 0);
    EXPECT_EQ(wahl.Eintraege()[index].text, QStringLiteral("COM7: ") + LadeText(8));
    // The name loses its two leading spaces and is cut to 48 characters. The port becomes both the
    // current port and the stored one, and the first-start mark is cleared.
    EXPECT_TRUE(wahl.Ok(index, QStringLiteral("  ") + QString(60, QLatin1Char('x'))));
    EXPECT_EQ(Zustand().ComPort, kPort);
    EXPECT_EQ(Einstellungen::LesePort(), kPort);
    EXPECT_EQ(Einstellungen::LesePortname(kPort), QString(48, QLatin1Char('x')));
    EXPECT_FALSE(Zustand().ErsterStart);

    // A port that cannot be opened keeps the old configuration.
    bus.erwarteteLeitung = 8;
    EntferneSimuliertenPort(kPort);
    // Ok fails for a port that is no longer registered; the stored name is kept and an error box
    // is shown.
    EXPECT_FALSE(wahl.Ok(index, QStringLiteral("other")));
    EXPECT_EQ(Einstellungen::LesePortname(kPort), QString(48, QLatin1Char('x')));
    EXPECT_EQ(d.dialoge.boxen.last().art, Meldungsart::Fehler);
}

TEST_F(Instrumentsuche, TypeNamesAndErrorTexts)
{
    EXPECT_EQ(GeraeteTyp(0xFFFFF), QStringLiteral("QDX 3xxx"));
    EXPECT_EQ(GeraeteTyp(0x12345), QStringLiteral("QDX 3xxx"));
    EXPECT_FALSE(GeraeteTyp(int32_t(0x93700000u)).contains(QStringLiteral("3xxx"))) << "a 9xx group has a name";
    EXPECT_EQ(GeraeteTyp(0x12300000), QStringLiteral("QDX 123"));
    kovra::ProgrammtexteBilden();
    EXPECT_TRUE(FehlerText(-23).startsWith(QStringLiteral("Error -23: ")));
    double datum = -1;
    // 43200 seconds is half a day, which gives the .5 of the result.
    ConvertIntsToDate(20001226, 43200, datum);
    EXPECT_DOUBLE_EQ(datum, 36886.5);
    // Month 13 is not a valid date, so the result is 0 and not the earlier -1.
    ConvertIntsToDate(20001332, 0, datum);
    EXPECT_EQ(datum, 0);
}

TEST_F(Instrumentsuche, InterfaceDialogListsGoneAdaptersLastAndForgetsThem)
{
    {
        // Stores port 25 under a device path that does not exist, in the same settings store the
        // dialog reads.
        QSettings liste(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("CV_COMPorts"),
                        QStringLiteral("CV_COMPorts"));
        liste.setValue(QStringLiteral("Devices/Device25"), QStringLiteral("/dev/serial/by-id/usb-gone-adapter"));
    }
    Schnittstellenwahl wahl;
    wahl.Laden();
    ASSERT_FALSE(wahl.Eintraege().isEmpty());
    // The missing adapter is listed last, is marked as missing, and its path ends with text 1509.
    const auto& letzter = wahl.Eintraege().last();
    EXPECT_EQ(letzter.port, 25);
    EXPECT_TRUE(letzter.fehlt);
    EXPECT_TRUE(letzter.geraetepfad.endsWith(LadeText(1509)));
    EXPECT_FALSE(wahl.Eintraege()[wahl.Auswahl()].fehlt) << "a gone adapter is never preselected";

    int index = -1;
    for (int i = 0; i < wahl.Eintraege().size(); ++i)
        if (wahl.Eintraege()[i].port == kPort)
            index = i;
    ASSERT_GE(index, 0);
    EXPECT_FALSE(wahl.Vergessen(index)) << "a port that is there stays";
    // The third argument of Ok turns echo suppression on for the port, which both
    // Echounterdrueckung and the dialog's Echo report.
    EXPECT_TRUE(wahl.Ok(index, QStringLiteral("RS-485 line"), true));
    EXPECT_TRUE(Echounterdrueckung(kPort));
    EXPECT_TRUE(wahl.Echo(index));

    // Forgetting the missing adapter removes port 25 from the list; a present port cannot be
    // forgotten.
    EXPECT_TRUE(wahl.Vergessen(int(wahl.Eintraege().size()) - 1));
    for (const auto& e : wahl.Eintraege())
        EXPECT_NE(e.port, 25);
}
