#pragma once

#include <QDialog>

namespace kovra {

// Asks for the language: one label and one button per language. It has no
// close box and ends only by a choice.
class frm_ConfigSprache : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigSprache(QWidget* parent = nullptr);

    void reject() override {}
};

} // namespace kovra
