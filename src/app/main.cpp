#include "app/Befehlszeile.h"
#include "app/EinzelInstanz.h"
#include "app/Globales.h"
#include "app/MDI.h"
#include "app/Programm.h"
#include "common/QtBenutzerdialoge.h"
#include "settings/Einstellungen.h"
#include "bus/frm_ConfigCom.h"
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
        argumente << (a.endsWith(QLatin1String(".bmd")) ? QFileInfo(a).absoluteFilePath() : a);
    return argumente;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovralog"));
    QApplication::setApplicationVersion(QStringLiteral(KOVRA_VERSION_TEXT));

    const QString befehlszeile = RoheBefehlszeile(Argumente(QApplication::arguments().mid(1)));
    EinzelInstanz instanz;
    if (instanz.AnErsteUebergeben(befehlszeile))
        return 0;
    instanz.Lauschen();

    QtBenutzerdialoge dialoge;
    SetzeDialoge(&dialoge);

    LoggerDialogOffen = SuchDialogOffen = QDXLaedt = AnsichtLaedt = false;
    Einstellungen::LeseStarteinstellungen({
        [] { frm_ConfigSprache(nullptr).exec(); },
        [] { frm_ConfigCom(nullptr).exec(); },
    });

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
