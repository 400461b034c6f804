/*
 * Builds and runs the main window: a workspace of child windows, a toolbar made from
 * kWerkzeugleiste, menus, and a status bar with time, date and port. Toolbar and menu items only
 * pass command words to m_befehle, where the constructor registers the handlers. Button states are
 * set by the widget-free functions of Hauptfensterlogik, to which MDI hands itself as the
 * Werkzeugschalter. Window factories, the file opener and the logger dialogs come in as callbacks
 * and are skipped when unset. Starten must run after construction: it places and shows the window
 * and starts the 800 ms poll and the clock.
 */
#include "app/MDI.h"

#include "app/Befehlszeile.h"
#include "app/Fensterlage.h"
#include "app/Handbuch.h"
#include "shell/Kindmenues.h"
#include "shell/MDIKind.h"
#include "common/Programmversion.h"
#include "shell/Menueleiste.h"
#include "app/Symbole.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Hilfsfunktionen.h"
#include "settings/Einstellungen.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace kovra {

MDI::MDI(QWidget* parent) : Hauptfenster(parent)
{
    setObjectName(QStringLiteral("MDI"));
    m_flaeche = new QMdiArea(this);
    m_flaeche->setObjectName(QStringLiteral("Arbeitsflaeche"));
    setCentralWidget(m_flaeche);

    WerkzeugleisteBauen();
    MenuesBauen();
    StatusleisteBauen();

    // The poll timer fires only once Starten starts it; each timeout runs TimerTick.
    m_abfrage = new QTimer(this);
    m_abfrage->setInterval(800);
    connect(m_abfrage, &QTimer::timeout, this, &MDI::TimerAbgelaufen);

    m_uhr = new QTimer(this);
    m_uhr->setInterval(1000);
    connect(m_uhr, &QTimer::timeout, this, &MDI::UhrAktualisieren);

    m_befehle.Registriere(Befehle::Beenden, [this] { Beenden(); });
    connect(m_flaeche, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // The child that loses the focus is no longer the active one.
        Zustand().QDX_IsActiveForm = 0;
        // When no sub-window is active (null), or the widget is not an MDIKind, the main menu bar
        // is put back.
        if (auto* kind = sub ? dynamic_cast<MDIKind*>(sub->widget()) : nullptr)
            kind->Aktiviert();
        else
            MenueleisteZeigen(nullptr);
    });
    // F1 opens the user guide wherever the focus is, as in every desktop program.
    auto* hilfe = new QAction(this);
    hilfe->setObjectName(QStringLiteral("act_Handbuch"));
    hilfe->setShortcuts(QKeySequence::HelpContents);
    // The shortcut is application-wide, so F1 also works while a child window has the focus.
    hilfe->setShortcutContext(Qt::ApplicationShortcut);
    connect(hilfe, &QAction::triggered, this, [] {
        const QString handbuch = HandbuchPfad(QCoreApplication::applicationDirPath());
        // If no guide is found, or nothing opens it, the user just hears a beep.
        if (handbuch.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(handbuch)))
            Dialoge().Signalton();
    });
    addAction(hilfe);
    m_befehle.Registriere(Befehle::Starten, [this] { LoggerStarten(); });
    m_befehle.Registriere(Befehle::Stoppen, [this] { LoggerStoppen(); });
    m_befehle.Registriere(Befehle::Lesen, [this] { LoggerLesen(); });
    m_befehle.Registriere(Befehle::Loeschen, [this] { LoggerLoeschen(); });
}

void MDI::WerkzeugleisteBauen()
{
    auto* leiste = addToolBar(QStringLiteral("Toolbar"));
    leiste->setObjectName(QStringLiteral("Toolbar"));
    leiste->setMovable(false);
    leiste->setIconSize(QSize(24, 24));
    for (const Werkzeugknopf& knopf : kWerkzeugleiste) {
        QAction* aktion = nullptr;
        // A separator has no command word and so no handler, but it still takes its place in
        // m_knoepfe, so list positions follow the order of kWerkzeugleiste.
        if (knopf.befehlswort) {
            const QString wort = QLatin1String(knopf.befehlswort);
            aktion = leiste->addAction(Symbol(wort, style()), QString());
            // The command word is kept in the action's data and captured by the handler, which
            // looks it up in m_befehle on each click.
            aktion->setData(wort);
            connect(aktion, &QAction::triggered, this, [this, wort] { m_befehle.Ausfuehren(wort); });
        } else {
            aktion = leiste->addSeparator();
        }
        m_knoepfe << aktion;
    }
}

