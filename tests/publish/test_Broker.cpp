// kovralog-cli publish and record --mqtt against a real mosquitto broker on
// loopback.

#include "publish/Brokerprozess.h"

#include "data/BmdDatei.h"
#include "publish/Veroeffentlichung.h"
#include "sim/QdxsimProzess.h"
#include "support/Testfall.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <mosquitto.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <mutex>
#include <set>

using namespace kovra;

namespace {

// One message as the library thread delivered it: topic and payload copied into owned byte arrays,
// plus the retain flag, so the entry stays valid after the callback returns.
struct Empfangen {
    QByteArray thema, inhalt;
    bool behalten = false;
};

// A subscriber to everything, through libmosquitto's own thread. With a
// persistent session (clean_session false, QoS 1) it gets, after the
// broker's restart, what arrived while it was away.
class Mitleser {
public:
    // `id` must differ between subscribers on one broker, since the broker keeps a persistent
    // session per client id. Passing `this` as the user pointer is how the static callbacks below
    // reach the instance, so the object must outlive the library's loop thread.
    Mitleser(int port, const char* id, bool sitzungBehalten = true)
    {
        mosquitto_lib_init();
        m_mosq = mosquitto_new(id, !sitzungBehalten, this);
        // Subscribing inside the connect callback repeats the subscription on every successful
        // connect, including the automatic reconnects after a broker restart; rc 0 is the broker's
        // acceptance.
        mosquitto_connect_callback_set(m_mosq, [](mosquitto* m, void*, int rc) {
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, "#", 1);
        });
        // Runs on the library thread, hence the atomic flag; Bereit polls it from the test thread.
        mosquitto_subscribe_callback_set(m_mosq, [](mosquitto*, void* selbst, int, int, const int*) {
            static_cast<Mitleser*>(selbst)->m_abonniert = true;
        });
        // Runs on the library thread while the test thread may call Anzahl or Alle, so every
        // append happens under m_sperre.
        mosquitto_message_callback_set(m_mosq, [](mosquitto*, void* selbst, const mosquitto_message* m) {
            auto* s = static_cast<Mitleser*>(selbst);
            std::lock_guard<std::mutex> sperre(s->m_sperre);
            s->m_nachrichten.push_back(
                {QByteArray(m->topic), QByteArray(static_cast<const char*>(m->payload), m->payloadlen), m->retain});
        });
        // A fixed one-second pause between reconnect attempts (no exponential growth), so after a
        // broker restart the subscriber is back within about a second.
        mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
        // Keepalive of 30 s. m_ok is true only if both the connect and the start of the loop
        // thread succeeded; Bereit then fails at once instead of waiting.
        m_ok = mosquitto_connect(m_mosq, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS
               && mosquitto_loop_start(m_mosq) == MOSQ_ERR_SUCCESS;
    }
    // The loop thread is stopped before mosquitto_destroy, because its callbacks still dereference
    // this object; `true` forces the stop even if the loop would keep reconnecting.
    ~Mitleser()
    {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, true);
        mosquitto_destroy(m_mosq);
    }
    // True only after the broker confirmed the "#" subscription, so a test that publishes
    // afterwards cannot lose its first messages to a not yet active subscription.
    bool Bereit(int ms = 5000)
    {
        return m_ok && Warte([this] { return m_abonniert.load(); }, ms);
    }
    std::size_t Anzahl()
    {
        std::lock_guard<std::mutex> sperre(m_sperre);
        return m_nachrichten.size();
    }
    // Returns a copy taken under the lock, so callers can iterate while more messages keep
    // arriving.
    std::vector<Empfangen> Alle()
    {
        std::lock_guard<std::mutex> sperre(m_sperre);
        return m_nachrichten;
    }
    // True as soon as at least `anzahl` messages are held; more may arrive later, which is why
    // callers follow it with WarteRuhe before counting exactly.
    bool WarteAuf(std::size_t anzahl, int ms)
    {
        return Warte([&] { return Anzahl() >= anzahl; }, ms);
    }
    // Waits until nothing more arrives for `ruheMs`.
    void WarteRuhe(int ruheMs)
    {
        // Compares counts one period apart: with ruheMs 300 and messages still arriving, each
        // change restarts the wait, so it returns only after a full 300 ms with no new message and
        // has no overall limit of its own.
        std::size_t vorher = Anzahl();
        for (;;) {
            QThread::msleep(ruheMs);
            const std::size_t jetzt = Anzahl();
            if (jetzt == vorher)
                return;
            vorher = jetzt;
        }
    }

private:
    // Polls every 10 ms. The condition is checked before the clock, so a condition already true
    // returns true even with ms 0; a false one gives up once more than `ms` have passed.
    template <typename F>
    static bool Warte(F bedingung, int ms)
    {
        QElapsedTimer uhr;
        uhr.start();
        while (!bedingung()) {
            if (uhr.elapsed() > ms)
                return false;
            QThread::msleep(10);
        }
        return true;
    }

    mosquitto* m_mosq = nullptr;
    bool m_ok = false;
    std::atomic<bool> m_abonniert{false};
    std::mutex m_sperre;
    std::vector<Empfangen> m_nachrichten;
};

// Outcome of one CLI run; code stays -1 when the process did not end with a normal exit, so a
// crash or kill never reads as success.
struct Lauf {
    int code = -1;
    QString aus, fehler;
};

// Each test owns a fresh temporary folder holding the BMD files, broker data, password and
// certificate files and the CLI's queue folder, all removed with the fixture.
class BrokerTest : public test::Testfall {
protected:
    void SetUp() override
    {
        test::Testfall::SetUp();
        // GTEST_SKIP in SetUp skips the test body, so machines without mosquitto report skipped
        // tests rather than failures.
        if (test::MosquittoPfad().isEmpty())
            GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
    }

