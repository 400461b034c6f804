/*
 * Builds time sources from an elapsed-milliseconds clock, a milliseconds-since-1970 clock and a
 * zone. Rechner uses the machine's clocks and zone. Gestellt drives both clocks from one seconds
 * function, starting at a given day, in UTC. Ortszeit and Versatz turn an instant into the zone's
 * local date value and offset, using UTC and 0 for an invalid zone.
 */
#include "common/Zeitquelle.h"

#include "common/Datum.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <cmath>
#include <memory>
#include <utility>

namespace kovra {

Zeitquelle Zeitquelle::Rechner()
{
    // Shared, so every copy of the source reads the same running timer.
    auto start = std::make_shared<QElapsedTimer>();
    start->start();
    // QElapsedTimer runs on CLOCK_MONOTONIC where there is one.
    return {[start] { return start->elapsed(); }, [] { return QDateTime::currentMSecsSinceEpoch(); },
            QTimeZone::systemTimeZone()};
}

Zeitquelle Zeitquelle::Gestellt(double starttag, std::function<double()> sekunden)
{
    const qint64 startMs = Datum::ZuQDateTime(starttag).toMSecsSinceEpoch();
    auto s = std::make_shared<std::function<double()>>(std::move(sekunden));
    // Seconds are rounded to milliseconds: a function returning 1.5 gives 1500 elapsed and startMs
    // + 1500 as the current instant.
    return {[s] { return qint64(std::llround((*s)() * 1000.0)); },
            [s, startMs] { return startMs + qint64(std::llround((*s)() * 1000.0)); }, QTimeZone::utc()};
}

double Zeitquelle::Ortszeit(qint64 msSeit1970) const
{
    // The date and time the zone shows at that instant, taken as they are.
    const QDateTime lokal = QDateTime::fromMSecsSinceEpoch(msSeit1970, zone.isValid() ? zone : QTimeZone::utc());
    // The local fields are relabelled UTC, so the conversion to a date value applies no further
    // shift.
    return Datum::AusQDateTime(QDateTime(lokal.date(), lokal.time(), Qt::UTC));
}

int Zeitquelle::Versatz(qint64 msSeit1970) const
{
    // The offset is in seconds, taken at that instant, so daylight saving is included.
    return zone.isValid() ? zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msSeit1970, Qt::UTC)) : 0;
}

} // namespace kovra
