#include "publish/Veroeffentlichung.h"

#include "common/Benutzerdialoge.h"
#include "text/Texte.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <mutex>
#include <thread>

namespace kovra {
namespace {

Veroeffentlicher* g_aktiv = nullptr;

constexpr int kVerbindungszeitMs = 3000;
constexpr int kLaengsteWartezeitMs = 30000;

// The queue as a source for the sender.
class Ausgangsquelle : public Nachrichtenquelle {
public:
    explicit Ausgangsquelle(Postausgang& ausgang) : m_ausgang(ausgang) {}
    std::optional<Nachricht> Naechste() override { return m_ausgang.Naechste(); }
    void Bestaetigt(std::size_t anzahl) override { m_ausgang.Bestaetigt(anzahl); }

private:
    Postausgang& m_ausgang;
};

} // namespace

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
    if (m_bau.Kanalzahl() == 0 || m_datensatz > m_bau.Datensaetze())
        return std::nullopt;
    Nachricht n;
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
    Sendeergebnis ergebnis;
    Datensatzquelle quelle(ziel, instrument, daten);
    ergebnis.gesamt = quelle.Gesamt();
    Sender sender(quelle);
    Brokerverbindung verbindung(ziel, passwort);
    Verbindungsstatus status = verbindung.Verbinden(kVerbindungszeitMs);
    if (!status.Ok()) {
        ergebnis.meldung = Verbindungstext(status, ziel);
        return ergebnis;
    }
    QElapsedTimer seitFortschritt;
    seitFortschritt.start();
    uint64_t zuletzt = 0;
    while (!sender.Fertig()) {
        if (sender.Schritt(verbindung, 50)) {
            if (sender.Bestaetigte() != zuletzt) {
                zuletzt = sender.Bestaetigte();
                seitFortschritt.restart();
            } else if (seitFortschritt.elapsed() > wartezeitMs) {
                ergebnis.meldung = QStringLiteral("the broker acknowledged nothing for %1 s").arg(wartezeitMs / 1000);
                break;
            }
            continue;
        }
        // Lost: try again every second until the broker is back or the
        // waiting time is over; a refused login or TLS failure ends it at once.
        if (hinweis)
            hinweis(Verbindungstext(verbindung.Status(), ziel));
        for (;;) {
            if (seitFortschritt.elapsed() > wartezeitMs) {
                ergebnis.meldung = Verbindungstext(status, ziel);
                break;
            }
            QThread::msleep(1000);
            status = verbindung.Verbinden(kVerbindungszeitMs);
            if (status.Ok() || status.fehler == Verbindungsfehler::Anmeldung || status.fehler == Verbindungsfehler::Tls)
                break;
        }
        if (!status.Ok()) {
            if (ergebnis.meldung.isEmpty())
                ergebnis.meldung = Verbindungstext(status, ziel);
            break;
        }
        ++ergebnis.neuverbindungen;
        if (hinweis)
            hinweis(Verbindungstext(status, ziel));
        sender.Neuverbunden();
        seitFortschritt.restart();
    }
    ergebnis.bestaetigt = sender.Bestaetigte();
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
    m_quelle = std::make_unique<Ausgangsquelle>(*m_ausgang);
    m_sender = std::make_unique<Sender>(*m_quelle);
    m_takt.start();
    return true;
}

bool Veroeffentlicher::Einreihen(const std::vector<Nachricht>& nachrichten, const QString& was)
{
    switch (m_ausgang->Einreihen(nachrichten)) {
    case Postausgang::Einreihung::Eingereiht: m_vollGemeldet = false; return true;
    case Postausgang::Einreihung::Voll:
        // Said once until the queue has taken something again.
        if (!m_vollGemeldet)
            Dialoge().Meldung(Meldungsart::Warnung, LadeText(1650), LadeText(1676).arg(m_ausgang->Wartend()).arg(was));
        m_vollGemeldet = true;
        return false;
    case Postausgang::Einreihung::Schreibfehler:
        Dialoge().Meldung(Meldungsart::Fehler, LadeText(1650),
                          LadeText(1677).arg(m_ausgang->Datei(), m_ausgang->Datei() + QStringLiteral(": write error")));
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

void Veroeffentlicher::Pumpen()
{
    if (!m_sender)
        return;
    const qint64 jetzt = QDateTime::currentMSecsSinceEpoch();
    if (!Verbunden()) {
        if (m_versuch || m_ausgang->Wartend() == 0 || jetzt < m_naechsterVersuch)
            return;
        // Connected on a thread of its own; VersuchBeendet takes the result.
        auto versuch = std::make_shared<Versuch>();
        versuch->verbindung = m_verbindung ? std::move(m_verbindung)
                                           : std::make_unique<Brokerverbindung>(m_ziel, m_passwort);
        m_versuch = versuch;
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
    do {
        if (!m_sender->Schritt(*m_verbindung, 5)) {
            m_status = m_verbindung->Status();
            m_naechsterVersuch = jetzt + m_wartezeit;
            return;
        }
    } while (m_sender->Unterwegs() > 0 && uhr.elapsed() < 200);
}

void Veroeffentlicher::VersuchBeendet(const std::shared_ptr<Versuch>& versuch)
{
    if (versuch != m_versuch)
        return;
    m_versuch.reset();
    m_verbindung = std::move(versuch->verbindung);
    m_status = versuch->status;
    if (!m_status.Ok()) {
        // Tried again later, waiting longer each time up to half a minute.
        m_naechsterVersuch = QDateTime::currentMSecsSinceEpoch() + m_wartezeit;
        m_wartezeit = std::min(m_wartezeit * 2, kLaengsteWartezeitMs);
        return;
    }
    m_wartezeit = 1000;
    m_sender->Neuverbunden();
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
