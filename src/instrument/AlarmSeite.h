#pragma once

#include "instrument/Alarme.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kovra {

class QDXGeraet;

// The alarm tab: one panel per channel that offers alarms, each panel one
// 1800-twip step below the one before. Shows what Alarme read and passes the
// user's changes to it.
class AlarmSeite : public QWidget {
    Q_OBJECT
public:
    explicit AlarmSeite(const QDXGeraet& geraet, QWidget* parent = nullptr);

    // Reads all panels again; runs each time the tab is selected.
    void Aufbauen();

    Alarme& Logik() { return m_alarme; }

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    // The thirteen elements of one panel.
    struct Elemente {
        QWidget* rahmen = nullptr;
        QLabel* titel = nullptr;     // lbl_AlarmKanal
        QCheckBox* an = nullptr;     // chk_AlarmAn
        QLabel* maxLabel = nullptr;  // lbl_AlarmMax
        QLineEdit* max = nullptr;    // txb_MaxAlarm
        QLabel* einheit1 = nullptr;  // lbl_Unit1
        QLabel* minLabel = nullptr;  // lbl_AlarmMin
        QLineEdit* min = nullptr;    // txb_MinAlarm
        QLabel* einheit2 = nullptr;  // lbl_Unit2
        QLabel* verzLabel = nullptr; // lbl_AlarmDelay
        QLineEdit* verz = nullptr;   // txb_AlarmDelay
        QLabel* minute = nullptr;    // lbl_minute
        QLabel* hupeLabel = nullptr; // lbl_AlarmHupe
        QCheckBox* hupe = nullptr;   // chk_AlarmHupe
    };

    Elemente PanelErzeugen(int p);
    void PanelZeigen(int p);
    void FokusSetzen(int p);
    void GrenzenSchreiben(int p);
    void VerzoegerungSchreiben(int p);

    Alarme m_alarme;
    QWidget* m_flaeche = nullptr;
    std::vector<Elemente> m_panels; // panel p is element p - 1
    bool m_schreibt = false;
};

} // namespace kovra
