/*
 * Titles reported while a Verlustsammlung lives go to the newest one, which keeps the one it
 * replaced; without one each shows at once, a single title as caption, several listed together.
 */
#include "instrument/Verlustmeldung.h"

#include "common/Benutzerdialoge.h"
#include "text/Texte.h"

namespace kovra {
namespace {

Verlustsammlung* g_sammlung = nullptr;

void Zeigen(const QStringList& titel)
{
    if (titel.size() == 1)
        Dialoge().Meldung(Meldungsart::Warnung, titel.front(), LadeText(703));
    else if (titel.size() > 1)
        Dialoge().Meldung(Meldungsart::Warnung, LadeText(0),
                          LadeText(703) + QStringLiteral("\n\n") + titel.join(QLatin1Char('\n')));
}

} // namespace

void InstrumentVerlorenMelden(const QString& titel)
{
    if (g_sammlung)
        g_sammlung->m_titel << titel;
    else
        Zeigen({titel});
}

Verlustsammlung::Verlustsammlung() : m_vorige(std::exchange(g_sammlung, this))
{
}

Verlustsammlung::~Verlustsammlung()
{
    // Unhooked before the message shows, so reports made meanwhile go to the outer collection or
    // show directly.
    g_sammlung = m_vorige;
    Zeigen(m_titel);
}

} // namespace kovra
