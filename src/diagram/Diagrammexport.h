#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kovra {

class Diagram;

enum class Bildformat { Png, Svg, Pdf };

// The format a file name asks for by its suffix (any case); nothing for
// another suffix.
std::optional<Bildformat> BildformatAus(const QString& datei);

struct Bildvorgabe {
    // The drawing's size in pixels of a 96-dpi screen: its layout (a PDF
    // page of 1200 x 800 is 12.5 x 8.3 inches).
    QSizeF groesse{1200, 800};
    // PNG only: the image has groesse x dpi / 96 pixels and says so; the
    // layout stays that of the 96-dpi picture, only sharper.
    int dpi = 96;
};

// The pixels of the PNG that vorgabe asks for.
QSize Bildpixel(const Bildvorgabe& vorgabe);

// Size and resolution within what an image can hold: 16..20000 pixels a
// side, 48..1200 dpi, at most 100 megapixels. The reason when not.
QString BildvorgabePruefen(const Bildvorgabe& vorgabe);

// The chart as it is shown (zoom, cursor, labels, legend) in the file's
// format: PNG as an image, SVG and PDF as vectors with texts as texts. An
// existing file is replaced. Empty on success, else the run-time error as
// the user sees it.
QString DiagrammSpeichern(Diagram& diagramm, const QString& datei, const Bildvorgabe& vorgabe);

} // namespace kovra
