#pragma once

#include <QToolBar>

#include <cstdint>

class QAction;

namespace kovra {

// The diagram's own small toolbar. Its buttons do what the diagram window's
// menu items of the same texts do.
class Diagrammleiste : public QToolBar {
    Q_OBJECT
public:
    explicit Diagrammleiste(QWidget* parent = nullptr);
    void SetzeTexte(int16_t sprache);


    QAction* exportieren;
    QAction* zoomAlles;
    QAction* zoomZurueck;
    QAction* cursor;      // checkable
    QAction* interpolation;   // checkable: the cursor reads between samples
    QAction* legende;     // checkable
    QAction* symbole;     // checkable
    QAction* labelHinzufuegen;
    QAction* labelsLoeschen;
    QAction* kurvenHinzufuegen;
    QAction* einstellungen;
    QAction* statistik;   // checkable: the panel of statistics
};

} // namespace kovra
