#pragma once

#include "state/Kindfenster.h"
#include "shell/MDIKind.h"
#include "data/Messdaten.h"
#include "instrument/Liveauffrischung.h"
#include "instrument/Liveaufzeichnung.h"
#include "instrument/Loggerauslesung.h"
#include "instrument/QDXGeraet.h"

#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QToolBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;

namespace kovra {

class Hauptfenster;
class Menueleiste;

// The instrument window: one per instrument on the bus or per data file.
// It shows what its QDXGeraet reads and passes the user's clicks to it.
class frm_QDX : public QWidget, public QDXKindfenster, public MDIKind {
    Q_OBJECT

public:
    frm_QDX(Hauptfenster& mdi, int16_t slot, const QString& filename, QWidget* parent = nullptr);

    // Loads the window for its instrument or file; runs once after show.
    void Laden();

    int16_t MyIndex() const { return m_slot; }
    QString Filename;
    QString MyName() const { return windowTitle(); }
    QDXGeraet& Geraet() { return m_geraet; }
    const Menueleiste& Menues() const override { return *m_menues; }
    // The size that shows the device page whole; the work area may allow less.
    QSize sizeHint() const override;

    // The data set and what other windows read of it.
    const Messdaten& Daten() const { return m_daten; }
    bool DatenVorhanden() const { return m_datenVorhanden; }
    QString DatenKommentar() const;
    Loggerauslesung& Auslesung() { return m_auslesung; }
    // The live recording of this window's instrument and the refresh of its
    // live values.
    Liveaufzeichnung& Aufzeichnung() { return m_live; }
    Liveauffrischung& Auffrischung() { return m_auffrischung; }

    // The live recording's commands (instrument menu and the window's toolbar).
    void LiveStarten();
    void LivePausieren();
    void LiveStoppen();

    QString Titel() const override { return windowTitle(); }
    int16_t Basisadresse() const override { return m_geraet.Basisadresse; }
    bool LoggerZyklisch() const override { return m_geraet.LoggerZyklisch; }
    int32_t LoggerZykluszeit() const override { return m_geraet.LoggerZykluszeit; }
    bool LoggerDeaktiviert() const override { return m_geraet.LoggerDeaktiviert(); }
    int32_t LoggerMehrfachAufzeichnungen() const override { return m_geraet.LoggerMehrfachAufzeichnungen; }
    int32_t LeseLoggerzustand() override { return m_geraet.LeseLoggerzustand(); }
    void LoggerStop() override { m_geraet.LoggerStop(); }
    void LoggerClear() override { m_geraet.LoggerClear(); }
    void LoggerDeactivate() override { m_geraet.LoggerDeactivate(); }
    QString LoggerMehrfachAufzeichnungsElement(int16_t i) override
    {
        return m_auslesung.LoggerMehrfachAufzeichnungsElement(i);
    }
    // Reads recording `nr` of the logger (-1: the latest) into the data set.
    void LeseLoggerspeicher(int16_t nr) override;
    int16_t DateiSpeichernUnter() override;
    QString Speicherfrage() const override;

    // .bmd files: read into this (new, file) window; write the data set.
    bool DateiLesen(const QString& datei);
    int16_t DateiSpeichern(const QString& datei);
    bool UngesicherteDatenAnbieten(bool* gespeichert = nullptr) override;
    // Save: to the window's file, or under a new name when it has none.
    void mnu_DSpeichern_Click();
    void mnu_DExport_Click();
    // The export after the settings dialog's OK: asks for the file and writes it.
    void Exportieren();
    void mnu_DDrucken_Click();

    // The selected tab of the window's tab control.
    int AktiverReiter() const;
    void ReiterWaehlen(int reiter);

    // Tells the diagrams that the data set changed (after a read-out).
    void DiagrammeAktualisieren() { emit datenErneuert(); }

