/*
 * Builds the diagram's toolbar: actions whose icons are drawn at run time, a checkable subset for
 * toggles, and a combo box for the span the chart follows. The constructor creates each action
 * with an empty text through Knopf. It then calls SetzeTexte with the program's language base,
 * which fills every action text and the combo's item texts; calling it again relabels them. The
 * combo keeps each span from kMitlaufSpannen as item data. A user's choice emits mitlaufGewaehlt
 * with that span, while SetzeMitlauf shows a span that was set elsewhere.
 */
#include "diagram/Diagrammleiste.h"

#include "diagram/Diagrammdialoge.h"
#include "common/Hilfsfunktionen.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace kovra {
namespace {

// Small pictures drawn on a 16-pixel grid, so the bar needs no image files.
QIcon Bild(const std::function<void(QPainter&)>& zeichnen)
{
    // Drawn on a 32x32 pixmap scaled by 2, so each drawing works in 16-unit coordinates while the
    // pixmap holds twice the detail.
    QPixmap bild(32, 32);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    // Default pen for every icon; a drawing may switch pens for its coloured accent lines.
    p.setPen(QPen(QColor(50, 50, 50), 1.3));
    zeichnen(p);
    return QIcon(bild);
}

QAction* Knopf(QToolBar* leiste, const char* name, const std::function<void(QPainter&)>& zeichnen,
               bool umschaltbar = false)
{
    // The text stays empty here; SetzeTexte fills it.
    auto* aktion = leiste->addAction(Bild(zeichnen), QString());
    aktion->setObjectName(QLatin1String(name));
    aktion->setCheckable(umschaltbar);
    return aktion;
}

} // namespace

Diagrammleiste::Diagrammleiste(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("tlb_Diagramm"));
    // Icons are shown at 16x16, half the size of the pixmap they are drawn on.
    setIconSize(QSize(16, 16));
    setMovable(false);
    exportieren = Knopf(this, "btn_Export", [](QPainter& p) {
        p.drawRect(QRectF(2, 5, 9, 9));
        p.setPen(QPen(QColor(30, 120, 50), 1.6));
        p.drawLine(QPointF(7, 9), QPointF(14, 2));
        p.drawLine(QPointF(14, 2), QPointF(10, 2));
        p.drawLine(QPointF(14, 2), QPointF(14, 6));
    });
    addSeparator();
    zoomAlles = Knopf(this, "btn_ZoomAlles", [](QPainter& p) {
        p.drawRect(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        p.drawLine(QPointF(8, 5), QPointF(8, 11));
    });
    // A magnifier with a back arrow: a refresh arrow would promise a reload.
    zoomZurueck = Knopf(this, "btn_ZoomZurueck", [](QPainter& p) {
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
        p.drawLine(QPointF(3.5, 6), QPointF(5.5, 4));
        p.drawLine(QPointF(3.5, 6), QPointF(5.5, 8));
    });
    addSeparator();
    // The trailing true makes this action and the ones below that pass it checkable.
    cursor = Knopf(
        this, "btn_Cursor",
        [](QPainter& p) {
            p.drawLine(QPointF(8, 1), QPointF(8, 15));
            p.drawLine(QPointF(5, 4), QPointF(11, 4));
        },
        true);
    interpolation = Knopf(
        this, "btn_Interpolation",
        [](QPainter& p) {
            p.drawLine(QPointF(2, 13), QPointF(14, 3));
            for (QPointF punkt : {QPointF(2, 13), QPointF(14, 3)})
                p.drawEllipse(punkt, 1.5, 1.5);
            p.setPen(QPen(QColor(200, 0, 0), 1.3));
            p.drawLine(QPointF(8, 2), QPointF(8, 14));
        },
        true);
    legende = Knopf(
        this, "btn_Legende",
        [](QPainter& p) {
            p.drawRect(QRectF(2, 3, 12, 10));
            p.drawLine(QPointF(4, 6), QPointF(12, 6));
            p.drawLine(QPointF(4, 10), QPointF(12, 10));
        },
        true);
    symbole = Knopf(
        this, "btn_Symbole",
        [](QPainter& p) {
            p.drawPolyline(QPolygonF{{1, 13}, {5, 6}, {10, 10}, {15, 3}});
            for (QPointF punkt : {QPointF(5, 6), QPointF(10, 10)})
                p.drawEllipse(punkt, 1.8, 1.8);
        },
        true);
    addSeparator();
    labelHinzufuegen = Knopf(this, "btn_LabelHinzufuegen", [](QPainter& p) {
        p.drawRect(QRectF(2, 2, 12, 7));
        p.drawLine(QPointF(8, 9), QPointF(8, 14));
    });
    labelsLoeschen = Knopf(this, "btn_LabelsLoeschen", [](QPainter& p) {
        p.drawRect(QRectF(2, 2, 12, 7));
        p.setPen(QPen(QColor(180, 30, 30), 1.6));
        p.drawLine(QPointF(3, 10), QPointF(13, 15));
        p.drawLine(QPointF(13, 10), QPointF(3, 15));
    });
    addSeparator();
    kurvenHinzufuegen = Knopf(this, "btn_KurvenHinzufuegen", [](QPainter& p) {
        p.drawPolyline(QPolygonF{{1, 12}, {6, 5}, {10, 9}});
        p.setPen(QPen(QColor(30, 120, 50), 1.8));
        p.drawLine(QPointF(12, 8), QPointF(12, 15));
        p.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
    });
    einstellungen = Knopf(this, "btn_Einstellungen", [](QPainter& p) {
        p.drawEllipse(QPointF(8, 8), 4, 4);
        // Eight spokes 45 degrees apart, each running from radius 4 to 6.5 about the centre (8,
        // 8).
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(45 * i);
            p.drawLine(QPointF(4, 0), QPointF(6.5, 0));
            p.restore();
        }
    });
    statistik = Knopf(
        this, "btn_Statistik",
        [](QPainter& p) {
            p.drawLine(QPointF(2, 14), QPointF(14, 14));
            // Three bars that grow by 3 units each and all end at y 12: heights 3, 6 and 9 at x 3,
            // 7 and 11.
            for (int i = 0; i < 3; ++i)
                p.drawRect(QRectF(3 + 4 * i, 12 - 3 * (i + 1), 2.5, 3 * (i + 1)));
        },
        true);
    addSeparator();
    mitlauf = new QComboBox(this);
    mitlauf->setObjectName(QStringLiteral("cmb_Mitlauf"));
    mitlauf->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The item text starts empty and is set in SetzeTexte; the span in seconds goes in as item
    // data.
    for (const int spanne : kMitlaufSpannen)
        mitlauf->addItem(QString(), spanne);
    addWidget(mitlauf);
    // activated fires only on a user's choice, so index changes made in code emit nothing here;
    // choosing the 600 entry emits 600.0.
    connect(mitlauf, &QComboBox::activated, this,
            [this](int index) { emit mitlaufGewaehlt(mitlauf->itemData(index).toDouble()); });
    SetzeTexte(Zustand().SprachBasis);
}

