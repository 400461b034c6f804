/*
 * Talks to one instrument over the quorlink bus with QLTransmit and turns its answers into the
 * channel table, the live-value rows, the clock panel and the logger panel, then emits
 * anzeigeGeaendert so the window can redraw. Laden reads the channel count first, because
 * KanaeleAnlegen sizes every table from it, and then reads the identification, the live values and
 * the logger state in that order. LeseEchtzeit is the periodic poll: it counts silent polls
 * through Fehlabfrage and re-reads the record count and the logger state on a fixed cycle.
 * LeseLoggerzustand walks the logger through a chain of steps that share one exchange block, and
 * every logger command re-reads that state afterwards except LoggerStore. Numbers the instrument
 * reports pass through Pruefung, so a refused answer becomes R_AntwortUnpassend with a readable
 * text.
 */
#include "instrument/QDXGeraet.h"

#include "instrument/Verlustmeldung.h"

#include "common/Fehlertext.h"
#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kovra {

using namespace quorlink;

namespace {

// Converts an interval in seconds into a fraction of a day number, as ZeitenAusLetztemDatensatz
// needs when it counts back from the last record.
constexpr int kSekundenProTag = 86400;

// Puts the request values into b[0] and R before sending. The same block then holds the answer,
// which the callers read from it after the call.
int16_t Senden(int16_t adresse, int16_t funktion, Austauschblock& block, double b0, int32_t r)
{
    block.b[0] = b0;
    block.SetzeR(r);
    return QLTransmit(adresse, funktion, block);
}

} // namespace

// The day number is converted with Datum::ZuQDateTime, and date and time are each formatted in the
// system locale.
QString DatumUndZeit(double datum)
{
    const QLocale locale = QLocale::system();
    const QDateTime zeit = Datum::ZuQDateTime(datum);
    return locale.toString(zeit.date(), KurzesDatumsformat(locale)) + QStringLiteral(", ")
           + locale.toString(zeit.time(), LangesZeitformat(locale));
}

QString DatenAnzeigebereich(const QDXGeraet& geraet, const Messdaten& daten)
{
    // Up to 15 significant digits are written with the locale's decimal sign in place of '.', so a
    // range of 0.5 shows as "0,5" under a comma locale.
    const QChar dezimal = QLocale::system().decimalPoint().at(0);
    const auto zahl = [dezimal](double v) { return QString::number(v, 'g', 15).replace(QLatin1Char('.'), dezimal); };
    QStringList zeilen;
    // Data channel i holds instrument channel i, or the one a choice names.
    const int32_t n = daten.Geraetekanaele.empty() ? geraet.GeraeteKanalzahl : int32_t(daten.Geraetekanaele.size());
    // With a choice, c is the 1-based choice entry turned 0-based, while the caption and unit
    // still come from data channel i. For example, the choice {3, 1} gives instrument channel 3's
    // range under data caption 0, then channel 1's under caption 1.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = daten.Geraetekanaele.empty() ? i : daten.Geraetekanaele[std::size_t(i)] - 1;
        // An entry outside the table ends the list at that point, so later entries are not shown
        // either.
        if (c < 0 || c >= int32_t(geraet.KanalMin.size()))
            break;
        // QStringList::value gives an empty string for an index past the end, so missing captions
        // or units leave a gap instead of failing.
        zeilen << QLatin1Char(' ') + LadeText(951) + QLatin1Char(' ') + daten.DatenMessart.value(i)
                      + QStringLiteral(", ") + zahl(geraet.KanalMin[std::size_t(c)]) + QStringLiteral(" ... ")
                      + zahl(geraet.KanalMax[std::size_t(c)]) + QLatin1Char(' ') + daten.DatenEinheit.value(i);
    }
    return zeilen.join(QStringLiteral("\r\n"));
}

QDXGeraet::QDXGeraet(QObject* parent) : QObject(parent)
{
}

void QDXGeraet::Melden(int art, const QString& titel, int16_t rc)
{
    // The int is cast back to Meldungsart; the text comes from Fehlermeldung, so a refused answer
    // shows what the check found.
    Dialoge().Meldung(Meldungsart(art), titel, Fehlermeldung(rc));
}

QString QDXGeraet::Fehlermeldung(int16_t rc) const
{
    // The check's text is used only when the code is R_AntwortUnpassend and the check recorded a
    // failure; every other code shows the library text.
    return rc == R_AntwortUnpassend && Pruefung.Fehler() ? Pruefung.Text() : FehlerText(rc);
}

int16_t QDXGeraet::Ganzzahl(Pruefgegenstand was, int16_t rc, double wert, int64_t min, int64_t max, int32_t& ziel)
{
    // An earlier failure passes through unchanged, so chained requests keep the first code and
    // leave ziel untouched.
    if (rc != R_Erfolg)
        return rc;
    return Pruefung.Ganzzahl(was, wert, min, max, ziel) ? int16_t(R_Erfolg) : int16_t(R_AntwortUnpassend);
}

int32_t QDXGeraet::HoechsteDatensatzzahl() const
{
    // A size of 0 means unknown, so record counts are bounded by kMaxSpeichergroesse instead.
    return LoggerSpeichergroesse > 0 ? LoggerSpeichergroesse : kMaxSpeichergroesse;
}

