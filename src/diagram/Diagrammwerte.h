#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kovra::diagramm {

// Value the callers hand over for "no value here"; the line breaks there.
inline constexpr double kLuecke = 1e308;

// Day numbers (days since 30 Dec 1899) against the seconds since
// 1 Jan 1970 of the plot's date-time axis. Both sides are zone-free.
inline constexpr double kTag1970 = 25569.0;
inline double TagZuSekunden(double tag) { return (tag - kTag1970) * 86400.0; }
inline double SekundenZuTag(double sekunden) { return sekunden / 86400.0 + kTag1970; }

// The values as the plot takes them: gaps and non-finite values become NaN.
std::vector<double> MitLuecken(std::span<const double> werte);

// Value at time t, linear between the neighbouring samples; NaN outside the
// data, at a gap, or when a neighbour is a gap. The times must ascend.
double WertBei(const std::vector<double>& zeiten, const std::vector<double>& werte, double t);

// Index of the sample nearest to t (-1 when there is none).
int32_t NaechsterIndex(const std::vector<double>& zeiten, double t);

// Sorts both vectors by time, keeping equal times in their order. Logger
// data arrive sorted, so this usually does nothing.
void NachZeitOrdnen(std::vector<double>& zeiten, std::vector<double>& werte);

struct Bereich {
    double min = 0;
    double max = 1;
};

// Value range with a small margin, so extreme values do not sit on the frame;
// a flat series gets a visible band around it.
Bereich Wertebereich(const std::vector<const std::vector<double>*>& reihen);

// Time range over all samples; a single instant gets an hour either side.
Bereich Zeitbereich(const std::vector<const std::vector<double>*>& reihen);

} // namespace kovra::diagramm
