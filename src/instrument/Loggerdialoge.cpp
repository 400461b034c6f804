/*
 * Carries out the listing and OK work of the four logger dialogs over the window registry, the bus
 * calls and the message-box seam. LoggerListe picks the live windows a dialog lists; the forms
 * then pass back which boxes are checked, and each OK walks those slots again through Fenster, so
 * a window closed in between is skipped. The stop, clear and read dialogs close the port at the
 * end of their OK or Cancel through PortSchliessenWennFremd, but only when LoggerdialogLaden
 * opened it for them. Starting runs in two steps: StartIntervall parses the interval, then
 * LoggerStartenOk does the per-instrument checks and questions, and sends the mode, interval and
 * start command only when none was declined.
 */
#include "instrument/Loggerdialoge.h"

#include "bus/Portmeldungen.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Dateiergebnis.h"
#include "common/Fehlertext.h"
#include "common/Hilfsfunktionen.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

namespace kovra {

using namespace quorlink;

namespace {

// Asked in German in every language.
const QString kMehrfachAnhalten = QStringLiteral("Die laufende Mehrfach Aufzeichnung anhalten?");

// Logger states as Loggerzustand reads them: a stop is only sent in the active state and a clear
// only in the halted one.
constexpr int32_t kZustandAktiv = 1;
constexpr int32_t kZustandAngehalten = 7;
// Value sent with F_LoggerBefehl to start a cyclic recording.
constexpr int32_t kBefehlStart = 6;

// The seam knows no OK/Cancel question; such questions are asked as Yes/No
// and Yes stands for OK.
bool Bejaht(Antwort a)
{
    return a == Antwort::Ja || a == Antwort::Ok;
}

// A question whose OK destroys logger data: Enter answers Cancel.
bool VerlustBestaetigt(const QString& titel, const QString& text)
{
    // Any answer other than Ja or Ok counts as declined.
    return Bejaht(Dialoge().Meldung(Meldungsart::Frage, titel, text, Knoepfe::OkAbbrechen, Antwort::Abbrechen));
}

QString Fragetitel(const QDXKindfenster& w, int textnummer)
{
    return w.Titel() + QStringLiteral(": ") + LadeText(textnummer);
}

// A window that was closed while the dialog was open has no box any more.
QDXKindfenster* Fenster(const Fensterregister& reg, int16_t slot)
{
    // Slot 0 is rejected as well. A slot at or past QDXAnzahlPlaetze, or one no longer live, gives
    // nullptr, and every caller skips it.
    if (slot <= 0 || slot >= reg.QDXAnzahlPlaetze() || !reg.QDXLive(slot))
        return nullptr;
    return reg.QDXFenster[slot];
}

// `zustand` is taken from the block even when rc is negative, so callers must check rc before they
// use it.
int16_t Loggerzustand(const QDXKindfenster& w, int32_t& zustand)
{
    Austauschblock block;
    const int16_t rc = QLTransmit(w.Basisadresse(), F_LoggerZustand, block);
    zustand = block.RInt();
    return rc;
}

// The caller's block is filled in place, so one block can carry several writes in a row.
int16_t ParameterSchreiben(const QDXKindfenster& w, Austauschblock& block, int16_t parameter, int32_t wert)
{
    block.b[0] = parameter;
    block.SetzeR(wert);
    return QLTransmit(w.Basisadresse(), F_ParameterSchreiben, block);
}

// The flag is true only when instrument windows hold the port. When the dialog opened the port
// itself, the flag is false and the port is closed here.
void PortSchliessenWennFremd()
{
    if (!Zustand().SchnittstelleOffen)
        QLCloseCom();
}

// Calls f(k, window) in list order for each checked box whose window still exists; f returning
// false ends the walk. Entries past the shorter of the two vectors are ignored.
template <typename F>
void FuerGewaehlte(const Fensterregister& reg, const Loggerliste& liste, const std::vector<bool>& gewaehlt, F f)
{
    for (std::size_t k = 0; k < liste.fenster.size() && k < gewaehlt.size(); ++k) {
        if (!gewaehlt[k])
            continue;
        if (QDXKindfenster* w = Fenster(reg, liste.fenster[k])) {
            if (!f(k, *w))
                return;
        }
    }
}

// One pass over the checked boxes reading each logger's state; a failing
// state request is reported and ends the pass.
template <typename F>
void Zustandsdurchgang(const Fensterregister& reg, const Loggerliste& liste, const std::vector<bool>& gewaehlt,
                       const QString& titel, F f)
{
    FuerGewaehlte(reg, liste, gewaehlt, [&](std::size_t k, QDXKindfenster& w) {
        int32_t zustand = 0;
        const int16_t rc = Loggerzustand(w, zustand);
        if (rc < 0) {
            Dialoge().Meldung(Meldungsart::Warnung, titel, FehlerText(rc));
            return false;
        }
        return f(k, w, zustand);
    });
}

} // namespace

// The empty string after the switch is only reached for a value outside the enum.
QString LoggerdialogTitel(Loggerdialog art)
{
    switch (art) {
    case Loggerdialog::Starten: return LadeText(16);
    case Loggerdialog::Stoppen: return LadeText(15);
    case Loggerdialog::Lesen: return LadeText(17);
    case Loggerdialog::Loeschen: return LadeText(36);
    }
    return {};
}

// Only logger windows are listed: every one for starting, active ones for stopping, and those
// reporting data for reading and clearing.
bool LoggerdialogListet(Loggerdialog art, const QDXKindfenster& fenster)
{
    if (!fenster.IsLogger())
        return false;
    switch (art) {
    case Loggerdialog::Starten: return true;
    case Loggerdialog::Stoppen: return fenster.IsAktiv();
    case Loggerdialog::Lesen:
    case Loggerdialog::Loeschen: return fenster.LoggerHasData();
    }
    return false;
}

bool AufzeichnungenWaehlbar(const QDXKindfenster& fenster)
{
    return fenster.LoggerMehrfach() && fenster.LoggerMehrfachAufzeichnungen() > 1;
}

// instrumentfenster counts every live window, listed or not, for SofortOk and
// StartKaestchenGesperrt. auswahlen adds the recording count of a window with choosable
// recordings, and 1 otherwise: a window with 3 recordings and a plain one give 4.
Loggerliste LoggerListe(Loggerdialog art, const Fensterregister& reg)
{
    Loggerliste liste;
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
        const QDXKindfenster* w = Fenster(reg, slot);
        if (!w)
            continue;
        ++liste.instrumentfenster;
        if (!LoggerdialogListet(art, *w))
            continue;
        liste.fenster.push_back(slot);
        liste.titel << w->Titel();
        liste.auswahlen += int16_t(AufzeichnungenWaehlbar(*w) ? w->LoggerMehrfachAufzeichnungen() : 1);
    }
    return liste;
}

