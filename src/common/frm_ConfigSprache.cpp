/*
 * Builds a modal grid of five rows, one per language, each holding a label and a button, with
 * Cancel under the buttons in a sixth row. A language button passes its index to SpracheGewaehlt
 * before accept closes the dialog.
 */
#include "common/frm_ConfigSprache.h"

#include "common/Formularhilfen.h"
#include "common/Sprachwahl.h"
#include "text/Texte.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kovra {

frm_ConfigSprache::frm_ConfigSprache(QWidget* parent) : QDialog(parent, kDialogOhneSchliessfeld)
{
    setObjectName(QStringLiteral("frm_ConfigSprache"));
    setWindowTitle(LadeText(0));
    setModal(true);

    auto* raster = new QGridLayout(this);
    raster->setHorizontalSpacing(16);
    raster->setContentsMargins(20, 20, 20, 20);
    for (int i = 0; i < 5; ++i) {
        // The label text comes from each language's own text base (kSprachbasen[i] plus a fixed
        // offset), while the button caption is loaded by the index i itself.
        auto* frage = new QLabel(LadeTextAbsolut(kSprachbasen[i] + 742), this);
        frage->setObjectName(QStringLiteral("lbl_Query%1").arg(i));
        auto* knopf = new QPushButton(LadeTextAbsolut(i), this);
        knopf->setObjectName(QStringLiteral("btn_Language%1").arg(i));
        // With auto-default off, Enter picks no language on its own.
        knopf->setAutoDefault(false);
        connect(knopf, &QPushButton::clicked, this, [this, i] {
            SpracheGewaehlt(i);
            accept();
        });
        raster->addWidget(frage, i, 0);
        raster->addWidget(knopf, i, 1);
    }
    // Cancel keeps the language; on first start it is asked again next time.
    auto* abbrechen = new QPushButton(LadeText(201), this);
    abbrechen->setObjectName(QStringLiteral("btn_Cancel"));
    abbrechen->setAutoDefault(false);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    raster->addWidget(abbrechen, 5, 1);
    SchliessenWieAbbrechen(*this, *abbrechen);
    Zentrieren(*this);
}

} // namespace kovra
