/*
 * Hosts one chart in a window tied to a register slot, builds that window's menu bar, and keeps
 * the menu check marks in step with the chart through the chart's signals. When the window is
 * activated it puts its own menu bar up in the main window; on its first close it hands its slot
 * back to the register. The free functions at the end are how instrument windows reach diagrams.
 * They look up each open diagram window by slot and add, replace, extend or remove the series of
 * one instrument's channels in it. Printing fills the print dialog's diagram part with series
 * sources and callbacks, then runs the dialog modally.
 */
#include "diagram/frm_Diagramm.h"

#include "shell/Befehlsverteiler.h"
#include "state/Fensterregister.h"
#include "shell/Hauptfenster.h"
#include "shell/Kindmenues.h"
#include "shell/Menueleiste.h"
#include "common/Benutzerdialoge.h"
#include "data/Messdaten.h"
#include "diagram/Diagram.h"
#include "diagram/Kanalserie.h"
#include "diagram/Kurvenauswahl.h"
#include "print/Druckbericht.h"
#include "print/frm_Print.h"
#include "instrument/frm_QDX.h"
#include "instrument/QDXGeraet.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace kovra {

// The order matters. The menu bar must exist before Haken is called below, because Haken looks
// actions up by name in m_menues.
frm_Diagramm::frm_Diagramm(Hauptfenster& mdi, int16_t slot, const QString& name, QWidget* parent)
    : QWidget(parent), m_mdi(mdi), m_slot(slot)
{
    setObjectName(QStringLiteral("frm_Diagramm"));
    setProperty("Tag", QString::number(slot));
    setWindowTitle(LadeText(10) + QLatin1Char(' ') + QString::number(slot));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_diagramm = new Diagram(this);
    m_diagramm->setObjectName(QStringLiteral("Diagram1"));
    m_diagramm->SetzeTitel(name);
    layout->addWidget(m_diagramm);
    resize(640, 420);

    MenuesBauen();
    // Window load: the chart may raise its events from here on.
    m_diagramm->SetHostReady(true);
    m_menues->TexteSetzen();
    m_diagramm->SetLanguage(Zustand().SprachBasis);
    // The first three check marks start from the chart's current state; the toolbar mark starts on
    // without asking the chart.
    Haken("mnu_DLegende", m_diagramm->LegendVisible());
    Haken("mnu_DSymbole", m_diagramm->SymbolsVisible());
    Haken("mnu_DCursor", m_diagramm->CursorVisible());
    Haken("mnu_DToolbar", true);

    // Each chart signal refreshes only the check mark it concerns, except StateChanged, which runs
    // all of CheckMenues.
    connect(m_diagramm, &Diagram::AddSeriesRequest, this, [this] { KurvenHinzufuegen(); });
    connect(m_diagramm, &Diagram::StateChanged, this, &frm_Diagramm::CheckMenues);
    connect(m_diagramm, &Diagram::CursorChanged, this, [this] { Haken("mnu_DCursor", m_diagramm->CursorVisible()); });
    connect(m_diagramm, &Diagram::SymbolsChanged, this,
            [this] { Haken("mnu_DSymbole", m_diagramm->SymbolsVisible()); });
    connect(m_diagramm, &Diagram::LegendChanged, this, [this] { Haken("mnu_DLegende", m_diagramm->LegendVisible()); });
}