// Element indices 0..count-1 are added in order, so a combo index maps straight to the recording
// index.
QStringList Aufzeichnungsauswahl(QDXKindfenster& fenster)
{
    QStringList eintraege;
    if (!AufzeichnungenWaehlbar(fenster))
        return eintraege;
    for (int32_t j = 1; j <= fenster.LoggerMehrfachAufzeichnungen(); ++j)
        eintraege << fenster.LoggerMehrfachAufzeichnungsElement(int16_t(j - 1));
    return eintraege;
}

// OK only runs at once when exactly one live instrument window exists. For example, one window
// with 3 choosable recordings gives auswahlen 3, so the read dialog still shows to pick one.
// Starting never skips its dialog.
bool SofortOk(Loggerdialog art, const Loggerliste& liste)
{
    if (liste.instrumentfenster != 1)
        return false;
    switch (art) {
    case Loggerdialog::Stoppen:
    case Loggerdialog::Loeschen: return liste.Anzahl() == 1;
    case Loggerdialog::Lesen: return liste.auswahlen == 1;
    case Loggerdialog::Starten: return false;
    }
    return false;
}

bool StartKaestchenGesperrt(const Loggerliste& liste)
{
    return liste.instrumentfenster == 1 && liste.Anzahl() == 1;
}

bool LoggerdialogLaden(Loggerdialog art)
{
    if (Zustand().SchnittstelleOffen)
        return true;
    // Opened for the dialog only: SchnittstelleOffen stays false, which is
    // what tells OK and Cancel to close it again.
    const int16_t rc = SchnittstelleOeffnen(Zustand().ComPort);
    // On failure the port stays closed and the form builds no list.
    if (rc < 0) {
        Dialoge().Meldung(Meldungsart::Fehler, LoggerdialogTitel(art), Oeffnungsfehler(Zustand().ComPort, rc));
        return false;
    }
    return true;
}

