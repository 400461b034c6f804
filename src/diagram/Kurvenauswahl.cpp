/*
 * A dialog to choose channels for a diagram. Laden fills it from the window register: one entry
 * per instrument window with records, its channels ticked except the L-Id, and the name field set.
 * OkGeklickt counts the ticked channels, finds each entry's window again by caption, opens the
 * diagram window at the first usable channel when none is given, and passes each channel to
 * SerieZeigen while a progress dialog advances. Oeffnen runs Laden, then the hook set by
 * SetzeAusfuehrung or exec; the hook is one static value shared by every dialog.
 * DiagrammNeuOeffnen and DiagrammIndex must be set before Oeffnen, as Laden reads them.
 */
#include "diagram/Kurvenauswahl.h"

#include "state/Fensterregister.h"
#include "common/Benutzerdialoge.h"
#include "common/Formularhilfen.h"
#include "diagram/Diagram.h"
#include "diagram/Kurvenliste.h"
#include "diagram/frm_Diagramm.h"
#include "instrument/frm_QDX.h"
#include "shell/Hauptfenster.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovra {
namespace {

// A function-local static holds one hook for the whole program; it is empty until SetzeAusfuehrung
// sets it.
frm_DiagrammOeffnen::Ausfuehrung& Ausfuehrungshaken()
{
    static frm_DiagrammOeffnen::Ausfuehrung haken;
    return haken;
}

// Instrument windows in use, in slot order, with the records a diagram needs.
frm_QDX* Instrumentfenster(int16_t slot)
{
    // A slot counts only while in use; the dynamic_cast gives null when the window registered
    // there is no frm_QDX.
    const Fensterregister& reg = Register();
    return reg.QDXInBenutzung(slot) ? dynamic_cast<frm_QDX*>(reg.QDXFenster[slot]) : nullptr;
}

// Entries name windows by caption; two alike resolve to the lower slot.
frm_QDX* FensterMitTitel(const QString& titel)
{
    // Slots run from 1 up to, not including, QDXAnzahlPlaetze(); slot 0 is never searched.
    for (int16_t slot = 1; slot < Register().QDXAnzahlPlaetze(); ++slot) {
        if (frm_QDX* fenster = Instrumentfenster(slot); fenster && fenster->windowTitle() == titel)
            return fenster;
    }
    return nullptr;
}

// The slot FreierDiagrammPlatz will hand out next.
int16_t NaechsterDiagrammPlatz()
{
    const Fensterregister& reg = Register();
    // Returns the first slot with a nonzero DiagrammFrei entry; with none free,
    // DiagrammAnzahlPlaetze(), one past the last slot searched.
    for (int16_t slot = 1; slot < reg.DiagrammAnzahlPlaetze(); ++slot) {
        if (reg.DiagrammFrei[std::size_t(slot)] != 0)
            return slot;
    }
    return reg.DiagrammAnzahlPlaetze();
}

void NachVorne(Hauptfenster& mdi, QWidget& fenster)
{
    // Only a window inside an MDI subwindow is activated; focus is set either way.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(fenster.parentWidget()))
        mdi.Arbeitsflaeche()->setActiveSubWindow(sub);
    fenster.setFocus();
}

} // namespace

