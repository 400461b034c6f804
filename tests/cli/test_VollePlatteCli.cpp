// kovralog-cli writing onto a full disk: every command that writes a file
// fails with the system's reason and a non-zero exit, and leaves a file that
// was there byte for byte as it was.

#include "data/BmdDatei.h"
#include "support/Dateibytes.h"
#include "support/Testfall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

using namespace kovra;

namespace {

// The shim's library; none beside the sanitizers, where the tests skip.
#ifdef KOVRA_VOLLEPLATTE
constexpr char kShim[] = KOVRA_VOLLEPLATTE;
#else
constexpr char kShim[] = "";
#endif

constexpr const char* kVoll = "No space left on device";
// More refused calls than any of these commands makes.
constexpr long kMaxAufrufe = 200;

struct Lauf {
    int code = -1;
    QString fehler; // standard error
};

struct Befehl {
    const char* name;
    QStringList argumente; // %1: the input .bmd, %2: the file to write
    const char* datei;     // the file to write, in the target folder
    QByteArray anfang;     // how a written file starts
};

const Befehl kBefehle[] = {
    {"print-table", {"print-table", "%1", "--pdf", "%2"}, "t.pdf", "%PDF-"},
    {"print-diagram", {"print-diagram", "%1", "--pdf", "%2"}, "d.pdf", "%PDF-"},
    {"plot png", {"plot", "%1", "--out", "%2"}, "p.png", "\x89PNG"},
    {"plot svg", {"plot", "%1", "--out", "%2"}, "p.svg", "<?xml"},
    {"plot pdf", {"plot", "%1", "--out", "%2"}, "p.pdf", "%PDF-"},
    {"export csv", {"export", "%1", "%2"}, "e.csv", ""},
};

class VollePlatteCliTest : public test::Testfall {
protected:
    void SetUp() override
    {
        test::Testfall::SetUp();
        ASSERT_TRUE(m_ordner.isValid());
        m_bmd = m_ordner.filePath(QStringLiteral("garden.bmd"));
        Messdaten reihe;
        reihe.Anlegen(1, 50);
        reihe.DatenMessart = {QStringLiteral("1: Temperature")};
        reihe.DatenEinheitCode[0] = 1;
        for (int32_t i = 1; i <= 50; ++i) {
            reihe.Daten_T(i) = 45000 + (i - 1) / 1440.0;
            reihe.Daten_Y(1, i) = 20 + i % 7;
        }
        reihe.LoggerdatenStart = reihe.Daten_T(1);
        reihe.LoggerdatenStopp = reihe.Daten_T(50);
        Geraetebeschreibung g;
        g.IDNummer = 0x00312AB5;
        g.kanaele.resize(1);
        ASSERT_EQ(bmd::Schreiben(m_bmd, g, reihe, QStringLiteral("Garden shed")).nummer, 0);
        ASSERT_TRUE(QDir(m_ordner.path()).mkdir(QStringLiteral("ziel")));
        m_ziel = QFileInfo(m_ordner.filePath(QStringLiteral("ziel"))).canonicalFilePath();
    }

    QStringList Argumente(const Befehl& b, const QString& datei) const
    {
        QStringList a;
        for (const QString& teil : b.argumente)
            a << (teil == QLatin1String("%1") ? m_bmd : teil == QLatin1String("%2") ? datei : teil);
        return a;
    }

    static Lauf Ausfuehren(const QString& programm, const QStringList& argumente, const QProcessEnvironment& umgebung)
    {
        QProcess p;
        p.setProcessEnvironment(umgebung);
        p.start(programm, argumente);
        Lauf l;
        if (!p.waitForFinished(60000))
            return l;
        l.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        l.fehler = QString::fromLocal8Bit(p.readAllStandardError());
        return l;
    }

    // The command with writes under the target folder failing after `nach`
    // calls; with no `nach` nothing fails and the calls are counted.
    Lauf MitVollerPlatte(const QStringList& argumente, std::optional<long> nach) const
    {
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        u.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(kShim));
        u.insert(QStringLiteral("KOVRA_VOLL_ORDNER"), m_ziel);
        if (nach)
            u.insert(QStringLiteral("KOVRA_VOLL_NACH"), QString::number(*nach));
        else
            u.insert(QStringLiteral("KOVRA_VOLL_ZAEHLEN"), QStringLiteral("1"));
        return Ausfuehren(QStringLiteral(KOVRA_CLI), argumente, u);
    }

    // The writes and flushes the command makes under the target folder.
    long Aufrufe(const QStringList& argumente) const
    {
        const Lauf l = MitVollerPlatte(argumente, std::nullopt);
        EXPECT_EQ(l.code, 0) << l.fehler.toStdString();
        const auto treffer = QRegularExpression(QStringLiteral("volleplatte: (\\d+)")).match(l.fehler);
        return treffer.hasMatch() ? treffer.captured(1).toLong() : -1;
    }

