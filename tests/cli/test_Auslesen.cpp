// kovralog-cli read against qdxsim on a pseudo-terminal.

#include "data/BmdDatei.h"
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

// Fixture for `read`: every call writes to the same `x.bmd` in the test's temporary folder, so
// each read replaces the previous file.
class CliAuslesen : public test::Testfall {
protected:
    // The result of one run: exit code and stderr text.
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
        // The result of `waitForFinished` is not checked. A slow run is judged by the exit code
        // and stderr it leaves.
        cli.waitForFinished(120000);
        // A crash gives code -1, so it can never pass as one of the tool's own statuses.
        return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
                QString::fromUtf8(cli.readAllStandardError())};
    }
    QTemporaryDir ordner;
};

} // namespace

TEST_F(CliAuslesen, AMissingInstrumentIsNamedWithoutTheRoutineThatFailed)
{
    // A simulator with no scenario arguments. Address 99 is expected to have no instrument behind
    // it.
    QdxsimProzess sim({});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    const Ergebnis r = Lesen(sim.Pfad(), 99);
    EXPECT_EQ(r.code, 1);
    // The message must name the address, while the internal routine's name stays out of it.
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
    // Status 3 marks a read-out that was cut short but whose complete blocks were still written.
    // The 720 records are six blocks of 120.
    EXPECT_EQ(r.code, 3) << qPrintable(r.fehler);
    EXPECT_TRUE(r.fehler.contains(LadeText(995).arg(720).arg(5000))) << qPrintable(r.fehler);
    // The partial file is kept.
    EXPECT_TRUE(QFile::exists(ordner.filePath(QStringLiteral("x.bmd"))));
}