    // A file of `n` records x 3 channels; channel 3 holds a sensor error
    // value in every 7th record.
    QString Datei(int32_t n, const QString& beschriftung1 = QStringLiteral("Temperature"))
    {
        // The ID number appears in the topics as eight hex digits, as in "lab/st1/00312AB5/..."
        // checked below.
        Geraetebeschreibung g;
        g.IDNummer = 0x00312AB5;
        g.kanaele.resize(3);
        Messdaten daten;
        // Channel and record indices are 1-based throughout: channels 1..3, records 1..n.
        daten.Anlegen(3, n);
        daten.DatenMessart = {beschriftung1, QStringLiteral("rel. humidity"), QStringLiteral("Pressure")};
        daten.DatenEinheit = {QStringLiteral("°C"), QStringLiteral("%"), QStringLiteral("hPa")};
        daten.DezimalFormat = {QStringLiteral("0.0"), QStringLiteral("0.00"), QStringLiteral("0")};
        // Values are derived from i so each can be checked later. For i = 123: time 46082 +
        // 123/86400 (one record per second as a day fraction), channel 1 = 20 + 23/10 = 22.3,
        // channel 2 = 40 + 123/100 = 41.23, channel 3 = 1000 + 23 = 1023; for i = 7 channel 3
        // holds 100000001.
        for (int32_t i = 1; i <= n; ++i) {
            daten.Daten_T(i) = 46082.0 + i / 86400.0;
            daten.Daten_Y(1, i) = 20 + (i % 100) / 10.0;
            daten.Daten_Y(2, i) = 40 + (i % 1000) / 100.0;
            daten.Daten_Y(3, i) = i % 7 == 0 ? 100000001.0 : 1000 + i % 50;
        }
        daten.DatenZyklisch = true;
        daten.DatenZykluszeit = 1;
        daten.LoggerdatenStart = daten.Daten_T(1);
        daten.LoggerdatenStopp = daten.Daten_T(n);
        // Named after n, e.g. Datei(2000) gives data2000.bmd; a second call with the same n
        // overwrites the file.
        const QString pfad = m_ordner.filePath(QStringLiteral("data%1.bmd").arg(n));
        EXPECT_EQ(bmd::Schreiben(pfad, g, daten, QString()).nummer, 0);
        return pfad;
    }

    // The caller owns the returned process and must hand it to Ende, which deletes it. The process
    // is returned even if it failed to start within 10 s; Ende then reports code -1 or the start
    // error on stderr.
    QProcess* Starte(const QStringList& argumente, const QByteArray& passwort = {})
    {
        auto* p = new QProcess;
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        // record --mqtt keeps its queue in the user's data folder: this test's.
        umgebung.insert(QStringLiteral("XDG_DATA_HOME"), m_ordner.filePath(QStringLiteral("daten")));
        // An empty password removes the variable, so a value from the runner's own environment can
        // never supply a login.
        if (passwort.isEmpty())
            umgebung.remove(QStringLiteral("KOVRALOG_MQTT_PASSWORD"));
        else
            umgebung.insert(QStringLiteral("KOVRALOG_MQTT_PASSWORD"), QString::fromUtf8(passwort));
        p->setProcessEnvironment(umgebung);
        p->start(QStringLiteral(KOVRA_CLI), argumente);
        p->waitForStarted(10000);
        return p;
    }

    // Waits up to `ms` (90 s by default), then reads whatever output remains and deletes the
    // process; a QProcess still running at deletion is killed. The pointer must not be used
    // afterwards.
    Lauf Ende(QProcess* p, int ms = 90000)
    {
        p->waitForFinished(ms);
        Lauf l{p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
               QString::fromUtf8(p->readAllStandardOutput()), QString::fromUtf8(p->readAllStandardError())};
        delete p;
        return l;
    }

    Lauf Veroeffentliche(const QStringList& argumente, const QByteArray& passwort = {})
    {
        return Ende(Starte(QStringList{QStringLiteral("publish")} + argumente, passwort));
    }

    // Every message of the file arrived with its exact value; returns how
    // many arrived twice (each with the same record key).
    int PruefeVollstaendig(const QString& datei, const std::vector<Empfangen>& empfangen)
    {
        // The first pass counts duplicates: emplace fails for a (topic, key) pair already seen,
        // keeping the first value. With 2000 records, 6000 distinct pairs are expected, whatever
        // the duplicate count.
        const bmd::Leseergebnis r = bmd::Lesen(datei);
        const Messdaten& daten = r.inhalt.daten;
        std::map<std::pair<QByteArray, QString>, double> gesehen; // (topic, key) -> value
        int doppelt = 0;
        for (const Empfangen& e : empfangen) {
            const QJsonObject o = QJsonDocument::fromJson(e.inhalt).object();
            const auto schluessel = std::make_pair(e.thema, o.value(QLatin1String("key")).toString());
            if (!gesehen.emplace(schluessel, o.value(QLatin1String("value")).toDouble()).second)
                ++doppelt;
        }
        EXPECT_EQ(gesehen.size(), std::size_t(daten.Datensaetze()) * 3u);
        // Topic levels are the channel number, a dash and the caption with its space replaced by
        // an underscore, as "2-rel._humidity" shows.
        const QByteArray basis = "lab/st1/00312AB5/";
        const QByteArray themen[] = {basis + "1-Temperature", basis + "2-rel._humidity", basis + "3-Pressure"};
        int falsch = 0;
        // Values, channel by channel, in record order of their day numbers.
        std::map<QByteArray, std::map<double, double>> nachThema;
        // Indexing by the day number makes a later duplicate overwrite the earlier entry; the
        // comparison is exact double equality, so the day and value must survive the JSON round
        // trip unchanged.
        for (const Empfangen& e : empfangen) {
            const QJsonObject o = QJsonDocument::fromJson(e.inhalt).object();
            nachThema[e.thema][o.value(QLatin1String("day")).toDouble()] = o.value(QLatin1String("value")).toDouble();
        }
        for (int k = 1; k <= 3; ++k) {
            const auto& werte = nachThema[themen[k - 1]];
            EXPECT_EQ(werte.size(), std::size_t(daten.Datensaetze())) << themen[k - 1].toStdString();
            // falsch counts every (channel, record) pair whose time is missing on that topic or
            // whose value differs; for 2000 records up to 6000 mismatches can be counted.
            for (int32_t i = 1; i <= daten.Datensaetze(); ++i) {
                const auto it = werte.find(daten.Daten_T(i));
                if (it == werte.end() || it->second != daten.Daten_Y(k, i))
                    ++falsch;
            }
        }
        EXPECT_EQ(falsch, 0);
        return doppelt;
    }

