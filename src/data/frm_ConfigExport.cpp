/*
 * Builds the export settings dialog from four group boxes: decimal sign, column separator, line
 * end with a UTF-8 option, and date kind with an example of each. The constructor fills them from
 * the stored Exporteinstellungen. On OK, Auswahl reads them back, the settings and the decimal
 * sign in program state are written, and the confirmed flag is set before the dialog accepts.
 * Cancel or closing the window rejects without storing anything.
 */
#include "data/frm_ConfigExport.h"

#include "common/Datum.h"
#include "common/Formularhilfen.h"
#include "common/Hilfsfunktionen.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kovra {
namespace {

// The order of this table ties together three things: the date buttons' ids, their example labels,
// and the kind that Auswahl stores for the checked button.
constexpr Exportdatum kDatumsarten[] = {Exportdatum::Unix, Exportdatum::Text, Exportdatum::Zahl};

QGroupBox* Rahmen(QWidget* eltern, const char* name, int text)
{
    // A blank is added after the caption.
    auto* rahmen = new QGroupBox(LadeText(text) + QLatin1Char(' '), eltern);
    rahmen->setObjectName(QLatin1String(name));
    return rahmen;
}

QRadioButton* Option(QGroupBox* rahmen, QButtonGroup* gruppe, const QString& name, int index, const QString& text)
{
    auto* knopf = new QRadioButton(text, rahmen);
    knopf->setObjectName(name);
    // The button's id in the group equals `index`, so a stored setting picks its button directly
    // through QButtonGroup::button.
    gruppe->addButton(knopf, index);
    return knopf;
}

} // namespace