// Builds the bar from the shared builders: the file and instrument menus first, then this window's
// diagram menu, then the configuration, window and info menus.
void frm_Diagramm::MenuesBauen()
{
    m_menues = new Menueleiste(this);
    Dateibefehle datei;
    datei.schliessen = [this] { Schliessen(); };
    datei.drucken = Bewacht([this] { mnu_DDrucken_Click(); });
    datei.exportieren = [this] { m_diagramm->ExportDialog(); };
    DateimenueBauen(*m_menues, m_mdi, datei);
    // Storing is an instrument window's business, and so is clearing a logger.
    GeraetemenueBauen(*m_menues, m_mdi, {});
    m_menues->Aktion(QStringLiteral("mnu_MClear"))->setVisible(false);

    // The lambdas below capture d by reference; the chart is a child widget of this window.
    Menueleiste& m = *m_menues;
    Diagram& d = *m_diagramm;
    QMenu* diagramm = m.Menue(QStringLiteral("mnu_Diagramm"), 180);
    m.Punkt(diagramm, QStringLiteral("mnu_DNeuesDiagramm"), 181,
            [this] { m_mdi.Befehle().Ausfuehren(Befehle::Diagramm); });
    m.Punkt(diagramm, QStringLiteral("mnu_DUmbenennen"), 190, [&d] { d.RenameDialog(); });
    diagramm->addSeparator();
    m.Punkt(diagramm, QStringLiteral("mnu_DCursor"), 189, [this] { mnu_DCursor_Click(); });
    m.Punkt(diagramm, QStringLiteral("mnu_DLegende"), 182, [this] { mnu_DLegende_Click(); });
    m.Punkt(diagramm, QStringLiteral("mnu_DSymbole"), 183, [this, &d] {
        d.ToggleSymbols();
        Haken("mnu_DSymbole", d.SymbolsVisible());
    });
    // This item gets no handler through Punkt; the connection below drives the toolbar from the
    // action's new check state instead.
    QAction* leiste = m.Punkt(diagramm, QStringLiteral("mnu_DToolbar"), 193);
    // Checkable actions invert their check before `triggered` arrives.
    connect(leiste, &QAction::triggered, this, [&d](bool an) { d.SetToolbarVisible(an); });
    diagramm->addSeparator();
    m.Punkt(diagramm, QStringLiteral("mnu_DZoomAlles"), 184, [&d] { d.ZoomAll(); });
    m.Punkt(diagramm, QStringLiteral("mnu_DZoomZurueck"), 185, [&d] { d.ZoomBack(); });
    diagramm->addSeparator();
    m.Punkt(diagramm, QStringLiteral("mnu_DKurvenHinzufuegen"), 187, [this] { KurvenHinzufuegen(); });
    m.Punkt(diagramm, QStringLiteral("mnu_DKurvenLoeschen"), 188, [this, &d] {
        d.DeleteSeriesDialog();
        CheckMenues();
    });
    diagramm->addSeparator();
    m.Punkt(diagramm, QStringLiteral("mnu_DLabelHinzufuegen"), 191, [&d] { d.AddLabelInteractive(); });
    m.Punkt(diagramm, QStringLiteral("mnu_DLabelsLoeschen"), 192, [&d] { d.DeleteLabels(); });
    diagramm->addSeparator();
    m.Punkt(diagramm, QStringLiteral("mnu_DSettings"), 186, [&d] { d.ShowSettings(); });
    // Haken depends on these four being checkable, because setChecked has no effect on an action
    // that is not checkable.
    for (const char* name : {"mnu_DCursor", "mnu_DLegende", "mnu_DSymbole", "mnu_DToolbar"})
        m.Aktion(QLatin1String(name))->setCheckable(true);

    KonfigurationsmenueBauen(m, m_mdi, false);
    FenstermenueBauen(m, *m_mdi.Arbeitsflaeche());
    InfoBauen(m, m_mdi);
}

// Toggles the cursor and then reads the state back from the chart rather than inverting the mark,
// so the mark follows what the chart actually did.
void frm_Diagramm::mnu_DCursor_Click()
{
    m_diagramm->ToggleCursor();
    Haken("mnu_DCursor", m_diagramm->CursorVisible());
}

void frm_Diagramm::mnu_DLegende_Click()
{
    m_diagramm->ToggleLegend();
    Haken("mnu_DLegende", m_diagramm->LegendVisible());
}

// Sets the toolbar from outside the menu; the mark takes the requested value, not one read back
// from the chart.
void frm_Diagramm::WerkzeugleisteZeigen(bool sichtbar)
{
    m_diagramm->SetToolbarVisible(sichtbar);
    Haken("mnu_DToolbar", sichtbar);
}

// The name must be one that MenuesBauen created in this window's bar.
void frm_Diagramm::Haken(const char* menue, bool an)
{
    m_menues->Aktion(QLatin1String(menue))->setChecked(an);
}

// While Zustand().AuslesenAktiv is set, asking for series does nothing.
void frm_Diagramm::KurvenHinzufuegen()
{
    if (!Zustand().AuslesenAktiv)
        SerienauswahlOeffnen(m_mdi, false, m_slot, this);
}

// These getters forward to the chart with group and series numbers unchanged.
QString frm_Diagramm::MyName() const
{
    return m_diagramm->Titel();
}
int frm_Diagramm::NumGroups() const
{
    return m_diagramm->NumGroups();
}
int frm_Diagramm::NumSeries(int gruppe) const
{
    return m_diagramm->NumSeries(gruppe);
}
int frm_Diagramm::QuellFormArt(int g, int s) const
{
    return m_diagramm->QuellFormArt(g, s);
}
int frm_Diagramm::QuellModul(int g, int s) const
{
    return m_diagramm->QuellModul(g, s);
}
int frm_Diagramm::QuellKanal(int g, int s) const
{
    return m_diagramm->QuellKanal(g, s);
}
// Turns the chart's count into a flag: 2 gives true, 0 gives false.
bool frm_Diagramm::Zoomed(int gruppe) const
{
    return m_diagramm->Zoomed(gruppe) > 0;
}
double frm_Diagramm::Tmin() const
{
    return m_diagramm->Tmin();
}
double frm_Diagramm::Tmax() const
{
    return m_diagramm->Tmax();
}
double frm_Diagramm::Ymin(int gruppe) const
{
    return m_diagramm->Ymin(gruppe);
}
double frm_Diagramm::Ymax(int gruppe) const
{
    return m_diagramm->Ymax(gruppe);
}

