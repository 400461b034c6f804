/*
 * Searches the bus for instruments and opens windows for the ones the user picks.
 * InstrumenteSuchen clears the found lists in the shared program state, makes sure the port is
 * open, walks the entries the bus library enumerates, and keeps every entry whose ID passes
 * IstQDXKennung in three parallel lists: address, ID and label. Entries it does not list are
 * collected for a report. GewaehlteOeffnen later walks those same lists by index next to the
 * caller's check flags, so the lists must stay unchanged between the two calls. Both go through
 * PortBereit, which reuses a port held by a live window and otherwise opens it.
 */
#include "bus/Instrumentsuche.h"

#include "state/Fensterregister.h"
#include "bus/Schnittstelle.h"
#include "bus/Portmeldungen.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Fehlertext.h"
#include "settings/Einstellungen.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

namespace kovra {
namespace {

// "Address 05".
QString Adresstext(int16_t adresse)
{
    // The address is padded to at least two decimal digits, so 5 gives "05" and 123 stays "123".
    return LadeText(2) + QLatin1Char(' ') + QStringLiteral("%1").arg(adresse, 2, 10, QLatin1Char('0'));
}

// The message text comes from Oeffnungsfehler for the current ComPort, so a missing permission
// also gets the group hint.
void PortfehlerMelden(int16_t fehler, const QString& titel)
{
    Dialoge().Meldung(Meldungsart::Fehler, titel, Oeffnungsfehler(Zustand().ComPort, fehler));
}

// Opens the port unless a live window already uses it; false after an error box.
bool PortBereit(const Fensterregister& reg, const QString& titel, int16_t& ergebnis)
{
    // SchnittstelleOffen is first recomputed from the live windows, and the port is closed when
    // none is live, so a stale flag never skips the open.
    CheckSchnittstelle(reg);
    ergebnis = 0;
    // A port held by a live window is used as it is, and ergebnis stays 0.
    if (Zustand().SchnittstelleOffen)
        return true;
    ergebnis = SchnittstelleOeffnen(Zustand().ComPort);
    // Only negative open results are errors. The caller receives the code in ergebnis after the
    // error box has been shown.
    if (ergebnis < 0) {
        PortfehlerMelden(ergebnis, titel);
        return false;
    }
    return true;
}

} // namespace

// Gives at most two lines joined by a newline. For example, one unlisted device and gestoert 0
// give a single line, and an empty list with 0 gives an empty string.
QString Suchbericht(const QStringList& nichtGelistet, int gestoert)
{
    QStringList zeilen;
    if (!nichtGelistet.isEmpty())
        zeilen << LadeText(1705).arg(nichtGelistet.join(QStringLiteral(", ")));
    // Two instruments on one base address answer in the same slot: their
    // answers garble each other and neither is listed.
    if (gestoert > 0)
        zeilen << LadeText(1706).arg(gestoert) + QLatin1Char(' ') + LadeText(730);
    return zeilen.join(QLatin1Char('\n'));
}

// The ID is read as unsigned so that shifting out bit 31 is well defined. For example, 0x30000000
// (bits 29 and 28) and 0x90000000 (bits 31 and 28) pass, and 0x10000000 (bit 28 alone) does not.
bool IstQDXKennung(int32_t id)
{
    const uint32_t w = uint32_t(id);
    const auto bit = [w](int n) { return (w >> n) & 1u; };
    return (bit(28) && bit(29)) || bit(30) || (bit(31) && bit(28));
}

QString GeraeteLabel(int16_t adresse, int32_t id)
{
    return Adresstext(adresse) + QLatin1Char(' ') + quorlink::GeraeteTyp(id);
}

QString SuchWarteText()
{
    // The port number is appended to text 22. The stored name follows only when it differs from
    // text 8.
    QString text = LadeText(22) + QString::number(Zustand().ComPort);
    const QString name = Einstellungen::LesePortname(Zustand().ComPort);
    if (name != LadeText(8))
        text += QStringLiteral(": \n") + name;
    return text;
}

Suchergebnis InstrumenteSuchen(const Fensterregister& reg, const QString& titel)
{
    // The lists are cleared before anything can fail, so a failed search never leaves an earlier
    // search's instruments listed.
    Zustand().GefundeneGeraete = 0;
    Zustand().GeraeteText.clear();
    Zustand().GeraeteAdresse.clear();
    Zustand().GeraeteKennung.clear();
    Sanduhrzeit sanduhr;

    int16_t geoeffnet = 0;
    if (!PortBereit(reg, titel, geoeffnet)) {
        // After a failed open, GefundeneGeraete carries the negative open code instead of a count.
        Zustand().GefundeneGeraete = geoeffnet;
        return Suchergebnis::Fehlgeschlagen;
    }
    // A negative result is an error code and skips the loop, which is then handled below.
    const int16_t n = quorlink::QLSysinit(0);
    QStringList nichtGelistet;
    for (int16_t i = 0; i < n; ++i) {
        const int32_t id = quorlink::QLReadID(i);
        const int16_t adresse = quorlink::QLReadAddress(i);
        if (!IstQDXKennung(id)) {
            nichtGelistet << Adresstext(adresse)
                                 + QStringLiteral(" (ID %1)").arg(uint32_t(id), 8, 16, QLatin1Char('0')).toUpper();
            continue;
        }
        Zustand().GeraeteAdresse << adresse;
        Zustand().GeraeteKennung << id;
        Zustand().GeraeteText << GeraeteLabel(adresse, id);
    }
    // The count is the number of listed QDX instruments, not the number of bus entries n.
    Zustand().GefundeneGeraete = int16_t(Zustand().GeraeteText.size());
    const QString unvollstaendig = Suchbericht(nichtGelistet, quorlink::QLScanGestoert());
    if (Zustand().GefundeneGeraete > 0) {
        // The port stays open and marked in use, so GewaehlteOeffnen can talk to the listed
        // instruments.
        Zustand().SchnittstelleOffen = true;
        if (!unvollstaendig.isEmpty())
            Dialoge().Meldung(Meldungsart::Information, titel, unvollstaendig);
        return Suchergebnis::Gelistet;
    }
    if (n < 0) {
        // The error code replaces the count. The port is not closed here, and the dialog stays
        // open.
        Zustand().GefundeneGeraete = n;
        // Two instruments on one base address, and nothing else on the bus:
        // every answer was garbled, and the hint says why.
        Dialoge().Meldung(Meldungsart::Information, titel,
                          unvollstaendig.isEmpty() ? FehlerText(n)
                                                   : FehlerText(n) + QLatin1Char('\n') + unvollstaendig);
        return Suchergebnis::Fehlgeschlagen;
    }
    Dialoge().Meldung(Meldungsart::Information, titel,
                      unvollstaendig.isEmpty() ? LadeText(710) : LadeText(710) + QLatin1Char('\n') + unvollstaendig);
    // Nothing was found and there was no error, so the port is released before the dialog closes.
    quorlink::QLCloseCom();
    return Suchergebnis::NichtsGefunden;
}

bool GewaehlteOeffnen(const QList<bool>& gewaehlt, const Fensterregister& reg, const Instrumentoeffner& oeffner)
{
    const QString programm = LadeText(0);
    // The loop is bounded by both lists, so surplus flags or surplus instruments are ignored.
    for (qsizetype i = 0; i < Zustand().GeraeteAdresse.size() && i < gewaehlt.size(); ++i) {
        if (!gewaehlt[i])
            continue;
        const int16_t adresse = Zustand().GeraeteAdresse[i];

        int16_t offen = 0;
        // Slot 0 is skipped. The first slot in use whose base address matches means the instrument
        // already has a window, and that window is brought forward instead.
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
        Zustand().SchnittstelleOffen = true;

        quorlink::Austauschblock block;
        // An ID request checks that the instrument still answers before a window is opened. Having
        // no answer gets its own message.
        const int16_t rc = quorlink::QLTransmit(adresse, quorlink::F_ID, block);
        if (rc == quorlink::R_KeineAntwort) {
            Dialoge().Meldung(Meldungsart::Information, programm,
                              LadeText(729) + QStringLiteral(": ") + Zustand().GeraeteText[i]);
            continue;
        }
        if (rc != 0) {
            Dialoge().Meldung(Meldungsart::Information, programm,
                              Zustand().GeraeteText[i] + QStringLiteral(": ") + FehlerText(rc));
            continue;
        }
        if (adresse == 0) {
            // An instrument without a base address cannot be talked to.
            Dialoge().Meldung(Meldungsart::Warnung, Zustand().GeraeteText[i], LadeText(729));
            continue;
        }
        // The label is rebuilt from the freshly read ID, and the window opens with that label.
        Zustand().GeraeteText[i] = GeraeteLabel(adresse, block.RInt());
        if (oeffner.oeffnen)
            oeffner.oeffnen(Zustand().GeraeteText[i], adresse);
    }
    // SchnittstelleOffen is still set after a listing search or after any instrument reached the
    // port. In that case the port stays open and false is returned; otherwise the port is closed.
    if (Zustand().SchnittstelleOffen)
        return false;
    quorlink::QLCloseCom();
    return true;
}

} // namespace kovra