frm_DiagrammOeffnen::frm_DiagrammOeffnen(Hauptfenster& mdi, QWidget* parent)
    : QDialog(parent, kDialogOhneSchliessfeld), m_mdi(mdi)
{
    setObjectName(QStringLiteral("frm_DiagrammOeffnen"));
    auto* layout = new QVBoxLayout(this);

    auto* namensbox = new QWidget(this);
    namensbox->setObjectName(QStringLiteral("pic_Name"));
    auto* nLayout = new QHBoxLayout(namensbox);
    nLayout->setContentsMargins(0, 0, 0, 0);
    auto* beschriftung = new QLabel(LadeText(934), namensbox);
    beschriftung->setObjectName(QStringLiteral("lbl_Name"));
    m_name = new QLineEdit(namensbox);
    m_name->setObjectName(QStringLiteral("txb_Name"));
    nLayout->addWidget(beschriftung);
    nLayout->addWidget(m_name, 1);
    layout->addWidget(namensbox);

    m_kurven = new Kurven(this);
    layout->addWidget(m_kurven);

    m_ok = new QPushButton(LadeText(200), this);
    m_ok->setObjectName(QStringLiteral("btn_Ok"));
    m_ok->setDefault(true);
    m_abbrechen = new QPushButton(LadeText(201), this);
    m_abbrechen->setObjectName(QStringLiteral("btn_Cancel"));
    layout->addWidget(m_ok, 0, Qt::AlignRight);
    layout->addWidget(m_abbrechen, 0, Qt::AlignRight);
    connect(m_ok, &QPushButton::clicked, this, &frm_DiagrammOeffnen::OkGeklickt);
    connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

void frm_DiagrammOeffnen::SetzeAusfuehrung(Ausfuehrung ausfuehrung)
{
    // Replaces the hook for every later dialog; an empty function brings back exec().
    Ausfuehrungshaken() = std::move(ausfuehrung);
}

void frm_DiagrammOeffnen::Laden()
{
    m_kurven->Init(Zustand().SprachBasis, LadeText(902), LadeText(915));
    // Text 11 titles a new diagram, text 12 adding to an existing one.
    setWindowTitle(LadeText(DiagrammIndex == 0 ? 11 : 12));
    // The name is read in OkGeklickt only when a new diagram window is opened.
    m_name->setEnabled(DiagrammNeuOeffnen);
    if (DiagrammNeuOeffnen) {
        // E.g. with slot 3 next free the name is text 10 followed by " 3".
        m_name->setText(LadeText(10) + QLatin1Char(' ') + QString::number(NaechsterDiagrammPlatz()));
    } else if (const frm_Diagramm* ziel = Diagrammfenster(DiagrammIndex)) {
        // The window's caption, not the diagram's name.
        m_name->setText(ziel->windowTitle());
    }

    // Windows without records get no entry, so entry numbers do not match slot numbers; OkGeklickt
    // finds the windows by caption.
    for (int16_t slot = 1; slot < Register().QDXAnzahlPlaetze(); ++slot) {
        const frm_QDX* fenster = Instrumentfenster(slot);
        if (!fenster || fenster->Daten().Datensaetze() <= 0)
            continue;
        const Messdaten& daten = fenster->Daten();
        QStringList captions;
        for (int k = 0; k < daten.DatenKanalzahl(); ++k)
            captions << daten.DatenMessart.value(k) + QStringLiteral(" [") + daten.DatenEinheit.value(k)
                            + QLatin1Char(']');
        // AddItem takes the count by reference and raises it to at least 1.
        int32_t anzahl = daten.DatenKanalzahl();
        m_kurven->AddItem(fenster->windowTitle(), anzahl, captions);
        // The L-Id numbers places; it is no measurement to draw unasked.
        for (int k = 1; k <= daten.DatenKanalzahl(); ++k)
            if (daten.IstLIdKanal(k))
                m_kurven->SetItem(m_kurven->Loggercount(), k, false);
    }
    setFixedSize(sizeHint());
    Zentrieren(*this);
}

void frm_DiagrammOeffnen::Oeffnen()
{
    Laden();
    if (Ausfuehrungshaken())
        Ausfuehrungshaken()(*this);
    else
        exec();
}

void frm_DiagrammOeffnen::OkGeklickt()
{
    Sanduhrzeit sanduhr;
    hide();
    // The ticked channels are counted first to scale the progress bar.
    int gewaehlt = 0;
    for (int n = 1; n <= m_kurven->Loggercount(); ++n) {
        for (int k = 1; k <= m_kurven->Kurvencount(n); ++k)
            gewaehlt += m_kurven->Item(n, k) ? 1 : 0;
    }
    if (gewaehlt > 0) {
        // Progress goes from 10 to 98: with 3 channels, 10 + 88 * 1 / 3 = 39 after the first, 98
        // after the third.
        std::unique_ptr<Fortschritt> fortschritt = Dialoge().ZeigeFortschritt(LadeText(35));
        fortschritt->SetzeWert(10);
        QPointer<frm_Diagramm> ziel;
        bool batchGesetzt = false;
        int hinzu = 0;
        for (int n = 1; n <= m_kurven->Loggercount(); ++n) {
            for (int k = 1; k <= m_kurven->Kurvencount(n); ++k) {
                if (!m_kurven->Item(n, k))
                    continue;
                frm_QDX* quelle = FensterMitTitel(m_kurven->LoggerName(n));
                // Entries whose window has gone or lost its records are skipped, so progress may
                // stop short of 98.
                if (!quelle || quelle->Daten().Datensaetze() <= 0)
                    continue;
                // The diagram comes into being with the first channel found, and only then.
                if (DiagrammIndex == 0)
                    DiagrammIndex = m_mdi.DiagrammFensterOeffnen(m_name->text());
                // DiagrammIndex changes from 0 at most once, so every channel goes to the same
                // diagram.
                ziel = Diagrammfenster(DiagrammIndex);
                // Without a diagram window the dialog ends rejected.
                if (!ziel)
                    return reject();
                fortschritt->SetzeTitel(LadeText(738) + QStringLiteral(": ") + ziel->windowTitle());
                NachVorne(m_mdi, *ziel);
                // Batch mode is switched on only when it was off, and remembered, so a diagram
                // already in batch mode is left in it.
                if (!ziel->Diagramm().BatchMode()) {
                    ziel->Diagramm().SetBatchMode(true);
                    batchGesetzt = true;
                }
                SerieZeigen(DiagrammIndex, *quelle, int16_t(k));
                ++hinzu;
                fortschritt->SetzeWert(10 + 88 * hinzu / gewaehlt);
            }
        }
        if (batchGesetzt && ziel)
            ziel->Diagramm().SetBatchMode(false);
    }
    // The dialog is accepted even when no channel was ticked or added.
    accept();
}

void SerienauswahlOeffnen(Hauptfenster& mdi, bool neu, int16_t diagrammIndex, QWidget* eltern)
{
    // The dialog lives on the stack; Oeffnen returns once exec or the hook has finished.
    frm_DiagrammOeffnen dialog(mdi, eltern);
    dialog.DiagrammNeuOeffnen = neu;
    // A new diagram starts at index 0, so OkGeklickt opens a window for it.
    dialog.DiagrammIndex = neu ? 0 : diagrammIndex;
    dialog.Oeffnen();
}

} // namespace kovra
