#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <vector>

namespace kovra::diagramm {

// Where a group's legend stands: the place that covers the fewest drawn
// points (Beste), one of the eight places along the edges of its area, or
// to the right of the area.
enum class Legendenort { Beste, ObenLinks, Oben, ObenRechts, Links, Rechts, UntenLinks, Unten, UntenRechts, Aussen };

// The names the command line knows (best, top-left, ..., outside), in the
// order of the enum; and the place of a name.
QStringList Legendenortnamen();
std::optional<Legendenort> LegendenortAus(const QString& name);

// A curve as drawn, in pixels: NaN points break the line.
using Linienzug = QVector<QPointF>;

// The same curve with at most four points per pixel column (first, lowest,
// highest, last), so that series of millions of samples are looked at
// quickly and still cover what they cover on screen.
Linienzug Verdichtet(const Linienzug& linie);

// How many parts of the curves the rectangle touches: line pieces between
// two samples that cross it, and samples without a neighbour inside it.
int Ueberdeckung(const std::vector<Linienzug>& linien, const QRectF& kasten);

// A box of `kasten` at one of the places inside `flaeche`, flush with its
// edges as the area's inset layout puts it.
QRectF Kastenrechteck(Legendenort ort, const QRectF& flaeche, QSizeF kasten);

// The box inside `flaeche` that touches the fewest parts of the curves (a
// few pixels of room around it count too): on a tie the earlier of top
// right, top left, bottom right, bottom left, the middles of the edges,
// then further places along the left and right and the top and bottom
// edges. With the parts it touches.
struct Platzwahl {
    QRectF kasten;
    int ueberdeckt;
};
Platzwahl BesterPlatz(const std::vector<Linienzug>& linien, const QRectF& flaeche, QSizeF kasten);

} // namespace kovra::diagramm
