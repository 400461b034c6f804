#include "common/Datum.h"

#include <cmath>

namespace kovra::Datum {
namespace {

const QDate kNullpunkt(1899, 12, 30);

// Whole days since the zero point and milliseconds of the day.
void Teilen(double datum, qint64& ganzeTage, qint64& ms)
{
    const double tage = std::trunc(datum);
    const double bruch = std::fabs(datum - tage);
    ms = std::llround(bruch * kSekundenProTag * 1000.0);
    ganzeTage = qint64(tage);
    if (ms >= qint64(kSekundenProTag) * 1000) { // rounding reached the next midnight
        ms -= qint64(kSekundenProTag) * 1000;
        ganzeTage += 1;
    }
}

} // namespace

double AusQDateTime(const QDateTime& zeit)
{
    const double tage = double(kNullpunkt.daysTo(zeit.date()));
    const double sekunden = zeit.time().msecsSinceStartOfDay() / 1000.0;
    // Before the zero point the fraction still counts forward from midnight,
    // but the day number is negative: -1.25 is 29 Dec 1899, 06:00.
    return tage < 0 ? tage - sekunden / kSekundenProTag : tage + sekunden / kSekundenProTag;
}

QDateTime ZuQDateTime(double datum)
{
    qint64 ganzeTage = 0, ms = 0;
    Teilen(datum, ganzeTage, ms);
    return QDateTime(kNullpunkt.addDays(ganzeTage), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

bool Zerlegen(double datum, QDate& tag, int& ms)
{
    if (!std::isfinite(datum) || std::fabs(datum) > 1e8)
        return false;
    qint64 ganzeTage = 0, m = 0;
    Teilen(datum, ganzeTage, m);
    tag = kNullpunkt.addDays(ganzeTage);
    ms = int(m);
    return true;
}

double Jetzt()
{
    const QDateTime lokal = QDateTime::currentDateTime();
    return AusQDateTime(QDateTime(lokal.date(), lokal.time(), Qt::UTC));
}

double JetztGanzeSekunden()
{
    const QDateTime lokal = QDateTime::currentDateTime();
    return AusQDateTime(QDateTime(lokal.date(), lokal.time().addMSecs(-lokal.time().msec()), Qt::UTC));
}

} // namespace kovra::Datum
