#pragma once

#include <QTimeZone>
#include <QtGlobal>

#include <functional>

namespace kovra {

// Where a recording takes its time from. Two clocks and a zone:
// - a monotonic clock (milliseconds from any origin) that never jumps: it
//   orders readings and spaces them, whatever the wall clock does;
// - the system clock (milliseconds since 1970, UTC) that the user sets or
//   NTP steps: it says which instant a reading was taken;
// - the time zone that turns that instant into the local wall time the user
//   reads, with its daylight-saving changes.
// A record stores the local wall time (a day number, as every date of the
// program). In autumn that time repeats an hour, in spring it skips one;
// order and spacing come from the monotonic clock and are not affected.
struct Zeitquelle {
    std::function<qint64()> monoton;
    std::function<qint64()> systemzeit;
    QTimeZone zone;

    // The computer's clocks and its time zone.
    static Zeitquelle Rechner();
    // Clocks that a test or benchmark moves: both start at `starttag` (a day
    // number, read in UTC, so the local time is that day number itself) and
    // run on by `sekunden()`.
    static Zeitquelle Gestellt(double starttag, std::function<double()> sekunden);

    // The local wall time of a system-clock instant, as a day number.
    double Ortszeit(qint64 msSeit1970) const;
    // The zone's offset from UTC at that instant, in seconds.
    int Versatz(qint64 msSeit1970) const;
    // The local wall time now.
    double Jetzt() const { return Ortszeit(systemzeit()); }
};

} // namespace kovra
