// The instrument window on the demo bus: what its read-outs leave in the
// data set and what the user is told about it.

#include "instrument/frm_QDX.h"
#include "state/Programmzustand.h"

#include "state/Fensterregister.h"
#include "sim/Demo.h"
#include "support/Demobus.h"
#include "text/Texte.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>

#include <functional>

using namespace kovra;

namespace {

class QDXFenster : public test::DemobusTestfall {
protected:
    frm_QDX* Oeffnen(int16_t adresse)
    {
        const int16_t slot = mdi->QDXFensterOeffnen(QStringLiteral("Address %1").arg(adresse), adresse);
        return dynamic_cast<frm_QDX*>(Register().QDXFenster[slot]);
    }
};

} // namespace

TEST_F(QDXFenster, ReadOutAfterAnEmptiedOneHasCaptionsAgain)
{
    frm_QDX* ph = Oeffnen(1); // cyclic logger of 5000 records
    ASSERT_TRUE(ph);
    ph->LeseLoggerspeicher(-1);
    const QStringList messart = ph->Daten().DatenMessart;
    const QStringList einheit = ph->Daten().DatenEinheit;
    ASSERT_FALSE(messart.value(0).isEmpty());

    d.dialoge.abbrechenNachAbfragen = 0; // cancelled in the first block: the set is emptied
    ph->LeseLoggerspeicher(-1);
    EXPECT_TRUE(ph->Daten().Leer());
    EXPECT_FALSE(ph->DatenVorhanden());

    d.dialoge.abbrechenNachAbfragen = -1;
    ph->LeseLoggerspeicher(-1);
    EXPECT_EQ(ph->Daten().DatenMessart, messart);
    EXPECT_EQ(ph->Daten().DatenEinheit, einheit);
}

TEST_F(QDXFenster, ACutShortReadOutSaysSoOnItsTabAndWhenItIsOfferedForSaving)
{
    frm_QDX* ph = Oeffnen(1);
    ASSERT_TRUE(ph);
    d.dialoge.abbrechenNachAbfragen = 7; // three channels: cancelled in block 3, two complete blocks stay
    ph->LeseLoggerspeicher(-1);
    const int32_t gelesen = ph->Daten().Datensaetze();
    ASSERT_EQ(gelesen, 240);
    const QString teil = LadeText(995).arg(gelesen).arg(5000); // the demo's pH meter holds 5000
    auto* hinweis = ph->findChild<QLabel*>(QStringLiteral("lbl_Hinweis"));
    ASSERT_TRUE(hinweis);
    EXPECT_EQ(hinweis->text(), teil);
    EXPECT_FALSE(hinweis->isHidden());

    d.dialoge.antworten = {Antwort::Nein};
    ph->Schliessen();
    ASSERT_FALSE(d.dialoge.boxen.isEmpty());
    EXPECT_EQ(d.dialoge.boxen.last().text, teil + QLatin1Char('\n') + LadeText(722));
}

TEST_F(QDXFenster, ClosingDuringAReadOutKeepsEverythingUntilTheReadOutEnds)
{
    ASSERT_TRUE(Oeffnen(11)); // keeps the port open while the pH meter's windows come and go
    const struct {
        const char* name;
        std::function<void(frm_QDX&)> schliessen;
    } faelle[] = {
        {"the window", [](frm_QDX& f) { f.Schliessen(); }},
        {"the program", [this](frm_QDX&) { mdi->close(); }},
    };
    for (const auto& f : faelle) {
        frm_QDX* ph = Oeffnen(1);
        ASSERT_TRUE(ph) << f.name;
        const int16_t slot = ph->MyIndex();
        QPointer<frm_QDX> fenster(ph);
        int versuche = 0;
        d.dialoge.signaltoene = 0;
        // The user closes while the read-out lets events through.
        d.dialoge.beiAbfrage = [&] {
            if (fenster && versuche++ < 3)
                f.schliessen(*fenster);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(fenster) << f.name << ": the window was deleted under its read-out";
            EXPECT_TRUE(Register().QDXInBenutzung(slot)) << f.name << ": the slot was freed under the read-out";
        };
        ph->LeseLoggerspeicher(-1);
        d.dialoge.beiAbfrage = nullptr;
        ASSERT_TRUE(fenster) << f.name;
        EXPECT_EQ(ph->Daten().Datensaetze(), 5000) << f.name;
        EXPECT_GT(d.dialoge.signaltoene, 0) << f.name << ": the refused close is heard";

        Register().QDXStatus[slot].DatenGeaendert = 0;
        ph->Schliessen();
        EXPECT_FALSE(Register().QDXInBenutzung(slot)) << f.name << ": closes once the read-out is over";
    }
}

