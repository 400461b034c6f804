/*
 * Builds the menus that child windows share, on a Menueleiste, and wires each item either to a
 * command word passed through the main window's dispatcher or to a callback the window supplies.
 * Command words are already refused by the dispatcher during a read-out, so only direct callbacks
 * such as close, exit and store are wrapped in Bewacht here. The window menu rebuilds its list of
 * open windows each time it opens. WerkzeugleisteSpiegeln copies the toolbar state only at the
 * moment it is called.
 */
#include "shell/Kindmenues.h"

#include "shell/Befehlsverteiler.h"
#include "shell/Hauptfenster.h"
#include "shell/Menueleiste.h"
#include "state/Programmzustand.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace kovra {
namespace {

std::function<void()> Befehl(Hauptfenster& mdi, const QString& wort)
{
    // The main window is captured by reference and must outlive the item; the word is looked up
    // only when the item fires, so commands registered after the menu was built still run.
    return [&mdi, wort] { mdi.Befehle().Ausfuehren(wort); };
}

// Tiles the windows side by side (vertical) or one below the other.
void Kacheln(QMdiArea& flaeche, bool nebeneinander)
{
    // Each window gets an equal, integer-divided share of the viewport: a width of 1000 with 3
    // windows gives x = 0, 333 and 666 with width 333. showNormal comes first so that maximised or
    // minimised windows take the new geometry.
    const auto fenster = flaeche.subWindowList();
    if (fenster.isEmpty())
        return;
    const QSize platz = flaeche.viewport()->size();
    const int n = int(fenster.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = fenster[i];
        sub->showNormal();
        if (nebeneinander)
            sub->setGeometry(i * platz.width() / n, 0, platz.width() / n, platz.height());
        else
            sub->setGeometry(0, i * platz.height() / n, platz.width(), platz.height() / n);
    }
}

} // namespace

std::function<void()> Bewacht(std::function<void()> aktion)
{
    return [aktion = std::move(aktion)] {
        // The flag is checked each time the action fires, not when it is wrapped.
        if (!Zustand().AuslesenAktiv)
            aktion();
    };
}

QMenu* DateimenueBauen(Menueleiste& m, Hauptfenster& mdi, const Dateibefehle& b)
{
    QMenu* datei = m.Menue(QStringLiteral("mnu_Datei"), 100);
    m.Punkt(datei, QStringLiteral("mnu_DOeffnen"), 102, Befehl(mdi, Befehle::Oeffnen));
    // An empty save callback leaves its item out of the menu.
    if (b.speichern)
        m.Punkt(datei, QStringLiteral("mnu_DSpeichern"), 103, b.speichern);
    if (b.speichernUnter)
        m.Punkt(datei, QStringLiteral("mnu_DSpeichernUnter"), 104, b.speichernUnter);
    m.Punkt(datei, QStringLiteral("mnu_DSchliessen"), 105, Bewacht(b.schliessen));
    datei->addSeparator();
    m.Punkt(datei, QStringLiteral("mnu_DProjektOeffnen"), 110, Befehl(mdi, Befehle::AnsichtOeffnen));
    m.Punkt(datei, QStringLiteral("mnu_DProjektSpeichern"), 111, Befehl(mdi, Befehle::AnsichtSpeichern));
    datei->addSeparator();
    m.Punkt(datei, QStringLiteral("mnu_DDrucken"), 107, b.drucken);
    QAction* export_ = m.Punkt(datei, QStringLiteral("mnu_DExport"), 109, b.exportieren);
    // The export item is always added but stays disabled when the window has no export callback.
    export_->setEnabled(bool(b.exportieren));
    m.LetzteDateienEinfuegen(datei, [&mdi](const QString& pfad) { mdi.LetzteDateiOeffnen(pfad); });
    // Exit closes the main window with all its closing stages.
    m.Punkt(datei, QStringLiteral("mnu_DEnde"), 106, Bewacht([&mdi] { mdi.close(); }));
    // The menu bar is the connection's context, so the link ends when the bar is destroyed; until
    // then, the recent-file entries follow every change to the list.
    QObject::connect(&mdi, &Hauptfenster::letzteDateienGeaendert, &m,
                     [&m](const QStringList& dateien) { m.LetzteDateienZeigen(dateien); });
    return datei;
}

