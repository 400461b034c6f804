// Diagram windows on the demo bus: the series dialog, the data paths from the
// instrument windows into the charts, and what closing windows does to them.

#include "diagram/frm_Diagramm.h"
#include "diagram/Kanalserie.h"

#include "state/Fensterregister.h"
#include "app/MDI.h"
#include "shell/Menueleiste.h"
#include "app/Programm.h"
#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Quorlink.h"
#include "diagram/Diagram.h"
#include "diagram/Kurvenauswahl.h"
#include "diagram/Kurvenliste.h"
#include "instrument/frm_QDX.h"
#include "print/frm_Print.h"
#include "sim/SimTransport.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <qcustomplot.h>

#include <cmath>
#include <map>
#include <set>

using namespace kovra;

namespace {

// Checks diagram windows by driving the MDI shell against the simulated demo bus. Each test opens
// instrument windows, reads their logger memory, then makes diagrams through the toolbar or menu
// action; the series dialog that opens is answered by a hook installed in SetUp. The fixture
// fields auswahl, name and alleLassen steer that hook, and gezeigt records what the dialog offered
// before it was answered. SerienVon and Anzahl turn a diagram's groups into comparable (window
// index, channel) lists and counts. TearDown clears the hook, the data-changed flags and all
// subwindows before closing the bus, so each test starts with free slots.
constexpr int16_t kPh = 1, kLeitwert = 11; // demo bus: pH meter (3 channels), conductivity meter (2)

// (source slot, channel) of every series, group by group.
using Serien = std::vector<std::vector<std::pair<int, int>>>;

// Walks groups and series 1-based, as frm_Diagramm numbers them, and also checks that each series
// has QuellFormArt 0, so a series of any other source kind fails the test.
Serien SerienVon(const frm_Diagramm& fenster)
{
    Serien gruppen;
    for (int g = 1; g <= fenster.NumGroups(); ++g) {
        gruppen.emplace_back();
        for (int s = 1; s <= fenster.NumSeries(g); ++s) {
            EXPECT_EQ(fenster.QuellFormArt(g, s), 0);
            gruppen.back().emplace_back(fenster.QuellModul(g, s), fenster.QuellKanal(g, s));
        }
    }
    return gruppen;
}

// Adds up the series of all groups; groups of 1 and 2 series give 3. The limit test compares this
// total with 10.
int Anzahl(const frm_Diagramm& fenster)
{
    int n = 0;
    for (int g = 1; g <= fenster.NumGroups(); ++g)
        n += fenster.NumSeries(g);
    return n;
}

// Fixture whose SetUp starts a fresh MDI and demo bus and installs the series-dialog hook. Tests
// set auswahl, name or alleLassen before triggering a dialog, then read gezeigt.
class Diagrammfenster_ : public test::Testfall {
protected:
    void SetUp() override
    {
        Testfall::SetUp();
        mdi = std::make_unique<MDI>();
        BefehleVerdrahten(*mdi);
        mdi->Starten();
        // Opens the bus over the simulated demo transport; the addresses the tests use (1, 11 and
        // 21) are instruments of this demo bus.
        quorlink::OeffneMitTransport(sim::SimTransport::Demo(), 8);
        // The series dialog ticks what the test asks for and answers OK.
        frm_DiagrammOeffnen::SetzeAusfuehrung([this](frm_DiagrammOeffnen& dialog) {
            // Takes the snapshot before any tick or name changes, so it shows what the dialog
            // itself proposed.
            gezeigt.push_back({dialog.windowTitle(), dialog.Name().text(), dialog.Name().isEnabled(),
                               dialog.Kurven1().Loggercount()});
            Kurven& liste = dialog.Kurven1();
            for (int n = 1; n <= liste.Loggercount(); ++n) {
                for (int k = 1; k <= liste.Kurvencount(n); ++k) {
                    // Unless alleLassen is set, a channel is ticked exactly when auswahl lists it
                    // under that logger's window title. A logger missing from auswahl gets an
                    // empty set from operator[], so all of its channels are unticked.
                    if (!alleLassen)
                        liste.SetItem(n, k, auswahl[liste.LoggerName(n)].contains(k));
                }
            }
            // A null name keeps the dialog's proposal, such as Diagram 1. An empty but non-null
            // string overwrites it, which the second case of the first test relies on.
            if (!name.isNull())
                dialog.Name().setText(name);
            // Confirms at once, so trigger() returns with the diagram already made or refused.
            dialog.OkGeklickt();
        });
    }
    void TearDown() override
    {
        // Removes the hook so that no later dialog calls this lambda, which captures this fixture.
        frm_DiagrammOeffnen::SetzeAusfuehrung({});
        // Resets DatenGeaendert for slots 1 up to QDXAnzahlPlaetze() - 1, so no refresh flag
        // carries over into the next test.
        for (int16_t slot = 1; slot < Register().QDXAnzahlPlaetze(); ++slot)
            Register().QDXStatus[slot].DatenGeaendert = 0;
        mdi->Arbeitsflaeche()->closeAllSubWindows();
        // closeAllSubWindows only schedules deletion; flushing DeferredDelete destroys the windows
        // before the bus is closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quorlink::QLCloseCom();
    }

