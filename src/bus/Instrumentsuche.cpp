#include "bus/Instrumentsuche.h"

#include "shell/Fensterregister.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Fehlertext.h"
#include "settings/Einstellungen.h"
#include "text/Texte.h"

namespace kovra {
namespace {

void PortfehlerMelden(int16_t fehler, const QString& titel)
{
    Dialoge().Meldung(Meldungsart::Fehler, titel, LadeText(718) + QStringLiteral(": ") + FehlerText(fehler));
}

// Opens the port unless a live window already uses it; false after an error box.
bool PortBereit(const Fensterregister& reg, const QString& titel, int16_t& ergebnis)
{
    CheckSchnittstelle(reg);
    ergebnis = 0;
    if (SchnittstelleOffen)
        return true;
    ergebnis = SchnittstelleOeffnen(ComPort);
    if (ergebnis < 0) {
        PortfehlerMelden(ergebnis, titel);
        return false;
    }
    return true;
}

} // namespace

bool IstQDXKennung(int32_t id)
{
    const uint32_t w = uint32_t(id);
    const auto bit = [w](int n) { return (w >> n) & 1u; };
    return (bit(28) && bit(29)) || bit(30) || (bit(31) && bit(28));
}

QString GeraeteLabel(int16_t adresse, int32_t id)
{
    return LadeText(2) + QLatin1Char(' ') + QStringLiteral("%1").arg(adresse, 2, 10, QLatin1Char('0'))
           + QLatin1Char(' ') + quorlink::GeraeteTyp(id);
}

QString SuchWarteText()
{
    QString text = LadeText(22) + QString::number(ComPort);
    const QString name = Einstellungen::LesePortname(ComPort);
    if (name != LadeText(8))
        text += QStringLiteral(": \n") + name;
    return text;
}

Suchergebnis InstrumenteSuchen(const Fensterregister& reg, const QString& titel)
{
    GefundeneGeraete = 0;
    GeraeteText.clear();
    GeraeteAdresse.clear();
    GeraeteKennung.clear();
    Sanduhrzeit sanduhr;

    int16_t geoeffnet = 0;
    if (!PortBereit(reg, titel, geoeffnet)) {
        GefundeneGeraete = geoeffnet;
        return Suchergebnis::Fehlgeschlagen;
    }
    const int16_t n = quorlink::QLSysinit(0);
    for (int16_t i = 0; i < n; ++i) {
        const int32_t id = quorlink::QLReadID(i);
        if (!IstQDXKennung(id))
            continue;
        const int16_t adresse = quorlink::QLReadAddress(i);
        GeraeteAdresse << adresse;
        GeraeteKennung << id;
        GeraeteText << GeraeteLabel(adresse, id);
    }
    GefundeneGeraete = int16_t(GeraeteText.size());
    if (GefundeneGeraete > 0) {
        SchnittstelleOffen = true;
        return Suchergebnis::Gelistet;
    }
    if (n < 0) {
        GefundeneGeraete = n;
        Dialoge().Meldung(Meldungsart::Information, titel, FehlerText(n));
        return Suchergebnis::Fehlgeschlagen;
    }
    Dialoge().Meldung(Meldungsart::Information, titel, LadeText(710));
    quorlink::QLCloseCom();
    return Suchergebnis::NichtsGefunden;
}

bool GewaehlteOeffnen(const QList<bool>& gewaehlt, const Fensterregister& reg, const Instrumentoeffner& oeffner)
{
    const QString programm = LadeText(0);
    for (qsizetype i = 0; i < GeraeteAdresse.size() && i < gewaehlt.size(); ++i) {
        if (!gewaehlt[i])
            continue;
        const int16_t adresse = GeraeteAdresse[i];

        int16_t offen = 0;
        for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze() && offen == 0; ++slot) {
            if (reg.QDXInBenutzung(slot) && reg.QDXStatus[slot].Basisadresse == adresse)
                offen = slot;
        }
        if (offen != 0) {
            if (oeffner.nachVorne)
                oeffner.nachVorne(offen);
            continue;
        }

        int16_t ergebnis = 0;
        if (!PortBereit(reg, programm, ergebnis))
            break;
        SchnittstelleOffen = true;

        quorlink::Austauschblock block;
        const int16_t rc = quorlink::QLTransmit(adresse, quorlink::F_ID, block);
        if (rc == quorlink::R_KeineAntwort) {
            Dialoge().Meldung(Meldungsart::Information, programm,
                              LadeText(729) + QStringLiteral(": ") + GeraeteText[i]);
            continue;
        }
        if (rc != 0) {
            Dialoge().Meldung(Meldungsart::Information, programm,
                              GeraeteText[i] + QStringLiteral(": ") + FehlerText(rc));
            continue;
        }
        if (adresse == 0) {
            // An instrument without a base address cannot be talked to.
            Dialoge().Meldung(Meldungsart::Warnung, GeraeteText[i], LadeText(729));
            continue;
        }
        GeraeteText[i] = GeraeteLabel(adresse, block.RInt());
        if (oeffner.oeffnen)
            oeffner.oeffnen(GeraeteText[i], adresse);
    }
    if (SchnittstelleOffen)
        return false;
    quorlink::QLCloseCom();
    return true;
}

} // namespace kovra
