#pragma once

#include "settings/Einstellungen.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kovra {

// The MQTT broker settings (Configuration menu): where measurements go,
// how to log in, what is published. The password goes to the secret store,
// never into the settings file; "Test connection" says in words what went
// wrong. The decisions are in publish/Brokerkonfiguration.
class frm_ConfigBroker : public QDialog {
    Q_OBJECT
public:
    explicit frm_ConfigBroker(QWidget* parent = nullptr);

    // The settings as the dialog holds them now.
    Einstellungen::Brokereinstellungen Auswahl() const;
    // The result line of the last connection test.
    QString Testergebnis() const;
    // A connection test is under way (it runs beside the window).
    bool TestLaeuft() const;

private:
    void OkGeklickt();
    void Testen();
    void TlsUmschalten();
    void DateiWaehlen(QLineEdit* feld, int titel);

    QCheckBox* m_aktiv = nullptr;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QCheckBox* m_tls = nullptr;
    QLineEdit* m_ca = nullptr;
    QLineEdit* m_zertifikat = nullptr;
    QLineEdit* m_schluessel = nullptr;
    QList<QWidget*> m_tlsFelder;
    QLineEdit* m_benutzer = nullptr;
    QLineEdit* m_passwort = nullptr;
    QLineEdit* m_praefix = nullptr;
    QLineEdit* m_station = nullptr;
    QCheckBox* m_auslesungen = nullptr;
    QCheckBox* m_live = nullptr;
    QLineEdit* m_instrumente = nullptr;
    QLabel* m_ergebnis = nullptr;
    QPushButton* m_testen = nullptr;
};

} // namespace kovra
