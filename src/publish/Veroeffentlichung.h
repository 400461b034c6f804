#pragma once

#include "publish/Brokerverbindung.h"
#include "publish/Nachricht.h"
#include "publish/Postausgang.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace kovra {

// Every record of a data set as messages, record by record and channel by
// channel; the last record's messages are retained, so a new subscriber
// sees each channel's latest value at once.
class Datensatzquelle : public Nachrichtenquelle {
public:
    Datensatzquelle(const Brokerziel& ziel, const Instrumentangaben& instrument, const Messdaten& daten);
    std::optional<Nachricht> Naechste() override;
    void Bestaetigt(std::size_t) override {}
    uint64_t Gesamt() const { return uint64_t(m_bau.Datensaetze()) * uint64_t(m_bau.Kanalzahl()); }

private:
    Nachrichtenbau m_bau;
    int32_t m_datensatz = 1;
    int m_kanal = 1;
};

struct Sendeergebnis {
    bool ok = false;
    uint64_t bestaetigt = 0; // messages the broker acknowledged
    uint64_t abgelehnt = 0;  // messages the library refused, set aside
    uint64_t gesamt = 0;
    int neuverbindungen = 0; // connections made again after a loss
    QString meldung;         // why it failed
};

// Sends every record of a data set straight to the broker (for a file: the
// file itself is what survives a failure). The connection, the first one
// too, is tried every second until the broker takes messages; the send
// fails when nothing went forward for wartezeitMs. A message the library
// refuses is set aside and counted, the others go on. `hinweis` hears of
// every loss, every new connection and every refused message.
Sendeergebnis DatensatzSenden(const Brokerziel& ziel, const QByteArray& passwort, const Instrumentangaben& instrument,
                              const Messdaten& daten, int wartezeitMs,
                              const std::function<void(const QString&)>& hinweis = {});

// What the program publishes, from the settings.
struct Veroeffentlichungsauswahl {
    bool auslesungen = true;   // every record of a completed logger read-out
    bool live = true;          // live values and live-recording records
    QSet<int32_t> instrumente; // ID numbers; empty: every instrument
    bool Freigegeben(int32_t idNummer) const { return instrumente.isEmpty() || instrumente.contains(idNummer); }
};

// The program's publisher: records are queued on disk first and sent from
// there by a timer, so a broker that is away (or a program that is closed
// meanwhile) loses nothing. A lost connection is tried again at most two
// seconds apart. The queue's limit and a queue that cannot be written (a
// full disk, with the system's words) are reported once until the queue
// takes messages again, a topic the library refuses once per topic, damaged
// queue entries set aside once per find, all through the dialog seam. Connecting (resolving the host, the TCP
// and TLS handshakes, waiting for the broker's answer) runs on a thread of
// its own, so the thread of the windows never waits for a broker.
class Veroeffentlicher : public QObject {
    Q_OBJECT
public:
    Veroeffentlicher(Brokerziel ziel, QByteArray passwort, Veroeffentlichungsauswahl auswahl, QString ordner,
                     QObject* parent = nullptr);
    ~Veroeffentlicher() override;

    // Opens the queue and starts sending. False (and a message) when the
    // queue cannot be used.
    bool Starten();

    // Every record of a completed read-out, when read-outs of this
    // instrument are published. False when they were not queued (full).
    bool AuslesungVeroeffentlichen(const Instrumentangaben& instrument, const Messdaten& daten, const QString& name);
    // One record i (1..N) of a data set: a live value or a live-recording
    // record, when live values of this instrument are published. A live
    // record gives the offset from UTC it was taken at.
    bool DatensatzVeroeffentlichen(const Instrumentangaben& instrument, const Messdaten& daten, int32_t i,
                                   std::optional<int> versatzSekunden = std::nullopt);
    // One reading of the live refresh, taken just now at `zeit` (day
    // number): werte[k - 1] of channel k with its caption and unit; channels
    // without a reading (NaN) are left out. Published like a live record.
    bool AblesungVeroeffentlichen(const Instrumentangaben& instrument, const QStringList& beschriftungen,
                                  const QStringList& einheiten, double zeit, const std::vector<double>& werte);

    // Sends what it can now (the timer calls it).
    void Pumpen();

    const Postausgang& Ausgang() const { return *m_ausgang; }
    // Messages the queue could not take for a write error (a full disk),
    // and the system's words for the last one.
    uint64_t NichtEingereiht() const { return m_nichtEingereiht; }
    const QString& Schreibfehler() const { return m_schreibfehler; }
    // Messages the library refused, set aside.
    uint64_t Abgelehnt() const { return m_sender ? m_sender->Abgelehnte() : 0; }
    bool Verbunden() const { return m_verbindung && m_verbindung->Verbunden(); }
    // A connection attempt is under way.
    bool Verbindet() const { return bool(m_versuch); }
    const Verbindungsstatus& LetzterStatus() const { return m_status; }
    const Brokerziel& Ziel() const { return m_ziel; }

private:
    struct Versuch; // one connection attempt, shared with its thread

    bool Einreihen(const std::vector<Nachricht>& nachrichten, const QString& was);
    void VersuchBeendet(const std::shared_ptr<Versuch>& versuch);
    void Abgelehnt(const Nachricht& n, const QString& grund);
    void BeiseiteMelden();

    Brokerziel m_ziel;
    QByteArray m_passwort;
    Veroeffentlichungsauswahl m_auswahl;
    std::unique_ptr<Postausgang> m_ausgang;
    std::unique_ptr<Brokerverbindung> m_verbindung;
    std::shared_ptr<Versuch> m_versuch; // the attempt under way, or null
    std::unique_ptr<Sender> m_sender;
    std::unique_ptr<Nachrichtenquelle> m_quelle;
    Verbindungsstatus m_status;
    QTimer m_takt;
    qint64 m_naechsterVersuch = 0;
    int m_wartezeit = 1000;
    bool m_vollGemeldet = false;
    bool m_schreibfehlerGemeldet = false;
    uint64_t m_nichtEingereiht = 0;
    QString m_schreibfehler;
    QSet<QByteArray> m_abgelehnteThemen; // each said once
    int m_beiseiteGemeldet = 0;
};

// The program's publisher while publishing is switched on, else nullptr.
Veroeffentlicher* AktiverVeroeffentlicher();
void SetzeVeroeffentlicher(Veroeffentlicher* v);

} // namespace kovra
