#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace kovra::cli {

class CliDialoge;

struct Aufzeichnungsvorgabe {
    QString port;            // number, COMn or device path
    QList<int16_t> adressen; // one recording each
    int intervall = 0;       // seconds
    int32_t anzahl = 0;      // records per instrument; 0: no limit
    double dauer = 0;        // seconds; 0: no limit
    QString ausgabe;         // .bmd file, or "-": CSV lines on standard output
    // --mqtt: every record also goes to this broker (empty: not published),
    // with the password and TLS files as for `publish`.
    QString mqtt, passwortDatei, caDatei, zertifikat, schluessel;
    QString wartezeit; // --wait: seconds at the end for the broker to take what waits
};

// Where `record --mqtt` keeps the messages the broker has not taken yet: one
// folder per output and broker in the user's data folder, so a run that
// ends with messages waiting hands them to the next run with the same
// --out and --mqtt.
QString AufzeichnungsausgangOrdner(const QString& ausgabe, const QString& url);

// The file of one address: the name as given for one address, else with
// "-<address>" before the extension (live.bmd -> live-2.bmd).
QString AufzeichnungsdateiFuer(const QString& ausgabe, int16_t adresse, bool mehrere);

// A name for `datei` that no existing file has: the name itself when it is
// free (or no regular file, as a FIFO), else with ".2", ".3", ... before the
// extension (live.bmd -> live.2.bmd). A run never replaces a file it did not
// write, such as the one a killed run left.
QString FreieAufzeichnungsdatei(const QString& datei);

// A duration as 90, 90s, 15m, 2h or 1d; 0 when it is none.
double DauerLesen(const QString& text);

// `kovralog-cli record`: the live recording without windows. Records every
// interval until the count or the duration is reached or SIGINT/SIGTERM
// arrives, then writes the files. Every file is kept up to date at least
// once a minute while it runs, so a killed run loses at most that.
// With --mqtt each record also goes to the broker as it comes, through the
// on-disk queue; at the end the run waits up to --wait seconds (default 10)
// for the broker to take what is queued.
// Returns the exit code: 0 done, 1 failed before recording (or messages
// were left waiting for the broker), 2 a wrong --mqtt, 3 an instrument was
// lost (what it recorded is written).
int AufzeichnenBefehl(const Aufzeichnungsvorgabe& vorgabe, CliDialoge& dialoge);

} // namespace kovra::cli
