/*
 * Reads and writes the alarm settings of an instrument's channels through QLTransmit, one exchange
 * block per call. It keeps one Panel record per panel for the alarm tab to show.
 * AlarmSeiteAufbauen picks the channels that get a panel and reads each one. The write methods
 * take the user's texts, send only values that changed, and keep what the instrument reports back.
 * When the instrument adjusts or refuses a value, they set m_fokus to that field. Whether a
 * setting may change is found by writing its current value back. While m_lesenAktiv is set during
 * a read, the write methods return at once.
 */
#include "instrument/Alarme.h"

#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Fehlertext.h"
#include "common/Hilfsfunktionen.h"
#include "instrument/QDXGeraet.h"
#include "text/Texte.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace kovra {

using namespace quorlink;

namespace {

// Puts b0 into the block's first value and r into its integer field, then sends the function to
// the address; the caller reads the answer from the same block.
int16_t Senden(int16_t adresse, int16_t funktion, Austauschblock& block, double b0, int32_t r)
{
    block.b[0] = b0;
    block.SetzeR(r);
    return QLTransmit(adresse, funktion, block);
}

// Filling the panel fires the same events as typing; they must not write back.
class Lesesperre {
public:
    explicit Lesesperre(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Lesesperre() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

Alarme::Alarme(const QDXGeraet& geraet) : m_geraet(geraet)
{
}

// Example: a base address of 40 and a panel on channel 3 give 42. Panels count from 1, and at()
// throws for a number outside the list.
int16_t Alarme::Adresse(int p) const
{
    return int16_t(m_geraet.Basisadresse + m_panels.at(std::size_t(p - 1)).kanal - 1);
}

void Alarme::Melden(int16_t rc) const
{
    // Not offered is a state of the instrument, not a failure.
    if (rc == R_NichtAngeboten)
        return;
    Dialoge().Meldung(Meldungsart::Warnung, m_geraet.Titel, FehlerText(rc));
}

void Alarme::AlarmSeiteAufbauen()
{
    Sanduhrzeit sanduhr;
    m_panels.clear();
    m_hinweis.clear();
    m_fokus = Feld::Keins;
    // A base address of 0 leaves the tab with no panels and no note.
    if (m_geraet.Basisadresse == 0)
        return;
    m_hinweis = LadeText(32);
    bool gezeigt = false;
    // A channel gets a panel when either the min-limit read or the alarm-parameter read succeeds;
    // if both fail, it is skipped.
    for (int32_t i = 1; i <= m_geraet.GeraeteKanalzahl; ++i) {
        const int16_t a = int16_t(m_geraet.Basisadresse + i - 1);
        Austauschblock block;
        const int16_t grenze = Senden(a, F_AlarmMin, block, 0, 0);
        const int16_t schalter = Senden(a, F_ParameterLesen, block, P_Alarm, 0);
        if (grenze != 0 && schalter != 0)
            continue;
        Panel panel;
        panel.kanal = int16_t(i);
        m_panels.push_back(panel);
        if (AlarmLesen(AlarmPanelzahl()) != 0)
            gezeigt = true;
    }
    // The longer note replaces the first one when no AlarmLesen call returned non-zero, including
    // when no channel got a panel.
    if (!gezeigt)
        m_hinweis = LadeText(732) + QLatin1Char('\n') + LadeText(733);
}

// Reads the switch and then, only while the alarm is on, the min, max, delay and horn settings.
// The chain stops at the first error other than R_NichtAngeboten. A fresh Panel then replaces the
// old record, so nothing from an earlier read is left over. The panel number comes back on
// success.
int16_t Alarme::AlarmLesen(int p)
{
    Sanduhrzeit sanduhr;
    Lesesperre sperre(m_lesenAktiv);
    // These instruments answer the alarm functions without keeping to them.
    if (m_geraet.GeraeteKennung == 209 && m_geraet.P_ProgVersion <= 31)
        return 0;
    const int16_t a = Adresse(p);
    Austauschblock block;

    // an starts true, so an instrument without the switch still has its limits read.
    bool schalter = false, schalterAktiv = false, an = true;
    int16_t rc = Senden(a, F_ParameterLesen, block, P_Alarm, 0);
    if (rc == 0) {
        schalter = true;
        const int32_t wert = block.RInt();
        an = wert == 1;
        // Writing the same value back tells whether the instrument lets it change.
        schalterAktiv = Senden(a, F_ParameterSchreiben, block, P_Alarm, wert) == 0;
    } else if (rc != R_NichtAngeboten) {
        Melden(rc);
        return rc;
    }

    struct Grenze {
        bool gelesen = false, aktiv = false;
        double wert = 0;
    } unten, oben;
    bool verzoegerung = false, verzoegerungAktiv = false, hupe = false, hupeAn = false;
    int32_t verzoegerungWert = 0;
    if (an) {
        const auto grenzeLesen = [&](int16_t lesen, int16_t schreiben, Grenze& g) {
            const int16_t r = Senden(a, lesen, block, 0, 0);
            if (r == 0) {
                g.gelesen = true;
                g.wert = block.b[0];
                g.aktiv = Senden(a, schreiben, block, g.wert, 0) == 0;
            }
            return r;
        };
        rc = grenzeLesen(F_AlarmMin, F_AlarmMinSchreiben, unten);
        if (rc == 0 || rc == R_NichtAngeboten)
            rc = grenzeLesen(F_AlarmMax, F_AlarmMaxSchreiben, oben);
        if (rc == 0 || rc == R_NichtAngeboten) {
            rc = Senden(a, F_AlarmVerzoegerung, block, 0, 0);
            if (rc == 0) {
                verzoegerung = true;
                verzoegerungWert = block.RInt();
                verzoegerungAktiv = Senden(a, F_AlarmVerzoegerungSchreiben, block, 0, verzoegerungWert) == 0;
            }
        }
        if (rc == 0 || rc == R_NichtAngeboten) {
            rc = Senden(a, F_ParameterLesen, block, P_Hupe, 0);
            if (rc == 0) {
                hupe = true;
                const int32_t wert = block.RInt();
                hupeAn = wert == 1;
                // The horn value is written back without checking the result, so the horn has no
                // active flag.
                Senden(a, F_ParameterSchreiben, block, P_Hupe, wert);
            }
        }
        if (rc != 0 && rc != R_NichtAngeboten) {
            Melden(rc);
            return rc;
        }
    }

    Panel& panel = m_panels.at(std::size_t(p - 1));
    Panel neu;
    neu.kanal = panel.kanal;
    neu.minGeraet = unten.wert;
    neu.maxGeraet = oben.wert;
    neu.verzoegerungGeraet = verzoegerungWert;
    // gezeigt is set only here, so only a complete read makes a panel visible.
    neu.gezeigt = true;
    const std::size_t k = std::size_t(panel.kanal - 1);
    const int32_t stellen = m_geraet.KanalNachkommastellen.at(k);
    const QString einheit = m_geraet.KanalEinheit.value(qsizetype(k));
    neu.schalterSichtbar = schalter;
    neu.schalterAktiv = schalterAktiv;
    neu.schalterAn = schalter && an;
    neu.minSichtbar = unten.gelesen;
    neu.minAktiv = unten.aktiv;
    neu.minEinheit = einheit;
    neu.minText = unten.gelesen ? FormatDezimal(unten.wert, stellen) : QString();
    neu.maxSichtbar = oben.gelesen;
    neu.maxAktiv = oben.aktiv;
    neu.maxEinheit = einheit;
    neu.maxText = oben.gelesen ? FormatDezimal(oben.wert, stellen) : QString();
    neu.verzoegerungSichtbar = verzoegerung;
    neu.verzoegerungAktiv = verzoegerungAktiv;
    neu.verzoegerungText = verzoegerung ? QString::number(verzoegerungWert) : QString();
    neu.hupeSichtbar = hupe;
    neu.hupeAn = hupeAn;
    // The title is text 915, the channel's bus address, and its KanalMessart entry.
    neu.titel = LadeText(915) + QLatin1Char(' ') + QString::number(a) + QStringLiteral(": ")
                + m_geraet.KanalMessart.value(qsizetype(k));
    panel = neu;
    return int16_t(p);
}

// ergebnis is the block's first value after the call, which carries the instrument's adjusted
// value when rc says so.
int16_t Alarme::GrenzeSchreiben(int p, int16_t funktion, double wert, double& ergebnis)
{
    Austauschblock block;
    const int16_t rc = Senden(Adresse(p), funktion, block, wert, 0);
    ergebnis = block.b[0];
    return rc;
}

// Returns false only for a text that is not a number or for an instrument error; a panel out of
// range or a locked pair returns true.
bool Alarme::AlarmGrenzenSchreiben(int p, const QString& minText, const QString& maxText)
{
    if (m_lesenAktiv || p < 1 || p > AlarmPanelzahl())
        return true;
    Panel& panel = m_panels[std::size_t(p - 1)];
    // A box the instrument did not offer or will not let change writes nothing.
    const bool minOffen = panel.minSichtbar && panel.minAktiv;
    const bool maxOffen = panel.maxSichtbar && panel.maxAktiv;
    if (!minOffen && !maxOffen)
        return true;
    Sanduhrzeit sanduhr;
    m_fokus = Feld::Keins;
    // The texts are stored before they are checked, so a bad entry stays in its box when the panel
    // is shown again.
    if (minOffen)
        panel.minText = minText;
    if (maxOffen)
        panel.maxText = maxText;
    double unten = 0, oben = 0;
    const auto zahl = [](bool offen, const QString& text, double& ziel) {
        const std::optional<double> z = offen ? EingabeZahl(text) : std::nullopt;
        ziel = z.value_or(0);
        // A closed box counts as valid and gives 0.
        return !offen || z.has_value();
    };
    const bool untenGueltig = zahl(minOffen, minText, unten);
    const bool obenGueltig = zahl(maxOffen, maxText, oben);
    if (!untenGueltig || !obenGueltig) {
        Dialoge().Meldung(Meldungsart::Information, m_geraet.Titel, LadeText(737));
        return false;
    }

    const int32_t stellen = m_geraet.KanalNachkommastellen.at(std::size_t(panel.kanal - 1));
    // The box shows the instrument's value rounded to the channel's decimals;
    // as long as it still shows that number the user changed nothing, and
    // the instrument keeps its exact value.
    const auto geaendert = [stellen](bool offen, double eingabe, double geraet) {
        return offen && EingabeZahl(FormatDezimal(geraet, stellen)) != eingabe;
    };

    struct Schritt {
        bool schreiben;
        int16_t funktion;
        double wert;
        Feld feld;
        int text;
        double& geraet;
        QString& anzeige;
    };
    const Schritt obererSchritt{geaendert(maxOffen, oben, panel.maxGeraet),
                                F_AlarmMaxSchreiben,
                                oben,
                                Feld::Max,
                                735,
                                panel.maxGeraet,
                                panel.maxText};
    const Schritt untererSchritt{geaendert(minOffen, unten, panel.minGeraet),
                                 F_AlarmMinSchreiben,
                                 unten,
                                 Feld::Min,
                                 736,
                                 panel.minGeraet,
                                 panel.minText};
    // Both changed: the new upper limit goes first unless it lies below the
    // lower one the instrument holds, so that the pair never crosses on the way.
    const bool untenZuerst = untererSchritt.schreiben && obererSchritt.schreiben && oben < panel.minGeraet;
    const std::array reihe = untenZuerst ? std::array{&untererSchritt, &obererSchritt}
                                         : std::array{&obererSchritt, &untererSchritt};

    for (const Schritt* schritt : reihe) {
        const Schritt& s = *schritt;
        if (!s.schreiben)
            continue;
        double ergebnis = 0;
        const int16_t rc = GrenzeSchreiben(p, s.funktion, s.wert, ergebnis);
        // The instrument's value is kept and shown, the user is told, and the loop goes on to the
        // other limit.
        if (rc == R_WertAngepasst) {
            s.geraet = ergebnis;
            s.anzeige = FormatDezimal(ergebnis, stellen);
            m_fokus = s.feld;
            Dialoge().Meldung(Meldungsart::Information, m_geraet.Titel, LadeText(s.text));
        } else if (rc < 0) {
            m_fokus = s.feld;
            Melden(rc);
            return false;
        } else {
            // Any other code that is not negative counts as the value taken.
            s.geraet = s.wert;
        }
    }
    return true;
}

void Alarme::AlarmVerzoegerungSchreiben(int p, const QString& text)
{
    if (m_lesenAktiv || p < 1 || p > AlarmPanelzahl())
        return;
    Panel& panel = m_panels[std::size_t(p - 1)];
    if (!panel.verzoegerungSichtbar || !panel.verzoegerungAktiv)
        return;
    Sanduhrzeit sanduhr;
    m_fokus = Feld::Keins;
    panel.verzoegerungText = text;
    const std::optional<double> zahl = EingabeZahl(text);
    if (!zahl) {
        Dialoge().Meldung(Meldungsart::Information, m_geraet.Titel,
                          QStringLiteral("Alarmverzoegerung ist keine gültige Zahl!"));
        return;
    }
    // Rounds to the nearest whole number in the current rounding mode and clamps it into int32
    // range; in the default mode "2.5" gives 2.
    const double gerundet = std::nearbyint(*zahl);
    const int32_t wert = int32_t(
        std::clamp<double>(gerundet, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    // An unchanged value sends nothing, and the box keeps the text as typed.
    if (wert == panel.verzoegerungGeraet)
        return;
    Austauschblock block;
    const int16_t rc = Senden(Adresse(p), F_AlarmVerzoegerungSchreiben, block, 0, wert);
    if (rc == R_WertAngepasst) {
        m_fokus = Feld::Verzoegerung;
        Dialoge().Meldung(Meldungsart::Information, m_geraet.Titel,
                          QStringLiteral("Alarmverzögerung wurde vom Gerät verändert"));
    } else if (rc < 0) {
        m_fokus = Feld::Verzoegerung;
        Melden(rc);
        return;
    }
    // The stored value is the instrument's adjusted one when it changed it, otherwise the value
    // sent.
    panel.verzoegerungGeraet = rc == R_WertAngepasst ? block.RInt() : wert;
    panel.verzoegerungText = QString::number(panel.verzoegerungGeraet);
}

void Alarme::AlarmAnGeklickt(int p, bool an)
{
    if (m_lesenAktiv || p < 1 || p > AlarmPanelzahl())
        return;
    Sanduhrzeit sanduhr;
    Austauschblock block;
    const int16_t rc = Senden(Adresse(p), F_ParameterSchreiben, block, P_Alarm, an ? 1 : 0);
    if (rc < 0)
        Melden(rc);
    // Switching the alarm shows or hides the limits.
    AlarmLesen(p);
}

void Alarme::HupeGeklickt(int p, bool an)
{
    if (m_lesenAktiv || p < 1 || p > AlarmPanelzahl())
        return;
    Sanduhrzeit sanduhr;
    Austauschblock block;
    const int16_t rc = Senden(Adresse(p), F_ParameterSchreiben, block, P_Hupe, an ? 1 : 0);
    if (rc < 0) {
        Melden(rc);
        AlarmLesen(p); // show the instrument's real state again
        return;
    }
    // On success only the local flag changes; nothing is read back.
    m_panels[std::size_t(p - 1)].hupeAn = an;
}

} // namespace kovra