bool QDXGeraet::Fehlabfrage()
{
    // The count rises before the comparison: with kFehlabfragenBisVerloren at 3, the first and
    // second silent polls still return true and the third returns false.
    if (++m_fehlabfragen < kFehlabfragenBisVerloren)
        return true;
    // std::exchange raises the flag and returns its old value, so the loss is reported once until
    // LeseEchtzeit clears the flag on the next answer.
    if (!std::exchange(m_verlustGemeldet, true))
        InstrumentVerlorenMelden(Titel);
    return false;
}

// Every table is rebuilt to exactly anzahl zeroed or empty entries, so the old values never mix
// with a new channel count; 0 empties them all.
void QDXGeraet::KanaeleAnlegen(int32_t anzahl)
{
    const std::size_t n = std::size_t(anzahl);
    KanalNachkommastellen.assign(n, 0);
    KanalEinheitCode.assign(n, 0);
    KanalMessartCode.assign(n, 0);
    KanalMin.assign(n, 0);
    KanalMax.assign(n, 0);
    KanalEinheit = QStringList(anzahl);
    KanalMessart = QStringList(anzahl);
    m_messwerte.assign(n, {});
    for (std::size_t i = 0; i < n; ++i)
        m_messwerte[i].nummer = QString::number(i + 1);
}

bool QDXGeraet::Laden()
{
    // The program state's QDXLaedt is handed to a Merker for the length of the load.
    Merker laedt(Zustand().QDXLaedt);
    GeraeteKanalzahl = 0;
    bool ok = false;
    {
        Sanduhrzeit sanduhr;
        auto fortschritt = Dialoge().ZeigeFortschritt(LadeText(20) + QStringLiteral(": ") + LadeText(2)
                                                      + QLatin1Char(' ') + QString::number(Basisadresse));
        fortschritt->SetzeWert(0);
        // A fresh load starts with no stale check text and no counted silent polls.
        Pruefung.Zuruecksetzen();
        m_fehlabfragen = 0;
        Austauschblock block;
        int16_t rc = QLTransmit(Basisadresse, F_Kanalzahl, block);
        fortschritt->SetzeWert(33);
        // The count sizes every channel table: a lie about it must not.
        if (rc == R_Erfolg)
            rc = Ganzzahl(Pruefgegenstand::Kanalzahl, rc, block.RInt(), 0, kMaxGeraetekanaele, GeraeteKanalzahl);
        // A failure IstLeitungsfehler accepts ends the load with empty tables and an error box,
        // before any table is sized from a count that was never read.
        if (IstLeitungsfehler(rc)) {
            fortschritt.reset();
            GeraeteKanalzahl = 0;
            KanaeleAnlegen(0);
            Dialoge().Meldung(Meldungsart::Fehler, Routinentitel(Titel, QStringLiteral(", QDX_laden")),
                              Fehlermeldung(rc));
            emit anzeigeGeaendert();
            return false;
        }
        // Any other failure, or a count of 0, still opens one channel so the window has a row to
        // show.
        if (rc != R_Erfolg || GeraeteKanalzahl <= 0)
            GeraeteKanalzahl = 1;
        KanaeleAnlegen(GeraeteKanalzahl);
        fortschritt->SetzeWert(66);
        // A live value without an answer means the instrument is gone: the
        // load fails on that, with that said, and reads nothing further.
        if (LeseGeraetedaten() && LeseMesswerte()) {
            fortschritt->SetzeWert(100);
            // The logger state is read only once the identification and the live values have both
            // succeeded. The recording flags are reset because a new load has read no recording
            // yet.
            LeseLoggerzustand();
            AufzeichnungslisteGueltig = false;
            DatenAusAufzeichnung = false;
            GeleseneAufzeichnung = 0;
            ok = true;
        }
    }
    emit anzeigeGeaendert();
    return ok;
}

bool QDXGeraet::KanalLesen(int32_t i, Austauschblock& block, int16_t& rc)
{
    // Lists the codes a step accepts; any other code ends the table, and rc keeps that code for
    // the caller's message.
    const auto angenommen = [&rc](std::initializer_list<int16_t> codes) {
        return std::find(codes.begin(), codes.end(), rc) != codes.end();
    };
    const int16_t adresse = int16_t(Basisadresse + i);
    rc = QLTransmit(adresse, F_Nachkommastellen, block);
    // The decimals must come back as a success within 0..kMaxNachkommastellen; even "not offered"
    // ends the table here.
    rc = Ganzzahl(Pruefgegenstand::Nachkommastellen, rc, block.RInt(), 0, kMaxNachkommastellen,
                  KanalNachkommastellen[i]);
    if (rc != 0)
        return false;
    rc = QLTransmit(adresse, F_BereichMin, block);
    // The bound is stored whatever the code is, so with an invalid or missing value the channel
    // keeps what the shared block held.
    KanalMin[i] = block.b[0];
    if (!angenommen({0, R_WertUngueltig, R_NichtAngeboten}))
        return false;
    rc = QLTransmit(adresse, F_BereichMax, block);
    KanalMax[i] = block.b[0];
    if (!angenommen({0, R_WertUngueltig, R_NichtAngeboten}))
        return false;
    // Codes pick texts by adding the language offset: they stay in their
    // range. A function not offered leaves the block's result as it was.
    const auto code = [&](int32_t& ziel) {
        if (rc == R_NichtAngeboten)
            GanzzahlImBereich(block.RInt(), 0, kMaxCode, ziel);
        else if (rc == 0)
            rc = Ganzzahl(Pruefgegenstand::Code, rc, block.RInt(), 0, kMaxCode, ziel);
    };
    rc = QLTransmit(adresse, F_Einheit, block);
    code(KanalEinheitCode[i]);
    if (!angenommen({0, R_NichtAngeboten}))
        return false;
    rc = QLTransmit(adresse, F_Messart, block);
    code(KanalMessartCode[i]);
    if (!angenommen({0, R_NichtAngeboten}))
        return false;
    // Text lookups add the language offset to the code, so a unit code of 5 under an offset of
    // 1000 asks for text 1005.
    KanalEinheit[i] = GetUnit(KanalEinheitCode[i] + Zustand().DLLSprache);
    KanalMessart[i] = GetMeasurement(KanalMessartCode[i] + Zustand().DLLSprache);
    m_messwerte[i].messart = KanalMessart[i];
    return true;
}

