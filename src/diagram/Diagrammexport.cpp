/*
 * Renders a Diagram into a PNG, SVG or PDF file, with the format chosen by the file name's suffix.
 * DiagrammSpeichern checks the suffix, the limits of BildvorgabePruefen and the target folder. It
 * then has Png, Svg or Pdf paint the diagram through Diagram::Malen into an in-memory buffer, and
 * only afterwards writes those bytes with Zieldatei::Alles. Each renderer gives Malen the device
 * rectangle to fill and the layout size from Layout. Failures come back as one user-facing message
 * with an error number, and success as an empty string.
 */
#include "diagram/Diagrammexport.h"

#include "common/Programmversion.h"
#include "common/Zieldatei.h"
#include "diagram/Diagram.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

namespace kovra {

namespace {

constexpr int kFehlerZugriff = 75; // the file cannot be written
constexpr int kFehlerPfad = 76;    // the folder does not exist
constexpr int kFehlerGrenze = 9;   // a size the image cannot hold

QString Fehlertext(int nummer, const QString& text)
{
    // Error number and text behind the program's error prefix, e.g. prefix + "76: " + text.
    return Zustand().FehlerPraefix + QString::number(nummer) + QStringLiteral(": ") + text;
}

QSize Layout(const Bildvorgabe& v)
{
    // Layout size in whole pixels, at least 1 each way: 1200.4 x 0.3 becomes 1200 x 1.
    return QSize(std::max(1, int(std::lround(v.groesse.width()))), std::max(1, int(std::lround(v.groesse.height()))));
}

bool Png(Diagram& d, QIODevice& ziel, const Bildvorgabe& v)
{
    const QSize pixel = Bildpixel(v);
    QImage bild(pixel, QImage::Format_ARGB32_Premultiplied);
    if (bild.isNull())
        return false;
    // Dots per inch to dots per metre: 96 dpi gives 3780.
    const int proMeter = int(std::lround(v.dpi / 0.0254));
    bild.setDotsPerMeterX(proMeter);
    bild.setDotsPerMeterY(proMeter);
    bild.fill(Qt::white);
    {
        // The painter is scaled, not the layout: a 300-dpi figure reads as
        // the 96-dpi one.
        QPainter maler(&bild);
        maler.setRenderHint(QPainter::Antialiasing);
        // Malen fills the whole pixel rectangle but lays out at Layout(v). Leaving this block ends
        // the painter before the image is saved.
        if (!d.Malen(maler, QRectF(QPointF(0, 0), QSizeF(pixel)), Layout(v)))
            return false;
    }
    return bild.save(&ziel, "PNG");
}

bool Svg(Diagram& d, QIODevice& ziel, const Bildvorgabe& v)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&ziel);
    svg.setSize(Layout(v));
    // Size, view box and the 96 dpi resolution are all in layout pixels, so SVG user units equal
    // the diagram's layout units.
    svg.setViewBox(QRect(QPoint(0, 0), Layout(v)));
    svg.setResolution(96);
    svg.setTitle(d.Titel());
    svg.setDescription(LadeText(0));
    QPainter maler;
    if (!maler.begin(&svg))
        return false;
    const bool gemalt = d.Malen(maler, QRectF(QPointF(0, 0), QSizeF(Layout(v))), Layout(v));
    // end() is evaluated first, so the painter is closed even when Malen failed.
    return maler.end() && gemalt;
}

bool Pdf(Diagram& d, QIODevice& ziel, const Bildvorgabe& v)
{
    QPdfWriter pdf(&ziel);
    pdf.setCreator(LadeText(0));
    pdf.setTitle(d.Titel());
    // At 96 dpi, one painter unit is one layout pixel on the point-sized page below.
    pdf.setResolution(96);
    // Layout pixels at 96 per inch to points at 72 per inch: 1200 x 800 becomes 900 x 600 pt.
    const QSizeF punkte(v.groesse.width() * 72.0 / 96, v.groesse.height() * 72.0 / 96);
    // ExactMatch keeps the computed size instead of snapping to a standard paper size, and the
    // page has no margins.
    pdf.setPageLayout(QPageLayout(QPageSize(punkte, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                  QPageLayout::Portrait, QMarginsF()));
    QPainter maler;
    if (!maler.begin(&pdf))
        return false;
    const bool gemalt = d.Malen(maler, QRectF(QPointF(0, 0), v.groesse), Layout(v));
    return maler.end() && gemalt;
}

} // namespace

std::optional<Bildformat> BildformatAus(const QString& datei)
{
    const QString endung = QFileInfo(datei).suffix().toLower();
    if (endung == QLatin1String("png"))
        return Bildformat::Png;
    if (endung == QLatin1String("svg"))
        return Bildformat::Svg;
    if (endung == QLatin1String("pdf"))
        return Bildformat::Pdf;
    return std::nullopt;
}

QSize Bildpixel(const Bildvorgabe& v)
{
    const double faktor = v.dpi / 96.0;
    // The cap at 1e9 before lround keeps the int conversion in range; 1200 x 800 at 300 dpi gives
    // 3750 x 2500.
    return QSize(int(std::lround(std::min(1e9, v.groesse.width() * faktor))),
                 int(std::lround(std::min(1e9, v.groesse.height() * faktor))));
}

QString BildvorgabePruefen(const Bildvorgabe& v)
{
    if (v.dpi < 48 || v.dpi > 1200)
        return LadeText(1032).arg(v.dpi);
    // Written with ! so that NaN sizes fail too.
    if (!(v.groesse.width() > 0) || !(v.groesse.height() > 0))
        return LadeText(1030).arg(0).arg(0);
    const QSize pixel = Bildpixel(v);
    const int w = pixel.width(), h = pixel.height();
    if (w < 16 || h < 16 || w > 20000 || h > 20000)
        return LadeText(1030).arg(w).arg(h);
    // Sides are checked first, then area: 10000 x 10000 is exactly 100e6 and passes, while 10001 x
    // 10000 does not.
    if (double(w) * double(h) > 100e6)
        return LadeText(1031).arg(w).arg(h);
    return {};
}

QString DiagrammSpeichern(Diagram& diagramm, const QString& datei, const Bildvorgabe& vorgabe)
{
    const std::optional<Bildformat> format = BildformatAus(datei);
    // An unknown suffix is reported under the write-access error number.
    if (!format)
        return Fehlertext(kFehlerZugriff, LadeText(1033).arg(datei));
    const QString grenze = BildvorgabePruefen(vorgabe);
    if (!grenze.isEmpty())
        return Fehlertext(kFehlerGrenze, grenze);
    const QFileInfo info(datei);
    if (!info.absoluteDir().exists())
        return Fehlertext(kFehlerPfad, LadeText(1008).arg(info.absolutePath()));
    // Drawn into memory, then written as one file: the old one stays whole
    // when the drawing or the writing fails.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    bool gemalt = false;
    // Every Bildformat value has a case here.
    switch (*format) {
    case Bildformat::Png: gemalt = Png(diagramm, bytes, vorgabe); break;
    case Bildformat::Svg: gemalt = Svg(diagramm, bytes, vorgabe); break;
    case Bildformat::Pdf: gemalt = Pdf(diagramm, bytes, vorgabe); break;
    }
    if (!gemalt)
        return Fehlertext(kFehlerZugriff, datei + QStringLiteral(": ") + LadeText(1034));
    if (const QString grund = Zieldatei::Alles(datei, bytes.data()); !grund.isEmpty())
        return Fehlertext(kFehlerZugriff, Schreibfehler(datei, grund));
    return {};
}

} // namespace kovra
