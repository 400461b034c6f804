#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class QLineEdit;
class QPushButton;

namespace kovra {

class Kurven;
class Hauptfenster;

// The series dialog: lists the channels of every instrument window holding
// records and, on OK, draws the ticked ones in a new diagram or adds them to
// an existing one.
class frm_DiagrammOeffnen : public QDialog {
    Q_OBJECT

public:
    explicit frm_DiagrammOeffnen(Hauptfenster& mdi, QWidget* parent = nullptr);

    // Set before Oeffnen: a new diagram (index 0), or the slot to add to.
    bool DiagrammNeuOeffnen = true;
    int16_t DiagrammIndex = 0;

    // Fills the dialog, then runs it modal.
    void Oeffnen();

    Kurven& Kurven1() const { return *m_kurven; }
    QLineEdit& Name() const { return *m_name; } // txb_Name
    void OkGeklickt();

    // How the dialog is run once filled; tests answer it here instead of
    // waiting. Empty: exec().
    using Ausfuehrung = std::function<void(frm_DiagrammOeffnen&)>;
    static void SetzeAusfuehrung(Ausfuehrung ausfuehrung);

private:
    void Laden();

    Hauptfenster& m_mdi;
    Kurven* m_kurven = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abbrechen = nullptr;
};

// The new-diagram and add-series commands.
void SerienauswahlOeffnen(Hauptfenster& mdi, bool neu, int16_t diagrammIndex, QWidget* eltern);

} // namespace kovra
