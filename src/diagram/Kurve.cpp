/*
 * Paints a QCPGraph and, only when the painter works in vectorized mode, clips its lines with
 * ImRechteck and drops symbols outside the clip rectangle before the base class draws them; raster
 * painting goes to the base class unchanged. After the base draw it adds disc marks for the
 * samples that Einzelpunkte reports in the visible time range, but only when the graph shows no
 * symbols of its own. ImRechteck and StreckeTrifft both rest on the Liang-Barsky routine
 * Abschnitt.
 */
#include "diagram/Kurve.h"

#include "diagram/Diagrammwerte.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kovra {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool Gueltig(const QPointF& p)
{
    // A NaN in either coordinate is a break in the line, as QCustomPlot marks it.
    return !std::isnan(p.x()) && !std::isnan(p.y());
}

// Liang-Barsky: the part of a..b inside r as fractions t0 <= t1 of the way;
// false when nothing of it lies inside.
bool Abschnitt(const QPointF& a, const QPointF& b, const QRectF& r, double& t0, double& t1)
{
    // For each edge i the segment lies on the inner side where p[i]*t <= q[i]; e.g. a=(0,5),
    // b=(10,5), left 2, right 8: t0 = -2/-10 = 0.2 and t1 = 8/10 = 0.8.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    t0 = 0;
    t1 = 1;
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to an edge lies wholly outside when q is negative; otherwise that
        // edge sets no bound.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this edge, so t raises t0; a positive p
        // means it leaves, so t lowers t1.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // An empty interval means the segment misses the rectangle.
        if (t0 > t1)
            return false;
    }
    return true;
}

bool Vektoriell(const QCPPainter* painter)
{
    return painter->modes().testFlag(QCPPainter::pmVectorized);
}

} // namespace

QVector<QPointF> ImRechteck(const QVector<QPointF>& linie, const QRectF& rechteck)
{
    QVector<QPointF> ergebnis;
    ergebnis.reserve(linie.size());
    bool offen = false; // the last point written continues the line
    // A NaN is added only after an open run, so the result never starts with a break or holds two
    // in a row.
    const auto brechen = [&] {
        if (offen)
            ergebnis.append(QPointF(kNaN, kNaN));
        offen = false;
    };
    for (qsizetype i = 0; i + 1 < linie.size(); ++i) {
        const QPointF& a = linie[i];
        const QPointF& b = linie[i + 1];
        double t0 = 0, t1 = 1;
        // A segment with a NaN end or lying outside ends the current run.
        if (!Gueltig(a) || !Gueltig(b) || !Abschnitt(a, b, rechteck, t0, t1)) {
            brechen();
            continue;
        }
        // A continuing run already ends at a, so the entry point is written only when a new run
        // begins.
        if (!offen)
            ergebnis.append(a + (b - a) * t0);
        ergebnis.append(a + (b - a) * t1);
        offen = true;
        if (t1 < 1)
            brechen(); // it leaves the rectangle here
    }
    // A trailing break would mark nothing after it, so it is removed.
    if (!ergebnis.isEmpty() && !Gueltig(ergebnis.constLast()))
        ergebnis.removeLast();
    // A single point forms no segment, so the loop adds nothing; it is kept when it lies inside.
    if (linie.size() == 1 && Gueltig(linie[0]) && rechteck.contains(linie[0]))
        ergebnis.append(linie[0]);
    return ergebnis;
}

bool StreckeTrifft(const QPointF& a, const QPointF& b, const QRectF& rechteck)
{
    double t0 = 0, t1 = 1;
    return Abschnitt(a, b, rechteck, t0, t1);
}

void Kurve::draw(QCPPainter* painter)
{
    QCPGraph::draw(painter);
    // Axes are needed to convert the range and the samples to pixels.
    if (scatterStyle().shape() != QCPScatterStyle::ssNone || !keyAxis() || !valueAxis())
        return; // the symbols mark every sample already
    const QCPRange zeiten = keyAxis()->range();
    QVector<QPointF> punkte;
    // The visible key range is in plot seconds; Einzelpunkte expects day numbers.
    for (const int i :
         diagramm::Einzelpunkte(*data(), diagramm::SekundenZuTag(zeiten.lower), diagramm::SekundenZuTag(zeiten.upper)))
        punkte.append(coordsToPixels(data()->at(i)->key, data()->at(i)->value));
    if (!punkte.isEmpty())
        drawScatterPlot(painter, punkte,
                        QCPScatterStyle(QCPScatterStyle::ssDisc, pen().color(), pen().color(),
                                        4 + 2 * std::max(1.0, pen().widthF())));
}

void Kurve::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& linien) const
{
    if (!Vektoriell(painter)) {
        QCPGraph::drawLinePlot(painter, linien);
        return;
    }
    QCPGraph::drawLinePlot(painter, ImRechteck(linien, QRectF(clipRect())));
}

void Kurve::drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& punkte, const QCPScatterStyle& stil) const
{
    if (!Vektoriell(painter)) {
        QCPGraph::drawScatterPlot(painter, punkte, stil);
        return;
    }
    // A symbol is kept or dropped by its centre alone, so one centred just inside may still reach
    // past the frame.
    const QRectF rahmen(clipRect());
    QVector<QPointF> innen;
    innen.reserve(punkte.size());
    for (const QPointF& p : punkte)
        if (rahmen.contains(p))
            innen.append(p);
    QCPGraph::drawScatterPlot(painter, innen, stil);
}

} // namespace kovra
