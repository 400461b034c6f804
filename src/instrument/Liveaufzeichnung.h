#pragma once

#include "common/Zeitquelle.h"
#include "data/Messdaten.h"
#include "instrument/QDXGeraet.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QTimer;

namespace kovra {

// Records the live values of one instrument on the computer: a record every
// interval (1 s .. 1 h), each with its own time, appended to the data set of
// the instrument's window in the form of a manual recording, so the table,
// diagrams, export, print and .bmd files take it like any read-out.
//
// Readings share the bus with the poll on the one user-interface thread; a
// reading that falls due while a read-out, a logger dialog, the search, a
// window load or a view restore holds the bus is missed, not invented. A
// reading where a channel did not answer is missed too. An instrument that
// stays silent for kStummBisVerloren readings in a row is lost: the
// recording stops, says so, and keeps its records. While it is silent it is
// read half an interval (at most 5 s) after its due time, so its unanswered requests do
// not hold up the readings of other instruments on the same bus.
//
// Readings are ordered and spaced by a monotonic clock; each record stores
// the local wall time of its reading (Zeitquelle). So the hour that repeats
// when daylight-saving time ends is recorded twice over, once per pass, the
// skipped spring hour leaves no gap, and a clock set back or forward (by hand
// or by NTP) neither drops readings nor invents them: the records after the
// step carry the time the clock shows from then on.
//
// Long runs are kept safe by a recovery file (.bmd, written whole and put in
// place atomically) at least every kSicherungSekunden.
class Liveaufzeichnung : public QObject {
    Q_OBJECT

public:
    enum class Zustand { Aus, Laeuft, Pausiert };
    enum class Ergebnis { Aufgenommen, Verpasst, Belegt, Verloren };

    static constexpr int kMinIntervall = 1;
    static constexpr int kMaxIntervall = 3600;
    static constexpr int kSicherungSekunden = 60;
    static constexpr int kStummBisVerloren = QDXGeraet::kFehlabfragenBisVerloren;

    Liveaufzeichnung(QDXGeraet& geraet, Messdaten& daten, QObject* parent = nullptr);
    ~Liveaufzeichnung() override;

    int Intervall() const { return m_intervall; }
    // The interval a new recording is offered with (stored per user).
    static int GespeichertesIntervall();
    static void SpeichereIntervall(int sekunden);
    // False (nothing changed) outside kMinIntervall..kMaxIntervall. A running
    // recording takes the new interval from its next record on.
    bool SetzeIntervall(int sekunden);

    Zustand Status() const { return m_zustand; }
    bool Laeuft() const { return m_zustand == Zustand::Laeuft; }
    bool Aktiv() const { return m_zustand != Zustand::Aus; }

    // Makes the data set an empty manual recording of the instrument's
    // channels and takes a record every interval, the first when the
    // computer's clock next turns a whole second.
    // False without an instrument.
    bool Starten();
    void Pausieren();
    void Fortsetzen();
    // Ends the recording; the records and the recovery file stay (the file
    // goes when the data set is saved or given up: Verwerfen).
    void Stoppen();

    // The computer's clocks and time zone. Tests and the benchmark put in
    // clocks of their own and, with the timer off, call Messen themselves.
    void SetzeZeitquelle(Zeitquelle zeit);
    void SetzeTimerAn(bool an) { m_timerAn = an; }

    // One reading now: appends a record when the bus is free and every
    // channel answered.
    Ergebnis Messen();

    // --- Recovery ------------------------------------------------------------
    // The file the recording is kept in while it runs (empty: none), and how
    // many seconds (of the recording's clock) may pass between two writes.
    void SetzeWiederherstellungsdatei(const QString& pfad, int sekunden = kSicherungSekunden);
    const QString& Wiederherstellungsdatei() const { return m_datei; }
    // Writes the recovery file now; false (and the reason in Fehler) when it
    // could not be written.
    bool Sichern();
    // The recording's data are saved or given up: the recovery file goes.
    void Verwerfen();
    // The data set holds other records now (a read-out replaced it): the
    // recording ends, gives its recovery file up and counts no records.
    void Abgeben();
    const QString& Fehler() const { return m_fehler; }

    // --- What the window shows ---------------------------------------------------
    int32_t Aufgenommen() const { return m_aufgenommen; }
    int Verpasst() const { return m_verpasst; }
    // The offset from UTC (seconds) of the last record's wall time: it tells
    // the two passes of the repeated autumn hour apart.
    int LetzterVersatz() const { return m_letzterVersatz; }
    // Day number of the last reading taken (recorded or missed), 0 before one.
    double LetzteAblesung() const { return m_letzteAblesung; }
    // "recording: 12 records, last at 12:00:01 (1 missed)".
    QString Statuszeile() const;

    // Whether one of the program's long operations holds the bus.
    static bool BusBelegt();

    // --- Timing (monotonic milliseconds) -------------------------------------------
    // The first reading: just after the system clock next turns a whole second.
    static qint64 ErsteFaelligkeit(qint64 monoJetzt, qint64 systemJetzt);
    // The reading after the one due at `faellig`: an interval later by the
    // monotonic clock, moved by at most half a second onto a whole second of
    // the system clock (which NTP may have stepped), so records an interval
    // apart also read an interval apart. Readings whose time passed while the
    // program was held up are counted in `verpasst`, not taken late.
    static qint64 NaechsteFaelligkeit(qint64 faellig, qint64 schrittMs, qint64 monoJetzt, qint64 systemJetzt,
                                      int& verpasst);

signals:
    // A record was appended at `datensatz` (1-based) of the data set of the
    // instrument at `basisadresse`. Views and publishers hang here.
    void datensatzAngehaengt(int16_t basisadresse, int32_t datensatz);
    // Started, paused, resumed or stopped.
    void zustandGeaendert();
    // The instrument stopped answering: the recording ended, its records stay.
    void verloren();

private:
    void Faellig();
    void Raster();
    void Planen();
    void DatensatzVorbereiten();

    QDXGeraet& m_geraet;
    Messdaten& m_daten;
    int m_intervall = 10;
    Zustand m_zustand = Zustand::Aus;
    Zeitquelle m_zeit;
    bool m_timerAn = true;
    QTimer* m_timer = nullptr;
    qint64 m_faelligMs = 0;      // when the next reading is due, monotonic ms
    bool m_aufgeschoben = false; // the due reading of a silent instrument waits
    static constexpr int kAufschubMaxMs = 5000;
    // Readings start just after the second turns, not on its edge.
    static constexpr qint64 kVersatzMs = 5;
    int32_t m_aufgenommen = 0;
    int m_verpasst = 0;
    int m_stumm = 0;
    qint64 m_letzteMonoton = 0; // monotonic time of the last record
    int m_letzterVersatz = 0;
    double m_letzteAblesung = 0;

    QString m_datei;
    int m_sicherungSekunden = kSicherungSekunden;
    qint64 m_gesichert = 0;     // monotonic time of the last write of the recovery file
    bool m_ungesichert = false; // records since then
    QString m_fehler;
};

} // namespace kovra
