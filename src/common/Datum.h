#pragma once

#include <QDateTime>

namespace kovra {

// A date is a double: days since 30 December 1899, with the time as the
// fraction of the day. It carries wall-clock time without a zone, so the
// QDateTime side uses UTC as a zone-free time basis (no daylight-saving gaps).
namespace Datum {

double AusQDateTime(const QDateTime& zeit);
QDateTime ZuQDateTime(double datum);

// The computer's wall-clock time now.
double Jetzt();

inline constexpr double kSekundenProTag = 86400.0;

} // namespace Datum
} // namespace kovra