// The start dialog leaves the port as it is.
void LoggerdialogAbbrechen(Loggerdialog art)
{
    if (art != Loggerdialog::Starten)
        PortSchliessenWennFremd();
}

void LoggerStoppenOk(const Fensterregister& reg, const Loggerliste& liste, const std::vector<bool>& gewaehlt)
{
    // Only loggers that read active are stopped. A failing state request ends the pass, but the
    // port is still closed afterwards.
    Zustandsdurchgang(reg, liste, gewaehlt, LoggerdialogTitel(Loggerdialog::Stoppen),
                      [](std::size_t, QDXKindfenster& w, int32_t zustand) {
                          if (zustand == kZustandAktiv)
                              w.LoggerStop();
                          return true;
                      });
    PortSchliessenWennFremd();
}

void LoggerLoeschenOk(const Fensterregister& reg, const Loggerliste& liste, const std::vector<bool>& gewaehlt)
{
    const QString titel = LoggerdialogTitel(Loggerdialog::Loeschen);
    // Declining the loss question skips both passes but still closes a port the dialog opened.
    if (VerlustBestaetigt(titel, LadeText(741))) {
        // A recording logger cannot be cleared: stop first, then clear what
        // reads halted afterwards.
        Zustandsdurchgang(reg, liste, gewaehlt, titel, [](std::size_t, QDXKindfenster& w, int32_t zustand) {
            if (zustand == kZustandAktiv)
                w.LoggerStop();
            return true;
        });
        Zustandsdurchgang(reg, liste, gewaehlt, titel, [](std::size_t, QDXKindfenster& w, int32_t zustand) {
            if (zustand == kZustandAngehalten)
                w.LoggerClear();
            return true;
        });
    }
    PortSchliessenWennFremd();
}

void LoggerLesenOk(const Fensterregister& reg, const Loggerliste& liste, const std::vector<bool>& gewaehlt,
                   const std::vector<int16_t>& aufzeichnung)
{
    // auslesen lives until the method returns, on either path.
    Merker auslesen(Zustand().AuslesenAktiv);
    bool abgelehnt = false;
    bool zugestimmt = false;
    // First pass: stop each checked logger that reads active, after a single Yes/No question. No
    // ends the pass and the whole read.
    Zustandsdurchgang(reg, liste, gewaehlt, LoggerdialogTitel(Loggerdialog::Lesen),
                      [&](std::size_t, QDXKindfenster& w, int32_t zustand) {
                          if (zustand != kZustandAktiv)
                              return true;
                          // Asked once; the answer holds for every recording logger.
                          if (!zugestimmt) {
                              const Antwort a = Dialoge().Meldung(Meldungsart::Frage, LadeText(313), LadeText(720),
                                                                  Knoepfe::JaNein);
                              if (!Bejaht(a)) {
                                  abgelehnt = true;
                                  return false;
                              }
                              zugestimmt = true;
                          }
                          w.LoggerStop();
                          return true;
                      });
    if (abgelehnt) {
        // Declining reads nothing from any logger, including those that were not recording.
        PortSchliessenWennFremd();
        return;
    }
    // Gives the stopped loggers time to close their recordings.
    Warten(0.1f);
    FuerGewaehlte(reg, liste, gewaehlt, [&](std::size_t k, QDXKindfenster& w) {
        // The combo's choice is used only for windows with choosable recordings; the others read
        // recording 0.
        const int16_t nr = AufzeichnungenWaehlbar(w) && k < aufzeichnung.size() ? aufzeichnung[k] : int16_t(0);
        // Unsaved changes ask first. Yes saves, and the logger is skipped unless the save
        // completes. No reads over the data. Any other answer skips this logger and goes on with
        // the next.
        if (reg.QDXStatus[liste.fenster[k]].DatenGeaendert != 0) {
            const Antwort a = Dialoge().Meldung(Meldungsart::Frage, Fragetitel(w, 313), w.Speicherfrage(),
                                                Knoepfe::JaNeinAbbrechen);
            if (a == Antwort::Ja && w.DateiSpeichernUnter() != kDateiErledigt)
                return true;
            if (a != Antwort::Ja && a != Antwort::Nein)
                return true;
        }
        w.LeseLoggerspeicher(nr);
        return true;
    });
    PortSchliessenWennFremd();
}