void Diagrammleiste::SetzeMitlauf(double sekunden)
{
    const QSignalBlocker still(mitlauf);
    // Looks up the span as an int among the item data: 600.0 finds index 2, while a span that is
    // not in kMitlaufSpannen, such as 7200, falls back to index 0, all data.
    const int index = mitlauf->findData(int(sekunden));
    mitlauf->setCurrentIndex(index >= 0 ? index : 0);
}

void Diagrammleiste::SetzeTexte(int16_t sprache)
{
    // Action texts come from the language block at sprache + n, stripped of '&' and trailing dots
    // by DialogTitel.
    const auto text = [sprache](int n) { return DialogTitel(LadeTextAbsolut(sprache + n)); };
    exportieren->setText(text(109));
    zoomAlles->setText(text(184));
    zoomZurueck->setText(text(185));
    cursor->setText(text(189));
    // Parts 5 and 3 of text 998 are used here; parts 0 to 2 label the PNG size dialog.
    interpolation->setText(Textteil(sprache, 998, 5));
    legende->setText(text(182));
    symbole->setText(text(183));
    labelHinzufuegen->setText(text(191));
    labelsLoeschen->setText(text(192));
    kurvenHinzufuegen->setText(text(187));
    einstellungen->setText(text(186));
    statistik->setText(Textteil(sprache, 998, 3));
    // Texts of later features live beside the language blocks, in the
    // program's language (as the interval texts do).
    const auto relativ = [](int n) { return LadeText(n); };
    for (int i = 0; i < mitlauf->count(); ++i) {
        const int spanne = mitlauf->itemData(i).toInt();
        // Each item reads text 1618 and a space, then text 1619 for span 0, or text 1620 with the
        // trimmed IntervallText of the span filled in.
        mitlauf->setItemText(i,
                             relativ(1618) + QLatin1Char(' ')
                                 + (spanne == 0 ? relativ(1619) : relativ(1620).arg(IntervallText(spanne).trimmed())));
    }
    mitlauf->setToolTip(relativ(1621));
}

} // namespace kovra
