#pragma once

#include "publish/Brokeradresse.h"
#include "publish/Nachricht.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

struct mosquitto;

namespace kovra {

// Why a connection to the broker failed, told apart so the user reads what
// to fix.
enum class Verbindungsfehler {
    Keiner,
    Abgelehnt,       // nobody listens there (connection refused)
    UnbekannterHost, // the host name does not resolve
    Unerreichbar,    // no route, or no answer in time
    Tls,             // TLS: certificate, CA file, handshake
    Anmeldung,       // user name or password refused, or not authorised
    Protokoll,       // the broker refused for another reason, or answered garbage
    Getrennt,        // an established connection was lost
};

struct Verbindungsstatus {
    Verbindungsfehler fehler = Verbindungsfehler::Keiner;
    QString einzelheit; // the library's or the system's own words
    bool Ok() const { return fehler == Verbindungsfehler::Keiner; }
};

// One MQTT connection through libmosquitto, driven by the caller (no thread
// of its own). Every message goes with QoS 1; the broker's acknowledgements
// are collected as message ids. A lost connection is not resumed: the
// caller makes a new Brokerverbindung and sends again what was not
// acknowledged, so nothing waits inside the library.
class Brokerverbindung {
public:
    Brokerverbindung(Brokerziel ziel, QByteArray passwort, QString clientId = {});
    ~Brokerverbindung();
    Brokerverbindung(const Brokerverbindung&) = delete;
    Brokerverbindung& operator=(const Brokerverbindung&) = delete;

    // Connects and waits for the broker's answer, at most zeitMs (plus the
    // time the host name takes to resolve). May run on another thread than
    // the later calls, one at a time.
    Verbindungsstatus Verbinden(int zeitMs);
    bool Verbunden() const { return m_verbunden; }
    const Verbindungsstatus& Status() const { return m_status; }

    // Hands one message to the connection. A message the library refuses
    // (a topic MQTT does not allow, too large) is refused for good and the
    // connection stays; only a lost connection ends it.
    struct Antwort {
        enum class Art { Unterwegs, Abgelehnt, Verloren } art = Art::Verloren;
        int id = 0;    // Unterwegs: acknowledged later under this id
        QString grund; // Abgelehnt: why, in the library's words
    };
    Antwort Senden(const Nachricht& n);
    // Reads and writes for at most zeitMs; false when the connection is lost.
    bool Arbeiten(int zeitMs);
    // The ids acknowledged since the last call.
    std::vector<int> NimmBestaetigte();
    // Sends what is still buffered and says goodbye.
    void Trennen();

    // How many QoS 1 messages may be unacknowledged at once.
    static constexpr int kFenster = 100;

private:
    static void BeiVerbindung(mosquitto*, void* selbst, int rc);
    static void BeiTrennung(mosquitto*, void* selbst, int rc);
    static void BeiBestaetigung(mosquitto*, void* selbst, int mid);
    void Verloren(int rc);

    Brokerziel m_ziel;
    QByteArray m_passwort;
    QString m_clientId;
    mosquitto* m_mosq = nullptr;
    bool m_verbunden = false;
    bool m_antwort = false;
    Verbindungsstatus m_status;
    std::vector<int> m_bestaetigt;
};

// The sentence a user reads for a connection failure, in the program's
// language, with the library's own words after it.
QString Verbindungstext(const Verbindungsstatus& status, const Brokerziel& ziel);

// The sentence a user reads for a message the library refused: its topic
// and why; the message was set aside and the others go on.
QString Ablehnungstext(const Nachricht& n, const QString& grund);

// Where messages come from for a Sender: the on-disk queue, or a file's
// records.
class Nachrichtenquelle {
public:
    virtual ~Nachrichtenquelle() = default;
    virtual std::optional<Nachricht> Naechste() = 0;
    // The oldest `anzahl` messages handed out are acknowledged, in order.
    virtual void Bestaetigt(std::size_t anzahl) = 0;
};

// Sends a source's messages over a connection in order, with up to
// kFenster unacknowledged at once. It keeps every unacknowledged message,
// so after a lost connection it sends them again, oldest first, over the
// next one: nothing is lost, and what goes twice carries the same record key.
// A message the library refuses is set aside: `beiAblehnung` hears of it,
// it counts as done for the source and the others go on.
class Sender {
public:
    using Ablehnung = std::function<void(const Nachricht&, const QString& grund)>;
    explicit Sender(Nachrichtenquelle& quelle, Ablehnung beiAblehnung = {})
        : m_quelle(quelle), m_beiAblehnung(std::move(beiAblehnung))
    {
    }

    // Sends and collects acknowledgements for at most zeitMs. False when
    // the connection was lost (the unacknowledged messages wait for the next).
    bool Schritt(Brokerverbindung& verbindung, int zeitMs);
    // Call after a new connection: everything unacknowledged goes out again.
    void Neuverbunden()
    {
        m_gesendet = 0;
        std::fill(m_ids.begin(), m_ids.end(), 0);
    }
    // The source is empty and everything is acknowledged.
    bool Fertig() const { return m_quelleLeer && m_offen.empty(); }
    std::size_t Unterwegs() const { return m_offen.size(); }
    uint64_t Bestaetigte() const { return m_bestaetigte; }
    uint64_t Abgelehnte() const { return m_abgelehnte; }

private:
    struct Offen {
        Nachricht nachricht;
        bool erledigt = false; // acknowledged, or refused and set aside
    };
    Nachrichtenquelle& m_quelle;
    Ablehnung m_beiAblehnung;
    std::deque<Offen> m_offen;  // in order; the front is the oldest
    std::size_t m_gesendet = 0; // how many of m_offen went out on this connection
    uint64_t m_erste = 0;       // sequence number of m_offen.front()
    // Message id (1..65535) -> sequence number + 1 on this connection; 0:
    // not given out. Ids are unique among the messages in flight.
    std::vector<uint64_t> m_ids = std::vector<uint64_t>(65536, 0);
    bool m_quelleLeer = false;
    uint64_t m_bestaetigte = 0;
    uint64_t m_abgelehnte = 0;
};

} // namespace kovra
