#pragma once

#include <QString>

namespace kovra::cli {

// `kovralog-cli info FILE.bmd [--json]`: what a measurement data file holds,
// as text or as one JSON object. 0, or 1 when the file cannot be read (the
// reason goes to stderr).
int InfoBefehl(const QString& pfad, bool json);

} // namespace kovra::cli