void MDI::MenuesBauen()
{
    m_menues = new Menueleiste(this);
    // Makes one handler per command word, so a menu item runs the same command as the toolbar
    // button with that word.
    const auto befehl = [this](const QString& wort) { return [this, wort] { m_befehle.Ausfuehren(wort); }; };
    QMenu* datei = m_menues->Menue(QStringLiteral("mnu_Datei"), 100);
    m_menues->Punkt(datei, QStringLiteral("mnu_DOeffnen"), 102, befehl(Befehle::Oeffnen));
    datei->addSeparator();
    m_menues->Punkt(datei, QStringLiteral("mnu_DProjektOeffnen"), 110, befehl(Befehle::AnsichtOeffnen));
    m_menues->Punkt(datei, QStringLiteral("mnu_DProjektSpeichern"), 111, befehl(Befehle::AnsichtSpeichern));
    datei->addSeparator();
    // Export gets no handler and stays disabled.
    m_menues->Punkt(datei, QStringLiteral("mnu_DExport"), 109)->setEnabled(false);
    m_menues->LetzteDateienEinfuegen(datei, [this](const QString& pfad) { LetzteDateiOeffnen(pfad); });
    m_menues->Punkt(datei, QStringLiteral("mnu_DEnde"), 106, befehl(Befehle::Beenden));

    QMenu* geraet = m_menues->Menue(QStringLiteral("mnu_Messgeraet"), 160);
    m_menues->Punkt(geraet, QStringLiteral("mnu_MOeffnen"), 102, befehl(Befehle::Suchen));

    KonfigurationsmenueBauen(*m_menues, *this, false);

    m_menues->Oberpunkt(QStringLiteral("mnu_Info"), 199, befehl(Befehle::Info));
    MenueleisteZeigen(m_menues);
}

QAction* MDI::Menueaktion(const QString& name) const
{
    return m_menues->Aktion(name);
}

void MDI::MenueleisteZeigen(const Menueleiste* menues)
{
    menuBar()->clear();
    // A null argument restores the main window's own menus; a child passes its own Menueleiste.
    menuBar()->addActions((menues ? menues : m_menues)->Leiste());
}

void MDI::StatusleisteBauen()
{
    const std::array<const char*, 3> namen = {"lbl_Zeit", "lbl_Datum", "lbl_Schnittstelle"};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QLatin1String(namen[i]));
        m_panels[i]->setContentsMargins(6, 0, 6, 0);
        // Only the interface panel stretches, so it takes the spare width of the status bar.
        statusBar()->addPermanentWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    m_panels[2]->setMinimumWidth(120);
}

void MDI::TexteAnwenden()
{
    m_panels[0]->setToolTip(LadeText(300));
    m_panels[1]->setToolTip(LadeText(301));
    m_panels[2]->setToolTip(LadeText(302));
    SchnittstellenanzeigeAktualisieren();
    UhrAktualisieren();

    // Resets every button to its start state. Separators and the hidden read_add entry have text
    // 0, so they keep their empty text.
    for (const Werkzeugknopf& knopf : kWerkzeugleiste) {
        QAction* aktion = Werkzeugaktion(knopf.index);
        if (knopf.tooltipText != 0) {
            aktion->setToolTip(LadeText(knopf.tooltipText));
            aktion->setText(LadeText(knopf.tooltipText));
        }
        aktion->setEnabled(knopf.aktivBeimStart);
        aktion->setVisible(knopf.sichtbarBeimStart);
    }
    m_menues->TexteSetzen();
}

void MDI::SchnittstellenanzeigeAktualisieren()
{
    m_panels[2]->setText(LadeText(400) + QString::number(Zustand().ComPort));
}

void MDI::UhrAktualisieren()
{
    const QDateTime jetzt = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    // Time and date follow the system locale, not the program's language.
    m_panels[0]->setText(locale.toString(jetzt.time(), LangesZeitformat(locale)));
    m_panels[1]->setText(locale.toString(jetzt.date(), KurzesDatumsformat(locale)));
}

void MDI::Starten()
{
    // Size and place are set before show, so the window appears where it was left.
    FensterplatzWiederherstellen();

    if (BibliothekVeraltet(quorlink::GetVersionNumber()))
        Dialoge().Meldung(Meldungsart::Information, LadeText(0), LadeText(701));

    ProgrammtexteBilden();
    setWindowTitle(LadeText(0));
    Zustand().SchnittstelleOffen = false;
    TexteAnwenden();
    show();
    // From here on, relative paths resolve against the program folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    Register().Leeren();
    LetzteDateienAktualisieren();
    // The timers start last, after the registry is emptied, so the first tick finds no stale
    // windows.
    m_abfrage->start();
    m_uhr->start();
}

