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

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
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
        aufzeichnung.SetzeZeitquelle(Zeitquelle::Gestellt(start, [this] { return sekunden; }));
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

// A recording process that ended is told from one that runs although its
// number still stands (a zombie its parent has not reaped yet, as right
// after a kill -9), both for files with the process's lock and for files of
// a version without it.
TEST_F(Liveaufzeichnen, ARecordingProcessThatEndedIsNoLongerTakenForRunning)
{
    const QString ordner = WiederherstellungsOrdner();
    const QByteArray ordner8 = QFile::encodeName(ordner);
    for (const bool mitSperre : {true, false}) {
        SCOPED_TRACE(mitSperre ? "with the lock" : "without the lock");
        int rohr[2];   // parent to child: end now
        int bereit[2]; // child to parent: the lock is taken
        ASSERT_EQ(::pipe(rohr), 0);
        ASSERT_EQ(::pipe(bereit), 0);
        const pid_t kind = ::fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            // Only async-signal-safe calls here: the parent has threads.
            ::close(rohr[1]);
            ::prctl(PR_SET_NAME, "kovralog", 0, 0, 0);
            if (mitSperre) {
                char pfad[4096];
                std::snprintf(pfad, sizeof pfad, "%s/live-%d.lock", ordner8.constData(), int(::getpid()));
                const int fd = ::open(pfad, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                    ::_exit(1);
            }
            (void)::write(bereit[1], "k", 1);
            char ende;
            (void)::read(rohr[0], &ende, 1);
            ::_exit(0);
        }
        ::close(rohr[0]);
        ::close(bereit[1]);
        char k = 0;
        ASSERT_EQ(::read(bereit[0], &k, 1), 1);
        ::close(bereit[0]);
        const QString datei = ordner + QStringLiteral("/live-%1-a4-1.bmd").arg(kind);
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_FALSE(VerwaisteWiederherstellungen().contains(datei)) << "the process still runs";

        ::close(rohr[1]);
        // Ended but not reaped: a zombie under the same number.
        siginfo_t info{};
        ASSERT_EQ(::waitid(P_PID, id_t(kind), &info, WEXITED | WNOWAIT), 0);
        EXPECT_EQ(::kill(kind, 0), 0) << "the zombie's number still stands";
        EXPECT_TRUE(VerwaisteWiederherstellungen().contains(datei));
        ::waitpid(kind, nullptr, 0);
        QFile::remove(datei);
        // Its lock goes once its files are dealt with.
        VerwaisteWiederherstellungen();
        EXPECT_FALSE(QFile::exists(ordner + QStringLiteral("/live-%1.lock").arg(kind)));
    }
}

namespace {

// A UTC instant as milliseconds since 1970.
qint64 Utc(int jahr, int monat, int tag, int stunde, int minute)
{
    return QDateTime(QDate(jahr, monat, tag), QTime(stunde, minute), Qt::UTC).toMSecsSinceEpoch();
}

// The day number of a local wall time written out by hand.
double Wand(qint64 utcMs, qint64 versatzMs)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(utcMs + versatzMs, Qt::UTC);
    return Datum::AusQDateTime(t);
}

} // namespace

