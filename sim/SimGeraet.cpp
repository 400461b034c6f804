/*
 * Answers the quorlink function codes for one simulated instrument. Bearbeite copies the request's
 * address, function, param and r into the answer and dispatches on the function code to a handler
 * that returns a result code. If that code is a refusal, Bearbeite puts the request's r back and
 * empties the values. The handlers share state built in the constructor: per-channel alarm
 * settings, the logger preset with its recordings, the selected recording, the calibration page
 * and the clock's zero. Each logger handler first calls Nachfuehren, which fills the running
 * cyclic recording from the channels' live curves up to the request's second, so records appear
 * only when something asks about the logger.
 */
#include "sim/SimGeraet.h"

#include "bus/quorlink/Codes.h"

#include <algorithm>
#include <cmath>

namespace kovra::sim {

using namespace quorlink;
using rahmen::Anfrage;
using rahmen::Antwort;

namespace {

// True only when the request carries numbers rather than bytes and has at least one of them; B0
// and every check on it depend on this.
bool HatB0(const Anfrage& an)
{
    return !an.werte.alsBytes && !an.werte.zahlen.empty();
}

double B0(const Anfrage& an)
{
    // Without a first number it gives 0.0, so where 0 would be a valid value the callers test
    // HatB0 first.
    return HatB0(an) ? an.werte.zahlen.front() : 0.0;
}

// Record numbers and items travel as doubles; only whole numbers are meant.
bool GanzeZahl(double v, int64_t min, int64_t max, int64_t& aus)
{
    // NaN and infinities fail isfinite, and fractions such as 3.5 fail the floor test. The range
    // is checked on the double before the cast, so 40000.0 against a max of 32767 returns false
    // and leaves aus untouched.
    if (!std::isfinite(v) || v != std::floor(v) || v < double(min) || v > double(max))
        return false;
    aus = int64_t(v);
    return true;
}

} // namespace

// m_logger is initialised from m_v after m_v has been moved in, which relies on m_v being declared
// first; the alarms are copied per channel so that writes change only this device's copy.
SimGeraet::SimGeraet(Geraetevorgabe vorgabe, double uhrNull)
    : m_v(std::move(vorgabe)), m_uhrNull(uhrNull), m_logger(m_v.logger)
{
    for (const Kanalvorgabe& k : m_v.kanaele)
        m_alarme.push_back(k.alarm);
    // Day numbers become seconds by multiplying by 86400: a last recording starting half a day
    // after the clock's zero gives m_laufNull 43200, and Nachfuehren counts its records from that
    // second.
    if (m_logger && m_logger->laeuft && !m_logger->aufzeichnungen.empty()) {
        // The running recording goes on from its last record, in step with its interval.
        m_laufNull = (m_logger->aufzeichnungen.back().ersterZeit - m_uhrNull) * 86400.0;
    }
}

void SimGeraet::Bearbeite(const Anfrage& an, double s, Antwort& a)
{
    // The answer starts empty and echoes address, function, param and r; each handler overwrites
    // only what it reports.
    a = Antwort{};
    a.adresse = an.adresse;
    a.funktion = an.funktion;
    a.param = an.param;
    a.r = an.r;
    // Precondition: an.adresse must be one this device owns (see Besitzt), because kanaele is
    // indexed with this offset without any check.
    const int kanal = an.adresse - Basisadresse();
    const Kanalvorgabe& k = m_v.kanaele[std::size_t(kanal)];
    int16_t rc = R_Erfolg;

    switch (an.funktion) {
    case F_Messwert: rc = Messwert(kanal, s, a); break;
    case F_ID: a.r = m_v.id; break;
    case F_Firmware:
        // The firmware goes as a number, while r carries the device's kennung.
        a.werte.zahlen = {double(m_v.firmware)};
        a.r = uint32_t(m_v.kennung);
        break;
    case F_Kanalzahl: a.r = uint32_t(Kanalzahl()); break;
    case F_Messart: a.r = uint32_t(k.messart); break;
    case F_Einheit: a.r = uint32_t(k.einheit); break;
    case F_Nachkommastellen: a.r = uint32_t(k.nachkommastellen); break;
    case F_BereichMin: a.werte.zahlen = {k.min}; break;
    case F_BereichMax: a.werte.zahlen = {k.max}; break;
    case F_ParameterLesen: {
        int64_t p = 0;
        // The parameter number must be a whole number from 0 to 32767; a missing or fractional one
        // is refused before any handler runs.
        rc = HatB0(an) && GanzeZahl(B0(an), 0, 32767, p) ? ParameterLesen(kanal, int(p), a)
                                                         : int16_t(R_ParameterUngueltig);
        break;
    }
    case F_ParameterSchreiben: {
        int64_t p = 0;
        // The value to write travels in r and is read as a signed 32-bit number.
        rc = HatB0(an) && GanzeZahl(B0(an), 0, 32767, p) ? ParameterSchreiben(kanal, int(p), int32_t(an.r), s)
                                                         : int16_t(R_ParameterUngueltig);
        break;
    }
    case F_AlarmMin:
    case F_AlarmMax:
    case F_AlarmVerzoegerung:
    case F_AlarmMinSchreiben:
    case F_AlarmMaxSchreiben:
    case F_AlarmVerzoegerungSchreiben: rc = Alarmgrenze(kanal, an.funktion, an, a); break;
    case F_UhrLesen:
        if (!m_v.uhrStart)
            rc = R_NichtAngeboten;
        else
            a.werte.zahlen = {Uhr(s)};
        break;
    // Setting solves Uhr(s) == sent day for m_uhrNull: the sent day is cut to whole seconds and
    // the elapsed whole seconds are taken off, so Uhr keeps ticking from the new value. The 1e-6
    // keeps a day that lands exactly on a second from falling one second short through rounding. A
    // NaN fails the range comparison and is refused.
    case F_UhrStellen:
        if (!m_v.uhrStart)
            rc = R_NichtAngeboten;
        else if (!HatB0(an) || !(B0(an) > 1.0 && B0(an) < 2958466.0))
            rc = R_ParameterUngueltig;
        else
            m_uhrNull = std::floor(B0(an) * 86400.0 + 1e-6) / 86400.0 - std::floor(s) / 86400.0;
        break;
    case F_Kalibrierung: rc = Kalibrierung(an, a); break;
    case F_LIdTexte:
    case F_LIdAnzahl:
    case F_LIdLaenge: rc = LIdFunktion(an, a); break;
    case F_LoggerBlock:
    case F_ZyklusLesen:
    case F_ZyklusSchreiben:
    case F_LoggerBefehl:
    case F_Datensaetze:
    case F_LoggerZustand:
    case F_LetzterDatensatz:
    case F_Speichergroesse:
    case F_Aufzeichnungen:
    case F_AufzeichnungWaehlen:
    case F_AufzeichnungInfo:
    case F_Datensatz:
    case F_SpeicherFrei:
    case F_AufzeichnungenFrei:
    case F_Kanaldaten: rc = Loggerfunktion(kanal, an, s, a); break;
    default: rc = R_NichtAngeboten; break;
    }

    a.rueckgabe = rc;
    // Negative codes count as refusals, except R_WertUngueltig and R_WertAngepasst, whose answers
    // still carry the invalid or adjusted value.
    if (rc < 0 && rc != R_WertUngueltig && rc != R_WertAngepasst) {
        // A refused request leaves the caller's block as it was.
        a.r = an.r;
        a.werte = {};
    }
}

double SimGeraet::LiveWert(int kanal, double datum) const
{
    const Kanalvorgabe& k = m_v.kanaele[std::size_t(kanal)];
    // A sensor fault replaces the curve with kFehlerwertBasis plus the fault's number; otherwise
    // the curve at that day number is rounded to the channel's decimals.
    if (k.sensorfehler)
        return kFehlerwertBasis + *k.sensorfehler;
    return Runde(k.live.Wert(datum), k.nachkommastellen);
}

int16_t SimGeraet::Messwert(int kanal, double s, Antwort& a)
{
    const Kanalvorgabe& k = m_v.kanaele[std::size_t(kanal)];
    // The value is taken at the clock's day number for s, so it steps only with whole seconds; an
    // invalid channel still sends its value, flagged by R_WertUngueltig.
    a.werte.zahlen = {LiveWert(kanal, Uhr(s))};
    a.r = uint32_t(k.nachkommastellen);
    return k.ungueltig ? R_WertUngueltig : R_Erfolg;
}

int16_t SimGeraet::ParameterLesen(int kanal, int parameter, Antwort& a)
{
    const std::optional<Alarmvorgabe>& alarm = m_alarme[std::size_t(kanal)];
    // Each parameter is offered only where the preset defines it: a channel without alarm, an
    // alarm whose an or hupe is empty, or a device without logger answers R_NichtAngeboten.
    switch (parameter) {
    case P_Alarm:
        if (!alarm || !alarm->an)
            return R_NichtAngeboten;
        a.r = *alarm->an ? 1 : 0;
        return R_Erfolg;
    case P_Hupe:
        if (!alarm || !alarm->hupe)
            return R_NichtAngeboten;
        a.r = *alarm->hupe ? 1 : 0;
        return R_Erfolg;
    case P_LoggerAn:
        if (!m_logger)
            return R_NichtAngeboten;
        a.r = m_logger->aktiviert ? 1 : 0;
        return R_Erfolg;
    case P_LoggerZyklisch:
        if (!m_logger)
            return R_NichtAngeboten;
        a.r = m_logger->zyklisch ? 1 : 0;
        return R_Erfolg;
    default: return R_NichtAngeboten;
    }
}

int16_t SimGeraet::ParameterSchreiben(int kanal, int parameter, int32_t wert, double s)
{
    std::optional<Alarmvorgabe>& alarm = m_alarme[std::size_t(kanal)];
    switch (parameter) {
    case P_Alarm:
    case P_Hupe: {
        const bool hupe = parameter == P_Hupe;
        if (!alarm || !(hupe ? alarm->hupe : alarm->an))
            return R_NichtAngeboten;
        // A setting marked fest can be read but not written, and only 0 and 1 are accepted.
        if ((hupe ? alarm->hupeFest : alarm->anFest) || (wert != 0 && wert != 1))
            return R_ParameterUngueltig;
        (hupe ? alarm->hupe : alarm->an) = wert == 1;
        return R_Erfolg;
    }
    case P_LoggerAn:
        if (!m_logger)
            return R_NichtAngeboten;
        // Records are brought up to s before the switch, so the recording holds what it had
        // gathered by then.
        Nachfuehren(s);
        if (wert == 0) {
            // Switching the logger off loses its memory; the program asks before it does so.
            m_logger->laeuft = false;
            m_logger->aufzeichnungen.clear();
            m_auswahl = -1;
        }
        // Any nonzero value switches the logger on, unlike P_LoggerZyklisch, which takes only 0
        // and 1.
        m_logger->aktiviert = wert != 0;
        return R_Erfolg;
    case P_LoggerZyklisch: {
        if (!m_logger)
            return R_NichtAngeboten;
        if (wert != 0 && wert != 1)
            return R_ParameterUngueltig;
        // Nachfuehren runs before the laeuft test, so a recording that has just filled the memory
        // counts as stopped and no longer blocks the change.
        Nachfuehren(s);
        if (m_logger->laeuft)
            return R_LoggerBeschaeftigt;
        const bool zyklisch = wert == 1;
        // A multi-recording logger only works cyclically, so it cannot be set to manual.
        if (m_logger->mehrfach && !zyklisch)
            return R_ParameterUngueltig;
        // Records of the other mode would lose their meaning: clear them first.
        if (zyklisch != m_logger->zyklisch && Belegt() > 0)
            return R_LoggerBeschaeftigt;
        m_logger->zyklisch = zyklisch;
        return R_Erfolg;
    }
    default: return R_NichtAngeboten;
    }
}

int16_t SimGeraet::Alarmgrenze(int kanal, int funktion, const Anfrage& an, Antwort& a)
{
    std::optional<Alarmvorgabe>& alarm = m_alarme[std::size_t(kanal)];
    if (!alarm)
        return R_NichtAngeboten;
    Alarmvorgabe& v = *alarm;
    switch (funktion) {
    case F_AlarmMin:
    case F_AlarmMax: {
        // Reads give a limit as a number and the delay in r; anything the preset lacks is not
        // offered.
        const std::optional<double>& g = funktion == F_AlarmMin ? v.min : v.max;
        if (!g)
            return R_NichtAngeboten;
        a.werte.zahlen = {*g};
        return R_Erfolg;
    }
    case F_AlarmVerzoegerung:
        if (!v.verzoegerung)
            return R_NichtAngeboten;
        a.r = uint32_t(*v.verzoegerung);
        return R_Erfolg;
    case F_AlarmMinSchreiben:
    case F_AlarmMaxSchreiben: {
        const bool unten = funktion == F_AlarmMinSchreiben;
        std::optional<double>& g = unten ? v.min : v.max;
        if (!g)
            return R_NichtAngeboten;
        if ((unten ? v.minFest : v.maxFest) || !HatB0(an) || !std::isfinite(B0(an)))
            return R_ParameterUngueltig;
        // Example with limit 20.0, bounds 0..50 and one decimal: sending 20.0 keeps it and answers
        // R_Erfolg; sending 63.27 stores 50 and answers R_WertAngepasst.
        const double gesendet = B0(an);
        // The value it holds is taken back as it is, whatever its resolution;
        // another is kept at the channel's resolution and inside what the
        // instrument allows.
        const double neu = gesendet == *g ? *g
                                          : Runde(std::clamp(gesendet, v.grenzeUnten, v.grenzeOben),
                                                  m_v.kanaele[std::size_t(kanal)].nachkommastellen);
        g = neu;
        a.werte.zahlen = {neu};
        return neu == gesendet ? R_Erfolg : R_WertAngepasst;
    }
    case F_AlarmVerzoegerungSchreiben: {
        if (!v.verzoegerung)
            return R_NichtAngeboten;
        if (v.verzoegerungFest)
            return R_ParameterUngueltig;
        const int32_t gesendet = int32_t(an.r);
        // The delay travels in r and is clamped to its bounds: with bounds 0..3600, sending 5000
        // stores 3600 and answers R_WertAngepasst.
        const int32_t neu = std::clamp(gesendet, v.verzoegerungUnten, v.verzoegerungOben);
        v.verzoegerung = neu;
        a.r = uint32_t(neu);
        return neu == gesendet ? R_Erfolg : R_WertAngepasst;
    }
    default: return R_NichtAngeboten;
    }
}

// Precondition: a logger is present. Memory in use is the sum of records over all recordings, both
// cyclic and manual.
qsizetype SimGeraet::Belegt() const
{
    qsizetype n = 0;
    for (const Aufzeichnung& a : m_logger->aufzeichnungen)
        n += a.Anzahl();
    return n;
}

const Aufzeichnung* SimGeraet::Lesbare() const
{
    const auto& liste = m_logger->aufzeichnungen;
    if (liste.empty())
        return nullptr;
    // An out-of-range or cleared selection falls back to the latest recording instead of failing.
    if (m_logger->mehrfach && m_auswahl >= 0 && m_auswahl < int(liste.size()))
        return &liste[std::size_t(m_auswahl)];
    return &liste.back();
}

void SimGeraet::Nachfuehren(double s)
{
    if (!m_logger || !m_logger->laeuft || m_logger->aufzeichnungen.empty())
        return;
    Aufzeichnung& r = m_logger->aufzeichnungen.back();
    const qsizetype vorher = r.Anzahl();
    // The running recording's own records are added back into the free room: with capacity 1000,
    // 300 records used and 50 of them its own, it may grow to 750.
    const qsizetype frei = m_logger->kapazitaet - Belegt() + vorher;
    // Records due by s are one at m_laufNull and one for each whole interval after it: with
    // interval 60, m_laufNull 100 and s 250, soll is floor(2.5) + 1 = 3. The 1e-9 keeps an s that
    // lands exactly on an interval from coming out one record short.
    qsizetype soll = qsizetype(std::floor((s - m_laufNull) / r.intervall + 1e-9)) + 1;
    // A call with an earlier s never removes records.
    soll = std::max(soll, vorher);
    // Reaching the free room exactly also stops the logger, so it never writes past its capacity.
    if (soll >= frei) {
        // Memory full: the logger stops by itself.
        soll = frei;
        m_logger->laeuft = false;
    }
    if (soll <= vorher)
        return;
    const int kanaele = Kanalzahl();
    for (int c = 0; c < kanaele; ++c) {
        std::vector<double>& spalte = r.werte[std::size_t(c)];
        spalte.reserve(std::size_t(soll));
        // Values come from the live curve at each record's own time, so filling late gives the
        // same values as filling on time.
        for (qsizetype i = vorher; i < soll; ++i)
            spalte.push_back(LiveWert(c, r.Zeit(i)));
    }
    // An L-Id column after the channels gives every new cyclic record the current location number
    // (1-based); the pointer moves only on manual records.
    if (int(r.werte.size()) > kanaele)
        r.werte.back().resize(std::size_t(soll), double(m_lidZeiger + 1));
}

bool SimGeraet::Zeichnet(double s)
{
    // Filling up to s first lets a recording that has filled the memory read as stopped.
    Nachfuehren(s);
    return m_logger && m_logger->laeuft;
}

qsizetype SimGeraet::Datensaetze(double s)
{
    Nachfuehren(s);
    // Counts the records of every recording, unlike F_Datensaetze, which reports only one
    // recording.
    return m_logger ? Belegt() : 0;
}

int16_t SimGeraet::Loggerbefehl(int32_t befehl, double s)
{
    // Precondition: m_logger is set; Loggerfunktion checks this before calling.
    Loggervorgabe& l = *m_logger;
    // A disabled logger refuses every command, stop included.
    if (!l.aktiviert)
        return R_LoggerBeschaeftigt;
    // There is one data column per channel, plus one for the L-Id when the preset has location
    // texts.
    const int datenkanaele = Kanalzahl() + (l.lidTexte.empty() ? 0 : 1);
    switch (befehl) {
    // Stopping keeps the records, which Loggerfunktion has already filled up to s.
    case LB_Stopp: l.laeuft = false; return R_Erfolg;
    case LB_Start:
        if (l.zyklisch) {
            if (l.laeuft)
                return R_LoggerBeschaeftigt;
            if (l.mehrfach) {
                if (int(l.aufzeichnungen.size()) >= l.maxAufzeichnungen)
                    return R_LoggerBeschaeftigt;
            } else {
                // One recording only: a new one replaces the old.
                l.aufzeichnungen.clear();
            }
            // The capacity is checked after the single-recording clear, so replacing an old
            // recording that filled the memory still works.
            if (Belegt() >= l.kapazitaet)
                return R_LoggerBeschaeftigt;
            Aufzeichnung a;
            a.zyklisch = true;
            a.intervall = l.intervall;
            // The first record time is the clock at s, and m_laufNull is the same whole second, so
            // Nachfuehren at once writes record 0 (soll = 1) at the start.
            a.ersterZeit = Uhr(s);
            a.werte.assign(std::size_t(datenkanaele), {});
            for (const Kanalvorgabe& k : m_v.kanaele)
                a.kanaldaten.push_back({k.nachkommastellen, k.einheit, k.messart});
            l.aufzeichnungen.push_back(std::move(a));
            l.laeuft = true;
            m_laufNull = std::floor(s); // in step with the clock's whole seconds
            Nachfuehren(s);
            return R_Erfolg;
        }
        // Manual mode: one record now, as a key press on the instrument would.
        if (Belegt() >= l.kapazitaet)
            return R_LoggerBeschaeftigt;
        // Manual records all go into one recording, created on the first start, and each record
        // stores its own time in zeiten instead of using an interval.
        if (l.aufzeichnungen.empty()) {
            Aufzeichnung a;
            a.zyklisch = false;
            a.werte.assign(std::size_t(datenkanaele), {});
            for (const Kanalvorgabe& k : m_v.kanaele)
                a.kanaldaten.push_back({k.nachkommastellen, k.einheit, k.messart});
            l.aufzeichnungen.push_back(std::move(a));
        }
        {
            Aufzeichnung& a = l.aufzeichnungen.front();
            const double jetzt = Uhr(s);
            a.zeiten.push_back(jetzt);
            for (int c = 0; c < Kanalzahl(); ++c)
                a.werte[std::size_t(c)].push_back(LiveWert(c, jetzt));
            if (datenkanaele > Kanalzahl()) {
                a.werte.back().push_back(double(m_lidZeiger + 1));
                // The simulated user walks from one location to the next.
                m_lidZeiger = (m_lidZeiger + 1) % int(l.lidTexte.size());
            }
        }
        return R_Erfolg;
    case LB_Loeschen:
        if (l.laeuft)
            return R_LoggerBeschaeftigt;
        // With a valid selection, a multi-recording logger deletes only that recording; otherwise
        // every recording goes. The selection is reset either way because the indices shift.
        if (l.mehrfach && m_auswahl >= 0 && m_auswahl < int(l.aufzeichnungen.size()))
            l.aufzeichnungen.erase(l.aufzeichnungen.begin() + m_auswahl);
        else
            l.aufzeichnungen.clear();
        m_auswahl = -1;
        return R_Erfolg;
    default: return R_ParameterUngueltig;
    }
}

int16_t SimGeraet::Loggerfunktion(int kanal, const Anfrage& an, double s, Antwort& a)
{
    if (!m_logger)
        return R_NichtAngeboten;
    // Every logger function sees the recording as it stands at s.
    Nachfuehren(s);
    Loggervorgabe& l = *m_logger;
    const int32_t rWert = int32_t(an.r);

    switch (an.funktion) {
    case F_LoggerBlock: {
        if (l.laeuft)
            return R_LoggerBeschaeftigt;
        const Aufzeichnung* r = Lesbare();
        int64_t erster = 0;
        // The first record must be a whole number inside the readable recording, and the count
        // must be 1..120.
        if (!r || !HatB0(an) || !GanzeZahl(B0(an), 0, r->Anzahl() - 1, erster) || rWert < 1 || rWert > 120)
            return R_ParameterUngueltig;
        // The block is cut at the recording's end: with 50 records, first 45 and 10 asked, n is 5.
        const qsizetype n = std::min<qsizetype>(rWert, r->Anzahl() - erster);
        const std::vector<double>& spalte = r->werte[std::size_t(kanal)];
        // The block names its first record, then its values.
        a.werte.zahlen.reserve(std::size_t(n) + 1);
        // The answer starts with the first record's index and then holds n values, and r reports
        // n.
        a.werte.zahlen.assign(1, double(erster));
        a.werte.zahlen.insert(a.werte.zahlen.end(), spalte.begin() + erster, spalte.begin() + erster + n);
        a.r = uint32_t(n);
        return R_Erfolg;
    }
    case F_ZyklusLesen: a.r = uint32_t(l.intervall); return R_Erfolg;
    case F_ZyklusSchreiben: {
        if (l.laeuft)
            return R_LoggerBeschaeftigt;
        int32_t neu = std::clamp(rWert, l.intervallMin, l.intervallMax);
        // With a list of known intervals, the clamped value is dropped and the entry nearest the
        // sent value wins; because of <=, a later entry at equal distance replaces an earlier one.
        // Example: with 10, 30, 60 and 45 sent, 60 wins.
        if (!l.intervallWahl.empty()) {
            // The nearest interval the instrument knows; the longer one on a tie.
            int32_t beste = l.intervallWahl.front();
            for (const int32_t w : l.intervallWahl)
                if (std::abs(int64_t(w) - rWert) <= std::abs(int64_t(beste) - rWert))
                    beste = w;
            neu = beste;
        }
        l.intervall = neu;
        a.r = uint32_t(neu);
        // The answer reports R_WertAngepasst whenever the stored interval differs from the one
        // sent.
        return neu == rWert ? R_Erfolg : R_WertAngepasst;
    }
    case F_LoggerBefehl: return Loggerbefehl(rWert, s);
    case F_Datensaetze:
        // A multi-recording logger counts the running recording; halted it reports 0
        // and tells its recordings through 237/239.
        if (l.mehrfach)
            a.r = uint32_t(l.laeuft ? l.aufzeichnungen.back().Anzahl() : 0);
        else
            a.r = uint32_t(l.aufzeichnungen.empty() ? 0 : l.aufzeichnungen.front().Anzahl());
        return R_Erfolg;
    case F_LoggerZustand: a.r = l.laeuft ? 1 : (l.aktiviert && Belegt() > 0 ? 7 : 0); return R_Erfolg;
    case F_LetzterDatensatz: {
        // While recording, this is the running recording's newest time; otherwise it is the
        // readable recording's; with none it is 0.0.
        const Aufzeichnung* r = l.laeuft ? &l.aufzeichnungen.back() : Lesbare();
        a.werte.zahlen = {r ? r->LetzteZeit() : 0.0};
        return R_Erfolg;
    }
    case F_Speichergroesse: a.r = uint32_t(l.kapazitaet); return R_Erfolg;
    // Free memory is the capacity minus the records of all recordings.
    case F_SpeicherFrei: a.r = uint32_t(l.kapazitaet - Belegt()); return R_Erfolg;
    case F_Aufzeichnungen:
        if (!l.mehrfach)
            return R_NichtAngeboten;
        a.r = uint32_t(l.aufzeichnungen.size());
        return R_Erfolg;
    case F_AufzeichnungenFrei:
        if (!l.mehrfach)
            return R_NichtAngeboten;
        a.r = uint32_t(l.maxAufzeichnungen - int(l.aufzeichnungen.size()));
        return R_Erfolg;
    case F_AufzeichnungWaehlen:
        if (!l.mehrfach)
            return R_NichtAngeboten;
        // -1 clears the selection, so Lesbare falls back to the latest recording.
        if (rWert < -1 || rWert >= int(l.aufzeichnungen.size()))
            return R_ParameterUngueltig;
        m_auswahl = rWert;
        a.r = uint32_t(rWert);
        return R_Erfolg;
    case F_AufzeichnungInfo: {
        const Aufzeichnung* r = Lesbare();
        if (!r)
            return R_ParameterUngueltig;
        // r tells how many numbers follow: count, last time and interval.
        a.werte.zahlen = {double(r->Anzahl()), r->LetzteZeit(), double(r->intervall)};
        a.r = 3;
        return R_Erfolg;
    }
    case F_Kanaldaten: {
        const Aufzeichnung* r = Lesbare();
        if (!r)
            return R_ParameterUngueltig;
        // These are the channel settings captured when the recording was created, not the
        // channel's current ones.
        const Kanaldaten& d = r->kanaldaten[std::size_t(kanal)];
        a.werte.zahlen = {double(d.nachkommastellen), double(d.einheit), double(d.messart)};
        a.r = 3;
        return R_Erfolg;
    }
    case F_Datensatz: {
        if (l.laeuft)
            return R_LoggerBeschaeftigt;
        const Aufzeichnung* r = Lesbare();
        int64_t index = 0;
        if (!r || !HatB0(an) || !GanzeZahl(B0(an), 0, r->Anzahl() - 1, index) || rWert < 1)
            return R_ParameterUngueltig;
        // r asks for up to that many numbers: the index, the time, then one per column, the L-Id
        // column included. With 3 channels and an L-Id column that is at most 6, and r = 2 gives
        // only the index and the time.
        const int n = std::min<int>(rWert, 2 + int(r->werte.size()));
        a.werte.zahlen.resize(std::size_t(n));
        a.werte.zahlen[0] = double(index);
        if (n > 1)
            a.werte.zahlen[1] = r->Zeit(index);
        for (int i = 2; i < n; ++i)
            a.werte.zahlen[std::size_t(i)] = r->werte[std::size_t(i - 2)][std::size_t(index)];
        a.r = uint32_t(n);
        return R_Erfolg;
    }
    default: return R_NichtAngeboten;
    }
}

int16_t SimGeraet::Kalibrierung(const Anfrage& an, Antwort& a)
{
    if (!m_v.kalibrierung)
        return R_NichtAngeboten;
    Kalibriervorgabe& k = *m_v.kalibrierung;
    int64_t item = 0;
    if (!HatB0(an) || !GanzeZahl(B0(an), 0, 100000, item))
        return R_ParameterUngueltig;
    const int32_t wert = int32_t(an.r);
    // Item 256 only switches the page; everything read afterwards depends on m_kalibrierseite.
    if (item == 256) {
        // Chooses what the other items mean: 0 the interval, 2 the history.
        if (wert != 0 && wert != 2)
            return R_ParameterUngueltig;
        m_kalibrierseite = wert;
        return R_Erfolg;
    }
    // Page 0 offers item 2 to read the interval and item 258 to set it, clamped to
    // 0..intervallMax; every other item is refused.
    if (m_kalibrierseite == 0) {
        if (item == 2) {
            a.r = uint32_t(k.intervall);
            return R_Erfolg;
        }
        if (item == 258) {
            const int32_t neu = std::clamp(wert, 0, k.intervallMax);
            k.intervall = neu;
            a.r = uint32_t(neu);
            return neu == wert ? R_Erfolg : R_WertAngepasst;
        }
        return R_ParameterUngueltig;
    }
    // On the history page, item 1 is the entry count, item 2 the extra value, and from item 3 on
    // each entry takes 8 items.
    if (item == 1) {
        a.r = uint32_t(k.eintraege.size());
        return R_Erfolg;
    }
    if (item == 2) {
        a.r = uint32_t(k.zusatzwert);
        return R_Erfolg;
    }
    // Example: item 13 gives satz 1 and teil 2, the first raw word of the second entry; items 3
    // and 4 are entry 0's seconds and date.
    const int64_t satz = (item - 3) / 8;
    if (item < 3 || satz >= int64_t(k.eintraege.size()))
        return R_ParameterUngueltig;
    const Kalibriereintrag& e = k.eintraege[std::size_t(satz)];
    const int teil = int((item - 3) % 8);
    // b + 1 seconds since midnight, b + 2 the date: the date word goes first
    // into the date conversion.
    a.r = uint32_t(teil == 0 ? e.sekunden : teil == 1 ? e.datum : e.roh[std::size_t(teil - 2)]);
    return R_Erfolg;
}

int16_t SimGeraet::LIdFunktion(const Anfrage& an, Antwort& a)
{
    if (!m_logger || m_logger->lidTexte.empty())
        return R_NichtAngeboten;
    const Loggervorgabe& l = *m_logger;
    switch (an.funktion) {
    case F_LIdAnzahl: a.r = uint32_t(l.lidTexte.size()); return R_Erfolg;
    case F_LIdLaenge: a.r = uint32_t(l.lidLaenge); return R_Erfolg;
    default: {
        // The texts are joined back to back and the first r bytes go out as bytes; asking for more
        // than there are returns them all, and r tells how many were sent.
        const int32_t gewuenscht = int32_t(an.r);
        if (gewuenscht < 1)
            return R_ParameterUngueltig;
        QByteArray alle;
        for (const QByteArray& t : l.lidTexte)
            alle.append(t);
        a.werte.alsBytes = true;
        a.werte.bytes = alle.left(gewuenscht);
        a.r = uint32_t(a.werte.bytes.size());
        return R_Erfolg;
    }
    }
}

} // namespace kovra::sim