frm_ConfigExport::frm_ConfigExport(QWidget* parent) : QDialog(parent, kDialogOhneSchliessfeld)
{
    setObjectName(QStringLiteral("frm_ConfigExport"));
    setModal(true);
    setWindowTitle(LadeText(5));

    auto* dp = Rahmen(this, "frm_DP", 920);
    auto* dpGruppe = new QButtonGroup(this);
    // The decimal buttons use ids 1 and 2 to match e.dezimalzeichen; m_dp[0] stays null.
    m_dp[1] = Option(dp, dpGruppe, QStringLiteral("opt_DP1"), 1, LadeText(926));
    m_dp[2] = Option(dp, dpGruppe, QStringLiteral("opt_DP2"), 2, LadeText(927));
    auto* dpLayout = new QVBoxLayout(dp);
    dpLayout->addWidget(m_dp[1]);
    dpLayout->addWidget(m_dp[2]);

    auto* tz = Rahmen(this, "frm_TZ", 921);
    auto* tzGruppe = new QButtonGroup(this);
    // Separator button i gets id i, so a stored spaltentrenner of 0..3 checks its button directly.
    const int tzTexte[] = {926, 922, 925, 923};
    auto* tzLayout = new QVBoxLayout(tz);
    for (int i = 0; i < 4; ++i) {
        m_tz[i] = Option(tz, tzGruppe, QStringLiteral("opt_TZ%1").arg(i), i, LadeText(tzTexte[i]));
        tzLayout->addWidget(m_tz[i]);
    }

    auto* ze = Rahmen(this, "frm_ZE", 924);
    m_cr = new QCheckBox(QStringLiteral("CR"), ze);
    m_cr->setObjectName(QStringLiteral("chk_ZE_CR"));
    m_lf = new QCheckBox(QStringLiteral("LF"), ze);
    m_lf->setObjectName(QStringLiteral("chk_ZE_LF"));
    // Beside the 8-bit code page of the files, the encoding today's tools expect.
    m_utf8 = new QCheckBox(QStringLiteral("UTF-8 (BOM)"), ze);
    m_utf8->setObjectName(QStringLiteral("chk_UTF8"));
    auto* zeLayout = new QVBoxLayout(ze);
    zeLayout->addWidget(m_cr);
    zeLayout->addWidget(m_lf);
    zeLayout->addWidget(m_utf8);

    // The examples show this moment, computed once.
    const double jetzt = Datum::Jetzt();
    auto* datum = Rahmen(this, "frm_Datum", 928);
    auto* datumGruppe = new QButtonGroup(this);
    // The first is ISO 8601 text, whatever the old settings key calls it.
    const QString datumTexte[] = {LadeText(929) + QStringLiteral(", ISO 8601"), LadeText(929), LadeText(930)};
    auto* datumLayout = new QGridLayout(datum);
    for (int i = 0; i < 3; ++i) {
        m_datum[i] = Option(datum, datumGruppe, QStringLiteral("opt_Datum%1").arg(i), i, datumTexte[i]);
        auto* beispiel = new QLabel(DatumsBeispiel(kDatumsarten[i], jetzt), datum);
        beispiel->setObjectName(QStringLiteral("lbl_Datum%1").arg(i));
        datumLayout->addWidget(m_datum[i], i, 0);
        datumLayout->addWidget(beispiel, i, 1);
    }

    auto* ok = new QPushButton(LadeText(200), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    auto* abbrechen = new QPushButton(LadeText(201), this);
    abbrechen->setObjectName(QStringLiteral("btn_Cancel"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(dp, 0, 0);
    layout->addWidget(tz, 0, 1);
    layout->addWidget(ze, 0, 2);
    layout->addWidget(datum, 1, 0, 1, 3);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(ok);
    knoepfe->addWidget(abbrechen);
    layout->addLayout(knoepfe, 2, 0, 1, 3);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const Exporteinstellungen e = Einstellungen::LeseExporteinstellungen();
    // A stored value that has no button with its id leaves the group unchecked. Auswahl then keeps
    // the default separator, and for the decimal sign it yields 2.
    if (QAbstractButton* knopf = tzGruppe->button(e.spaltentrenner))
        knopf->setChecked(true);
    if (QAbstractButton* knopf = dpGruppe->button(e.dezimalzeichen))
        knopf->setChecked(true);
    // zeilenende is a bit set: 1 is CR, 2 is LF, 3 is both. Auswahl rebuilds the same sum.
    m_cr->setChecked(e.zeilenende & 1);
    m_lf->setChecked(e.zeilenende & 2);
    // Any non-zero stored value counts as on; Auswahl writes -1 for on and 0 for off.
    m_utf8->setChecked(e.utf8 != 0);
    const Exportdatum art = DatumsartImDialog(e);
    // Only the button whose kind equals the stored kind is checked; the other two are set
    // unchecked.
    for (int i = 0; i < 3; ++i)
        m_datum[i]->setChecked(kDatumsarten[i] == art);

    connect(ok, &QPushButton::clicked, this, &frm_ConfigExport::OkGeklickt);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // Closing the window then acts like Cancel, so m_bestaetigt stays false.
    SchliessenWieAbbrechen(*this, *abbrechen);
    Zentrieren(*this);
}

Exporteinstellungen frm_ConfigExport::Auswahl() const
{
    Exporteinstellungen e;
    for (int i = 0; i < 4; ++i) {
        if (m_tz[i]->isChecked())
            e.spaltentrenner = i;
    }
    e.dezimalzeichen = m_dp[1]->isChecked() ? 1 : 2;
    e.zeilenende = (m_cr->isChecked() ? 1 : 0) + (m_lf->isChecked() ? 2 : 0);
    e.utf8 = m_utf8->isChecked() ? -1 : 0;
    for (int i = 0; i < 3; ++i) {
        if (m_datum[i]->isChecked())
            SetzeDatumsart(e, kDatumsarten[i]);
    }
    return e;
}

void frm_ConfigExport::OkGeklickt()
{
    const Exporteinstellungen e = Auswahl();
    // A decimal setting of 1 puts a comma into program state; any other value puts a point.
    Zustand().ExportDezimalzeichen = e.dezimalzeichen == 1 ? QLatin1Char(',') : QLatin1Char('.');
    Einstellungen::SchreibeExporteinstellungen(e);
    // This is set before accept(), so ExportBestaetigt() is already true when exec() returns.
    m_bestaetigt = true;
    accept();
}

} // namespace kovra
