#pragma once

#include <QList>
#include <QString>

namespace kovra::quorlink {

// What the system tells about a serial device: the stable name of a USB
// adapter, the adapter's description and the group that owns its device file.

// A serial device the system lists now, with what its USB descriptors say.
struct Adapter {
    QString pfad; // the kernel's device path (/dev/ttyUSB0)
    QString hersteller;
    QString bezeichnung;
    QString seriennummer;
};

// Every serial device the system lists now; built-in ports without a
// UART behind them are left out.
QList<Adapter> AngeschlosseneAdapter();

// The name under which a device keeps its number: its link in the folder of
// stable names (/dev/serial/by-id) when it has one, since the same adapter
// gets the same link on any USB socket and after a reboot; else the path.
QString StabilerName(const QString& pfad);

// Whether a path lies in the folder of stable names.
bool IstStabilerName(const QString& pfad);

// Tests put links of their own in place of /dev/serial/by-id; an empty
// folder brings the system's back.
void SetzeNamensordner(const QString& ordner);

// "manufacturer description, serial number" with the parts that are there,
// the manufacturer once when the description starts with it.
QString Adapterbeschreibung(const Adapter& adapter);

// The group owning a device file (usually "dialout"); empty when the file
// cannot be read or its group has no name.
QString Geraetegruppe(const QString& pfad);

} // namespace kovra::quorlink
