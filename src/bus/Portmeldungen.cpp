/*
 * Builds the texts the user reads about the port: why it failed to open, with a permission hint,
 * and that its device went away.
 */
#include "bus/Portmeldungen.h"

#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Portwache.h"
#include "common/Benutzerdialoge.h"
#include "common/Fehlertext.h"
#include "text/Texte.h"

namespace kovra {
namespace {

QString Geraetepfad(int16_t port)
{
    // An unknown port gives an empty path. A simulated port shows its description in place of a
    // device path.
    const auto info = quorlink::PortFuer(port);
    if (!info)
        return {};
    return info->simuliert ? info->beschreibung : info->geraetepfad;
}

// The group to join: the device file's own, unless that is root's, which
// no user should join; serial devices belong to "dialout" on this system.
QString Gruppe(const QString& pfad)
{
    const QString gruppe = quorlink::Geraetegruppe(pfad);
    return gruppe.isEmpty() || gruppe == QLatin1String("root") ? QStringLiteral("dialout") : gruppe;
}

} // namespace

QString Oeffnungsfehler(int16_t port, int16_t rc)
{
    QString text = LadeText(718) + QStringLiteral(": ") + FehlerText(rc);
    // Only R_KeinZugriff gets the hint. When the path is empty, "COMn" names the port instead.
    if (rc != quorlink::R_KeinZugriff)
        return text;
    const QString pfad = Geraetepfad(port);
    const QString gruppe = Gruppe(pfad);
    text += QStringLiteral("\n\n")
            + LadeText(1730).arg(gruppe, pfad.isEmpty() ? QStringLiteral("COM%1").arg(port) : pfad);
    text += QStringLiteral("\n    sudo usermod -aG %1 $USER\n").arg(gruppe) + LadeText(1731);
    return text;
}

bool PortverlustMelden()
{
    // PortverlustAbholen hands over a pending loss, so a second call returns false until another
    // port is lost.
    const auto port = quorlink::PortverlustAbholen();
    if (!port)
        return false;
    Dialoge().Meldung(Meldungsart::Warnung, LadeText(0), LadeText(1732).arg(*port).arg(Geraetepfad(*port)));
    return true;
}

} // namespace kovra
