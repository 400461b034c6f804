#pragma once

#include <QString>

namespace kovra::cli {

// What `kovralog-cli publish` was asked.
struct Veroeffentlichungsvorgabe {
    QString datei;         // the .bmd file
    QString url;           // mqtt[s]://[user@]host[:port]/PREFIX/STATION
    QString passwortDatei; // its first line is the password
    QString caDatei, zertifikat, schluessel;
    QString adresse;   // the instrument's bus address for the messages
    QString wartezeit; // seconds without progress before giving up
};

// The password's environment variable.
inline constexpr char kPasswortVariable[] = "KOVRALOG_MQTT_PASSWORD";

// `kovralog-cli publish FILE.bmd --mqtt URL`: every record of the file, one
// message per record and channel, QoS 1, to the broker. A lost connection is
// made again until the broker is back (or --wait seconds pass without
// progress). 0 when every message was acknowledged.
int VeroeffentlichenBefehl(const Veroeffentlichungsvorgabe& v);

} // namespace kovra::cli
