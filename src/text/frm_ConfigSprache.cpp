/*
 * Shows the language choice as one row per language: the question text 742 from that language's
 * own block, beside a button with the language name. A click passes the row index to
 * SpracheGewaehlt and closes the dialog as accepted.
 */
#include "text/frm_ConfigSprache.h"

#include "text/Sprachwahl.h"
#include "text/Texte.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace kovra {

// CustomizeWindowHint with only a title hint leaves no close button, so the dialog can be left
// only by choosing a language.
frm_ConfigSprache::frm_ConfigSprache(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frm_ConfigSprache"));
    // Relative to the current SprachBasis.
    setWindowTitle(LadeText(0));
    setModal(true);

    auto* raster = new QGridLayout(this);
    raster->setHorizontalSpacing(16);
    raster->setContentsMargins(20, 20, 20, 20);
    for (int i = 0; i < 5; ++i) {
        // An absolute number, so each question stays in its own language whatever the current one
        // is.
        auto* frage = new QLabel(LadeTextAbsolut(kSprachbasen[i] + 742), this);
        frage->setObjectName(QStringLiteral("lbl_Query%1").arg(i));
        auto* knopf = new QPushButton(LadeTextAbsolut(i), this);
        knopf->setObjectName(QStringLiteral("btn_Language%1").arg(i));
        knopf->setAutoDefault(false);
        connect(knopf, &QPushButton::clicked, this, [this, i] {
            SpracheGewaehlt(i);
            accept();
        });
        raster->addWidget(frage, i, 0);
        raster->addWidget(knopf, i, 1);
    }
    // The size is fixed first so the centring below uses the real size.
    adjustSize();
    if (const QScreen* bildschirm = QGuiApplication::primaryScreen())
        move(bildschirm->availableGeometry().center() - rect().center());
}

} // namespace kovra
