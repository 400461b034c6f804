#include "app/Programm.h"

#include "app/Fensterlage.h"
#include "state/Fensterregister.h"
#include "app/MDI.h"
#include "app/frm_SoftInfo.h"
#include "bus/frm_ConfigCom.h"
#include "bus/frm_QDXOeffnen.h"
#include "common/Benutzerdialoge.h"
#include "common/Hilfsfunktionen.h"
#include "app/Dateifenster.h"
#include "diagram/Ansichtformat.h"
#include "diagram/Kurvenauswahl.h"
#include "diagram/frm_Diagramm.h"
#include "instrument/frm_QDX.h"
#include "instrument/frm_QDXLoggerLesen.h"
#include "instrument/frm_QDXLoggerLoeschen.h"
#include "instrument/frm_QDXLoggerStarten.h"
#include "instrument/Loggerform.h"
#include "instrument/frm_QDXLoggerStoppen.h"
#include "state/Programmzustand.h"
#include "publish/Brokerkonfiguration.h"
#include "publish/frm_ConfigBroker.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include "common/frm_ConfigSprache.h"

namespace kovra {
namespace {

// A new child window inside what the user sees of the work area, whatever
// its caption's length or the place the area would give it.
void ImArbeitsbereich(QMdiSubWindow& sub, const QMdiArea& flaeche, const QSize& wunsch)
{
    sub.setGeometry(InFlaeche(QRect(sub.pos(), wunsch), QRect(QPoint(), flaeche.viewport()->size())));
}

} // namespace

void BefehleVerdrahten(MDI& mdi)
{
    mdi.SetzeQDXFensterFabrik([&mdi](const QString& text, int16_t adresse, int16_t gewuenscht) {
        Fensterregister& reg = Register();
        if (gewuenscht > 0)
            reg.QDXPlatzSichern(gewuenscht);
        const int16_t slot = gewuenscht > 0 ? gewuenscht : reg.FreierQDXPlatz();
        reg.QDXStatus[slot] = QDXStatusSatz{adresse, 0, 0};
        auto* fenster = new frm_QDX(mdi, slot, adresse != 0 ? QString() : text);
        reg.QDXFenster[slot] = fenster;
        QObject::connect(fenster, &frm_QDX::datenErneuert, fenster, [fenster] {
            SerienAktualisieren(fenster->MyIndex(), fenster->Geraet().GeraeteKanalzahl, fenster->Daten());
        });
        QObject::connect(fenster, &frm_QDX::datensaetzeAngehaengt, fenster,
                         [fenster](int32_t ab) { SerienFortsetzen(fenster->MyIndex(), fenster->Daten(), ab); });
        QObject::connect(fenster, &frm_QDX::schliesst, fenster, [fenster] { SerienEntfernen(fenster->MyIndex()); });
        fenster->setWindowTitle(gewuenscht > 0 ? text
                                : adresse == 0 ? Dateifenstertitel(text)
                                               : PfadGekuerzt(text, 100));
        QMdiSubWindow* sub = mdi.Arbeitsflaeche()->addSubWindow(fenster);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        fenster->Laden();
        // Loaded, the window knows the size it wants; where the work area is
        // smaller, its pages scroll.
        ImArbeitsbereich(*sub, *mdi.Arbeitsflaeche(), sub->sizeHint());
        return slot;
    });
    mdi.SetzeDiagrammFensterFabrik([&mdi](const QString& name) {
        Fensterregister& reg = Register();
        const int16_t slot = reg.FreierDiagrammPlatz();
        auto* fenster = new frm_Diagramm(mdi, slot, name);
        reg.DiagrammFenster[slot] = fenster;
        QMdiSubWindow* sub = mdi.Arbeitsflaeche()->addSubWindow(fenster);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A chart wants room: two thirds of the main window's work area.
        const QSize platz = mdi.Arbeitsflaeche()->viewport()->size();
        sub->show();
        ImArbeitsbereich(*sub, *mdi.Arbeitsflaeche(),
                         QSize(std::max(640, platz.width() * 2 / 3), std::max(420, platz.height() * 2 / 3)));
        return slot;
    });
    mdi.Befehle().Registriere(Befehle::Diagramm, [&mdi] { SerienauswahlOeffnen(mdi, true, 0, &mdi); });
    // Language and about stay usable while a read-out runs.
    // Each dialog is made afresh, so its list follows the windows open now.
    mdi.SetzeLoggerdialoge({
        [&mdi] {
            frm_QDXLoggerStarten dialog(&mdi);
            dialog.Oeffnen();
        },
        [&mdi] {
            frm_QDXLoggerStoppen dialog(&mdi);
            dialog.Oeffnen();
        },
        [&mdi] {
            frm_QDXLoggerLesen dialog(&mdi);
            dialog.Oeffnen();
        },
        [&mdi] {
            frm_QDXLoggerLoeschen dialog(&mdi);
            dialog.Oeffnen();
        },
    });
    mdi.SetzeLoggerdialogeSchliessen(&Loggerform::AlleAbbrechen);
    // Data files open in a window; a view file (double-clicked, or handed
    // over by a second start) replaces the workspace.
    mdi.SetzeDateiOeffner([&mdi](const QString& datei) {
        // While a view is being restored, files handed over by a second
        // start would take slots the view still needs.
        if (Zustand().AnsichtLaedt) {
            Dialoge().Signalton();
            return;
        }
        if (datei.endsWith(QLatin1String(".kaf"))) {
            // Never pull the windows away from under a running read-out.
            if (Zustand().AuslesenAktiv)
                Dialoge().Signalton();
            else
                AnsichtOeffnen(mdi, datei);
        } else {
            DateiOeffnen(mdi, datei);
        }
    });
    mdi.Befehle().Registriere(Befehle::Oeffnen, [&mdi] { DateiOeffnenDialog(mdi); });
    // Save and print act on the active child window.
    mdi.Befehle().Registriere(Befehle::Speichern, [&mdi] {
        if (QMdiSubWindow* sub = mdi.Arbeitsflaeche()->activeSubWindow()) {
            if (auto* fenster = qobject_cast<frm_QDX*>(sub->widget()))
                fenster->mnu_DSpeichern_Click();
            else if (auto* diagramm = qobject_cast<frm_Diagramm*>(sub->widget()))
                diagramm->mnu_DSpeichern_Click();
        }
    });
    mdi.Befehle().Registriere(Befehle::Drucken, [&mdi] {
        if (QMdiSubWindow* sub = mdi.Arbeitsflaeche()->activeSubWindow()) {
            if (auto* fenster = qobject_cast<frm_QDX*>(sub->widget()))
                fenster->mnu_DDrucken_Click();
            else if (auto* diagramm = qobject_cast<frm_Diagramm*>(sub->widget()))
                diagramm->mnu_DDrucken_Click();
        }
    });
    mdi.Befehle().Registriere(Befehle::AnsichtOeffnen, [&mdi] { AnsichtOeffnen(mdi); });
    mdi.Befehle().Registriere(Befehle::AnsichtSpeichern, [&mdi] { AnsichtSpeichern(mdi); });
    mdi.Befehle().Registriere(
        Befehle::Info,
        [&mdi] {
            frm_SoftInfo info(&mdi);
            info.exec();
        },
        true);
    mdi.Befehle().Registriere(
        Befehle::Sprache,
        [&mdi] {
            frm_ConfigSprache sprache(&mdi);
            sprache.exec();
        },
        true);
    mdi.Befehle().Registriere(Befehle::Schnittstelle, [&mdi] {
        frm_ConfigCom schnittstelle(&mdi);
        if (schnittstelle.exec() == QDialog::Accepted)
            mdi.SchnittstellenanzeigeAktualisieren();
    });
    // Publishing to an MQTT broker: the publisher follows the settings; its
    // queue lives in the user's data folder.
    const auto veroeffentlicherNeu = [&mdi] {
        delete AktiverVeroeffentlicher();
        SetzeVeroeffentlicher(nullptr);
        const QString ordner = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                               + QStringLiteral("/mqtt");
        if (std::unique_ptr<Veroeffentlicher> v = VeroeffentlicherAusEinstellungen(ordner)) {
            v->setParent(&mdi);
            SetzeVeroeffentlicher(v.release());
        }
    };
    veroeffentlicherNeu();
    mdi.Befehle().Registriere(
        Befehle::Broker,
        [&mdi, veroeffentlicherNeu] {
            frm_ConfigBroker broker(&mdi);
            if (broker.exec() == QDialog::Accepted)
                veroeffentlicherNeu();
        },
        true);
    // The search dialog keeps its list between openings.
    auto* suche = new frm_QDXOeffnen(Instrumentoeffner{[&mdi](int16_t slot) { mdi.QDXFensterNachVorne(slot); },
                                                       [&mdi](const QString& label, int16_t adresse) {
                                                           return mdi.QDXFensterOeffnen(label, adresse);
                                                       }},
                                     &mdi);
    mdi.Befehle().Registriere(Befehle::Suchen, [&mdi, suche] {
        suche->Oeffnen();
        mdi.CheckSchnittstelle();
    });
}

} // namespace kovra
