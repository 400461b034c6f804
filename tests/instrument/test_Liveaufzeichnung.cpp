// The live recording on the in-process simulator, driven by a clock the test
// moves: records with their own times and the instrument's exact values,
// readings missed rather than invented, a lost instrument, the recovery file.

#include "state/Programmzustand.h"
#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Datum.h"
#include "data/BmdDatei.h"
#include "instrument/Liveaufzeichnung.h"
#include "instrument/Wiederherstellung.h"
#include "sim/SimTransport.h"
#include "sim/Szenario.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <utility>
#include <vector>

using namespace kovra;

namespace {

// A pH meter (pH, temperature) at address 1 and a conductivity meter at 3,
// with constant live values, on a bus whose clock the test moves.
QByteArray Bus()
{
    QFile datei(QStringLiteral(KOVRA_FIXTURES "/live-constant.json"));
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

class Liveaufzeichnen : public test::Testfall {
protected:
    void SetUp() override
    {
        test::Testfall::SetUp();
        ProgrammtexteBilden();
        Verbinden();
    }
    void TearDown() override { quorlink::QLCloseCom(); }

    // Opens the bus and loads the pH meter.
    void Verbinden()
    {
        QString fehler;
        auto szenario = sim::LeseSzenario(Bus(), fehler, start);
        ASSERT_TRUE(szenario) << qPrintable(fehler);
        auto bus = std::make_unique<sim::SimTransport>(*szenario, start);
        simulator = bus.get();
        bus->Sim().SetzeZeitquelle([this] { return sekunden; });
        quorlink::OeffneMitTransport(std::move(bus), 8);
        geraet.Basisadresse = 1;
        geraet.Titel = QStringLiteral("pH");
        ASSERT_TRUE(geraet.Laden());
        aufzeichnung.SetzeTimerAn(false);
        aufzeichnung.SetzeUhr([this] { return start + sekunden / 86400.0; });
    }

    // Moves the clock on and takes a reading.
    Liveaufzeichnung::Ergebnis Nach(double s)
    {
        sekunden += s;
        return aufzeichnung.Messen();
    }

    const double start = 46000.5;
    sim::SimTransport* simulator = nullptr;
    double sekunden = 0;
    QDXGeraet geraet;
    Messdaten daten;
    Liveaufzeichnung aufzeichnung{geraet, daten};
};

} // namespace

TEST_F(Liveaufzeichnen, RecordsCarryTheirOwnTimesAndTheInstrumentsExactValues)
{
    std::vector<std::pair<int16_t, int32_t>> angehaengt;
    QObject::connect(&aufzeichnung, &Liveaufzeichnung::datensatzAngehaengt,
                     [&](int16_t adresse, int32_t datensatz) { angehaengt.emplace_back(adresse, datensatz); });
    std::vector<double> gelesen;
    QObject::connect(&geraet, &QDXGeraet::livewerteGelesen,
                     [&](const QDXGeraet::Ablesung& a) { gelesen.push_back(a.werte.at(0)); });
    ASSERT_TRUE(aufzeichnung.SetzeIntervall(1));
    ASSERT_TRUE(aufzeichnung.Starten());
    EXPECT_EQ(aufzeichnung.Messen(), Liveaufzeichnung::Ergebnis::Aufgenommen);
    for (const double schritt : {1.0, 1.2, 0.9, 1.0})
        EXPECT_EQ(Nach(schritt), Liveaufzeichnung::Ergebnis::Aufgenommen);

    ASSERT_EQ(daten.Datensaetze(), 5);
    ASSERT_EQ(daten.DatenKanalzahl(), 2);
    EXPECT_FALSE(daten.DatenZyklisch);
    const double zeiten[] = {0, 1.0, 2.2, 3.1, 4.1};
    for (int32_t i = 1; i <= 5; ++i) {
        EXPECT_NEAR((daten.Daten_T(i) - start) * 86400.0, zeiten[i - 1], 1e-4) << i;
        EXPECT_EQ(daten.Daten_Y(1, i), 7.01) << i;
        EXPECT_EQ(daten.Daten_Y(2, i), 23.4) << i;
    }
    EXPECT_EQ(daten.LoggerdatenStart, daten.Daten_T(1));
    EXPECT_EQ(daten.LoggerdatenStopp, daten.Daten_T(5));
    EXPECT_EQ(daten.DatenMessart.value(0), geraet.KanalMessart.value(0));
    EXPECT_EQ(daten.DatenEinheit.value(1), geraet.KanalEinheit.value(1));
    // The hook for publishers: one signal per record, with address and index.
    ASSERT_EQ(angehaengt.size(), 5);
    EXPECT_EQ(angehaengt.back(), std::make_pair(int16_t(1), int32_t(5)));
    EXPECT_EQ(gelesen, std::vector<double>(5, 7.01));
    // The live-value rows show the reading and its time.
    EXPECT_TRUE(geraet.Messwerte()[0].wert.startsWith(QStringLiteral("7.01")))
        << qPrintable(geraet.Messwerte()[0].wert);
    EXPECT_FALSE(geraet.Ablesezeit().isEmpty());
}

TEST_F(Liveaufzeichnen, IntervalIsOneSecondToOneHour)
{
    EXPECT_FALSE(aufzeichnung.SetzeIntervall(0));
    EXPECT_FALSE(aufzeichnung.SetzeIntervall(3601));
    EXPECT_TRUE(aufzeichnung.SetzeIntervall(3600));
    EXPECT_EQ(aufzeichnung.Intervall(), 3600);
}

TEST_F(Liveaufzeichnen, ABusInUseOrAPausedRecordingTakesNoRecord)
{
    ASSERT_TRUE(aufzeichnung.Starten());
    bool* flaggen[] = {&Zustand().AuslesenAktiv, &Zustand().LoggerDialogOffen, &Zustand().SuchDialogOffen,
                       &Zustand().QDXLaedt, &Zustand().AnsichtLaedt};
    for (bool* flagge : flaggen) {
        *flagge = true;
        EXPECT_EQ(Nach(1), Liveaufzeichnung::Ergebnis::Belegt);
        *flagge = false;
    }
    EXPECT_EQ(daten.Datensaetze(), 0);
    EXPECT_EQ(aufzeichnung.Verpasst(), 5);
    EXPECT_EQ(Nach(1), Liveaufzeichnung::Ergebnis::Aufgenommen);
    aufzeichnung.Pausieren();
    EXPECT_EQ(Nach(1), Liveaufzeichnung::Ergebnis::Verpasst);
    aufzeichnung.Fortsetzen();
    EXPECT_EQ(Nach(1), Liveaufzeichnung::Ergebnis::Aufgenommen);
    EXPECT_EQ(daten.Datensaetze(), 2);
}

TEST_F(Liveaufzeichnen, ALostInstrumentStopsTheRecordingAndKeepsItsRecords)
{
    // The pH meter answers its load and three readings, then nothing.
    ASSERT_TRUE(aufzeichnung.Starten());
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Nach(1), Liveaufzeichnung::Ergebnis::Aufgenommen);
    // From now on no request to the meter is answered.
    simulator->Server().Fehlerbild().verschwinden.push_back({1, 0, -1});