    // What the main window asks of its children.
    bool IsLogger() const override { return m_geraet.IsLogger; }
    bool LoggerHasData() const override { return m_geraet.LoggerHasData(); }
    bool IsAktiv() const override { return m_geraet.IsAktiv; }
    bool LoggerMehrfach() const override { return m_geraet.LoggerMehrfach; }
    int32_t Info_Datensaetze() const override { return m_geraet.Info_Datensaetze; }
    int32_t Datensaetze() const override { return m_daten.Datensaetze(); }
    bool LiestLogger() const override { return m_auslesung.LeseAktiv; }
    bool LeseEchtzeit() override;
    void CheckMenues() override;
    void Schliessen() override;

    void Aktiviert() override;

signals:
    // The data set was replaced; diagrams showing it take the new values.
    void datenErneuert();
    // The window closes: its series leave every diagram.
    void schliesst();
    // A live recording appended records from `ab` (1-based) on; diagrams
    // showing the data set take them without redrawing the rest.
    void datensaetzeAngehaengt(int32_t ab);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void SeitenBauen();
    QWidget* GeraeteseiteBauen();
    void MenuesBauen();
    void TexteSetzen();
    void Anzeigen();
    void KalibrierseiteAnzeigen();
    void DatenAnzeigen();
    void DatenGeaendert();
    void AufzeichnungslisteAnzeigen();
    void AufzeichnungGewaehlt(int zeile);
    QWidget* LiveseiteBauen(QWidget* eltern);
    void LiveAnzeigen();
    void DatensatzAngehaengt(int32_t datensatz);
    // The instrument is gone: the window keeps its data without it.
    void InstrumentTrennen();

    Hauptfenster& m_mdi;
    int16_t m_slot;
    QDXGeraet m_geraet;
    Messdaten m_daten;
    Loggerauslesung m_auslesung{m_geraet, m_daten};
    Liveaufzeichnung m_live{m_geraet, m_daten};
    Liveauffrischung m_auffrischung{m_geraet, m_live};
    int m_liveNummer = 0; // recordings of this window, for their recovery file names
    bool m_datenVorhanden = false;

    Menueleiste* m_menues = nullptr;

    QLabel* m_typ = nullptr;          // lbl_Typ
    QTabWidget* m_register = nullptr; // Register
    QScrollArea* m_geraeteseite = nullptr;
    QTableWidget* m_messungen = nullptr;    // grd_Messungen
    QPushButton* m_aktualisieren = nullptr; // btn_Aktualisieren
    QComboBox* m_auffrischen = nullptr;     // cmb_Auffrischen
    QLabel* m_ablesezeit = nullptr;         // lbl_Ablesezeit
    QGroupBox* m_liveRahmen = nullptr;      // pic_Live
    QSpinBox* m_liveIntervall = nullptr;    // txb_LiveIntervall
    QLabel* m_liveZustand = nullptr;        // lbl_LiveZustand
    QToolBar* m_liveLeiste = nullptr;       // tlb_Live
    QGroupBox* m_echtzeit = nullptr;        // pic_Echtzeit
    QLabel* m_uhrzeit = nullptr;            // lbl_QDXZeit
    QPushButton* m_gleichsetzen = nullptr;  // btn_Gleichsetzen
    std::array<QLabel*, 2> m_zustand{};     // lbl_LoggerZustand(1..2)
    QLabel* m_cAufzeichnungen = nullptr;
    QLabel* m_aufzeichnungen = nullptr;
    QLabel* m_datensaetze = nullptr;
    QLabel* m_start = nullptr;
    QLabel* m_stopp = nullptr;
    QTableWidget* m_kalibrierung = nullptr;       // grd_KalData
    QTableWidget* m_aufzeichnungsliste = nullptr; // grd_Aufzeichnungen
    class DatenSeite* m_datenSeite = nullptr;
    class KommentarSeite* m_kommentarSeite = nullptr;
    class AlarmSeite* m_alarmSeite = nullptr;
    bool m_geschlossen = false;
    bool m_verloren = false; // the poll found the instrument gone and closes the window
};

} // namespace kovra
