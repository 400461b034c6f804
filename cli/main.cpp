#include "Auslesen.h"
#include "Aufzeichnen.h"
#include "Ausgang.h"
#include "Befehle.h"
#include "CliDialoge.h"
#include "Drucken.h"
#include "Export.h"
#include "Info.h"
#include "Plot.h"
#include "Veroeffentlichen.h"
#include "app/Programmstart.h"
#include "state/Programmzustand.h"

#include "state/Fensterregister.h"
#include "app/Privatordner.h"
#include "common/Programmversion.h"
#include "bus/Instrumentsuche.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "settings/Einstellungen.h"
#include "text/Texte.h"

#include <QCommandLineParser>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace kovra;

namespace {

void Ausgabe(const QString& zeile)
{
    std::printf("%s\n", qPrintable(zeile));
}

// GNU style: the program's name, the reason, and where to read more.
int FalscheBenutzung(const QString& grund)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", cli::kProgramm, qPrintable(grund),
                 cli::kProgramm);
    return cli::kFalscheBenutzung;
}

int Ports(const QString& vergessen)
{
    if (!vergessen.isEmpty()) {
        const int16_t nummer = quorlink::PortAusText(vergessen);
        for (const quorlink::Portinfo& port : quorlink::BekanntePorts()) {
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

int Scan(const QString& portText)
{
    Zustand().ComPort = quorlink::PortAusText(portText);
    if (Zustand().ComPort <= 0)
        return FalscheBenutzung(cli::KeinPort(portText));
    Fensterregister reg;
    const Suchergebnis ergebnis = InstrumenteSuchen(reg, LadeText(3));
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
    return cli::kErfolg;
}

} // namespace

int main(int argc, char* argv[])
{
    // Printing needs fonts, the diagram a widget; neither needs a screen.
    bool drucken = false, diagramm = false;
    for (int i = 1; i < argc; ++i) {
        const bool bild = std::strcmp(argv[i], "print-diagram") == 0 || std::strcmp(argv[i], "plot") == 0;
        drucken = drucken || bild || std::strcmp(argv[i], "print-table") == 0;
        diagramm = diagramm || bild;
    }
    if (drucken && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LaufzeitordnerSichern();
    std::unique_ptr<QCoreApplication> anwendung;
    if (diagramm)
        anwendung = std::make_unique<QApplication>(argc, argv);
    else if (drucken)
        anwendung = std::make_unique<QGuiApplication>(argc, argv);
    else
        anwendung = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(cli::kProgramm));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOVRA_VERSION_TEXT));
    cli::CliDialoge dialoge;
    SetzeDialoge(&dialoge);
    // What the desktop program reads at start, without its start dialogs: the
    // files and reports of both come out alike.
    LeseStarteinstellungen({});
    ProgrammtexteBilden();

    QCommandLineParser parser;
    const QCommandLineOption hilfe = cli::HilfeOption();
    const QCommandLineOption version = cli::VersionOption();
    parser.addOptions({hilfe, version});
    parser.addOptions(cli::AlleOptionen());
    if (!parser.parse(QCoreApplication::arguments()))
        return FalscheBenutzung(parser.errorText());
    const auto wert = [&parser](const char* name) { return parser.value(QLatin1String(name)); };
    const auto gesetzt = [&parser](const char* name) { return parser.isSet(QLatin1String(name)); };

    const QStringList befehl = parser.positionalArguments();
    const cli::Befehl* bekannt = cli::BefehlNamens(befehl.value(0));
    if (parser.isSet(hilfe)) {
        Ausgabe(bekannt ? cli::BefehlsHilfe(*bekannt)
                        : cli::Hilfe(LadeText(993) + QLatin1Char(' ') + LadeText(994)
                                     + QStringLiteral(": command-line tool for scripts and batch work.")));
        return cli::kErfolg;
    }
    if (parser.isSet(version)) {
        Ausgabe(QLatin1String(cli::kProgramm) + QLatin1Char(' ') + QCoreApplication::applicationVersion());
        return cli::kErfolg;
    }
    if (!bekannt)
        return FalscheBenutzung(befehl.isEmpty() ? QStringLiteral("no command given")
                                                 : QStringLiteral("unknown command '%1'").arg(befehl.value(0)));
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
        v.adresse = int16_t(wert("address").toInt());
        v.aufzeichnung = gesetzt("recording") ? int16_t(wert("recording").toInt() - 1) : int16_t(-1);
        v.ausgabe = wert("out");
        v.kommentarvorlage = wert("comment-template");
        v.aufzeichnungStoppen = gesetzt("stop-recording");
        return cli::AuslesenBefehl(v, dialoge);
    }
    if (befehl.value(0) == QLatin1String("record")) {
        if (!gesetzt("port") || !gesetzt("address") || !gesetzt("interval") || !gesetzt("out"))
            return FalscheBenutzung(QStringLiteral("record needs --port, --address, --interval and --out"));
        if (gesetzt("count") && gesetzt("duration"))
            return FalscheBenutzung(QStringLiteral("record takes --count or --duration, not both"));
        cli::Aufzeichnungsvorgabe v;
        v.port = wert("port");
        for (const QString& teil : wert("address").split(QLatin1Char(','))) {
            bool ok = false;
            const int adresse = teil.trimmed().toInt(&ok);
            if (!ok || adresse < 1 || adresse > 32767 || v.adressen.contains(int16_t(adresse)))
                return FalscheBenutzung(QStringLiteral("--address: %1 is no bus address (or named twice)").arg(teil));
            v.adressen << int16_t(adresse);
        }
        bool ok = false;
        v.intervall = wert("interval").toInt(&ok);
        if (!ok || v.intervall < 1 || v.intervall > 3600)
            return FalscheBenutzung(
                QStringLiteral("--interval must be 1 to 3600 seconds, not %1").arg(wert("interval")));
        if (gesetzt("count")) {
            v.anzahl = wert("count").toInt(&ok);
            if (!ok || v.anzahl < 1)
                return FalscheBenutzung(QStringLiteral("--count must be a positive number, not %1").arg(wert("count")));
        }
        if (gesetzt("duration") && (v.dauer = cli::DauerLesen(wert("duration"))) <= 0)
            return FalscheBenutzung(
                QStringLiteral("--duration: %1 is no duration (90, 90s, 15m, 2h, 1d)").arg(wert("duration")));
        v.ausgabe = wert("out");
        if (v.ausgabe == QLatin1String("-") && v.adressen.size() > 1)
            return FalscheBenutzung(QStringLiteral("--out - streams one instrument; give one address"));
        for (const int16_t adresse : v.adressen) {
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
        return cli::ExportBefehl({befehl.value(1), befehl.value(2), wert("divider"), wert("decimal"), wert("eol"),
                                  wert("date"), wert("encoding")});
    }
    if (befehl.value(0) == QLatin1String("print-table") || befehl.value(0) == QLatin1String("print-diagram")) {
        const bool tabelle = befehl.value(0) == QLatin1String("print-table");
        if (befehl.size() != 2 || !gesetzt("pdf"))
            return FalscheBenutzung(befehl.value(0) + QStringLiteral(" needs one .bmd file and --pdf"));
        cli::Druckvorgabe v;
        v.eingabe = befehl.value(1);
        v.pdf = wert("pdf");
        v.von = wert("from");
        v.bis = wert("to");
        v.quer = gesetzt("landscape");
        v.raender = wert("margins");
        v.ohneInfo = gesetzt("no-info");
        v.ohneBemerkung = gesetzt("no-remark");
        v.ohneDatum = gesetzt("no-date");
        if (gesetzt("channels"))
            v.kanaele = wert("channels").split(QLatin1Char(','), Qt::SkipEmptyParts);
        return tabelle ? cli::TabelleDrucken(v) : cli::DiagrammDrucken(v);
    }
    if (befehl.value(0) == QLatin1String("plot")) {
        if (befehl.size() < 2 || !gesetzt("out"))
            return FalscheBenutzung(QStringLiteral("plot needs at least one .bmd file and --out"));
        cli::Plotvorgabe v;
        v.eingaben = befehl.mid(1);
        v.ausgabe = wert("out");
        if (gesetzt("channels"))
            v.kanaele = wert("channels").split(QLatin1Char(','), Qt::SkipEmptyParts);
        v.groesse = wert("size");
        v.dpi = wert("dpi");
        v.von = wert("from");
        v.bis = wert("to");
        return cli::Plotten(v);
    }
    if (befehl.value(0) == QLatin1String("publish")) {
        if (befehl.size() != 2 || !gesetzt("mqtt"))
            return FalscheBenutzung(QStringLiteral("publish needs one .bmd file and --mqtt"));
        return cli::VeroeffentlichenBefehl({befehl.value(1), wert("mqtt"), wert("password-file"), wert("ca-file"),
                                            wert("cert"), wert("key"), wert("address"), wert("wait")});
    }
    if (befehl.value(0) == QLatin1String("publish")) {
        if (befehl.size() != 2 || !gesetzt("mqtt"))
            return FalscheBenutzung(QStringLiteral("publish needs one .bmd file and --mqtt"));
        return cli::VeroeffentlichenBefehl({befehl.value(1), wert("mqtt"), wert("password-file"), wert("ca-file"),
                                            wert("cert"), wert("key"), wert("address"), wert("wait")});
    }
    return cli::kFalscheBenutzung;
}