Startvorgabe StartVorgabe(const Fensterregister& reg, const Loggerliste& liste)
{
    // The preset follows only the last listed window: deactivated wins over cyclic, and otherwise
    // it is manual with "---". With an empty list or a vanished window it is manual.
    const QDXKindfenster* w = liste.fenster.empty() ? nullptr : Fenster(reg, liste.fenster.back());
    if (w && w->LoggerDeaktiviert())
        return {kDeaktivieren, QString()};
    if (w && w->LoggerZyklisch())
        return {kZyklisch, IntervallText(w->LoggerZykluszeit())};
    return {kManuell, QStringLiteral("---")};
}

std::optional<QString> ZyklischGewaehlt(const Fensterregister& reg, const Loggerliste& liste)
{
    QDXKindfenster* w = liste.fenster.empty() ? nullptr : Fenster(reg, liste.fenster.back());
    // No proposal when there is no window, or when the last window is already cyclic and not
    // deactivated.
    if (!w || (w->LoggerZyklisch() && !w->LoggerDeaktiviert()))
        return std::nullopt;
    // A non-cyclic logger with records is left in its mode and gets the fixed proposal
    // IntervallText(60).
    if (!w->LoggerZyklisch() && w->Info_Datensaetze() != 0)
        return IntervallText(60);
    // Switched to cyclic right away, so that the instrument tells its interval.
    Austauschblock block;
    int16_t rc = 0;
    // Each failed write only raises a warning. The steps go on, and the interval is read back even
    // when switching failed.
    if (w->LoggerDeaktiviert()) {
        rc = ParameterSchreiben(*w, block, P_LoggerAn, 1);
        if (rc < 0)
            Dialoge().Meldung(Meldungsart::Warnung, Fragetitel(*w, 27), FehlerText(rc));
    }
    rc = ParameterSchreiben(*w, block, P_LoggerZyklisch, 1);
    if (rc < 0)
        Dialoge().Meldung(Meldungsart::Warnung, Fragetitel(*w, 25), FehlerText(rc));
    rc = QLTransmit(w->Basisadresse(), F_ZyklusLesen, block);
    if (rc < 0)
        Dialoge().Meldung(Meldungsart::Warnung, Fragetitel(*w, 26), FehlerText(rc));
    // The proposal is whatever the block holds after F_ZyklusLesen, even when that request failed.
    return IntervallText(block.RInt());
}

int32_t StartIntervall(const Startwahl& wahl)
{
    // Only the cyclic option needs an interval; manual and deactivate give 0.
    if (wahl.option != kZyklisch)
        return 0;
    QString text = wahl.zykluszeit;
    const int32_t sekunden = IntervallLesen(text);
    // A negative result from IntervallLesen means the text could not be read as an interval; it is
    // reported with text 716.
    if (sekunden < 0) {
        Dialoge().Meldung(Meldungsart::Warnung, LoggerdialogTitel(Loggerdialog::Starten), LadeText(716));
        return -1;
    }
    return sekunden;
}