bool QDXGeraet::LeseGeraetedaten()
{
    // One exchange block for the whole identification: a value the instrument
    // does not offer (-38) leaves what the block held before.
    Austauschblock block;
    // The current version and ID are sent as the request values, so an instrument that does not
    // answer them hands back the values already held.
    int16_t rc = Senden(Basisadresse, F_Firmware, block, P_ProgVersion, GeraeteKennung);
    P_ProgVersion = block.b[0];
    GeraeteKennung = block.RInt();
    // Only negative codes make the identification incomplete; the channel loop stops at the first
    // channel whose table cannot be read.
    bool vollstaendig = rc >= 0;
    for (int32_t i = 0; vollstaendig && i < GeraeteKanalzahl; ++i)
        vollstaendig = KanalLesen(i, block, rc);
    if (!vollstaendig) {
        Dialoge().Meldung(Meldungsart::Information, Titel, Fehlermeldung(rc));
        return false;
    }
    // The code of this request is not looked at: IDNummer takes the block's R, and the type and
    // type line are derived from it.
    QLTransmit(Basisadresse, F_ID, block);
    IDNummer = block.RInt();
    P_LoggerTyp = GeraeteTyp(IDNummer);
    m_typzeile = kovra::Typzeile(P_LoggerTyp, P_ProgVersion);
    return true;
}

bool QDXGeraet::LeseMesswerte()
{
    Sanduhrzeit sanduhr;
    Austauschblock block;
    for (int32_t i = 0; i < GeraeteKanalzahl; ++i) {
        const int16_t adresse = int16_t(Basisadresse + i);
        // The type and unit codes are replaced only when the request succeeds; otherwise the
        // table's codes stay.
        if (QLTransmit(adresse, F_Messart, block) == 0)
            GanzzahlImBereich(block.RInt(), 0, kMaxCode, KanalMessartCode[i]);
        if (QLTransmit(adresse, F_Einheit, block) == 0)
            GanzzahlImBereich(block.RInt(), 0, kMaxCode, KanalEinheitCode[i]);
        KanalEinheit[i] = GetUnit(KanalEinheitCode[i] + Zustand().DLLSprache);
        KanalMessart[i] = GetMeasurement(KanalMessartCode[i] + Zustand().DLLSprache);
        m_messwerte[i].messart = KanalMessart[i];

        const int16_t rc = QLTransmit(adresse, F_Messwert, block);
        const double wert = block.b[0];
        // No answer means the instrument is gone. Setting Basisadresse to 0 makes later polls and
        // live readings treat it as absent.
        if (rc == R_KeineAntwort) {
            Dialoge().Meldung(Meldungsart::Information, Titel, LadeText(703));
            Basisadresse = 0;
            emit anzeigeGeaendert();
            return false;
        }
        // Codes below 0 other than R_WertUngueltig show as the error prefix plus the number. An
        // instrument error value gets its own text, and any other value is formatted with the
        // decimals in R.
        if (rc < 0 && rc != R_WertUngueltig)
            m_messwerte[i].wert = Zustand().FehlerPraefix + QString::number(rc);
        else if (IstFehlerwert(wert))
            m_messwerte[i].wert = GetErrorMessageFL(wert, Zustand().DLLSprache);
        else
            m_messwerte[i].wert = FormatDezimal(wert, block.RInt()) + QLatin1Char(' ') + KanalEinheit[i];
    }
    emit anzeigeGeaendert();
    return true;
}

