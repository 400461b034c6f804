#include "Export.h"

#include "Ausgang.h"
#include "state/Programmzustand.h"
#include "Dateilesen.h"
#include "Rohnamen.h"

#include "common/Programmversion.h"
#include "common/Hilfsfunktionen.h"
#include "data/BmdDatei.h"
#include "data/Export.h"
#include "settings/Einstellungen.h"
#include "text/Texte.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace kovra::cli {
namespace {

// The index of `wert` among `namen`; false (and a message) when it is none of them.
bool Waehle(const char* option, const QString& wert, std::initializer_list<std::pair<const char*, int>> namen,
            int& ziel)
{
    if (wert.isEmpty())
        return true;
    for (const auto& [name, index] : namen) {
        if (wert == QLatin1String(name)) {
            ziel = index;
            return true;
        }
    }
    QString erlaubt;
    for (const auto& n : namen)
        erlaubt += (erlaubt.isEmpty() ? QString() : QStringLiteral("|")) + QLatin1String(n.first);
    std::fprintf(stderr, "--%s must be one of %s, not %s\n", option, qPrintable(erlaubt), qPrintable(wert));
    return false;
}

// `export FILE.bmd -`: for a pipe. A reader that went away or a full disk
// ends the export with the system's reason.
int AufStandardausgabe(const Exportquelle& quelle, const Exportformat& format)
{
    const bool ok = ExportErzeugen(quelle, format, [](QByteArrayView stueck) {
        return std::fwrite(stueck.data(), 1, std::size_t(stueck.size()), stdout) == std::size_t(stueck.size());
    });
    if (ok && std::fflush(stdout) == 0)
        return kErfolg;
    std::fprintf(stderr, "kovralog-cli: standard output: %s\n", std::strerror(errno));
    return kFehlgeschlagen;
}

} // namespace

int ExportBefehl(const Exportvorgabe& v)
{
    // The command line's own defaults, not the desktop's stored choices.
    Exporteinstellungen e = Einstellungen::VorgabeExporteinstellungen();
    int datum = int(DatumsartImDialog(e));
    if (!Waehle("divider", v.trenner, {{"comma", 0}, {"tab", 1}, {"semicolon", 2}, {"space", 3}}, e.spaltentrenner)
        || !Waehle("decimal", v.dezimal, {{"comma", 1}, {"point", 2}}, e.dezimalzeichen)
        || !Waehle("eol", v.zeilenende, {{"none", 0}, {"cr", 1}, {"lf", 2}, {"crlf", 3}}, e.zeilenende)
        || !Waehle("date", v.datum,
                   {{"iso", int(Exportdatum::Unix)},
                    {"text", int(Exportdatum::Text)},
                    {"number", int(Exportdatum::Zahl)},
                    {"unix", int(Exportdatum::Unix)}},
                   datum)
        || !Waehle("encoding", v.kodierung, {{"windows", 0}, {"utf8", -1}}, e.utf8))
        return kFalscheBenutzung;
    SetzeDatumsart(e, Exportdatum(datum));

    const std::optional<bmd::Leseergebnis> gelesen = DateiLesen(v.eingabe);
    if (!gelesen)
        return kFehlgeschlagen;
    const bmd::Leseergebnis& r = *gelesen;

    const Exportquelle quelle{Dateifenstertitel(Anzeigename(v.eingabe)), &r.inhalt.geraet, &r.inhalt.daten,
                              r.inhalt.kommentar};
    const Exportformat format = ExportformatAus(e);
    Zustand().ExportDezimalzeichen = QLatin1Char(format.dezimalzeichen);
    // A note, not a failure: what the head's code page could not hold of the
    // input's path, once, after the data are out.
    const auto hinweisen = [](const QString& hinweis) {
        if (!hinweis.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(hinweis));
    };
    if (v.ausgabe == QLatin1String("-")) {
        const int ausgang = AufStandardausgabe(quelle, format);
        if (ausgang == kErfolg)
            hinweisen(ExportKopfHinweis(quelle, format));
        return ausgang;
    }
    const Exportergebnis ergebnis = ExportSchreiben(v.ausgabe, quelle, format);
    if (ergebnis.nummer != 0) {
        std::fprintf(stderr, "%s: %s%d: %s\n", qPrintable(QDir::toNativeSeparators(v.ausgabe)),
                     qPrintable(Zustand().FehlerPraefix), ergebnis.nummer, qPrintable(ergebnis.beschreibung));
        return kFehlgeschlagen;
    }
    hinweisen(ergebnis.hinweis);
    return kErfolg;
}

} // namespace kovra::cli
