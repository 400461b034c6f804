#pragma once

#include <QToolBar>

#include <cstdint>

class QAction;
class QComboBox;

namespace kovra {

// The diagram's own small toolbar. Its buttons do what the diagram window's
// menu items of the same texts do.
class Diagrammleiste : public QToolBar {
    Q_OBJECT
public:
    explicit Diagrammleiste(QWidget* parent = nullptr);
    void SetzeTexte(int16_t sprache);
    // Shows the span the chart follows (0: all data) without raising mitlaufGewaehlt.
    void SetzeMitlauf(double sekunden);

    QAction* exportieren;
    QAction* zoomAlles;
    QAction* zoomZurueck;
    QAction* cursor;        // checkable
    QAction* interpolation; // checkable: the cursor reads between samples
    QAction* legende;       // checkable
    QAction* symbole;       // checkable
    QAction* labelHinzufuegen;
    QAction* labelsLoeschen;
    QAction* kurvenHinzufuegen;
    QAction* einstellungen;
    QAction* statistik; // checkable: the panel of statistics
    QComboBox* mitlauf; // cmb_Mitlauf: all data, or the newest minutes or hours

    // The spans the chart can follow, in seconds; 0 is all data.
    static constexpr int kMitlaufSpannen[] = {0, 60, 600, 3600, 8 * 3600, 86400};

signals:
    void mitlaufGewaehlt(double sekunden);
};

} // namespace kovra
