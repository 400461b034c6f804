#pragma once

#include "bus/quorlink/Portnamen.h"
#include "bus/quorlink/Transport.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <memory>

namespace kovra::quorlink {

// The program numbers its ports like COM ports (COM1 = 1). On this system a
// number stands for a device path: /dev/ttyS<n> is COM<n+1>; every other
// device (USB adapters, a simulator's pseudo-terminal, a path the user gave)
// gets the next free number from 20 up, remembered in the settings under the
// device's stable name (Portnamen.h), so the same adapter keeps its number
// across restarts and re-plugging. Simulated buses register their own numbers.
struct Portinfo {
    int16_t nummer = 0;
    QString geraetepfad;  // an adapter's stable name, else its path; empty for a simulated bus
    QString beschreibung; // manufacturer, description and serial number of an adapter
    bool simuliert = false;
    bool fehlt = false; // a remembered device that is not there now
};

inline constexpr int16_t kErsteFreieNummer = 20;
inline constexpr int16_t kLetzteNummer = 32767;

// Every port that can be opened now, in ascending number order.
QList<Portinfo> VerfuegbarePorts();

// The same with the remembered devices that are not there now (unplugged
// adapters, a simulator that ended), marked as missing.
QList<Portinfo> BekanntePorts();
// The same for the given devices instead of those the system lists now.
QList<Portinfo> BekanntePorts(const QList<Adapter>& angeschlossen);

// Forgets the number of a remembered device; false when it has none.
bool VergissPort(int16_t nummer);

// Whether a path is a terminal device, the only kind a bus can run on.
bool IstTerminal(const QString& pfad);

// RS-485 adapters that hear their own transmission: the master then skips
// its own request bytes before each answer. Remembered per port; a run may
// set it for every port it opens (the command line's option).
bool Echounterdrueckung(int16_t nummer);
void SetzeEchounterdrueckung(int16_t nummer, bool an);
void ErzwingeEchounterdrueckung(std::optional<bool> an);

// The port of a number, if it is known.
std::optional<Portinfo> PortFuer(int16_t nummer);

// The number of a device path; a path seen for the first time gets a new
// number, which is stored (only for this process while NeuePfadeMerken is
// off). 0 when the path is no terminal device or every number is taken.
int16_t NummerFuerPfad(const QString& pfad);

// Whether a device path seen for the first time gets its number for good
// (the desktop program, where the number is what the user picks) or only
// for this process (the command-line tool, which is given the path each
// time and would otherwise fill the port file with every pty it was run on).
// Turning it on again forgets the numbers given for this process.
void NeuePfadeMerken(bool merken);

// A port as users write it: "3", "COM3" or a device path. 0 when it names
// no port.
int16_t PortAusText(const QString& text);

// A bus served in this process (the demo, tests).
using TransportFabrik = std::function<std::unique_ptr<Transport>(QString& fehler)>;
void RegistriereSimuliertenPort(int16_t nummer, const QString& beschreibung, TransportFabrik fabrik);
void EntferneSimuliertenPort(int16_t nummer);

// Opens the transport of a port at the given line speed; on failure returns
// nothing and sets `fehler` to a return code. A serial port is watched
// (Portwache.h): when its device goes away, it is opened again by its name.
std::unique_ptr<Transport> OeffneTransport(int16_t nummer, int baud, int16_t& fehler);

} // namespace kovra::quorlink
