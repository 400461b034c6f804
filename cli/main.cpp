#include "Auslesen.h"
#include "CliDialoge.h"
#include "Drucken.h"
#include "Export.h"
#include "Info.h"
#include "Plot.h"

#include "app/Fensterregister.h"
#include "app/Programmversion.h"
#include "bus/Instrumentsuche.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "text/Texte.h"

#include <QCommandLineParser>
#include <QApplication>
#include <QCoreApplication>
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

int Ports()
{
    for (const quorlink::Portinfo& port : quorlink::VerfuegbarePorts()) {
        QString zeile = QStringLiteral("COM%1\t%2").arg(port.nummer).arg(port.simuliert ? QStringLiteral("-") : port.geraetepfad);
        if (!port.beschreibung.isEmpty())
            zeile += QLatin1Char('\t') + port.beschreibung;
        Ausgabe(zeile);
    }
    return 0;
}

int Scan(const QString& portText)
{
    ComPort = quorlink::PortAusText(portText);
    if (ComPort <= 0) {
        std::fprintf(stderr, "%s: no such port\n", qPrintable(portText));
        return 2;
    }
    Fensterregister reg;
    const Suchergebnis ergebnis = InstrumenteSuchen(reg, LadeText(3));
    quorlink::QLCloseCom();
    if (ergebnis == Suchergebnis::Fehlgeschlagen)
        return 1;
    for (qsizetype i = 0; i < GeraeteAdresse.size(); ++i) {
        Ausgabe(QStringLiteral("%1\t%2\t%3")
                    .arg(GeraeteAdresse[i], 2, 10, QLatin1Char('0'))
                    .arg(uint32_t(GeraeteKennung[i]), 8, 16, QLatin1Char('0'))
                    .arg(quorlink::GeraeteTyp(GeraeteKennung[i])));
    }
    return 0;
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
    std::unique_ptr<QCoreApplication> anwendung;
    if (diagramm)
        anwendung = std::make_unique<QApplication>(argc, argv);
    else if (drucken)
        anwendung = std::make_unique<QGuiApplication>(argc, argv);
    else
        anwendung = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *anwendung;
    QCoreApplication::setApplicationName(QStringLiteral("kovralog-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOVRA_VERSION_TEXT));
    cli::CliDialoge dialoge;
    SetzeDialoge(&dialoge);
    ProgrammtexteBilden();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        LadeText(993) + QStringLiteral(" ") + LadeText(994)
        + QStringLiteral(" - command-line tool for scripts and batch work.\n\n"
                         "Commands:\n"
                         "  ports                 list the ports with their device paths\n"
                         "  scan --port N|PATH    search a bus: address, ID (hex), type name\n"
                         "  read --port N|PATH --address A [--recording R] --out FILE.bmd\n"
                         "       [--comment-template FILE] [--stop-recording]\n"
                         "                        read a logger into a measurement-data file\n"
                         "  info FILE.bmd [--json] what a measurement data file holds\n"
                         "  export FILE.bmd OUT.csv [--divider comma|tab|semicolon|space]\n"
                         "       [--decimal comma|point] [--eol none|cr|lf|crlf] [--date text|unix|number]\n"
                         "                        delimited text as the export menu writes it;\n"
                         "                        options left out come from the stored export settings\n"
                         "  print-table FILE.bmd --pdf OUT.pdf [--from \"DATE TIME\"] [--to \"DATE TIME\"]\n"
                         "       [--landscape] [--margins T,B,L,R] [--no-info] [--no-remark] [--no-date]\n"
                         "                        the table report as a PDF; DATE as the program writes dates\n"
                         "                        or yyyy-MM-dd; options left out come from the stored print settings\n"
                         "  print-diagram FILE.bmd --pdf OUT.pdf [--channels 1,2,...] (and the options above\n"
                         "       but --from/--to)   the file's channels as one diagram report\n"
                         "  plot FILE.bmd [FILE.bmd ...] --out OUT.png|OUT.svg|OUT.pdf [--channels 1,2,...]\n"
                         "       [--size WxH] [--dpi N] [--from \"DATE TIME\"] [--to \"DATE TIME\"]\n"
                         "                        the files' channels in one diagram, grouped by unit; PNG of\n"
                         "                        WxH pixels (default 1200x800) at N dpi (default 96), SVG and\n"
                         "                        PDF as vectors of that size"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("ports | scan | read | info | export | print-table | print-diagram | plot"));
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port number (3, COM3) or device path."),
                            QStringLiteral("port"));
    parser.addOption(port);
    QCommandLineOption json(QStringLiteral("json"), QStringLiteral("info: print one JSON object."));
    parser.addOption(json);
    QCommandLineOption adresse(QStringLiteral("address"), QStringLiteral("Base address of the instrument."),
                               QStringLiteral("address"));
    QCommandLineOption aufzeichnung(QStringLiteral("recording"),
                                    QStringLiteral("Recording to read (1 = the first; default the latest)."),
                                    QStringLiteral("recording"));
    QCommandLineOption ausgabe(QStringLiteral("out"), QStringLiteral("read: measurement-data file to write; plot: .png, .svg or .pdf."),
                               QStringLiteral("file"));
    QCommandLineOption vorlage(QStringLiteral("comment-template"), QStringLiteral("Comment template to load."),
                               QStringLiteral("file"));
    QCommandLineOption stoppen(QStringLiteral("stop-recording"),
                               QStringLiteral("Stop a recording logger so that it can be read."));
    parser.addOptions({adresse, aufzeichnung, ausgabe, vorlage, stoppen});
    QCommandLineOption trenner(QStringLiteral("divider"), QStringLiteral("export: comma, tab, semicolon or space."),
                               QStringLiteral("divider"));
    QCommandLineOption dezimal(QStringLiteral("decimal"), QStringLiteral("export: comma or point."),
                               QStringLiteral("decimal"));
    QCommandLineOption zeilenende(QStringLiteral("eol"), QStringLiteral("export: none, cr, lf or crlf."),
                                  QStringLiteral("eol"));
    QCommandLineOption datum(QStringLiteral("date"), QStringLiteral("export: text, unix or number."),
                             QStringLiteral("date"));
    parser.addOptions({trenner, dezimal, zeilenende, datum});
    QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("print: the PDF file to write."), QStringLiteral("file"));
    QCommandLineOption von(QStringLiteral("from"), QStringLiteral("print-table: first record's date and time; plot: start of the time axis."),
                           QStringLiteral("date time"));
    QCommandLineOption bis(QStringLiteral("to"), QStringLiteral("print-table: last record's date and time; plot: end of the time axis."),
                           QStringLiteral("date time"));
    QCommandLineOption quer(QStringLiteral("landscape"), QStringLiteral("print: landscape paper."));
    QCommandLineOption raender(QStringLiteral("margins"), QStringLiteral("print: margins top,bottom,left,right in mm."),
                               QStringLiteral("T,B,L,R"));
    QCommandLineOption ohneInfo(QStringLiteral("no-info"), QStringLiteral("print: without instrument information."));
    QCommandLineOption ohneBemerkung(QStringLiteral("no-remark"), QStringLiteral("print: without the comment."));
    QCommandLineOption ohneDatum(QStringLiteral("no-date"), QStringLiteral("print: without the print date."));
    QCommandLineOption kanaele(QStringLiteral("channels"), QStringLiteral("print-diagram, plot: channels to draw, 1,2,..."),
                               QStringLiteral("list"));
    parser.addOptions({pdf, von, bis, quer, raender, ohneInfo, ohneBemerkung, ohneDatum, kanaele});
    QCommandLineOption groesse(QStringLiteral("size"), QStringLiteral("plot: width x height in pixels."), QStringLiteral("WxH"));
    QCommandLineOption aufloesung(QStringLiteral("dpi"), QStringLiteral("plot: resolution of a PNG."), QStringLiteral("dpi"));
    parser.addOptions({groesse, aufloesung});
    parser.process(app);

    const QStringList befehl = parser.positionalArguments();
    if (befehl.value(0) == QLatin1String("ports"))
        return Ports();
    if (befehl.value(0) == QLatin1String("scan")) {
        if (!parser.isSet(port)) {
            std::fputs("scan needs --port\n", stderr);
            return 2;
        }
        return Scan(parser.value(port));
    }
    if (befehl.value(0) == QLatin1String("read")) {
        if (!parser.isSet(port) || !parser.isSet(adresse) || !parser.isSet(ausgabe)) {
            std::fputs("read needs --port, --address and --out\n", stderr);
            return 2;
        }
        cli::Auslesevorgabe v;
        v.port = parser.value(port);
        v.adresse = int16_t(parser.value(adresse).toInt());
        v.aufzeichnung = parser.isSet(aufzeichnung) ? int16_t(parser.value(aufzeichnung).toInt() - 1) : int16_t(-1);
        v.ausgabe = parser.value(ausgabe);
        v.kommentarvorlage = parser.value(vorlage);
        v.aufzeichnungStoppen = parser.isSet(stoppen);
        return cli::AuslesenBefehl(v, dialoge);
    }
    if (befehl.value(0) == QLatin1String("info")) {
        if (befehl.size() != 2) {
            std::fputs("info needs one .bmd file\n", stderr);
            return 2;
        }
        return cli::InfoBefehl(befehl.value(1), parser.isSet(json));
    }
    if (befehl.value(0) == QLatin1String("export")) {
        if (befehl.size() != 3) {
            std::fputs("export needs a .bmd file and the file to write\n", stderr);
            return 2;
        }
        return cli::ExportBefehl({befehl.value(1), befehl.value(2), parser.value(trenner), parser.value(dezimal),
                                  parser.value(zeilenende), parser.value(datum)});
    }
    if (befehl.value(0) == QLatin1String("print-table") || befehl.value(0) == QLatin1String("print-diagram")) {
        const bool tabelle = befehl.value(0) == QLatin1String("print-table");
        if (befehl.size() != 2 || !parser.isSet(pdf)) {
            std::fprintf(stderr, "%s needs one .bmd file and --pdf\n", qPrintable(befehl.value(0)));
            return 2;
        }
        cli::Druckvorgabe v;
        v.eingabe = befehl.value(1);
        v.pdf = parser.value(pdf);
        v.von = parser.value(von);
        v.bis = parser.value(bis);
        v.quer = parser.isSet(quer);
        v.raender = parser.value(raender);
        v.ohneInfo = parser.isSet(ohneInfo);
        v.ohneBemerkung = parser.isSet(ohneBemerkung);
        v.ohneDatum = parser.isSet(ohneDatum);
        if (parser.isSet(kanaele))
            v.kanaele = parser.value(kanaele).split(QLatin1Char(','), Qt::SkipEmptyParts);
        return tabelle ? cli::TabelleDrucken(v) : cli::DiagrammDrucken(v);
    }
    if (befehl.value(0) == QLatin1String("plot")) {
        if (befehl.size() < 2 || !parser.isSet(ausgabe)) {
            std::fputs("plot needs at least one .bmd file and --out\n", stderr);
            return 2;
        }
        cli::Plotvorgabe v;
        v.eingaben = befehl.mid(1);
        v.ausgabe = parser.value(ausgabe);
        if (parser.isSet(kanaele))
            v.kanaele = parser.value(kanaele).split(QLatin1Char(','), Qt::SkipEmptyParts);
        v.groesse = parser.value(groesse);
        v.dpi = parser.value(aufloesung);
        v.von = parser.value(von);
        v.bis = parser.value(bis);
        return cli::Plotten(v);
    }
    std::fputs(qPrintable(parser.helpText()), stderr);
    return 2;
}
