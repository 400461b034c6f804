#pragma once

#include "bus/quorlink/Austauschblock.h"
#include "data/Messdaten.h"
#include "instrument/Geraetetyp.h"
#include "instrument/Plausibilitaet.h"
#include "state/Programmzustand.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kovra {

// One instrument on the bus as its window sees it: identity, channel table,
// live values, clock and logger state, and the single-instrument logger
// commands. Every bus conversation and decision lives here; the window only
// shows the texts this class prepares and passes clicks in. Messages reach
// the user through the dialog seam, titled with the window's caption.
class QDXGeraet : public QObject {
    Q_OBJECT

public:
    explicit QDXGeraet(QObject* parent = nullptr);

    // --- Set by the window -------------------------------------------------
    QString Titel;            // the window's caption, for message titles
    int16_t Basisadresse = 0; // 0: a file window, or the instrument was lost

    // --- Identity and channel table -------------------------------------------
    int32_t IDNummer = 0;
    QString P_LoggerTyp;
    double P_ProgVersion = 0;
    int32_t GeraeteKennung = 0;
    int32_t GeraeteKanalzahl = 0;
    // Channel i (1-based) is element i - 1.
    std::vector<int32_t> KanalNachkommastellen, KanalEinheitCode, KanalMessartCode;
    std::vector<double> KanalMin, KanalMax;
    QStringList KanalEinheit, KanalMessart;

    QString P_LoggerID() const { return QString::number(IDNummer); }
    QString Typzeile() const { return m_typzeile; }
    Kalibrierseite Kalibrierung() const { return KalibrierseiteFuer(IDNummer); }

    // --- Live values: one row per channel --------------------------------------
    struct Messwertzeile {
        QString nummer, messart, wert;
    };
    const std::vector<Messwertzeile>& Messwerte() const { return m_messwerte; }

    // One quiet reading of every channel (no message boxes), for the live
    // refresh and the live recording. werte[i] is channel i + 1; NaN where
    // the channel gave no usable answer.
    struct Ablesung {
        double zeit = 0;
        std::vector<double> werte;
        int fehlend = 0;    // channels without a reading
        bool stumm = false; // no channel answered at all (line or instrument gone)
        bool Vollstaendig() const { return fehlend == 0 && !werte.empty(); }
    };
    // Reads the live values, stamped with `zeit` (day number), and shows them
    // in the live-value rows with the time of the reading. A channel without
    // an answer shows as missed, never with its old value.
    Ablesung LeseLivewerte(double zeit);
    // A reading that was due but could not be taken (the bus was busy): the
    // rows say so instead of showing values that are no longer current.
    void LivewerteVerpasst();
    // "read at <time>" of the last quiet reading; empty before the first.
    const QString& Ablesezeit() const { return m_ablesezeit; }

    // --- Clock panel -------------------------------------------------------------
    struct Uhranzeige {
        bool sichtbar = false;
        QString zeit;
        bool setzenSichtbar = true;
    };
    const Uhranzeige& Uhr() const { return m_uhr; }
    int16_t Abfragezaehler = 0;

    // --- Logger ------------------------------------------------------------------
    bool IsLogger = false;
    bool LoggerAktiviert = false;
    bool IsAktiv = false;
    bool LoggerZyklisch = false;
    int32_t LoggerZykluszeit = 0;
    bool LoggerMehrfach = false;
    int32_t LoggerMehrfachAufzeichnungen = 0;
    int32_t Info_Datensaetze = 0;
    int32_t LoggerSpeichergroesse = 0;
    int32_t LoggerSpeicherFrei = 0;
    double Info_Start = 0, Info_Stopp = 0;
    bool AufzeichnungslisteGueltig = false;
    bool DatenAusAufzeichnung = false;
    int16_t GeleseneAufzeichnung = 0;

    bool LoggerDeaktiviert() const { return IsLogger && !LoggerAktiviert; }
    // The last state read failed (its error is in the state line).
    bool ZustandFehler = false;
    bool LoggerHasData() const { return Info_Datensaetze != 0 || (LoggerMehrfachAufzeichnungen > 0 && LoggerMehrfach); }

    struct Loggeranzeige {
        QString zustand, modus;
        bool aufzeichnungenSichtbar = false;
        QString aufzeichnungen;
        QString datensaetze = QStringLiteral("---");
        QString start = QStringLiteral("---"), stopp = QStringLiteral("---");
        bool aufzeichnungsregisterSichtbar = false; // tab 1
        bool aufzeichnungslisteSichtbar = false;    // grd_Aufzeichnungen
    };
    const Loggeranzeige& Logger() const { return m_logger; }

    // --- Operations ----------------------------------------------------------------