QDXGeraet::Ablesung QDXGeraet::LeseLivewerte(double zeit)
{
    Ablesung ablesung;
    ablesung.zeit = zeit;
    // Taking the smaller of the count and the row count keeps the indexes inside m_messwerte if
    // the two ever differ.
    const int32_t kanaele = std::min<int32_t>(GeraeteKanalzahl, int32_t(m_messwerte.size()));
    ablesung.werte.assign(std::size_t(std::max(kanaele, 0)), std::numeric_limits<double>::quiet_NaN());
    int stumm = 0;
    Austauschblock block;
    // With no address nothing is asked, and every value stays NaN.
    for (int32_t i = 0; i < kanaele && Basisadresse != 0; ++i) {
        const int16_t rc = QLTransmit(int16_t(Basisadresse + i), F_Messwert, block);
        const double wert = block.b[0];
        QString& anzeige = m_messwerte[std::size_t(i)].wert;
        // -36 comes with a value the instrument shows; bytes that are no
        // number are no reading.
        if ((rc == R_Erfolg || rc == R_WertUngueltig) && std::isfinite(wert)) {
            ablesung.werte[std::size_t(i)] = wert;
            anzeige = IstFehlerwert(wert)
                          ? GetErrorMessageFL(wert, Zustand().DLLSprache)
                          : FormatDezimal(wert, block.RInt()) + QLatin1Char(' ') + KanalEinheit.value(i);
            continue;
        }
        ++ablesung.fehlend;
        // R_AntwortUnpassend means something did answer, so only the other line failures count
        // toward stumm. With three channels, one refused answer and two good ones give fehlend 1
        // and stumm false.
        if (IstLeitungsfehler(rc) && rc != R_AntwortUnpassend)
            ++stumm;
        anzeige = LadeText(1604);
        // No answer at all on the first channel: the instrument is away. The
        // others are not asked, so a silent instrument costs the bus one
        // channel's tries, not all of them, and holds up the others less.
        if (i == 0 && rc == R_KeineAntwort) {
            for (int32_t j = 1; j < kanaele; ++j)
                m_messwerte[std::size_t(j)].wert = LadeText(1604);
            ablesung.fehlend = kanaele;
            stumm = kanaele;
            break;
        }
    }
    // stumm is only true when every channel failed on the line; an empty table is never stumm.
    ablesung.stumm = kanaele > 0 && stumm == kanaele;
    const QLocale locale = QLocale::system();
    // The shown time is the time of the reading passed in, not the current time.
    m_ablesezeit = LadeText(1603).arg(locale.toString(Datum::ZuQDateTime(zeit).time(), LangesZeitformat(locale)));
    emit anzeigeGeaendert();
    // The rows are updated before subscribers receive the reading.
    emit livewerteGelesen(ablesung);
    return ablesung;
}

void QDXGeraet::LivewerteVerpasst()
{
    // Every row is overwritten, so no value from an earlier reading stays visible.
    for (Messwertzeile& zeile : m_messwerte)
        zeile.wert = LadeText(1604);
    emit anzeigeGeaendert();
}

QString QDXGeraet::Datensatzzeile() const
{
    // Several recordings: the count, then the free records, e.g. "120 (880 " plus text 937 plus
    // ")". One recording: the count, then text 936 and the memory size.
    if (LoggerMehrfach) {
        return QString::number(Info_Datensaetze) + QStringLiteral(" (") + QString::number(LoggerSpeicherFrei)
               + QLatin1Char(' ') + LadeText(937) + QLatin1Char(')');
    }
    return QString::number(Info_Datensaetze) + QStringLiteral(" (") + LadeText(936)
           + QString::number(LoggerSpeichergroesse) + QLatin1Char(')');
}

bool QDXGeraet::LeseEchtzeit()
{
    // A window with no instrument hides the clock and counts as a successful poll.
    if (Basisadresse == 0) {
        m_uhr.sichtbar = false;
        return true;
    }
    m_uhr.sichtbar = true;
    Austauschblock block;
    int16_t rc = QLTransmit(Basisadresse, F_UhrLesen, block);
    // An instrument without a clock has still answered, so the silent-poll count is reset, but the
    // loss flag is not cleared here.
    if (rc == R_NichtAngeboten) {
        m_fehlabfragen = 0;
        m_uhr.setzenSichtbar = false;
        m_uhr.zeit = LadeText(705);
        m_logger.datensaetze = QStringLiteral("---");
        emit anzeigeGeaendert();
        return true;
    }
    // An answer that does not fit is an answer: the instrument is there.
    if (IstLeitungsfehler(rc) && rc != R_AntwortUnpassend)
        return Fehlabfrage();
    // An answer resets the counting and allows a later loss to be reported again.
    m_fehlabfragen = 0;
    m_verlustGemeldet = false;
    // A code other than success is shown in place of the time, and the logger state is refreshed
    // on every such poll.
    if (rc != 0) {
        m_uhr.zeit = Zustand().FehlerPraefix + QString::number(rc);
        m_logger.datensaetze = QStringLiteral("---");
        LeseLoggerzustand();
        emit anzeigeGeaendert();
        return true;
    }
    // A clock that lost its time (a battery change) reads outside the years it
    // can hold: it says so in words and stays settable.
    const bool imBereich = block.b[0] >= kFruehestesDatum && block.b[0] < kSpaetestesDatum;
    m_uhr.zeit = imBereich ? DatumUndZeit(block.b[0]) : LadeText(1750);
    m_uhr.setzenSichtbar = true;
    // The counter runs 1..7: the record count is read at 2, 4 and 6, and at 7 the full logger
    // state is read and the counter returns to 0.
    ++Abfragezaehler;
    if (Abfragezaehler % 2 == 0) {
        int32_t datensaetze = 0;
        rc = QLTransmit(Basisadresse, F_Datensaetze, block);
        // Unlike a silent clock request, a silent count request that reaches the loss limit also
        // clears Basisadresse.
        if (IstLeitungsfehler(rc) && rc != R_AntwortUnpassend) {
            if (Fehlabfrage())
                return true;
            Basisadresse = 0;
            return false;
        }
        rc = Ganzzahl(Pruefgegenstand::Datensaetze, rc, block.RInt(), 0, HoechsteDatensatzzahl(), datensaetze);
        if (rc != 0) {
            m_logger.datensaetze = QStringLiteral("---");
        } else {
            // Only a changed count re-reads the logger state and marks the recording list as
            // stale.
            if (datensaetze != Info_Datensaetze) {
                Info_Datensaetze = datensaetze;
                LeseLoggerzustand();
                AufzeichnungslisteGueltig = false;
            }
            if (LoggerMehrfach) {
                rc = QLTransmit(Basisadresse, F_SpeicherFrei, block);
                rc = Ganzzahl(Pruefgegenstand::Datensaetze, rc, block.RInt(), 0, HoechsteDatensatzzahl(),
                              LoggerSpeicherFrei);
                m_logger.datensaetze = rc == 0 ? Datensatzzeile() : QStringLiteral("---");
            } else {
                // With one recording the free space is worked out, e.g. 1000 - 120 = 880.
                LoggerSpeicherFrei = LoggerSpeichergroesse - Info_Datensaetze;
                m_logger.datensaetze = Datensatzzeile();
            }
        }
    }
    if (Abfragezaehler >= 7) {
        Abfragezaehler = 0;
        LeseLoggerzustand();
    }
    emit anzeigeGeaendert();
    return true;
}

