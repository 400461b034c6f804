// kovralog-cli record against qdxsim on a pseudo-terminal: one record per
// interval with the instrument's exact values, one file per address, CSV
// streamed while it runs, a clean stop on SIGTERM.

#include "data/BmdDatei.h"
#include "sim/QdxsimProzess.h"
#include "support/Testfall.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>

using namespace kovra;

namespace {

// Constant live values: a pH meter at 1 (pH, temperature), a conductivity
// meter at 3.
const QString kSzenario = QStringLiteral(KOVRA_FIXTURES "/live-constant.json");

// Fixture for the `record` tests: each test gets its own temporary folder, and all output file
// names are resolved inside it.
class CliAufzeichnen : public test::Testfall {
protected:
    void SetUp() override
    {
        test::Testfall::SetUp();
        // Every test builds output paths with `ordner.filePath`, so an invalid folder would send
        // the files somewhere unchecked; the test stops here instead.
        ASSERT_TRUE(ordner.isValid());
    }

    // Builds the shared prefix of every `record` call, with a one-second interval, and appends the
    // test's own options. For example, port P, addresses "1,3" and {"--count","6"} give: record
    // --port P --address 1,3 --interval 1 --count 6.
    QStringList Argumente(const QString& port, const QString& adressen, const QStringList& weitere)
    {
        const QStringList vorn{
            QStringLiteral("record"),     QStringLiteral("--port"), port, QStringLiteral("--address"), adressen,
            QStringLiteral("--interval"), QStringLiteral("1")};
        return vorn + weitere;
    }

    // Six records a second apart (within half a second), each with the values
    // the instrument shows.
    static void SechsSekunden(const QString& datei, const std::vector<double>& werte)
    {
        // The ASSERTs below return only from this static helper, not from the calling test. A
        // caller that checks two files still checks the second one when the first fails.
        const bmd::Leseergebnis l = bmd::Lesen(datei);
        ASSERT_EQ(l.fehler, bmd::Lesefehler::Keiner) << qPrintable(datei);
        const Messdaten& d = l.inhalt.daten;
        ASSERT_EQ(d.Datensaetze(), 6) << qPrintable(datei);
        // The channel count must match the number of expected values: 2 for the pH meter (pH and
        // temperature) and 1 for the conductivity meter.
        ASSERT_EQ(d.DatenKanalzahl(), int(werte.size()));
        // `record` is expected to write non-cyclic data, even though its records come at a fixed
        // interval.
        EXPECT_FALSE(d.DatenZyklisch);
        // Records and channels are counted from 1, so channel k is compared with `werte[k - 1]`.
        for (int32_t i = 1; i <= 6; ++i) {
            for (int k = 1; k <= d.DatenKanalzahl(); ++k)
                EXPECT_EQ(d.Daten_Y(k, i), werte[std::size_t(k - 1)]) << i << " " << k;
            if (i > 1) {
                // Daten_T holds days, and multiplying by 86400 gives seconds. A gap of 1/86400 day
                // is 1.0 s, and the tolerance of 0.5 accepts gaps from 0.5 s to 1.5 s.
                const double abstand = (d.Daten_T(i) - d.Daten_T(i - 1)) * 86400.0;
                // The measured gaps are printed on every run so that timing drift shows even when
                // the test passes.
                std::printf("%s record %d: %.3f s after the one before\n", qPrintable(QFileInfo(datei).fileName()), i,
                            abstand);
                EXPECT_NEAR(abstand, 1.0, 0.5) << i;
            }
        }
    }

    QTemporaryDir ordner;
};

} // namespace

TEST_F(CliAufzeichnen, SixRecordsOneASecondWithTheInstrumentsExactValues)
{
    QdxsimProzess sim({QStringLiteral("--scenario"), kSzenario});
    // An empty `Pfad()` means the simulator gave no pseudo-terminal; its stderr explains why.
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    const QString datei = ordner.filePath(QStringLiteral("live.bmd"));
    QProcess cli;
    QElapsedTimer uhr;
    // The clock starts before the tool, so the elapsed time below includes loading the instrument
    // as well as the five intervals.
    uhr.start();
    cli.start(QStringLiteral(KOVRA_CLI),
              Argumente(sim.Pfad(), QStringLiteral("1"),
                        {QStringLiteral("--count"), QStringLiteral("6"), QStringLiteral("--out"), datei}));
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString fehler = QString::fromLocal8Bit(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 0) << qPrintable(fehler);
    // The summary goes to stderr. "2 channels" are the pH meter's pH and temperature.
    EXPECT_TRUE(fehler.contains(QStringLiteral("6 records of 2 channels written"))) << qPrintable(fehler);
    // Five intervals after the first record, plus loading the instrument.
    EXPECT_GE(uhr.elapsed(), 4500);
    // These are the constant live values the scenario gives the pH meter at address 1. They must
    // arrive unchanged in every record.
    SechsSekunden(datei, {7.01, 23.4});
}

