#include "app/Programmstart.h"

#include "bus/Schnittstelle.h"
#include "common/Codepage.h"
#include "settings/Einstellungen.h"
#include "settings/Regionalwerte.h"
#include "common/Sprachwahl.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QLocale>

namespace kovra {

void LeseStarteinstellungen(const Startdialoge& dialoge)
{
    LeseRegionalwerte(QLocale::system());
    SpracheBeimStartWaehlen(dialoge.sprache);
    // Texts typed in the program's language must fit its files.
    SetzeAktiveCodepage(CodepageFuerSprache(SpracheAusBasis(Zustand().SprachBasis)));
    Zustand().ComPort = Einstellungen::LesePort();
    // Only a start that asks for the port is a first start: without the
    // dialog (the demo brings its port) the flag would stay set for the run.
    if (Zustand().ComPort == 0 && dialoge.schnittstelle) {
        Zustand().ErsterStart = true;
        dialoge.schnittstelle();
        // A dialog ended by Cancel or its close box leaves no port the user
        // did not confirm: the program runs with what is stored.
        Zustand().ErsterStart = false;
        Zustand().ComPort = Einstellungen::LesePort();
    }
}

} // namespace kovra
