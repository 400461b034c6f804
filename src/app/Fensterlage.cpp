/*
 * Computes main-window rectangles from a screen's work area.
 */
#include "app/Fensterlage.h"

#include <algorithm>

namespace kovra {

QRect ErsterStartRechteck(const QRect& arbeitsbereich)
{
    // Example: a 1920x1040 work area gives 1536x832, which is then centred.
    QRect r(QPoint(), arbeitsbereich.size() * 4 / 5);
    r.moveCenter(arbeitsbereich.center());
    return r;
}

QRect InFlaeche(const QRect& fenster, const QRect& flaeche)
{
    QRect r(fenster.topLeft(), fenster.size().boundedTo(flaeche.size()));
    // The upper bound never falls below the lower, since the size was bounded first. Example: a
    // window at x 1800, 400 wide, in an area from 0 to 1920 moves to 1520.
    r.moveLeft(std::clamp(r.left(), flaeche.left(), flaeche.left() + flaeche.width() - r.width()));
    r.moveTop(std::clamp(r.top(), flaeche.top(), flaeche.top() + flaeche.height() - r.height()));
    return r;
}

} // namespace kovra
