/*
 * Adds a recording choice to the logger read dialog. Each built row gets a combo box in column 1
 * listing that window's recordings. Ok turns the boxes' selections into one index per row for
 * LoggerLesenOk. ZeilenLeeren drops the boxes so the rows can be built again.
 */
#include "instrument/frm_QDXLoggerLesen.h"

#include "state/Fensterregister.h"
#include "common/Hilfsfunktionen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

namespace kovra {

frm_QDXLoggerLesen::frm_QDXLoggerLesen(QWidget* parent) : Loggerform(Loggerdialog::Lesen, parent)
{
    setObjectName(QStringLiteral("frm_QDXLoggerLesen"));
    // Rows with combo boxes stand a little further apart.
    m_zeilen->setVerticalSpacing(qRound(TwipsZuPixel(130, logicalDpiY())));
}

void frm_QDXLoggerLesen::ZeilenLeeren()
{
    // Deletes the boxes and then empties the list, so Ok never reads a deleted box.
    qDeleteAll(m_aufzeichnungen);
    m_aufzeichnungen.clear();
}

void frm_QDXLoggerLesen::ZeileBauen(int k, QDXKindfenster& fenster, QCheckBox* kaestchen)
{
    auto* kombi = new QComboBox(m_loggers);
    kombi->setObjectName(QStringLiteral("cmb_Aufzeichnungen%1").arg(k + 1));
    kombi->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_zeilen->addWidget(kombi, k, 1);
    // The box is appended even when it stays hidden, which keeps one index per built row.
    m_aufzeichnungen << kombi;

    const QStringList eintraege = Aufzeichnungsauswahl(fenster);
    kombi->setVisible(!eintraege.isEmpty());
    if (eintraege.isEmpty())
        return;
    kombi->addItems(eintraege);
    // The latest recording is the likely one.
    kombi->setCurrentIndex(int(eintraege.size()) - 1);
    connect(kaestchen, &QCheckBox::toggled, kombi, &QComboBox::setEnabled);
}

void frm_QDXLoggerLesen::Ok()
{
    std::vector<int16_t> aufzeichnung;
    for (const QComboBox* kombi : std::as_const(m_aufzeichnungen))
        aufzeichnung.push_back(int16_t(std::max(kombi->currentIndex(), 0)));
    Verbergen();
    LoggerLesenOk(Register(), m_liste, Gewaehlt(), aufzeichnung);
    Beenden();
}

} // namespace kovra
