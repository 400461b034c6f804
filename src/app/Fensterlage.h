#pragma once

#include <QRect>

namespace kovra {

// Where windows open: always where the user can see and reach them.

// The main window on the first start: four fifths of the screen's work area,
// centred.
QRect ErsterStartRechteck(const QRect& arbeitsbereich);

// `fenster` shrunk to fit into `flaeche` if need be and moved into it, so
// that no edge, title bar or button lies outside.
QRect InFlaeche(const QRect& fenster, const QRect& flaeche);

} // namespace kovra
