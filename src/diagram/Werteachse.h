#pragma once

#include <qcustomplot.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace kovra {

// Ticks and labels of a value axis. Steps are 1, 2, 2.5 or 5 times a power
// of ten. All labels share one notation and one number of decimals, and each
// names the value at its tick: value = label x 10^exponent + versatz. When
// six significant digits cannot tell the ticks apart, the labels count from
// a round offset (versatz); labels of a million and more, or with more than
// four decimals, take a common power of ten. Both are said once at the axis
// (zusatz, e.g. "+111800" or "×10⁶").
struct Werteteilung {
    double schritt = 0;
    std::vector<double> ticks;
    QStringList texte;
    double versatz = 0;
    int exponent = 0;
    QString zusatz;
};

// The ticks in lo..hi: as many as fit in at most hoechstens + 1. A range
// of no width gets the band a flat series gets.
Werteteilung WerteTeilen(double lo, double hi, int hoechstens, const QString& dezimaltrenner);

// The value axes' ticker: ticks and labels of WerteTeilen, in the
// program's decimal separator, at most tickCount() + 1 ticks.
class Werteticker : public QCPAxisTicker {
public:
    void generate(const QCPRange& bereich, const QLocale& locale, QChar formatzeichen, int genauigkeit,
                  QVector<double>& ticks, QVector<double>* unterticks, QVector<QString>* texte) override;
};

} // namespace kovra
