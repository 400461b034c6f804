#pragma once

#include "shell/Befehlsverteiler.h"

#include <QMainWindow>
#include <QStringList>

#include <cstdint>

class QAction;
class QMdiArea;

namespace kovra {

class Menueleiste;

// What the child windows and the subsystems below the application shell need
// of the main window. The shell's main window implements it; the instrument,
// diagram and view code know only this.
class Hauptfenster : public QMainWindow {
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

    // Subsystems hang their commands here (toolbar words and menu items).
    virtual Befehlsverteiler& Befehle() = 0;
    virtual QAction* Werkzeugaktion(int index) const = 0;
    virtual QMdiArea* Arbeitsflaeche() const = 0;

    virtual void QDXButtonsAus() = 0;
    virtual void CheckMDIMenues() = 0;
    // A child window is closing. The child that stays active is not activated
    // anew, so it re-evaluates its menus and the toolbar now.
    virtual void KindSchliesst(const QWidget* kind) = 0;
    // Recomputes whether the port is in use (closing it when not) and enables
    // the interface commands exactly while it is not.
    virtual void CheckSchnittstelle() = 0;
    // The status bar's interface panel ("COM" + port).
    virtual void SchnittstellenanzeigeAktualisieren() = 0;
    // Shows the menus of the active child window, or the main window's own
    // (nullptr).
    virtual void MenueleisteZeigen(const Menueleiste* menues) = 0;

    // Opens an instrument window for a file (address 0) or an instrument and
    // returns its slot; 0 while no instrument window can be made. With a
    // `slot` above 0 the window is registered at that slot (the registry
    // grows to it) and keeps `text` unshortened as its caption.
    virtual int16_t QDXFensterOeffnen(const QString& text, int16_t adresse, int16_t slot = 0) = 0;
    // Opens a diagram window with the given name in the next free diagram
    // slot and returns the slot; 0 while no diagram window can be made.
    virtual int16_t DiagrammFensterOeffnen(const QString& name) = 0;
    // Brings the window of an instrument slot to the front.
    virtual void QDXFensterNachVorne(int16_t slot) = 0;

    // Reloads the recent-file menus from the settings.
    virtual void LetzteDateienAktualisieren() = 0;
    // Opens a file of the recent-file list (nothing while a read-out runs),
    // then refreshes the lists.
    virtual void LetzteDateiOeffnen(const QString& pfad) = 0;

signals:
    // The recent-file list changed; child windows refresh their own menus.
    void letzteDateienGeaendert(const QStringList& dateien);
};

} // namespace kovra
