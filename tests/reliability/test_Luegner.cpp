// kovralog-cli read-outs against a hostile line: a simulator that rewrites
// its answers with valid checksums, one that never stops talking, and one
// that loses and garbles answers. Each read-out ends in bounded time either
// with every value exact, or with a non-zero exit, a message that says what
// was wrong, and no file.

#include "data/BmdDatei.h"
#include "support/Testfall.h"

#include "QdxsimProzess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <iostream>

using namespace kovra;

namespace {

// A cyclic logger of 3 channels and 3,000 records with L-Ids, halted, so
// every read-out must give the same values.
constexpr const char* kBus = R"({
  "line": 8, "seed": 7,
  "devices": [
    {"address": 1, "id": "0x33712345", "firmware": 15, "clock": "2026-01-10T12:00:00",
     "channels": [
       {"kind": 1, "unit": 1, "decimals": 2, "min": 0, "max": 14,
        "live": {"type": "walk", "value": 7.0, "amplitude": 0.8, "step": 900, "noise": 0.05}},
       {"kind": 10, "unit": 14, "decimals": 1, "min": -5, "max": 80,
        "live": {"type": "sine", "value": 15, "amplitude": 5, "period": 43200}},
       {"kind": 7, "unit": 8, "decimals": 2, "min": 0, "max": 20,
        "live": {"type": "walk", "value": 8.0, "amplitude": 2, "step": 600, "noise": 0.02}}],
     "logger": {"mode": "cyclic", "interval": 30, "capacity": 10000,
       "lid": {"length": 8, "texts": ["Inlet", "Tank 1", "Outlet"]},
       "recordings": [{"count": 3000, "interval": 30, "end": "2026-01-10T11:00:00",
                       "errors": [{"channel": 2, "every": 97, "code": 2}]}]}}
  ]
})";

struct Auslesung {
    // -1 means the CLI crashed or was killed after the 60 s limit; any other value is its exit
    // code.
    int code = -1;
    // Holds the CLI's stderr, which must name what was wrong.
    QString fehlerausgabe;
    qint64 ms = 0;
    // Records whether an output file exists after the run, which a failed read-out must never
    // leave behind.
    bool datei = false;
};

class Luegner : public test::Testfall {
protected:
    // Writes kBus into the test's own temporary folder, so each simulator can be started from that
    // scenario file.
    void SetUp() override
    {
        test::Testfall::SetUp();
        ASSERT_TRUE(m_ordner.isValid());
        m_szenario = m_ordner.filePath(QStringLiteral("bus.json"));
        QFile f(m_szenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kBus);
    }

    Auslesung Lesen(const QString& port, const QString& ausgabe)
    {
        Auslesung a;
        // An output file left over from an earlier case is removed first, so it cannot pass for
        // one written by this run.
        QFile::remove(ausgabe);
        QProcess cli;
        QElapsedTimer uhr;
        uhr.start();
        cli.start(QStringLiteral(KOVRA_CLI),
                  {QStringLiteral("read"), QStringLiteral("--port"), port, QStringLiteral("--address"),
                   QStringLiteral("1"), QStringLiteral("--out"), ausgabe});
        // A CLI that never ends is killed after 60 s; the kill then shows up as code -1.
        if (!cli.waitForFinished(60000))
            cli.kill();
        a.ms = uhr.elapsed();
        a.code = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        a.fehlerausgabe = QString::fromLocal8Bit(cli.readAllStandardError());
        a.datei = QFile::exists(ausgabe);
        return a;
    }

    // Puts the scenario file in front of the given simulator options.
    QStringList Sim(QStringList argumente) const
    {
        return QStringList{QStringLiteral("--scenario"), m_szenario} + argumente;
    }

    QTemporaryDir m_ordner;
    QString m_szenario;
};

} // namespace

TEST_F(Luegner, EachLieEndsTheReadOutWithAMessageAndNoFile)
{
    struct Fall {
        QStringList sim;
        QString meldung; // part of what the user is told
    };
    // Each case pairs simulator options with a piece of the message the user must see. The
    // record-count case fits kBus: the logger's capacity is 10000, so "possible are 0 to 10000".
    const Fall faelle[] = {
        {{"--lie", "224:novalues"}, "does not fit the request"},
        {{"--lie", "224:nan"}, "does not fit the request"},
        {{"--lie", "224:header4096"}, "does not fit the request"},
        {{"--lie", "208:r=2147483647"}, "the channel count is 2147483647"},
        {{"--lie", "228:r=2147483632"}, "the record count is 2147483632, possible are 0 to 10000"},
        {{"--lie", "236:r=-5"}, "the memory size (records) is -5"},
        {{"--lie", "225:r=-1"}, "the recording interval (seconds) is -1"},
        {{"--lie", "231:b0=1e300"}, "the date of a record is 1e+300"},
        {{"--lie", "265:r=4000", "--lie", "266:r=255"}, "count × length of the L-Id texts (bytes) is 1020000"},
        {{"--lie", "265:r=100000", "--lie", "266:r=0"}, "count × length of the L-Id texts (bytes) is 100000"},
        {{"--lie", "224:r=119"}, "does not fit the request"},
        {{"--lie", "208:alternate=1"}, "The instrument now reports 1 channels"},
        {{"--babble"}, "Error -2"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.sim.join(' ').toStdString());
        // Each case gets a fresh simulator, so no lie carries over into the next read-out.
        QdxsimProzess sim(Sim(f.sim));
        ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
        const Auslesung a = Lesen(sim.Pfad(), m_ordner.filePath(QStringLiteral("luege.bmd")));
        // Code 0 would be a success and -1 a crash or a hang; a refused lie must end with some
        // other code.
        EXPECT_NE(a.code, 0) << "a lie is never a success";
        EXPECT_NE(a.code, -1) << "no crash";
        EXPECT_FALSE(a.datei) << "no file of wrong values";
        EXPECT_TRUE(a.fehlerausgabe.contains(f.meldung)) << qPrintable(a.fehlerausgabe);
        // This limit of 15 s is far below the 60 s kill in Lesen, so a read-out that keeps
        // retrying still fails here.
        EXPECT_LT(a.ms, 15000);
    }
}

