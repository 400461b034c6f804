#include "common/Datum.h"

#include <cmath>

namespace kovra::Datum {
namespace {

const QDate kNullpunkt(1899, 12, 30);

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
    const double tage = std::trunc(datum);
    const double bruch = std::fabs(datum - tage);
    qint64 ms = std::llround(bruch * kSekundenProTag * 1000.0);
    qint64 ganzeTage = qint64(tage);
    if (ms >= qint64(kSekundenProTag) * 1000) { // rounding reached the next midnight
        ms -= qint64(kSekundenProTag) * 1000;
        ganzeTage += 1;
    }
    return QDateTime(kNullpunkt.addDays(ganzeTage), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

double Jetzt()
{
    const QDateTime lokal = QDateTime::currentDateTime();
    return AusQDateTime(QDateTime(lokal.date(), lokal.time(), Qt::UTC));
}

} // namespace kovra::Datum