bool LoggerStartenOk(const Fensterregister& reg, const Loggerliste& liste, Startwahl& wahl, int32_t intervall)
{
    const QString titel = LoggerdialogTitel(Loggerdialog::Starten);
    const int option = wahl.option;
    // Boxes missing from wahl.gewaehlt count as unchecked.
    wahl.gewaehlt.resize(liste.fenster.size(), false);

    // What the old recording's loss is called: deactivating or restarting.
    const int verlustText = option == kDeaktivieren ? 731 : 721;
    const int verlustTitel = option == kDeaktivieren ? 454 : 319;

    // First loop, one window at a time: drop windows that vanished or do not answer, switch
    // deactivated ones on unless deactivating, then settle what is recorded now. A failing state
    // request ends this loop, and the later loops still run for the boxes left checked. A declined
    // question returns false before any of them.
    for (std::size_t k = 0; k < liste.fenster.size(); ++k) {
        QDXKindfenster* w = Fenster(reg, liste.fenster[k]);
        if (!w) {
            wahl.gewaehlt[k] = false;
            continue;
        }
        if (wahl.gewaehlt[k]) {
            // An instrument that does not answer is left out silently.
            Austauschblock probe;
            const int16_t rc = QLTransmit(w->Basisadresse(), F_Messwert, probe);
            // R_WertUngueltig still counts as an answer.
            if (rc < 0 && rc != R_WertUngueltig)
                wahl.gewaehlt[k] = false;
        }
        if (!wahl.gewaehlt[k])
            continue;

        if (option != kDeaktivieren && w->LoggerDeaktiviert()) {
            Austauschblock block;
            const int16_t rc = ParameterSchreiben(*w, block, P_LoggerAn, 1);
            if (rc < 0)
                Dialoge().Meldung(Meldungsart::Warnung, Fragetitel(*w, 27), FehlerText(rc));
            else
                w->LeseLoggerzustand();
        }
        // A logger that is already deactivated needs no state check or question when deactivating.
        if (option == kDeaktivieren && w->LoggerDeaktiviert())
            continue;

        int32_t zustand = 0;
        const int16_t rc = Loggerzustand(*w, zustand);
        if (rc < 0) {
            Dialoge().Meldung(Meldungsart::Information, w->Titel() + QStringLiteral(": ") + titel, FehlerText(rc));
            break;
        }
        // For an active cyclic recording, a multi-recording logger is only stopped, after a Yes,
        // while a single one is stopped and cleared after the loss question. An active non-cyclic
        // logger passes unchanged.
        if (zustand == kZustandAktiv && w->LoggerZyklisch()) {
            if (w->LoggerMehrfach()) {
                if (!Bejaht(Dialoge().Meldung(Meldungsart::Frage, LadeText(0), kMehrfachAnhalten, Knoepfe::JaNein)))
                    return false;
                w->LoggerStop();
            } else {
                if (!VerlustBestaetigt(Fragetitel(*w, verlustTitel), LadeText(verlustText)))
                    return false;
                w->LoggerStop();
                w->LoggerClear();
            }
        } else if (zustand == kZustandAngehalten) {
            // A multi-recording logger keeps its recordings when a new cyclic
            // one starts.
            if (w->LoggerMehrfach() && option == kZyklisch)
                continue;
            if (!VerlustBestaetigt(Fragetitel(*w, verlustTitel), LadeText(verlustText)))
                return false;
            w->LoggerClear();
        }
    }

    // Runs f on each window that is still checked and still live after the first loop.
    auto gewaehlte = [&](auto f) {
        for (std::size_t k = 0; k < liste.fenster.size(); ++k) {
            if (wahl.gewaehlt[k]) {
                if (QDXKindfenster* w = Fenster(reg, liste.fenster[k]))
                    f(*w);
            }
        }
    };

    if (option == kDeaktivieren)
        gewaehlte([](QDXKindfenster& w) { w.LoggerDeactivate(); });

    if (option == kManuell || option == kZyklisch) {
        gewaehlte([&](QDXKindfenster& w) {
            Austauschblock block;
            // Manual writes mode 0 and stops there; cyclic writes 1 and then the interval. A
            // failed mode write is reported, but the interval is still sent.
            int16_t rc = ParameterSchreiben(w, block, P_LoggerZyklisch, option == kZyklisch ? 1 : 0);
            if (rc < 0)
                Dialoge().Meldung(Meldungsart::Warnung, Fragetitel(w, 25), FehlerText(rc));
            if (option != kZyklisch)
                return;
            Austauschblock zyklus;
            zyklus.SetzeR(intervall);
            rc = QLTransmit(w.Basisadresse(), F_ZyklusSchreiben, zyklus);
            // The instrument took a nearby interval it supports; tell which.
            if (rc == R_WertAngepasst)
                Dialoge().Meldung(Meldungsart::Information, Fragetitel(w, 26),
                                  FehlerText(rc) + QStringLiteral(": ") + IntervallText(zyklus.RInt()));
            else if (rc < 0)
                Dialoge().Meldung(Meldungsart::Information, Fragetitel(w, 26), FehlerText(rc));
        });
    }

    if (option == kZyklisch) {
        gewaehlte([&](QDXKindfenster& w) {
            Austauschblock block;
            // Only the cyclic option sends this start command, with byte 0 set to 0.
            block.b[0] = 0;
            block.SetzeR(kBefehlStart);
            const int16_t rc = QLTransmit(w.Basisadresse(), F_LoggerBefehl, block);
            if (rc < 0)
                Dialoge().Meldung(Meldungsart::Warnung, titel, FehlerText(rc));
        });
    }

    // Every option ends with each checked window rereading its logger state.
    gewaehlte([](QDXKindfenster& w) { w.LeseLoggerzustand(); });
    return true;
}

} // namespace kovra
