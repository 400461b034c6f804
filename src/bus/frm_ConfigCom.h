#pragma once

#include "bus/Schnittstelle.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kovra {

// The interface dialog: choose the port of the bus and give it a name.
class frm_ConfigCom : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigCom(QWidget* parent = nullptr);

private:
    void AuswahlGeaendert(int index);
    void OkGeklickt();
    void Fuellen();

    Schnittstellenwahl m_wahl;
    QComboBox* m_ports = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_echo = nullptr;
    QPushButton* m_entfernen = nullptr;
};

} // namespace kovra
