#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace kovra {

class Diagram;

enum class Bildformat { Png, Svg, Pdf };

// The format a file name asks for by its suffix (any case); nothing for
// another suffix.
std::optional<Bildformat> BildformatAus(const QString& datei);

struct Bildvorgabe {
    // PNG: the image's pixels. SVG, PDF: the drawing's size in pixels of a
    // 96-dpi screen (a PDF page of 1200 x 800 is 12.5 x 8.3 inches).
    QSize groesse{1200, 800};
    // PNG only: fonts and lines are as large as on a screen of this
    // resolution, and the image says so.
    int dpi = 96;
};

// Size and resolution within what an image can hold: 16..20000 pixels a
// side, 48..1200 dpi, at most 100 megapixels. The reason when not.
QString BildvorgabePruefen(const Bildvorgabe& vorgabe);

// The chart as it is shown (zoom, cursor, labels, legend) in the file's
// format: PNG as an image, SVG and PDF as vectors with texts as texts. An
// existing file is replaced. Empty on success, else the run-time error as
// the user sees it.
QString DiagrammSpeichern(Diagram& diagramm, const QString& datei, const Bildvorgabe& vorgabe);

} // namespace kovra
