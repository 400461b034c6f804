// kovralog-cli read against qdxsim on a pseudo-terminal.

#include "sim/QdxsimProzess.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace kovra;

namespace {

class CliAuslesen : public test::Testfall {
protected:
    struct Ergebnis {
        int code = -1;
        QString fehler; // stderr
    };
    Ergebnis Lesen(const QString& port, int adresse)
    {
        QProcess cli;
        cli.start(QStringLiteral(KOVRA_CLI),
                  {QStringLiteral("read"), QStringLiteral("--port"), port, QStringLiteral("--address"),
                   QString::number(adresse), QStringLiteral("--out"), ordner.filePath(QStringLiteral("x.bmd"))});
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
