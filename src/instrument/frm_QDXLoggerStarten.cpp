/*
 * Adds the start options to the logger start dialog: three radio buttons indexed by kZyklisch,
 * kManuell and kDeaktivieren, a cycle-time field that is editable only for the cyclic option, and
 * a low-power box that stays hidden. Gelistet runs once the list is known and presets the choice
 * and the cycle time from StartVorgabe. Ok checks the cycle time with StartIntervall and runs
 * LoggerStartenOk. It then either ends the dialog or shows it again.
 */
#include "instrument/frm_QDXLoggerStarten.h"

#include "state/Fensterregister.h"
#include "common/Hilfsfunktionen.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace kovra {

frm_QDXLoggerStarten::frm_QDXLoggerStarten(QWidget* parent) : Loggerform(Loggerdialog::Starten, parent)
{
    setObjectName(QStringLiteral("frm_QDXLoggerStarten"));

    auto* start = new QWidget(this);
    start->setObjectName(QStringLiteral("pic_Start"));
    auto* raster = new QGridLayout(start);
    raster->setContentsMargins(0, 0, 0, 0);
    raster->setHorizontalSpacing(qRound(TwipsZuPixel(100, logicalDpiX())));

    const QString texte[] = {LadeText(451) + QLatin1Char(' ') + LadeText(452), LadeText(450), LadeText(454)};
    for (int i = 0; i < 3; ++i) {
        m_optionen[i] = new QRadioButton(texte[i], start);
        m_optionen[i]->setObjectName(QStringLiteral("opt_Logger%1").arg(i));
        // toggled also fires for the button being turned off. Only the newly checked button acts,
        // and not while Gelistet is presetting.
        connect(m_optionen[i], &QRadioButton::toggled, this, [this, i](bool an) {
            if (an && !m_voreinstellen)
                OptionGeklickt(i);
        });
    }
    m_zykluszeit = new QLineEdit(start);
    m_zykluszeit->setObjectName(QStringLiteral("txb_Zykluszeit"));
    m_lowPower = new QCheckBox(LadeText(453), start);
    m_lowPower->setObjectName(QStringLiteral("chk_LoPo"));
    // No low-power setting is ever sent, so the box never shows.
    m_lowPower->setEnabled(false);
    m_lowPower->hide();

    raster->addWidget(m_optionen[kZyklisch], 0, 0);
    raster->addWidget(m_zykluszeit, 0, 1);
    raster->addWidget(m_lowPower, 1, 1);
    raster->addWidget(m_optionen[kManuell], 2, 0, 1, 2);
    raster->addWidget(m_optionen[kDeaktivieren], 3, 0, 1, 2);
    m_links->insertWidget(1, start);
}

void frm_QDXLoggerStarten::Gelistet()
{
    // The only instrument's box cannot be unchecked.
    m_loggers->setEnabled(!StartKaestchenGesperrt(m_liste));

    const Startvorgabe vorgabe = StartVorgabe(Register(), m_liste);
    // An empty preset leaves the field's text as it is.
    if (!vorgabe.zykluszeit.isEmpty())
        m_zykluszeit->setText(vorgabe.zykluszeit);
    m_voreinstellen = true;
    m_optionen[vorgabe.option]->setChecked(true);
    m_voreinstellen = false;
    // Called directly because setChecked on an already checked button emits nothing. The guard
    // above keeps it from running twice.
    OptionGeklickt(vorgabe.option);
}

int frm_QDXLoggerStarten::Option() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_optionen[i]->isChecked())
            return i;
    }
    // With no button checked, the manual option is assumed.
    return kManuell;
}

void frm_QDXLoggerStarten::OptionGeklickt(int option)
{
    m_lowPower->hide();
    m_lowPower->setEnabled(false);
    if (option != kZyklisch) {
        m_zykluszeit->setEnabled(false);
        return;
    }
    // Without a suggestion, the text already typed stays.
    if (const auto vorschlag = ZyklischGewaehlt(Register(), m_liste))
        m_zykluszeit->setText(*vorschlag);
    m_zykluszeit->setEnabled(true);
}

void frm_QDXLoggerStarten::Ok()
{
    Startwahl wahl{Option(), m_zykluszeit->text(), Gewaehlt()};
    const int32_t intervall = StartIntervall(wahl);
    // A negative interval rejects the input: nothing is sent, and the dialog stays open with focus
    // on the field.
    if (intervall < 0) {
        m_zykluszeit->setFocus();
        return;
    }
    Verbergen();
    const bool fertig = LoggerStartenOk(Register(), m_liste, wahl, intervall);
    // Instruments that did not answer stay unchecked, also when shown again.
    for (qsizetype k = 0; k < m_kaestchen.size() && k < qsizetype(wahl.gewaehlt.size()); ++k)
        m_kaestchen[k]->setChecked(wahl.gewaehlt[std::size_t(k)]);
    // When the start is not finished, the dialog is shown again for another try.
    if (fertig)
        Beenden();
    else
        show();
}

} // namespace kovra