TEST_F(Liveaufzeichnen, EveryReadingIsRecordedOnceWithTheWallTimeAcrossClockChangesAndSteps)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid()) << "tzdata is not installed";
    constexpr qint64 h = 3600 * 1000;
    const struct {
        const char* name;
        qint64 start;           // UTC of the first reading
        int intervall;          // seconds
        int anzahl;             // readings taken
        int sprungVor;          // the system clock is stepped before this reading (0: never)
        qint64 sprungMs;        // by this much
        qint64 wechsel;         // UTC instant of the zone's change
        qint64 vorher, nachher; // the zone's offset before and after it
    } faelle[] = {
        // 02:30 CEST .. 02:59 CEST, 02:00 CET .. 03:30 CET: the hour repeats.
        {"autumn", Utc(2026, 10, 25, 0, 30), 60, 121, 0, 0, Utc(2026, 10, 25, 1, 0), 2 * h, 1 * h},
        // Every 10 s, the change falling between two readings.
        {"autumn 10 s", Utc(2026, 10, 25, 0, 59), 10, 13, 0, 0, Utc(2026, 10, 25, 1, 0), 2 * h, 1 * h},
        // 01:30 CET .. 01:59 CET, 03:00 CEST .. 03:30 CEST: the hour is skipped.
        {"spring", Utc(2026, 3, 29, 0, 30), 60, 61, 0, 0, Utc(2026, 3, 29, 1, 0), 1 * h, 2 * h},
        // 12:00 CEST, NTP sets the clock back by 10 minutes after 5 minutes.
        {"set back 10 min", Utc(2026, 7, 15, 10, 0), 30, 40, 11, -600 * 1000, 0, 2 * h, 2 * h},
        // The same forward.
        {"set forward 10 min", Utc(2026, 7, 15, 10, 0), 30, 40, 11, 600 * 1000, 0, 2 * h, 2 * h},
        // Set back across the autumn change: 03:05 CET back to 02:55 CET.
        {"set back after autumn", Utc(2026, 10, 25, 2, 0), 60, 20, 6, -600 * 1000, Utc(2026, 10, 25, 1, 0), 2 * h,
         1 * h},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        qint64 monoton = 123456; // any origin
        qint64 system = fall.start;
        Messdaten eigene;
        Liveaufzeichnung live(geraet, eigene);
        live.SetzeTimerAn(false);
        live.SetzeZeitquelle({[&monoton] { return monoton; }, [&system] { return system; }, berlin});
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(QStringLiteral("live.bmd"));
        live.SetzeWiederherstellungsdatei(datei);
        ASSERT_TRUE(live.SetzeIntervall(fall.intervall));
        ASSERT_TRUE(live.Starten());

        std::vector<double> erwartet;
        qint64 wahr = fall.start; // the instant by the clock as it is read after the step
        for (int n = 1; n <= fall.anzahl; ++n) {
            if (n == fall.sprungVor) {
                system += fall.sprungMs;
                wahr += fall.sprungMs;
            }
            EXPECT_EQ(live.Messen(), Liveaufzeichnung::Ergebnis::Aufgenommen) << n;
            // The recovery file keeps up through a repeated hour as through
            // any other: it lacks at most a minute of records.
            const bmd::Leseergebnis l = bmd::Lesen(datei);
            const int32_t gesichert = l.fehler == bmd::Lesefehler::Keiner ? l.inhalt.daten.Datensaetze() : 0;
            EXPECT_GE(gesichert, n - 60 / fall.intervall) << n;
            erwartet.push_back(Wand(wahr, wahr < fall.wechsel ? fall.vorher : fall.nachher));
            const qint64 schritt = qint64(fall.intervall) * 1000;
            monoton += schritt;
            system += schritt;
            wahr += schritt;
        }

        ASSERT_EQ(eigene.Datensaetze(), fall.anzahl);
        EXPECT_EQ(live.Verpasst(), 0);
        for (int32_t i = 1; i <= fall.anzahl; ++i) {
            EXPECT_EQ(std::llround((eigene.Daten_T(i) - erwartet[std::size_t(i - 1)]) * 86400000.0), 0)
                << i << ": " << qPrintable(Datum::ZuQDateTime(eigene.Daten_T(i)).toString(Qt::ISODate))
                << " instead of " << qPrintable(Datum::ZuQDateTime(erwartet[std::size_t(i - 1)]).toString(Qt::ISODate));
        }
        EXPECT_EQ(eigene.LoggerdatenStart, eigene.Daten_T(1));
        EXPECT_EQ(eigene.LoggerdatenStopp, eigene.Daten_T(fall.anzahl));
    }
}

