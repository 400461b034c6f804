/*
 * Runs `kovralog-cli publish`. It checks the broker URL with its TLS files, the bus address and
 * the wait time, reads the password and the .bmd file, and hands the records to DatensatzSenden.
 * It then prints a summary. A bad option returns kFalscheBenutzung. An unusable password file, an
 * unreadable data file or a failed send returns kFehlgeschlagen. Messages the broker rejected
 * return kTeilweise, and anything else returns kErfolg.
 */
#include "Veroeffentlichen.h"

#include "Ausgang.h"
#include "Dateilesen.h"

#include "publish/Veroeffentlichung.h"
#include "text/Texte.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace kovra::cli {
namespace {

// Names the publish help rather than the general help, unlike FalscheBenutzung.
int Benutzungsfehler(const QString& grund)
{
    std::fprintf(stderr, "kovralog-cli: %s\nTry 'kovralog-cli publish --help' for more information.\n",
                 qPrintable(grund));
    return kFalscheBenutzung;
}

// The first line of a file; the file stays the user's to protect.
std::optional<QByteArray> PasswortAusDatei(const QString& pfad, QString& fehler)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly)) {
        fehler = pfad + QStringLiteral(": ") + datei.errorString();
        return std::nullopt;
    }
    // Only the first line is read, up to the 4096 limit. An empty file gives an empty password.
    QByteArray zeile = datei.readLine(4096);
    // Strips every trailing CR and LF, so a file written with CRLF line ends gives "abc" for
    // "abc\r\n".
    while (zeile.endsWith('\n') || zeile.endsWith('\r'))
        zeile.chop(1);
    // The NUL check runs after the line ends are removed, so only a NUL inside the password itself
    // is refused.
    if (zeile.contains('\0')) {
        fehler = pfad + QStringLiteral(": the password holds NUL");
        return std::nullopt;
    }
    return zeile;
}

} // namespace

std::optional<Brokerziel> BrokerzielLesen(const QString& url, const QString& caDatei, const QString& zertifikat,
                                          const QString& schluessel, QString& fehler)
{
    // LeseBrokerUrl's reason gets the option's name in front, for example "--mqtt: ...".
    std::optional<Brokerziel> ziel = LeseBrokerUrl(url, fehler);
    if (!ziel) {
        fehler = QStringLiteral("--mqtt: ") + fehler;
        return std::nullopt;
    }
    ziel->caDatei = caDatei;
    ziel->zertifikat = zertifikat;
    ziel->schluessel = schluessel;
    // ZielFehler checks the whole target, TLS files included, once they are set. Its message is
    // passed on without a prefix.
    if (const QString f = ZielFehler(*ziel); !f.isEmpty()) {
        fehler = f;
        return std::nullopt;
    }
    return ziel;
}

std::optional<QByteArray> PasswortLesen(const QString& passwortDatei, QString& fehler)
{
    if (!passwortDatei.isEmpty())
        return PasswortAusDatei(passwortDatei, fehler);
    // qgetenv gives an empty array when the variable is not set, so a missing password is not an
    // error here.
    return qgetenv(kPasswortVariable);
}

int VeroeffentlichenBefehl(const Veroeffentlichungsvorgabe& v)
{
    QString fehler;
    const std::optional<Brokerziel> ziel = BrokerzielLesen(v.url, v.caDatei, v.zertifikat, v.schluessel, fehler);
    if (!ziel)
        return Benutzungsfehler(fehler);
    Instrumentangaben instrument;
    // The address is optional. "300" and "x" are both refused, because toInt fails on "x" and 300
    // is above 255.
    if (!v.adresse.isEmpty()) {
        bool ok = false;
        const int adresse = v.adresse.toInt(&ok);
        if (!ok || adresse < 0 || adresse > 255)
            return Benutzungsfehler(QStringLiteral("--address must be 0..255, not %1").arg(v.adresse));
        instrument.adresse = int16_t(adresse);
    }
    // Without --wait the limit is 60 seconds. 86400 seconds, one day, is the largest accepted
    // value.
    int wartezeit = 60;
    if (!v.wartezeit.isEmpty()) {
        bool ok = false;
        wartezeit = v.wartezeit.toInt(&ok);
        if (!ok || wartezeit < 1 || wartezeit > 86400)
            return Benutzungsfehler(QStringLiteral("--wait must be 1..86400 seconds, not %1").arg(v.wartezeit));
    }
    // A password that cannot be read is a failure, not a usage error, so it does not suggest
    // --help.
    const std::optional<QByteArray> gelesen = PasswortLesen(v.passwortDatei, fehler);
    if (!gelesen) {
        std::fprintf(stderr, "kovralog-cli: %s\n", qPrintable(fehler));
        return kFehlgeschlagen;
    }
    QByteArray passwort = *gelesen;

    // When DateiLesen gives nullopt, the command ends here without a message of its own.
    const std::optional<bmd::Leseergebnis> r = DateiLesen(v.datei);
    if (!r)
        return kFehlgeschlagen;
    const QString name = QDir::toNativeSeparators(v.datei);
    instrument.idNummer = r->inhalt.geraet.IDNummer;

    QElapsedTimer uhr;
    uhr.start();
    // The wait time is passed in milliseconds, so 60 becomes 60000. The callback prints each
    // progress text on stderr.
    const Sendeergebnis e = DatensatzSenden(
        *ziel, passwort, instrument, r->inhalt.daten, wartezeit * 1000,
        [](const QString& text) { std::fprintf(stderr, "kovralog-cli: %s\n", qPrintable(text)); });
    // The password bytes are overwritten right after sending, before either of the returns that
    // follow.
    passwort.fill('\0');
    const Messdaten& d = r->inhalt.daten;
    if (!e.ok) {
        std::fprintf(stderr, "kovralog-cli: %s\nkovralog-cli: %llu of %llu messages were acknowledged\n",
                     qPrintable(e.meldung), static_cast<unsigned long long>(e.bestaetigt),
                     static_cast<unsigned long long>(e.gesamt));
        return kFehlgeschlagen;
    }
    // For example, 10 records with 3 channels print as "10 records x 3 channels = 30 messages".
    std::printf("%s: %d records x %d channels = %llu messages to %s in %.3f s\n", qPrintable(name), d.Datensaetze(),
                int(d.DatenKanalzahl()), static_cast<unsigned long long>(e.gesamt), qPrintable(BrokerUrl(*ziel)),
                double(uhr.elapsed()) / 1000.0);
    // The summary is already printed; rejected messages only change the exit code to kTeilweise
    // and add a line on stderr.
    if (e.abgelehnt > 0) {
        std::fprintf(stderr, "kovralog-cli: %s\n", qPrintable(LadeText(1774).arg(e.abgelehnt)));
        return kTeilweise;
    }
    return kErfolg;
}

} // namespace kovra::cli
