#include "Start.h"

#include "Ausgang.h"
#include "Befehle.h"

#include "app/Programmstart.h"
#include "bus/quorlink/Ports.h"
#include "common/Programmversion.h"

#include <QCoreApplication>

#include <cstdio>

namespace kovra::cli {

bool Zeichnet(const QString& befehl)
{
    return befehl == QLatin1String("print-table") || befehl == QLatin1String("print-diagram")
           || befehl == QLatin1String("plot");
}

void Ausgabe(const QString& zeile)
{
    std::printf("%s\n", qPrintable(zeile));
}

int FalscheBenutzung(const QString& grund)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgramm, qPrintable(grund), kProgramm);
    return kFalscheBenutzung;
}

void OptionenAnmelden(QCommandLineParser& parser)
{
    parser.addOptions({HilfeOption(), VersionOption()});
    parser.addOptions(AlleOptionen());
}

void Vorbereiten(CliDialoge& dialoge)
{
    QCoreApplication::setApplicationName(QLatin1String(kProgramm));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOVRA_VERSION_TEXT));
    SetzeDialoge(&dialoge);
    // A --port path is numbered for this run only; the port file keeps the
    // numbers the user gave in the desktop program.
    quorlink::NeuePfadeMerken(false);
    LeseStarteinstellungen({});
    ProgrammtexteBilden();
}

} // namespace kovra::cli
