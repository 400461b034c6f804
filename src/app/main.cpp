#include "app/Befehlszeile.h"
#include "app/EinzelInstanz.h"
#include "app/Globales.h"
#include "app/MDI.h"
#include "app/Programm.h"
#include "common/QtBenutzerdialoge.h"
#include "settings/Einstellungen.h"
#include "bus/Schnittstelle.h"
#include "bus/frm_ConfigCom.h"
#include "bus/quorlink/Ports.h"
#include "sim/SimTransport.h"
#include "text/QtTexte.h"
#include "text/Texte.h"
#include "text/frm_ConfigSprache.h"

#include <QApplication>
#include <QFileInfo>

using namespace kovra;

namespace {

// The start-up makes the program's folder the current one, so relative file
// names are resolved first.
QStringList Argumente(const QStringList& roh)
{
    QStringList argumente;
    for (const QString& a : roh)
        argumente << (a.endsWith(QLatin1String(".bmd")) || a.endsWith(QLatin1String(".kaf"))
                          ? QFileInfo(a).absoluteFilePath()
                          : a);
    return argumente;
}

// The built-in demo bus is served in this process on a port of its own.
constexpr int16_t kDemoPort = 99;

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovralog"));
    QApplication::setApplicationVersion(QStringLiteral(KOVRA_VERSION_TEXT));
    QGuiApplication::setDesktopFileName(QStringLiteral("kovralog"));

    QStringList argumente = QApplication::arguments().mid(1);
    const bool demo = argumente.removeAll(QStringLiteral("--demo")) > 0;
    const QString befehlszeile = RoheBefehlszeile(Argumente(argumente));
    EinzelInstanz instanz;
    if (instanz.AnErsteUebergeben(befehlszeile))
        return 0;
    instanz.Lauschen();

    QtBenutzerdialoge dialoge;
    SetzeDialoge(&dialoge);

    LoggerDialogOffen = SuchDialogOffen = QDXLaedt = AnsichtLaedt = false;
    Einstellungen::Startdialoge startdialoge{[] { frm_ConfigSprache(nullptr).exec(); },
                                             [] { frm_ConfigCom(nullptr).exec(); }};
    if (demo)
        startdialoge.schnittstelle = nullptr;   // the demo brings its own port
    Einstellungen::LeseStarteinstellungen(startdialoge);
    QtTexteWaehlen(SprachBasis);
    if (demo) {
        // Named in the program's language, which is known from here on.
        quorlink::RegistriereSimuliertenPort(kDemoPort, LadeText(997), [](QString& fehler) {
            auto bus = sim::SimTransport::Demo();
            fehler = bus->Fehler();
            return bus;
        });
        ComPort = kDemoPort;
    }

    MDI mdi;
    dialoge.SetzeElternfenster(&mdi);
    BefehleVerdrahten(mdi);
    mdi.Starten();
    mdi.BefehlszeileVerarbeiten(befehlszeile);
    QObject::connect(&instanz, &EinzelInstanz::befehlszeileEmpfangen, &mdi, [&mdi](const QString& zeile) {
        mdi.NachVorne();
        mdi.BefehlszeileVerarbeiten(zeile);
    });
    return app.exec();
}
