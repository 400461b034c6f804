#pragma once

#include "app/Hauptfensterlogik.h"
#include "shell/Hauptfenster.h"

#include <QHash>
#include <QMainWindow>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;

namespace kovra {

class Menueleiste;

// The main window: frame of every instrument and diagram window, with the
// toolbar, the status bar, the menu bar shown while no child is active, the
// 800 ms instrument poll and the closing sequence.
class MDI : public Hauptfenster, private Werkzeugschalter {
    Q_OBJECT

public:
    explicit MDI(QWidget* parent = nullptr);

    // Start-up after the settings were read: placement, library check,
    // texts, registries, recent files. Shows the window.
    void Starten();

    // Opens the measurement-data files named on a raw command line.
    void BefehlszeileVerarbeiten(const QString& befehlszeile);

    void QDXButtonsAus() override;
    void CheckMDIMenues() override;
    void KindSchliesst(const QWidget* kind) override;

    Befehlsverteiler& Befehle() override { return m_befehle; }

    // The four logger dialogs, set by the logger subsystem.
    struct Loggerdialoge {
        std::function<void()> starten, stoppen, lesen, loeschen;
    };
    void SetzeLoggerdialoge(Loggerdialoge dialoge) { m_loggerdialoge = std::move(dialoge); }
    // Closes the open logger dialogs when the poll finds an instrument gone.
    void SetzeLoggerdialogeSchliessen(std::function<void()> schliessen)
    {
        m_loggerdialogeSchliessen = std::move(schliessen);
    }

    void LoggerStarten();
    void LoggerStoppen();
    void LoggerLesen();
    void LoggerLoeschen();

    void CheckSchnittstelle() override;

    // Who makes the instrument and diagram windows.
    using QDXFensterFabrik = std::function<int16_t(const QString& text, int16_t adresse, int16_t slot)>;
    void SetzeQDXFensterFabrik(QDXFensterFabrik fabrik) { m_qdxFensterFabrik = std::move(fabrik); }
    int16_t QDXFensterOeffnen(const QString& text, int16_t adresse, int16_t slot = 0) override;

    using DiagrammFensterFabrik = std::function<int16_t(const QString& name)>;
    void SetzeDiagrammFensterFabrik(DiagrammFensterFabrik fabrik) { m_diagrammFensterFabrik = std::move(fabrik); }
    int16_t DiagrammFensterOeffnen(const QString& name) override;

    void QDXFensterNachVorne(int16_t slot) override;

    // Opens a measurement-data file; set by the data-file subsystem.
    void SetzeDateiOeffner(std::function<void(const QString&)> oeffner);

    void LetzteDateienAktualisieren() override;

    QAction* Werkzeugaktion(int index) const override { return m_knoepfe.at(index - 1); }
    QAction* Menueaktion(const QString& name) const;

    void MenueleisteZeigen(const Menueleiste* menues) override;

    void LetzteDateiOeffnen(const QString& pfad) override;
    QMdiArea* Arbeitsflaeche() const override { return m_flaeche; }

    void SchnittstellenanzeigeAktualisieren() override;

    // Shows the window in front of the desktop's other windows.
    void NachVorne();

    // One tick of the 800 ms instrument poll.
    void TimerAbgelaufen();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetzeAktiv(int index, bool aktiv) override;
    void SetzeSichtbar(int index, bool sichtbar) override;

    void WerkzeugleisteBauen();
    void MenuesBauen();
    void StatusleisteBauen();
    void TexteAnwenden();
    void UhrAktualisieren();
    void Beenden();
    void FensterplatzWiederherstellen();
    void FensterplatzSpeichern();

    Befehlsverteiler m_befehle;
    Loggerdialoge m_loggerdialoge;
    std::function<void()> m_loggerdialogeSchliessen;
    QDXFensterFabrik m_qdxFensterFabrik;
    DiagrammFensterFabrik m_diagrammFensterFabrik;
    std::function<void(const QString&)> m_dateiOeffner;
    QMdiArea* m_flaeche = nullptr;
    QList<QAction*> m_knoepfe;
    Menueleiste* m_menues = nullptr;
    std::array<QLabel*, 3> m_panels{};
    QTimer* m_abfrage = nullptr;
    QTimer* m_uhr = nullptr;
    QRect m_normalGeometrie;
};

} // namespace kovra