// An instrument that answers a block request with the block before (the
// right count and request number, the wrong records): the answer names its
// first record, so the lie is refused and asked again, and the read-out is
// exact.
TEST_F(Luegner, TheBlockBeforeIsNeverTakenForTheBlockAsked)
{
    const QString sauber = m_ordner.filePath(QStringLiteral("sauber.bmd"));
    {
        // The clean simulator runs in its own scope, so its process has ended before the lying one
        // starts.
        QdxsimProzess sim(Sim({}));
        ASSERT_EQ(Lesen(sim.Pfad(), sauber).code, 0);
    }
    QdxsimProzess sim(Sim({"--lie", "224:previous"}));
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    const QString datei = m_ordner.filePath(QStringLiteral("vorige.bmd"));
    const Auslesung a = Lesen(sim.Pfad(), datei);
    // Here the lie must be caught and the block asked for again, so the read-out succeeds.
    ASSERT_EQ(a.code, 0) << qPrintable(a.fehlerausgabe);
    const bmd::Leseergebnis referenz = bmd::Lesen(sauber);
    const bmd::Leseergebnis gelesen = bmd::Lesen(datei);
    ASSERT_EQ(gelesen.fehler, bmd::Lesefehler::Keiner);
    const Messdaten& r = referenz.inhalt.daten;
    const Messdaten& daten = gelesen.inhalt.daten;
    // The read-out counts as exact only if every value matches the clean one, record for record
    // and channel for channel.
    ASSERT_EQ(daten.Datensaetze(), r.Datensaetze());
    ASSERT_EQ(daten.DatenKanalzahl(), r.DatenKanalzahl());
    for (int k = 1; k <= r.DatenKanalzahl(); ++k)
        for (int32_t n = 1; n <= r.Datensaetze(); ++n)
            ASSERT_EQ(daten.Daten_Y(k, n), r.Daten_Y(k, n)) << "record " << n << " channel " << k;
}

TEST_F(Luegner, NoisyLineGivesExactReadOuts)
{
    const QString sauber = m_ordner.filePath(QStringLiteral("sauber.bmd"));
    {
        QdxsimProzess sim(Sim({}));
        ASSERT_EQ(Lesen(sim.Pfad(), sauber).code, 0);
    }
    const bmd::Leseergebnis referenz = bmd::Lesen(sauber);
    ASSERT_EQ(referenz.fehler, bmd::Lesefehler::Keiner);
    // The 3000 matches the "count" of the single recording in kBus.
    ASSERT_EQ(referenz.inhalt.daten.Datensaetze(), 3000);

    // One simulator with a fixed seed serves all 20 read-outs, so each read-out meets a different
    // stretch of dropped and garbled answers.
    QdxsimProzess sim(Sim({"--drop", "0.05", "--garble", "0.01", "--seed", "11"}));
    ASSERT_FALSE(sim.Pfad().isEmpty());
    constexpr int kAuslesungen = 20;
    int ganz = 0;
    for (int i = 0; i < kAuslesungen; ++i) {
        SCOPED_TRACE(i);
        const QString datei = m_ordner.filePath(QStringLiteral("laut%1.bmd").arg(i));
        const Auslesung a = Lesen(sim.Pfad(), datei);
        // A failed read-out is allowed, but only if it tells the user why.
        if (a.code != 0) {
            EXPECT_FALSE(a.fehlerausgabe.isEmpty()) << "a failure is reported";
            continue;
        }
        const bmd::Leseergebnis gelesen = bmd::Lesen(datei);
        ASSERT_EQ(gelesen.fehler, bmd::Lesefehler::Keiner);
        const Messdaten& daten = gelesen.inhalt.daten;
        const Messdaten& r = referenz.inhalt.daten;
        // A success may not be partial: it must hold every record, and every time and value must
        // be equal, not merely close.
        ASSERT_EQ(daten.Datensaetze(), r.Datensaetze()) << "a success holds every record";
        ASSERT_EQ(daten.DatenKanalzahl(), r.DatenKanalzahl());
        for (int32_t n = 1; n <= r.Datensaetze(); ++n) {
            ASSERT_EQ(daten.Daten_T(n), r.Daten_T(n)) << n;
            for (int k = 1; k <= r.DatenKanalzahl(); ++k)
                ASSERT_EQ(daten.Daten_Y(k, n), r.Daten_Y(k, n)) << "record " << n << " channel " << k;
        }
        ++ganz;
    }
    std::cout << "[          ] " << ganz << " of " << kAuslesungen << " read-outs whole and exact\n";
    // At least 19 of the 20 read-outs must be whole and exact, so retries must get past almost all
    // of the noise.
    EXPECT_GE(ganz, 19);
}
