// The program's bus library against qdxsim over a real pseudo-terminal: the
// same path a serial adapter takes.

#include "QdxsimProzess.h"
#include "state/Programmzustand.h"

#include "state/Fensterregister.h"
#include "common/Programmversion.h"
#include "bus/Instrumentsuche.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "support/Testfall.h"

#include <QElapsedTimer>

using namespace kovra;
using namespace kovra::quorlink;

namespace {

class BusEndeZuEnde : public test::Testfall {
protected:
    // Opens the program's port for the pty of a running qdxsim.
    void Verbinden(QdxsimProzess& sim)
    {
        ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
        Zustand().ComPort = NummerFuerPfad(sim.Pfad());
        ASSERT_GT(Zustand().ComPort, 0);
        ASSERT_EQ(SchnittstelleOeffnen(Zustand().ComPort), 0);
    }
    void TearDown() override { QLCloseCom(); }
};

} // namespace

TEST_F(BusEndeZuEnde, SearchIdBlockAndClockOverThePty)
{
    QdxsimProzess sim({}); // the demo bus
    Verbinden(sim);
    ProgrammtexteBilden();

    Fensterregister reg;
    ASSERT_EQ(InstrumenteSuchen(reg, QStringLiteral("t")), Suchergebnis::Gelistet);
    EXPECT_EQ(Zustand().GeraeteAdresse, QList<int16_t>({1, 11, 21, 31})) << "the foreign device is not listed";

    Austauschblock block;
    ASSERT_EQ(QLTransmit(1, F_ID, block), 0);
    EXPECT_TRUE(IstQDXKennung(block.RInt()));

    // The pH meter's cyclic logger: one block of 120 values of channel 1.
    block.b[0] = 0;
    block.SetzeR(120);
    ASSERT_EQ(QLTransmit(1, F_LoggerBlock, block), 0);
    EXPECT_EQ(block.RInt(), 120);
    for (int i = 0; i < 120; ++i)
        EXPECT_TRUE(block.b[i] > 0 && block.b[i] < 14) << "pH value " << i << ": " << block.b[i];

    ASSERT_EQ(QLTransmit(1, F_UhrLesen, block), 0);
    EXPECT_GT(block.b[0], 40000) << "a date after 2009";
}

TEST_F(BusEndeZuEnde, InjectedFaultsGiveTheirCodesInBoundedTime)
{
    struct Fall {
        QStringList argumente;
        int16_t funktion;
        int16_t erwartet;
    };
    const Fall faelle[] = {
        {{"--drop", "1"}, F_ID, R_KeineAntwort},
        {{"--drop", "1"}, F_UhrLesen, R_UhrAntwortFehlt},
        {{"--garble", "1"}, F_ID, R_AntwortGestoert},
        {{"--truncate", "1"}, F_ID, R_AntwortUnvollstaendig},
        // Later than all four tries: an answer that comes while a repeat of
        // the same read waits would be taken, being the same answer.
        {{"--slow", "1000"}, F_ID, R_KeineAntwort},
        {{"--wrong", "1"}, F_ID, R_FalscheAntwort},
        {{"--vanish", "1:1"}, F_ID, R_KeineAntwort},
    };
    for (const Fall& f : faelle) {
        QdxsimProzess sim(f.argumente);
        ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
        Zustand().ComPort = NummerFuerPfad(sim.Pfad());
        // Opened without the probe, which the fault would already hit.
        ASSERT_EQ(QLOpenCom(Zustand().ComPort, 4800, 8), 0);
        Austauschblock block;
        if (f.argumente.first() == QLatin1String("--vanish")) {
            ASSERT_EQ(QLTransmit(1, F_ID, block), 0) << "answers once, then vanishes";
        }
        QElapsedTimer uhr;
        uhr.start();
        EXPECT_EQ(QLTransmit(1, f.funktion, block), f.erwartet) << qPrintable(f.argumente.join(' '));
        EXPECT_LT(uhr.elapsed(), 2000) << "never hangs";
        QLCloseCom();
    }
}

TEST_F(BusEndeZuEnde, SlowLineDeliversWholeBlocks)
{
    // At the line's 38,400 baud a block of 120 values takes about 70 ms on
    // the wire and arrives in pieces: the reader must wait by the frame's
    // announced length, not give up when the first piece is in.
    QdxsimProzess sim({QStringLiteral("--baud"), QStringLiteral("38400")});
    ASSERT_FALSE(sim.Pfad().isEmpty());
    Zustand().ComPort = NummerFuerPfad(sim.Pfad());
    ASSERT_EQ(QLOpenCom(Zustand().ComPort, 4800, 8), 0);
    for (const int kanal : {1, 2, 3}) {
        Austauschblock block;
        block.b[0] = 240;
        block.SetzeR(120);
        EXPECT_EQ(QLTransmit(int16_t(kanal), F_LoggerBlock, block), 0) << kanal;
        EXPECT_EQ(block.RInt(), 120);
    }
}

TEST_F(BusEndeZuEnde, EchoSuppressionSkipsTheAdaptersOwnRequest)
{
    QdxsimProzess sim({QStringLiteral("--echo")});
    ASSERT_FALSE(sim.Pfad().isEmpty());
    Zustand().ComPort = NummerFuerPfad(sim.Pfad());
    Austauschblock block;

    ASSERT_EQ(QLOpenCom(Zustand().ComPort, 4800, 8), 0);
    EXPECT_EQ(QLTransmit(1, F_ID, block), R_AntwortGestoert) << "the echo is no answer";
    QLCloseCom();

    SetzeEchounterdrueckung(Zustand().ComPort, true);
    EXPECT_TRUE(Echounterdrueckung(Zustand().ComPort)) << "kept per port";
    ASSERT_EQ(QLOpenCom(Zustand().ComPort, 4800, 8), 0);
    EXPECT_EQ(QLTransmit(1, F_ID, block), 0);
    EXPECT_NE(block.RInt(), 0);
    block.b[0] = 0;
    block.SetzeR(120);
    EXPECT_EQ(QLTransmit(1, F_LoggerBlock, block), 0);
    EXPECT_EQ(block.RInt(), 120);
    EXPECT_GT(QLSysinit(0), 0);
    SetzeEchounterdrueckung(Zustand().ComPort, false);
}