int16_t QDXGeraet::Parameter(int16_t nummer, int32_t& wert)
{
    Austauschblock block;
    // The parameter number goes out in b[0]; the value comes back in R.
    const int16_t rc = Senden(Basisadresse, F_ParameterLesen, block, nummer, 0);
    wert = block.RInt();
    return rc;
}

void QDXGeraet::ZeitenAnzeigen()
{
    // A time of 0 was never read and shows as "-?-"; with no records both times show "---".
    const auto zeit = [](double datum) { return datum == 0 ? QStringLiteral("-?-") : DatumUndZeit(datum); };
    if (Info_Datensaetze != 0) {
        m_logger.start = zeit(Info_Start);
        m_logger.stopp = zeit(Info_Stopp);
    } else {
        m_logger.start = m_logger.stopp = QStringLiteral("---");
    }
    m_logger.aufzeichnungsregisterSichtbar = LoggerMehrfach;
    m_logger.aufzeichnungslisteSichtbar = LoggerMehrfachAufzeichnungen != 0;
}

int32_t QDXGeraet::Fehleranzeige(int16_t rc)
{
    // Returns 0, so LeseLoggerzustand returns 0 after an error, as its callers expect.
    ZustandFehler = true;
    m_logger.zustand = rc == R_AntwortUnpassend && Pruefung.Fehler() ? Pruefung.Text()
                                                                     : Zustand().FehlerPraefix + QString::number(rc);
    m_logger.modus.clear();
    m_logger.start = m_logger.stopp = QStringLiteral("---");
    emit anzeigeGeaendert();
    return 0;
}

void QDXGeraet::OhneAufzeichnung(int text)
{
    // Clears every multi-recording fact, so a logger without recordings never shows stale counts.
    m_logger.zustand = LadeText(text);
    m_logger.modus.clear();
    Info_Datensaetze = 0;
    LoggerMehrfach = false;
    LoggerMehrfachAufzeichnungen = 0;
    m_logger.aufzeichnungenSichtbar = false;
}

int32_t QDXGeraet::LeseLoggerzustand()
{
    ZustandFehler = false;
    IsLogger = false;
    IsAktiv = false;
    // A check failure left over from an earlier request must not label this reading's error.
    Pruefung.Zuruecksetzen();
    int32_t wert = 0;
    const int16_t rc = Parameter(P_LoggerAn, wert);
    // Not offered means there is no logger (text 706); a value of 0 means a logger that is
    // switched off (text 707); any other value means an activated logger, read step by step.
    if (rc == R_NichtAngeboten) {
        OhneAufzeichnung(706);
    } else if (rc != 0) {
        return Fehleranzeige(rc);
    } else if (wert == 0) {
        IsLogger = true;
        LoggerAktiviert = false;
        OhneAufzeichnung(707);
    } else {
        IsLogger = true;
        LoggerAktiviert = true;
        if (const int16_t fehler = AktivierterLogger(); fehler != 0)
            return Fehleranzeige(fehler);
    }
    ZeitenAnzeigen();
    emit anzeigeGeaendert();
    return Info_Datensaetze;
}

