#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kovra {

// The panel under the chart with the statistics of every series over the
// time range shown: one row a series, copied as tab-separated text.
class Statistikfeld : public QWidget {
    Q_OBJECT
public:
    explicit Statistikfeld(QWidget* parent = nullptr);
    void SetzeTexte(int16_t sprache);

    struct Zeile {
        QString serie;
        QString anzahl, min, max, mittel, standardabweichung;
    };
    // The time range as text and one row a series.
    void Zeigen(const QString& bereich, const std::vector<Zeile>& zeilen);
    // Heading, range and rows, tab-separated, one line each.
    QString AlsText() const;

private:
    QLabel* m_bereich = nullptr;
    QTableWidget* m_tabelle = nullptr;
    QPushButton* m_kopieren = nullptr;
};

} // namespace kovra