    // The path after the port becomes the topic prefix, so every topic starts with "lab/st1/".
    QString Url(int port) const { return QStringLiteral("mqtt://127.0.0.1:%1/lab/st1").arg(port); }

    // kovralog-cli record of `anzahl` records a second apart from qdxsim to
    // `datei`, published to the broker on `port`.
    QStringList Aufzeichnung(const QString& bus, const QString& adressen, const QString& anzahl, const QString& datei,
                             int port) const
    {
        // One record per second (--interval 1) and a fixed --count, so a run of n records lasts
        // about n seconds; the addresses are given as one comma-separated argument.
        return {QStringLiteral("record"),
                QStringLiteral("--port"),
                bus,
                QStringLiteral("--address"),
                adressen,
                QStringLiteral("--interval"),
                QStringLiteral("1"),
                QStringLiteral("--count"),
                anzahl,
                QStringLiteral("--out"),
                datei,
                QStringLiteral("--mqtt"),
                Url(port)};
    }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir m_ordner;
};

} // namespace

TEST_F(BrokerTest, EveryRecordOfAFileArrivesOncePerChannelWithItsValue)
{
    // The broker keeps its files in the test's folder; Ausgabe is printed when it fails to start.
    test::Brokerprozess broker(m_ordner.path());
    ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
    // Connected and subscribed before anything is published, so it sees every message of the run.
    Mitleser leser(broker.Port(), "test-alle");
    ASSERT_TRUE(leser.Bereit());
    const QString datei = Datei(2000);
    const Lauf l = Veroeffentliche({datei, QStringLiteral("--mqtt"), Url(broker.Port())});
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    EXPECT_TRUE(l.aus.contains(QLatin1String("2000 records x 3 channels = 6000 messages"))) << l.aus.toStdString();
    // Waits up to 30 s for 6000; the quiet period afterwards lets late duplicates show up in the
    // size check.
    ASSERT_TRUE(leser.WarteAuf(6000, 30000)) << leser.Anzahl();
    leser.WarteRuhe(300);
    const std::vector<Empfangen> alle = leser.Alle();
    EXPECT_EQ(alle.size(), 6000u);
    EXPECT_EQ(PruefeVollstaendig(datei, alle), 0);
    // Sensor errors carry their text.
    const QJsonObject fehler = QJsonDocument::fromJson(alle[7 * 3 - 1].inhalt).object();
    EXPECT_EQ(fehler.value(QLatin1String("value")).toDouble(), 100000001.0);
    EXPECT_FALSE(fehler.value(QLatin1String("error")).toString().isEmpty());
    std::printf("[ figures  ] subscriber received %zu messages for 2000 records x 3 channels\n", alle.size());

    // A subscriber that comes later gets each channel's latest value at once.
    Mitleser spaeter(broker.Port(), "test-spaeter", false);
    ASSERT_TRUE(spaeter.Bereit());
    ASSERT_TRUE(spaeter.WarteAuf(3, 5000));
    spaeter.WarteRuhe(300);
    const std::vector<Empfangen> behalten = spaeter.Alle();
    ASSERT_EQ(behalten.size(), 3u);
    for (const Empfangen& e : behalten) {
        EXPECT_TRUE(e.behalten);
        EXPECT_EQ(QJsonDocument::fromJson(e.inhalt).object().value(QLatin1String("day")).toDouble(),
                  46082.0 + 2000 / 86400.0);
    }
}

TEST_F(BrokerTest, ABrokerRestartInTheMiddleLosesNothing)
{
    test::Brokerprozess broker(m_ordner.path());
    ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
    // 40000 records make 120000 messages, enough that the publish is still running after the first
    // 3000 arrive.
    auto leser = std::make_unique<Mitleser>(broker.Port(), "test-neustart");
    ASSERT_TRUE(leser->Bereit());
    const int32_t n = 40000;
    const QString datei = Datei(n);
    QProcess* cli = Starte({QStringLiteral("publish"), datei, QStringLiteral("--mqtt"), Url(broker.Port())});
    ASSERT_TRUE(leser->WarteAuf(3000, 30000));
    // The publish must still be under way when the broker goes.
    ASSERT_EQ(cli->state(), QProcess::Running) << "the publish ended before the broker could be stopped";
    // vorNeustart is only reported in the figures line; the assertions use the final counts.
    broker.Stoppen();
    const std::size_t vorNeustart = leser->Anzahl();
    // The broker stays down for 1.5 s, longer than the subscriber's fixed one-second reconnect
    // pause.
    QThread::msleep(1500);
    ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
    const Lauf l = Ende(cli, 120000);
    ASSERT_EQ(l.code, 0) << l.fehler.toStdString();
    // The CLI must exit 0 after the restart while still reporting on stderr that the connection
    // was lost.
    EXPECT_TRUE(l.fehler.contains(QLatin1String("was lost"))) << l.fehler.toStdString();
    ASSERT_TRUE(leser->WarteAuf(std::size_t(n) * 3, 60000)) << leser->Anzahl();
    leser->WarteRuhe(500);
    const std::vector<Empfangen> alle = leser->Alle();
    const int doppelt = PruefeVollstaendig(datei, alle);
    std::printf("[ figures  ] broker restarted after %zu messages; subscriber received %zu messages for %d records x 3 "
                "channels, %d of them twice (same record key)\n",
                vorNeustart, alle.size(), n, doppelt);
    // Size equals distinct pairs plus duplicates, and PruefeVollstaendig already required every
    // pair, so nothing arrived beyond the counted duplicates.
    EXPECT_EQ(alle.size(), std::size_t(n) * 3 + std::size_t(doppelt));
    // Only what was unacknowledged when the line broke can come twice.
    EXPECT_LE(doppelt, 2 * 1000);
}

