/*
 * Entry point of kovralog-cli. It reads the arguments through cli::ArgumenteLesen and a
 * QCommandLineParser, then checks where "-" may stand and that the files to be written were named
 * as given. Drawing commands replace the process with the drawing program, and completion prints a
 * script; both are settled before any Qt application exists. All other commands start a
 * QCoreApplication and go to the bus commands (ports, scan, read, record) or the file commands
 * (info, export, publish). Option texts are range-checked with ZahlIn and turned into the Vorgabe
 * structs the command functions take.
 */
#include "Auslesen.h"
#include "Aufzeichnen.h"
#include "Ausgang.h"
#include "Befehle.h"
#include "CliDialoge.h"
#include "Export.h"
#include "Info.h"
#include "Rohnamen.h"
#include "Start.h"
#include "Veroeffentlichen.h"
#include "Vervollstaendigung.h"
#include "state/Programmzustand.h"

#include "state/Fensterregister.h"
#include "app/Privatordner.h"
#include "bus/Instrumentsuche.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "bus/quorlink/Rahmen.h"
#include "settings/Einstellungen.h"
#include "text/Texte.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include <unistd.h>

using namespace kovra;
using cli::Ausgabe;
using cli::FalscheBenutzung;

namespace {

// Runs the drawing program with the same arguments in place of this process,
// so what it prints and its exit status are the command's own. It is looked
// for beside this program (the build tree) and in the installed folder for
// helper programs, never on PATH. Returns only when it cannot be started.
int ZeichnerStarten(char* argv[])
{
    char selbst[PATH_MAX];
    // readlink writes no terminating NUL, so the folder is built from the returned length rather
    // than from selbst as a C string.
    const ssize_t laenge = ::readlink("/proc/self/exe", selbst, sizeof selbst - 1);
    if (laenge <= 0) {
        std::fprintf(stderr, "%s: cannot find its own program file: %s\n", cli::kProgramm, std::strerror(errno));
        return cli::kFehlgeschlagen;
    }
    std::string ordner(selbst, size_t(laenge));
    // Drops the file name and keeps the folder: "/opt/k/bin/kovralog-cli" becomes "/opt/k/bin".
    ordner.erase(ordner.rfind('/'));
    for (const std::string& pfad :
         {ordner + '/' + cli::kZeichner, ordner + "/" KOVRA_ZEICHNER_ORDNER "/" + cli::kZeichner}) {
        ::execv(pfad.c_str(), argv);
        // ENOENT means this candidate is absent, so the next place is tried. Any other error stops
        // at once with that place named.
        if (errno != ENOENT) {
            std::fprintf(stderr, "%s: cannot start %s: %s\n", cli::kProgramm, pfad.c_str(), std::strerror(errno));
            return cli::kFehlgeschlagen;
        }
    }
    std::fprintf(stderr, "%s: %s, which draws, is neither beside %s nor in %s/%s\n", cli::kProgramm, cli::kZeichner,
                 selbst, ordner.c_str(), KOVRA_ZEICHNER_ORDNER);
    return cli::kFehlgeschlagen;
}

// With a port text, only a remembered port marked missing is forgotten. Without one, each known
// port is printed on a tab-separated line, such as "COM3", the device path ("-" when simulated),
// then either its description or a missing note.
int Ports(const QString& vergessen)
{
    if (!vergessen.isEmpty()) {
        const int16_t nummer = quorlink::PortAusText(vergessen);
        for (const quorlink::Portinfo& port : quorlink::BekanntePorts()) {
            // Thanks to &&, VergissPort runs only for a matching missing port. If it fails, the
            // loop goes on and ends in the usage error.
            if (port.nummer == nummer && port.fehlt && quorlink::VergissPort(nummer))
                return cli::kErfolg;
        }
        return FalscheBenutzung(vergessen + QStringLiteral(": no remembered port that is missing"));
    }
    for (const quorlink::Portinfo& port : quorlink::BekanntePorts()) {
        QString zeile =
            QStringLiteral("COM%1\t%2").arg(port.nummer).arg(port.simuliert ? QStringLiteral("-") : port.geraetepfad);
        if (port.fehlt)
            zeile += QStringLiteral("\tmissing (ports --forget %1 removes it)").arg(port.nummer);
        else if (!port.beschreibung.isEmpty())
            zeile += QLatin1Char('\t') + port.beschreibung;
        Ausgabe(zeile);
    }
    return cli::kErfolg;
}

// Puts the port into the shared program state and searches the bus. Each instrument found is
// printed as its address in two digits, its identifier in eight hex digits, and its type; address
// 5 with identifier 0x1A2B gives "05\t00001a2b\t…".
int Scan(const QString& portText)
{
    Zustand().ComPort = quorlink::PortAusText(portText);
    // A result of zero or less from PortAusText is taken as no port.
    if (Zustand().ComPort <= 0)
        return FalscheBenutzung(cli::KeinPort(portText));
    Fensterregister reg;
    const Suchergebnis ergebnis = InstrumenteSuchen(reg, LadeText(3));
    // Garbled answers may hide instruments (two on one base address): the
    // list printed may not be the whole bus.
    const bool gestoert = quorlink::QLScanGestoert() > 0;
    // The garble count is taken before the port closes, and the port is closed on every path after
    // the search, failure included.
    quorlink::QLCloseCom();
    if (ergebnis == Suchergebnis::Fehlgeschlagen)
        return cli::kFehlgeschlagen;
    if (Zustand().GeraeteAdresse.isEmpty()) {
        std::fprintf(stderr, "%s: no instrument answered\n", qPrintable(portText));
        return cli::kFehlgeschlagen;
    }
    for (qsizetype i = 0; i < Zustand().GeraeteAdresse.size(); ++i) {
        Ausgabe(QStringLiteral("%1\t%2\t%3")
                    .arg(Zustand().GeraeteAdresse[i], 2, 10, QLatin1Char('0'))
                    .arg(uint32_t(Zustand().GeraeteKennung[i]), 8, 16, QLatin1Char('0'))
                    .arg(quorlink::GeraeteTyp(Zustand().GeraeteKennung[i])));
    }
    // A disturbed scan still prints what it found, but ends with kTeilweise so a script can tell
    // the list may be short.
    return gestoert ? cli::kTeilweise : cli::kErfolg;
}

// A whole number in min..max as written (no blanks, fractions or signs
// beyond a minus); none otherwise.
std::optional<int> ZahlIn(const QString& text, int min, int max)
{
    bool ok = false;
    const int zahl = text.toInt(&ok);
    // The extra checks refuse text that toInt still takes: " 5" differs from its trimmed form and
    // "+5" starts with a plus. "-3" passes these checks and is then held to min.
    if (!ok || zahl < min || zahl > max || text != text.trimmed() || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return zahl;
}

// The base addresses an instrument can have: those the bus scan asks for.
constexpr int kHoechsteAdresse = quorlink::rahmen::kScanErsteAdresse + quorlink::rahmen::kScanSchlitze - 1;

} // namespace

int main(int argc, char* argv[])
{
    // The options are read before anything else starts: --version needs
    // nothing more, and a drawing command goes to its own program at once.
    const cli::Befehlsargumente argumente = cli::ArgumenteLesen(argc, argv);
    QCommandLineParser parser;
    cli::OptionenAnmelden(parser);
    if (!parser.parse(argumente.texte))
        return FalscheBenutzung(parser.errorText());
    const auto wert = [&parser](const char* name) { return parser.value(QLatin1String(name)); };
    const auto gesetzt = [&parser](const char* name) { return parser.isSet(QLatin1String(name)); };

    const QStringList befehl = parser.positionalArguments();
    const cli::Befehl* bekannt = cli::BefehlNamens(befehl.value(0));
    // --help wins over --version, so "read --help --version" prints help.
    if (!gesetzt("help") && gesetzt("version")) {
        Ausgabe(QLatin1String(cli::kProgramm) + QStringLiteral(" " KOVRA_VERSION_TEXT));
        return cli::kErfolg;
    }
    // "-" stands for standard output where a command can write there
    // (export, record); elsewhere it is refused, never taken as a file name.
    const QString name = befehl.value(0);
    const bool stromErlaubt = name == QLatin1String("export") || name == QLatin1String("record");
    // "--out -" and "--pdf -" pass only for export and record.
    for (const char* option : {"out", "pdf"}) {
        if (wert(option) == QLatin1String("-") && !stromErlaubt)
            return FalscheBenutzung(
                QStringLiteral("--%1 -: %2 writes a file; name it").arg(QLatin1String(option), name));
    }
    for (qsizetype i = 1; i < befehl.size(); ++i) {
        // A positional "-" passes only as export's second file, its output: "export a.bmd -" is
        // taken, "info -" is refused.
        if (befehl[i] == QLatin1String("-") && !(name == QLatin1String("export") && i == 2))
            return FalscheBenutzung(QStringLiteral("%1 reads a measurement data file; name it (- is none)").arg(name));
    }
    // The files a command writes must be named as given.
    QStringList ausgaben{wert("out"), wert("pdf")};
    // export names its output as a positional, so it is checked here as well.
    if (befehl.value(0) == QLatin1String("export"))
        ausgaben << befehl.value(2);
    for (const QString& ausgabe : ausgaben) {
        if (!ausgabe.isEmpty() && argumente.nichtBeschreibbar.contains(ausgabe))
            return FalscheBenutzung(cli::NichtBeschreibbar(ausgabe));
    }
    // --help keeps a drawing command here, so its help comes from this program.
    if (!gesetzt("help") && bekannt && cli::Zeichnet(bekannt->name)) {
        // execv wants a null-ended array of char*. The pointers into argumente.roh stay valid,
        // since argumente lives until exec replaces the process.
        std::vector<char*> zeiger;
        for (const std::string& a : argumente.roh)
            zeiger.push_back(const_cast<char*>(a.c_str()));
        zeiger.push_back(nullptr);
        return ZeichnerStarten(zeiger.data());
    }
    if (!gesetzt("help") && bekannt && bekannt->name == QLatin1String("completion")) {
        const std::optional<QString> skript = cli::Vervollstaendigungsskript(befehl.value(1));
        // Checked together, so a known shell followed by more words ("completion bash zsh") is
        // still refused.
        if (!skript || befehl.size() != 2)
            return FalscheBenutzung(QStringLiteral("completion needs one shell: bash, zsh or fish"));
        std::fputs(qPrintable(*skript), stdout);
        // A failed write may show only at flush or in the stream's error flag, so both decide the
        // exit status.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? cli::kErfolg : cli::kFehlgeschlagen;
    }

    LaufzeitordnerSichern();
    QCoreApplication anwendung(argc, argv);
    cli::CliDialoge dialoge;
    cli::Vorbereiten(dialoge);
    if (gesetzt("help")) {
        Ausgabe(bekannt ? cli::BefehlsHilfe(*bekannt)
                        : cli::Hilfe(LadeText(993) + QLatin1Char(' ') + LadeText(994)
                                     + QStringLiteral(": command-line tool for scripts and batch work.")));
        return cli::kErfolg;
    }
    // Help is handled first, so a bare "--help" with no command still prints the general help.
    if (!bekannt)
        return FalscheBenutzung(befehl.isEmpty() ? QStringLiteral("no command given")
                                                 : QStringLiteral("unknown command '%1'").arg(befehl.value(0)));
    // Set before any command opens the bus.
    if (gesetzt("echo"))
        quorlink::ErzwingeEchounterdrueckung(true);
    if (befehl.value(0) == QLatin1String("ports"))
        return Ports(wert("forget"));
    if (befehl.value(0) == QLatin1String("scan")) {
        if (!gesetzt("port"))
            return FalscheBenutzung(QStringLiteral("scan needs --port"));
        return Scan(wert("port"));
    }
    if (befehl.value(0) == QLatin1String("read")) {
        if (!gesetzt("port") || !gesetzt("address") || !gesetzt("out"))
            return FalscheBenutzung(QStringLiteral("read needs --port, --address and --out"));
        // A .bmd file is replaced in one piece, which would turn a FIFO or a
        // device into a regular file.
        if (const QFileInfo ziel(wert("out")); ziel.exists() && !ziel.isFile())
            return FalscheBenutzung(wert("out") + QStringLiteral(": not a regular file"));
        cli::Auslesevorgabe v;
        v.port = wert("port");
        // The same range the scan covers, 1 to kHoechsteAdresse.
        const std::optional<int> adresse = ZahlIn(wert("address"), 1, kHoechsteAdresse);
        if (!adresse)
            return FalscheBenutzung(
                QStringLiteral("--address: %1 is no bus address (1 to %2)").arg(wert("address")).arg(kHoechsteAdresse));
        v.adresse = int16_t(*adresse);
        // Stays -1 without --recording. Users count recordings from 1 and the struct counts from
        // 0: "--recording 3" is stored as 2.
        v.aufzeichnung = -1;
        if (gesetzt("recording")) {
            const std::optional<int> nummer = ZahlIn(wert("recording"), 1, 32767);
            if (!nummer)
                return FalscheBenutzung(
                    QStringLiteral("--recording: %1 is no recording number (1 = the first)").arg(wert("recording")));
            v.aufzeichnung = int16_t(*nummer - 1);
        }
        v.ausgabe = wert("out");
        v.kommentarvorlage = wert("comment-template");
        v.aufzeichnungStoppen = gesetzt("stop-recording");
        if (gesetzt("channels")) {
            const auto kanaele = cli::KanaeleLesen(wert("channels"));
            if (!kanaele)
                return FalscheBenutzung(
                    QStringLiteral("--channels: %1 is no list of channels 1 to 99 (as 1-12,14)").arg(wert("channels")));
            v.kanaele = *kanaele;
        }
        return cli::AuslesenBefehl(v, dialoge);
    }
    if (befehl.value(0) == QLatin1String("record")) {
        if (!gesetzt("port") || !gesetzt("address") || !gesetzt("interval") || !gesetzt("out"))
            return FalscheBenutzung(QStringLiteral("record needs --port, --address, --interval and --out"));
        if (gesetzt("count") && gesetzt("duration"))
            return FalscheBenutzung(QStringLiteral("record takes --count or --duration, not both"));
        cli::Aufzeichnungsvorgabe v;
        v.port = wert("port");
        // Split on commas and trimmed piece by piece, so "3, 5" is taken as 3 and 5, while "3,3"
        // is refused as named twice.
        for (const QString& teil : wert("address").split(QLatin1Char(','))) {
            const std::optional<int> adresse = ZahlIn(teil.trimmed(), 1, kHoechsteAdresse);
            if (!adresse || v.adressen.contains(int16_t(*adresse)))
                return FalscheBenutzung(QStringLiteral("--address: %1 is no bus address (1 to %2) or named twice")
                                            .arg(teil)
                                            .arg(kHoechsteAdresse));
            v.adressen << int16_t(*adresse);
        }
        const std::optional<int> intervall = ZahlIn(wert("interval"), 1, 3600);
        if (!intervall)
            return FalscheBenutzung(
                QStringLiteral("--interval must be 1 to 3600 seconds, not %1").arg(wert("interval")));
        v.intervall = *intervall;
        if (gesetzt("count")) {
            const std::optional<int> anzahl = ZahlIn(wert("count"), 1, std::numeric_limits<int32_t>::max());
            if (!anzahl)
                return FalscheBenutzung(QStringLiteral("--count must be a positive number, not %1").arg(wert("count")));
            v.anzahl = *anzahl;
        }
        // dauer is assigned only when --duration is set; a result of zero or less means the text
        // was not a duration.
        if (gesetzt("duration") && (v.dauer = cli::DauerLesen(wert("duration"))) <= 0)
            return FalscheBenutzung(
                QStringLiteral("--duration: %1 is no duration (90, 90s, 15m, 2h, 1d)").arg(wert("duration")));
        v.ausgabe = wert("out");
        // Standard output can carry one instrument's stream only.
        if (v.ausgabe == QLatin1String("-") && v.adressen.size() > 1)
            return FalscheBenutzung(QStringLiteral("--out - streams one instrument; give one address"));
        for (const int16_t adresse : v.adressen) {
            // The target for each address comes from AufzeichnungsdateiFuer, told whether there
            // are several. Any existing target that is not a regular file stops the command before
            // recording starts.
            const QString datei = cli::AufzeichnungsdateiFuer(v.ausgabe, adresse, v.adressen.size() > 1);
            if (const QFileInfo ziel(datei); datei != QLatin1String("-") && ziel.exists() && !ziel.isFile())
                return FalscheBenutzung(datei + QStringLiteral(": not a regular file"));
        }
        v.mqtt = wert("mqtt");
        v.passwortDatei = wert("password-file");
        v.caDatei = wert("ca-file");
        v.zertifikat = wert("cert");
        v.schluessel = wert("key");
        v.wartezeit = wert("wait");
        return cli::AufzeichnenBefehl(v, dialoge);
    }
    if (befehl.value(0) == QLatin1String("info")) {
        if (befehl.size() != 2)
            return FalscheBenutzung(QStringLiteral("info needs one .bmd file"));
        return cli::InfoBefehl(befehl.value(1), gesetzt("json"));
    }
    if (befehl.value(0) == QLatin1String("export")) {
        if (befehl.size() != 3)
            return FalscheBenutzung(
                QStringLiteral("export needs a .bmd file and the file to write (- for standard output)"));
        // The braced values fill ExportBefehl's argument in field order: input, output, then the
        // format options.
        return cli::ExportBefehl({befehl.value(1), befehl.value(2), wert("divider"), wert("decimal"), wert("eol"),
                                  wert("date"), wert("encoding")});
    }
    if (befehl.value(0) == QLatin1String("publish")) {
        if (befehl.size() != 2 || !gesetzt("mqtt"))
            return FalscheBenutzung(QStringLiteral("publish needs one .bmd file and --mqtt"));
        return cli::VeroeffentlichenBefehl({befehl.value(1), wert("mqtt"), wert("password-file"), wert("ca-file"),
                                            wert("cert"), wert("key"), wert("address"), wert("wait")});
    }
    // A command found in the table that no branch above handles ends here with the usage-error
    // status and no message.
    return cli::kFalscheBenutzung;
}
