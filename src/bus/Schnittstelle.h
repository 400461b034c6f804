#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace kovra {

class Fensterregister;

// Opens the port for the bus: hands its additional delay to the library,
// opens with the first line setting and, when a probe says the line settings
// are wrong (-32), once more with the second. Returns the last open result.
int16_t SchnittstelleOeffnen(int16_t port);

// Recomputes SchnittstelleOffen from the live windows and closes the port
// when none is left. Returns whether the interface commands are enabled
// (exactly while the port is not in use).
bool CheckSchnittstelle(const Fensterregister& reg);

// The interface dialog's logic: the ports the library finds, with their
// names, and what OK does.
class Schnittstellenwahl {
public:
    struct Eintrag {
        int16_t port = 0;
        QString text;        // "COM3: name"
        QString geraetepfad; // beside it: stable name and description; a simulated bus says what it is
        bool fehlt = false;  // a remembered adapter that is not plugged in
    };

    // Lists the ports, the remembered ones that are missing last, and
    // preselects ComPort (COM2 on first start).
    void Laden();

    // Forgets a missing entry's number and lists again; false for an entry
    // that is there.
    bool Vergessen(int index);
    // Whether the adapter of an entry echoes what it sends.
    bool Echo(int index) const;

    const QList<Eintrag>& Eintraege() const { return m_eintraege; }
    int Auswahl() const { return m_auswahl; } // -1 with an empty list
    QString Name(int index) const;            // the port's stored name

    // Tests the chosen port and stores it with its name and echo setting.
    // False (and an error box) when the port cannot be opened: the dialog stays.
    bool Ok(int index, const QString& name, bool echo = false);

private:
    QList<Eintrag> m_eintraege;
    int m_auswahl = -1;
};

} // namespace kovra