    // Identification, channel table, live values and logger state, with the
    // progress window. False when the instrument did not answer the channel
    // count or the identification failed (reported; what was read stays).
    bool Laden();

    // Identification and channel table: false after a failure (reported in
    // an information box).
    bool LeseGeraetedaten();
    // Live values: false when the connection was lost (reported; Basisadresse
    // becomes 0).
    bool LeseMesswerte();
    // The poll: true while the instrument answers (or there is none), false
    // when it is lost. A line that drops one answer does not lose the
    // instrument: only kFehlabfragenBisVerloren polls in a row without an
    // answer do.
    bool LeseEchtzeit();
    static constexpr int kFehlabfragenBisVerloren = 3;
    // Returns Info_Datensaetze, or 0 after an error (shown in the state line).
    int32_t LeseLoggerzustand();
    // Reads the record count (228) into Info_Datensaetze; 0 or the code
    // that kept it from being read.
    int16_t Datensatzzahl();

    void UhrStellen();
    void LoggerStop();
    void LoggerClear();
    void LoggerStore();
    void LoggerDeactivate();

    // The identity and channel table as data files keep them, and back (a
    // file window describes the instrument its data came from).
    // The channel table as a data file keeps it; with a choice of channels
    // (1-based), theirs in that order, so that record k describes data channel k.
    Geraetebeschreibung Beschreibung(const std::vector<int16_t>& auswahl = {}) const;
    void SetzeBeschreibung(const Geraetebeschreibung& beschreibung);

    // The range of a channel's measured values, "0.00..14.00 pH".
    QString Messbereich(int kanal, int32_t einheitCode) const;

    // Checks of the numbers the instrument reports; the read-out uses the
    // same limits (the memory size among them).
    Plausibilitaet Pruefung;
    // The most records the logger can report: its memory size when known.
    int32_t HoechsteDatensatzzahl() const;
    // The message of a failed request: the implausible item when a check
    // refused the answer, else the library's text of the code.
    QString Fehlermeldung(int16_t rc) const;

signals:
    // Something the window shows changed.
    void anzeigeGeaendert();
    // A stop succeeded: the stop commands can be disabled at once.
    void gestoppt();
    // A quiet reading of the live values was taken (refresh or recording);
    // publishers hang here.
    void livewerteGelesen(const kovra::QDXGeraet::Ablesung& ablesung);

private:
    void KanaeleAnlegen(int32_t anzahl);
    // Reads the table entries of channel i (0-based); false ends the table.
    bool KanalLesen(int32_t i, quorlink::Austauschblock& block, int16_t& rc);
    QString Datensatzzeile() const;
    void ZeitenAnzeigen();
    int32_t Fehleranzeige(int16_t rc);
    // The parts of LeseLoggerzustand: each returns 0 or the code that ends it.
    void OhneAufzeichnung(int text);
    int16_t AktivierterLogger();
    int16_t ModusLesen(quorlink::Austauschblock& block);
    int16_t ZyklischenModusLesen(quorlink::Austauschblock& block);
    int16_t LaufzustandLesen(quorlink::Austauschblock& block);
    int16_t ZykluszeitLesen(quorlink::Austauschblock& block);
    int16_t DatensatzzahlLesen(quorlink::Austauschblock& block);
    int16_t ZeitenAusLetztemDatensatz(quorlink::Austauschblock& block);
    int16_t MehrfachDatensaetzeLesen(quorlink::Austauschblock& block);
    int16_t ZyklischDatensaetzeLesen(quorlink::Austauschblock& block);
    int16_t EinzelzeitenLesen(quorlink::Austauschblock& block);
    int16_t Parameter(int16_t nummer, int32_t& wert);
    void Melden(int art, const QString& titel, int16_t rc);
    // The poll heard nothing: true (still there) while it is fewer than
    // kFehlabfragenBisVerloren times in a row, then false (the loss reported
    // once).
    bool Fehlabfrage();
    // A whole number of the answer within min..max, else R_AntwortUnpassend.
    int16_t Ganzzahl(Pruefgegenstand was, int16_t rc, double wert, int64_t min, int64_t max, int32_t& ziel);

    int m_fehlabfragen = 0;
    QString m_ablesezeit;
    QString m_typzeile;
    std::vector<Messwertzeile> m_messwerte;
    Uhranzeige m_uhr;
    // The poll tells of a lost connection once, not at every tick that finds it.
    bool m_verlustGemeldet = false;
    Loggeranzeige m_logger;
};

// One line per instrument channel: " Display range <caption>, <min> ... <max>
// <unit>", joined by CR LF; for the print header.
QString DatenAnzeigebereich(const QDXGeraet& geraet, const Messdaten& daten);

// A date (day number) as the system's short date + ", " + long time.
QString DatumUndZeit(double datum);

} // namespace kovra