// The state of an activated logger, step by step. Every step returns 0 or
// the code that ends the reading (shown in the state line). The steps share
// one exchange block, as the instrument expects.
int16_t QDXGeraet::AktivierterLogger()
{
    Austauschblock block;
    // The size request is sent with both request values at 0.
    const int16_t rc = Senden(Basisadresse, F_Speichergroesse, block, 0, 0);
    // Cleared first, so a failed or unoffered size stays 0 and HoechsteDatensatzzahl falls back to
    // its maximum.
    LoggerSpeichergroesse = 0;
    // A size the instrument does not offer stays 0; only a size out of range stops.
    if (Ganzzahl(Pruefgegenstand::Speichergroesse, rc, block.RInt(), 0, kMaxSpeichergroesse, LoggerSpeichergroesse)
        == R_AntwortUnpassend)
        return R_AntwortUnpassend;
    // The mode sets LoggerZyklisch and LoggerMehrfach, and the run state sets IsAktiv; the record
    // steps chosen below depend on all three.
    if (const int16_t fehler = ModusLesen(block); fehler != 0)
        return fehler;
    if (const int16_t fehler = LaufzustandLesen(block); fehler != 0)
        return fehler;
    if (LoggerZyklisch && LoggerMehrfach)
        return MehrfachDatensaetzeLesen(block);
    if (LoggerZyklisch)
        return ZyklischDatensaetzeLesen(block);
    if (Info_Datensaetze > 0)
        return EinzelzeitenLesen(block);
    return 0;
}

int16_t QDXGeraet::ModusLesen(Austauschblock& block)
{
    int32_t modus = 0;
    if (const int16_t rc = Parameter(P_LoggerZyklisch, modus); rc != 0)
        return rc;
    // Only 1 means cyclic; every other value is read as a logger that keeps one time per record.
    if (modus == 1)
        return ZyklischenModusLesen(block);
    LoggerZyklisch = false;
    m_logger.modus = LadeText(451);
    LoggerMehrfach = false;
    LoggerMehrfachAufzeichnungen = 0;
    m_logger.aufzeichnungenSichtbar = false;
    return 0;
}

// A cyclic logger that answers the recordings count keeps several recordings.
int16_t QDXGeraet::ZyklischenModusLesen(Austauschblock& block)
{
    LoggerZyklisch = true;
    int32_t aufzeichnungen = 0;
    // The recording count can be out of range, missing or absent from the instrument, and those
    // three cases end differently below.
    int16_t rc = QLTransmit(Basisadresse, F_Aufzeichnungen, block);
    rc = Ganzzahl(Pruefgegenstand::Aufzeichnungen, rc, block.RInt(), 0, kMaxAufzeichnungen, aufzeichnungen);
    // Only "not offered" makes a logger of one recording; a lost answer
    // would read a multi-recording logger as one and lose its recordings.
    if (rc != 0 && rc != R_NichtAngeboten)
        return rc;
    // Here rc is R_NichtAngeboten: one recording, whose interval must still be readable.
    if (rc != 0) {
        LoggerMehrfach = false;
        LoggerMehrfachAufzeichnungen = 0;
        if ((rc = ZykluszeitLesen(block)) != 0)
            return rc;
        m_logger.modus = LadeText(450) + QLatin1Char(' ') + IntervallText(LoggerZykluszeit);
    } else {
        LoggerMehrfach = true;
        // A changed recording count makes the shown recording list stale.
        if (aufzeichnungen != LoggerMehrfachAufzeichnungen)
            AufzeichnungslisteGueltig = false;
        LoggerMehrfachAufzeichnungen = aufzeichnungen;
        m_logger.aufzeichnungen = QString::number(LoggerMehrfachAufzeichnungen);
        // The free count is added only when it is answered; it is shown as received.
        if (QLTransmit(Basisadresse, F_AufzeichnungenFrei, block) == 0)
            m_logger.aufzeichnungen += QStringLiteral(" (") + QString::number(block.RInt()) + QLatin1Char(' ')
                                       + LadeText(937) + QLatin1Char(')');
    }
    m_logger.aufzeichnungenSichtbar = LoggerMehrfach;
    return 0;
}

int16_t QDXGeraet::LaufzustandLesen(Austauschblock& block)
{
    if (const int16_t rc = QLTransmit(Basisadresse, F_LoggerZustand, block); rc != 0)
        return rc;
    const int32_t zustand = block.RInt();
    // States 0 and 7 show text 709 and leave IsAktiv false; any other state shows text 708 and
    // marks the logger as running.
    if (zustand == 0 || zustand == 7) {
        m_logger.zustand = LadeText(709);
    } else {
        m_logger.zustand = LadeText(708);
        IsAktiv = true;
    }
    // The channel table read when the instrument was opened describes every
    // channel the logger holds; a count that differs now (0 reads as 1)
    // contradicts it, and a read-out on it would lose or invent channels.
    if (const int16_t rc = QLTransmit(Basisadresse, F_Kanalzahl, block); rc != 0)
        return rc;
    const int32_t kanaele = std::max<int32_t>(1, block.RInt());
    // A table that was never loaded (count 0) skips this comparison. Four table channels against a
    // reported 0 (read as 1) is refused, and the state line then shows the check's text.
    if (GeraeteKanalzahl > 0 && kanaele != GeraeteKanalzahl) {
        Pruefung.Widerspruch(LadeText(1701).arg(block.RInt()).arg(GeraeteKanalzahl));
        return R_AntwortUnpassend;
    }
    return 0;
}

int16_t QDXGeraet::ZykluszeitLesen(Austauschblock& block)
{
    const int16_t rc = QLTransmit(Basisadresse, F_ZyklusLesen, block);
    // An interval must be at least 1 second, so the times derived from it never divide or step by
    // 0.
    return Ganzzahl(Pruefgegenstand::Intervall, rc, block.RInt(), 1, kMaxIntervall, LoggerZykluszeit);
}

