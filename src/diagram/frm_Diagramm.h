#pragma once

#include "state/Kindfenster.h"
#include "shell/MDIKind.h"

#include <QWidget>

#include <cstdint>
#include <span>
#include <vector>

namespace kovra {

class Diagram;
class frm_QDX;
class Hauptfenster;
class Menueleiste;
class Messdaten;

// A diagram window: one chart and the menus around it. Its caption is
// "Diagram" and its slot, fixed for its life; the chart's title is the name
// the user gives the diagram.
class frm_Diagramm : public QWidget, public DiagrammKindfenster, public MDIKind {
    Q_OBJECT

public:
    frm_Diagramm(Hauptfenster& mdi, int16_t slot, const QString& name, QWidget* parent = nullptr);

    int16_t MyIndex() const { return m_slot; }
    Diagram& Diagramm() const { return *m_diagramm; }

    // What printing and the view files read of a diagram.
    QString MyName() const;
    int NumGroups() const;
    int NumSeries(int gruppe) const;
    int QuellFormArt(int gruppe, int serie) const;
    int QuellModul(int gruppe, int serie) const;
    int QuellKanal(int gruppe, int serie) const;
    bool Zoomed(int gruppe) const;
    double Tmin() const;
    double Tmax() const;
    double Ymin(int gruppe) const;
    double Ymax(int gruppe) const;
    QString DatenKommentar() const { return {}; }
    int32_t P_Datensaetze() const { return 1; }
    bool Zoom(int gruppe, double tmin, double tmax, double ymin, double ymax);

    // Menu commands that switch the chart's cursor, legend and toolbar.
    void mnu_DCursor_Click();
    void mnu_DLegende_Click();
    void WerkzeugleisteZeigen(bool sichtbar);

    // The main toolbar's print and save buttons; save has nothing to do here.
    void mnu_DDrucken_Click();
    void mnu_DSpeichern_Click() {}

    const Menueleiste& Menues() const override { return *m_menues; }
    void Aktiviert() override;
    void CheckMenues() override;
    void Schliessen() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MenuesBauen();
    void Haken(const char* menue, bool an);
    void KurvenHinzufuegen();

    Hauptfenster& m_mdi;
    int16_t m_slot;
    Diagram* m_diagramm = nullptr; // Diagram1
    Menueleiste* m_menues = nullptr;
    bool m_geschlossen = false;
};

// The diagram window of a slot in use, else nullptr.
frm_Diagramm* Diagrammfenster(int16_t slot);

// Adds channel `kanal` (1-based) of an instrument window's data set to the
// diagram as a series of source kind 0 and shows all of the diagram.
void SerieZeigen(frm_Diagramm& fenster, const QString& quelle, int16_t modul, int kanal, const Messdaten& daten);

// Draws channel `kanal` of an instrument window's data set in the diagram of
// slot `diagramm`, when that diagram is open.
void SerieZeigen(int16_t diagramm, frm_QDX& quelle, int16_t kanal);

// Hands a fresh data set to every open diagram: series of channels
// 1..kanalzahl of that instrument window take the new values.
void SerienAktualisieren(int16_t modul, int kanalzahl, const Messdaten& daten);

// Records `ab` (1-based) to the last of a growing data set reach the
// diagrams that show its channels, without building them anew.
void SerienFortsetzen(int16_t modul, const Messdaten& daten, int32_t ab);

// Takes the series of an instrument window out of every diagram; a diagram
// left without series closes.
void SerienEntfernen(int16_t modul);

} // namespace kovra
