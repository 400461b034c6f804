// The serial port goes away under an open line: qdxsim is killed while the
// program still has its pseudo-terminal open, as when an adapter is pulled.

#include "QdxsimProzess.h"
#include "state/Programmzustand.h"

#include "common/Programmversion.h"
#include "bus/Instrumentsuche.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "instrument/Loggerauslesung.h"
#include "instrument/QDXGeraet.h"
#include "sim/SimTransport.h"
#include "support/Testfall.h"

#include <QElapsedTimer>

#include <functional>

using namespace kovra;
using namespace kovra::quorlink;

namespace {

// Far beyond any answer time; only here so a hang fails instead of blocking CI.
constexpr qint64 kHangGrenzeMs = 10000;

class PortVerschwindet : public test::Testfall {
protected:
    void SetUp() override
    {
        Testfall::SetUp();
        ProgrammtexteBilden();
    }
    void TearDown() override { QLCloseCom(); }
};

} // namespace

TEST_F(PortVerschwindet, RequestsFailWithACodeInBoundedTime)
{
    QdxsimProzess sim({}); // the demo bus
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    Zustand().ComPort = NummerFuerPfad(sim.Pfad());
    ASSERT_GT(Zustand().ComPort, 0);
    ASSERT_EQ(QLOpenCom(Zustand().ComPort, 4800, 8), 0);
    Austauschblock block;
    ASSERT_EQ(QLTransmit(1, F_ID, block), 0) << "the line works before";
    // The instrument window is open when the port goes.
    QDXGeraet geraet;
    geraet.Basisadresse = 1;
    ASSERT_TRUE(geraet.Laden());

    sim.Toeten();

    struct Fall {
        const char* was;
        std::function<int16_t()> anfrage;
    };
    const Fall faelle[] = {
        {"ID",
         [] {
             Austauschblock b;
             return QLTransmit(1, F_ID, b);
         }},
        {"clock",
         [] {
             Austauschblock b;
             return QLTransmit(1, F_UhrLesen, b);
         }},
        {"logger block",
         [] {
             Austauschblock b;
             b.b[0] = 0;
             b.SetzeR(120);
             return QLTransmit(1, F_LoggerBlock, b);
         }},
        {"L-Id texts",
         [] {
             int16_t param = 0;
             int32_t r = 40;
             QByteArray puffer(1001, '\0');
             return QLTransmitString(21, F_LIdTexte, param, puffer, r);
         }},
        {"bus scan finds nobody", [] { return QLSysinit(0) > 0 ? int16_t(0) : int16_t(-1); }},
        {"ID again",
         [] {
             Austauschblock b;
             return QLTransmit(11, F_ID, b);
         }},
    };
    for (const Fall& f : faelle) {
        QElapsedTimer uhr;
        uhr.start();
        EXPECT_LT(f.anfrage(), 0) << f.was;
        EXPECT_LT(uhr.elapsed(), kHangGrenzeMs) << f.was;
    }

    // A read-out on the dead line ends with a message and leaves the data alone.
    d.dialoge.boxen.clear();
    QElapsedTimer uhr;
    uhr.start();
    Messdaten daten;
    daten.Kommentar = QStringLiteral("kept");
    Loggerauslesung auslesung(geraet, daten);
    int16_t nr = -1;
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Unveraendert);
    EXPECT_FALSE(d.dialoge.boxen.isEmpty());
    EXPECT_EQ(daten.Kommentar, QStringLiteral("kept"));
    EXPECT_FALSE(geraet.Laden()) << "loading it again fails too";
    EXPECT_LT(uhr.elapsed(), kHangGrenzeMs);

    // The gone port cannot be opened again; a working line afterwards can.
    QLCloseCom();
    EXPECT_NE(QLOpenCom(Zustand().ComPort, 4800, 8), 0);
    OeffneMitTransport(sim::SimTransport::Demo(), 8);
    ASSERT_EQ(QLTransmit(1, F_ID, block), 0);
    EXPECT_TRUE(IstQDXKennung(block.RInt()));
}
