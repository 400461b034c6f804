/*
 * Turns a bus scan into the devices that answered with success and a single result code from
 * rahmen::Scanausgang.
 */
#include "bus/quorlink/Transport.h"

#include "bus/quorlink/Codes.h"

namespace kovra::quorlink {

int16_t Transport::Aufzaehlen(uint8_t leitung, std::vector<rahmen::Antwort>& geraete)
{
    geraete.clear();
    Scanergebnis ergebnis;
    const int16_t rc = Scannen(leitung, ergebnis);
    if (rc < 0)
        return rc;
    int16_t leitungsfehler = R_Erfolg;
    for (const rahmen::Antwort& a : ergebnis.antworten) {
        // A negative return code keeps that device out of the list, and only the last such code
        // reaches Scanausgang.
        if (a.rueckgabe < 0)
            leitungsfehler = a.rueckgabe;
        else
            geraete.push_back(a);
    }
    return rahmen::Scanausgang(geraete.size(), leitungsfehler, ergebnis.gestoert > 0);
}

} // namespace kovra::quorlink
