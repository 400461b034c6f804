#pragma once

#include <QString>

#include <functional>

class QMdiArea;
class QMenu;

namespace kovra {

class Hauptfenster;
class Menueleiste;

// The menus that instrument and diagram windows share. Each builder adds its
// menu to the window's bar; commands that must not run during a read-out are
// guarded here.

// Runs the action unless a logger read-out is running.
std::function<void()> Bewacht(std::function<void()> aktion);

struct Dateibefehle {
    std::function<void()> speichern, speichernUnter; // empty: no such items
    std::function<void()> schliessen, drucken, exportieren;
};
QMenu* DateimenueBauen(Menueleiste& menues, Hauptfenster& mdi, const Dateibefehle& befehle);

// Open (search), store, start, stop, read, clear.
QMenu* GeraetemenueBauen(Menueleiste& menues, Hauptfenster& mdi, std::function<void()> store);

// Interface, language and MQTT broker, for the main window and its children
// alike; with `spracheBewacht` the language waits while a read-out runs.
QMenu* KonfigurationsmenueBauen(Menueleiste& menues, Hauptfenster& mdi, bool spracheBewacht);

// Tiling and cascading, and the list of open windows.
QMenu* FenstermenueBauen(Menueleiste& menues, QMdiArea& flaeche);

void InfoBauen(Menueleiste& menues, Hauptfenster& mdi);

// The child window's menu items follow the main toolbar: new diagram, read,
// start, stop, clear and interface as enabled as their buttons, store as
// visible as its button. Items a window does not have are passed over.
void WerkzeugleisteSpiegeln(Menueleiste& menues, Hauptfenster& mdi);

} // namespace kovra
