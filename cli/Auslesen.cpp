/*
 * Implements the `read` command, which reads a logger's memory into a measurement-data file
 * without any window. AuslesenBefehl opens the port, loads the instrument at the given base
 * address and checks that it is a logger that may be read. It then reads the requested recording
 * and channels, writes the .bmd file and closes the port. It reports on stderr and returns one of
 * the statuses from Ausgang.h. KanaeleLesen turns the --channels text into the channel list the
 * read-out is given.
 */
#include "Auslesen.h"

#include "Ausgang.h"
#include "Befehle.h"
#include "CliDialoge.h"
#include "Meldungen.h"
#include "common/Fehlertext.h"
#include "state/Programmzustand.h"

#include "bus/Portmeldungen.h"
#include "bus/quorlink/Quorlink.h"
#include "data/BmdDatei.h"
#include "data/Kommentarvorlage.h"
#include "instrument/Loggerauslesung.h"
#include "instrument/QDXGeraet.h"
#include "text/Texte.h"

#include <cstdio>

namespace kovra::cli {
namespace {

// Prints the text as one stderr line and returns kFehlgeschlagen, so callers can report and return
// in one step.
int Fehler(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return kFehlgeschlagen;
}

} // namespace

// Each comma part is a single number or a von-bis range. "1-12,14" gives 1..12 then 14, and "3,3"
// keeps both 3s. Empty text, "5-3", "0", "100", "-3" or "1-2-3" give nullopt.
std::optional<std::vector<int16_t>> KanaeleLesen(const QString& text)
{
    std::vector<int16_t> kanaele;
    for (const QString& teil : text.split(QLatin1Char(','))) {
        const QStringList grenzen = teil.trimmed().split(QLatin1Char('-'));
        bool ok1 = false, ok2 = false;
        const int von = grenzen.value(0).toInt(&ok1);
        // With one bound, the ternary copies ok1 into ok2 and takes bis as von, so "14" passes the
        // checks as the range 14-14.
        const int bis = grenzen.size() == 2 ? grenzen.value(1).toInt(&ok2) : (ok2 = ok1, von);
        if (!ok1 || !ok2 || grenzen.size() > 2 || von < 1 || bis > 99 || von > bis)
            return std::nullopt;
        for (int c = von; c <= bis; ++c)
            kanaele.push_back(int16_t(c));
    }
    return kanaele;
}

int AuslesenBefehl(const Auslesevorgabe& v, CliDialoge& dialoge)
{
    // A port that is missing gives 2 and one that fails to open gives 1, both already reported by
    // PortOeffnen.
    if (const int offen = PortOeffnen(v.port); offen != kErfolg)
        return offen;

    QDXGeraet geraet;
    geraet.Basisadresse = v.adresse;
    geraet.Titel = LadeText(2) + QStringLiteral(" %1").arg(v.adresse, 2, 10, QLatin1Char('0'));
    if (!geraet.Laden())
        return 1;
    // Only loggers have a memory to read, so any other instrument is refused before anything is
    // read.
    if (!geraet.IsLogger)
        return Fehler(geraet.Titel + QStringLiteral(": ") + LadeText(706));
    // A logger that is recording is read only when --stop-recording allows stopping it.
    if (geraet.IsAktiv && !v.aufzeichnungStoppen)
        return Fehler(geraet.Titel
                      + QStringLiteral(": the logger is recording; --stop-recording stops it for the read-out"));
    // The poll reads the record count of loggers that keep it apart.
    geraet.LeseEchtzeit();
    geraet.LeseEchtzeit();

    // The dialogs' preset answer follows --stop-recording: yes with it, no without.
    dialoge.frageAntwort = v.aufzeichnungStoppen ? Antwort::Ja : Antwort::Nein;
    Messdaten daten;
    Loggerauslesung auslesung(geraet, daten);
    auslesung.Kanalwunsch = v.kanaele;
    int16_t nummer = v.aufzeichnung;
    const Loggerauslesung::Ergebnis gelesen = auslesung.LeseLoggerspeicher(nummer, false);
    // An adapter pulled in the middle is named once, beside what was kept.
    PortverlustMelden();
    // Any result other than Gelesen ends the command with 1 and no file is written.
    if (gelesen != Loggerauslesung::Ergebnis::Gelesen)
        return Fehler(geraet.Titel + QStringLiteral(": nothing was read"));
    // The template's comment replaces the read comment only when it loads; otherwise the comment
    // from the read-out stays.
    if (const auto kommentar = KommentarvorlageLaden(v.kommentarvorlage))
        daten.Kommentar = *kommentar;

    const bmd::Schreibergebnis ergebnis = bmd::Schreiben(v.ausgabe, geraet.Beschreibung(daten.Geraetekanaele), daten,
                                                         daten.Kommentar);
    // The port is closed right after writing, before the result is checked, so it is closed on
    // both paths.
    quorlink::QLCloseCom();
    if (ergebnis.nummer != 0)
        return Fehler(v.ausgabe + QStringLiteral(": ") + ergebnis.beschreibung);
    // A note, not a result: the result is the file.
    std::fprintf(stderr, "%s\n", qPrintable(DatensaetzeGeschrieben(daten, v.ausgabe)));
    if (!daten.Geraetekanaele.empty())
        std::fprintf(stderr, "%s\n", qPrintable(LadeText(1709).arg(Kanalliste(daten.Geraetekanaele))));
    if (const QString teil = auslesung.Unvollstaendig(); !teil.isEmpty()) {
        // Fehler's own status is dropped here: the file exists, so the status is 3 and not 1.
        Fehler(geraet.Titel + QStringLiteral(": ") + teil);
        return kTeilweise;
    }
    return kErfolg;
}

} // namespace kovra::cli