bool frm_Diagramm::Zoom(int gruppe, double tmin, double tmax, double ymin, double ymax)
{
    return m_diagramm->Zoom(gruppe, tmin, tmax, ymin, ymax);
}

// Closes first if the chart asked for it, resets the main window's instrument-window state,
// enables toolbar action 3, and then refreshes the menus.
void frm_Diagramm::Aktiviert()
{
    // The user deleted the last series: nothing left to show.
    if (m_diagramm->CloseRequested())
        Schliessen();
    Zustand().QDX_IsActiveForm = 0;
    m_mdi.QDXButtonsAus();
    m_mdi.CheckSchnittstelle();
    m_mdi.Werkzeugaktion(3)->setEnabled(true);
    // This check comes after the possible Schliessen above: once closeEvent has run, the window no
    // longer puts its menu bar up.
    if (!m_geschlossen)
        m_mdi.MenueleisteZeigen(m_menues);
    CheckMenues();
}

void frm_Diagramm::CheckMenues()
{
    m_mdi.CheckMDIMenues();
    WerkzeugleisteSpiegeln(*m_menues, m_mdi);
    // The delete-labels item shows only while the chart has labels.
    m_menues->Aktion(QStringLiteral("mnu_DLabelsLoeschen"))->setVisible(m_diagramm->HasLabels());
}

// Does nothing while Zustand().AuslesenAktiv is set.
void frm_Diagramm::mnu_DDrucken_Click()
{
    if (Zustand().AuslesenAktiv)
        return;
    Druckquelle quelle;
    quelle.titel = MyName();
    quelle.instrumentfenster = false;
    frm_Print dialog(2, quelle, nullptr, this);
    dialog.setWindowTitle(LadeText(4) + QStringLiteral(": ") + windowTitle());
    Diagrammdruck& d = dialog.diagramm;
    // Series go to the dialog as (module, channel) pairs, ordered by group and then by series,
    // both counted from 1.
    for (int g = 1; g <= NumGroups(); ++g)
        for (int s = 1; s <= NumSeries(g); ++s)
            d.serien.push_back({QuellModul(g, s), QuellKanal(g, s)});
    // Turns a module number into the details of an instrument window. It gives nothing for module
    // 0 or below, for a slot not in use, or for a window that is not an frm_QDX.
    d.quelle = [](int modul) -> std::optional<Quellfenster> {
        const Fensterregister& reg = Register();
        if (modul <= 0 || !reg.QDXInBenutzung(int16_t(modul)))
            return std::nullopt;
        auto* fenster = dynamic_cast<frm_QDX*>(reg.QDXFenster[std::size_t(modul)]);
        if (!fenster)
            return std::nullopt;
        const auto* typ = fenster->findChild<QLabel*>(QStringLiteral("lbl_Typ"));
        return Quellfenster{!fenster->Filename.isEmpty(), fenster->MyName(), typ ? typ->text() : QString(),
                            DatenAnzeigebereich(fenster->Geraet(), fenster->Daten()), fenster->DatenKommentar()};
    };
    d.titel = [this] { return m_diagramm->Titel(); };
    d.setzeTitel = [this](const QString& titel) { m_diagramm->SetzeTitel(titel); };
    d.zeichnen = [this](QPainter& maler, double links, double oben, double breite, double hoehe) {
        return m_diagramm->PrintToDestination(maler, links, oben, breite, hoehe);
    };
    // Sends a resize event with the current size as both the old and the new size, so the window
    // lays itself out again without changing size.
    d.auslegen = [this] {
        QResizeEvent ereignis(size(), size());
        QCoreApplication::sendEvent(this, &ereignis);
    };
    // The callbacks that capture this are stored in the local dialog and end with it.
    dialog.exec();
}

// Inside an MDI area the sub-window is closed rather than only this widget, so the frame goes too.
void frm_Diagramm::Schliessen()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void frm_Diagramm::closeEvent(QCloseEvent* event)
{
    // The guard makes the slot release and the main window's notice happen once, even if a second
    // close arrives; the event is accepted either way.
    if (!m_geschlossen) {
        m_geschlossen = true;
        m_mdi.Werkzeugaktion(13)->setEnabled(false);
        m_mdi.Werkzeugaktion(3)->setEnabled(false);
        Register().DiagrammFreigeben(m_slot);
        m_mdi.KindSchliesst(this);
    }
    event->accept();
}

