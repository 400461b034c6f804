#pragma once

#include <QColor>
#include <Qt>

namespace kovra::diagramm {

// How the curve of a palette place is drawn: colour, line pattern and the
// symbol shown with symbols on. The colours are a colour-blind-safe set that
// stays apart for readers with red–green colour blindness; curves of the
// same line pattern differ in lightness too, so that a greyscale print
// still tells them apart. The first three lines are solid, later ones
// dashed, dotted or dash-dotted.
struct Kurvenstil {
    QColor farbe;
    Qt::PenStyle linie;
    int symbol; // QCPScatterStyle::ScatterShape
};

inline constexpr int kStilPlaetze = 10;

// Place 0..kStilPlaetze-1; other numbers wrap around.
Kurvenstil StilFuer(int platz);

} // namespace kovra::diagramm