// Ganz (whole answers) must come first in `sim::kAlleLeitungsarten`. Otherwise `ganz[adresse]` is
// still empty when the first comparison runs, and every file compares as different.
TEST_F(CliAuslesen, EveryLoggerKindReadsTheSameThroughEveryLineMode)
{
    // The whole read-out of the program, file included, through a UART, USB
    // adapters and random cuts gives the file that whole answers give.
    const QString szenario = ordner.filePath(QStringLiteral("bus.json"));
    {
        QFile f(szenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bus scenario comes from a shared byte block and is written out so the simulator can
        // load it as a file.
        f.write(sim::test::kPruefbus);
    }
    // Three logger kinds, each with its address and any extra options it needs.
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
        // A new simulator is started for each line mode, and all three loggers are read through
        // it.
        QdxsimProzess qdxsim({QStringLiteral("--scenario"), szenario, QStringLiteral("--line"),
                              QString::fromLatin1(sim::LeitungsartName(art))});
        ASSERT_FALSE(qdxsim.Pfad().isEmpty()) << qPrintable(qdxsim.Fehlerausgabe());
        for (const auto& l : logger) {
            // This tags every failure below with the logger and the line mode.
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
    // A live value lost during the read-out is reported with text 703 rather than 706, and it
    // leaves no file behind.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.fehler.contains(LadeText(703))) << qPrintable(r.fehler);
    EXPECT_FALSE(r.fehler.contains(LadeText(706))) << qPrintable(r.fehler);
    EXPECT_FALSE(QFile::exists(ordner.filePath(QStringLiteral("x.bmd"))));
}

TEST_F(CliAuslesen, MoreChannelsThanAFileHoldsAreReadOnlyAsChosen)
{
    // A logger with 24 channels: channel c of record k holds c * 100 + k.
    QString kanaele, werte;
    // Builds the 24-entry channel list, with a comma before every entry except the first. Channel
    // c reports c as its live value.
    for (int c = 1; c <= 24; ++c) {
        kanaele += QStringLiteral(R"(%1{"kind": 10, "unit": 14, "decimals": 0, "live": %2})")
                       .arg(c > 1 ? QStringLiteral(",") : QString())
                       .arg(c);
    }
    // Builds three records of 24 values each. For example, channel 20 of record 2 holds 20 * 100 +
    // 2 = 2002.
    for (int k = 1; k <= 3; ++k) {
        QStringList satz;
        for (int c = 1; c <= 24; ++c)
            satz << QString::number(c * 100 + k);
        werte += (k > 1 ? QStringLiteral(",[") : QStringLiteral("[")) + satz.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    const QString szenario = ordner.filePath(QStringLiteral("bus.json"));
    {
        QFile f(szenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The scenario sets up one cyclic logger with a 60-second interval, holding a single
        // recording that ended an hour ago.
        f.write(QStringLiteral(R"({"devices": [{"address": 1, "id": "0x33700001", "clock": "now",
            "channels": [%1], "logger": {"mode": "cyclic", "interval": 60,
            "recordings": [{"interval": 60, "end": "now-1h", "records": [%2]}]}}]})")
                    .arg(kanaele, werte)
                    .toUtf8());
    }
    QdxsimProzess sim({QStringLiteral("--scenario"), szenario});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());
    const QString datei = ordner.filePath(QStringLiteral("x.bmd"));

    // Never a file that lacks measured channels with exit 0: without a
    // choice nothing is read, and the message says how to choose.
    Ergebnis r = Lesen(sim.Pfad(), 1);
    // Without `--channels` the read stops with status 1 and writes no file. Text 1704 is filled in
    // with 19 and 24.
    EXPECT_EQ(r.code, 1) << qPrintable(r.fehler);
    EXPECT_TRUE(r.fehler.contains(LadeText(1704).arg(19).arg(24))) << qPrintable(r.fehler);
    EXPECT_FALSE(QFile::exists(datei));

    // 1-12 plus 20-24 keep 12 + 5 = 17 channels.
    r = Lesen(sim.Pfad(), 1, {QStringLiteral("--channels"), QStringLiteral("1-12,20-24")});
    ASSERT_EQ(r.code, 0) << qPrintable(r.fehler);
    // The tool repeats the chosen ranges back in the message, with a space after each comma.
    EXPECT_TRUE(r.fehler.contains(LadeText(1709).arg(QStringLiteral("1-12, 20-24")))) << qPrintable(r.fehler);
    const bmd::Leseergebnis gelesen = bmd::Lesen(datei);
    ASSERT_EQ(gelesen.fehler, bmd::Lesefehler::Keiner) << qPrintable(gelesen.beschreibung);
    const Messdaten& daten = gelesen.inhalt.daten;
    ASSERT_EQ(daten.DatenKanalzahl(), 17);
    // `DatenMessart` counts from 0, so index 12 is the 13th kept channel. That is instrument
    // channel 20, and its label carries the "20: " prefix.
    EXPECT_TRUE(daten.DatenMessart[12].startsWith(QStringLiteral("20: "))) << qPrintable(daten.DatenMessart[12]);
    EXPECT_EQ(daten.Daten_Y(13, 2), 2002);
    // The 17th kept channel is instrument channel 24, and record 3 gives 24 * 100 + 3 = 2403.
    EXPECT_EQ(daten.Daten_Y(17, 3), 2403);
    EXPECT_EQ(gelesen.inhalt.geraet.kanaele.size(), 17u) << "one instrument channel record per data channel";

    // A descending range and channel numbers outside 1 to 24 are both usage errors with status 2.
    EXPECT_EQ(Lesen(sim.Pfad(), 1, {QStringLiteral("--channels"), QStringLiteral("3-1")}).code, 2);
    EXPECT_EQ(Lesen(sim.Pfad(), 1, {QStringLiteral("--channels"), QStringLiteral("0,100")}).code, 2);
}