// Negative codes also set the records line to "---".
int16_t QDXGeraet::DatensatzzahlLesen(Austauschblock& block)
{
    int16_t rc = QLTransmit(Basisadresse, F_Datensaetze, block);
    // The count is written straight into Info_Datensaetze, and codes of 0 or above go back to the
    // caller without touching the records line.
    rc = Ganzzahl(Pruefgegenstand::Datensaetze, rc, block.RInt(), 0, HoechsteDatensatzzahl(), Info_Datensaetze);
    if (rc < 0)
        m_logger.datensaetze = QStringLiteral("---");
    return rc;
}

int16_t QDXGeraet::Datensatzzahl()
{
    Austauschblock block;
    // The check is reset so that only this request's refusal can label the error.
    Pruefung.Zuruecksetzen();
    return DatensatzzahlLesen(block);
}

// The first record lies (records - 1) intervals before the last one.
int16_t QDXGeraet::ZeitenAusLetztemDatensatz(Austauschblock& block)
{
    int16_t rc = QLTransmit(Basisadresse, F_LetzterDatensatz, block);
    // A date that fails the check, or a first record it rules out for this count and interval,
    // turns the answer into a refusal.
    if (rc == 0
        && (!Pruefung.Datum(block.b[0]) || !Pruefung.ErsterDatensatz(block.b[0], Info_Datensaetze, LoggerZykluszeit)))
        rc = R_AntwortUnpassend;
    if (rc == 0)
        Info_Stopp = block.b[0];
    // With 10 records at 60 s before stop day D, the start is D - 9 × 60 / 86400 = D - 0.00625. On
    // failure, Info_Stopp keeps its earlier value and the start is still derived from it.
    Info_Start = Info_Stopp - double(Info_Datensaetze - 1) * LoggerZykluszeit / kSekundenProTag;
    return rc;
}

int16_t QDXGeraet::MehrfachDatensaetzeLesen(Austauschblock& block)
{
    int16_t rc = 0;
    // Only a running logger has a current count and a last record; an inactive one shows 0 records
    // and the free memory.
    if (IsAktiv) {
        if ((rc = DatensatzzahlLesen(block)) < 0)
            return rc;
        // The interval is read before the first record's time is derived from it.
        if ((rc = ZykluszeitLesen(block)) != 0)
            return rc;
        if (Info_Datensaetze > 0 && (rc = ZeitenAusLetztemDatensatz(block)) != 0)
            return rc;
    } else {
        Info_Datensaetze = 0;
        if ((rc = ZykluszeitLesen(block)) != 0)
            return rc;
        m_logger.datensaetze = QStringLiteral("0");
        rc = QLTransmit(Basisadresse, F_SpeicherFrei, block);
        rc = Ganzzahl(Pruefgegenstand::Datensaetze, rc, block.RInt(), 0, HoechsteDatensatzzahl(), LoggerSpeicherFrei);
    }
    m_logger.modus = LadeText(450) + QLatin1Char(' ') + IntervallText(LoggerZykluszeit);
    // Only the free-memory answer of an inactive logger can reach this line with a code; the
    // running path has already returned on every code.
    if (rc != 0) {
        m_logger.datensaetze = QStringLiteral("---");
        return rc;
    }
    m_logger.datensaetze = Datensatzzeile();
    return 0;
}

int16_t QDXGeraet::ZyklischDatensaetzeLesen(Austauschblock& block)
{
    int16_t rc = DatensatzzahlLesen(block);
    if (rc < 0)
        return rc;
    // The free records are worked out from the memory size, as for a logger with one recording.
    LoggerSpeicherFrei = LoggerSpeichergroesse - Info_Datensaetze;
    m_logger.datensaetze = Datensatzzeile();
    if (Info_Datensaetze > 0 && (rc = ZeitenAusLetztemDatensatz(block)) != 0)
        return rc;
    return 0;
}

// A logger that is not cyclic keeps a time with every record: the first and
// the last give the times (an instrument without the function leaves them).
int16_t QDXGeraet::EinzelzeitenLesen(Austauschblock& block)
{
    int16_t rc = 0;
    const auto zeitLesen = [&](int32_t datensatz, double& ziel) {
        // The record index goes out in b[0] and 2 in R; the record's time comes back in b[1].
        rc = Senden(Basisadresse, F_Datensatz, block, datensatz, 2);
        if (rc == 0 && !Pruefung.Datum(block.b[1]))
            rc = R_AntwortUnpassend;
        if (rc == 0)
            ziel = block.b[1];
        return rc == 0 || rc == R_NichtAngeboten;
    };
    // Called only with at least one record, so Info_Datensaetze - 1 is a valid last index. The
    // last record is not asked for once the first has failed.
    if (!zeitLesen(0, Info_Start) || !zeitLesen(Info_Datensaetze - 1, Info_Stopp))
        return rc;
    return 0;
}

