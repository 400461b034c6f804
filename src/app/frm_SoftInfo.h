#pragma once

#include <QDialog>

namespace kovra {

// The about box: program name and version, what it is for, and the bus
// library's version.
class frm_SoftInfo : public QDialog {
    Q_OBJECT
public:
    explicit frm_SoftInfo(QWidget* parent = nullptr);
};

} // namespace kovra
