/*
 * Drives one libmosquitto client by hand and feeds it through a sliding window of messages.
 * Brokerverbindung::Verbinden builds a fresh client, sets credentials and TLS, starts a
 * non-blocking connect and runs the loop until the connect callback sets m_antwort. The static
 * callbacks get the object back through the user pointer and write m_verbunden, m_status and the
 * list of acknowledged ids. After that, Senden, Arbeiten and NimmBestaetigte are called in turn.
 * Sender::Schritt uses them to keep up to kFenster messages in flight, maps message ids back to
 * sequence numbers and tells the source how many of the oldest messages are done.
 */
#include "publish/Brokerverbindung.h"

#include "text/Texte.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QUuid>

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace kovra {
namespace {

void BibliothekStarten()
{
    // call_once runs mosquitto_lib_init a single time per process, even when connections are built
    // on several threads at once.
    static std::once_flag einmal;
    std::call_once(einmal, [] { mosquitto_lib_init(); });
}

// The system's reason for MOSQ_ERR_ERRNO, told apart by errno.
Verbindungsstatus AusErrno(int nummer)
{
    // strerror's text is the detail in every case; only the kind differs. ECONNREFUSED becomes
    // Abgelehnt, and any errno not listed falls to Getrennt.
    const QString text = QString::fromLocal8Bit(std::strerror(nummer));
    switch (nummer) {
    case ECONNREFUSED: return {Verbindungsfehler::Abgelehnt, text};
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ETIMEDOUT:
    case EHOSTDOWN: return {Verbindungsfehler::Unerreichbar, text};
    case EPROTO: return {Verbindungsfehler::Tls, text};
    default: return {Verbindungsfehler::Getrennt, text};
    }
}

Verbindungsstatus AusRueckgabe(int rc)
{
    switch (rc) {
    case MOSQ_ERR_SUCCESS: return {};
    // Reads errno as the failed call left it, which is why callers set errno to 0 before calling
    // into the library.
    case MOSQ_ERR_ERRNO: return AusErrno(errno);
    case MOSQ_ERR_EAI: return {Verbindungsfehler::UnbekannterHost, QString::fromUtf8(mosquitto_strerror(rc))};
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE: return {Verbindungsfehler::Tls, QString::fromUtf8(mosquitto_strerror(rc))};
    case MOSQ_ERR_AUTH:
    case MOSQ_ERR_NOT_SUPPORTED: return {Verbindungsfehler::Anmeldung, QString::fromUtf8(mosquitto_strerror(rc))};
    case MOSQ_ERR_PROTOCOL:
    case MOSQ_ERR_MALFORMED_PACKET: return {Verbindungsfehler::Protokoll, QString::fromUtf8(mosquitto_strerror(rc))};
    default: return {Verbindungsfehler::Getrennt, QString::fromUtf8(mosquitto_strerror(rc))};
    }
}

} // namespace

// Without a client id a random one is made: the prefix plus the first 12 hex digits of a UUID
// without braces.
Brokerverbindung::Brokerverbindung(Brokerziel ziel, QByteArray passwort, QString clientId)
    : m_ziel(std::move(ziel))
    , m_passwort(std::move(passwort))
    , m_clientId(clientId.isEmpty() ? QStringLiteral("kovralog-") + QUuid::createUuid().toString(QUuid::Id128).left(12)
                                    : std::move(clientId))
{
    BibliothekStarten();
}

Brokerverbindung::~Brokerverbindung()
{
    if (m_mosq)
        mosquitto_destroy(m_mosq);
    // The password does not linger in freed memory.
    m_passwort.fill('\0');
}

Verbindungsstatus Brokerverbindung::Verbinden(int zeitMs)
{
    // A second call starts over with a new client: the old handle, both flags and any collected
    // acknowledgements are dropped.
    if (m_mosq)
        mosquitto_destroy(m_mosq);
    m_verbunden = m_antwort = false;
    m_bestaetigt.clear();
    // clean_session is true, and `this` is the user pointer that every callback receives as
    // `selbst`.
    m_mosq = mosquitto_new(m_clientId.toUtf8().constData(), true, this);
    if (!m_mosq)
        return m_status = {Verbindungsfehler::Protokoll, QStringLiteral("out of memory")};
    mosquitto_connect_callback_set(m_mosq, &Brokerverbindung::BeiVerbindung);
    mosquitto_disconnect_callback_set(m_mosq, &Brokerverbindung::BeiTrennung);
    mosquitto_publish_callback_set(m_mosq, &Brokerverbindung::BeiBestaetigung);
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // The same kFenster that bounds Sender's window also bounds the library's unacknowledged QoS 1
    // messages.
    mosquitto_max_inflight_messages_set(m_mosq, kFenster);
    // Small packets go out at once instead of waiting for the broker's TCP
    // acknowledgement of the previous ones.
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    if (!m_ziel.benutzer.isEmpty()) {
        const int rc = mosquitto_username_pw_set(m_mosq, m_ziel.benutzer.toUtf8().constData(),
                                                 m_passwort.isEmpty() ? nullptr : m_passwort.constData());
        if (rc != MOSQ_ERR_SUCCESS)
            return m_status = AusRueckgabe(rc);
    }
    if (m_ziel.tls) {
        // Files are checked first: the library only says "invalid".
        for (const QString& datei : {m_ziel.caDatei, m_ziel.zertifikat, m_ziel.schluessel}) {
            if (!datei.isEmpty() && !QFileInfo(datei).isReadable())
                return m_status = {Verbindungsfehler::Tls, datei + QStringLiteral(": cannot be read")};
        }
        const QByteArray ca = m_ziel.caDatei.toLocal8Bit(), zert = m_ziel.zertifikat.toLocal8Bit(),
                         schl = m_ziel.schluessel.toLocal8Bit();
        // Without a CA file the system's certificate store checks the broker.
        int rc = ca.isEmpty()
                     ? mosquitto_int_option(m_mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                     : mosquitto_tls_set(m_mosq, ca.constData(), nullptr, zert.isEmpty() ? nullptr : zert.constData(),
                                         schl.isEmpty() ? nullptr : schl.constData(), nullptr);
        // With no CA file but a client certificate, a second tls_set hands over only certificate
        // and key, after the system store was switched on by the line before.
        if (rc == MOSQ_ERR_SUCCESS && ca.isEmpty() && !zert.isEmpty())
            rc = mosquitto_tls_set(m_mosq, nullptr, nullptr, zert.constData(), schl.constData(), nullptr);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_opts_set(m_mosq, 1, nullptr, nullptr); // the broker's certificate is checked
        if (rc != MOSQ_ERR_SUCCESS)
            return m_status = {Verbindungsfehler::Tls, QString::fromUtf8(mosquitto_strerror(rc))};
    }
    // The TCP connection is made without blocking, so a port behind a
    // firewall that drops the request costs zeitMs, not the system's long
    // connect timeout. (Resolving the host name still blocks: the program
    // connects on a thread of its own, see Veroeffentlicher.)
    errno = 0;
    // Keepalive is 30 seconds; errno was cleared just before, so AusErrno sees only this call's
    // error.
    const int rc = mosquitto_connect_async(m_mosq, m_ziel.host.toUtf8().constData(), m_ziel.port, 30);
    if (rc != MOSQ_ERR_SUCCESS)
        return m_status = AusRueckgabe(rc);
    QElapsedTimer uhr;
    uhr.start();
    while (!m_antwort) {
        const qint64 rest = zeitMs - uhr.elapsed();
        if (rest <= 0)
            return m_status = {Verbindungsfehler::Unerreichbar, QStringLiteral("no answer in %1 ms").arg(zeitMs)};
        errno = 0;
        // The wait is cut into slices of at most 100 ms, so the deadline is checked at least that
        // often. For example, zeitMs 250 gives waits of 100, 100 and about 50 ms.
        const int lrc = mosquitto_loop(m_mosq, int(std::min<qint64>(rest, 100)), 1);
        // An error after the connect callback already ran is not returned here: the loop ends on
        // m_antwort and returns the status that callback set.
        if (lrc != MOSQ_ERR_SUCCESS && !m_antwort) {
            m_status = AusRueckgabe(lrc);
            // A broker that drops the line during the handshake of a TLS
            // connection has refused it.
            if (m_ziel.tls && m_status.fehler == Verbindungsfehler::Getrennt)
                m_status.fehler = Verbindungsfehler::Tls;
            return m_status;
        }
    }
    return m_status;
}

// Runs inside mosquitto_loop. Any answer ends Verbinden's wait; a refusal code keeps m_verbunden
// false and leaves the CONNACK text as the detail.
void Brokerverbindung::BeiVerbindung(mosquitto*, void* selbst, int rc)
{
    auto* v = static_cast<Brokerverbindung*>(selbst);
    v->m_antwort = true;
    if (rc == 0) {
        v->m_verbunden = true;
        v->m_status = {};
        return;
    }
    const QString text = QString::fromUtf8(mosquitto_connack_string(rc));
    // MQTT 3.1.1: 4 bad user name or password, 5 not authorised.
    v->m_status = {rc == 4 || rc == 5 ? Verbindungsfehler::Anmeldung : Verbindungsfehler::Protokoll, text};
}

void Brokerverbindung::BeiTrennung(mosquitto*, void* selbst, int rc)
{
    static_cast<Brokerverbindung*>(selbst)->Verloren(rc);
}

void Brokerverbindung::BeiBestaetigung(mosquitto*, void* selbst, int mid)
{
    // Ids pile up here during mosquitto_loop until NimmBestaetigte takes them.
    static_cast<Brokerverbindung*>(selbst)->m_bestaetigt.push_back(mid);
}

void Brokerverbindung::Verloren(int rc)
{
    // Only an established connection is reported as lost, so a disconnect after a refused
    // handshake keeps the status BeiVerbindung wrote.
    if (!m_verbunden)
        return;
    m_verbunden = false;
    m_status = {Verbindungsfehler::Getrennt,
                rc == 0 ? QStringLiteral("disconnected") : QString::fromUtf8(mosquitto_strerror(rc))};
}

Brokerverbindung::Antwort Brokerverbindung::Senden(const Nachricht& n)
{
    using Art = Antwort::Art;
    // Not connected yields a default Antwort, whose art is Verloren.
    if (!m_verbunden)
        return {};
    // The library's own checks, asked first: what it would refuse never
    // reaches the wire.
    if (n.thema.size() > 0xFFFF)
        return {Art::Abgelehnt, 0, QStringLiteral("the topic is longer than 65535 bytes")};
    if (mosquitto_validate_utf8(n.thema.constData(), int(n.thema.size())) != MOSQ_ERR_SUCCESS)
        return {Art::Abgelehnt, 0, QString::fromUtf8(mosquitto_strerror(MOSQ_ERR_MALFORMED_UTF8))};
    if (const int rc = mosquitto_pub_topic_check2(n.thema.constData(), std::size_t(n.thema.size()));
        rc != MOSQ_ERR_SUCCESS)
        return {Art::Abgelehnt, 0, QString::fromUtf8(mosquitto_strerror(rc))};
    int mid = 0;
    errno = 0;
    // QoS 1 with the message's retain flag; mid receives the id that the later acknowledgement
    // will carry.
    const int rc = mosquitto_publish(m_mosq, &mid, n.thema.constData(), int(n.inhalt.size()), n.inhalt.constData(), 1,
                                     n.behalten);
    switch (rc) {
    case MOSQ_ERR_SUCCESS: return {Art::Unterwegs, mid, {}};
    // These codes mean the line is gone, not that the message is bad. The connection is marked
    // lost once, and the message stays with the caller for the next connection.
    case MOSQ_ERR_NO_CONN:
    case MOSQ_ERR_CONN_LOST:
    case MOSQ_ERR_ERRNO:
    case MOSQ_ERR_NOMEM:
        if (m_verbunden) {
            m_verbunden = false;
            m_status = AusRueckgabe(rc);
            m_status.fehler = Verbindungsfehler::Getrennt;
        }
        return {};
    // Any other code refuses only this message, with the library's text as the reason.
    default: return {Art::Abgelehnt, 0, QString::fromUtf8(mosquitto_strerror(rc))};
    }
}

bool Brokerverbindung::Arbeiten(int zeitMs)
{
    if (!m_verbunden)
        return false;
    const int rc = mosquitto_loop(m_mosq, zeitMs, 1);
    // A callback during the loop may already have marked the connection lost; then its status is
    // kept rather than overwritten.
    if (rc != MOSQ_ERR_SUCCESS && m_verbunden) {
        m_verbunden = false;
        m_status = AusRueckgabe(rc);
        m_status.fehler = Verbindungsfehler::Getrennt;
    }
    return m_verbunden;
}

std::vector<int> Brokerverbindung::NimmBestaetigte()
{
    std::vector<int> ids;
    // Swapping hands over the collected ids and leaves the member empty in one step.
    ids.swap(m_bestaetigt);
    return ids;
}

void Brokerverbindung::Trennen()
{
    if (!m_mosq || !m_verbunden)
        return;
    mosquitto_disconnect(m_mosq);
    // Up to ten loop passes of 10 ms each give the DISCONNECT and buffered packets time to leave;
    // the first pass that returns an error stops early.
    for (int i = 0; i < 10 && mosquitto_loop(m_mosq, 10, 1) == MOSQ_ERR_SUCCESS; ++i) {
    }
    m_verbunden = false;
}

QString Verbindungstext(const Verbindungsstatus& status, const Brokerziel& ziel)
{
    const QString wo = QStringLiteral("%1:%2").arg(ziel.host).arg(ziel.port);
    // Each kind of failure picks its own text number for LadeText. The text gets host:port as its
    // argument, for example broker:1883 for host broker and port 1883.
    int nr = 1658;
    switch (status.fehler) {
    case Verbindungsfehler::Keiner: nr = 1658; break;
    case Verbindungsfehler::Abgelehnt: nr = 1651; break;
    case Verbindungsfehler::UnbekannterHost: nr = 1652; break;
    case Verbindungsfehler::Unerreichbar: nr = 1653; break;
    case Verbindungsfehler::Tls: nr = 1654; break;
    case Verbindungsfehler::Anmeldung: nr = 1655; break;
    case Verbindungsfehler::Protokoll: nr = 1656; break;
    case Verbindungsfehler::Getrennt: nr = 1657; break;
    }
    QString text = LadeText(nr).arg(wo);
    if (!status.einzelheit.isEmpty())
        text += QStringLiteral(" (") + status.einzelheit + QLatin1Char(')');
    return text;
}

QString Ablehnungstext(const Nachricht& n, const QString& grund)
{
    // Bytes the topic may not hold are shown as escapes, never written raw.
    QString thema;
    for (const char c : n.thema) {
        const auto u = static_cast<unsigned char>(c);
        // Printable ASCII is kept; every other byte becomes two lower-case hex digits. A newline
        // becomes \x0a and byte 0xC3 becomes \xc3.
        thema += u >= 0x20 && u < 0x7f ? QString(QLatin1Char(c))
                                       : QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return LadeText(1770).arg(thema, grund);
}

// --- Sender --------------------------------------------------------------------------

bool Sender::Schritt(Brokerverbindung& verbindung, int zeitMs)
{
    // A source that was empty may have grown since (the queue).
    m_quelleLeer = false;
    // Fill the window: first what went out on an earlier connection and was
    // not acknowledged, then new messages from the source.
    while (m_gesendet < m_offen.size() || (!m_quelleLeer && m_offen.size() < std::size_t(Brokerverbindung::kFenster))) {
        // Everything in m_offen has already gone out on this connection, so the next message must
        // come from the source. An empty source ends filling for this step.
        if (m_gesendet == m_offen.size()) {
            std::optional<Nachricht> n = m_quelle.Naechste();
            if (!n) {
                m_quelleLeer = true;
                break;
            }
            m_offen.push_back({std::move(*n), false});
        }
        Offen& o = m_offen[m_gesendet];
        // Done entries are not sent again: refused ones, and ones acknowledged while an older one
        // was still open.
        if (o.erledigt) {
            ++m_gesendet;
            continue;
        }
        const Brokerverbindung::Antwort antwort = verbindung.Senden(o.nachricht);
        // A lost connection ends the step with false; m_gesendet stays where it is until
        // Neuverbunden resets it.
        if (antwort.art == Brokerverbindung::Antwort::Art::Verloren)
            return false;
        if (antwort.art == Brokerverbindung::Antwort::Art::Abgelehnt) {
            o.erledigt = true;
            ++m_abgelehnte;
            if (m_beiAblehnung)
                m_beiAblehnung(o.nachricht, antwort.grund);
        } else if (antwort.id <= 0 || antwort.id >= int(m_ids.size())) {
            return false; // the library never gives out such an id
        } else {
            // The id maps to the sequence number plus one, so 0 can mean unused. For example,
            // m_erste 40 and m_gesendet 2 store 43, and the later acknowledgement gives back
            // sequence 42, which is index 2 in m_offen.
            m_ids[std::size_t(antwort.id)] = m_erste + m_gesendet + 1;
        }
        ++m_gesendet;
    }
    // Nothing open and nothing new: returns true without calling the connection at all.
    if (m_offen.empty() && m_quelleLeer)
        return true;
    // Waits the full zeitMs only when the window is full or the source is dry. Otherwise it makes
    // a pass without waiting, so filling can go on in the next step.
    const bool verbunden = verbindung.Arbeiten(
        m_offen.size() >= std::size_t(Brokerverbindung::kFenster) || m_quelleLeer ? zeitMs : 0);
    for (const int mid : verbindung.NimmBestaetigte()) {
        // The entry is zeroed after use, so a repeated acknowledgement of the same id is skipped
        // here.
        if (mid <= 0 || mid >= int(m_ids.size()) || m_ids[std::size_t(mid)] == 0)
            continue; // an id this connection never gave out
        const uint64_t nr = m_ids[std::size_t(mid)] - 1;
        m_ids[std::size_t(mid)] = 0;
        if (nr < m_erste || nr - m_erste >= m_offen.size())
            continue;
        Offen& o = m_offen[std::size_t(nr - m_erste)];
        // Counted only the first time an entry becomes done, so a refused message is never counted
        // as acknowledged.
        m_bestaetigte += o.erledigt ? 0 : 1;
        o.erledigt = true;
    }
    // The source hears of the done front in order, refused ones included.
    std::size_t fertig = 0;
    // Only the unbroken run of done entries at the front is released. An acknowledged message
    // behind an open one waits, so the source is told counts strictly oldest first.
    while (!m_offen.empty() && m_offen.front().erledigt) {
        m_offen.pop_front();
        ++fertig;
        ++m_erste;
    }
    // Popped entries were all sent, so m_gesendet shifts down with the front; the min keeps it
    // from wrapping below zero.
    m_gesendet -= std::min(m_gesendet, fertig);
    if (fertig)
        m_quelle.Bestaetigt(fertig);
    return verbunden;
}

} // namespace kovra