void MDI::BefehlszeileVerarbeiten(const QString& befehlszeile)
{
    const Befehlszeilendateien argumente = BefehlszeilenDateien(befehlszeile);
    // All refused names go into one warning, in native separators, joined by commas.
    if (!argumente.abgewiesen.isEmpty()) {
        QStringList namen;
        for (const QString& name : argumente.abgewiesen)
            namen << QDir::toNativeSeparators(name);
        Dialoge().Meldung(Meldungsart::Warnung, LadeText(310), LadeText(1710).arg(namen.join(QStringLiteral(", "))));
    }
    try {
        // A runtime error leaves the loop, so files after the failing one are not opened. An error
        // with kFehlerAbgebrochen ends them without a message.
        for (const QString& pfad : argumente.dateien) {
            if (m_dateiOeffner)
                m_dateiOeffner(pfad);
        }
    } catch (const Laufzeitfehler& fehler) {
        if (fehler.nummer != kFehlerAbgebrochen)
            Dialoge().Meldung(Meldungsart::Warnung, LadeText(310),
                              Zustand().FehlerPraefix + QString::number(fehler.nummer) + QStringLiteral(": ")
                                  + fehler.beschreibung);
    }
}

void MDI::SetzeDateiOeffner(std::function<void(const QString&)> oeffner)
{
    m_dateiOeffner = std::move(oeffner);
}

void MDI::SetzeAktiv(int index, bool aktiv)
{
    Werkzeugaktion(index)->setEnabled(aktiv);
}

void MDI::SetzeSichtbar(int index, bool sichtbar)
{
    Werkzeugaktion(index)->setVisible(sichtbar);
}

void MDI::QDXButtonsAus()
{
    kovra::QDXButtonsAus(Register(), *this);
}

void MDI::CheckMDIMenues()
{
    kovra::CheckMDIMenues(Register(), *this);
}

void MDI::KindSchliesst(const QWidget* kind)
{
    QMdiSubWindow* sub = m_flaeche->activeSubWindow();
    // The child that is closing may still be the active sub-window. It is skipped, and the main
    // window's own button logic runs instead.
    auto* aktiv = sub && sub->widget() != kind ? dynamic_cast<Kindfenster*>(sub->widget()) : nullptr;
    if (aktiv)
        aktiv->CheckMenues();
    else
        CheckMDIMenues();
}

void MDI::TimerAbgelaufen()
{
    TimerAktionen aktionen;
    aktionen.loggerDialogeSchliessen = m_loggerdialogeSchliessen;
    // A lambda rather than a value, so TimerTick can ask for the active child after the poll.
    aktionen.aktivesKind = [this]() -> Kindfenster* {
        QMdiSubWindow* sub = m_flaeche->activeSubWindow();
        return sub ? dynamic_cast<Kindfenster*>(sub->widget()) : nullptr;
    };
    TimerTick(Register(), aktionen);
}

void MDI::CheckSchnittstelle()
{
    const bool frei = kovra::CheckSchnittstelle(Register());
    Werkzeugaktion(15)->setEnabled(frei);
    Menueaktion(QStringLiteral("mnu_KSchnittstelle"))->setEnabled(frei);
}

int16_t MDI::QDXFensterOeffnen(const QString& text, int16_t adresse, int16_t slot)
{
    // Without a factory no window is made and 0 is returned, which DateiOeffnen treats as no slot.
    return m_qdxFensterFabrik ? m_qdxFensterFabrik(text, adresse, slot) : 0;
}

int16_t MDI::DiagrammFensterOeffnen(const QString& name)
{
    return m_diagrammFensterFabrik ? m_diagrammFensterFabrik(name) : 0;
}

void MDI::QDXFensterNachVorne(int16_t slot)
{
    // A free slot has no window to show.
    if (!Register().QDXInBenutzung(slot))
        return;
    for (QMdiSubWindow* sub : m_flaeche->subWindowList()) {
        if (dynamic_cast<QDXKindfenster*>(sub->widget()) == Register().QDXFenster[slot]) {
            m_flaeche->setActiveSubWindow(sub);
            // showNormal also brings back a minimised child.
            sub->showNormal();
            return;
        }
    }
}

void MDI::LoggerStarten()
{
    if (m_loggerdialoge.starten)
        m_loggerdialoge.starten();
}

void MDI::LoggerStoppen()
{
    if (m_loggerdialoge.stoppen)
        m_loggerdialoge.stoppen();
}

void MDI::LoggerLesen()
{
    if (!m_loggerdialoge.lesen)
        return;
    // Held for the whole call of the read dialog.
    Sanduhrzeit sanduhr;
    m_loggerdialoge.lesen();
}