QMenu* GeraetemenueBauen(Menueleiste& m, Hauptfenster& mdi, std::function<void()> store)
{
    QMenu* geraet = m.Menue(QStringLiteral("mnu_Messgeraet"), 160);
    m.Punkt(geraet, QStringLiteral("mnu_MOeffnen"), 102, Befehl(mdi, Befehle::Suchen));
    QAction* trenner = geraet->addSeparator();
    trenner->setObjectName(QStringLiteral("mnu_MSep"));
    // Windows without a store callback get no store item.
    if (store)
        m.Punkt(geraet, QStringLiteral("mnu_MStore"), 165, Bewacht(std::move(store)));
    m.Punkt(geraet, QStringLiteral("mnu_MStart"), 163, Befehl(mdi, Befehle::Starten));
    m.Punkt(geraet, QStringLiteral("mnu_MStop"), 164, Befehl(mdi, Befehle::Stoppen));
    m.Punkt(geraet, QStringLiteral("mnu_MRead"), 162, Befehl(mdi, Befehle::Lesen));
    m.Punkt(geraet, QStringLiteral("mnu_MClear"), 166, Befehl(mdi, Befehle::Loeschen));
    return geraet;
}

QMenu* KonfigurationsmenueBauen(Menueleiste& m, Hauptfenster& mdi, bool spracheBewacht)
{
    QMenu* konfiguration = m.Menue(QStringLiteral("mnu_Konfiguration"), 150);
    m.Punkt(konfiguration, QStringLiteral("mnu_KSchnittstelle"), 151, Befehl(mdi, Befehle::Schnittstelle));
    auto sprache = Befehl(mdi, Befehle::Sprache);
    // Unwrapped, the language word still reaches the dispatcher, which decides on its own whether
    // it may run during a read-out.
    m.Punkt(konfiguration, QStringLiteral("mnu_KSprache"), 152, spracheBewacht ? Bewacht(sprache) : sprache);
    m.Punkt(konfiguration, QStringLiteral("mnu_KBroker"), 1678, Befehl(mdi, Befehle::Broker));
    return konfiguration;
}

QMenu* FenstermenueBauen(Menueleiste& m, QMdiArea& flaeche)
{
    QMenu* fenster = m.Menue(QStringLiteral("mnu_Ansicht"), 170);
    m.Punkt(fenster, QStringLiteral("mnu_AAnordnenV"), 171, [&flaeche] { Kacheln(flaeche, true); });
    m.Punkt(fenster, QStringLiteral("mnu_AAnordnenH"), 172, [&flaeche] { Kacheln(flaeche, false); });
    m.Punkt(fenster, QStringLiteral("mnu_AAnordnenC"), 173, [&flaeche] { flaeche.cascadeSubWindows(); });
    m.Punkt(fenster, QStringLiteral("mnu_AAnordnenI"), 174, [&flaeche] {
        for (QMdiSubWindow* sub : flaeche.subWindowList()) {
            if (sub->isMinimized())
                sub->showMinimized();
        }
    });
    QAction* trenner = fenster->addSeparator();
    // The list of open windows is built each time the menu opens.
    QObject::connect(fenster, &QMenu::aboutToShow, fenster, [fenster, trenner, &flaeche] {
        const QList<QAction*> alle = fenster->actions();
        for (qsizetype i = alle.indexOf(trenner) + 1; i < alle.size(); ++i)
            delete alle[i];
        int nummer = 1;
        for (QMdiSubWindow* sub : flaeche.subWindowList()) {
            QAction* eintrag = fenster->addAction(QStringLiteral("&%1 %2").arg(nummer++).arg(sub->windowTitle()));
            eintrag->setCheckable(true);
            eintrag->setChecked(sub == flaeche.activeSubWindow());
            QObject::connect(eintrag, &QAction::triggered, &flaeche,
                             [&flaeche, sub] { flaeche.setActiveSubWindow(sub); });
        }
    });
    return fenster;
}

void WerkzeugleisteSpiegeln(Menueleiste& m, Hauptfenster& mdi)
{
    // Pairs of a menu item name and a main toolbar index; Werkzeugaktion must return an action for
    // each of these indexes.
    const std::pair<const char*, int> spiegel[] = {{"mnu_DNeuesDiagramm", 13}, {"mnu_MRead", 9},
                                                   {"mnu_MStart", 7},          {"mnu_MStop", 8},
                                                   {"mnu_MClear", 11},         {"mnu_KSchnittstelle", 15}};
    for (const auto& [name, knopf] : spiegel) {
        // Items that this window's bar lacks return null and are passed over.
        if (QAction* punkt = m.Aktion(QLatin1String(name)))
            punkt->setEnabled(mdi.Werkzeugaktion(knopf)->isEnabled());
    }
    // The store item follows the visibility of toolbar button 6, not its enabled state.
    if (QAction* store = m.Aktion(QStringLiteral("mnu_MStore")))
        store->setVisible(mdi.Werkzeugaktion(6)->isVisible());
}

void InfoBauen(Menueleiste& m, Hauptfenster& mdi)
{
    // Info sits directly on the bar as a top-level item, not inside a menu.
    m.Oberpunkt(QStringLiteral("mnu_Info"), 199, Befehl(mdi, Befehle::Info));
}

} // namespace kovra
