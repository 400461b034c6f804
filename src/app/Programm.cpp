#include "app/Programm.h"

#include "app/MDI.h"
#include "app/frm_SoftInfo.h"
#include "bus/frm_ConfigCom.h"
#include "bus/frm_QDXOeffnen.h"
#include "text/frm_ConfigSprache.h"

namespace kovra {

void BefehleVerdrahten(MDI& mdi)
{
    // Language and about stay usable while a read-out runs.
    mdi.Befehle().Registriere(Befehle::Info, [&mdi] {
        frm_SoftInfo info(&mdi);
        info.exec();
    }, true);
    mdi.Befehle().Registriere(Befehle::Sprache, [&mdi] {
        frm_ConfigSprache sprache(&mdi);
        sprache.exec();
    }, true);
    mdi.Befehle().Registriere(Befehle::Schnittstelle, [&mdi] {
        frm_ConfigCom schnittstelle(&mdi);
        if (schnittstelle.exec() == QDialog::Accepted)
            mdi.SchnittstellenanzeigeAktualisieren();
    });
    // The search dialog keeps its list between openings.
    auto* suche = new frm_QDXOeffnen(
        Instrumentoeffner{[&mdi](int16_t slot) { mdi.QDXFensterNachVorne(slot); },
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
