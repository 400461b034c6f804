// kovralog-cli-draw: the commands of kovralog-cli that draw. Printing needs
// fonts and the diagram a widget, so this program carries Qt's widgets, the
// print support and the chart component; kovralog-cli runs it in its own
// place for these commands and so starts without them.

#include "Ausgang.h"
#include "Befehle.h"
#include "CliDialoge.h"
#include "Drucken.h"
#include "Plot.h"
#include "Start.h"

#include "app/Privatordner.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstring>
#include <memory>

using namespace kovra;
using cli::FalscheBenutzung;

// Runs the drawing commands print-table, print-diagram and plot. The parser is the same one
// kovralog-cli fills, so options mean the same in both programs, and every refusal goes through
// FalscheBenutzung. Each command needs its input files and its output option; the option values
// are copied as text into a Druckvorgabe or Plotvorgabe, and the drawing function returns the exit
// status.
int main(int argc, char* argv[])
{
    // Neither printing nor the diagram needs a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The table report needs fonts only; the diagram needs widgets.
    bool diagramm = false;
    // The raw argv is scanned before Qt parses anything, because the application type must be
    // fixed before it is built. An argument equal to "print-diagram" or "plot" counts wherever it
    // stands, not only as the first positional one.
    for (int i = 1; i < argc; ++i)
        diagramm = diagramm || std::strcmp(argv[i], "print-diagram") == 0 || std::strcmp(argv[i], "plot") == 0;
    LaufzeitordnerSichern();
    // Held through the base type so one owner fits both cases: QApplication derives from
    // QGuiApplication. The object lives until main returns.
    std::unique_ptr<QGuiApplication> anwendung;
    if (diagramm)
        anwendung = std::make_unique<QApplication>(argc, argv);
    else
        anwendung = std::make_unique<QGuiApplication>(argc, argv);
    cli::CliDialoge dialoge;
    cli::Vorbereiten(dialoge);

    QCommandLineParser parser;
    cli::OptionenAnmelden(parser);
    // parse, unlike process, neither prints nor exits on its own, so an unknown option becomes a
    // usage error through FalscheBenutzung.
    if (!parser.parse(QCoreApplication::arguments()))
        return FalscheBenutzung(parser.errorText());
    const auto wert = [&parser](const char* name) { return parser.value(QLatin1String(name)); };
    const auto gesetzt = [&parser](const char* name) { return parser.isSet(QLatin1String(name)); };

    const QStringList befehl = parser.positionalArguments();
    if (befehl.value(0) == QLatin1String("print-table") || befehl.value(0) == QLatin1String("print-diagram")) {
        const bool tabelle = befehl.value(0) == QLatin1String("print-table");
        // Exactly two positionals are taken, the command and one .bmd file, and --pdf must be
        // given.
        if (befehl.size() != 2 || !gesetzt("pdf"))
            return FalscheBenutzung(befehl.value(0) + QStringLiteral(" needs one .bmd file and --pdf"));
        cli::Druckvorgabe v;
        v.eingabe = befehl.value(1);
        v.pdf = wert("pdf");
        v.von = wert("from");
        v.bis = wert("to");
        v.quer = gesetzt("landscape");
        v.hoch = gesetzt("portrait");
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
        // Every positional after "plot" is an input, so "plot a.bmd b.bmd --out x" draws from two
        // files.
        v.eingaben = befehl.mid(1);
        v.ausgabe = wert("out");
        if (gesetzt("channels"))
            v.kanaele = wert("channels").split(QLatin1Char(','), Qt::SkipEmptyParts);
        v.groesse = wert("size");
        v.dpi = wert("dpi");
        v.von = wert("from");
        v.bis = wert("to");
        v.titel = wert("title");
        v.legende = wert("legend");
        v.symbole = gesetzt("symbols");
        v.ymin = wert("ymin");
        v.ymax = wert("ymax");
        v.linienbreite = wert("line-width");
        v.schriftgroesse = wert("font-size");
        v.statistik = wert("stats");
        return cli::Plotten(v);
    }
    // Names both programs, so the message shows which commands this one runs.
    return FalscheBenutzung(QStringLiteral("%1 runs print-table, print-diagram and plot for %2, not '%3'")
                                .arg(QLatin1String(cli::kZeichner), QLatin1String(cli::kProgramm), befehl.value(0)));
}
