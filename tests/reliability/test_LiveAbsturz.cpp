// A live recording whose program is killed (kill -9, as a crash or a power
// cut ends it): its recovery file survives, holds all but at most the last
// minute, and is offered back at the next start.

#include "data/BmdDatei.h"
#include "instrument/Wiederherstellung.h"
#include "support/Testfall.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kovra;

TEST(LiveAbsturz, AKilledRecordingIsRecoveredWithAtMostAMinuteLost)
{
    test::FrischerZustand();
    test::DialogeImTest d;
    for (const QString& alt : VerwaisteWiederherstellungen())
        QFile::remove(alt);

    // 150 seconds of recording at 1 s: the file was last brought up to date
    // at 120 s.
    QProcess schreiber;
    schreiber.start(QStringLiteral(LIVE_SCHREIBER_PFAD),
                    {QStringLiteral(KOVRA_FIXTURES "/live-constant.json"), QStringLiteral("150")});
    ASSERT_TRUE(schreiber.waitForReadyRead(60000)) << schreiber.readAllStandardError().constData();
    const int aufgenommen = schreiber.readLine().trimmed().toInt();
    ASSERT_EQ(aufgenommen, 150);
    schreiber.kill();
    ASSERT_TRUE(schreiber.waitForFinished(10000));

    const QStringList verwaist = VerwaisteWiederherstellungen();
    ASSERT_EQ(verwaist.size(), 1);
    QTemporaryDir ziel;
    const QString gerettet = ziel.filePath(QStringLiteral("gerettet.bmd"));
    d.dialoge.antworten.push_back(Antwort::Ja);
    d.dialoge.dateien.push_back(gerettet);
    QStringList geoeffnet;
    EXPECT_EQ(WiederherstellungAnbieten([&](const QString& p) { geoeffnet << p; }), 1);
    EXPECT_EQ(geoeffnet, QStringList{gerettet});

    const bmd::Leseergebnis l = bmd::Lesen(gerettet);
    ASSERT_EQ(l.fehler, bmd::Lesefehler::Keiner);
    const Messdaten& daten = l.inhalt.daten;
    std::printf("killed after %d records, %d recovered\n", aufgenommen, daten.Datensaetze());
    EXPECT_GE(daten.Datensaetze(), aufgenommen - 60);
    EXPECT_LE(daten.Datensaetze(), aufgenommen);
    for (int32_t i = 1; i <= daten.Datensaetze(); ++i) {
        ASSERT_EQ(daten.Daten_Y(1, i), 7.01) << i;
        ASSERT_EQ(daten.Daten_Y(2, i), 23.4) << i;
        ASSERT_NEAR((daten.Daten_T(i) - 46000.5) * 86400.0, i, 1e-3) << i;
    }
    EXPECT_TRUE(VerwaisteWiederherstellungen().isEmpty());
}