    int verloren = 0;
    QObject::connect(&aufzeichnung, &Liveaufzeichnung::verloren, [&] { ++verloren; });
    EXPECT_EQ(Nach(1), Liveaufzeichnung::Ergebnis::Verpasst);
    EXPECT_EQ(Nach(1), Liveaufzeichnung::Ergebnis::Verpasst);
    EXPECT_EQ(Nach(1), Liveaufzeichnung::Ergebnis::Verloren);
    EXPECT_EQ(verloren, 1);
    EXPECT_FALSE(aufzeichnung.Aktiv());
    EXPECT_EQ(daten.Datensaetze(), 3);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(1615).arg(3));
    // The rows say the readings were missed instead of keeping the old values.
    EXPECT_EQ(geraet.Messwerte()[0].wert, LadeText(1604));
}

TEST_F(Liveaufzeichnen, TheRecoveryFileIsWrittenAtLeastEveryMinuteAndGoesWhenGivenUp)
{
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("live.bmd"));
    aufzeichnung.SetzeWiederherstellungsdatei(datei);
    ASSERT_TRUE(aufzeichnung.SetzeIntervall(1));
    ASSERT_TRUE(aufzeichnung.Starten());
    const auto imFile = [&]() {
        const bmd::Leseergebnis l = bmd::Lesen(datei);
        return l.fehler == bmd::Lesefehler::Keiner ? l.inhalt.daten.Datensaetze() : -1;
    };
    for (int s = 1; s <= 59; ++s)
        Nach(1);
    EXPECT_EQ(imFile(), -1) << "written before a minute passed";
    Nach(1);
    EXPECT_EQ(imFile(), 60);
    for (int s = 1; s <= 100; ++s) {
        Nach(1);
        // Whatever moment the program dies at, the file lacks at most a minute.
        ASSERT_GE(imFile(), daten.Datensaetze() - 60) << s;
    }
    aufzeichnung.Stoppen();
    EXPECT_EQ(imFile(), daten.Datensaetze());
    const bmd::Leseergebnis l = bmd::Lesen(datei);
    EXPECT_EQ(l.inhalt.daten.Daten_Y(2, 17), 23.4);
    EXPECT_EQ(l.inhalt.daten.Daten_T(17), daten.Daten_T(17));
    aufzeichnung.Verwerfen();
    EXPECT_FALSE(QFile::exists(datei));
}

TEST_F(Liveaufzeichnen, LeftOverRecordingsAreOfferedSavedOrDiscarded)
{
    // Files of a process that no longer runs are left over; our own are not.
    const QString ordner = WiederherstellungsOrdner();
    const QString fremd = ordner + QStringLiteral("/live-999999999-a4-1.bmd");
    const QString eigen = Wiederherstellungsdatei(1, 1);
    aufzeichnung.SetzeWiederherstellungsdatei(fremd);
    ASSERT_TRUE(aufzeichnung.Starten());
    Nach(1);
    ASSERT_TRUE(aufzeichnung.Sichern());
    ASSERT_TRUE(QFile::copy(fremd, eigen));
    EXPECT_EQ(VerwaisteWiederherstellungen(), QStringList{fremd});

    // Cancel keeps it for the next start.
    d.dialoge.antworten.push_back(Antwort::Abbrechen);
    EXPECT_EQ(WiederherstellungAnbieten({}), 0);
    EXPECT_TRUE(QFile::exists(fremd));

    // Yes saves it where the user says and opens it from there.
    QTemporaryDir ziel;
    const QString gespeichert = ziel.filePath(QStringLiteral("gerettet.bmd"));
    d.dialoge.antworten.push_back(Antwort::Ja);
    d.dialoge.dateien.push_back(gespeichert);
    QStringList geoeffnet;
    EXPECT_EQ(WiederherstellungAnbieten([&](const QString& p) { geoeffnet << p; }), 1);
    EXPECT_EQ(geoeffnet, QStringList{gespeichert});
    EXPECT_FALSE(QFile::exists(fremd));
    EXPECT_EQ(bmd::Lesen(gespeichert).inhalt.daten.Datensaetze(), 1);
    EXPECT_TRUE(VerwaisteWiederherstellungen().isEmpty());
    QFile::remove(eigen);
}
