#pragma once

#include "instrument/Kalibrierung.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kovra {

class QDXGeraet;

// The calibration tab: the history grid, the calibration interval and the
// buttons that load, write and save them. Shows what Kalibrierung holds.
class KalibrierSeite : public QWidget {
    Q_OBJECT
public:
    explicit KalibrierSeite(const QDXGeraet& geraet, QWidget* parent = nullptr);

    // grd_KalData; the window sets its headings from the instrument's type.
    QTableWidget* Tabelle() const { return m_tabelle; }
    Kalibrierung& Logik() { return m_kalibrierung; }

private:
    void Anzeigen();

    Kalibrierung m_kalibrierung;
    QTableWidget* m_tabelle = nullptr;
    QPushButton* m_laden = nullptr;
    QPushButton* m_speichernDatei = nullptr;
    QLabel* m_intervallLabel = nullptr;
    QLineEdit* m_intervall = nullptr;
    QLabel* m_tage = nullptr;
    QPushButton* m_intervallSpeichern = nullptr;
};

} // namespace kovra
