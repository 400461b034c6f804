#pragma once

#include "bus/Instrumentsuche.h"
#include "state/Programmzustand.h"

#include <QDialog>
#include <QList>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kovra {

// The instrument search: lists the instruments on the bus with a check box
// each and opens a window for every checked one. It keeps its list between
// openings; "New Search" searches again.
class frm_QDXOeffnen : public QDialog {
    Q_OBJECT
public:
    frm_QDXOeffnen(Instrumentoeffner oeffner, QWidget* parent = nullptr);

    // Shows the dialog modally; searches first when nothing is listed.
    void Oeffnen();

protected:
    void showEvent(QShowEvent* event) override;
    // Only the dialog's own buttons end it; Escape and the close box act as Cancel.
    void done(int ergebnis) override;

private:
    void Suchen();
    void KaestchenBauen();
    void OkGeklickt();
    void AbbrechenGeklickt();
    void Warten(bool an);

    Instrumentoeffner m_oeffner;
    QWidget* m_liste = nullptr; // pic_QDXs
    QVBoxLayout* m_listenLayout = nullptr;
    QList<QCheckBox*> m_kaestchen; // chk_QDX
    QPushButton* m_suchen = nullptr;
    QWidget* m_warten = nullptr; // pic_Wait
    QLabel* m_warteText = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abbrechen = nullptr;
    bool m_ersteAktivierung = false;
    bool m_endeErlaubt = false;
    std::optional<Merker> m_offen; // SuchDialogOffen while the dialog is open
};

} // namespace kovra