TEST_F(QDXFenster, CancelOnTheUnsavedDataQuestionKeepsEverythingOpen)
{
    frm_QDX* ph = Oeffnen(1);
    frm_QDX* leitwert = Oeffnen(11);
    ASSERT_TRUE(ph && leitwert);
    ph->LeseLoggerspeicher(-1);
    leitwert->LeseLoggerspeicher(-1);
    const int16_t diagramm = mdi->DiagrammFensterOeffnen(QStringLiteral("Diagram 1"));
    ASSERT_TRUE(Register().DiagrammInBenutzung(diagramm));

    d.dialoge.antworten = {Antwort::Abbrechen};
    ph->Schliessen();
    EXPECT_EQ(d.dialoge.boxen.last().knoepfe, Knoepfe::JaNeinAbbrechen);
    EXPECT_TRUE(Register().QDXInBenutzung(ph->MyIndex()));
    EXPECT_EQ(Register().QDXStatus[ph->MyIndex()].DatenGeaendert, -1);

    // Closing the program: No for the first window, Cancel for the second.
    d.dialoge.antworten = {Antwort::Nein, Antwort::Abbrechen};
    mdi->close();
    EXPECT_TRUE(d.dialoge.antworten.empty());
    EXPECT_TRUE(Register().DiagrammInBenutzung(diagramm));
    for (frm_QDX* fenster : {ph, leitwert}) {
        EXPECT_TRUE(Register().QDXInBenutzung(fenster->MyIndex())) << qPrintable(fenster->Titel());
        EXPECT_EQ(Register().QDXStatus[fenster->MyIndex()].DatenGeaendert, -1)
            << "still unsaved: " << qPrintable(fenster->Titel());
    }
}

namespace {

// The demo bus, with the pH meter falling silent after a number of requests.
class VerstummendesGeraet : public QDXFenster, public testing::WithParamInterface<int> {
protected:
    std::unique_ptr<sim::SimTransport> Bus() override
    {
        QJsonObject szenario = QJsonDocument::fromJson(sim::DemoSzenario()).object();
        szenario[QStringLiteral("faults")] = QJsonObject{
            {QStringLiteral("vanish"),
             QJsonArray{QJsonObject{{QStringLiteral("address"), 1}, {QStringLiteral("afterRequests"), GetParam()}}}}};
        return sim::SimTransport::AusJson(QJsonDocument(szenario).toJson());
    }
};

} // namespace

TEST_P(VerstummendesGeraet, OpeningItsWindowTellsOnceWhatWentWrong)
{
    ASSERT_TRUE(bus->Fehler().isEmpty()) << qPrintable(bus->Fehler());
    Oeffnen(1);
    mdi->TimerAbgelaufen(); // the poll finds it silent and closes its window
    // One box about the lost connection, at most one about what it cut short.
    EXPECT_LE(d.dialoge.boxen.size(), 2);
    QStringList texte;
    for (const auto& box : d.dialoge.boxen)
        texte << box.titel + QStringLiteral(": ") + box.text;
    EXPECT_EQ(texte.removeDuplicates(), 0) << qPrintable(texte.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Fenster, VerstummendesGeraet, testing::Values(0, 1, 3, 6, 10, 15, 20, 30));

TEST_F(QDXFenster, CalibrationHeadersAreWholeInEveryLanguage)
{
    ASSERT_TRUE(Oeffnen(11)); // keeps the port open while the pH meter's windows come and go
    for (const int16_t basis : kSprachbasen) {
        Zustand().SprachBasis = basis;
        frm_QDX* ph = Oeffnen(1);
        ASSERT_TRUE(ph);
        auto* tabelle = ph->findChild<QTableWidget*>(QStringLiteral("grd_KalData"));
        ASSERT_TRUE(tabelle);
        ASSERT_GT(tabelle->columnCount(), 0);
        for (int s = 0; s < tabelle->columnCount(); ++s)
            EXPECT_GE(tabelle->columnWidth(s), tabelle->horizontalHeader()->sectionSizeHint(s))
                << basis << ": " << qPrintable(tabelle->horizontalHeaderItem(s)->text());
        ph->Schliessen();
    }
}
