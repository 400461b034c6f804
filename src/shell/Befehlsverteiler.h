#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace kovra {

// Routes the main window's commands (toolbar command words and menu items)
// to the subsystem that carries them out. Each subsystem registers its own
// commands; a word nobody registered does nothing. While a logger read-out
// runs, every command does nothing except those registered as always allowed
// (language and about).
class Befehlsverteiler {
public:
    void Registriere(const QString& wort, std::function<void()> aktion, bool immerErlaubt = false);
    // Returns whether an action ran.
    bool Ausfuehren(const QString& wort) const;
    bool Registriert(const QString& wort) const { return m_aktionen.contains(wort); }

private:
    struct Eintrag {
        std::function<void()> aktion;
        bool immerErlaubt = false;
    };
    QHash<QString, Eintrag> m_aktionen;
};

// The menu items of the main window share these words with the toolbar.
namespace Befehle {
inline const QString Oeffnen = QStringLiteral("open");
inline const QString Speichern = QStringLiteral("save");
inline const QString Drucken = QStringLiteral("print");
inline const QString Suchen = QStringLiteral("search");
inline const QString Store = QStringLiteral("store");
inline const QString Starten = QStringLiteral("start");
inline const QString Stoppen = QStringLiteral("stop");
inline const QString Lesen = QStringLiteral("read");
inline const QString Loeschen = QStringLiteral("clear");
inline const QString Diagramm = QStringLiteral("diagram");
inline const QString Schnittstelle = QStringLiteral("interface");
inline const QString Info = QStringLiteral("info");
inline const QString AnsichtOeffnen = QStringLiteral("open_view");
inline const QString AnsichtSpeichern = QStringLiteral("save_view");
inline const QString Beenden = QStringLiteral("exit");
inline const QString Sprache = QStringLiteral("language");
inline const QString Broker = QStringLiteral("broker");
} // namespace Befehle

} // namespace kovra
