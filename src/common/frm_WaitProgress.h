#pragma once

#include "common/Benutzerdialoge.h"

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace kovra {

// The progress window of long operations, with an optional cancel button.
// It has no close box; the operation polls CancelPressed between its steps.
class frm_WaitProgress : public QDialog, public Fortschritt {
    Q_OBJECT
public:
    explicit frm_WaitProgress(QWidget* parent = nullptr);

    void SetzeTitel(const QString& titel) override;
    void SetzeWert(int prozent) override;
    void ZeigeAbbrechen(bool sichtbar) override;
    bool CancelPressed() override;

    // Centres the window on the screen.
    void FormZentrieren();

    void reject() override {}

private:
    void Auffrischen();

    QProgressBar* m_balken = nullptr;
    QPushButton* m_abbrechen = nullptr;
    bool m_cancelPressed = false;
};

} // namespace kovra
