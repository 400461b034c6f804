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
    return Zustand().FehlerPraefix + QString::number(nummer) + QStringLiteral(": ") + text;
}

bool Png(Diagram& d, QIODevice& ziel, const Bildvorgabe& v)
{
    QImage bild(v.groesse, QImage::Format_ARGB32_Premultiplied);
    if (bild.isNull())
        return false;
    const int proMeter = int(std::lround(v.dpi / 0.0254));
    bild.setDotsPerMeterX(proMeter);
    bild.setDotsPerMeterY(proMeter);
    bild.fill(Qt::white);
    const double faktor = v.dpi / 96.0;
    const QSize layout(std::max(1, int(std::lround(v.groesse.width() / faktor))),
                       std::max(1, int(std::lround(v.groesse.height() / faktor))));
    {
        QPainter maler(&bild);
        maler.setRenderHint(QPainter::Antialiasing);
        if (!d.Malen(maler, QRectF(QPointF(0, 0), QSizeF(v.groesse)), layout))
            return false;
    }
    return bild.save(&ziel, "PNG");
}

bool Svg(Diagram& d, QIODevice& ziel, const Bildvorgabe& v)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&ziel);
    svg.setSize(v.groesse);
    svg.setViewBox(QRect(QPoint(0, 0), v.groesse));
    svg.setResolution(96);
    svg.setTitle(d.Titel());
    svg.setDescription(LadeText(0));
    QPainter maler;
    if (!maler.begin(&svg))
        return false;
    const bool gemalt = d.Malen(maler, QRectF(QPointF(0, 0), QSizeF(v.groesse)), v.groesse);
    return maler.end() && gemalt;
}

bool Pdf(Diagram& d, QIODevice& ziel, const Bildvorgabe& v)
{
    QPdfWriter pdf(&ziel);
    pdf.setCreator(LadeText(0));
    pdf.setTitle(d.Titel());
    pdf.setResolution(96);
    const QSizeF punkte(v.groesse.width() * 72.0 / 96, v.groesse.height() * 72.0 / 96);
    pdf.setPageLayout(QPageLayout(QPageSize(punkte, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                  QPageLayout::Portrait, QMarginsF()));
    QPainter maler;
    if (!maler.begin(&pdf))
        return false;
    const bool gemalt = d.Malen(maler, QRectF(QPointF(0, 0), QSizeF(v.groesse)), v.groesse);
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

QString BildvorgabePruefen(const Bildvorgabe& v)
{
    const int w = v.groesse.width(), h = v.groesse.height();
    if (w < 16 || h < 16 || w > 20000 || h > 20000)
        return LadeText(1030).arg(w).arg(h);
    if (double(w) * double(h) > 100e6)
        return LadeText(1031).arg(w).arg(h);
    if (v.dpi < 48 || v.dpi > 1200)
        return LadeText(1032).arg(v.dpi);
    return {};
}

QString DiagrammSpeichern(Diagram& diagramm, const QString& datei, const Bildvorgabe& vorgabe)
{
    const std::optional<Bildformat> format = BildformatAus(datei);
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
