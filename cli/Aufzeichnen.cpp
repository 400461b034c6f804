/*
 * Records live readings from one or more bus addresses for the command line. Each address gets its
 * own device, data set and Liveaufzeichnung. Its file name comes from the output, with the address
 * appended when there are several and moved to a free name if the file exists; that file also
 * serves as the recovery file. An output of "-" instead streams CSV to standard output. When a
 * broker is given, it is checked before the port opens, and each record is also queued for MQTT.
 * The Qt event loop runs until the record count, the duration, a signal or a failed stdout write
 * ends it. Then data files are saved, the bus is closed and the queue is drained.
 */
#include "Aufzeichnen.h"

#include "Ausgang.h"
#include "Befehle.h"
#include "CliDialoge.h"
#include "Meldungen.h"
#include "Veroeffentlichen.h"

#include "bus/quorlink/Quorlink.h"
#include "data/BmdDatei.h"
#include "data/Export.h"
#include "instrument/Liveaufzeichnung.h"
#include "instrument/QDXGeraet.h"
#include "publish/Veroeffentlichung.h"
#include "settings/Einstellungen.h"
#include "text/Texte.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace kovra::cli {
namespace {

// The last signal number caught, 0 while none. The handler only stores it, and the watch timer
// polls it. A failed write to stdout also sets it, to SIGPIPE.
std::atomic<int> g_signal{0};

void Signal(int nummer)
{
    g_signal = nummer;
}

// Prints the text to stderr and returns kFehlgeschlagen, so a caller can return the result
// directly.
int Fehler(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return kFehlgeschlagen;
}

// One per recorded address. verloren is set when the recording emits verloren, and it turns the
// final result into kTeilweise.
struct Instrument {
    QDXGeraet geraet;
    Messdaten daten;
    std::unique_ptr<Liveaufzeichnung> aufzeichnung;
    QString datei;
    bool verloren = false;
};

// Who measured, for the messages: with the decimals the instrument gives each channel.
Instrumentangaben Angaben(const QDXGeraet& g)
{
    return {g.IDNummer, g.Basisadresse, g.KanalNachkommastellen};
}

// At the end: gives the broker up to `sekunden` to take what is queued.
// False (and how many wait, and where) when something is left.
// Messages that were not queued (a full disk) or that the library refused
// are named too, and make it false.
bool Nachsenden(Veroeffentlicher& v, int sekunden)
{
    QElapsedTimer uhr;
    uhr.start();
    // Loops until the queue is empty or time is up; sekunden 10 allows 10,000 ms. Each pass pumps
    // the publisher and runs events for up to 20 ms. It sleeps 10 ms only while messages still
    // wait.
    while (v.Ausgang().Wartend() > 0 && uhr.elapsed() < sekunden * 1000LL) {
        v.Pumpen();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (v.Ausgang().Wartend() > 0)
            QThread::msleep(10);
    }
    if (v.NichtEingereiht() > 0)
        std::fprintf(stderr, "kovralog-cli: %s\n",
                     qPrintable(LadeText(1773).arg(v.NichtEingereiht()).arg(v.Schreibfehler())));
    if (v.Abgelehnt() > 0)
        std::fprintf(stderr, "kovralog-cli: %s\n", qPrintable(LadeText(1774).arg(v.Abgelehnt())));
    // Messages that were never queued or were refused make the result false, even when the queue
    // emptied.
    const bool alles = v.NichtEingereiht() == 0 && v.Abgelehnt() == 0;
    if (v.Ausgang().Wartend() == 0)
        return alles;
    std::fprintf(stderr,
                 "kovralog-cli: %s\nkovralog-cli: %lld messages wait in %s for the next run with this --out "
                 "and --mqtt\n",
                 qPrintable(Verbindungstext(v.LetzterStatus(), v.Ziel())),
                 static_cast<long long>(v.Ausgang().Wartend()),
                 qPrintable(QDir::toNativeSeparators(v.Ausgang().Datei())));
    return false;
}

} // namespace

// With several addresses, the address goes before the suffix: "run.bmd" at address 5 becomes
// "run-5.bmd", and "run" becomes "run-5". A single address, or "-", keeps the name as given.
QString AufzeichnungsdateiFuer(const QString& ausgabe, int16_t adresse, bool mehrere)
{
    if (!mehrere || ausgabe == QLatin1String("-"))
        return ausgabe;
    const QFileInfo info(ausgabe);
    const QString endung = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stamm = ausgabe.left(ausgabe.size() - endung.size());
    return stamm + QLatin1Char('-') + QString::number(adresse) + endung;
}

