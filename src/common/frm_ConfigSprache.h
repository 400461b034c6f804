#pragma once

#include <QDialog>

namespace kovra {

// Asks for the language: one label and one button per language, and Cancel,
// which stores nothing.
class frm_ConfigSprache : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigSprache(QWidget* parent = nullptr);
};

} // namespace kovra
