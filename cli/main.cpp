#include "app/Programmversion.h"
#include "text/Texte.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace kovra;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kovralog-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOVRA_VERSION_TEXT));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        LadeText(993) + QStringLiteral(" ") + LadeText(994)
        + QStringLiteral(" - command-line tool for scripts and batch work."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    std::fputs(qPrintable(parser.helpText()), stderr);
    return 1;
}