frm_Diagramm* Diagrammfenster(int16_t slot)
{
    const Fensterregister& reg = Register();
    // dynamic_cast gives nullptr when the slot holds a window of another type.
    return reg.DiagrammInBenutzung(slot) ? dynamic_cast<frm_Diagramm*>(reg.DiagrammFenster[slot]) : nullptr;
}

void SerieZeigen(frm_Diagramm& fenster, const QString& quelle, int16_t modul, int kanal, const Messdaten& daten)
{
    Diagram& chart = fenster.Diagramm();
    // The earlier batch state is restored afterwards instead of being switched off, so a caller
    // already in batch mode stays in it.
    const bool batch = chart.BatchMode();
    Sanduhrzeit sanduhr;
    chart.SetBatchMode(true);
    KanalHinzufuegen(chart, quelle, modul, kanal, daten);
    fenster.show();
    chart.ZoomAll();
    chart.SetBatchMode(batch);
}

void SerieZeigen(int16_t diagramm, frm_QDX& quelle, int16_t kanal)
{
    if (frm_Diagramm* fenster = Diagrammfenster(diagramm))
        SerieZeigen(*fenster, quelle.windowTitle(), quelle.MyIndex(), kanal, quelle.Daten());
}

void SerienAktualisieren(int16_t modul, int kanalzahl, const Messdaten& daten)
{
    // An empty data set changes no diagram.
    if (daten.Leer())
        return;
    // The L-Id channel has no series of its own worth refreshing.
    const int kanaele = std::min<int>(kanalzahl, daten.DatenKanalzahl() - daten.ZusLoggerKanaele);
    const std::size_t n = std::size_t(daten.Datensaetze());
    for (int k = 1; k <= kanaele; ++k) {
        // One converted copy of a channel serves every diagram.
        const std::vector<double> werte = MitFehlerluecken({daten.Kanal(k), n});
        // Visits slots 1 up to one below DiagrammAnzahlPlaetze; slot 0 is never visited.
        for (int16_t slot = 1; slot < Register().DiagrammAnzahlPlaetze(); ++slot) {
            if (frm_Diagramm* fenster = Diagrammfenster(slot))
                fenster->Diagramm().SerieErsetzen(0, modul, k, daten.Zeiten(), std::span<const double>(werte).first(n));
        }
    }
}

void SerienFortsetzen(int16_t modul, const Messdaten& daten, int32_t ab)
{
    // A start outside 1..Datensaetze sends nothing.
    if (ab < 1 || ab > daten.Datensaetze())
        return;
    // Example: with 100 records and ab = 96, neu = 5, and both the times and each channel start at
    // index 95.
    const std::size_t neu = std::size_t(daten.Datensaetze() - ab + 1);
    const std::span<const double> zeiten = std::span<const double>(daten.Zeiten()).subspan(std::size_t(ab - 1), neu);
    // Unlike SerienAktualisieren, there is no caller's channel count to cut this down.
    const int kanaele = daten.DatenKanalzahl() - daten.ZusLoggerKanaele;
    for (int k = 1; k <= kanaele; ++k) {
        const std::vector<double> werte = MitFehlerluecken({daten.Kanal(k) + (ab - 1), neu});
        for (int16_t slot = 1; slot < Register().DiagrammAnzahlPlaetze(); ++slot) {
            if (frm_Diagramm* fenster = Diagrammfenster(slot))
                fenster->Diagramm().AppendSeries(0, modul, k, zeiten, werte);
        }
    }
}

void SerienEntfernen(int16_t modul)
{
    for (int16_t slot = 1; slot < Register().DiagrammAnzahlPlaetze(); ++slot) {
        frm_Diagramm* fenster = Diagrammfenster(slot);
        if (!fenster)
            continue;
        Diagram& chart = fenster->Diagramm();
        // From the back, so a removal moves none of the series still to visit.
        bool bleibt = true;
        // Both loops stop as soon as RemoveSeries returns false; that window is then closed, and
        // the scan goes on with the next slot.
        for (int g = chart.NumGroups(); g >= 1 && bleibt; --g) {
            for (int s = chart.NumSeries(g); s >= 1 && bleibt; --s) {
                // Only series of source kind 0 from this module are removed.
                if (chart.QuellFormArt(g, s) == 0 && chart.QuellModul(g, s) == modul)
                    bleibt = chart.RemoveSeries(g, s);
            }
        }
        if (!bleibt)
            fenster->Schliessen();
    }
}

} // namespace kovra
