#pragma once

#include <qcustomplot.h>

#include <QSharedPointer>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kovra::diagramm {

// Value the callers hand over for "no value here"; the line breaks there.
inline constexpr double kLuecke = 1e308;

// Day numbers (days since 30 Dec 1899) against the seconds since
// 1 Jan 1970 of the plot's date-time axis. Both sides are zone-free.
inline constexpr double kTag1970 = 25569.0;
inline double TagZuSekunden(double tag)
{
    return (tag - kTag1970) * 86400.0;
}
inline double SekundenZuTag(double sekunden)
{
    return sekunden / 86400.0 + kTag1970;
}

// A series' samples as the plot draws them, and the only copy the chart
// keeps: key in plot seconds, value NaN at a gap.
using Messpunkte = QCPGraphDataContainer;

// Samples of `n` times (day numbers) and values: gaps and non-finite values
// become NaN, and the samples are ordered by time, equal times keeping their
// order (logger data arrive ordered, so this usually moves nothing).
QSharedPointer<Messpunkte> MesspunkteAus(std::span<const double> tage, std::span<const double> werte);

// Time (day number) and value of sample i, counted from 0.
inline double Tag(const Messpunkte& p, int i)
{
    return SekundenZuTag(p.at(i)->key);
}
inline double Wert(const Messpunkte& p, int i)
{
    return p.at(i)->value;
}

// Index of the sample nearest in time to day t (the earlier one on a tie);
// -1 for no samples.
int NaechsterPunkt(const Messpunkte& punkte, double t);

// What the cursor reads at day t: the sample nearest to it (punkt, its
// value, NaN at a gap; -1 and NaN without samples). With `interpolieren`
// the value on the line between the two samples around t (punkt -1), but
// only where that line stands for measurements: not next to a gap value,
// not across missing records (a spacing over 1.5 times the larger of the
// spacings beside it) and not beyond the ends; there it reads the nearest
// sample too.
struct Ablesung {
    int punkt = -1;
    double wert = 0;
};
Ablesung Ablesen(const Messpunkte& punkte, double t, bool interpolieren);

// Indices of the samples between two days (both included) that have a
// value but no neighbour with one: no line reaches them, so they need a
// mark of their own.
std::vector<int> Einzelpunkte(const Messpunkte& punkte, double von, double bis);

// What the samples of a series between two days (both included) say; gaps
// do not count. The standard deviation is that of a sample (n - 1), NaN for
// fewer than two values; everything is NaN without values.
struct Statistik {
    int64_t anzahl = 0;
    double min, max, mittel, standardabweichung;
};
Statistik StatistikIm(const Messpunkte& punkte, double von, double bis);

// How many samples of the series lie in each corner of the view (two
// fifths of its width and height): top left, top right, bottom left,
// bottom right. Large series are counted on every n-th sample.
std::array<int64_t, 4> Eckenbelegung(const std::vector<const Messpunkte*>& reihen, double tmin, double tmax,
                                     double ymin, double ymax);

struct Bereich {
    double min = 0;
    double max = 1;
};

// lo..hi with a margin of 5 %, so extreme values do not sit on the frame;
// a single value gets a band of 10 % of it (1 about 0) either side.
Bereich MitRand(double lo, double hi);

// Value range of the samples, with that margin.
Bereich Wertebereich(const std::vector<const Messpunkte*>& reihen);
// The same over the samples between two days (both included).
Bereich Wertebereich(const std::vector<const Messpunkte*>& reihen, double von, double bis);

// Time range (day numbers) over all samples; a single instant gets an hour
// either side, unless `genau` asks for the instants themselves.
Bereich Zeitbereich(const std::vector<const Messpunkte*>& reihen, bool genau = false);

} // namespace kovra::diagramm
