#pragma once

#include <QString>

namespace kovra {

// A folder only this user can enter, for the single-instance socket: in
// `basis` (the runtime folder, or /tmp without one), named after the user id,
// created with mode 0700. An existing one must be a real folder owned by the
// user; its mode is tightened to 0700. Empty `pfad` and a reason otherwise:
// another user may have put it there.
struct Privatordner {
    QString pfad;
    QString fehler;
};
Privatordner PrivatenOrdnerSichern(const QString& basis);

// The runtime folder of the session, or the temporary folder without one.
QString LaufzeitBasis();

// Without a session's runtime folder (cron, su, ssh) this process takes a
// private folder in the temporary folder as its runtime folder, as the XDG
// rules ask of a program, so Qt finds one instead of warning at each start.
// Call before the Qt application object exists.
void LaufzeitordnerSichern();

// Whether the process at the other end of a local socket runs as this user.
bool PartnerIstNutzer(qintptr socket);

} // namespace kovra
