#include "app/Programm.h"

#include "app/MDI.h"
#include "app/frm_SoftInfo.h"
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
}

} // namespace kovra
