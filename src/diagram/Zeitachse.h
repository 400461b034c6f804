#pragma once

#include <qcustomplot.h>

namespace kovra {

// Labels of the shared time axis: times of day in the system's format
// (seconds only while the steps are below a minute, with as many decimals
// as the step has), the date under the first tick and wherever it changes,
// dates alone for steps of days. The steps are the date-time ticker's:
// seconds (2.5 s too, and round fractions below one), minutes, hours and
// days, counted in zone-free time like our dates.
class Zeitticker : public QCPAxisTickerDateTime {
public:
    Zeitticker();

protected:
    QVector<double> createTickVector(double schritt, const QCPRange& bereich) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatzeichen, int genauigkeit) override;

private:
    QVector<double> m_ticks; // of the last layout, in order
    double m_schritt = 0;
    double m_anfang = 0; // lower end of the range
};

} // namespace kovra