    // Opens a window for a bus address and finds it through the register slot that
    // QDXFensterOeffnen returns. aufzeichnung is passed straight to LeseLoggerspeicher, and lesen
    // false leaves the window without data.
    frm_QDX* Oeffnen(int16_t adresse, int16_t aufzeichnung = -1, bool lesen = true)
    {
        const int16_t slot = mdi->QDXFensterOeffnen(QStringLiteral("Address %1").arg(adresse), adresse);
        // dynamic_cast yields null if the slot holds another kind of window; the callers'
        // ASSERT_TRUE catches that.
        auto* fenster = dynamic_cast<frm_QDX*>(Register().QDXFenster[slot]);
        if (fenster && lesen)
            fenster->LeseLoggerspeicher(aufzeichnung);
        return fenster;
    }
    // Runs the toolbar's diagram button with the given channels ticked.
    void NeuesDiagramm(std::map<QString, std::set<int>> kanaele)
    {
        auswahl = std::move(kanaele);
        mdi->Werkzeugaktion(13)->trigger();
    }
    // Closes through the enclosing QMdiSubWindow, as a user would, then flushes deferred deletes
    // so register slots and diagram series show the close at once.
    void Schliessen(QWidget* fenster)
    {
        qobject_cast<QMdiSubWindow*>(fenster->parentWidget())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Snapshot of the series dialog as it opened: caption, preset name, whether the name field was
    // enabled, and how many loggers it listed.
    struct Gezeigt {
        QString titel, name;
        bool nameAenderbar;
        int eintraege;
    };
    std::vector<Gezeigt> gezeigt;
    std::map<QString, std::set<int>> auswahl;
    bool alleLassen = false;
    QString name;
    std::unique_ptr<MDI> mdi;
};

} // namespace

// Runs the dialog three times over the same windows. The window opened without a read-out is not
// listed, so each run shows two entries. Each diagram made is closed again, so slot 1 is free and
// proposed on every run.
TEST_F(Diagrammfenster_, SeriesDialogMakesANewDiagramOfTheTickedChannels)
{
    frm_QDX* ph = Oeffnen(kPh);
    frm_QDX* leitwert = Oeffnen(kLeitwert);
    frm_QDX* leer = Oeffnen(21, -1, false); // no records: not listed
    ASSERT_TRUE(ph && leitwert && leer);
    const int p = ph->MyIndex(), l = leitwert->MyIndex();
    const QString PH = ph->windowTitle(), LW = leitwert->windowTitle();

    struct Fall {
        std::map<QString, std::set<int>> auswahl;
        QString name;
        Serien gruppen; // empty: no diagram
    };
    // Expected groups list series as (MyIndex, channel) pairs in group order. An empty expectation
    // marks a run that must leave slot 1 unused.
    const Fall faelle[] = {
        // pH, then °C of both windows: the temperatures share a group
        {{{PH, {1, 3}}, {LW, {2}}}, QStringLiteral("Tank 4"), {{{p, 1}}, {{p, 3}, {l, 2}}}},
        // an empty name is taken as typed; the caption still says Diagram 1
        {{{LW, {1, 2}}}, QStringLiteral(""), {{{l, 1}}, {{l, 2}}}},
        {{}, QStringLiteral("nothing ticked"), {}},
    };
    for (const Fall& fall : faelle) {
        gezeigt.clear();
        auswahl = fall.auswahl;
        name = fall.name;
        mdi->Werkzeugaktion(13)->trigger();

        // Exactly one dialog opens per trigger, even when nothing gets ticked.
        ASSERT_EQ(gezeigt.size(), 1u);
        EXPECT_EQ(gezeigt[0].titel, LadeText(11));
        EXPECT_EQ(gezeigt[0].name, QStringLiteral("Diagram 1")) << "the slot the diagram will get";
        EXPECT_TRUE(gezeigt[0].nameAenderbar);
        EXPECT_EQ(gezeigt[0].eintraege, 2);

        frm_Diagramm* fenster = Diagrammfenster(1);
        if (fall.gruppen.empty()) {
            EXPECT_FALSE(fenster) << "no diagram without a channel";
            continue;
        }
        ASSERT_TRUE(fenster);
        EXPECT_EQ(fenster->windowTitle(), QStringLiteral("Diagram 1"));
        // MyName holds the typed name, which can differ from the caption.
        EXPECT_EQ(fenster->MyName(), fall.name);
        // The Tag property carries the slot number as text.
        EXPECT_EQ(fenster->property("Tag").toString(), QStringLiteral("1"));
        EXPECT_EQ(SerienVon(*fenster), fall.gruppen);
        EXPECT_FALSE(fenster->Diagramm().BatchMode());
        Schliessen(fenster);
        EXPECT_FALSE(Register().DiagrammInBenutzung(1)) << "closing frees the slot";
    }
    // No message box was raised in any of the three runs, including the one with nothing ticked.
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
}

// Both diagrams start with all five channels of the two windows.
TEST_F(Diagrammfenster_, AddingSeriesStopsAtTenPerDiagram)
{
    frm_QDX* ph = Oeffnen(kPh);
    frm_QDX* leitwert = Oeffnen(kLeitwert);
    ASSERT_TRUE(ph && leitwert);
    alleLassen = true; // every channel starts ticked: five per run
    mdi->Werkzeugaktion(13)->trigger();
    mdi->Werkzeugaktion(13)->trigger();
    frm_Diagramm* erstes = Diagrammfenster(1);
    frm_Diagramm* zweites = Diagrammfenster(2);
    ASSERT_TRUE(erstes && zweites);
    EXPECT_EQ(zweites->windowTitle(), QStringLiteral("Diagram 2"));

    struct Fall {
        int16_t ziel;
        int danach;
        int meldungen; // text 723, once per run of the dialog
    };
    // Diagram 1 goes from 5 to 10 without a message. Adding again would pass 10, so it stays at 10
    // and text 723 is shown once. Diagram 2 then goes from 5 to 10 quietly.
    const Fall faelle[] = {{1, 10, 0}, {1, 10, 1}, {2, 10, 0}};
    for (const Fall& fall : faelle) {
        gezeigt.clear();
        d.dialoge.boxen.clear();
        frm_Diagramm* ziel = Diagrammfenster(fall.ziel);
        // Adding reuses the series dialog, with the name field disabled and showing the caption.
        ziel->Menues().Aktion(QStringLiteral("mnu_DKurvenHinzufuegen"))->trigger();
        ASSERT_EQ(gezeigt.size(), 1u);
        EXPECT_EQ(gezeigt[0].titel, LadeText(12));
        EXPECT_FALSE(gezeigt[0].nameAenderbar);
        EXPECT_EQ(gezeigt[0].name, ziel->windowTitle()) << "the caption, not the diagram's name";
        EXPECT_EQ(Anzahl(*ziel), fall.danach);
        ASSERT_EQ(d.dialoge.boxen.size(), fall.meldungen);
        for (const auto& box : d.dialoge.boxen)
            EXPECT_EQ(box.text, LadeText(723));
    }
    EXPECT_EQ(Anzahl(*Diagrammfenster(1)), 10);
    EXPECT_EQ(Register().DiagrammAnzahlPlaetze(), 3) << "adding made no new diagram";
}

// In the table, 99999999 stays a value while 100000000 and above become gaps; negative values and
// zero stay too.
TEST_F(Diagrammfenster_, ErrorValuesBecomeGaps)
{
    struct Fall {
        double wert;
        bool luecke;
    };
    const Fall faelle[] = {{99999999.0, false}, {100000000.0, true}, {100000002.0, true}, {-1999.9, false}, {0, false}};
    std::vector<double> werte;
    for (const Fall& f : faelle)
        werte.push_back(f.wert);
    const std::vector<double> ergebnis = MitFehlerluecken(werte);
    ASSERT_EQ(ergebnis.size(), werte.size());
    for (std::size_t i = 0; i < werte.size(); ++i)
        EXPECT_EQ(ergebnis[i], faelle[i].luecke ? 1e308 : faelle[i].wert) << faelle[i].wert;

    // The pH meter's recording has sensor errors in channel 1; they show as
    // gaps, the first time and after a read-out refreshes the diagram.
    frm_QDX* ph = Oeffnen(kPh);
    ASSERT_TRUE(ph);
    NeuesDiagramm({{ph->windowTitle(), {1}}});
    frm_Diagramm* fenster = Diagrammfenster(1);
    ASSERT_TRUE(fenster);
    // The first pass checks the diagram as created; the second pass checks it after the read-out
    // at the end of the first pass has refreshed it.
    for (int lauf = 0; lauf < 2; ++lauf) {
        const Messdaten& daten = ph->Daten();
        auto graph = fenster->Diagramm().Plot()->graph(0)->data();
        ASSERT_EQ(graph->size(), daten.Datensaetze());
        int fehler = 0;
        // Messdaten records are 1-based and graph points are 0-based, hence at(i - 1).
        for (int32_t i = 1; i <= daten.Datensaetze(); ++i) {
            const bool istFehler = quorlink::IstFehlerwert(daten.Daten_Y(1, i));
            fehler += istFehler;
            ASSERT_EQ(std::isnan(graph->at(i - 1)->value), istFehler) << "record " << i << ", run " << lauf;
        }
        EXPECT_GT(fehler, 0) << "the demo recording holds error values";
        // Ymax of group 1 stays under 1e6, so the error values do not enter the axis range.
        EXPECT_LT(fenster->Ymax(1), 1e6);
        ph->LeseLoggerspeicher(-1);
    }
}

// The conductivity window is read first with recording 0, then again with 1, 2 and 0 while two
// diagrams show it. Each of its series must then hold the new record count and last value, while
// pH series keep phSaetze records.
TEST_F(Diagrammfenster_, ReadOutRefreshesEveryDiagramShowingThatWindow)
{
    frm_QDX* leitwert = Oeffnen(kLeitwert, 0);
    frm_QDX* ph = Oeffnen(kPh);
    ASSERT_TRUE(leitwert && ph);
    const QString LW = leitwert->windowTitle(), PH = ph->windowTitle();
    NeuesDiagramm({{LW, {1}}, {PH, {1}}});
    NeuesDiagramm({{LW, {1, 2}}});
    const int32_t phSaetze = ph->Daten().Datensaetze();

    // Recordings of different lengths, so a series that kept its old data shows.
    for (const int16_t aufzeichnung : {1, 2, 0}) {
        leitwert->LeseLoggerspeicher(aufzeichnung);
        const Messdaten& neu = leitwert->Daten();
        ASSERT_GT(neu.Datensaetze(), 0);
        for (int16_t slot : {1, 2}) {
            frm_Diagramm* fenster = Diagrammfenster(slot);
            ASSERT_TRUE(fenster);
            for (int g = 1; g <= fenster->NumGroups(); ++g) {
                for (int s = 1; s <= fenster->NumSeries(g); ++s) {
                    const bool vomLeitwert = fenster->QuellModul(g, s) == leitwert->MyIndex();
                    const int k = fenster->QuellKanal(g, s);
                    // Graphs are numbered across the groups in order.
                    int graph = s - 1;
                    for (int h = 1; h < g; ++h)
                        graph += fenster->NumSeries(h);
                    auto daten = fenster->Diagramm().Plot()->graph(graph)->data();
                    ASSERT_EQ(daten->size(), vomLeitwert ? neu.Datensaetze() : phSaetze)
                        << "recording " << aufzeichnung << ", diagram " << slot;
                    if (vomLeitwert) {
                        EXPECT_DOUBLE_EQ(daten->at(daten->size() - 1)->value, neu.Daten_Y(k, neu.Datensaetze()));
                    }
                }
            }
        }
    }
}

// Closing the pH window must take its series out of every diagram. Diagram 1 keeps only
// conductivity channel 2, Diagram 2 is left with no series and closes, and Diagram 3 is unchanged.
TEST_F(Diagrammfenster_, ClosingAnInstrumentWindowTakesItsSeriesOut)
{
    frm_QDX* ph = Oeffnen(kPh);
    frm_QDX* leitwert = Oeffnen(kLeitwert);
    ASSERT_TRUE(ph && leitwert);
    const QString PH = ph->windowTitle(), LW = leitwert->windowTitle();
    const int l = leitwert->MyIndex();
    NeuesDiagramm({{PH, {1, 3}}, {LW, {2}}}); // Diagram 1: mixed
    NeuesDiagramm({{PH, {1, 2, 3}}});         // Diagram 2: pH meter only
    NeuesDiagramm({{LW, {1}}});               // Diagram 3: conductivity only
    ASSERT_TRUE(Diagrammfenster(1) && Diagrammfenster(2) && Diagrammfenster(3));

    // Answers the save question with No so the close goes through.
    d.dialoge.antworten = {Antwort::Nein}; // the read-out is not saved
    Schliessen(ph);
    // The pH window was opened first and held instrument slot 1.
    ASSERT_FALSE(Register().QDXInBenutzung(1));

    struct Fall {
        int16_t slot;
        bool offen;
        Serien gruppen;
    };
    const Fall faelle[] = {
        {1, true, {{{l, 2}}}},
        {2, false, {}},
        {3, true, {{{l, 1}}}},
    };
    for (const Fall& fall : faelle) {
        frm_Diagramm* fenster = Diagrammfenster(fall.slot);
        EXPECT_EQ(Register().DiagrammInBenutzung(fall.slot), fall.offen) << fall.slot;
        // A closed diagram has no window to inspect, so only open ones are compared.
        if (fenster) {
            EXPECT_EQ(SerienVon(*fenster), fall.gruppen) << fall.slot;
        }
    }
    int fenster = 0;
    for (QMdiSubWindow* sub : mdi->Arbeitsflaeche()->subWindowList())
        fenster += qobject_cast<frm_Diagramm*>(sub->widget()) != nullptr;
    EXPECT_EQ(fenster, 2) << "the emptied diagram's window is gone";

    // The freed slot is the next diagram's.
    NeuesDiagramm({{LW, {1}}});
    ASSERT_TRUE(Diagrammfenster(2));
    EXPECT_EQ(Diagrammfenster(2)->windowTitle(), QStringLiteral("Diagram 2"));
    EXPECT_EQ(Register().DiagrammAnzahlPlaetze(), 4);
}

// The steps run in order and share ph and diagramm. After each step, the toolbar diagram button
// must be enabled exactly as the step states, and so must the pH window's menu entry while that
// window is open.
TEST_F(Diagrammfenster_, DiagramButtonFollowsWhetherAnyWindowHasData)
{
    QAction* knopf = mdi->Werkzeugaktion(13);
    frm_QDX* ph = Oeffnen(kPh, -1, false);
    ASSERT_TRUE(ph);
    const auto menue = [](const Menueleiste& m) { return m.Aktion(QStringLiteral("mnu_DNeuesDiagramm"))->isEnabled(); };

    struct Schritt {
        const char* was;
        std::function<void()> tun;
        bool aktiv;
    };
    frm_Diagramm* diagramm = nullptr;
    const Schritt schritte[] = {
        {"window without data", [] {}, false},
        {"read-out", [&] { ph->LeseLoggerspeicher(-1); }, true},
        {"diagram opened",
         [&] {
             NeuesDiagramm({{ph->windowTitle(), {1}}});
             diagramm = Diagrammfenster(1);
             ASSERT_TRUE(diagramm);
             EXPECT_TRUE(menue(diagramm->Menues()));
             EXPECT_TRUE(mdi->Werkzeugaktion(3)->isEnabled()) << "a diagram can be printed";
         },
         true},
        {"diagram closed, instrument window active again", [&] { Schliessen(diagramm); }, true},
        {"instrument window closed",
         [&] {
             d.dialoge.antworten = {Antwort::Nein};
             Schliessen(ph);
         },
         false},
    };
    for (const Schritt& s : schritte) {
        s.tun();
        EXPECT_EQ(knopf->isEnabled(), s.aktiv) << s.was;
        // After the last step the pH window is gone, so its menu is no longer checked.
        if (Register().QDXInBenutzung(1)) {
            EXPECT_EQ(menue(ph->Menues()), s.aktiv) << s.was;
        }
    }
    EXPECT_FALSE(Register().FensterOffen());
}

TEST_F(Diagrammfenster_, EveryWindowsConfigurationMenuOffersTheBroker)
{
    int geoeffnet = 0;
    // Replaces the broker command with a counter, so each menu entry can be checked to reach it
    // exactly once.
    mdi->Befehle().Registriere(
        Befehle::Broker, [&geoeffnet] { ++geoeffnet; }, true);
    frm_QDX* ph = Oeffnen(kPh, -1, false);
    ASSERT_TRUE(ph);
    ph->LeseLoggerspeicher(-1);
    NeuesDiagramm({{ph->windowTitle(), {1}}});
    ASSERT_TRUE(Diagrammfenster(1));
    const std::pair<const char*, QAction*> punkte[] = {
        {"main window", mdi->Menueaktion(QStringLiteral("mnu_KBroker"))},
        {"instrument window", ph->Menues().Aktion(QStringLiteral("mnu_KBroker"))},
        {"diagram window", Diagrammfenster(1)->Menues().Aktion(QStringLiteral("mnu_KBroker"))},
    };
    for (const auto& [fenster, punkt] : punkte) {
        ASSERT_TRUE(punkt) << fenster;
        EXPECT_EQ(punkt->text(), LadeText(1678)) << fenster;
        const int vorher = geoeffnet;
        punkt->trigger();
        EXPECT_EQ(geoeffnet, vorher + 1) << fenster;
    }
}

namespace {

// Answers the print dialog as soon as it shows: PDF printer, then OK.
class DruckAntwort : public QObject {
public:
    QString titel;
    // Watches every object in the application and acts only on the Show event of an frm_Print. The
    // answer is queued so it runs after the show has finished: it picks the PDF printer and clicks
    // OK. Returning false lets the event continue normally.
    bool eventFilter(QObject* objekt, QEvent* ereignis) override
    {
        auto* dialog = qobject_cast<frm_Print*>(objekt);
        if (!dialog || ereignis->type() != QEvent::Show)
            return false;
        // Keeps the caption so the test can tell which diagram was printed.
        titel = dialog->windowTitle();
        QMetaObject::invokeMethod(
            dialog,
            [dialog] {
                auto* drucker = dialog->findChild<QComboBox*>(QStringLiteral("cmb_Printer"));
                drucker->setCurrentIndex(drucker->findText(frm_Print::PdfDrucker()));
                dialog->findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();
            },
            Qt::QueuedConnection);
        return false;
    }
};

} // namespace

// Makes two diagrams, the second one named Tank 4 and active. Toolbar action 3 prints it to the
// PDF path supplied through d.dialoge.dateien, and Export then writes an SVG of the same window.
TEST_F(Diagrammfenster_, ToolbarPrintsTheActiveDiagram)
{
    frm_QDX* ph = Oeffnen(kPh);
    ASSERT_TRUE(ph);
    NeuesDiagramm({{ph->windowTitle(), {1}}});
    name = QStringLiteral("Tank 4");
    NeuesDiagramm({{ph->windowTitle(), {3}}});
    frm_Diagramm* fenster = Diagrammfenster(2);
    ASSERT_TRUE(fenster);
    // The toolbar prints the active subwindow, so the second diagram must be the one in front.
    ASSERT_EQ(mdi->Arbeitsflaeche()->activeSubWindow()->widget(), fenster);

    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("diagram.pdf"));
    d.dialoge.dateien = {pdf};
    DruckAntwort antwort;
    // Installed only around the trigger, so no other dialog gets answered.
    qApp->installEventFilter(&antwort);
    mdi->Werkzeugaktion(3)->trigger();
    qApp->removeEventFilter(&antwort);

