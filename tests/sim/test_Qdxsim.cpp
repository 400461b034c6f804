// qdxsim end to end: the bus on a pseudo-terminal, spoken to through a plain
// file descriptor as a serial port would be.

#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Rahmen.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace kovra::quorlink;

namespace {

const char* const kSzenario = R"({"line": 10, "devices": [
  {"address": 3, "id": "0x33700042", "firmware": 15,
   "channels": [{"kind": 1, "unit": 1, "decimals": 2, "min": 0, "max": 14, "live": 6.87}],
   "logger": {"capacity": 500, "recordings": [{"count": 300, "interval": 10,
     "generators": [{"type": "ramp", "value": 0, "slope": 3600}]}]}}]})";

// Reads one answer frame; gives up when the line stays quiet for 5 s.
bool LeseAntwort(int fd, rahmen::Antwort& antwort)
{
    // Bytes accumulate across reads until Dekodieren sees a whole frame, so an answer that arrives
    // in pieces is still read.
    QByteArray eingang;
    for (;;) {
        qsizetype laenge = 0;
        const auto lage = rahmen::Dekodieren(eingang, antwort, laenge);
        // A frame counts only if it used every byte received; trailing extra bytes fail the read.
        if (lage == rahmen::Lage::Vollstaendig)
            return laenge == eingang.size();
        // A garbled frame ends the read at once instead of waiting for more bytes.
        if (lage == rahmen::Lage::Gestoert)
            return false;
        pollfd p{fd, POLLIN, 0};
        // Five seconds without input, or a poll error, gives up.
        if (::poll(&p, 1, 5000) <= 0)
            return false;
        char puffer[4096];
        const ssize_t n = ::read(fd, puffer, sizeof puffer);
        // End of file or a read error also fails.
        if (n <= 0)
            return false;
        eingang.append(puffer, n);
    }
}

// A short write counts as a failure; nothing is retried.
bool Schreibe(int fd, const QByteArray& bytes)
{
    return ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
}

} // namespace

TEST(Qdxsim, ServesTheBusOnAPseudoTerminal)
{
    QTemporaryDir dir;
    const QString szenario = dir.filePath("bus.json");
    const QString link = dir.filePath("ttyQDX");
    {
        QFile f(szenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSzenario);
    }
    QProcess sim;
    sim.setProcessChannelMode(QProcess::SeparateChannels);
    // With --pty and --link, qdxsim prints the pty path as its first line on stdout and places a
    // symlink to that pty at link.
    sim.start(QDXSIM_PFAD, {"--scenario", szenario, "--pty", "--link", link});
    ASSERT_TRUE(sim.waitForStarted(10000));
    ASSERT_TRUE(sim.waitForReadyRead(10000)) << sim.readAllStandardError().toStdString();
    const QString pfad = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_FALSE(pfad.isEmpty());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), pfad);

    // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    // Raw mode stops the terminal from echoing or translating bytes, which would corrupt binary
    // frames.
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);

    rahmen::Anfrage id;
    id.adresse = 3;
    id.funktion = F_ID;
    id.leitung = 10;
    rahmen::Antwort antwort;
    ASSERT_TRUE(Schreibe(fd, rahmen::Kodieren(id)));
    ASSERT_TRUE(LeseAntwort(fd, antwort));
    EXPECT_EQ(antwort.adresse, 3);
    EXPECT_EQ(antwort.funktion, F_ID);
    EXPECT_EQ(antwort.rueckgabe, 0);
    EXPECT_EQ(antwort.r, 0x33700042u);

    // The other line setting, and a request sent in two pieces.
    id.leitung = 8;
    const QByteArray bytes = rahmen::Kodieren(id);
    // Cutting after five bytes makes the simulator join a request that arrives in two writes.
    ASSERT_TRUE(Schreibe(fd, bytes.first(5)));
    ASSERT_TRUE(Schreibe(fd, bytes.sliced(5)));
    ASSERT_TRUE(LeseAntwort(fd, antwort));
    EXPECT_EQ(antwort.rueckgabe, R_Leitungseinstellung);

    // A whole read-out in blocks of 120.
    rahmen::Anfrage block;
    block.adresse = 3;
    block.funktion = F_LoggerBlock;
    block.leitung = 10;
    std::vector<double> werte;
    // The first records asked for are 0, 120 and 240, and the counts 120, 120 and 60.
    for (int erster = 0; erster < 300; erster += 120) {
        block.r = uint32_t(std::min(120, 300 - erster));
        block.werte.zahlen = {double(erster)};
        ASSERT_TRUE(Schreibe(fd, rahmen::Kodieren(block)));
        ASSERT_TRUE(LeseAntwort(fd, antwort));
        ASSERT_EQ(antwort.rueckgabe, 0);
        ASSERT_EQ(antwort.r, block.r);
        // The block names its first record before the values.
        ASSERT_EQ(antwort.werte.zahlen.size(), block.r + 1);
        ASSERT_EQ(antwort.werte.zahlen.front(), erster);
        werte.insert(werte.end(), antwort.werte.zahlen.begin() + 1, antwort.werte.zahlen.end());
    }
    ASSERT_EQ(werte.size(), 300u);
    // A ramp of 1 per second, records 10 s apart.
    for (std::size_t i = 1; i < werte.size(); ++i)
        EXPECT_NEAR(werte[i] - werte[i - 1], 10.0, 0.02) << i;

    ::close(fd);
    // terminate sends SIGTERM; the checks below expect qdxsim to treat it as a normal exit with
    // code 0 and to remove its link.
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link goes with the simulator";
}

TEST(Qdxsim, RefusesABrokenScenario)
{
    QTemporaryDir dir;
    const QString szenario = dir.filePath("kaputt.json");
    {
        QFile f(szenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The device lacks "id", which the parser rejects.
        f.write(R"({"devices": [{"address": 1}]})");
    }
    QProcess sim;
    sim.start(QDXSIM_PFAD, {"--scenario", szenario, "--pty"});
    // A refused scenario must end the process on its own, without being terminated.
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 1);
    EXPECT_TRUE(sim.readAllStandardError().contains("a device needs \"address\" and \"id\""));
    // No pty path is printed, since none was opened.
    EXPECT_TRUE(sim.readAllStandardOutput().isEmpty());
}
