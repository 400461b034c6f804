#pragma once

#include "instrument/Loggerform.h"

namespace kovra {

// Clears the loggers that are checked, stopping recording ones first.
class frm_QDXLoggerLoeschen : public Loggerform {
    Q_OBJECT
public:
    explicit frm_QDXLoggerLoeschen(QWidget* parent = nullptr);

protected:
    void Ok() override;
};

} // namespace kovra