TEST_F(BrokerTest, RecordPublishesEveryRecordOfEveryInstrumentAsItComes)
{
    test::Brokerprozess broker(m_ordner.path());
    ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
    Mitleser leser(broker.Port(), "test-aufzeichnung");
    ASSERT_TRUE(leser.Bereit());
    // Constant live values: a pH meter at 1 (7.01 pH, 23.4 degrees), a
    // conductivity meter at 3 (1412.5).
    QdxsimProzess sim({QStringLiteral("--scenario"), QStringLiteral(KOVRA_FIXTURES "/live-constant.json")});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    // Two instruments, at addresses 1 and 3, four records each, one second apart.
    QProcess* cli = Starte(Aufzeichnung(sim.Pfad(), QStringLiteral("1,3"), QStringLiteral("4"),
                                        m_ordner.filePath(QStringLiteral("live.bmd")), broker.Port()));
    ASSERT_EQ(cli->state(), QProcess::Running);
    // The first records arrive while the run still goes on.
    const bool frueh = leser.WarteAuf(3, 20000);
    EXPECT_EQ(cli->state(), QProcess::Running);
    // The run is finished and the process deleted before asserting on `frueh`, so a failed wait
    // does not return early and leave the process behind.
    const Lauf lauf = Ende(cli, 60000);
    ASSERT_TRUE(frueh) << leser.Anzahl();
    EXPECT_EQ(lauf.code, 0) << lauf.fehler.toStdString();
    // 12 = 4 records x 2 channels of the pH meter + 4 x 1 of the conductivity meter.
    ASSERT_TRUE(leser.WarteAuf(12, 10000)) << leser.Anzahl();
    leser.WarteRuhe(500);

    // 4 records x 2 channels of the pH meter, 4 x 1 of the other: each once,
    // with the instrument's value and the time the file holds for it.
    struct Erwartet {
        QString datei;
        QByteArray ebene;
        int adresse;
        std::vector<double> werte;
        std::vector<int> stellen; // the instrument's decimals
    };
    // With two addresses the records go to one file per instrument, named after --out with the
    // address appended.
    const std::vector<Erwartet> instrumente = {
        {m_ordner.filePath(QStringLiteral("live-1.bmd")), "lab/st1/33712345/", 1, {7.01, 23.4}, {2, 1}},
        {m_ordner.filePath(QStringLiteral("live-3.bmd")), "lab/st1/34412345/", 3, {1412.5}, {1}},
    };
    const std::vector<Empfangen> alle = leser.Alle();
    EXPECT_EQ(alle.size(), 12u);
    std::size_t zugeordnet = 0;
    for (const Erwartet& e : instrumente) {
        SCOPED_TRACE(e.ebene.toStdString());
        const bmd::Leseergebnis l = bmd::Lesen(e.datei);
        ASSERT_EQ(l.fehler, bmd::Lesefehler::Keiner);
        const Messdaten& gelesen = l.inhalt.daten;
        ASSERT_EQ(gelesen.Datensaetze(), 4);
        // Keyed by (channel, day), so a second message for the same record fails the emplace
        // below.
        std::set<std::pair<int, double>> gesehen; // (channel, day)
        for (const Empfangen& m : alle) {
            if (!m.thema.startsWith(e.ebene))
                continue;
            ++zugeordnet;
            const QJsonObject o = QJsonDocument::fromJson(m.inhalt).object();
            const int k = o.value(QLatin1String("channel")).toInt();
            ASSERT_GE(k, 1);
            ASSERT_LE(k, int(e.werte.size()));
            EXPECT_EQ(o.value(QLatin1String("value")).toDouble(), e.werte[std::size_t(k - 1)]);
            // toInt(-1) makes a missing "decimals" field read -1 and fail, instead of passing as
            // 0.
            EXPECT_EQ(o.value(QLatin1String("decimals")).toInt(-1), e.stellen[std::size_t(k - 1)]);
            EXPECT_EQ(o.value(QLatin1String("address")).toInt(), e.adresse);
            EXPECT_TRUE(gesehen.emplace(k, o.value(QLatin1String("day")).toDouble()).second)
                << "twice: " << m.inhalt.toStdString();
        }
        // Each record time of the file, once per channel; equality with `gesehen` means every
        // stored record was published exactly once and nothing else was.
        std::set<std::pair<int, double>> inDerDatei;
        for (int32_t i = 1; i <= gelesen.Datensaetze(); ++i)
            for (int k = 1; k <= int(e.werte.size()); ++k)
                inDerDatei.emplace(k, gelesen.Daten_T(i));
        EXPECT_EQ(gesehen, inDerDatei);
    }
    // Every message must have matched one instrument's topic prefix.
    EXPECT_EQ(zugeordnet, alle.size()) << "messages on topics of no instrument";
    std::printf("[ figures  ] record --mqtt: subscriber received %zu messages for 4 records of 2 + 1 channels\n",
                alle.size());
}

