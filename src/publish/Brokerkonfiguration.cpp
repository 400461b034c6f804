/*
 * Turns stored broker settings into a target and a publishing selection, keeps passwords for this
 * run and in the secret store, tests connections and builds the publisher. PasswortFuer asks the
 * passwords of this run first, then the secret store. VerbindungTestenNebenher runs
 * VerbindungTesten on its own thread and delivers the result on the application's thread.
 */
#include "publish/Brokerkonfiguration.h"

#include "publish/Geheimnisspeicher.h"
#include "text/Texte.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include <thread>

namespace kovra {
namespace {

// Passwords given in this run where no secret store keeps them.
QHash<QString, QByteArray>& Sitzungspasswoerter()
{
    // The test thread gets its password as an argument and does not read this table.
    static QHash<QString, QByteArray> passwoerter;
    return passwoerter;
}

QString Schluessel(const Brokerziel& ziel)
{
    // Key "user@host:port": two users of one host keep two entries, while prefix, station and TLS
    // play no part.
    return QStringLiteral("%1@%2:%3").arg(ziel.benutzer, ziel.host).arg(ziel.port);
}

} // namespace

Brokerziel ZielAus(const Einstellungen::Brokereinstellungen& b)
{
    Brokerziel z;
    z.host = b.host.trimmed();
    z.port = uint16_t(b.port);
    z.tls = b.tls;
    // TLS files are taken only with TLS, so ZielFehler's rule against certificates without mqtts
    // is not tripped by leftover paths.
    if (b.tls) {
        z.caDatei = b.caDatei;
        z.zertifikat = b.zertifikat;
        z.schluessel = b.schluessel;
    }
    z.benutzer = b.benutzer;
    z.praefix = b.praefix.trimmed();
    z.station = b.station.trimmed();
    return z;
}

std::optional<QSet<int32_t>> LeseInstrumentliste(const QString& text, QString& fehler)
{
    QSet<int32_t> ids;
    for (const QString& teil : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Each piece is hex; "1A2B3C4D,ff" gives {0x1A2B3C4D, 0xFF} and an empty text an empty
        // set. A piece of blanks trims to empty and is refused.
        const uint wert = teil.trimmed().toUInt(&ok, 16);
        if (!ok) {
            fehler = QStringLiteral("'%1' is no instrument ID (8 hex digits)").arg(teil.trimmed());
            return std::nullopt;
        }
        ids.insert(int32_t(wert));
    }
    return ids;
}

Veroeffentlichungsauswahl AuswahlAus(const Einstellungen::Brokereinstellungen& b)
{
    Veroeffentlichungsauswahl a;
    a.auslesungen = b.auslesungen;
    a.live = b.live;
    QString fehler;
    // A bad list gives an empty set here; BrokereinstellungenFehler reports the same list as an
    // error.
    a.instrumente = LeseInstrumentliste(b.instrumente, fehler).value_or(QSet<int32_t>{});
    return a;
}

QString BrokereinstellungenFehler(const Einstellungen::Brokereinstellungen& b)
{
    QString fehler = ZielFehler(ZielAus(b));
    if (fehler.isEmpty())
        (void)LeseInstrumentliste(b.instrumente, fehler);
    return fehler.isEmpty() ? QString() : LadeText(1680).arg(fehler);
}

QString PasswortAblegen(const Brokerziel& ziel, const QByteArray& passwort)
{
    // The password is kept for the run before the store is tried, so it works even when text 1674
    // says there is no session bus. An empty one deletes the stored entry, and PasswortFuer then
    // returns the empty session entry.
    Sitzungspasswoerter().insert(Schluessel(ziel), passwort);
    if (!Geheimnisspeicher::SitzungsbusVorhanden())
        return LadeText(1674);
    const QString fehler = passwort.isEmpty() ? Geheimnisspeicher::Loeschen(ziel)
                                              : Geheimnisspeicher::Speichern(ziel, passwort);
    return fehler.isEmpty() ? QString() : LadeText(1675).arg(fehler);
}

QByteArray PasswortFuer(const Brokerziel& ziel)
{
    const auto it = Sitzungspasswoerter().constFind(Schluessel(ziel));
    if (it != Sitzungspasswoerter().constEnd())
        return *it;
    QString fehler;
    return Geheimnisspeicher::Lesen(ziel, fehler).value_or(QByteArray());
}

Verbindungstest VerbindungTesten(const Einstellungen::Brokereinstellungen& b, const QByteArray& passwort)
{
    if (const QString fehler = BrokereinstellungenFehler(b); !fehler.isEmpty())
        return {false, fehler};
    const Brokerziel ziel = ZielAus(b);
    Brokerverbindung verbindung(ziel, passwort);
    // Waits up to 5000 ms and always disconnects.
    const Verbindungsstatus status = verbindung.Verbinden(5000);
    verbindung.Trennen();
    return {status.Ok(), Verbindungstext(status, ziel)};
}

void VerbindungTestenNebenher(const Einstellungen::Brokereinstellungen& b, const QByteArray& passwort,
                              QObject* empfaenger, std::function<void(const Verbindungstest&)> fertig)
{
    // Settings and password are copied into the detached thread. The result is queued to the
    // application object, and fertig runs only if the receiver still exists; without an
    // application nothing is delivered.
    std::thread([b, passwort, ziel = QPointer<QObject>(empfaenger), fertig = std::move(fertig)] {
        const Verbindungstest test = VerbindungTesten(b, passwort);
        // Whether the receiver still exists is asked on its own thread.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [ziel, fertig, test] {
                    if (ziel)
                        fertig(test);
                },
                Qt::QueuedConnection);
    }).detach();
}

std::unique_ptr<Veroeffentlicher> VeroeffentlicherAusEinstellungen(const QString& ordner)
{
    const Einstellungen::Brokereinstellungen b = Einstellungen::LeseBrokereinstellungen();
    // Inactive or faulty settings, and a publisher that fails to start, give null.
    if (!b.aktiv || !BrokereinstellungenFehler(b).isEmpty())
        return nullptr;
    const Brokerziel ziel = ZielAus(b);
    auto v = std::make_unique<Veroeffentlicher>(ziel, PasswortFuer(ziel), AuswahlAus(b), ordner);
    if (!v->Starten())
        return nullptr;
    return v;
}

} // namespace kovra
