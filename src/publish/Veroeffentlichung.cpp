/*
 * Turns data sets and single readings into MQTT messages and gets them to a broker in two ways.
 * DatensatzSenden sends one data set straight over a blocking connection: a Datensatzquelle feeds
 * a Sender, and the connection is retried until nothing has gone forward for the given waiting
 * time. Veroeffentlicher instead appends batches to the on-disk Postausgang through Einreihen. A
 * 100 ms timer then drives Pumpen, which lets the Sender drain the queue through Ausgangsquelle.
 * While disconnected, Pumpen starts a connection attempt on a detached thread whose result comes
 * back to VersuchBeendet on the publisher's thread; Pumpen does nothing until Starten has created
 * the sender.
 */
#include "publish/Veroeffentlichung.h"

#include "common/Benutzerdialoge.h"
#include "text/Texte.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>
#include <mutex>
#include <thread>

namespace kovra {
namespace {

// The publisher AktiverVeroeffentlicher returns: set only by SetzeVeroeffentlicher, and cleared by
// the destructor when the publisher being destroyed is the one registered.
Veroeffentlicher* g_aktiv = nullptr;

// Upper bound on one connection attempt, both for the clamped attempts of DatensatzSenden and for
// the background attempt in Pumpen.
constexpr int kVerbindungszeitMs = 3000;
// A broker that is back is found again within this: the pause between two
// attempts never grows beyond it.
constexpr int kNeuerVersuchMs = 1000;
// Cap for the pause between failed background attempts: from 1000 ms it doubles to 2000 and stays
// there.
constexpr int kLaengsteWartezeitMs = 2000;

// The queue as a source for the sender.
class Ausgangsquelle : public Nachrichtenquelle {
public:
    explicit Ausgangsquelle(Postausgang& ausgang) : m_ausgang(ausgang) {}
    // The Sender reads the next message and reports confirmations straight to the disk queue, so
    // each confirmation advances the queue's recorded position.
    std::optional<Nachricht> Naechste() override { return m_ausgang.Naechste(); }
    void Bestaetigt(std::size_t anzahl) override { m_ausgang.Bestaetigt(anzahl); }

private:
    Postausgang& m_ausgang;
};

} // namespace

// Shared through a shared_ptr by the publisher and the detached connecting thread, so it lives
// until both are done with it; sperre orders the thread's write of status against the destructor
// setting verlassen.
struct Veroeffentlicher::Versuch {
    std::mutex sperre;
    bool verlassen = false; // the publisher is gone: nobody to tell
    std::unique_ptr<Brokerverbindung> verbindung;
    Verbindungsstatus status;
};

Datensatzquelle::Datensatzquelle(const Brokerziel& ziel, const Instrumentangaben& instrument, const Messdaten& daten)
    : m_bau(ziel, instrument, daten)
{
}

std::optional<Nachricht> Datensatzquelle::Naechste()
{
    // Order is record by record, channel by channel: with 2 channels and 3 records the pairs run
    // (1,1),(1,2),(2,1),(2,2),(3,1),(3,2), then nullopt.
    if (m_bau.Kanalzahl() == 0 || m_datensatz > m_bau.Datensaetze())
        return std::nullopt;
    Nachricht n;
    // Only the last record's messages are retained, so the broker keeps the newest value of each
    // channel.
    m_bau.Baue(m_datensatz, m_kanal, m_datensatz == m_bau.Datensaetze(), n);
    if (++m_kanal > m_bau.Kanalzahl()) {
        m_kanal = 1;
        ++m_datensatz;
    }
    return n;
}

Sendeergebnis DatensatzSenden(const Brokerziel& ziel, const QByteArray& passwort, const Instrumentangaben& instrument,
                              const Messdaten& daten, int wartezeitMs,
                              const std::function<void(const QString&)>& hinweis)
{
    const auto sagen = [&](const QString& text) {
        if (hinweis)
            hinweis(text);
    };
    Sendeergebnis ergebnis;
    Datensatzquelle quelle(ziel, instrument, daten);
    ergebnis.gesamt = quelle.Gesamt();
    Sender sender(quelle, [&](const Nachricht& n, const QString& grund) { sagen(Ablehnungstext(n, grund)); });
    Brokerverbindung verbindung(ziel, passwort);
    // Every wait, the first connection included, ends once nothing went
    // forward for wartezeitMs; a connection made again is no progress.
    QElapsedTimer seitFortschritt;
    seitFortschritt.start();
    // Milliseconds left before the stall limit; it goes negative once the limit has passed.
    const auto rest = [&] { return wartezeitMs - seitFortschritt.elapsed(); };
    // Tries until connected, the waiting time is over, or the broker refused
    // the login or TLS, which trying again does not change.
    const auto verbinden = [&]() {
        for (;;) {
            const Verbindungsstatus status = verbindung.Verbinden(
                int(std::clamp<qint64>(rest(), 1, kVerbindungszeitMs)));
            if (status.Ok())
                return true;
            if (status.fehler == Verbindungsfehler::Anmeldung || status.fehler == Verbindungsfehler::Tls
                || rest() <= 0) {
                ergebnis.meldung = Verbindungstext(status, ziel);
                return false;
            }
            // The pause is what is left of the waiting time, but never more than kNeuerVersuchMs
            // and never less than 1 ms.
            QThread::msleep(ulong(std::clamp<qint64>(rest(), 1, kNeuerVersuchMs)));
        }
    };
    bool verbunden = verbinden();
    uint64_t zuletzt = 0;
    while (verbunden && !sender.Fertig()) {
        // A true result means still connected; progress is a change in confirmed plus refused
        // messages, and only that restarts the stall timer.
        if (sender.Schritt(verbindung, 50)) {
            if (sender.Bestaetigte() + sender.Abgelehnte() != zuletzt) {
                zuletzt = sender.Bestaetigte() + sender.Abgelehnte();
                seitFortschritt.restart();
            } else if (rest() <= 0) {
                ergebnis.meldung = QStringLiteral("the broker acknowledged nothing for %1 s").arg(wartezeitMs / 1000);
                break;
            }
            continue;
        }
        sagen(Verbindungstext(verbindung.Status(), ziel));
        verbunden = verbinden();
        if (!verbunden)
            break;
        ++ergebnis.neuverbindungen;
        sagen(Verbindungstext(verbindung.Status(), ziel));
        sender.Neuverbunden();
    }
    ergebnis.bestaetigt = sender.Bestaetigte();
    ergebnis.abgelehnt = sender.Abgelehnte();
    // Success means the sender finished; only then is the connection closed before returning.
    ergebnis.ok = sender.Fertig();
    if (ergebnis.ok)
        verbindung.Trennen();
    return ergebnis;
}

// --- The program's publisher ------------------------------------------------------------

Veroeffentlicher::Veroeffentlicher(Brokerziel ziel, QByteArray passwort, Veroeffentlichungsauswahl auswahl,
                                   QString ordner, QObject* parent)
    : QObject(parent)
    , m_ziel(std::move(ziel))
    , m_passwort(std::move(passwort))
    , m_auswahl(std::move(auswahl))
    , m_ausgang(std::make_unique<Postausgang>(std::move(ordner)))
{
    // Pumpen runs every 100 ms once Starten has started the timer.
    m_takt.setInterval(100);
    connect(&m_takt, &QTimer::timeout, this, &Veroeffentlicher::Pumpen);
}

Veroeffentlicher::~Veroeffentlicher()
{
    if (g_aktiv == this)
        g_aktiv = nullptr;
    if (m_versuch) {
        // An attempt under way is not waited for: its thread finishes alone,
        // tells nobody and takes its connection with it.
        std::lock_guard<std::mutex> sperre(m_versuch->sperre);
        m_versuch->verlassen = true;
    }
    if (m_verbindung)
        m_verbindung->Trennen();
    // The password bytes are overwritten before the buffer is released.
    m_passwort.fill('\0');
}

bool Veroeffentlicher::Starten()
{
    QString meldung;
    if (!m_ausgang->Oeffnen(meldung)) {
        Dialoge().Meldung(Meldungsart::Fehler, LadeText(1650), LadeText(1677).arg(m_ausgang->Datei(), meldung));
        return false;
    }
    if (!meldung.isEmpty())
        Dialoge().Meldung(Meldungsart::Warnung, LadeText(1650), meldung);
    // Damaged entries found while opening were already reported in meldung, so BeiseiteMelden
    // reports only those found later.
    m_beiseiteGemeldet = m_ausgang->Beiseitegelegt();
    m_quelle = std::make_unique<Ausgangsquelle>(*m_ausgang);
    m_sender = std::make_unique<Sender>(*m_quelle,
                                        [this](const Nachricht& n, const QString& grund) { Abgelehnt(n, grund); });
    m_takt.start();
    return true;
}

bool Veroeffentlicher::Einreihen(const std::vector<Nachricht>& nachrichten, const QString& was)
{
    switch (m_ausgang->Einreihen(nachrichten)) {
    // Success re-arms both warnings, so the next full queue or write failure is reported again.
    case Postausgang::Einreihung::Eingereiht: m_vollGemeldet = m_schreibfehlerGemeldet = false; return true;
    case Postausgang::Einreihung::Voll:
        // Said once until the queue has taken something again.
        if (!m_vollGemeldet)
            Dialoge().Meldung(Meldungsart::Warnung, LadeText(1650), LadeText(1676).arg(m_ausgang->Wartend()).arg(was));
        m_vollGemeldet = true;
        return false;
    case Postausgang::Einreihung::Schreibfehler:
        // Counts the messages lost to write failures; a full queue refuses the batch without
        // counting it.
        m_nichtEingereiht += nachrichten.size();
        m_schreibfehler = m_ausgang->Fehler();
        // Said once until the queue has taken something again.
        if (!m_schreibfehlerGemeldet)
            Dialoge().Meldung(Meldungsart::Fehler, LadeText(1650),
                              LadeText(1772).arg(m_ausgang->Datei(), m_schreibfehler, was));
        m_schreibfehlerGemeldet = true;
        return false;
    }
    return false;
}

bool Veroeffentlicher::AuslesungVeroeffentlichen(const Instrumentangaben& instrument, const Messdaten& daten,
                                                 const QString& name)
{
    if (!m_auswahl.auslesungen || !m_auswahl.Freigegeben(instrument.idNummer) || daten.Leer())
        return false;
    Datensatzquelle quelle(m_ziel, instrument, daten);
    std::vector<Nachricht> alle;
    alle.reserve(std::size_t(quelle.Gesamt()));
    // Collected into one batch so the queue takes the whole readout or none of it.
    while (std::optional<Nachricht> n = quelle.Naechste())
        alle.push_back(std::move(*n));
    return Einreihen(alle, name);
}

bool Veroeffentlicher::DatensatzVeroeffentlichen(const Instrumentangaben& instrument, const Messdaten& daten, int32_t i,
                                                 std::optional<int> versatzSekunden)
{
    if (!m_auswahl.live || !m_auswahl.Freigegeben(instrument.idNummer) || i < 1 || i > daten.Datensaetze())
        return false;
    Nachrichtenbau bau(m_ziel, instrument, daten);
    bau.SetzeVersatz(versatzSekunden);
    std::vector<Nachricht> satz;
    bau.BaueDatensatz(i, true, satz);
    return Einreihen(satz, Nachrichtenbau::InstrumentEbene(instrument.idNummer));
}

bool Veroeffentlicher::AblesungVeroeffentlichen(const Instrumentangaben& instrument, const QStringList& beschriftungen,
                                                const QStringList& einheiten, double zeit,
                                                const std::vector<double>& werte)
{
    if (!m_auswahl.live || !m_auswahl.Freigegeben(instrument.idNummer))
        return false;
    Messdaten daten;
    // The reading becomes a one-record data set, so the same builder makes its messages.
    daten.Anlegen(int16_t(werte.size()), 1);
    daten.DatenMessart = beschriftungen.mid(0, qsizetype(werte.size()));
    daten.DatenEinheit = einheiten.mid(0, qsizetype(werte.size()));
    daten.Daten_T(1) = zeit;
    for (std::size_t k = 0; k < werte.size(); ++k)
        daten.Daten_Y(int(k + 1), 1) = werte[k];
    Nachrichtenbau bau(m_ziel, instrument, daten);
    // The offset in force at this moment goes into the time and the record key, which keeps the
    // two passes of the repeated autumn hour apart.
    bau.SetzeVersatz(QDateTime::currentDateTime().offsetFromUtc());
    std::vector<Nachricht> satz;
    // Channels whose value is NaN get no message; if every value is NaN nothing is queued and
    // false is returned.
    for (int k = 1; k <= bau.Kanalzahl(); ++k) {
        if (std::isnan(werte[std::size_t(k - 1)]))
            continue;
        satz.emplace_back();
        bau.Baue(1, k, true, satz.back());
    }
    return !satz.empty() && Einreihen(satz, Nachrichtenbau::InstrumentEbene(instrument.idNummer));
}

void Veroeffentlicher::Abgelehnt(const Nachricht& n, const QString& grund)
{
    // Each topic is warned about once for the life of the publisher; later refusals of it stay
    // silent.
    if (!m_abgelehnteThemen.contains(n.thema)) {
        m_abgelehnteThemen.insert(n.thema);
        Dialoge().Meldung(Meldungsart::Warnung, LadeText(1650), Ablehnungstext(n, grund));
    }
}

void Veroeffentlicher::BeiseiteMelden()
{
    if (m_ausgang->Beiseitegelegt() == m_beiseiteGemeldet)
        return;
    m_beiseiteGemeldet = m_ausgang->Beiseitegelegt();
    Dialoge().Meldung(Meldungsart::Warnung, LadeText(1650), m_ausgang->BeiseiteText());
}

void Veroeffentlicher::Pumpen()
{
    if (!m_sender)
        return;
    const qint64 jetzt = QDateTime::currentMSecsSinceEpoch();
    if (!Verbunden()) {
        // An attempt starts only when none is running, something waits to be sent and the pause
        // after the last failure is over.
        if (m_versuch || m_ausgang->Wartend() == 0 || jetzt < m_naechsterVersuch)
            return;
        // Connected on a thread of its own; VersuchBeendet takes the result.
        auto versuch = std::make_shared<Versuch>();
        // After a lost connection the existing connection object is reused; otherwise a new one is
        // made.
        versuch->verbindung = m_verbindung ? std::move(m_verbindung)
                                           : std::make_unique<Brokerverbindung>(m_ziel, m_passwort);
        m_versuch = versuch;
        // The thread posts its result back only if the publisher has not gone, checked under the
        // same lock the destructor takes.
        std::thread([this, versuch] {
            const Verbindungsstatus status = versuch->verbindung->Verbinden(kVerbindungszeitMs);
            std::lock_guard<std::mutex> sperre(versuch->sperre);
            versuch->status = status;
            if (!versuch->verlassen)
                QMetaObject::invokeMethod(
                    this, [this, versuch] { VersuchBeendet(versuch); }, Qt::QueuedConnection);
        }).detach();
        return;
    }
    // At most a fifth of a second per tick, so the windows stay responsive.
    QElapsedTimer uhr;
    uhr.start();
    bool verbunden = true;
    do {
        verbunden = m_sender->Schritt(*m_verbindung, 5);
    } while (verbunden && m_sender->Unterwegs() > 0 && uhr.elapsed() < 200);
    BeiseiteMelden();
    if (!verbunden) {
        m_status = m_verbindung->Status();
        // After a drop the next attempt waits the current pause; the pause grows only when an
        // attempt itself fails.
        m_naechsterVersuch = jetzt + m_wartezeit;
    }
}

void Veroeffentlicher::VersuchBeendet(const std::shared_ptr<Versuch>& versuch)
{
    // The result of an attempt that is no longer the current one is ignored.
    if (versuch != m_versuch)
        return;
    m_versuch.reset();
    m_verbindung = std::move(versuch->verbindung);
    m_status = versuch->status;
    if (!m_status.Ok()) {
        // Tried again later, waiting longer each time up to kLaengsteWartezeitMs.
        m_naechsterVersuch = QDateTime::currentMSecsSinceEpoch() + m_wartezeit;
        // From 1000 ms: the first failure waits 1000 ms and sets 2000; later failures wait 2000
        // ms.
        m_wartezeit = std::min(m_wartezeit * 2, kLaengsteWartezeitMs);
        return;
    }
    m_wartezeit = 1000;
    m_sender->Neuverbunden();
    // Pumps at once, so sending begins without waiting for the next tick.
    Pumpen();
}

Veroeffentlicher* AktiverVeroeffentlicher()
{
    return g_aktiv;
}

void SetzeVeroeffentlicher(Veroeffentlicher* v)
{
    g_aktiv = v;
}

} // namespace kovra
