#pragma once

#include "publish/Brokeradresse.h"

#include <QByteArray>
#include <QString>

#include <optional>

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

// The broker of --mqtt with the TLS files of --ca-file, --cert and --key;
// nullopt and the reason in `fehler` when one of them is wrong.
std::optional<Brokerziel> BrokerzielLesen(const QString& url, const QString& caDatei, const QString& zertifikat,
                                          const QString& schluessel, QString& fehler);

// The broker password: the first line of `passwortDatei` when one is named,
// else the environment variable (empty when it is not set). Never a command
// line argument. nullopt and the reason in `fehler` when the file is unusable.
std::optional<QByteArray> PasswortLesen(const QString& passwortDatei, QString& fehler);

// `kovralog-cli publish FILE.bmd --mqtt URL`: every record of the file, one
// message per record and channel, QoS 1, to the broker. A lost connection is
// made again until the broker is back (or --wait seconds pass without
// progress). 0 when every message was acknowledged.
int VeroeffentlichenBefehl(const Veroeffentlichungsvorgabe& v);

} // namespace kovra::cli
