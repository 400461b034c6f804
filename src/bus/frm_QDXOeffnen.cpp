/*
 * A modal dialog that lists the instruments InstrumenteSuchen found as check boxes and passes the
 * user's choice to GewaehlteOeffnen. Oeffnen resets the per-run flags and runs exec. The first
 * show starts a search by itself when nothing is listed yet. done is overridden, so the dialog
 * ends only after the dialog's own handlers set m_endeErlaubt; every other close request is
 * ignored. m_offen is built from SuchDialogOffen for one run and reset when the run ends.
 */
#include "bus/frm_QDXOeffnen.h"

#include "state/Fensterregister.h"
#include "bus/Schnittstelle.h"
#include "common/Formularhilfen.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kovra {

frm_QDXOeffnen::frm_QDXOeffnen(Instrumentoeffner oeffner, QWidget* parent)
    : QDialog(parent, kDialogOhneSchliessfeld), m_oeffner(std::move(oeffner))
{
    setObjectName(QStringLiteral("frm_QDXOeffnen"));
    setWindowTitle(LadeText(3));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_liste = new QWidget(this);
    m_liste->setObjectName(QStringLiteral("pic_QDXs"));
    m_listenLayout = new QVBoxLayout(m_liste);
    m_listenLayout->setContentsMargins(0, 0, 0, 0);
    m_suchen = new QPushButton(LadeText(219), m_liste);
    m_suchen->setObjectName(QStringLiteral("btn_Suchen"));
    m_listenLayout->addWidget(m_suchen, 0, Qt::AlignLeft);
    layout->addWidget(m_liste);

    m_warten = new QWidget(this);
    m_warten->setObjectName(QStringLiteral("pic_Wait"));
    auto* warteLayout = new QVBoxLayout(m_warten);
    m_warteText = new QLabel(m_warten);
    m_warteText->setObjectName(QStringLiteral("lbl_Wait"));
    m_warteText->setAlignment(Qt::AlignCenter);
    m_warteText->setMinimumSize(320, 60);
    warteLayout->addWidget(m_warteText);
    m_warten->hide();
    layout->addWidget(m_warten);

    m_ok = new QPushButton(LadeText(200), this);
    m_ok->setObjectName(QStringLiteral("btn_Ok"));
    m_abbrechen = new QPushButton(LadeText(201), this);
    m_abbrechen->setObjectName(QStringLiteral("btn_Cancel"));
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(m_ok);
    knoepfe->addWidget(m_abbrechen);
    layout->addLayout(knoepfe);

    connect(m_suchen, &QPushButton::clicked, this, &frm_QDXOeffnen::Suchen);
    connect(m_ok, &QPushButton::clicked, this, &frm_QDXOeffnen::OkGeklickt);
    connect(m_abbrechen, &QPushButton::clicked, this, &frm_QDXOeffnen::AbbrechenGeklickt);
    SchliessenWieAbbrechen(*this, *m_abbrechen);
}

void frm_QDXOeffnen::Oeffnen()
{
    m_offen.emplace(Zustand().SuchDialogOffen);
    // The flags are reset on every call, because the dialog can be shown again with its earlier
    // list.
    m_ersteAktivierung = true;
    m_endeErlaubt = false;
    KaestchenBauen();
    Zentrieren(*this);
    exec();
}

void frm_QDXOeffnen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_ersteAktivierung)
        return;
    m_ersteAktivierung = false;
    // A list kept from an earlier search is shown as it is; only an empty one starts a search.
    if (Zustand().GefundeneGeraete == 0) {
        // Searched once the dialog is on screen, so the wait text shows.
        QTimer::singleShot(0, this, [this] {
            Suchen();
            // A count of 0 closes the dialog. A failed search leaves a negative count, so the
            // dialog stays open with Cancel focused.
            if (Zustand().GefundeneGeraete == 0) {
                m_endeErlaubt = true;
                QDialog::reject();
            }
        });
    }
}

void frm_QDXOeffnen::Warten(bool an)
{
    if (an)
        m_warteText->setText(SuchWarteText());
    m_liste->setVisible(!an);
    m_warten->setVisible(an);
    m_ok->setEnabled(!an && Zustand().GefundeneGeraete > 0);
    // The close box still reaches a searching dialog; the search ends first.
    m_abbrechen->setEnabled(!an);
    // Events are processed without user input, so the wait text paints before the blocking search
    // and no click reaches the dialog meanwhile.
    if (an)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frm_QDXOeffnen::Suchen()
{
    Warten(true);
    const Suchergebnis ergebnis = InstrumenteSuchen(Register(), windowTitle());
    Warten(false);
    KaestchenBauen();
    if (ergebnis == Suchergebnis::Gelistet)
        m_ok->setFocus();
    else if (ergebnis == Suchergebnis::Fehlgeschlagen)
        m_abbrechen->setFocus();
    else {
        m_endeErlaubt = true;
        QDialog::reject();
    }
}

void frm_QDXOeffnen::KaestchenBauen()
{
    // The old boxes are deleted and rebuilt. Each box is inserted at index i, so the search button
    // stays last.
    qDeleteAll(m_kaestchen);
    m_kaestchen.clear();
    // A negative count builds no boxes.
    for (qsizetype i = 0; i < Zustand().GeraeteText.size() && Zustand().GefundeneGeraete > 0; ++i) {
        auto* k = new QCheckBox(Zustand().GeraeteText[i], m_liste);
        k->setObjectName(QStringLiteral("chk_QDX%1").arg(i + 1));
        k->setChecked(true);
        m_listenLayout->insertWidget(int(i), k);
        m_kaestchen << k;
    }
    m_ok->setEnabled(Zustand().GefundeneGeraete > 0);
}

void frm_QDXOeffnen::OkGeklickt()
{
    // The dialog is hidden and repainting is flushed before any instrument window opens.
    hide();
    QCoreApplication::processEvents();
    QList<bool> gewaehlt;
    // The boxes follow the order of GeraeteAdresse, so each flag lines up with its address by
    // index.
    for (const QCheckBox* k : std::as_const(m_kaestchen))
        gewaehlt << k->isChecked();
    const bool schliessen = GewaehlteOeffnen(gewaehlt, Register(), m_oeffner);
    m_offen.reset();
    m_endeErlaubt = true;
    // With instruments using the port the dialog only hides and keeps its list.
    QDialog::done(schliessen ? QDialog::Rejected : QDialog::Accepted);
}

void frm_QDXOeffnen::AbbrechenGeklickt()
{
    // Cancel releases the port when no live window uses it.
    CheckSchnittstelle(Register());
    m_endeErlaubt = true;
    QDialog::reject();
}

void frm_QDXOeffnen::done(int ergebnis)
{
    // Escape, or the close box during a search, ends up here and is ignored until one of the
    // dialog's own handlers allows the end.
    if (!m_endeErlaubt)
        return;
    m_offen.reset();
    QDialog::done(ergebnis);
}

} // namespace kovra
