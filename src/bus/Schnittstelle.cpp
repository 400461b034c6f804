#include "bus/Schnittstelle.h"

#include "app/Fensterregister.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "settings/Einstellungen.h"
#include "text/Texte.h"

namespace kovra {

int16_t SchnittstelleOeffnen(int16_t port)
{
    Zusatzverzoegerung = Einstellungen::LeseZusatzverzoegerung(port);
    quorlink::SetAdditionalDelay(Zusatzverzoegerung);
    int16_t ergebnis = quorlink::QLOpenCom(port, 4800, 8);
    quorlink::Austauschblock probe;
    if (ergebnis >= 0 && quorlink::QLTransmit(1, quorlink::F_Messwert, probe) == quorlink::R_Leitungseinstellung) {
        quorlink::QLCloseCom();
        ergebnis = quorlink::QLOpenCom(port, 3840, 10);
    }
    return ergebnis;
}

bool CheckSchnittstelle(const Fensterregister& reg)
{
    SchnittstelleOffen = false;
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot)
        SchnittstelleOffen = SchnittstelleOffen || reg.QDXLive(slot);
    if (!SchnittstelleOffen)
        quorlink::QLCloseCom();
    return !SchnittstelleOffen;
}

void Schnittstellenwahl::Laden()
{
    if (ErsterStart)
        ComPort = 2;
    m_eintraege.clear();
    m_auswahl = -1;
    int16_t ports[256];
    const int16_t anzahl = quorlink::SearchForComPorts(ports, 256);
    for (int16_t i = 0; i < anzahl; ++i) {
        const auto info = quorlink::PortFuer(ports[i]);
        Eintrag e;
        e.port = ports[i];
        e.text = LadeText(400) + QString::number(ports[i]) + QStringLiteral(": ")
                 + Einstellungen::LesePortname(ports[i]);
        if (info)
            e.geraetepfad = info->simuliert ? info->beschreibung : info->geraetepfad;
        if (ports[i] == ComPort)
            m_auswahl = int(m_eintraege.size());
        m_eintraege << e;
    }
    if (m_auswahl < 0 && !m_eintraege.isEmpty())
        m_auswahl = 0;
}

QString Schnittstellenwahl::Name(int index) const
{
    if (index < 0 || index >= m_eintraege.size())
        return {};
    return Einstellungen::LesePortname(m_eintraege[index].port);
}

bool Schnittstellenwahl::Ok(int index, const QString& name)
{
    const int16_t port = index >= 0 && index < m_eintraege.size() ? m_eintraege[index].port : 0;
    const int16_t ergebnis = SchnittstelleOeffnen(port);
    quorlink::QLCloseCom();
    if (ergebnis < 0) {
        Dialoge().Meldung(Meldungsart::Fehler, LadeText(0),
                          LadeText(718) + QStringLiteral(": ") + quorlink::FehlerText(ergebnis));
        return false;
    }
    ComPort = port;
    Einstellungen::SchreibePort(port);
    Einstellungen::SchreibePortname(port, name);
    ErsterStart = false;
    return true;
}

} // namespace kovra
