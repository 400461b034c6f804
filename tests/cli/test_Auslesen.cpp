// kovralog-cli read against qdxsim on a pseudo-terminal.

#include "sim/Leitung.h"
#include "sim/QdxsimProzess.h"
#include "sim/SimHilfe.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

using namespace kovra;

namespace {

class CliAuslesen : public test::Testfall {
protected:
    struct Ergebnis {
        int code = -1;
        QString fehler; // stderr
    };
    Ergebnis Lesen(const QString& port, int adresse, const QStringList& mehr = {})
    {
        QProcess cli;
        cli.start(QStringLiteral(KOVRA_CLI),
                  QStringList{QStringLiteral("read"), QStringLiteral("--port"), port, QStringLiteral("--address"),
                              QString::number(adresse), QStringLiteral("--out"),
                              ordner.filePath(QStringLiteral("x.bmd"))}
                      + mehr);
        cli.waitForFinished(120000);
        return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
                QString::fromUtf8(cli.readAllStandardError())};
    }
    QTemporaryDir ordner;
};

} // namespace

TEST_F(CliAuslesen, AMissingInstrumentIsNamedWithoutTheRoutineThatFailed)
{
    QdxsimProzess sim({});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    const Ergebnis r = Lesen(sim.Pfad(), 99);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.fehler.contains(LadeText(2) + QStringLiteral(" 99"))) << qPrintable(r.fehler);
    EXPECT_FALSE(r.fehler.contains(QStringLiteral("QDX_laden"))) << qPrintable(r.fehler);
}

TEST_F(CliAuslesen, AReadOutCutShortIsWrittenAndSaysSoInItsExitStatus)
{
    // The pH meter (three channels) falls silent after 20 blocks: six complete
    // blocks of 120 records stay.
    QdxsimProzess sim({QStringLiteral("--vanish-blocks"), QStringLiteral("1:20")});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    const Ergebnis r = Lesen(sim.Pfad(), 1);
    EXPECT_EQ(r.code, 3) << qPrintable(r.fehler);
    EXPECT_TRUE(r.fehler.contains(LadeText(995).arg(720).arg(5000))) << qPrintable(r.fehler);
    EXPECT_TRUE(QFile::exists(ordner.filePath(QStringLiteral("x.bmd"))));
}

TEST_F(CliAuslesen, EveryLoggerKindReadsTheSameThroughEveryLineMode)
{
    // The whole read-out of the program, file included, through a UART, USB
    // adapters and random cuts gives the file that whole answers give.
    const QString szenario = ordner.filePath(QStringLiteral("bus.json"));
    {
        QFile f(szenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sim::test::kPruefbus);
    }
    const struct {
        const char* was;
        int adresse;
        QStringList mehr;
    } logger[] = {
        {"cyclic single recording", 1, {}},
        {"multi-recording, the second of three", 5, {QStringLiteral("--recording"), QStringLiteral("2")}},
        {"manual with L-Ids", 10, {}},
    };
    std::map<int, QByteArray> ganz;
    for (const sim::Leitungsart art : sim::kAlleLeitungsarten) {
        QdxsimProzess qdxsim({QStringLiteral("--scenario"), szenario, QStringLiteral("--line"),
                              QString::fromLatin1(sim::LeitungsartName(art))});
        ASSERT_FALSE(qdxsim.Pfad().isEmpty()) << qPrintable(qdxsim.Fehlerausgabe());
        for (const auto& l : logger) {
            SCOPED_TRACE(testing::Message() << l.was << " through " << sim::LeitungsartName(art));
            const Ergebnis r = Lesen(qdxsim.Pfad(), l.adresse, l.mehr);
            ASSERT_EQ(r.code, 0) << qPrintable(r.fehler);
            QFile datei(ordner.filePath(QStringLiteral("x.bmd")));
            ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
            const QByteArray bytes = datei.readAll();
            if (art == sim::Leitungsart::Ganz)
                ganz[l.adresse] = bytes;
            else
                EXPECT_TRUE(bytes == ganz[l.adresse]) << "the file differs from the one read with whole answers";
        }
    }
}

TEST_F(CliAuslesen, ALiveValueLostOnTheWayIsReportedAsTheLostConnection)
{
    // The pH meter falls silent after the 20 requests that identify it and
    // ask its first channel's kind and unit: its first live value gets no answer.
    QdxsimProzess sim({QStringLiteral("--vanish"), QStringLiteral("1:20")});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    const Ergebnis r = Lesen(sim.Pfad(), 1);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.fehler.contains(LadeText(703))) << qPrintable(r.fehler);
    EXPECT_FALSE(r.fehler.contains(LadeText(706))) << qPrintable(r.fehler);
    EXPECT_FALSE(QFile::exists(ordner.filePath(QStringLiteral("x.bmd"))));
}
