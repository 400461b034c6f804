#pragma once

#include <qcustomplot.h>

namespace kovra {

// A series' graph that clips its own lines and symbols to its axis rectangle
// when painted as vectors: the SVG writer of Qt 6.4 drops every clip, so a
// zoomed curve would otherwise run across axes, titles and legend. A sample
// with no neighbour that has a value gets a dot in the line's colour: no
// line reaches it, and without symbols it would not be seen at all.
class Kurve : public QCPGraph {
    Q_OBJECT
public:
    using QCPGraph::QCPGraph;

protected:
    void draw(QCPPainter* painter) override;
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& linien) const override;
    void drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& punkte,
                         const QCPScatterStyle& stil) const override;
};

// The parts of a polyline inside the rectangle, as one polyline with NaN
// points where a part ends (QCustomPlot breaks a line there).
QVector<QPointF> ImRechteck(const QVector<QPointF>& linie, const QRectF& rechteck);

// Whether the line from a to b passes through the rectangle.
bool StreckeTrifft(const QPointF& a, const QPointF& b, const QRectF& rechteck);

} // namespace kovra
