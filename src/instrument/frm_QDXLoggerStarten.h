#pragma once

#include "instrument/Loggerform.h"

#include <array>

class QLineEdit;
class QRadioButton;

namespace kovra {

// Starts a new recording (cyclic or manual) or deactivates the loggers that
// are checked (pic_Start: opt_Logger0..2, txb_Zykluszeit, chk_LoPo). A
// declined question shows the dialog again with the user's choices.
class frm_QDXLoggerStarten : public Loggerform {
    Q_OBJECT
public:
    explicit frm_QDXLoggerStarten(QWidget* parent = nullptr);

protected:
    void Gelistet() override;
    bool OkSofort() const override { return false; }
    void Ok() override;

private:
    void OptionGeklickt(int option);
    int Option() const;

    std::array<QRadioButton*, 3> m_optionen{};
    QLineEdit* m_zykluszeit = nullptr;
    QCheckBox* m_lowPower = nullptr;
    bool m_voreinstellen = false;
};

} // namespace kovra
