// The serial port goes away under an open line: qdxsim is killed while the
// program still has its pseudo-terminal open, as when an adapter is pulled.

#include "QdxsimProzess.h"
#include "state/Programmzustand.h"

#include "common/Programmversion.h"
#include "bus/Instrumentsuche.h"
#include "bus/Portmeldungen.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Portnamen.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Portwache.h"
#include "bus/quorlink/Quorlink.h"
#include "instrument/Loggerauslesung.h"
#include "instrument/QDXGeraet.h"
#include "sim/SimTransport.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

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
        PortverlustAbholen();
    }
    void TearDown() override
    {
        QLCloseCom();
        SetzeNamensordner(QString());
    }
};

// A USB adapter with the demo bus behind it: qdxsim's terminal under a
// stable name, in a folder that stands for /dev/serial/by-id.
class Steckadapter : public PortVerschwindet {
protected:
    void SetUp() override
    {
        PortVerschwindet::SetUp();
        ASSERT_TRUE(m_ordner.isValid());
        SetzeNamensordner(m_ordner.path());
        m_link = m_ordner.filePath(QStringLiteral("usb-Test_RS485_Adapter_0001-if00-port0"));
        Einstecken();
        ASSERT_FALSE(m_sim->Pfad().isEmpty()) << qPrintable(m_sim->Fehlerausgabe());
        m_port = NummerFuerPfad(m_sim->Pfad());
        ASSERT_GT(m_port, 0);
        ASSERT_EQ(PortFuer(m_port)->geraetepfad, m_link);
        Zustand().ComPort = m_port;
        ASSERT_EQ(QLOpenCom(m_port, 4800, 8), 0);
    }
    // Pulled: the device ends without a clean close and udev removes its link.
    void Ziehen()
    {
        m_sim->Toeten();
        QFile::remove(m_link);
    }
    void Einstecken()
    {
        m_sim = std::make_unique<QdxsimProzess>(QStringList{});
        QFile::link(m_sim->Pfad(), m_link);
    }
    QString PortverlustText() const { return LadeText(1732).arg(m_port).arg(m_link); }

    QTemporaryDir m_ordner;
    QString m_link;
    std::unique_ptr<QdxsimProzess> m_sim;
    int16_t m_port = 0;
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

    // Every request ends at once with the code of a port that is not there:
    // nothing is waited out or repeated, and the clock's -22 does not hide it.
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
        {"bus scan", [] { return QLSysinit(0); }},
        {"ID again",
         [] {
             Austauschblock b;
             return QLTransmit(11, F_ID, b);
         }},
    };
    for (const Fall& f : faelle) {
        QElapsedTimer uhr;
        uhr.start();
        EXPECT_EQ(f.anfrage(), R_PortFehlt) << f.was;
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

TEST_F(Steckadapter, PulledMidReadOutKeepsTheCompleteBlocksAndIsReportedOnce)
{
    QDXGeraet geraet;
    geraet.Basisadresse = 1;
    ASSERT_TRUE(geraet.Laden());
    geraet.LeseEchtzeit();
    geraet.LeseEchtzeit();
    d.dialoge.boxen.clear();
    // The progress window is asked once per channel and block: the adapter
    // goes in the third block, after its first channel.
    int abfragen = 0;
    d.dialoge.beiAbfrage = [&] {
        if (++abfragen == 7)
            Ziehen();
    };
    Messdaten daten;
    Loggerauslesung auslesung(geraet, daten);
    int16_t nr = -1;
    QElapsedTimer uhr;
    uhr.start();
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_LT(uhr.elapsed(), kHangGrenzeMs);
    EXPECT_EQ(daten.Datensaetze(), 240) << "the two complete blocks";
    EXPECT_GT(auslesung.AngekuendigteDatensaetze, daten.Datensaetze());
    EXPECT_FALSE(auslesung.Unvollstaendig().isEmpty());
    for (int16_t k = 1; k <= daten.DatenKanalzahl(); ++k)
        for (int32_t i = 1; i <= daten.Datensaetze(); ++i)
            ASSERT_TRUE(std::isfinite(daten.Daten_Y(k, i))) << "channel " << k << ", record " << i;

    EXPECT_TRUE(PortverlustMelden());
    EXPECT_FALSE(PortverlustMelden());
    ASSERT_EQ(d.dialoge.boxen.size(), 1) << "one message in all";
    EXPECT_EQ(d.dialoge.boxen[0].text, PortverlustText());
}

TEST_F(Steckadapter, PulledMidPollStopsEveryWindowAtOnceWithOneMessageAndComesBackWhenPlugged)
{
    QDXGeraet ph, leitfaehigkeit;
    ph.Basisadresse = 1;
    leitfaehigkeit.Basisadresse = 11;
    ASSERT_TRUE(ph.Laden());
    ASSERT_TRUE(leitfaehigkeit.Laden());
    d.dialoge.boxen.clear();

    Ziehen();
    // Three ticks of the main window's poll over both windows.
    for (int tick = 0; tick < 3; ++tick) {
        for (QDXGeraet* g : {&ph, &leitfaehigkeit}) {
            QElapsedTimer uhr;
            uhr.start();
            EXPECT_TRUE(g->LeseEchtzeit()) << "the window keeps what it holds";
            EXPECT_LT(uhr.elapsed(), kHangGrenzeMs);
        }
        PortverlustMelden();
    }
    ASSERT_EQ(d.dialoge.boxen.size(), 1) << "not one per window or tick";
    EXPECT_EQ(d.dialoge.boxen[0].text, PortverlustText());
    EXPECT_EQ(ph.Basisadresse, 1);

    // Plugged in again: the open port carries on, no restart, no new opening.
    Einstecken();
    Austauschblock block;
    EXPECT_EQ(QLTransmit(1, F_UhrLesen, block), 0);
    EXPECT_TRUE(ph.LeseEchtzeit());
    EXPECT_GT(QLSysinit(0), 0) << "a search finds the bus again";
    EXPECT_FALSE(PortverlustMelden());
    EXPECT_EQ(d.dialoge.boxen.size(), 1);
}
