#pragma once

#include "publish/Brokerverbindung.h"
#include "publish/Veroeffentlichung.h"
#include "settings/Einstellungen.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kovra {

// The broker settings as the program uses them: the target, what goes out,
// the password from the secret store or from this run's memory.
Brokerziel ZielAus(const Einstellungen::Brokereinstellungen& b);
Veroeffentlichungsauswahl AuswahlAus(const Einstellungen::Brokereinstellungen& b);

// ID numbers in hex ("0012AB34, 00F00001"); nullopt and why when one is none.
std::optional<QSet<int32_t>> LeseInstrumentliste(const QString& text, QString& fehler);

// What is wrong with the settings (in words), empty when nothing is.
QString BrokereinstellungenFehler(const Einstellungen::Brokereinstellungen& b);

// Keeps the password: in the secret store where there is one, else only in
// this run's memory. Empty when stored, else the sentence for the user.
QString PasswortAblegen(const Brokerziel& ziel, const QByteArray& passwort);
// The password for a target: from the secret store, else what this run was
// given.
QByteArray PasswortFuer(const Brokerziel& ziel);

// Connects once and tells in words how it went.
struct Verbindungstest {
    bool ok = false;
    QString text;
};
Verbindungstest VerbindungTesten(const Einstellungen::Brokereinstellungen& b, const QByteArray& passwort);
// The same on a thread of its own, so no window waits for the broker:
// `fertig` hears the result on the thread of `empfaenger`'s event loop,
// unless `empfaenger` is gone by then.
void VerbindungTestenNebenher(const Einstellungen::Brokereinstellungen& b, const QByteArray& passwort,
                              QObject* empfaenger, std::function<void(const Verbindungstest&)> fertig);

// The program's publisher from the stored settings, started; nullptr when
// publishing is off or the settings are incomplete. `ordner` holds the queue.
std::unique_ptr<Veroeffentlicher> VeroeffentlicherAusEinstellungen(const QString& ordner);

} // namespace kovra
