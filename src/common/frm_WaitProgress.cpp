/*
 * A progress window that shows itself as soon as it is built and keeps itself painted. Each setter
 * ends in Auffrischen, which raises the window and runs pending events except user input, so the
 * bar redraws while the long operation holds the thread. A click on the cancel button is handled
 * only when the operation calls CancelPressed, which processes all events. Once set, the flag
 * stays set.
 */
#include "common/frm_WaitProgress.h"

#include "common/Formularhilfen.h"
#include "text/Texte.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovra {

frm_WaitProgress::frm_WaitProgress(QWidget* parent) : QDialog(parent, kDialogOhneSchliessfeld)
{
    setObjectName(QStringLiteral("frm_WaitProgress"));
    auto* layout = new QVBoxLayout(this);
    m_balken = new QProgressBar(this);
    m_balken->setObjectName(QStringLiteral("ProgressBar"));
    m_balken->setRange(0, 100);
    m_balken->setMinimumWidth(320);
    layout->addWidget(m_balken);
    m_abbrechen = new QPushButton(LadeText(201), this);
    m_abbrechen->setObjectName(QStringLiteral("btn_cancel"));
    m_abbrechen->setVisible(false);
    connect(m_abbrechen, &QPushButton::clicked, this, [this] { m_cancelPressed = true; });
    layout->addWidget(m_abbrechen, 0, Qt::AlignCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FormZentrieren();
    show();
    Auffrischen();
}

void frm_WaitProgress::SetzeTitel(const QString& titel)
{
    setWindowTitle(titel);
    Auffrischen();
}

void frm_WaitProgress::SetzeWert(int prozent)
{
    // Values outside 0..100 are clamped, so 130 shows as 100 and -5 as 0.
    m_balken->setValue(std::clamp(prozent, 0, 100));
    Auffrischen();
}

void frm_WaitProgress::ZeigeAbbrechen(bool sichtbar)
{
    m_abbrechen->setVisible(sichtbar);
    FormZentrieren();
    Auffrischen();
}

bool frm_WaitProgress::CancelPressed()
{
    QCoreApplication::processEvents();
    return m_cancelPressed;
}

void frm_WaitProgress::FormZentrieren()
{
    Zentrieren(*this);
}

void frm_WaitProgress::Auffrischen()
{
    raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace kovra
