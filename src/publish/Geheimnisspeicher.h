#pragma once

#include "publish/Brokeradresse.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kovra {

// The broker password in the desktop's secret store (libsecret). Where no
// secret service runs (a headless machine), nothing is stored anywhere: the
// caller says so and keeps the password only in memory.
namespace Geheimnisspeicher {

// Whether a session bus to reach a secret service is there at all. Checked
// before libsecret is asked, so it never tries to start one.
bool SitzungsbusVorhanden();

// Empty on success, else why not (the service's own words).
QString Speichern(const Brokerziel& ziel, const QByteArray& passwort);
// The stored password, nullopt when there is none or no service (`fehler`
// says which).
std::optional<QByteArray> Lesen(const Brokerziel& ziel, QString& fehler);
QString Loeschen(const Brokerziel& ziel);

} // namespace Geheimnisspeicher
} // namespace kovra