void MDI::LoggerLoeschen()
{
    // Nothing to clear: no live logger holds records or several recordings.
    if (m_loggerdialoge.loeschen && LoggerLoeschenMoeglich(Register()))
        m_loggerdialoge.loeschen();
}

void MDI::LetzteDateienAktualisieren()
{
    const QStringList dateien = Einstellungen::LetzteDateien();
    m_menues->LetzteDateienZeigen(dateien);
    emit letzteDateienGeaendert(dateien);
}

void MDI::LetzteDateiOeffnen(const QString& pfad)
{
    // Ignored while a read-out runs. The recent list is refreshed after opening, since the opener
    // may have changed it.
    if (Zustand().AuslesenAktiv)
        return;
    if (m_dateiOeffner)
        m_dateiOeffner(pfad);
    LetzteDateienAktualisieren();
}

void MDI::Beenden()
{
    // Ends at once, without the closing stage: nothing is open to close.
    if (!Register().FensterOffen())
        QCoreApplication::exit(0);
}

void MDI::NachVorne()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MDI::FensterplatzWiederherstellen()
{
    const Einstellungen::Fensterplatz platz = Einstellungen::LeseFensterplatz();
    // Without a screen, 96 dpi and a 1024x768 work area are used.
    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    const QRect arbeitsbereich = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Without a stored size (the first start) the window takes most of the
    // screen, so it still looks right where maximising is not possible; a
    // stored place on a screen that is gone moves onto this one.
    const QRect gespeichert(int(TwipsZuPixel(platz.links, dpi)), int(TwipsZuPixel(platz.oben, dpi)),
                            int(TwipsZuPixel(platz.breite, dpi)), int(TwipsZuPixel(platz.hoehe, dpi)));
    // Whether the SizeX key is stored decides if this is the first start; a stored rectangle is
    // pulled into the current work area.
    const QRect rechteck = Einstellungen::Vorhanden(QStringLiteral("MDI Settings"), QStringLiteral("SizeX"))
                               ? InFlaeche(gespeichert, arbeitsbereich)
                               : ErsterStartRechteck(arbeitsbereich);
    resize(rechteck.size());
    move(rechteck.topLeft());
    // A minimised state is not restored: the window opens normal.
    setWindowState(platz.zustand == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

void MDI::FensterplatzSpeichern()
{
    Einstellungen::Fensterplatz platz;
    // Stored as 0 for normal, 1 for minimised and 2 for maximised; only 2 is restored as a state.
    platz.zustand = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    platz.breite = PixelZuTwips(width(), dpi);
    platz.hoehe = PixelZuTwips(height(), dpi);
    platz.links = PixelZuTwips(x(), dpi);
    platz.oben = PixelZuTwips(y(), dpi);
    Einstellungen::SchreibeFensterplatz(platz);
}

void MDI::closeEvent(QCloseEvent* event)
{
    Fensterregister& reg = Register();
    // A running read-out needs its port, its window and the diagrams it fills.
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
        // While any window reads its logger, closing is refused with a beep, before anything is
        // asked or closed.
        if (QDXKindfenster* fenster = reg.QDXFenster[slot];
            fenster && reg.QDXInBenutzung(slot) && fenster->LiestLogger()) {
            Dialoge().Signalton();
            event->ignore();
            return;
        }
    }
    // Cancel on any unsaved data set keeps everything open.
    if (!UngesicherteDatenAnbieten(reg)) {
        event->ignore();
        return;
    }

    // Diagrams go first, so instrument windows closing later find no series
    // to take out of them.
    for (int16_t slot = 1; slot < reg.DiagrammAnzahlPlaetze(); ++slot) {
        if (!reg.DiagrammInBenutzung(slot))
            continue;
        if (DiagrammKindfenster* fenster = reg.DiagrammFenster[slot])
            fenster->Schliessen();
        reg.DiagrammFreigeben(slot);
    }
    // The port closes before the instrument windows run their own closing.
    quorlink::QLCloseCom();
    // Instrument windows run their own closing, where unsaved data are offered
    // for saving; a window whose user cancels stays open.
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
        if (QDXKindfenster* fenster = reg.QDXFenster[slot]; fenster && reg.QDXInBenutzung(slot))
            fenster->Schliessen();
    }

    // Place and settings are saved even when a window stays open below and the close is refused.
    FensterplatzSpeichern();
    Einstellungen::Sichern();
    quorlink::QLCloseCom();
    // Any window still open, such as one whose user cancelled saving, keeps the program running.
    if (reg.FensterOffen())
        event->ignore();
    else
        event->accept();
    // Runs whether the close was accepted or not.
    quorlink::SetAdditionalDelay(0);
}

} // namespace kovra
