#pragma once

#include "print/Druckbericht.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPushButton;
class QRadioButton;

namespace kovra {

// The print dialog: printer, margins, options, orientation, pictures and,
// for tables, the range of records. OK checks the input, prints and stores
// the choices.
class frm_Print : public QDialog {
    Q_OBJECT
public:
    // Report 1 prints the table of `daten`; report 2 the diagram that
    // `diagramm` describes.
    frm_Print(int16_t report, const Druckquelle& quelle, const Messdaten* daten, QWidget* parent = nullptr);

    int16_t Report() const { return m_report; }
    int32_t TabellenStartIndex() const { return m_start; }
    int32_t TabellenStopIndex() const { return m_stop; }

    Diagrammdruck diagramm;

    // The entry of the printer list that writes a PDF file.
    static QString PdfDrucker();

private:
    void AlleDaten();
    void BildWaehlen(bool kopf);
    void OkGeklickt();
    // Writes the printed PDF as the chosen file; a failure is reported.
    void PdfAblegen(const QString& gedruckt, const QString& ziel);
    void Schreibfehlermeldung(const QString& datei, const QString& grund);
    Druckoptionen Optionen() const;
    void EinstellungenSchreiben() const;

    int16_t m_report;
    Druckquelle m_quelle;
    const Messdaten* m_daten;
    int32_t m_start = 0, m_stop = -1;

    QComboBox* m_drucker = nullptr;               // cmb_Printer
    std::array<QLineEdit*, 4> m_rand{};           // txb_top, txb_bottom, txb_left, txb_right
    QCheckBox* m_druckdatum = nullptr;            // chk_Printdate
    QCheckBox* m_bemerkung = nullptr;             // chk_Remark
    QCheckBox* m_info = nullptr;                  // chk_Info
    QCheckBox* m_pfad = nullptr;                  // chk_Path
    std::array<QRadioButton*, 3> m_ausrichtung{}; // opt_Orientation(1..2)
    QGroupBox* m_bereich = nullptr;               // frm_TabellenBereich
    std::array<QLineEdit*, 4> m_bereichsfelder{}; // start date, start time, stop date, stop time
    QCheckBox* m_kopfbild = nullptr;
    QLineEdit* m_kopfbildDatei = nullptr;
    QCheckBox* m_fussbild = nullptr;
    QLineEdit* m_fussbildDatei = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace kovra