void QDXGeraet::UhrStellen()
{
    Austauschblock block;
    // Instrument clocks hold whole seconds: the fraction is dropped, never rounded up.
    const int16_t rc = Senden(Basisadresse, F_UhrStellen, block, Datum::JetztGanzeSekunden(), 0);
    // Only negative codes are reported; other codes pass silently.
    if (rc < 0)
        Melden(int(Meldungsart::Warnung), Titel, rc);
}

void QDXGeraet::LoggerStop()
{
    Austauschblock block;
    // The stop command is LB_Stopp in R with b[0] at 0.
    const int16_t rc = Senden(Basisadresse, F_LoggerBefehl, block, 0, LB_Stopp);
    if (rc < 0)
        Melden(int(Meldungsart::Warnung), Titel, rc);
    else
        emit gestoppt();
    // The state is re-read whether or not the stop succeeded, so the panel shows what the
    // instrument now reports.
    LeseLoggerzustand();
}

void QDXGeraet::LoggerClear()
{
    Austauschblock block;
    if (LoggerMehrfach)
        Senden(Basisadresse, F_AufzeichnungWaehlen, block, 0, -1);
    // The data-from-recording flags are dropped before the clear is sent, even if it then fails.
    DatenAusAufzeichnung = false;
    GeleseneAufzeichnung = 0;
    const int16_t rc = Senden(Basisadresse, F_LoggerBefehl, block, 0, LB_Loeschen);
    if (rc < 0)
        Melden(int(Meldungsart::Information), Titel + QStringLiteral(": ") + LadeText(322), rc);
    LeseLoggerzustand();
}

void QDXGeraet::LoggerStore()
{
    Austauschblock block;
    // No state is re-read here; the next poll shows the start.
    const int16_t rc = Senden(Basisadresse, F_LoggerBefehl, block, 0, LB_Start);
    if (rc < 0)
        Melden(int(Meldungsart::Warnung), Titel, rc);
}

void QDXGeraet::LoggerDeactivate()
{
    Austauschblock block;
    // The parameter number goes in b[0] and the new value 0 in R. The state is re-read only when
    // the write succeeds.
    const int16_t rc = Senden(Basisadresse, F_ParameterSchreiben, block, P_LoggerAn, 0);
    if (rc < 0)
        Melden(int(Meldungsart::Warnung), Titel + QStringLiteral(": ") + LadeText(454), rc);
    else
        LeseLoggerzustand();
}

Geraetebeschreibung QDXGeraet::Beschreibung(const std::vector<int16_t>& auswahl) const
{
    Geraetebeschreibung b;
    b.IDNummer = IDNummer;
    const auto kanal = [this](std::size_t i) {
        return Geraetekanal{KanalEinheitCode[i], KanalMessartCode[i], KanalNachkommastellen[i], KanalMin[i],
                            KanalMax[i]};
    };
    // With no choice, every channel in table order is described; the loop that follows then adds
    // nothing.
    if (auswahl.empty()) {
        for (std::size_t i = 0; i < KanalMin.size(); ++i)
            b.kanaele.push_back(kanal(i));
    }
    for (const int16_t c : auswahl) {
        // Entries outside 1..size are skipped: the choice {2, 9, 1} on four channels describes
        // channels 2 and 1.
        if (c >= 1 && std::size_t(c) <= KanalMin.size())
            b.kanaele.push_back(kanal(std::size_t(c - 1)));
    }
    return b;
}

void QDXGeraet::SetzeBeschreibung(const Geraetebeschreibung& b)
{
    // The type and type line follow the stored ID, while P_ProgVersion stays as it was.
    IDNummer = b.IDNummer;
    P_LoggerTyp = GeraeteTyp(IDNummer);
    m_typzeile = kovra::Typzeile(P_LoggerTyp, P_ProgVersion);
    GeraeteKanalzahl = int32_t(b.kanaele.size());
    // The channel count is the number of described channels, and the tables are rebuilt to that
    // size before they are filled.
    KanaeleAnlegen(GeraeteKanalzahl);
    for (std::size_t i = 0; i < b.kanaele.size(); ++i) {
        const Geraetekanal& k = b.kanaele[i];
        KanalEinheitCode[i] = k.einheitCode;
        KanalMessartCode[i] = k.messartCode;
        KanalNachkommastellen[i] = k.nachkommastellen;
        KanalMin[i] = k.min;
        KanalMax[i] = k.max;
        KanalEinheit[i] = GetUnit(k.einheitCode + Zustand().DLLSprache);
        KanalMessart[i] = GetMeasurement(k.messartCode + Zustand().DLLSprache);
        m_messwerte[i].messart = KanalMessart[i];
    }
    emit anzeigeGeaendert();
}

QString QDXGeraet::Messbereich(int kanal, int32_t einheitCode) const
{
    // kanal is 1-based; an out-of-range channel gives an empty string.
    if (kanal < 1 || kanal > int(KanalMin.size()))
        return {};
    const int32_t stellen = KanalNachkommastellen[kanal - 1];
    // Both bounds use the channel's decimals, but the unit comes from the caller's code, not from
    // the channel's own code.
    return FormatDezimal(KanalMin[kanal - 1], stellen) + QStringLiteral("..")
           + FormatDezimal(KanalMax[kanal - 1], stellen) + QLatin1Char(' ')
           + GetUnit(einheitCode + Zustand().DLLSprache);
}

} // namespace kovra
