/*
 * Opens and checks the bus port, and holds the logic behind the interface dialog.
 * Schnittstellenwahl lists the ports the library knows in m_eintraege, and the dialog's indexes
 * refer to that list. Ok probes a port with SchnittstelleOeffnen before storing it, so only a port
 * that opens is saved.
 */
#include "bus/Schnittstelle.h"

#include "state/Fensterregister.h"
#include "bus/Portmeldungen.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "settings/Einstellungen.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

namespace kovra {

int16_t SchnittstelleOeffnen(int16_t port)
{
    // Each port has its own additional delay, and it is handed to the library before the open.
    Zustand().Zusatzverzoegerung = Einstellungen::LeseZusatzverzoegerung(port);
    quorlink::SetAdditionalDelay(Zustand().Zusatzverzoegerung);
    int16_t ergebnis = quorlink::QLOpenCom(port, 4800, 8);
    quorlink::Austauschblock probe;
    // The probe is a measurement request to address 1. Only R_Leitungseinstellung triggers the
    // reopen with the second setting; any other probe result keeps the first.
    if (ergebnis >= 0 && quorlink::QLTransmit(1, quorlink::F_Messwert, probe) == quorlink::R_Leitungseinstellung) {
        quorlink::QLCloseCom();
        ergebnis = quorlink::QLOpenCom(port, 3840, 10);
    }
    return ergebnis;
}

bool CheckSchnittstelle(const Fensterregister& reg)
{
    // The flag is rebuilt from scratch over every slot but 0, so it is true exactly while some
    // window is live.
    Zustand().SchnittstelleOffen = false;
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot)
        Zustand().SchnittstelleOffen = Zustand().SchnittstelleOffen || reg.QDXLive(slot);
    if (!Zustand().SchnittstelleOffen)
        quorlink::QLCloseCom();
    return !Zustand().SchnittstelleOffen;
}

void Schnittstellenwahl::Laden()
{
    if (Zustand().ErsterStart)
        Zustand().ComPort = 2;
    m_eintraege.clear();
    m_auswahl = -1;
    // Missing ports are collected apart and appended last. This keeps m_auswahl, an index among
    // the present ports, valid, and a missing port is never preselected.
    QList<Eintrag> fehlende;
    for (const quorlink::Portinfo& info : quorlink::BekanntePorts()) {
        Eintrag e;
        e.port = info.nummer;
        e.text = LadeText(400) + QString::number(info.nummer) + QStringLiteral(": ")
                 + Einstellungen::LesePortname(info.nummer);
        e.geraetepfad = info.simuliert ? info.beschreibung : info.geraetepfad;
        if (!info.simuliert && !info.beschreibung.isEmpty())
            e.geraetepfad += QStringLiteral(" \u2013 ") + info.beschreibung;
        e.fehlt = info.fehlt;
        if (e.fehlt) {
            e.geraetepfad += QLatin1Char(' ') + LadeText(1509);
            fehlende << e;
            continue;
        }
        if (info.nummer == Zustand().ComPort)
            m_auswahl = int(m_eintraege.size());
        m_eintraege << e;
    }
    // When ComPort is absent, the first present port is chosen. With no present port, the
    // selection stays -1.
    if (m_auswahl < 0 && !m_eintraege.isEmpty())
        m_auswahl = 0;
    m_eintraege << fehlende;
}

bool Schnittstellenwahl::Vergessen(int index)
{
    if (index < 0 || index >= m_eintraege.size() || !m_eintraege[index].fehlt)
        return false;
    quorlink::VergissPort(m_eintraege[index].port);
    // Laden rebuilds the list and the selection, so indexes held from before are stale.
    Laden();
    return true;
}

bool Schnittstellenwahl::Echo(int index) const
{
    return index >= 0 && index < m_eintraege.size() && quorlink::Echounterdrueckung(m_eintraege[index].port);
}

QString Schnittstellenwahl::Name(int index) const
{
    if (index < 0 || index >= m_eintraege.size())
        return {};
    return Einstellungen::LesePortname(m_eintraege[index].port);
}

bool Schnittstellenwahl::Ok(int index, const QString& name, bool echo)
{
    // An index out of range tests port 0.
    const int16_t port = index >= 0 && index < m_eintraege.size() ? m_eintraege[index].port : 0;
    // The probe already needs the echo setting the user chose.
    const bool vorher = quorlink::Echounterdrueckung(port);
    quorlink::SetzeEchounterdrueckung(port, echo);
    const int16_t ergebnis = SchnittstelleOeffnen(port);
    // The port is closed after the test in either case; only the settings are kept.
    quorlink::QLCloseCom();
    if (ergebnis < 0) {
        quorlink::SetzeEchounterdrueckung(port, vorher);
        Dialoge().Meldung(Meldungsart::Fehler, LadeText(0), Oeffnungsfehler(port, ergebnis));
        return false;
    }
    Zustand().ComPort = port;
    Einstellungen::SchreibePort(port);
    Einstellungen::SchreibePortname(port, name);
    Zustand().ErsterStart = false;
    return true;
}

} // namespace kovra
