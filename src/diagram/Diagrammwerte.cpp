/*
 * Holds the value arithmetic behind the chart. It works on QCustomPlot graph-data containers whose
 * keys come from TagZuSekunden of day numbers and whose NaN values mark gaps. MesspunkteAus builds
 * such a container sorted by key, and the lookups here rely on that order, finding their windows
 * with std::lower_bound. On top of that sit reading a value at a cursor time, finding isolated
 * samples, statistics over a time window, counting samples near the plot's corners, and deriving
 * padded value and time ranges.
 */
#include "diagram/Diagrammwerte.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kovra::diagramm {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

QSharedPointer<Messpunkte> MesspunkteAus(std::span<const double> tage, std::span<const double> werte)
{
    // Only the common length is used; extra days or values are dropped.
    const std::size_t n = std::min(tage.size(), werte.size());
    QVector<QCPGraphData> punkte(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const double w = werte[i];
        // Non-finite values, and values whose magnitude reaches kLuecke, become NaN, a gap in the
        // curve.
        punkte[qsizetype(i)] = QCPGraphData(TagZuSekunden(tage[i]),
                                            std::isfinite(w) && std::fabs(w) < kLuecke ? w : kNaN);
    }
    const auto frueher = [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; };
    // Sorts only when needed; stable_sort keeps samples with equal times in input order.
    if (!std::is_sorted(punkte.cbegin(), punkte.cend(), frueher))
        std::stable_sort(punkte.begin(), punkte.end(), frueher);
    auto container = QSharedPointer<Messpunkte>::create();
    // true tells the container the data is already sorted, which the lines above guarantee.
    container->set(punkte, true);
    return container;
}

int NaechsterPunkt(const Messpunkte& punkte, double t)
{
    // -1 for an empty series or a NaN time.
    if (punkte.isEmpty() || std::isnan(t))
        return -1;
    const double s = TagZuSekunden(t);
    // The first sample at or after s.
    const auto rechts = std::lower_bound(punkte.constBegin(), punkte.constEnd(), s,
                                         [](const QCPGraphData& p, double k) { return p.key < k; });
    if (rechts == punkte.constBegin())
        return 0;
    if (rechts == punkte.constEnd())
        return int(punkte.size() - 1);
    const auto links = rechts - 1;
    // Ties go left: between keys 10 and 20, s 15 picks the sample at 10. Samples with NaN values
    // are not skipped.
    const auto naechster = s - links->key <= rechts->key - s ? links : rechts;
    return int(naechster - punkte.constBegin());
}

Ablesung Ablesen(const Messpunkte& punkte, double t, bool interpolieren)
{
    const int naechster = NaechsterPunkt(punkte, t);
    const Ablesung nah{naechster, naechster < 0 ? kNaN : Wert(punkte, naechster)};
    // Without interpolation, or with no samples, the result is the nearest sample and its index.
    if (!interpolieren || naechster < 0)
        return nah;
    const double s = TagZuSekunden(t);
    const auto anfang = punkte.constBegin();
    const int n = int(punkte.size());
    const auto rechts = std::lower_bound(anfang, punkte.constEnd(), s,
                                         [](const QCPGraphData& p, double k) { return p.key < k; });
    const int r = int(rechts - anfang);
    // Interpolation happens only strictly between two samples.
    if (r == 0 || r == n || rechts->key == s)
        return nah; // beyond the ends, or on a sample
    const int l = r - 1;
    const double a = (anfang + l)->key, b = rechts->key;
    // A gap on either side leaves no line to read from.
    if (std::isnan((anfang + l)->value) || std::isnan(rechts->value))
        return nah;
    // Records missing between the two: a spacing well above those beside it.
    double daneben = 0;
    if (l > 0)
        daneben = a - (anfang + (l - 1))->key;
    if (r + 1 < n)
        daneben = std::max(daneben, (anfang + (r + 1))->key - b);
    // Keys 0, 10, 20, 50, 60 with s 35: the gap of 30 exceeds 1.5 x 10, so the nearest sample is
    // returned. With keys 0, 10, 20, 30 and s 25, 10 is not above 15, so the value is
    // interpolated. With no spacing beside the pair, as with only two samples, this check is
    // skipped.
    if (daneben > 0 && b - a > 1.5 * daneben)
        return nah;
    const double anteil = (s - a) / (b - a);
    // Index -1 marks an interpolated value; halfway between samples 2 and 4, anteil 0.5 gives 3.
    return {-1, (anfang + l)->value + (rechts->value - (anfang + l)->value) * anteil};
}

std::vector<int> Einzelpunkte(const Messpunkte& punkte, double von, double bis)
{
    const auto frueher = [](const QCPGraphData& p, double k) { return p.key < k; };
    const auto anfang = punkte.constBegin(), ende = punkte.constEnd();
    const double bisSekunden = TagZuSekunden(bis);
    const auto hatWert = [](auto it) { return !std::isnan(it->value); };
    std::vector<int> einzeln;
    // Scans from von to bis inclusive and keeps samples that have a value while both neighbours
    // are gaps or absent, so no line segment touches them. Neighbours are looked at across the
    // window's edges, and the indices count from the start of the whole container.
    for (auto it = std::lower_bound(anfang, ende, TagZuSekunden(von), frueher); it != ende && it->key <= bisSekunden;
         ++it)
        if (hatWert(it) && (it == anfang || !hatWert(it - 1)) && (it + 1 == ende || !hatWert(it + 1)))
            einzeln.push_back(int(it - anfang));
    return einzeln;
}

