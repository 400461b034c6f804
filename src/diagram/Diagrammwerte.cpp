#include "diagram/Diagrammwerte.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kovra::diagramm {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

std::vector<double> MitLuecken(std::span<const double> werte)
{
    std::vector<double> ergebnis(werte.begin(), werte.end());
    for (double& w : ergebnis)
        if (!std::isfinite(w) || std::fabs(w) >= kLuecke)
            w = kNaN;
    return ergebnis;
}

double WertBei(const std::vector<double>& zeiten, const std::vector<double>& werte, double t)
{
    const std::size_t n = std::min(zeiten.size(), werte.size());
    if (n == 0 || !(t >= zeiten.front()) || !(t <= zeiten[n - 1]))
        return kNaN;
    const auto anfang = zeiten.begin();
    const std::size_t rechts = std::size_t(std::lower_bound(anfang, anfang + std::ptrdiff_t(n), t) - anfang);
    if (zeiten[rechts] == t)
        return werte[rechts];
    const std::size_t links = rechts - 1;
    const double w0 = werte[links], w1 = werte[rechts];
    if (std::isnan(w0) || std::isnan(w1))
        return kNaN;
    const double anteil = (t - zeiten[links]) / (zeiten[rechts] - zeiten[links]);
    return w0 + (w1 - w0) * anteil;
}

int32_t NaechsterIndex(const std::vector<double>& zeiten, double t)
{
    if (zeiten.empty())
        return -1;
    const auto rechts = std::lower_bound(zeiten.begin(), zeiten.end(), t);
    if (rechts == zeiten.begin())
        return 0;
    if (rechts == zeiten.end())
        return int32_t(zeiten.size() - 1);
    const auto links = rechts - 1;
    return int32_t((t - *links <= *rechts - t ? links : rechts) - zeiten.begin());
}

void NachZeitOrdnen(std::vector<double>& zeiten, std::vector<double>& werte)
{
    if (std::is_sorted(zeiten.begin(), zeiten.end()))
        return;
    std::vector<std::size_t> folge(zeiten.size());
    std::iota(folge.begin(), folge.end(), 0);
    std::stable_sort(folge.begin(), folge.end(), [&](std::size_t a, std::size_t b) { return zeiten[a] < zeiten[b]; });
    std::vector<double> t(zeiten.size()), w(werte.size());
    for (std::size_t i = 0; i < folge.size(); ++i) {
        t[i] = zeiten[folge[i]];
        w[i] = werte[folge[i]];
    }
    zeiten.swap(t);
    werte.swap(w);
}

Bereich Wertebereich(const std::vector<const std::vector<double>*>& reihen)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto* reihe : reihen)
        for (double w : *reihe)
            if (!std::isnan(w)) {
                lo = std::min(lo, w);
                hi = std::max(hi, w);
            }
    if (lo > hi)
        return {0, 1};
    if (lo == hi) {
        const double band = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
        return {lo - band, hi + band};
    }
    const double rand = (hi - lo) * 0.05;
    return {lo - rand, hi + rand};
}

Bereich Zeitbereich(const std::vector<const std::vector<double>*>& reihen)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto* reihe : reihen)
        if (!reihe->empty()) {
            lo = std::min(lo, reihe->front());
            hi = std::max(hi, reihe->back());
        }
    if (lo > hi)
        return {0, 1};
    if (lo == hi)
        return {lo - 1.0 / 24, hi + 1.0 / 24};
    return {lo, hi};
}

} // namespace kovra::diagramm
