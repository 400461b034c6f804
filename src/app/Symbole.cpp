/*
 * Gives the toolbar icon for a command word. Most words map to one of the style's standard icons.
 * Four are drawn by hand through Gezeichnet, which gives each drawing function a cleared,
 * antialiased painter.
 */
#include "app/Symbole.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace kovra {
namespace {

// Pictures the style has no standard icon for, drawn in a 24-pixel grid.
QIcon Gezeichnet(const std::function<void(QPainter&)>& zeichnen)
{
    // The picture is 48 pixels square, and the painter is scaled by 2, so the lambdas draw in a
    // 24-unit grid with two pixels per unit. The transparent fill leaves only the strokes visible.
    QPixmap bild(48, 48);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    zeichnen(p);
    return QIcon(bild);
}

// An L of grey axes along the left and bottom edges, then a blue cubic curve from (5,16) up to
// (20,6).
QIcon Diagrammsymbol()
{
    return Gezeichnet([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.drawLine(QPointF(4, 3), QPointF(4, 20));
        p.drawLine(QPointF(4, 20), QPointF(21, 20));
        QPainterPath kurve(QPointF(5, 16));
        kurve.cubicTo(QPointF(9, 4), QPointF(12, 18), QPointF(20, 6));
        p.setPen(QPen(QColor(30, 100, 200), 2));
        p.drawPath(kurve);
    });
}

// The parts are drawn back to front: a paper sheet at the top, the grey body over its lower part,
// then the output sheet over the body's bottom.
QIcon Druckersymbol()
{
    return Gezeichnet([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 14, 10, 7));
    });
}

// A grey rounded device with a green arrow pointing down. The shaft runs from y 7 to 17, and both
// head strokes end at its tip (12,17).
QIcon Lesensymbol()
{
    return Gezeichnet([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(QColor(230, 230, 230));
        p.drawRoundedRect(QRectF(6, 2, 12, 20), 2, 2);
        p.setPen(QPen(QColor(30, 130, 60), 2.2));
        p.drawLine(QPointF(12, 7), QPointF(12, 17));
        p.drawLine(QPointF(8.5, 13.5), QPointF(12, 17));
        p.drawLine(QPointF(15.5, 13.5), QPointF(12, 17));
    });
}

// A trapezoid plug with two rows of pins. The upper row has five pins at x 6 to 18. The lower row
// has four pins at x 7.5 to 16.5, offset by half the 3-unit pitch.
QIcon Schnittstellensymbol()
{
    return Gezeichnet([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(QColor(200, 200, 210));
        QPolygonF stecker;
        stecker << QPointF(2, 7) << QPointF(22, 7) << QPointF(19, 17) << QPointF(5, 17);
        p.drawPolygon(stecker);
        p.setBrush(QColor(60, 60, 60));
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QPointF(6 + i * 3, 10.5), 0.9, 0.9);
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(7.5 + i * 3, 13.5), 0.9, 0.9);
    });
}

} // namespace

// Words are compared exactly and case-sensitively. An unknown word gives a null QIcon. stil is
// used only for the standard icons, so it must be non-null for those words.
QIcon Symbol(const QString& wort, const QStyle* stil)
{
    if (wort == QLatin1String("open"))
        return stil->standardIcon(QStyle::SP_DialogOpenButton);
    if (wort == QLatin1String("save"))
        return stil->standardIcon(QStyle::SP_DialogSaveButton);
    if (wort == QLatin1String("print"))
        return Druckersymbol();
    if (wort == QLatin1String("search"))
        return stil->standardIcon(QStyle::SP_FileDialogContentsView);
    if (wort == QLatin1String("store"))
        return stil->standardIcon(QStyle::SP_DriveHDIcon);
    if (wort == QLatin1String("start"))
        return stil->standardIcon(QStyle::SP_MediaPlay);
    if (wort == QLatin1String("stop"))
        return stil->standardIcon(QStyle::SP_MediaStop);
    if (wort == QLatin1String("read"))
        return Lesensymbol();
    if (wort == QLatin1String("read_add"))
        return stil->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (wort == QLatin1String("clear"))
        return stil->standardIcon(QStyle::SP_TrashIcon);
    if (wort == QLatin1String("diagram"))
        return Diagrammsymbol();
    if (wort == QLatin1String("interface"))
        return Schnittstellensymbol();
    if (wort == QLatin1String("info"))
        return stil->standardIcon(QStyle::SP_MessageBoxInformation);
    return {};
}

} // namespace kovra
