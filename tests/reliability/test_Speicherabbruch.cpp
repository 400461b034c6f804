// Saving a .bmd that is cut off by a killed process: the file saved before
// must still be there, complete and readable, and no partial file may take
// its name.

#include "data/BmdDatei.h"
#include "support/Testfall.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kovra;

namespace {

constexpr int kHangGrenzeMs = 60000; // only a guard against a stuck helper
constexpr int32_t kGross = 600000;   // about 24 MB of values

QByteArray Inhalt(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small earlier save of the same name.
Messdaten Alt()
{
    Messdaten d;
    d.Anlegen(2, 500);
    d.DatenZyklisch = true;
    d.DatenZykluszeit = 60;
    d.LoggerdatenStart = 45000.0;
    for (int32_t i = 1; i <= 500; ++i) {
        d.Daten_T(i) = 45000.0 + i * 60 / 86400.0;
        d.Daten_Y(1, i) = 7.0 + i * 0.01;
        d.Daten_Y(2, i) = 20.5;
    }
    d.DatenEinheitCode = {1, 14};
    d.DatenMessart = {QStringLiteral("1: pH"), QStringLiteral("2: Temperature")};
    d.DatenEinheit = {QStringLiteral("pH"), QStringLiteral("°C")};
    return d;
}

} // namespace

TEST(Speicherabbruch, KilledSaveLeavesThePreviousFileWhole)
{
    struct Fall {
        int haltProzent;   // where the helper stops and is killed; -1: not killed
        bool altVorhanden; // a file of that name existed before
    };
    const Fall faelle[] = {
        {0, true},   {1, true},  {50, true}, {99, true}, {100, true}, // 100: written, not yet renamed
        {50, false}, {-1, true}, // the control: the helper really writes to that name
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "stop at " << f.haltProzent << "%, old file " << f.altVorhanden);
        QTemporaryDir ordner;
        ASSERT_TRUE(ordner.isValid());
        const QString pfad = ordner.filePath(QStringLiteral("messung.bmd"));
        QByteArray vorher;
        if (f.altVorhanden) {
            Geraetebeschreibung geraet;
            geraet.IDNummer = 0x00033712;
            ASSERT_EQ(bmd::Schreiben(pfad, geraet, Alt(), QStringLiteral("old")).nummer, 0);
            vorher = Inhalt(pfad);
            ASSERT_FALSE(vorher.isEmpty());
        }

        QProcess helfer;
        helfer.start(QStringLiteral(BMD_SCHREIBER_PFAD),
                     {pfad, QString::number(kGross), QString::number(f.haltProzent)});
        ASSERT_TRUE(helfer.waitForStarted(kHangGrenzeMs));
        if (f.haltProzent >= 0) {
            // Wait for "mitten": the helper is then inside the write.
            while (!helfer.canReadLine())
                ASSERT_TRUE(helfer.waitForReadyRead(kHangGrenzeMs)) << qPrintable(helfer.readAllStandardError());
            ASSERT_EQ(helfer.readLine().trimmed(), QByteArray("mitten"));
            helfer.kill();
            ASSERT_TRUE(helfer.waitForFinished(kHangGrenzeMs));
            EXPECT_EQ(helfer.exitStatus(), QProcess::CrashExit);
        } else {
            ASSERT_TRUE(helfer.waitForFinished(kHangGrenzeMs));
            ASSERT_EQ(helfer.exitCode(), 0) << qPrintable(helfer.readAllStandardError());
        }

        if (f.haltProzent < 0) {
            const bmd::Leseergebnis neu = bmd::Lesen(pfad);
            ASSERT_EQ(neu.fehler, bmd::Lesefehler::Keiner) << qPrintable(neu.beschreibung);
            EXPECT_EQ(neu.inhalt.daten.Datensaetze(), kGross);
            EXPECT_EQ(neu.inhalt.kommentar, QStringLiteral("new"));
            continue;
        }
        if (!f.altVorhanden) {
            EXPECT_FALSE(QFile::exists(pfad)) << "no half-written file under the name";
            continue;
        }
        EXPECT_EQ(Inhalt(pfad), vorher) << "the old file, byte for byte";
        const bmd::Leseergebnis alt = bmd::Lesen(pfad);
        ASSERT_EQ(alt.fehler, bmd::Lesefehler::Keiner) << qPrintable(alt.beschreibung);
        EXPECT_EQ(alt.inhalt.daten.Datensaetze(), 500);
        EXPECT_EQ(alt.inhalt.daten.Daten_Y(1, 500), Alt().Daten_Y(1, 500));
        EXPECT_EQ(alt.inhalt.kommentar, QStringLiteral("old"));
    }
}
