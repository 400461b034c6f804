#pragma once

#include "instrument/Loggerform.h"

namespace kovra {

// Stops the recording loggers that are checked.
class frm_QDXLoggerStoppen : public Loggerform {
    Q_OBJECT
public:
    explicit frm_QDXLoggerStoppen(QWidget* parent = nullptr);

protected:
    void Ok() override;
};

} // namespace kovra