TEST_F(CliAufzeichnen, TwoAddressesGiveOneFileEachWithTheAddressInItsName)
{
    QdxsimProzess sim({QStringLiteral("--scenario"), kSzenario});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    QProcess cli;
    // With two addresses the single `--out` name is split into one file per address.
    cli.start(QStringLiteral(KOVRA_CLI),
              Argumente(sim.Pfad(), QStringLiteral("1,3"),
                        {QStringLiteral("--count"), QStringLiteral("6"), QStringLiteral("--out"),
                         ordner.filePath(QStringLiteral("live.bmd"))}));
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString fehler = QString::fromLocal8Bit(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 0) << qPrintable(fehler);
    // Only the conductivity meter's summary says "1 channel", so this line checks that
    // instrument's report.
    EXPECT_TRUE(fehler.contains(QStringLiteral("6 records of 1 channel written to "))) << qPrintable(fehler);
    EXPECT_TRUE(fehler.contains(QStringLiteral("(0 readings missed)"))) << qPrintable(fehler);
    // The name given to `--out` itself is not written; only the per-address names "live-1" and
    // "live-3" exist.
    EXPECT_FALSE(QFile::exists(ordner.filePath(QStringLiteral("live.bmd"))));
    SechsSekunden(ordner.filePath(QStringLiteral("live-1.bmd")), {7.01, 23.4});
    SechsSekunden(ordner.filePath(QStringLiteral("live-3.bmd")), {1412.5});
}

TEST_F(CliAufzeichnen, CsvLinesComeWhileItRecordsAndSigtermSavesWhatWasRecorded)
{
    QdxsimProzess sim({QStringLiteral("--scenario"), kSzenario});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());

    // Streamed: the first record line is out while the run goes on.
    QProcess strom;
    // `--out -` streams CSV to standard output. The one-hour duration keeps the run going until
    // the test sends SIGTERM.
    strom.start(QStringLiteral(KOVRA_CLI), Argumente(sim.Pfad(), QStringLiteral("3"),
                                                     {QStringLiteral("--duration"), QStringLiteral("1h"),
                                                      QStringLiteral("--out"), QStringLiteral("-")}));
    QByteArray text;
    QElapsedTimer uhr;
    uhr.start();
    // The loop stops once the conductivity value has arrived, after 20 s in total, or when
    // `waitForReadyRead` fails because of a timeout or because the process ended.
    while (!text.contains("1412.5") && uhr.elapsed() < 20000 && strom.waitForReadyRead(20000))
        text += strom.readAllStandardOutput();
    EXPECT_TRUE(text.contains("1412.5")) << text.constData();
    // The process must still be running at this point. That proves the line was written during the
    // run rather than flushed at exit.
    EXPECT_EQ(strom.state(), QProcess::Running);
    ::kill(pid_t(strom.processId()), SIGTERM);
    ASSERT_TRUE(strom.waitForFinished(10000));
    // SIGTERM must end the tool through its own handling: a normal exit with status 0, not a crash
    // exit.
    EXPECT_EQ(strom.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(strom.exitCode(), 0);

    // To a file: SIGTERM after about three records stops and writes them.
    const QString datei = ordner.filePath(QStringLiteral("unterbrochen.bmd"));
    QProcess cli;
    // Without `--count` or `--duration` the run only ends on a signal.
    cli.start(QStringLiteral(KOVRA_CLI), Argumente(sim.Pfad(), QStringLiteral("1"), {QStringLiteral("--out"), datei}));
    ASSERT_TRUE(cli.waitForStarted());
    // At a one-second interval, 3.5 s gives about three records. The bounds of 1 to 4 below allow
    // for the instrument's load time and for timing slop.
    QThread::msleep(3500);
    ::kill(pid_t(cli.processId()), SIGTERM);
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 0) << qPrintable(QString::fromLocal8Bit(cli.readAllStandardError()));
    const bmd::Leseergebnis l = bmd::Lesen(datei);
    ASSERT_EQ(l.fehler, bmd::Lesefehler::Keiner);
    EXPECT_GE(l.inhalt.daten.Datensaetze(), 1);
    EXPECT_LE(l.inhalt.daten.Datensaetze(), 4);
    // The first record of the interrupted file still holds the pH meter's exact live value.
    EXPECT_EQ(l.inhalt.daten.Daten_Y(1, 1), 7.01);
}

