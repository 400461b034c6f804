/*
 * Maps command words to actions in a hash, where registering a word again replaces its entry;
 * during a read-out, only actions marked always allowed run.
 */
#include "shell/Befehlsverteiler.h"

#include "state/Programmzustand.h"

namespace kovra {

void Befehlsverteiler::Registriere(const QString& wort, std::function<void()> aktion, bool immerErlaubt)
{
    m_aktionen.insert(wort, Eintrag{std::move(aktion), immerErlaubt});
}

bool Befehlsverteiler::Ausfuehren(const QString& wort) const
{
    const auto it = m_aktionen.constFind(wort);
    if (it == m_aktionen.cend() || !it->aktion)
        return false;
    if (Zustand().AuslesenAktiv && !it->immerErlaubt)
        return false;
    it->aktion();
    return true;
}

} // namespace kovra