TEST_F(Liveaufzeichnen, TheRepeatedAutumnHourIsInTheRecordingTwice)
{
    // Every 15 minutes from 01:30 CEST to 03:30 CET on 25 Oct 2026.
    qint64 monoton = 0;
    qint64 system = Utc(2026, 10, 24, 23, 30);
    aufzeichnung.SetzeZeitquelle(
        {[&monoton] { return monoton; }, [&system] { return system; }, QTimeZone("Europe/Berlin")});
    ASSERT_TRUE(aufzeichnung.SetzeIntervall(900));
    ASSERT_TRUE(aufzeichnung.Starten());
    std::vector<int> versatz;
    for (int n = 0; n < 13; ++n) {
        ASSERT_EQ(aufzeichnung.Messen(), Liveaufzeichnung::Ergebnis::Aufgenommen) << n;
        versatz.push_back(aufzeichnung.LetzterVersatz() / 3600);
        monoton += 900000;
        system += 900000;
    }
    QStringList zeiten;
    for (int32_t i = 1; i <= daten.Datensaetze(); ++i)
        zeiten << Datum::ZuQDateTime(daten.Daten_T(i)).time().toString(QStringLiteral("HH:mm"));
    EXPECT_EQ(zeiten.join(QLatin1Char(' ')),
              QStringLiteral("01:30 01:45 02:00 02:15 02:30 02:45 02:00 02:15 02:30 02:45 03:00 03:15 03:30"));
    // The offset each record was taken at (summer time, then winter time)
    // tells the two passes apart where the records are published.
    EXPECT_EQ(versatz, (std::vector<int>{2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(Liveaufzeichnen, TwoReadingsAtOneMomentOfTheMonotonicClockGiveOneRecord)
{
    // The wall clock moves on (a step forward), the monotonic one does not.
    qint64 system = Utc(2026, 7, 15, 10, 0);
    aufzeichnung.SetzeZeitquelle({[] { return qint64(5000); }, [&system] { return system; }, QTimeZone::utc()});
    ASSERT_TRUE(aufzeichnung.Starten());
    EXPECT_EQ(aufzeichnung.Messen(), Liveaufzeichnung::Ergebnis::Aufgenommen);
    system += 60000;
    EXPECT_EQ(aufzeichnung.Messen(), Liveaufzeichnung::Ergebnis::Verpasst);
    EXPECT_EQ(daten.Datensaetze(), 1);
}

TEST(LiveaufzeichnungTakt, ReadingsAreDueAnIntervalApartByTheMonotonicClockOnWholeSystemSeconds)
{
    // The system clock is 1,000,000,000,000 ms ahead of the monotonic one
    // unless a case steps it.
    constexpr qint64 v = 1'000'000'000'000;
    EXPECT_EQ(Liveaufzeichnung::ErsteFaelligkeit(10'000, v + 10'000), 10'005);
    EXPECT_EQ(Liveaufzeichnung::ErsteFaelligkeit(10'004, v + 10'004), 10'005);
    EXPECT_EQ(Liveaufzeichnung::ErsteFaelligkeit(10'300, v + 10'300), 11'005);
    const struct {
        const char* name;
        qint64 faellig, schritt, jetzt, system;
        qint64 naechste;
        int verpasst;
    } faelle[] = {
        {"on time", 10'005, 10'000, 10'020, v + 10'020, 20'005, 0},
        {"held up 2.5 intervals", 10'005, 10'000, 35'000, v + 35'000, 40'005, 2},
        {"clock set back 10 min", 10'005, 10'000, 10'020, v - 600'000 + 10'020, 20'005, 0},
        {"clock set forward 1 h", 10'005, 10'000, 10'020, v + 3'600'000 + 10'020, 20'005, 0},
        {"stepped 300 ms forward", 10'005, 10'000, 10'020, v + 300 + 10'020, 19'705, 0},
        {"stepped 300 ms back", 10'005, 10'000, 10'020, v - 300 + 10'020, 20'305, 0},
        {"hour interval", 10'005, 3'600'000, 10'020, v + 10'020, 3'610'005, 0},
    };
    for (const auto& f : faelle) {
        int verpasst = 0;
        EXPECT_EQ(Liveaufzeichnung::NaechsteFaelligkeit(f.faellig, f.schritt, f.jetzt, f.system, verpasst), f.naechste)
            << f.name;
        EXPECT_EQ(verpasst, f.verpasst) << f.name;
    }
}

TEST(Ortszeit, TheWallTimeIsTheZonesLocalTimeOfTheInstant)
{
    Zeitquelle z = Zeitquelle::Rechner();
    EXPECT_EQ(z.zone, QTimeZone::systemTimeZone());
    z.zone = QTimeZone("Europe/Berlin");
    const struct {
        qint64 utc;
        const char* wand;
    } faelle[] = {
        {Utc(2026, 10, 25, 0, 59), "2026-10-25T02:59:00"}, {Utc(2026, 10, 25, 1, 0), "2026-10-25T02:00:00"},
        {Utc(2026, 3, 29, 0, 59), "2026-03-29T01:59:00"},  {Utc(2026, 3, 29, 1, 0), "2026-03-29T03:00:00"},
        {Utc(1980, 1, 1, 12, 0), "1980-01-01T13:00:00"},   {Utc(2099, 12, 31, 22, 59), "2099-12-31T23:59:00"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(Datum::ZuQDateTime(z.Ortszeit(f.utc)).toString(Qt::ISODate).left(19), QLatin1String(f.wand));
    // Clocks a test moves: the start day is the local time.
    double s = 0;
    const Zeitquelle gestellt = Zeitquelle::Gestellt(46000.5, [&s] { return s; });
    s = 90;
    EXPECT_EQ(gestellt.monoton(), 90000);
    EXPECT_EQ(std::llround((gestellt.Jetzt() - 46000.5) * 86400000.0), 90000);
}
