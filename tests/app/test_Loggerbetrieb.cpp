// A working day on the demo bus: start cyclic recordings on two instruments,
// let the simulator record, stop both, read both.

#include "state/Fensterregister.h"
#include "app/MDI.h"
#include "app/Programm.h"
#include "common/Programmversion.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "instrument/Loggerdialoge.h"
#include "instrument/frm_QDX.h"
#include "sim/SimTransport.h"
#include "state/Programmzustand.h"
#include "support/Demobus.h"
#include "text/Texte.h"

#include <QCoreApplication>
#include <QMdiArea>

using namespace kovra;

namespace {

class Loggerbetrieb : public test::DemobusTestfall {
protected:
    void SetUp() override
    {
        DemobusTestfall::SetUp();
        // The simulator's instruments read their time from sekunden, so the test moves time
        // forward by adding to it instead of waiting.
        bus->Sim().SetzeZeitquelle([this] { return sekunden; });
    }
    frm_QDX* Oeffnen(int16_t adresse)
    {
        return dynamic_cast<frm_QDX*>(
            Register().QDXFenster[mdi->QDXFensterOeffnen(QStringLiteral("Address %1").arg(adresse), adresse)]);
    }

    double sekunden = 0;
};

} // namespace

TEST_F(Loggerbetrieb, StartRecordStopAndReadTwoInstruments)
{
    frm_QDX* ph = Oeffnen(1);
    frm_QDX* leitwert = Oeffnen(11);
    ASSERT_TRUE(ph && leitwert);

    const Loggerliste start = LoggerListe(Loggerdialog::Starten, Register());
    ASSERT_EQ(start.Anzahl(), 2);
    // A cyclic start at "10 sec" on both listed instruments; StartIntervall turns the text into 10
    // seconds.
    Startwahl wahl{kZyklisch, QStringLiteral("10 sec"), {true, true}};
    const int32_t intervall = StartIntervall(wahl);
    ASSERT_EQ(intervall, 10);
    // The pH meter's single recording is overwritten: it asks first.
    d.dialoge.antworten = {Antwort::Ja};
    ASSERT_TRUE(LoggerStartenOk(Register(), start, wahl, intervall));
    EXPECT_TRUE(ph->IsAktiv());
    EXPECT_TRUE(leitwert->IsAktiv());

    // At one record every 10 s, 65 s holds six full intervals; between 6 and 8 records are
    // accepted below.
    sekunden += 65; // six intervals pass on the instruments' clocks

    const Loggerliste stopp = LoggerListe(Loggerdialog::Stoppen, Register());
    ASSERT_EQ(stopp.Anzahl(), 2);
    LoggerStoppenOk(Register(), stopp, {true, true});
    EXPECT_FALSE(ph->IsAktiv());
    EXPECT_FALSE(leitwert->IsAktiv());

    const Loggerliste lesen = LoggerListe(Loggerdialog::Lesen, Register());
    ASSERT_EQ(lesen.Anzahl(), 2);
    std::vector<int16_t> aufzeichnung;
    for (int16_t slot : lesen.fenster) {
        const QStringList auswahl = Aufzeichnungsauswahl(*Register().QDXFenster[slot]);
        // The last entry of the recording list is chosen, or 0 when the list is empty: three
        // entries give index 2.
        aufzeichnung.push_back(int16_t(std::max<qsizetype>(auswahl.size() - 1, 0)));
    }
    LoggerLesenOk(Register(), lesen, {true, true}, aufzeichnung);

    for (frm_QDX* fenster : {ph, leitwert}) {
        const Messdaten& daten = fenster->Daten();
        EXPECT_GE(daten.Datensaetze(), 6) << qPrintable(fenster->Titel());
        EXPECT_LE(daten.Datensaetze(), 8) << qPrintable(fenster->Titel());
        EXPECT_EQ(daten.DatenZykluszeit, 10);
        // The span is kept in days, so times 86400 gives seconds: 7 records must span (7 - 1) * 10
        // = 60 s within 0.01 s.
        EXPECT_NEAR((daten.LoggerdatenStopp - daten.LoggerdatenStart) * 86400, (daten.Datensaetze() - 1) * 10, 0.01);
        EXPECT_EQ(Register().QDXStatus[fenster->MyIndex()].DatenGeaendert, -1);
    }
    // Once the read-out ends, neither the read-out flag nor the logger dialog flag is left set.
    EXPECT_FALSE(Zustand().AuslesenAktiv);
    EXPECT_FALSE(Zustand().LoggerDialogOffen);
}