Statistik StatistikIm(const Messpunkte& punkte, double von, double bis)
{
    const auto frueher = [](const QCPGraphData& p, double k) { return p.key < k; };
    const auto anfang = std::lower_bound(punkte.constBegin(), punkte.constEnd(), TagZuSekunden(von), frueher);
    const double ende = TagZuSekunden(bis);
    // The count starts at 0 and the other four fields at NaN, which an empty window leaves
    // unchanged.
    Statistik st{0, kNaN, kNaN, kNaN, kNaN};
    double summe = 0;
    for (auto it = anfang; it != punkte.constEnd() && it->key <= ende; ++it) {
        if (std::isnan(it->value))
            continue;
        st.min = st.anzahl ? std::min(st.min, it->value) : it->value;
        st.max = st.anzahl ? std::max(st.max, it->value) : it->value;
        summe += it->value;
        ++st.anzahl;
    }
    if (st.anzahl == 0)
        return st;
    st.mittel = summe / double(st.anzahl);
    // A single value has a mean but no standard deviation, which stays NaN.
    if (st.anzahl < 2)
        return st;
    // Second pass about the mean: no cancellation of large squares.
    double quadrate = 0;
    for (auto it = anfang; it != punkte.constEnd() && it->key <= ende; ++it)
        if (!std::isnan(it->value))
            quadrate += (it->value - st.mittel) * (it->value - st.mittel);
    // Divides by n - 1: values 2 and 4 give mean 3 and deviation sqrt(2).
    st.standardabweichung = std::sqrt(quadrate / double(st.anzahl - 1));
    return st;
}

std::array<int64_t, 4> Eckenbelegung(const std::vector<const Messpunkte*>& reihen, double tmin, double tmax,
                                     double ymin, double ymax)
{
    // Corner windows are the outer 40% of the time span and the outer 40% of the value span.
    constexpr double kAnteil = 0.4;
    constexpr int kHoechstens = 4000; // samples looked at per series and side
    // Index 0 is upper left, 1 upper right, 2 lower left and 3 lower right.
    std::array<int64_t, 4> anzahl{};
    const double breite = TagZuSekunden(tmax) - TagZuSekunden(tmin);
    const double oben = ymax - (ymax - ymin) * kAnteil, unten = ymin + (ymax - ymin) * kAnteil;
    const auto frueher = [](const QCPGraphData& p, double k) { return p.key < k; };
    for (const Messpunkte* reihe : reihen) {
        for (int seite = 0; seite < 2; ++seite) { // 0 left, 1 right
            const double von = seite == 0 ? TagZuSekunden(tmin) : TagZuSekunden(tmax) - breite * kAnteil;
            const double bis = seite == 0 ? TagZuSekunden(tmin) + breite * kAnteil : TagZuSekunden(tmax);
            const auto a = std::lower_bound(reihe->constBegin(), reihe->constEnd(), von, frueher);
            // Half-open window: a sample exactly at bis is not counted.
            const auto b = std::lower_bound(a, reihe->constEnd(), bis, frueher);
            const qsizetype n = b - a;
            // Each sample looked at stands for schritt samples: 10000 in a window give a step of
            // 2, so 5000 are looked at.
            const qsizetype schritt = std::max<qsizetype>(1, n / kHoechstens);
            for (qsizetype i = 0; i < n; i += schritt) {
                const double w = (a + i)->value;
                // NaN values fail both comparisons and are counted nowhere.
                if (w >= oben)
                    anzahl[std::size_t(seite)] += schritt;
                else if (w <= unten)
                    anzahl[std::size_t(2 + seite)] += schritt;
            }
        }
    }
    return anzahl;
}

Bereich MitRand(double lo, double hi)
{
    // With no values at all, lo is still +inf and above hi at -inf, which gives 0..1.
    if (lo > hi)
        return {0, 1};
    if (lo == hi) {
        // A single value gets a band around it: 5 becomes 4.5..5.5, and 0 becomes -1..1.
        const double band = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
        return {lo - band, hi + band};
    }
    // A 5% margin on each side: 0..100 becomes -5..105.
    const double rand = (hi - lo) * 0.05;
    return {lo - rand, hi + rand};
}

Bereich Wertebereich(const std::vector<const Messpunkte*>& reihen)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto* reihe : reihen)
        for (auto it = reihe->constBegin(); it != reihe->constEnd(); ++it)
            if (!std::isnan(it->value)) {
                lo = std::min(lo, it->value);
                hi = std::max(hi, it->value);
            }
    return MitRand(lo, hi);
}

Bereich Wertebereich(const std::vector<const Messpunkte*>& reihen, double von, double bis)
{
    const auto frueher = [](const QCPGraphData& p, double k) { return p.key < k; };
    const double ende = TagZuSekunden(bis);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto* reihe : reihen)
        for (auto it = std::lower_bound(reihe->constBegin(), reihe->constEnd(), TagZuSekunden(von), frueher);
             it != reihe->constEnd() && it->key <= ende; ++it)
            if (!std::isnan(it->value)) {
                lo = std::min(lo, it->value);
                hi = std::max(hi, it->value);
            }
    return MitRand(lo, hi);
}

Bereich Zeitbereich(const std::vector<const Messpunkte*>& reihen, bool genau)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto* reihe : reihen)
        if (!reihe->isEmpty()) {
            // Each series is sorted, so its first and last samples bound it; samples with NaN
            // values count too.
            lo = std::min(lo, Tag(*reihe, 0));
            hi = std::max(hi, Tag(*reihe, reihe->size() - 1));
        }
    if (lo > hi)
        return {0, 1};
    // A single instant gets 1/24 on each side unless genau asks for the bare range.
    if (lo == hi && !genau)
        return {lo - 1.0 / 24, hi + 1.0 / 24};
    return {lo, hi};
}

} // namespace kovra::diagramm
