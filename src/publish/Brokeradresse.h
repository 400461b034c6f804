#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kovra {

// Where measurements go: the broker, how to reach it and the first two
// levels of every topic (PREFIX/STATION). The password is never part of it;
// it comes from the secret store, the environment or a file.
struct Brokerziel {
    QString host;
    uint16_t port = 1883;
    bool tls = false;
    QString caDatei;    // TLS: the CA certificate(s) to check the broker by
    QString zertifikat; // TLS: optional client certificate ...
    QString schluessel; // ... and its key
    QString benutzer;   // empty: no login
    QString praefix;    // one or more topic levels
    QString station;    // one topic level
};

inline constexpr uint16_t kMqttPort = 1883;
inline constexpr uint16_t kMqttsPort = 8883;

// Whether a text may stand in a topic as given: not empty, no wildcard
// (+ #), no NUL or other C0/C1 control character, no surrogate or
// noncharacter (U+FFFE, U+FFFF, ...), at most 200 UTF-8 bytes, and
// without '/' unless mehrereEbenen (then no empty level either). Empty when
// it may, else why not (English, for the command line and the log).
QString ThemaFehler(const QString& text, bool mehrereEbenen);

// A caption or other free text made fit for one topic level: '/', '+',
// '#', blanks, control characters, surrogates and noncharacters become '_'.
QString AlsThemenebene(const QString& text);

// Reads mqtt[s]://[user@]host[:port]/PREFIX/STATION. PREFIX may have several
// levels; STATION is the last one. A password in the URL is refused so it
// never stands on a command line. On error, `fehler` says why.
std::optional<Brokerziel> LeseBrokerUrl(const QString& url, QString& fehler);

// The URL of a target (without TLS files), for messages and logs.
QString BrokerUrl(const Brokerziel& ziel);

// What is wrong with a target before any connection is tried; empty when
// nothing is.
QString ZielFehler(const Brokerziel& ziel);

} // namespace kovra
