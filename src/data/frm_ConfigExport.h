#pragma once

#include "data/Export.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QRadioButton;

namespace kovra {

// The export settings dialog, shown before every export. OK stores the
// settings; the export runs only when ExportBestaetigt() is true afterwards.
class frm_ConfigExport : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigExport(QWidget* parent = nullptr);

    bool ExportBestaetigt() const { return m_bestaetigt; }
    // The settings as the dialog holds them now.
    Exporteinstellungen Auswahl() const;

private:
    void OkGeklickt();

    std::array<QRadioButton*, 3> m_dp{};    // opt_DP(1..2); 0 unused
    std::array<QRadioButton*, 4> m_tz{};    // opt_TZ(0..3)
    QCheckBox* m_cr = nullptr;              // chk_ZE_CR
    QCheckBox* m_lf = nullptr;              // chk_ZE_LF
    QCheckBox* m_utf8 = nullptr;            // chk_UTF8
    std::array<QRadioButton*, 3> m_datum{}; // opt_Datum(0..2): Unix, text, number
    bool m_bestaetigt = false;
};

} // namespace kovra