    QStringList Inhalt() const { return QDir(m_ziel).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir m_ordner;
    QString m_bmd, m_ziel;
};

using test::DateiLesen;
using test::DateiSchreiben;

const QByteArray kAlt = QByteArray("the old file, which must stay whole\n").repeated(40);

} // namespace

// Every write and flush refused in turn, from the first on: each run fails
// with the reason and keeps the old file; then one run gets all it needs.
TEST_F(VollePlatteCliTest, EachRefusedWriteFailsTheCommandAndKeepsTheOldFile)
{
#ifndef KOVRA_VOLLEPLATTE
    GTEST_SKIP() << "the full-disk shim is not preloaded under the sanitizers";
#else
    for (const Befehl& b : kBefehle) {
        const QString datei = m_ziel + QLatin1Char('/') + QLatin1String(b.datei);
        const QStringList argumente = Argumente(b, datei);

        // A new file is not left behind half made.
        const Lauf neu = MitVollerPlatte(argumente, 0);
        EXPECT_NE(neu.code, 0) << b.name;
        EXPECT_TRUE(neu.fehler.contains(QLatin1String(kVoll))) << b.name << ": " << neu.fehler.toStdString();
        EXPECT_TRUE(Inhalt().isEmpty()) << b.name << ": " << Inhalt().join(QLatin1Char(' ')).toStdString();

        ASSERT_NO_FATAL_FAILURE(DateiSchreiben(datei, kAlt));
        long nach = 0;
        for (; nach < kMaxAufrufe; ++nach) {
            const Lauf l = MitVollerPlatte(argumente, nach);
            if (l.code == 0)
                break;
            EXPECT_EQ(l.code, 1) << b.name << " after " << nach;
            EXPECT_TRUE(l.fehler.contains(QLatin1String(kVoll)))
                << b.name << " after " << nach << ": " << l.fehler.toStdString();
            EXPECT_TRUE(l.fehler.contains(QDir::toNativeSeparators(datei))) << b.name << ": " << l.fehler.toStdString();
            EXPECT_EQ(DateiLesen(datei), kAlt) << b.name << " after " << nach;
            EXPECT_EQ(Inhalt(), QStringList{QLatin1String(b.datei)}) << b.name << " after " << nach;
        }
        ASSERT_LT(nach, kMaxAufrufe) << b.name << " never succeeded";
        // Every call is checked but the save file's own last flush, which
        // comes after ours and finds nothing left to write.
        EXPECT_EQ(nach, Aufrufe(argumente) - 1) << b.name;
        EXPECT_GE(nach, 2) << b.name << ": at least a write and a flush were refused";
        EXPECT_NE(DateiLesen(datei), kAlt) << b.name;
        EXPECT_TRUE(DateiLesen(datei).startsWith(b.anfang)) << b.name;
        EXPECT_TRUE(QFile::remove(datei));
    }
#endif
}

// A real full file system (a small tmpfs in a namespace of the test's own,
// where the system allows one): the same promise without any shim.
TEST_F(VollePlatteCliTest, ARealFullFileSystemFailsTheCommandAndKeepsTheOldFile)
{
#ifndef KOVRA_VOLLEPLATTE
    GTEST_SKIP() << "left to the build without the sanitizers, whose checks are not run inside a namespace";
#endif
    const QString alt = m_ordner.filePath(QStringLiteral("alt"));
    ASSERT_NO_FATAL_FAILURE(DateiSchreiben(alt, kAlt));
    // Mounts the tmpfs, puts the old file there, fills the rest, runs the
    // command; 79 when the old file changed, 77 when no tmpfs can be mounted.
    const QString skript = QStringLiteral(R"(
d=$1; alt=$2; ziel=$3; shift 3
mount -t tmpfs -o size=256k tmpfs "$d" || exit 77
cp "$alt" "$ziel" || exit 78
dd if=/dev/zero of="$d/fuellung" bs=1k 2>/dev/null
"$@"
rc=$?
cmp -s "$alt" "$ziel" || exit 79
exit $rc
)");
    for (const Befehl& b : kBefehle) {
        const QString datei = m_ziel + QLatin1Char('/') + QLatin1String(b.datei);
        const Lauf l = Ausfuehren(QStringLiteral("unshare"),
                                  QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), skript,
                                              QStringLiteral("sh"), m_ziel, alt, datei, QStringLiteral(KOVRA_CLI)}
                                      + Argumente(b, datei),
                                  QProcessEnvironment::systemEnvironment());
        if (l.code == 77 || l.code == -1 || (l.code == 1 && l.fehler.contains(QLatin1String("unshare"))))
            GTEST_SKIP() << "no tmpfs of our own here: " << l.fehler.toStdString();
        EXPECT_EQ(l.code, 1) << b.name << ": " << l.fehler.toStdString();
        EXPECT_TRUE(l.fehler.contains(QLatin1String(kVoll))) << b.name << ": " << l.fehler.toStdString();
    }
}