QString AufzeichnungsausgangOrdner(const QString& ausgabe, const QString& url)
{
    // The same output and broker URL always give the same folder, so a later run with this --out
    // and --mqtt finds what is still queued. The output "-" is hashed as it stands.
    const QString ziel = ausgabe == QLatin1String("-") ? ausgabe : QFileInfo(ausgabe).absoluteFilePath();
    // The folder is named by the first 16 hex digits of the SHA-256 over the absolute path, a
    // newline and the URL.
    const QByteArray kennung = QCryptographicHash::hash((ziel + QLatin1Char('\n') + url).toUtf8(),
                                                        QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(16);
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/mqtt-record/")
           + QString::fromLatin1(kennung);
}

// Returns the name unchanged when no regular file holds it. Otherwise it returns the first free
// "stem.N.suffix" from N = 2: with "log.bmd" and "log.2.bmd" taken, the result is "log.3.bmd". A
// directory of that name counts as free.
QString FreieAufzeichnungsdatei(const QString& datei)
{
    const auto belegt = [](const QString& pfad) {
        const QFileInfo info(pfad);
        return info.exists() && info.isFile();
    };
    if (!belegt(datei))
        return datei;
    const QFileInfo info(datei);
    const QString endung = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stamm = datei.left(datei.size() - endung.size());
    // There is no upper bound; the loop ends at the first unused number.
    for (int lauf = 2;; ++lauf) {
        const QString name = stamm + QLatin1Char('.') + QString::number(lauf) + endung;
        if (!belegt(name))
            return name;
    }
}

double DauerLesen(const QString& text)
{
    static const std::pair<QChar, double> kEinheiten[] = {
        {QLatin1Char('s'), 1}, {QLatin1Char('m'), 60}, {QLatin1Char('h'), 3600}, {QLatin1Char('d'), 86400}};
    QString zahl = text.trimmed().toLower();
    double faktor = 1;
    for (const auto& [zeichen, f] : kEinheiten) {
        if (zahl.endsWith(zeichen)) {
            zahl.chop(1);
            faktor = f;
            break;
        }
    }
    bool ok = false;
    const double wert = zahl.toDouble(&ok);
    return ok && wert > 0 && wert * faktor <= 366.0 * 86400 ? wert * faktor : 0;
}

int AufzeichnenBefehl(const Aufzeichnungsvorgabe& v, CliDialoge& dialoge)
{
    // The broker is checked before the bus is touched.
    std::unique_ptr<Veroeffentlicher> veroeffentlicher;
    // Seconds allowed for draining the queue at the end; --wait may set 1..86400 instead.
    int wartezeit = 10;
    if (!v.mqtt.isEmpty()) {
        QString fehler;
        const std::optional<Brokerziel> ziel = BrokerzielLesen(v.mqtt, v.caDatei, v.zertifikat, v.schluessel, fehler);
        if (!ziel) {
            std::fprintf(stderr, "kovralog-cli: %s\n", qPrintable(fehler));
            return kFalscheBenutzung;
        }
        if (!v.wartezeit.isEmpty()) {
            bool ok = false;
            wartezeit = v.wartezeit.toInt(&ok);
            if (!ok || wartezeit < 1 || wartezeit > 86400) {
                std::fprintf(stderr, "kovralog-cli: --wait must be 1..86400 seconds, not %s\n",
                             qPrintable(v.wartezeit));
                return kFalscheBenutzung;
            }
        }
        std::optional<QByteArray> passwort = PasswortLesen(v.passwortDatei, fehler);
        if (!passwort)
            return Fehler(QStringLiteral("kovralog-cli: ") + fehler);
        Veroeffentlichungsauswahl auswahl;
        // Only live records are published, not read-outs.
        auswahl.auslesungen = false;
        auswahl.live = true;
        // The queue folder depends on both the output and the URL, so each pair keeps its own
        // backlog.
        veroeffentlicher = std::make_unique<Veroeffentlicher>(*ziel, *passwort, auswahl,
                                                              AufzeichnungsausgangOrdner(v.ausgabe, v.mqtt));
        // The password bytes are zeroed once the publisher has been made from them.
        passwort->fill('\0');
        if (!veroeffentlicher->Starten())
            return kFehlgeschlagen;
    }

    // The port opens only after the broker, the wait time and the password are accepted, so bad
    // MQTT options fail without touching the bus.
    if (const int offen = PortOeffnen(v.port); offen != kErfolg)
        return offen;

    // The output "-" means CSV on standard output: no data files and no recovery files.
    const bool strom = v.ausgabe == QLatin1String("-");
    const bool mehrere = v.adressen.size() > 1;
    std::vector<std::unique_ptr<Instrument>> instrumente;
    for (const int16_t adresse : v.adressen) {
        auto in = std::make_unique<Instrument>();
        in->geraet.Basisadresse = adresse;
        in->geraet.Titel = LadeText(2) + QStringLiteral(" %1").arg(adresse, 2, 10, QLatin1Char('0'));
        // An instrument that fails to load ends the command before any recording has started.
        if (!in->geraet.Laden())
            return kFehlgeschlagen;
        in->aufzeichnung = std::make_unique<Liveaufzeichnung>(in->geraet, in->daten);
        in->aufzeichnung->SetzeIntervall(v.intervall);
        in->datei = AufzeichnungsdateiFuer(v.ausgabe, adresse, mehrere);
        if (!strom) {
            // An existing file is never overwritten; the run switches to a free name and says so
            // on stderr.
            const QString frei = FreieAufzeichnungsdatei(in->datei);
            if (frei != in->datei)
                std::fprintf(stderr, "kovralog-cli: %s exists; this run records into %s\n",
                             qPrintable(QDir::toNativeSeparators(in->datei)),
                             qPrintable(QDir::toNativeSeparators(frei)));
            in->datei = frei;
        }
        // The file itself is the recovery file: a killed run leaves it with
        // all but the last minute.
        if (!strom)
            in->aufzeichnung->SetzeWiederherstellungsdatei(in->datei);
        instrumente.push_back(std::move(in));
    }
    (void)dialoge;

    // Progress is shown only when stderr is a terminal. The \r and ESC[K sequences redraw one line
    // in place.
    const bool terminal = isatty(fileno(stderr)) != 0;
    const auto fortschritt = [&]() {
        if (!terminal)
            return;
        QString zeile;
        for (const auto& in : instrumente)
            zeile += (zeile.isEmpty() ? QString() : QStringLiteral(", ")) + in->geraet.Titel + QStringLiteral(": ")
                     + in->aufzeichnung->Statuszeile();
        std::fprintf(stderr, "\r%s\033[K", qPrintable(zeile));
        std::fflush(stderr);
    };

    // CSV on standard output: the head at once, then each record as it comes.
    const Exportformat format = ExportformatAus(Einstellungen::VorgabeExporteinstellungen());
    std::unique_ptr<Exportstrom> zeilen;
    Geraetebeschreibung beschreibung;
    bool ausgabeFehler = false;

    QCoreApplication* app = QCoreApplication::instance();
    // True when every recording is inactive or has reached the requested count; an anzahl of 0
    // means there is no count limit.
    const auto fertig = [&]() {
        for (const auto& in : instrumente) {
            if (in->aufzeichnung->Aktiv() && (v.anzahl == 0 || in->aufzeichnung->Aufgenommen() < v.anzahl))
                return false;
        }
        return true;
    };
    for (auto& in : instrumente) {
        Instrument* p = in.get();
        QObject::connect(
            p->aufzeichnung.get(), &Liveaufzeichnung::datensatzAngehaengt, app, [&, p](int16_t, int32_t i) {
                // Once the head is out, each new record goes out as one CSV line and is flushed at
                // once. A failed write or flush stops further output and ends the run through the
                // watch timer, like a signal.
                if (strom && zeilen && !ausgabeFehler) {
                    QByteArray zeile;
                    zeilen->Anhaengen(zeile, i);
                    ausgabeFehler = std::fwrite(zeile.constData(), 1, std::size_t(zeile.size()), stdout)
                                        != std::size_t(zeile.size())
                                    || std::fflush(stdout) != 0;
                    if (ausgabeFehler)
                        g_signal = SIGPIPE;
                }
                // Queued on disk first; the publisher's timer sends it.
                if (veroeffentlicher) {
                    const Instrumentangaben wer = Angaben(p->geraet);
                    veroeffentlicher->DatensatzVeroeffentlichen(wer, p->daten, i, p->aufzeichnung->LetzterVersatz());
                }
                // A count of 100 stops this recording right after its 100th record.
                if (v.anzahl > 0 && p->aufzeichnung->Aufgenommen() >= v.anzahl)
                    p->aufzeichnung->Stoppen();
                fortschritt();
                // The quit is posted with a zero timer, so it takes effect back in the event loop,
                // after this slot returns.
                if (fertig())
                    QTimer::singleShot(0, app, &QCoreApplication::quit);
            });
        QObject::connect(p->aufzeichnung.get(), &Liveaufzeichnung::verloren, app, [&, p]() {
            p->verloren = true;
            if (fertig())
                QTimer::singleShot(0, app, &QCoreApplication::quit);
        });
    }

    // The handlers only store the signal number; the watch timer below turns it into a quit.
    std::signal(SIGINT, Signal);
    std::signal(SIGTERM, Signal);
    // A reader of the stream that went away ends the run like Ctrl+C.
    std::signal(SIGPIPE, SIG_IGN);
    QTimer wache;
    // Polled every 100 ms, so a signal or broken stream ends exec within about that time.
    QObject::connect(&wache, &QTimer::timeout, app, [&]() {
        if (g_signal != 0)
            app->quit();
    });
    wache.start(100);
    // The duration in ms is capped at 2e9 to fit the int the timer takes, about 23 days.
    if (v.dauer > 0)
        QTimer::singleShot(int(std::min(v.dauer * 1000.0, 2.0e9)), app, &QCoreApplication::quit);

    // The slots are connected before this loop. A record taken during Starten therefore already
    // reaches them, but with no stream yet.
    for (auto& in : instrumente) {
        if (!in->aufzeichnung->Starten())
            return Fehler(in->geraet.Titel + QStringLiteral(": ") + LadeText(703));
        // The head and the stream are built from the first instrument started.
        if (strom && !zeilen) {
            // One address only: the head names its channels.
            beschreibung = in->geraet.Beschreibung();
            const Exportquelle quelle{in->geraet.Titel, &beschreibung, &in->daten, QString()};
            const QByteArray kopf = ExportKopf(quelle, format);
            std::fwrite(kopf.constData(), 1, std::size_t(kopf.size()), stdout);
            std::fflush(stdout);
            zeilen = std::make_unique<Exportstrom>(quelle, format);
            // The first record was taken before the head was out.
            for (int32_t i = 1; i <= in->daten.Datensaetze(); ++i) {
                QByteArray zeile;
                zeilen->Anhaengen(zeile, i);
                std::fwrite(zeile.constData(), 1, std::size_t(zeile.size()), stdout);
            }
            std::fflush(stdout);
        }
    }
    // exec is skipped when every recording already ended during start.
    if (!fertig())
        app->exec();

    int ergebnis = kErfolg;
    for (auto& in : instrumente) {
        // Every recording is stopped here before saving, also after a quit by time or by signal.
        in->aufzeichnung->Stoppen();
        // A lost instrument gives kTeilweise; a failed save below then overrides it with
        // kFehlgeschlagen.
        if (in->verloren)
            ergebnis = kTeilweise;
        if (strom)
            continue;
        // Same path as the recovery file, so the complete data set replaces the last recovery
        // write.
        const bmd::Schreibergebnis e = bmd::Schreiben(in->datei, in->geraet.Beschreibung(), in->daten,
                                                      in->daten.Kommentar);
        if (e.nummer != 0) {
            Fehler(in->datei + QStringLiteral(": ") + e.beschreibung);
            ergebnis = kFehlgeschlagen;
            continue;
        }
        // Ends the progress line before the summary.
        if (terminal)
            std::fputc('\n', stderr);
        std::fprintf(stderr, "%s (%s missed)\n", qPrintable(DatensaetzeGeschrieben(in->daten, in->datei)),
                     qPrintable(Anzahl(in->aufzeichnung->Verpasst(), "reading", "readings")));
    }
    // The bus is closed before the drain, which may take up to wartezeit seconds.
    quorlink::QLCloseCom();
    // A drain that leaves messages behind changes only a successful result; kTeilweise and
    // kFehlgeschlagen stay as they are.
    if (veroeffentlicher && !Nachsenden(*veroeffentlicher, wartezeit) && ergebnis == kErfolg)
        ergebnis = kFehlgeschlagen;
    // A broken stdout stream fails the run, whatever the other results were.
    if (ausgabeFehler)
        return kFehlgeschlagen;
    return ergebnis;
}

} // namespace kovra::cli
