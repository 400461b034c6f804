#include "app/Befehlszeile.h"
#include "app/EinzelInstanz.h"
#include "app/MDI.h"
#include "app/Privatordner.h"
#include "app/Programm.h"
#include "app/Programmstart.h"
#include "app/Startzeit.h"
#include "common/QtBenutzerdialoge.h"
#include "app/Dateifenster.h"
#include "instrument/Wiederherstellung.h"
#include "settings/Einstellungen.h"
#include "bus/Schnittstelle.h"
#include "bus/frm_ConfigCom.h"
#include "bus/quorlink/Ports.h"
#include "sim/SimTransport.h"
#include "common/QtTexte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"
#include "common/frm_ConfigSprache.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <sys/resource.h>

using namespace kovra;

namespace {

// The start-up makes the program's folder the current one, so relative file
// names are resolved first.
QStringList Argumente(const QStringList& roh)
{
    QStringList argumente;
    for (const QString& a : roh)
        argumente << (IstProgrammdatei(a) ? QFileInfo(a).absoluteFilePath() : a);
    return argumente;
}

// `--help` and `--version` print and end the program.
std::optional<QString> Sofortantwort(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            return QStringLiteral("kovralog " KOVRA_VERSION_TEXT "\n");
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return StartHilfe();
    }
    return std::nullopt;
}

// The built-in demo bus is served in this process on a port of its own.
constexpr int16_t kDemoPort = 99;

} // namespace

int main(int argc, char* argv[])
{
    // Answered before Qt starts: no display, socket or settings needed.
    if (const std::optional<QString> antwort = Sofortantwort(argc, argv)) {
        std::fputs(qPrintable(*antwort), stdout);
        return 0;
    }
    QStringList roh;
    for (int i = 1; i < argc; ++i)
        roh << QFile::decodeName(argv[i]);
    if (const QString option = UnbekannteStartoption(roh); !option.isEmpty()) {
        std::fprintf(stderr, "kovralog: unknown option '%s'\n\n%s", qPrintable(option), qPrintable(StartHilfe()));
        return 2;
    }
    LaufzeitordnerSichern();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovralog"));
    QApplication::setApplicationVersion(QStringLiteral(KOVRA_VERSION_TEXT));
    QGuiApplication::setDesktopFileName(QStringLiteral("kovralog"));
    // Every window, child windows too, carries the program's icon: the
    // installed theme's, else the one built in, whose six pictures are
    // decoded only then.
    QIcon symbol = QIcon::fromTheme(QStringLiteral("kovralog"));
    if (symbol.isNull() || symbol.availableSizes().isEmpty()) {
        symbol = QIcon();
        for (int groesse : {16, 32, 48, 64, 128, 256})
            symbol.addFile(QStringLiteral(":/icons/%1/kovralog.png").arg(groesse));
    }
    QApplication::setWindowIcon(symbol);

    QStringList argumente = QApplication::arguments().mid(1);
    const bool demo = argumente.removeAll(QStringLiteral("--demo")) > 0;
    const QString befehlszeile = RoheBefehlszeile(Argumente(argumente));
    EinzelInstanz instanz;
    if (!instanz.Fehler().isEmpty())
        std::fprintf(stderr, "kovralog: %s; files of a second start open in a program of their own\n",
                     qPrintable(instanz.Fehler()));
    if (instanz.UebergebenOderLauschen(befehlszeile))
        return 0;

    QtBenutzerdialoge dialoge;
    SetzeDialoge(&dialoge);

    Startdialoge startdialoge{[] { frm_ConfigSprache(nullptr).exec(); }, [] { frm_ConfigCom(nullptr).exec(); }};
    if (demo)
        startdialoge.schnittstelle = nullptr; // the demo brings its own port
    LeseStarteinstellungen(startdialoge);
    QtTexteWaehlen(Zustand().SprachBasis);
    if (demo) {
        // Named in the program's language, which is known from here on.
        quorlink::RegistriereSimuliertenPort(kDemoPort, LadeText(1000), [](QString& fehler) {
            auto bus = sim::SimTransport::Demo();
            fehler = bus->Fehler();
            return bus;
        });
        Zustand().ComPort = kDemoPort;
    }

    MDI mdi;
    dialoge.SetzeElternfenster(&mdi);
    BefehleVerdrahten(mdi);
    // KOVRA_STARTZEIT: say when the main window is on the screen, then end.
    std::unique_ptr<Startzeit> startzeit;
    if (!qEnvironmentVariableIsEmpty("KOVRA_STARTZEIT")) {
        startzeit = std::make_unique<Startzeit>(mdi, [] {
            rusage nutzung{};
            ::getrusage(RUSAGE_SELF, &nutzung);
            const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
            std::fprintf(stderr, "kovralog: main window shown, processor time %.1f ms\n",
                         ms(nutzung.ru_utime) + ms(nutzung.ru_stime));
            std::fflush(stderr);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    }
    mdi.Starten();
    // Live recordings a crash or a power cut interrupted.
    WiederherstellungAnbieten([&mdi](const QString& datei) { DateiOeffnen(mdi, datei); });
    mdi.BefehlszeileVerarbeiten(befehlszeile);
    QObject::connect(&instanz, &EinzelInstanz::befehlszeileEmpfangen, &mdi, [&mdi](const QString& zeile) {
        mdi.NachVorne();
        mdi.BefehlszeileVerarbeiten(zeile);
    });
    instanz.Zustellen();
    return app.exec();
}