TEST_F(BrokerTest, RecordWithTheBrokerAwayKeepsTheMessagesForTheNextRun)
{
    QdxsimProzess sim({QStringLiteral("--scenario"), QStringLiteral(KOVRA_FIXTURES "/live-constant.json")});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    const struct {
        const char* was;
        bool beschaedigt; // a byte of the second queued message flips between the runs
        std::size_t ankommend;
    } faelle[] = {{"queue intact", false, 5}, {"queue damaged", true, 4}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        // Each case with a queue of its own, the only one there.
        ASSERT_TRUE(QDir(m_ordner.filePath(QStringLiteral("daten"))).removeRecursively());
        const QString ordner = m_ordner.filePath(QString::fromLatin1(f.was));
        ASSERT_TRUE(QDir().mkpath(ordner));
        // Constructed but not started, so the first run targets a port where no broker listens.
        test::Brokerprozess broker(ordner);
        const QString datei = ordner + QStringLiteral("/live.bmd");
        // --wait 2 limits how long a run waits for the broker before giving up and keeping its
        // messages queued.
        const auto aufzeichnen = [&](const QString& anzahl) {
            return Ende(Starte(Aufzeichnung(sim.Pfad(), QStringLiteral("3"), anzahl, datei, broker.Port())
                               + QStringList{QStringLiteral("--wait"), QStringLiteral("2")}),
                        60000);
        };
        // Nobody listens: the file is written, the three messages wait on disk.
        const Lauf ohne = aufzeichnen(QStringLiteral("3"));
        // Exit code 1 while messages still wait, although the file itself was written.
        EXPECT_EQ(ohne.code, 1);
        EXPECT_TRUE(ohne.fehler.contains(QLatin1String("3 messages wait"))) << ohne.fehler.toStdString();
        EXPECT_TRUE(ohne.fehler.contains(QLatin1String("3 records of 1 channel written"))) << ohne.fehler.toStdString();
        if (f.beschaedigt) {
            // The queue file is looked up anywhere below the data folder rather than at a fixed
            // path.
            QDirIterator suche(m_ordner.filePath(QStringLiteral("daten")), {QStringLiteral("outbox.kmq")}, QDir::Files,
                               QDirIterator::Subdirectories);
            ASSERT_TRUE(suche.hasNext());
            const QString kmq = suche.next();
            QFile queue(kmq);
            ASSERT_TRUE(queue.open(QIODevice::ReadWrite)) << kmq.toStdString();
            QByteArray bytes = queue.readAll();
            // Position of the second occurrence of the four-byte sequence, searched from just past
            // the first.
            const qsizetype zweite = bytes.indexOf("KQ\xa5\x5a", bytes.indexOf("KQ\xa5\x5a") + 1);
            ASSERT_GT(zweite, 0);
            // Flips bit 0x10 of the byte 20 bytes past that position; the buffer is written back
            // from offset 0 with its length unchanged, so only that byte differs.
            bytes[zweite + 20] = char(bytes[zweite + 20] ^ 0x10);
            ASSERT_TRUE(queue.seek(0));
            queue.write(bytes);
        }

        ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
        Mitleser leser(broker.Port(), "test-nachgereicht");
        ASSERT_TRUE(leser.Bereit());
        // The second run records 2 more records and this time finds the broker.
        const Lauf mit = aufzeichnen(QStringLiteral("2"));
        EXPECT_EQ(mit.code, 0) << mit.fehler.toStdString();
        // A damaged message is named, never published.
        EXPECT_EQ(mit.fehler.contains(QLatin1String("damaged messages set aside in ")), f.beschaedigt)
            << mit.fehler.toStdString();
        ASSERT_TRUE(leser.WarteAuf(f.ankommend, 10000)) << leser.Anzahl();
        leser.WarteRuhe(500);
        const std::vector<Empfangen> alle = leser.Alle();
        ASSERT_EQ(alle.size(), f.ankommend);
        // The first run's messages go first, in order, then the second run's two.
        std::vector<double> tage;
        for (const Empfangen& m : alle) {
            const QJsonObject o = QJsonDocument::fromJson(m.inhalt).object();
            EXPECT_EQ(o.value(QLatin1String("value")).toDouble(), 1412.5);
            tage.push_back(o.value(QLatin1String("day")).toDouble());
        }
        // Sorted days show the first run's queued records went out before the second run's;
        // distinct days show none was sent twice.
        EXPECT_TRUE(std::is_sorted(tage.begin(), tage.end()));
        EXPECT_EQ(std::set<double>(tage.begin(), tage.end()).size(), f.ankommend);
    }
}

// A record run killed while the broker is away, then run again as the docs
// say (same --out and --mqtt): every message the killed run queued arrives,
// then the new run's, and the file an earlier run left under --out is kept.
TEST_F(BrokerTest, ARecordRunKilledAndRunAgainLosesNoMessage)
{
    QdxsimProzess sim({QStringLiteral("--scenario"), QStringLiteral(KOVRA_FIXTURES "/live-constant.json")});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    test::Brokerprozess broker(m_ordner.path());
    const QString datei = m_ordner.filePath(QStringLiteral("live.bmd"));
    const auto aufruf = [&](const QString& anzahl) {
        return Aufzeichnung(sim.Pfad(), QStringLiteral("3"), anzahl, datei, broker.Port())
               + QStringList{QStringLiteral("--wait"), QStringLiteral("2")};
    };
    {
        // Arbitrary non-BMD bytes under --out, compared at the end to show the later run left them
        // untouched.
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the killed run's records");
    }
    // 100 records with no broker, so the run is still going when it is killed.
    QProcess* erster = Starte(aufruf(QStringLiteral("100")));
    // Counts occurrences of the four-byte sequence in outbox.kmq below the data folder; 0 when the
    // file does not exist or cannot be opened.
    const auto queueEintraege = [&]() -> qsizetype {
        QDirIterator suche(m_ordner.filePath(QStringLiteral("daten")), {QStringLiteral("outbox.kmq")}, QDir::Files,
                           QDirIterator::Subdirectories);
        if (!suche.hasNext())
            return 0;
        QFile queue(suche.next());
        return queue.open(QIODevice::ReadOnly) ? queue.readAll().count("KQ\xa5\x5a") : 0;
    };
    QElapsedTimer uhr;
    uhr.start();
    // Waits up to 20 s for at least three queued entries, polling every 100 ms.
    while (queueEintraege() < 3 && uhr.elapsed() < 20000)
        QThread::msleep(100);
    ::kill(pid_t(erster->processId()), SIGKILL);
    // Reaps the killed process; the queue is counted only afterwards, so `wartend` includes
    // anything queued between the last poll and the kill.
    Ende(erster);
    const qsizetype wartend = queueEintraege();
    ASSERT_GE(wartend, 3);

    ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
    Mitleser leser(broker.Port(), "test-nach-abbruch");
    ASSERT_TRUE(leser.Bereit());
    // The same --out and --mqtt as the killed run, with only 2 records.
    const Lauf zweiter = Ende(Starte(aufruf(QStringLiteral("2"))), 60000);
    EXPECT_EQ(zweiter.code, 0) << zweiter.fehler.toStdString();
    // Everything the killed run queued plus the new run's 2 messages; e.g. 3 queued give 5.
    const std::size_t erwartet = std::size_t(wartend) + 2;
    ASSERT_TRUE(leser.WarteAuf(erwartet, 10000)) << leser.Anzahl() << " of " << erwartet;
    leser.WarteRuhe(500);
    std::vector<double> tage;
    for (const Empfangen& m : leser.Alle())
        tage.push_back(QJsonDocument::fromJson(m.inhalt).object().value(QLatin1String("day")).toDouble());
    EXPECT_EQ(tage.size(), erwartet);
    EXPECT_TRUE(std::is_sorted(tage.begin(), tage.end()));
    EXPECT_EQ(std::set<double>(tage.begin(), tage.end()).size(), erwartet) << "each record once";

    QFile alt(datei);
    ASSERT_TRUE(alt.open(QIODevice::ReadOnly));
    EXPECT_EQ(alt.readAll(), QByteArray("the killed run's records"));
    // The new run's 2 records are expected in live.2.bmd next to the kept file.
    EXPECT_EQ(bmd::Lesen(m_ordner.filePath(QStringLiteral("live.2.bmd"))).inhalt.daten.Datensaetze(), 2);
}

