#pragma once

#include "data/DatenTabelle.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;

namespace kovra {

// The data tab of an instrument window: record count and first and last
// time, the table with its two header rows, caption editing over the
// header, and Ctrl+C.
class DatenSeite : public QWidget {
    Q_OBJECT
public:
    explicit DatenSeite(QWidget* parent = nullptr);

    // Shows the data set (nullptr or an empty one hides the table).
    void Anzeigen(Messdaten* daten);
    // The shown data set grew at its end: the new rows appear, and the table
    // follows them when it showed the last row.
    void Fortsetzen();
    // A warning above the table about the data set (empty: none).
    void SetzeHinweis(const QString& text);
    // Copies the selected records to the clipboard (nothing while a copy runs).
    void Kopieren();
    QTableView* Tabelle() const { return m_tabelle; }
    const DatenTabelle& Modell() const { return m_modell; }

signals:
    // A channel caption was edited (the data set changed).
    void beschriftungGeaendert();

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void Spaltenbreiten();
    void BeschriftungBearbeiten(int spalte);

    Messdaten* m_daten = nullptr;
    DatenTabelle m_modell;
    QTableView* m_tabelle = nullptr;
    QLabel* m_anzahl = nullptr;
    QLabel* m_erster = nullptr;
    QLabel* m_letzter = nullptr;
    QLabel* m_hinweis = nullptr;         // lbl_Hinweis
    QLineEdit* m_beschriftung = nullptr; // txb_MessartEdit
    bool m_kopiertGerade = false;
};

} // namespace kovra
