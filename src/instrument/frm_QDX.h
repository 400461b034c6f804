#pragma once

#include "app/Kindfenster.h"
#include "app/MDIKind.h"
#include "instrument/QDXGeraet.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kovra {

class MDI;
class Menueleiste;

// The instrument window: one per instrument on the bus or per data file.
// It shows what its QDXGeraet reads and passes the user's clicks to it.
class frm_QDX : public QWidget, public QDXKindfenster, public MDIKind {
    Q_OBJECT

public:
    frm_QDX(MDI& mdi, int16_t slot, const QString& filename, QWidget* parent = nullptr);

    // Loads the window for its instrument or file; runs once after show.
    void Laden();

    int16_t MyIndex() const { return m_slot; }
    QString Filename;
    QString MyName() const { return windowTitle(); }
    QDXGeraet& Geraet() { return m_geraet; }
    const Menueleiste& Menues() const override { return *m_menues; }

    // What the main window asks of its children.
    bool IsLogger() const override { return m_geraet.IsLogger; }
    bool LoggerHasData() const override { return m_geraet.LoggerHasData(); }
    bool IsAktiv() const override { return m_geraet.IsAktiv; }
    bool LoggerMehrfach() const override { return m_geraet.LoggerMehrfach; }
    int32_t Info_Datensaetze() const override { return m_geraet.Info_Datensaetze; }
    int32_t Datensaetze() const override { return 0; }
    bool LeseEchtzeit() override { return m_geraet.LeseEchtzeit() != 0; }
    void CheckMenues() override;
    void Schliessen() override;

    void Aktiviert() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SeitenBauen();
    QWidget* GeraeteseiteBauen();
    void MenuesBauen();
    void TexteSetzen();
    void Anzeigen();
    void KalibrierseiteAnzeigen();

    MDI& m_mdi;
    int16_t m_slot;
    QDXGeraet m_geraet;
    Menueleiste* m_menues = nullptr;

    QLabel* m_typ = nullptr;                 // lbl_Typ
    QTabWidget* m_register = nullptr;        // Register
    QTableWidget* m_messungen = nullptr;     // grd_Messungen
    QPushButton* m_aktualisieren = nullptr;  // btn_Aktualisieren
    QGroupBox* m_echtzeit = nullptr;         // pic_Echtzeit
    QLabel* m_uhrzeit = nullptr;             // lbl_QDXZeit
    QPushButton* m_gleichsetzen = nullptr;   // btn_Gleichsetzen
    std::array<QLabel*, 2> m_zustand{};      // lbl_LoggerZustand(1..2)
    QLabel* m_cAufzeichnungen = nullptr;
    QLabel* m_aufzeichnungen = nullptr;
    QLabel* m_datensaetze = nullptr;
    QLabel* m_start = nullptr;
    QLabel* m_stopp = nullptr;
    QTableWidget* m_kalibrierung = nullptr;  // grd_KalData
    bool m_geschlossen = false;
};

} // namespace kovra
