#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kovra {

// The one seam through which the program's logic reaches the user. The
// desktop program answers with Qt dialogs, the command-line tool with stderr
// and options, tests with scripted answers that also record what was shown.

enum class Meldungsart { Information, Warnung, Fehler, Frage };
enum class Knoepfe { Ok, JaNein, JaNeinAbbrechen, OkAbbrechen };
enum class Antwort { Ok, Ja, Nein, Abbrechen };

// Run-time error number of a file or print dialog the user cancelled. It is
// never reported.
inline constexpr int kFehlerAbgebrochen = 32755;

// A run-time failure as the user sees it: FehlerPraefix + number + ": " + text.
struct Laufzeitfehler : std::runtime_error {
    Laufzeitfehler(int fehlernummer, const QString& text)
        : std::runtime_error(text.toStdString()), nummer(fehlernummer), beschreibung(text)
    {
    }
    int nummer;
    QString beschreibung;
};

// Progress of a long operation. Destroying it closes the window.
class Fortschritt {
public:
    virtual ~Fortschritt() = default;
    virtual void SetzeTitel(const QString& titel) = 0;
    virtual void SetzeWert(int prozent) = 0; // 0..100
    virtual void ZeigeAbbrechen(bool sichtbar) = 0;
    // Lets the user's clicks through and tells whether Cancel was pressed.
    virtual bool CancelPressed() = 0;
};

struct Dateidialog {
    QString titel;
    // Filter in the table's form: "description|pattern|description|pattern".
    QString filter;
    QString dateiname; // proposed file or folder
};

// A choice of entries from a list, at most `hoechstens` of them.
struct Auswahldialog {
    QString titel;
    QString text;
    QStringList eintraege;
    int hoechstens = 0;
    std::vector<int> vorgewaehlt; // 0-based
};

class Benutzerdialoge {
public:
    virtual ~Benutzerdialoge() = default;
    // `vorgabe`: the button Enter presses, when it is not the first one (a
    // question that destroys data defaults to the safe answer).
    virtual Antwort Meldung(Meldungsart art, const QString& titel, const QString& text, Knoepfe knoepfe = Knoepfe::Ok,
                            std::optional<Antwort> vorgabe = std::nullopt) = 0;
    // The chosen path, or nothing when the user cancelled (error kFehlerAbgebrochen).
    virtual std::optional<QString> DateiOeffnen(const Dateidialog& dialog) = 0;
    virtual std::optional<QString> DateiSpeichern(const Dateidialog& dialog) = 0;
    // The chosen entries (0-based, ascending, 1 to `hoechstens` of them), or
    // nothing when the user cancelled.
    virtual std::optional<std::vector<int>> Auswaehlen(const Auswahldialog& dialog) = 0;
    virtual std::unique_ptr<Fortschritt> ZeigeFortschritt(const QString& titel) = 0;
    virtual void Sanduhr(bool an) = 0;
    // A short sound that says "nothing was done".
    virtual void Signalton() = 0;
    // Whether box titles may name the routine that failed (", QDX_laden"):
    // the desktop program's do, the command line's say what it was about.
    virtual bool RoutinenNennen() const { return true; }
};

// The dialogs of this run. Must be set before the first use.
Benutzerdialoge& Dialoge();
void SetzeDialoge(Benutzerdialoge* dialoge);

// `titel` + `routine` where the dialogs name routines, else `titel`.
QString Routinentitel(const QString& titel, const QString& routine);

// Shows the hourglass while it lives.
class Sanduhrzeit {
public:
    Sanduhrzeit() { Dialoge().Sanduhr(true); }
    ~Sanduhrzeit() { Dialoge().Sanduhr(false); }
    Sanduhrzeit(const Sanduhrzeit&) = delete;
    Sanduhrzeit& operator=(const Sanduhrzeit&) = delete;
};

// "text files (*.txt)|*.txt|all files (*.*)|*.*" becomes
// "text files (*.txt);;all files (*.*)"; a description without its patterns
// in brackets gets them appended.
QString QtDateifilter(const QString& filter);

} // namespace kovra