TEST_F(BrokerTest, TheEventLoopRunsOnWhileABrokerKeepsItsAnswerBack)
{
    // A port that takes the TCP connection and never answers: it listens,
    // nobody accepts. The publisher waits 3 s there for the broker's answer.
    const int stumm = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t laenge = sizeof a;
    ASSERT_EQ(::bind(stumm, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(stumm, 8), 0);
    ASSERT_EQ(::getsockname(stumm, reinterpret_cast<sockaddr*>(&a), &laenge), 0);

    Brokerziel ziel;
    ziel.host = QStringLiteral("127.0.0.1");
    ziel.port = ntohs(a.sin_port);
    ziel.praefix = QStringLiteral("lab");
    ziel.station = QStringLiteral("st1");
    // The last argument is the folder for its outgoing queue, which Ausgang() reports on below.
    Veroeffentlicher v(ziel, {}, {}, m_ordner.filePath(QStringLiteral("ausgang")));
    ASSERT_TRUE(v.Starten());
    Messdaten daten;
    daten.Anlegen(1, 1);
    daten.Daten_T(1) = 46082.5;
    daten.Daten_Y(1, 1) = 1.5;
    // A single record with one channel.
    ASSERT_TRUE(v.DatensatzVeroeffentlichen({0x00312AB5, 1}, daten, 1));

    // A 20 ms timer ticks on while the attempt is pending, until it has
    // given up; the longest gap between two ticks is what a window would
    // have waited.
    QElapsedTimer uhr;
    uhr.start();
    qint64 letzter = 0, laengsteLuecke = 0;
    bool versucht = false;
    QEventLoop schleife;
    QTimer takt;
    // Each tick records the largest gap since the previous one. `versucht` latches once an attempt
    // is seen under way; the loop ends when that attempt is over or after 15 s.
    QObject::connect(&takt, &QTimer::timeout, &schleife, [&] {
        laengsteLuecke = std::max(laengsteLuecke, uhr.elapsed() - letzter);
        letzter = uhr.elapsed();
        versucht = versucht || v.Verbindet();
        if ((versucht && !v.Verbindet()) || uhr.elapsed() > 15000)
            schleife.quit();
    });
    takt.start(20);
    schleife.exec();
    ::close(stumm);
    EXPECT_TRUE(versucht);
    EXPECT_FALSE(v.Verbindet());
    EXPECT_EQ(v.LetzterStatus().fehler, Verbindungsfehler::Unerreichbar) << v.LetzterStatus().einzelheit.toStdString();
    // At least 2.5 s shows the attempt waited for an answer instead of failing at once, and gaps
    // under one second show the event loop kept running meanwhile.
    EXPECT_GE(uhr.elapsed(), 2500) << "the attempt did not wait for the broker's answer";
    EXPECT_LT(laengsteLuecke, 1000) << "the event loop stood still for " << laengsteLuecke << " ms";
    // Nothing was lost: the record waits for the next attempt.
    EXPECT_EQ(v.Ausgang().Wartend(), 1);
}

TEST_F(BrokerTest, ARefusedLoginIsNamedAndAGoodOneWorks)
{
    const QString passwoerter = m_ordner.filePath(QStringLiteral("passwd"));
    QProcess passwd;
    // -c creates the file and -b takes the password from the command line: user "ann" with
    // password "right pw".
    passwd.start(QStringLiteral("mosquitto_passwd"), {QStringLiteral("-b"), QStringLiteral("-c"), passwoerter,
                                                      QStringLiteral("ann"), QStringLiteral("right pw")});
    ASSERT_TRUE(passwd.waitForFinished(10000));
    ASSERT_EQ(passwd.exitCode(), 0) << passwd.readAllStandardError().toStdString();
    test::Brokerprozess broker(m_ordner.path(),
                               QStringLiteral("allow_anonymous false\npassword_file %1").arg(passwoerter));
    ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
    const QString datei = Datei(10);
    // The user name comes from the URL; the password from the environment or from --password-file.
    const QString url = QStringLiteral("mqtt://ann@127.0.0.1:%1/lab/st1").arg(broker.Port());

    struct Fall {
        const char* was;
        QByteArray passwort;
        bool ueberDatei;
        int code;
        const char* meldung;
    };
    // 10 records x 3 channels give the 30 messages a successful login reports.
    const Fall faelle[] = {
        {"wrong password", "wrong", false, 1, "refused the login"},
        {"no password", "", false, 1, "refused the login"},
        {"right password from the environment", "right pw", false, 0, "30 messages"},
        {"right password from a file", "right pw", true, 0, "30 messages"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        QStringList argumente{datei, QStringLiteral("--mqtt"), url, QStringLiteral("--wait"), QStringLiteral("3")};
        QByteArray umgebung = f.passwort;
        if (f.ueberDatei) {
            QFile pw(m_ordner.filePath(QStringLiteral("pw.txt")));
            ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
            pw.write(f.passwort + "\n");
            pw.close();
            argumente << QStringLiteral("--password-file") << pw.fileName();
            // In the file case the environment holds a different value, so success shows the file
            // takes precedence.
            umgebung = "a wrong one the file overrides";
        }
        QElapsedTimer uhr;
        uhr.start();
        const Lauf l = Veroeffentliche(argumente, umgebung);
        EXPECT_EQ(l.code, f.code) << l.fehler.toStdString();
        EXPECT_TRUE((l.aus + l.fehler).contains(QLatin1String(f.meldung))) << (l.aus + l.fehler).toStdString();
        // A refused login is final: no waiting for a broker that will never say yes.
        EXPECT_LT(uhr.elapsed(), 10000);
    }
}

TEST_F(BrokerTest, ABrokerDownAtStartIsWaitedForUntilWait)
{
    const struct {
        const char* was;
        // Milliseconds after the CLI's start at which the broker is started.
        int kommtNachMs; // -1: never
        const char* warten;
        int code;
        const char* meldung;
    } faelle[] = {
        {"comes up after 2 s", 2000, "20", 0, "9 messages"},
        {"never comes", -1, "3", 1, "was refused"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        QTemporaryDir ordner;
        // Constructed but not started, so the port is known before anything listens there.
        test::Brokerprozess broker(ordner.path());
        Mitleser* leser = nullptr;
        QElapsedTimer uhr;
        uhr.start();
        // Datei(3) gives 3 records x 3 channels, the 9 messages the first case expects.
        QProcess* cli = Starte({QStringLiteral("publish"), Datei(3), QStringLiteral("--mqtt"), Url(broker.Port()),
                                QStringLiteral("--wait"), QString::fromLatin1(f.warten)});
        if (f.kommtNachMs >= 0) {
            QThread::msleep(ulong(f.kommtNachMs));
            // Still running after 2 s shows the CLI waits for a broker that was down at start.
            ASSERT_EQ(cli->state(), QProcess::Running) << "gave up on a broker down at start";
            ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
            // Created only when the broker comes up and deleted at the end of the iteration;
            // delete on nullptr does nothing in the other case.
            leser = new Mitleser(broker.Port(), "test-spaet");
        }
        const Lauf l = Ende(cli, 60000);
        EXPECT_EQ(l.code, f.code) << l.fehler.toStdString();
        EXPECT_TRUE((l.aus + l.fehler).contains(QLatin1String(f.meldung))) << (l.aus + l.fehler).toStdString();
        if (f.code != 0) {
            // It waited for the broker, but not beyond --wait (and a connection attempt).
            EXPECT_GE(uhr.elapsed(), 3000);
            EXPECT_LT(uhr.elapsed(), 3000 + 10000);
        }
        delete leser;
    }
}

TEST_F(BrokerTest, ACaptionByteNoTopicMayHoldEndsWithinTheWaitAndLosesNothing)
{
    test::Brokerprozess broker(m_ordner.path());
    ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
    Mitleser leser(broker.Port(), "test-c1");
    ASSERT_TRUE(leser.Bereit());
    // Byte 0x81 of a caption read in the 8-bit code page: U+0081, a C1
    // control that topics may not hold.
    const QString beschriftung = QStringLiteral("Temp") + QChar(0x81);
    // 50 records x 3 channels give the 150 messages awaited below.
    const QString datei = Datei(50, beschriftung);
    QElapsedTimer uhr;
    uhr.start();
    const Lauf l = Veroeffentliche(
        {datei, QStringLiteral("--mqtt"), Url(broker.Port()), QStringLiteral("--wait"), QStringLiteral("5")});
    EXPECT_EQ(l.code, 0) << l.fehler.toStdString();
    // Must end within --wait plus 5 s.
    EXPECT_LT(uhr.elapsed(), 5000 + 5000);
    ASSERT_TRUE(leser.WarteAuf(150, 10000)) << leser.Anzahl();
    leser.WarteRuhe(300);
    std::map<QByteArray, std::set<double>> tage;
    for (const Empfangen& e : leser.Alle()) {
        const QJsonObject o = QJsonDocument::fromJson(e.inhalt).object();
        tage[e.thema].insert(o.value(QLatin1String("day")).toDouble());
        // Channel 1's payload must keep the caption with U+0081 unchanged, although its topic
        // cannot.
        if (o.value(QLatin1String("channel")).toInt() == 1) {
            EXPECT_EQ(o.value(QLatin1String("caption")).toString(), beschriftung);
        }
    }
    ASSERT_EQ(tage.size(), 3u);
    // The map is ordered by topic, so its first entry is channel 1's; the disallowed character
    // appears there as an underscore.
    EXPECT_EQ(tage.begin()->first, "lab/st1/00312AB5/1-Temp_");
    for (const auto& [thema, t] : tage)
        EXPECT_EQ(t.size(), 50u) << thema.toStdString();
}

namespace {

// Messages from a list, for a Sender.
class Liste : public Nachrichtenquelle {
public:
    explicit Liste(std::vector<Nachricht> n) : m_n(std::move(n)) {}
    // Hands out copies in list order and std::nullopt once the list is exhausted.
    std::optional<Nachricht> Naechste() override { return m_i < m_n.size() ? std::optional(m_n[m_i++]) : std::nullopt; }
    // Adds up acknowledged counts; the test reads the public total to see how many messages the
    // Sender reported back.
    void Bestaetigt(std::size_t anzahl) override { m_bestaetigt += anzahl; }
    std::size_t m_bestaetigt = 0;

private:
    std::vector<Nachricht> m_n;
    std::size_t m_i = 0;
};

} // namespace

TEST_F(BrokerTest, AMessageTheLibraryRefusesIsSetAsideAndTheOthersGoOn)
{
    test::Brokerprozess broker(m_ordner.path());
    ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
    Mitleser leser(broker.Port(), "test-abgelehnt");
    ASSERT_TRUE(leser.Bereit());
    const QByteArray inhalt = "{}";
    // Three valid topics around five the library refuses; the valid ones must arrive in their
    // order.
    Liste quelle({
        {"lab/ok/1", inhalt, false},
        {"lab/st\xc2\x80x", inhalt, false},  // C1 control
        {"lab/\xff", inhalt, false},         // no UTF-8
        {"lab/+/x", inhalt, false},          // wildcard
        {"lab/\xef\xbf\xbf", inhalt, false}, // U+FFFF
        {"lab/ok/2", inhalt, false},
        {QByteArray(70000, 'a'), inhalt, false}, // too long
        {"lab/ok/3", inhalt, false},
    });
    QStringList gesagt;
    // Called once per refused message with a non-empty reason; Ablehnungstext builds the line
    // collected here.
    Sender sender(quelle, [&](const Nachricht& n, const QString& grund) {
        EXPECT_FALSE(grund.isEmpty());
        gesagt << Ablehnungstext(n, grund);
    });
    Brokerziel ziel;
    ziel.host = QStringLiteral("127.0.0.1");
    ziel.port = uint16_t(broker.Port());
    Brokerverbindung verbindung(ziel, {});
    // Connects directly, without the Veroeffentlicher queue, allowing 5 s.
    ASSERT_TRUE(verbindung.Verbinden(5000).Ok());
    // Bounded by steps, not by time: the connection is never taken for lost.
    for (int i = 0; i < 200 && !sender.Fertig(); ++i)
        ASSERT_TRUE(sender.Schritt(verbindung, 50)) << verbindung.Status().einzelheit.toStdString();
    EXPECT_TRUE(sender.Fertig());
    // The three valid messages are confirmed and the five refused ones counted apart, yet all
    // eight are acknowledged to the source so it moves on past them.
    EXPECT_EQ(sender.Bestaetigte(), 3u);
    EXPECT_EQ(sender.Abgelehnte(), 5u);
    EXPECT_EQ(quelle.m_bestaetigt, 8u);
    ASSERT_EQ(gesagt.size(), 5);
    // Bytes outside printable text appear in the reason escaped as \x followed by hex digits,
    // keeping the text readable.
    EXPECT_TRUE(gesagt[0].contains(QLatin1String("lab/st\\xc2\\x80x"))) << gesagt[0].toStdString();
    ASSERT_TRUE(leser.WarteAuf(3, 5000));
    leser.WarteRuhe(300);
    std::vector<QByteArray> themen;
    for (const Empfangen& e : leser.Alle())
        themen.push_back(e.thema);
    EXPECT_EQ(themen, (std::vector<QByteArray>{"lab/ok/1", "lab/ok/2", "lab/ok/3"}));
}

TEST_F(BrokerTest, ThePublisherFindsABrokerThatCameBackWithinSeconds)
{
    test::Brokerprozess broker(m_ordner.path());
    ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
    Brokerziel ziel;
    ziel.host = QStringLiteral("127.0.0.1");
    ziel.port = uint16_t(broker.Port());
    ziel.praefix = QStringLiteral("lab");
    ziel.station = QStringLiteral("st1");
    Veroeffentlicher v(ziel, {}, {}, m_ordner.filePath(QStringLiteral("ausgang")));
    ASSERT_TRUE(v.Starten());
    Messdaten daten;
    daten.Anlegen(1, 2);
    daten.Daten_T(1) = 46082.5;
    daten.Daten_T(2) = 46082.6;
    // Runs the event loop in 20 ms slices with 10 ms sleeps until `ms` passes or `bis` holds; an
    // empty function never stops early. Returns the elapsed time.
    const auto laufen = [](int ms, const std::function<bool()>& bis) {
        QElapsedTimer uhr;
        uhr.start();
        while (uhr.elapsed() < ms && !(bis && bis())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        return uhr.elapsed();
    };
    ASSERT_TRUE(v.DatensatzVeroeffentlichen({0x00312AB5, 1}, daten, 1));
    // Waits for the first record to leave, so the queue is empty before the broker stops.
    laufen(10000, [&] { return v.Ausgang().Wartend() == 0; });
    ASSERT_EQ(v.Ausgang().Wartend(), 0);

    // Away for 17 s: pauses doubling from 1 s would try at 1, 2, 4, 8, 16
    // and next at 32 s, a quarter of a minute after the broker is back.
    broker.Stoppen();
    // Published while the broker is down, so it has to wait in the queue.
    ASSERT_TRUE(v.DatensatzVeroeffentlichen({0x00312AB5, 1}, daten, 2));
    laufen(17000, {});
    // After 17 s without a broker the record still waits and was not dropped.
    EXPECT_EQ(v.Ausgang().Wartend(), 1);
    ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
    const qint64 dauer = laufen(20000, [&] { return v.Ausgang().Wartend() == 0; });
    std::printf("[ figures  ] the queued record went out %lld ms after the broker came back\n",
                static_cast<long long>(dauer));
    EXPECT_EQ(v.Ausgang().Wartend(), 0);
    // Must go out within 10 s of the restart, well before a 32 s attempt.
    EXPECT_LT(dauer, 10000);
}

TEST_F(BrokerTest, TlsWithATestCaAndAForeignCaRefused)
{
    const QString o = m_ordner.path();
    // A CA, a broker certificate for localhost signed by it, and a second CA
    // that signed nothing.
    const QString skript =
        QStringLiteral(
            "set -e; cd '%1';"
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=TestCA -keyout ca.key -out ca.pem 2>/dev/null;"
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=OtherCA -keyout other.key -out other.pem 2>/dev/null;"
            "openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout server.key -out server.csr 2>/dev/null;"
            "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\n' > san.ext;"
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile san.ext "
            "-out server.pem 2>/dev/null")
            .arg(o);
    QProcess sh;
    // set -e makes the script stop at the first failing command; its exit code is then checked.
    sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), skript});
    ASSERT_TRUE(sh.waitForFinished(60000));
    ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    // The broker's listener uses the certificate signed by the test CA and allows anonymous
    // clients.
    test::Brokerprozess broker(o, QStringLiteral("allow_anonymous true\ncafile %1/ca.pem\ncertfile %1/server.pem\n"
                                                 "keyfile %1/server.key")
                                      .arg(o));
    ASSERT_TRUE(broker.Starten()) << broker.Ausgabe().toStdString();
    // "localhost" matches the certificate's DNS subject alternative name.
    const QString url = QStringLiteral("mqtts://localhost:%1/lab/st1").arg(broker.Port());
    const QString datei = Datei(5);

    const Lauf gut = Veroeffentliche(
        {datei, QStringLiteral("--mqtt"), url, QStringLiteral("--ca-file"), o + "/ca.pem"});
    EXPECT_EQ(gut.code, 0) << gut.fehler.toStdString();
    EXPECT_TRUE(gut.aus.contains(QLatin1String("15 messages"))) << gut.aus.toStdString();

    // Trusting only the CA that signed nothing must fail within --wait 3 and name TLS on stderr.
    const Lauf fremd = Veroeffentliche({datei, QStringLiteral("--mqtt"), url, QStringLiteral("--ca-file"),
                                        o + "/other.pem", QStringLiteral("--wait"), QStringLiteral("3")});
    EXPECT_EQ(fremd.code, 1);
    EXPECT_TRUE(fremd.fehler.contains(QLatin1String("TLS"))) << fremd.fehler.toStdString();

    // Plain MQTT to a TLS listener is no broker talking MQTT.
    const Lauf klar = Veroeffentliche({datei, QStringLiteral("--mqtt"),
                                       QStringLiteral("mqtt://localhost:%1/lab/st1").arg(broker.Port()),
                                       QStringLiteral("--wait"), QStringLiteral("2")});
    // Plain MQTT against the TLS port must also end with exit code 1.
    EXPECT_EQ(klar.code, 1);
}
