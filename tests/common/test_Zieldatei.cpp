#include "common/Zieldatei.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace kovra;

namespace {

constexpr qint64 kViertel = qint64(4) << 20; // one share of unflushed bytes

// Opens `datei` on a descriptor that only names the (new) file at `pfad`:
// every flush of it fails.
void NurPfad(const QString& pfad, QFile& datei)
{
    {
        QFile anlegen(pfad);
        ASSERT_TRUE(anlegen.open(QIODevice::WriteOnly));
    }
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_PATH | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(datei.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
}

TEST(Plattenabgleich, FlushesOfAWritableFileGoWell)
{
    QTemporaryDir ordner;
    QFile datei(ordner.filePath(QStringLiteral("a.bin")));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    Plattenabgleich abgleich(datei);
    const QByteArray stueck(int(kViertel), 'x');
    ASSERT_EQ(datei.write(stueck), stueck.size());
    abgleich.Geschrieben(stueck.size());
    EXPECT_TRUE(abgleich.Beenden());
    EXPECT_TRUE(abgleich.Fehler().isEmpty());
}

// The kernel reports a failed write-back once, to whichever flush comes
// first; when that is the side thread's, the save must still fail.
TEST(Plattenabgleich, AFlushThatFailsOnTheSideIsReportedAtTheEnd)
{
    QTemporaryDir ordner;
    QFile datei;
    ASSERT_NO_FATAL_FAILURE(NurPfad(ordner.filePath(QStringLiteral("b.bin")), datei));
    Plattenabgleich abgleich(datei);
    abgleich.Geschrieben(kViertel);
    EXPECT_FALSE(abgleich.Beenden());
    EXPECT_FALSE(abgleich.Fehler().isEmpty());
}

TEST(Plattenabgleich, LessThanAShareIsLeftToTheFinalFlush)
{
    QTemporaryDir ordner;
    QFile datei;
    ASSERT_NO_FATAL_FAILURE(NurPfad(ordner.filePath(QStringLiteral("c.bin")), datei));
    Plattenabgleich abgleich(datei);
    abgleich.Geschrieben(kViertel - 1);
    EXPECT_TRUE(abgleich.Beenden()) << "no flush ran on the side";
}

} // namespace

// A device is written directly; a full one gives the system's reason.
TEST(Zieldatei, AFullDeviceGivesTheSystemsReason)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(Zieldatei::Alles(QStringLiteral("/dev/full"), "values"), QStringLiteral("No space left on device"));
    EXPECT_TRUE(QFile::exists(QStringLiteral("/dev/full"))) << "the device is not replaced";
}