TEST_F(CliAufzeichnen, WrongUseIsRefusedBeforeAnythingIsRecorded)
{
    // Each case must be refused with status 2. The cases are: a missing address, a zero interval,
    // an address list with a non-number, `--count` together with `--duration`, an unreadable
    // duration, and two addresses sent to standard output.
    const QStringList faelle[] = {
        {QStringLiteral("record"), QStringLiteral("--port"), QStringLiteral("1")},
        Argumente(
            QStringLiteral("1"), QStringLiteral("1"),
            {QStringLiteral("--interval"), QStringLiteral("0"), QStringLiteral("--out"), QStringLiteral("x.bmd")}),
        Argumente(QStringLiteral("1"), QStringLiteral("1,x"), {QStringLiteral("--out"), QStringLiteral("x.bmd")}),
        Argumente(QStringLiteral("1"), QStringLiteral("1"),
                  {QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--duration"), QStringLiteral("1m"),
                   QStringLiteral("--out"), QStringLiteral("x.bmd")}),
        Argumente(
            QStringLiteral("1"), QStringLiteral("1"),
            {QStringLiteral("--duration"), QStringLiteral("soon"), QStringLiteral("--out"), QStringLiteral("x.bmd")}),
        Argumente(QStringLiteral("1"), QStringLiteral("1,3"), {QStringLiteral("--out"), QStringLiteral("-")}),
    };
    for (const QStringList& argumente : faelle) {
        QProcess cli;
        cli.start(QStringLiteral(KOVRA_CLI), argumente);
        // An ASSERT here ends the whole test if one case hangs, instead of waiting on every
        // remaining case.
        ASSERT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitCode(), 2) << qPrintable(argumente.join(QLatin1Char(' ')));
    }
}

// A killed run leaves its file; the next run with the same --out (as for
// sending the killed run's queue) records into a new name and keeps it.
TEST_F(CliAufzeichnen, ARunAgainWithTheSameOutKeepsTheFileItFound)
{
    QdxsimProzess sim({QStringLiteral("--scenario"), kSzenario});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    const QString datei = ordner.filePath(QStringLiteral("live.bmd"));
    const QString zweite = ordner.filePath(QStringLiteral("live.2.bmd"));
    const QByteArray gefunden("records of the killed run");
    for (const QString& pfad : {datei, zweite}) {
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gefunden);
    }
    QProcess cli;
    cli.start(QStringLiteral(KOVRA_CLI),
              Argumente(sim.Pfad(), QStringLiteral("1"),
                        {QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--out"), datei}));
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString fehler = QString::fromLocal8Bit(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 0) << qPrintable(fehler);
    EXPECT_TRUE(fehler.contains(QStringLiteral("live.bmd exists; this run records into "))) << qPrintable(fehler);
    for (const QString& pfad : {datei, zweite}) {
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Both files that were found must keep their bytes exactly: neither is overwritten or
        // appended to.
        EXPECT_EQ(f.readAll(), gefunden) << qPrintable(pfad);
    }
    const bmd::Leseergebnis l = bmd::Lesen(ordner.filePath(QStringLiteral("live.3.bmd")));
    ASSERT_EQ(l.fehler, bmd::Lesefehler::Keiner);
    EXPECT_EQ(l.inhalt.daten.Datensaetze(), 2);
}

// The pH meter at 1 falls silent after its load and two readings; the
// conductivity meter's readings stay on their whole seconds meanwhile, never
// more than half an interval late.
TEST_F(CliAufzeichnen, ASilentInstrumentDoesNotHoldUpTheOthers)
{
    // The `--vanish` option makes address 1 fall silent partway through, as the comment above the
    // test describes.
    QdxsimProzess sim({QStringLiteral("--scenario"), kSzenario, QStringLiteral("--vanish"), QStringLiteral("1:26")});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    QProcess cli;
    cli.start(QStringLiteral(KOVRA_CLI),
              Argumente(sim.Pfad(), QStringLiteral("1,3"),
                        {QStringLiteral("--count"), QStringLiteral("8"), QStringLiteral("--out"),
                         ordner.filePath(QStringLiteral("live.bmd"))}));
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString fehler = QString::fromLocal8Bit(cli.readAllStandardError());
    // Status 3 marks a run in which one instrument stopped answering while the others went on. The
    // pH file keeps only its two records.
    EXPECT_EQ(cli.exitCode(), 3) << qPrintable(fehler);
    EXPECT_TRUE(fehler.contains(QStringLiteral("2 records of 2 channels written"))) << qPrintable(fehler);

    const bmd::Leseergebnis l = bmd::Lesen(ordner.filePath(QStringLiteral("live-3.bmd")));
    ASSERT_EQ(l.fehler, bmd::Lesefehler::Keiner);
    const Messdaten& leitwert = l.inhalt.daten;
    // The conductivity meter still delivers all eight records in spite of the silent neighbour.
    ASSERT_EQ(leitwert.Datensaetze(), 8);
    for (int32_t i = 1; i <= 8; ++i) {
        const double sekunden = leitwert.Daten_T(i) * 86400.0;
        // This is the fraction of a second after the whole second. For example, 43200.230 s gives
        // 0.230, which must stay below half the one-second interval.
        const double spaet = sekunden - std::floor(sekunden);
        std::printf("conductivity record %d: %.3f s after its second\n", i, spaet);
        EXPECT_LT(spaet, 0.5) << i;
        if (i > 1) {
            EXPECT_NEAR((leitwert.Daten_T(i) - leitwert.Daten_T(i - 1)) * 86400.0, 1.0, 0.5) << i;
        }
    }
}
