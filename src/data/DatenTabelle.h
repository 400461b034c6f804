#pragma once

#include "data/Messdaten.h"

#include <QAbstractTableModel>
#include <QLocale>

#include <functional>

namespace kovra {

// The data set as a table: record number, date, time and one column a
// channel. Cells are formatted when the view asks for them, so only the rows
// on screen cost anything. The header holds the two fixed rows: the
// channel's caption and its unit in brackets.
class DatenTabelle : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatenTabelle(QObject* parent = nullptr);

    // Shows another data set (or the same one after it changed).
    void Setzen(const Messdaten* daten);
    // The data set grew by records at its end (a recording): the rows
    // from `vorher` + 1 on are new.
    void Angehaengt(int32_t vorher);
    const Messdaten* Daten() const { return m_daten; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The two header rows of a column: caption and unit cell.
    QString Kopfzeile0(int spalte) const;
    QString Kopfzeile1(int spalte) const;
    // The text of a cell as the table shows it (row = record, 1-based).
    QString Zelle(int32_t datensatz, int spalte) const;
    // What date and time cells are made of, for writers of many cells.
    const QLocale& Locale() const { return m_locale; }
    const QString& Datumsformat() const { return m_datumsformat; }
    const QString& Zeitformat() const { return m_zeitformat; }

private:
    const Messdaten* m_daten = nullptr;
    int32_t m_zeilen = 0; // rows the views know of
    QLocale m_locale = QLocale::system();
    QString m_datumsformat, m_zeitformat;
};

// The selected records for the clipboard: both header lines, then one line a
// record; cells end with TAB, lines are separated by CR. The L-Id channel is
// copied as its number. Lines are made as bytes by the export's writers
// when the decimal separator is one byte. `weiter` is asked every 100 records with the share
// done; false stops after that record.
QString ZwischenablageText(const DatenTabelle& tabelle, int32_t von, int32_t bis,
                           const std::function<bool(int prozent)>& weiter = {});

} // namespace kovra