// A comment template written today (UTF-8) and one from the field
// (Windows-1252) give the same comment in the file; only the second is named
// in a note.
TEST_F(CliAuslesen, ACommentTemplateInEitherEncodingGivesTheSameComment)
{
    const QString szenario = ordner.filePath(QStringLiteral("bus.json"));
    {
        QFile f(szenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A minimal logger with one channel and three records, so the comment is the only thing
        // the cases below vary.
        f.write(R"({"devices": [{"address": 1, "id": "0x33700001", "clock": "now",
            "channels": [{"kind": 10, "unit": 14, "decimals": 0, "live": 1}],
            "logger": {"mode": "cyclic", "interval": 60,
            "recordings": [{"interval": 60, "end": "now-1h", "records": [[1],[2],[3]]}]}}]})");
    }
    QdxsimProzess sim({QStringLiteral("--scenario"), szenario});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());

    const struct {
        const char* name;
        QByteArray inhalt;
        bool hinweis;
    } faelle[] = {
        {"utf8.txt", "Z\xC3\xBCrich, Becken 2\r\n", false},
        {"alt.txt", "Z\xFCrich, Becken 2\r\n", true},
    };
    for (const auto& f : faelle) {
        const QString vorlage = ordner.filePath(QLatin1String(f.name));
        {
            QFile datei(vorlage);
            ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
            datei.write(f.inhalt);
        }
        const Ergebnis r = Lesen(sim.Pfad(), 1, {QStringLiteral("--comment-template"), vorlage});
        ASSERT_EQ(r.code, 0) << f.name << ": " << qPrintable(r.fehler);
        const bmd::Leseergebnis gelesen = bmd::Lesen(ordner.filePath(QStringLiteral("x.bmd")));
        ASSERT_EQ(gelesen.fehler, bmd::Lesefehler::Keiner) << qPrintable(gelesen.beschreibung);
        // Both encodings must give the same comment, and the comma in the template line becomes a
        // line break.
        EXPECT_EQ(gelesen.inhalt.kommentar, QStringLiteral("Zürich\r\nBecken 2\r\n")) << f.name;
        // The note names the template's path and the encoding it was read in.
        const QString hinweis = LadeText(1790).arg(vorlage, QStringLiteral("Windows-1252"));
        EXPECT_EQ(r.fehler.contains(hinweis), f.hinweis) << f.name << ": " << qPrintable(r.fehler);
    }
}

// A question nobody can answer here is shown with the answer the option
// gave; without the option the message names it.
TEST_F(CliAuslesen, AQuestionIsShownWithTheAnswerTheOptionsGave)
{
    const QString szenario = ordner.filePath(QStringLiteral("bus.json"));
    {
        QFile f(szenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // `"recording": true` leaves the logger still recording, which leads to the question
        // answered below.
        f.write(R"({"devices": [{"address": 1, "id": "0x33700001", "clock": "now",
            "channels": [{"kind": 10, "unit": 14, "decimals": 1, "live": 20}],
            "logger": {"mode": "cyclic", "interval": 60, "recording": true,
            "recordings": [{"interval": 60, "end": "now", "records": [[20.5], [20.6]]}]}}]})");
    }
    QdxsimProzess sim({QStringLiteral("--scenario"), szenario});
    ASSERT_FALSE(sim.Pfad().isEmpty()) << qPrintable(sim.Fehlerausgabe());

    Ergebnis r = Lesen(sim.Pfad(), 1);
    // Without the option the read fails, and the message names the option that answers the
    // question.
    EXPECT_NE(r.code, 0) << qPrintable(r.fehler);
    EXPECT_TRUE(r.fehler.contains(QStringLiteral("--stop-recording stops it"))) << qPrintable(r.fehler);

    r = Lesen(sim.Pfad(), 1, {QStringLiteral("--stop-recording")});
    EXPECT_EQ(r.code, 0) << qPrintable(r.fehler);
    // With `--stop-recording`, the question's text 720 is shown with the answer it was given.
    EXPECT_TRUE(r.fehler.contains(LadeText(720) + QStringLiteral(" [answered yes]"))) << qPrintable(r.fehler);
}
