#pragma once

#include <QDateTime>

namespace kovra {

// A date is a double: days since 30 December 1899, with the time as the
// fraction of the day. It carries wall-clock time without a zone, so the
// QDateTime side uses UTC as a zone-free time basis (no daylight-saving gaps).
namespace Datum {

double AusQDateTime(const QDateTime& zeit);
QDateTime ZuQDateTime(double datum);

// The calendar day and the milliseconds of the day that ZuQDateTime makes of
// a day number; false for values no calendar holds (not finite, or beyond
// 10^8 days), which code that caches by day leaves to ZuQDateTime.
bool Zerlegen(double datum, QDate& tag, int& ms);

// The computer's wall-clock time now.
double Jetzt();
// The same, rounded down to the whole second: what an instrument clock holds.
double JetztGanzeSekunden();

inline constexpr double kSekundenProTag = 86400.0;

} // namespace Datum
} // namespace kovra
