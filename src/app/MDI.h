#pragma once

#include "app/Befehlsverteiler.h"
#include "app/Hauptfensterlogik.h"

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
class MDI : public QMainWindow, private Werkzeugschalter {
    Q_OBJECT

public:
    explicit MDI(QWidget* parent = nullptr);

    // Start-up after the settings were read: placement, library check,
    // texts, registries, recent files. Shows the window.
    void Starten();

    // Opens the measurement-data files named on a raw command line.
    void BefehlszeileVerarbeiten(const QString& befehlszeile);

    void QDXButtonsAus();
    void CheckMDIMenues();
    // A child window is closing. The child that stays active is not activated
    // anew, so it re-evaluates its menus and the toolbar now.
    void KindSchliesst(const QWidget* kind);

    // Subsystems hang their commands here (toolbar words and menu items).
    Befehlsverteiler& Befehle() { return m_befehle; }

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

    // Recomputes whether the port is in use (closing it when not) and enables
    // the interface commands exactly while it is not.
    void CheckSchnittstelle();

    // Opens an instrument window for a file (address 0) or an instrument and
    // returns its slot; 0 while no instrument window can be made. With a
    // `slot` above 0 the window is registered at that slot (the registry
    // grows to it) and keeps `text` unshortened as its caption.
    using QDXFensterFabrik = std::function<int16_t(const QString& text, int16_t adresse, int16_t slot)>;
    void SetzeQDXFensterFabrik(QDXFensterFabrik fabrik) { m_qdxFensterFabrik = std::move(fabrik); }
    int16_t QDXFensterOeffnen(const QString& text, int16_t adresse, int16_t slot = 0);

    // Opens a diagram window with the given name in the next free diagram
    // slot and returns the slot; 0 while no diagram window can be made.
    using DiagrammFensterFabrik = std::function<int16_t(const QString& name)>;
    void SetzeDiagrammFensterFabrik(DiagrammFensterFabrik fabrik) { m_diagrammFensterFabrik = std::move(fabrik); }
    int16_t DiagrammFensterOeffnen(const QString& name);

    // Brings the window of an instrument slot to the front.
    void QDXFensterNachVorne(int16_t slot);

    // Opens a measurement-data file; set by the data-file subsystem.
    void SetzeDateiOeffner(std::function<void(const QString&)> oeffner);

    // Reloads the recent-file menus from the settings.
    void LetzteDateienAktualisieren();

    QAction* Werkzeugaktion(int index) const { return m_knoepfe.at(index - 1); }
    QAction* Menueaktion(const QString& name) const;

    // Shows the menus of the active child window, or the main window's own
    // (nullptr).
    void MenueleisteZeigen(const Menueleiste* menues);

    // Opens a file of the recent-file list (nothing while a read-out runs),
    // then refreshes the lists.
    void LetzteDateiOeffnen(const QString& pfad);
    QMdiArea* Arbeitsflaeche() const { return m_flaeche; }

    // The status bar's interface panel ("COM" + port).
    void SchnittstellenanzeigeAktualisieren();

    // Shows the window in front of the desktop's other windows.
    void NachVorne();

    // One tick of the 800 ms instrument poll.
    void TimerAbgelaufen();

signals:
    // The recent-file list changed; child windows refresh their own menus.
    void letzteDateienGeaendert(const QStringList& dateien);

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
