#pragma once

#include "instrument/Loggerform.h"

class QComboBox;

namespace kovra {

// Reads the loggers that are checked; a multi-recording logger offers its
// recordings in a combo box beside its check box (cmb_Aufzeichnungen).
class frm_QDXLoggerLesen : public Loggerform {
    Q_OBJECT
public:
    explicit frm_QDXLoggerLesen(QWidget* parent = nullptr);

protected:
    void ZeilenLeeren() override;
    void ZeileBauen(int k, QDXKindfenster& fenster, QCheckBox* kaestchen) override;
    void Ok() override;

private:
    QList<QComboBox*> m_aufzeichnungen;
};

} // namespace kovra
