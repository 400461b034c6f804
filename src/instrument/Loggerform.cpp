/*
 * Shared base of the logger dialogs: builds one check box per listed instrument, runs the dialog
 * in its own event loop, and routes Escape, the close box and Cancel into one cancel path. Oeffnen
 * calls Laden, which opens the port and lists the instruments through the Loggerdialoge functions;
 * subclasses add row controls through ZeileBauen and Gelistet and implement Ok. Every form sits in
 * a static list while it exists, so AlleAbbrechen can reach all of them. Beenden marks the form
 * ended, drops the LoggerDialogOffen marker and quits the loop.
 */
#include "instrument/Loggerform.h"

#include "state/Fensterregister.h"
#include "common/Benutzerdialoge.h"
#include "common/Formularhilfen.h"
#include "common/Hilfsfunktionen.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovra {

Loggerform::Loggerform(Loggerdialog art, QWidget* parent) : QDialog(parent), m_art(art)
{
    setWindowTitle(LoggerdialogTitel(art));
    setWindowModality(Qt::ApplicationModal);
    // All spacing is 100 twips converted at the dialog's vertical DPI.
    const int abstand = qRound(TwipsZuPixel(100, logicalDpiY()));

    auto* haupt = new QHBoxLayout(this);
    // With SetFixedSize the dialog takes the size of its content as rows are added.
    haupt->setSizeConstraint(QLayout::SetFixedSize);
    haupt->setSpacing(abstand);
    m_links = new QVBoxLayout;
    m_links->setSpacing(abstand);
    haupt->addLayout(m_links);

    m_loggers = new QWidget(this);
    m_loggers->setObjectName(QStringLiteral("pic_Loggers"));
    m_zeilen = new QGridLayout(m_loggers);
    m_zeilen->setContentsMargins(0, 0, 0, 0);
    m_zeilen->setVerticalSpacing(abstand);
    m_links->addWidget(m_loggers);
    m_links->addStretch();

    m_ok = new QPushButton(LadeText(200), this);
    m_ok->setObjectName(QStringLiteral("btn_Ok"));
    m_ok->setDefault(true);
    // OK stays disabled until Laden lists at least one instrument.
    m_ok->setEnabled(false);
    m_abbrechen = new QPushButton(LadeText(201), this);
    m_abbrechen->setObjectName(QStringLiteral("btn_Cancel"));
    auto* knoepfe = new QVBoxLayout;
    knoepfe->setSpacing(abstand);
    knoepfe->addStretch();
    knoepfe->addWidget(m_ok);
    knoepfe->addWidget(m_abbrechen);
    haupt->addLayout(knoepfe);

    connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(m_abbrechen, &QPushButton::clicked, this, &Loggerform::Abbrechen);
    // Removed again in the destructor.
    Offene() << this;
}

QList<Loggerform*>& Loggerform::Offene()
{
    static QList<Loggerform*> offene;
    return offene;
}

void Loggerform::AlleAbbrechen()
{
    // Walks a copy, so changes to the list while cancelling do not disturb the loop.
    for (Loggerform* form : QList<Loggerform*>(Offene())) {
        if (!form->m_beendet)
            form->Abbrechen();
    }
}

Loggerform::~Loggerform()
{
    Offene().removeAll(this);
}

void Loggerform::Laden()
{
    Sanduhrzeit sanduhr;
    // Everything from an earlier load is dropped first, so Laden can run again on the same form.
    m_ok->setEnabled(false);
    ZeilenLeeren();
    qDeleteAll(m_kaestchen);
    m_kaestchen.clear();
    m_liste = {};
    m_beendet = false;
    // The marker is held until Beenden resets it.
    if (m_art != Loggerdialog::Starten)
        m_offen.emplace(Zustand().LoggerDialogOffen);
    // When the port cannot be opened, the form keeps no boxes and OK stays disabled.
    if (!LoggerdialogLaden(m_art))
        return;

    m_liste = LoggerListe(m_art, Register());
    for (int k = 0; k < m_liste.Anzahl(); ++k) {
        auto* kaestchen = new QCheckBox(m_liste.titel[k], m_loggers);
        kaestchen->setObjectName(QStringLiteral("chk_QDX%1").arg(k + 1));
        kaestchen->setChecked(true);
        m_zeilen->addWidget(kaestchen, k, 0);
        m_kaestchen << kaestchen;
        if (QDXKindfenster* fenster = Register().QDXFenster[m_liste.fenster[k]])
            ZeileBauen(k, *fenster, kaestchen);
    }
    Gelistet();
    m_ok->setEnabled(m_liste.Anzahl() > 0);
}

void Loggerform::ZeileBauen(int, QDXKindfenster&, QCheckBox*)
{
}

void Loggerform::Oeffnen()
{
    Laden();
    // The immediate OK applies only when something is listed. A form that has already ended is not
    // shown.
    if (m_ok->isEnabled() && OkSofort()) {
        Ok();
        return;
    }
    if (m_beendet)
        return;
    Zentrieren(*this);
    show();
    // Our own loop rather than exec(): OK hides the dialog and may show it
    // again, which would end exec()'s loop.
    QEventLoop schleife;
    m_schleife = &schleife;
    schleife.exec();
    m_schleife = nullptr;
}

std::vector<bool> Loggerform::Gewaehlt() const
{
    std::vector<bool> gewaehlt;
    for (const QCheckBox* k : m_kaestchen)
        gewaehlt.push_back(k->isChecked());
    return gewaehlt;
}

void Loggerform::Verbergen()
{
    hide();
    // Processing events lets the hide take effect before OK's message boxes appear.
    QCoreApplication::processEvents();
}

void Loggerform::Beenden()
{
    m_beendet = true;
    m_offen.reset();
    hide();
    // After an immediate OK no loop is running, so there is nothing to quit.
    if (m_schleife)
        m_schleife->quit();
}

void Loggerform::Abbrechen()
{
    LoggerdialogAbbrechen(m_art);
    Beenden();
}

void Loggerform::done(int)
{
    // Escape is Cancel, as in every desktop dialog; OK ends only through its
    // own work, never through done().
    if (!m_beendet && isVisible())
        Abbrechen();
}

void Loggerform::closeEvent(QCloseEvent* event)
{
    // The close box is Cancel too; while OK works the dialog is hidden.
    if (!m_beendet && isVisible())
        Abbrechen();
    event->accept();
}

} // namespace kovra