    EXPECT_EQ(antwort.titel, QStringLiteral("Print: Diagram 2"));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty()) << "no report failure (text 725)";
    QFile datei(pdf);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    // A PDF file starts with %PDF-, so the first five bytes show that a PDF was written.
    EXPECT_TRUE(datei.read(5) == "%PDF-");
    EXPECT_EQ(fenster->MyName(), QStringLiteral("Tank 4")) << "the chart has its title back";

    // File -> Export saves the same diagram as a drawing.
    const QString svg = ordner.filePath(QStringLiteral("diagram.svg"));
    d.dialoge.dateien = {svg};
    QAction* export_ = fenster->Menues().Aktion(QStringLiteral("mnu_DExport"));
    ASSERT_TRUE(export_->isEnabled());
    export_->trigger();
    QFile zeichnung(svg);
    ASSERT_TRUE(zeichnung.open(QIODevice::ReadOnly));
    // The exported drawing must contain an svg element.
    EXPECT_TRUE(zeichnung.readAll().contains("<svg"));
}

// The window at address 21 gets a read-out. Its last data channel is the L-Id channel, and when OK
// is pressed on the dialog's own ticks, every other channel becomes a series: DatenKanalzahl() - 1
// in all.
TEST_F(Diagrammfenster_, TheLIdChannelIsNotTickedUnasked)
{
    frm_QDX* oxi = Oeffnen(21); // demo bus: manual logger with L-Ids
    ASSERT_TRUE(oxi);
    const Messdaten& daten = oxi->Daten();
    // Precondition: the last data channel is the L-Id channel, which the checks below exclude.
    ASSERT_TRUE(daten.IstLIdKanal(daten.DatenKanalzahl()));
    alleLassen = true; // OK on what the dialog ticks itself
    mdi->Werkzeugaktion(13)->trigger();
    frm_Diagramm* fenster = Diagrammfenster(1);
    ASSERT_TRUE(fenster);
    EXPECT_EQ(Anzahl(*fenster), daten.DatenKanalzahl() - 1);
    for (int g = 1; g <= fenster->NumGroups(); ++g)
        for (int s = 1; s <= fenster->NumSeries(g); ++s)
            EXPECT_NE(fenster->QuellKanal(g, s), daten.DatenKanalzahl());
}
