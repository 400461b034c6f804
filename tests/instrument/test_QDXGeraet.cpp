/*
 * Tests the QDX instrument class against a scripted bus. Each fixture case scripts answers per
 * address and function with bus->Setze. It then drives the instrument through Laden, LeseEchtzeit,
 * LeseLoggerzustand or a logger command, and checks the texts, flags and message boxes that
 * result. Channel c of the instrument answers at kBasis + c. bus->anfragen holds each request as
 * an (address, function) pair, so tests count it or clear it to see what was asked. d.dialoge
 * collects the boxes and progress titles. The last test uses the demo simulator instead of a
 * script.
 */
#include "common/Datum.h"
#include "common/Fehlertext.h"
#include "instrument/Plausibilitaet.h"
#include "instrument/QDXGeraet.h"
#include "state/Programmzustand.h"

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Hilfsfunktionen.h"
#include "sim/SimTransport.h"
#include "support/SkriptGeraet.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QThread>

using namespace kovra;
using namespace kovra::quorlink;
using test::SkriptTransport;

namespace {

// Base address for the whole fixture; the instrument's own parameters answer here, and channel c
// answers at kBasis + c.
constexpr int kBasis = 11;

// Fixture whose helpers script a whole instrument or a logger in one call, plus a counter over the
// recorded requests.
class QDXGeraetTest : public test::SkriptGeraetTest {
protected:
    QDXGeraetTest() : SkriptGeraetTest(kBasis) {}

    // An instrument with `kanaele` pH channels that answers everything.
    void Grundgeraet(int32_t kanaele, int32_t id = 0x33700001, double firmware = 15)
    {
        // The count may be 0; the loop below still scripts one channel, which
        // ZeroChannelsReadAsOne needs to load.
        bus->Setze(kBasis, F_Kanalzahl, 0, kanaele);
        // The firmware goes as a number value read in tenths: TypeLineFromIdAndFirmware expects 15
        // to print as V1.5 and 100 as V10.0.
        bus->Setze(kBasis, F_Firmware, 0, 209, {firmware});
        bus->Setze(kBasis, F_ID, 0, id);
        // std::max makes a zero-channel instrument still answer on its first channel address.
        for (int c = 0; c < std::max(kanaele, 1); ++c) {
            bus->Setze(kBasis + c, F_Nachkommastellen, 0, 2);
            bus->Setze(kBasis + c, F_BereichMin, 0, 0, {0.0});
            bus->Setze(kBasis + c, F_BereichMax, 0, 0, {14.0});
            bus->Setze(kBasis + c, F_Einheit, 0, U_pH);
            bus->Setze(kBasis + c, F_Messart, 0, MA_pH);
            // Channel c reads 7.0 + c, so every channel's live value differs and tests can tell
            // them apart.
            bus->Setze(kBasis + c, F_Messwert, 0, 2, {7.0 + c});
        }
    }

    // A cyclic single-recording logger with `n` records.
    void ZyklischerLogger(int32_t n, int32_t kapazitaet, int32_t zustand)
    {
        bus->Setze(kBasis, F_ParameterLesen, 0, 1); // both parameters read 1: on, cyclic
        // With n = 120 and a capacity of 4000, the record line reads "120 (max.4000)" and 3880
        // records stay free.
        bus->Setze(kBasis, F_Speichergroesse, 0, kapazitaet);
        // A cycle of 60 seconds: the start time is derived from it as the last record minus (n -
        // 1) cycles.
        bus->Setze(kBasis, F_ZyklusLesen, 0, 60);
        bus->Setze(kBasis, F_LoggerZustand, 0, zustand);
        bus->Setze(kBasis, F_Datensaetze, 0, n);
        // The last record's time as a day number; it becomes Info_Stopp.
        bus->Setze(kBasis, F_LetzterDatensatz, 0, 0, {45000.5});
        bus->Setze(kBasis, F_UhrLesen, 0, 0, {45000.75});
    }

    // Counts requests to `funktion` at any address since bus->anfragen was last cleared; the count
    // is cumulative across polls, which the rhythm test relies on.
    int Anfragen(int funktion) const
    {
        return int(std::count_if(bus->anfragen.begin(), bus->anfragen.end(),
                                 [funktion](const auto& a) { return a.second == funktion; }));
    }
};

} // namespace

// A channel count of 0 loads as one channel, and its live value shows the two scripted decimals
// and the pH unit.
TEST_F(QDXGeraetTest, ZeroChannelsReadAsOne)
{
    Grundgeraet(0);
    EXPECT_TRUE(geraet.Laden());
    EXPECT_EQ(geraet.GeraeteKanalzahl, 1);
    ASSERT_EQ(geraet.Messwerte().size(), 1u);
    EXPECT_EQ(geraet.Messwerte()[0].wert, FormatDezimal(7.0, 2) + QStringLiteral(" pH"));
}

// The type line is a type name plus "V" and firmware/10; the first two ids print the generic "QDX
// 3xxx", the third GeraeteTyp's name for its id.
TEST_F(QDXGeraetTest, TypeLineFromIdAndFirmware)
{
    struct Fall {
        int32_t id;
        double firmware;
        QString typzeile;
    };
    const Fall faelle[] = {
        {0xFFFFF, 15, QStringLiteral("QDX 3xxx V1.5")},
        {0x12345, 100, QStringLiteral("QDX 3xxx V10.0")},
        {0x33700001, 34, GeraeteTyp(0x33700001) + QStringLiteral(" V3.4")},
    };
    for (const Fall& f : faelle) {
        Grundgeraet(1, f.id, f.firmware);
        ASSERT_TRUE(geraet.LeseGeraetedaten());
        EXPECT_EQ(geraet.Typzeile(), f.typzeile);
    }
    // An id with the top bit set prints as a signed 32-bit number: 0x93700000 is 2473590784, minus
    // 2^32 gives -1821376512.
    Grundgeraet(1, int32_t(0x93700000u));
    geraet.LeseGeraetedaten();
    EXPECT_EQ(geraet.P_LoggerID(), QStringLiteral("-1821376512"));
}

// KalibrierseiteFuer picks the calibration tab from the id alone: a 4-column tab for the first id,
// 6 columns for 0x33700000, titles with a " dO2" or " O2" suffix for two ids, and no tab for
// 0x12300000.
TEST_F(QDXGeraetTest, CalibrationTabByTypeGroup)
{
    const Kalibrierseite zellkorrektur = KalibrierseiteFuer(int32_t(0x94600000u));
    EXPECT_TRUE(zellkorrektur.sichtbar);
    EXPECT_EQ(zellkorrektur.titel, LadeText(971));
    EXPECT_EQ(zellkorrektur.spalten.value(2), LadeText(983));
    EXPECT_EQ(zellkorrektur.spalten.size(), 4);
    // This id gets a tab of the same kind with a different third column heading.
    EXPECT_EQ(KalibrierseiteFuer(0x34400000).spalten.value(2), LadeText(981));

    const Kalibrierseite ph = KalibrierseiteFuer(0x33700000);
    EXPECT_TRUE(ph.sichtbar);
    EXPECT_EQ(ph.spalten.size(), 6);
    EXPECT_EQ(ph.spalten.value(2), LadeText(974));

    EXPECT_EQ(KalibrierseiteFuer(0x35500000).titel, LadeText(971) + QStringLiteral(" dO2"));
    EXPECT_EQ(KalibrierseiteFuer(int32_t(0x95700000u)).titel, LadeText(971) + QStringLiteral(" O2"));
    EXPECT_FALSE(KalibrierseiteFuer(0x12300000).sichtbar);
}

// If the unit request gets no answer, the channel keeps the integer of the answer before it as its
// unit code, and it stays listed.
TEST_F(QDXGeraetTest, UnitNotOfferedKeepsWhatTheBlockHeld)
{
    Grundgeraet(2);
    bus->Setze(kBasis + 1, F_BereichMax, 0, 77, {14.0}); // r of the call before
    bus->antworten.erase({kBasis + 1, F_Einheit});       // answered with -38
    ASSERT_TRUE(geraet.Laden());
    // 77 comes from the range-maximum answer, because the unit request left the value unchanged.
    EXPECT_EQ(geraet.KanalEinheitCode[1], 77);
    EXPECT_EQ(geraet.Messwerte().size(), 2u) << "the channel is still listed";
}

// A plain value prints as number and unit; R_WertUngueltig still prints the number;
// R_ParameterUngueltig prints "Error" and the code.
TEST_F(QDXGeraetTest, LiveValueTexts)
{
    Grundgeraet(4);
    bus->Setze(kBasis + 1, F_Messwert, 0, 2, {100000002.0});
    bus->Setze(kBasis + 2, F_Messwert, R_WertUngueltig, 2, {6.5});
    bus->Setze(kBasis + 3, F_Messwert, R_ParameterUngueltig, 2, {6.5});
    ASSERT_TRUE(geraet.Laden());
    const auto& w = geraet.Messwerte();
    EXPECT_EQ(w[0].wert, FormatDezimal(7.0, 2) + QStringLiteral(" pH"));
    // 100000002.0 is passed through GetErrorMessageFL in the DLL language, not printed as a
    // number.
    EXPECT_EQ(w[1].wert, GetErrorMessageFL(100000002.0, Zustand().DLLSprache));
    EXPECT_EQ(w[2].wert, FormatDezimal(6.5, 2) + QStringLiteral(" pH")) << "-36 is shown as a number";
    EXPECT_EQ(w[3].wert, QStringLiteral("Error -40"));
}

// A lost answer on channel 2 of 3 ends the live read at once. The instrument is dropped
// (Basisadresse 0) and one box is shown. Channel 3 is never asked, and later polls return true
// without asking anything.
TEST_F(QDXGeraetTest, LostOnChannelTwoOfThreeStopsTheLiveRead)
{
    Grundgeraet(3);
    ASSERT_TRUE(geraet.Laden());
    // Clears the boxes left from loading, so the one expected below can only come from the lost
    // channel.
    d.dialoge.boxen.clear();
    bus->Setze(kBasis + 1, F_Messwert, R_KeineAntwort);
    bus->Setze(kBasis + 2, F_Messwert, 0, 2, {9.99});
    // Cleared so the check below sees only this read's requests.
    bus->anfragen.clear();
    EXPECT_FALSE(geraet.LeseMesswerte());
    EXPECT_EQ(geraet.Basisadresse, 0);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(703));
    EXPECT_EQ(std::count(bus->anfragen.begin(), bus->anfragen.end(), std::pair{kBasis + 2, int(F_Messwert)}), 0)
        << "channel 3 is not read";
    EXPECT_TRUE(geraet.LeseEchtzeit()) << "without instrument the poll returns at once";
}

// Each poll reads the clock, every second poll the record count, and every seventh poll the whole
// logger state; the poll counter then starts over.
TEST_F(QDXGeraetTest, PollReadsClockCountAndStateInItsRhythm)
{
    Grundgeraet(1);
    ZyklischerLogger(120, 4000, 1);
    ASSERT_TRUE(geraet.Laden());
    bus->anfragen.clear();
    struct Schritt {
        int uhr, anzahl, zustand;
    };
    // Polls 1..7: the clock every time, the count every second time, the
    // whole state at the seventh.
    const Schritt erwartet[] = {{1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 2, 0}, {5, 2, 0}, {6, 3, 0}, {7, 3, 1}};
    for (const Schritt& s : erwartet) {
        EXPECT_TRUE(geraet.LeseEchtzeit());
        EXPECT_EQ(Anfragen(F_UhrLesen), s.uhr);
        // The whole-state read also asks for the record count, so the expected count is anzahl
        // plus zustand.
        EXPECT_EQ(Anfragen(F_Datensaetze), s.anzahl + s.zustand) << "poll " << s.uhr;
        EXPECT_EQ(Anfragen(F_LoggerZustand), s.zustand) << "poll " << s.uhr;
    }
    // After the seventh poll the counter is back at 0, so the next poll starts the rhythm again.
    EXPECT_EQ(geraet.Abfragezaehler, 0);

    // A changed count reads the whole state at once.
    bus->Setze(kBasis, F_Datensaetze, 0, 121);
    // Poll 8 reads only the clock; poll 9 reads the count, finds 121 instead of 120 and reads the
    // whole state at once, which makes two state reads in total.
    geraet.LeseEchtzeit();
    geraet.LeseEchtzeit();
    EXPECT_EQ(Anfragen(F_LoggerZustand), 2);
    EXPECT_EQ(geraet.Logger().datensaetze, QStringLiteral("121 (max.4000)"));
}

// The scripted cyclic logger gives the record line, 4000 - 120 = 3880 free records, the active
// state and start and stop times. It also gives a mode line with the cycle in minutes.
TEST_F(QDXGeraetTest, CyclicSingleRecordingLogger)
{
    Grundgeraet(1);
    ZyklischerLogger(120, 4000, 1);
    ASSERT_TRUE(geraet.Laden());
    EXPECT_EQ(geraet.Logger().datensaetze, QStringLiteral("120 (max.4000)"));
    EXPECT_EQ(geraet.LoggerSpeicherFrei, 3880);
    EXPECT_EQ(geraet.Logger().zustand, LadeText(708));
    EXPECT_TRUE(geraet.IsAktiv);
    EXPECT_DOUBLE_EQ(geraet.Info_Stopp, 45000.5);
    // The start lies 119 cycles of 60 s before the last record: 45000.5 - 7140 / 86400 days.
    EXPECT_DOUBLE_EQ(geraet.Info_Start, 45000.5 - 119 * 60 / 86400.0);
    // The 60-second cycle is shown as " 1 min ".
    EXPECT_EQ(geraet.Logger().modus, LadeText(450) + QStringLiteral(" 1 min "));
    EXPECT_TRUE(geraet.LoggerHasData());

    // With a single record there are no cycles to subtract, so the start equals the stop.
    ZyklischerLogger(1, 4000, 7);
    geraet.LeseLoggerzustand();
    EXPECT_DOUBLE_EQ(geraet.Info_Start, geraet.Info_Stopp) << "one record: first = last";
}

// States 0 and 7 give the same state text, and the logger is not active.
TEST_F(QDXGeraetTest, HaltedStatesAndLoggerKinds)
{
    Grundgeraet(1);
    for (const int zustand : {0, 7}) {
        ZyklischerLogger(10, 4000, zustand);
        geraet.LeseLoggerzustand();
        EXPECT_EQ(geraet.Logger().zustand, LadeText(709)) << zustand;
        EXPECT_FALSE(geraet.IsAktiv);
    }

    // No logger function: -38 on parameter 50.
    bus->antworten.erase({kBasis, F_ParameterLesen});
    geraet.LeseLoggerzustand();
    EXPECT_EQ(geraet.Logger().zustand, LadeText(706));
    // Without the logger parameter the instrument is not a logger, and the recording tab is
    // hidden.
    EXPECT_FALSE(geraet.IsLogger);
    EXPECT_FALSE(geraet.Logger().aufzeichnungsregisterSichtbar);

    // Deactivated: nothing else is asked.
    bus->Setze(kBasis, F_ParameterLesen, 0, 0);
    bus->anfragen.clear();
    geraet.LeseLoggerzustand();
    EXPECT_EQ(geraet.Logger().zustand, LadeText(707));
    EXPECT_TRUE(geraet.LoggerDeaktiviert());
    // A parameter value of 0 stops the state read after its first request.
    EXPECT_EQ(bus->anfragen.size(), 1u);
}

// An error answer to the state request goes into the state line as "Error" and its code. The start
// shows "---", the read returns 0, and no box appears.
TEST_F(QDXGeraetTest, StateErrorsShowInTheStateLine)
{
    Grundgeraet(1);
    ZyklischerLogger(10, 4000, 1);
    bus->Setze(kBasis, F_LoggerZustand, R_ParameterUngueltig);
    EXPECT_EQ(geraet.LeseLoggerzustand(), 0);
    EXPECT_EQ(geraet.Logger().zustand, QStringLiteral("Error -40"));
    EXPECT_EQ(geraet.Logger().start, QStringLiteral("---"));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty()) << "the state read never shows a box";
}

// A busy answer yields one warning per command: Store's box carries the instrument title, Clear's
// carries the title plus a suffix text and the error text. A successful Stop emits gestoppt once.
TEST_F(QDXGeraetTest, CommandsReportFailures)
{
    Grundgeraet(1);
    ZyklischerLogger(10, 4000, 1);
    bus->Setze(kBasis, F_LoggerBefehl, R_LoggerBeschaeftigt);
    geraet.LoggerStore();
    geraet.LoggerClear();
    ASSERT_EQ(d.dialoge.boxen.size(), 2);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Warnung);
    EXPECT_EQ(d.dialoge.boxen[0].titel, geraet.Titel);
    EXPECT_EQ(d.dialoge.boxen[1].titel, geraet.Titel + QStringLiteral(": ") + LadeText(322));
    EXPECT_EQ(d.dialoge.boxen[1].text, FehlerText(R_LoggerBeschaeftigt));

    int gestoppt = 0;
    // Connected after the failing commands, so only the successful Stop can raise the count.
    QObject::connect(&geraet, &QDXGeraet::gestoppt, [&] { ++gestoppt; });
    bus->Setze(kBasis, F_LoggerBefehl, 0);
    geraet.LoggerStop();
    EXPECT_EQ(gestoppt, 1);
}

// Each display-range line takes the channel's name and unit from the data and its range from the
// instrument: -5.5 keeps one decimal, while 0, 14 and 105 print without decimals.
TEST_F(QDXGeraetTest, DisplayRangeLines)
{
    Grundgeraet(2);
    bus->Setze(kBasis + 1, F_BereichMin, 0, 0, {-5.5});
    bus->Setze(kBasis + 1, F_BereichMax, 0, 0, {105});
    ASSERT_TRUE(geraet.Laden());
    Messdaten daten;
    daten.Anlegen(2, 1);
    daten.DatenMessart = {QStringLiteral("1: pH"), QStringLiteral("2: T")};
    daten.DatenEinheit = {QStringLiteral("pH"), QStringLiteral("°C")};
    // The separator comes from the system locale, so the expected text is built with the same one.
    const QString dezimal = QLocale::system().decimalPoint();
    EXPECT_EQ(
        DatenAnzeigebereich(geraet, daten),
        QStringLiteral(" Display range 1: pH, 0 ... 14 pH\r\n Display range 2: T, -5%1 ... 105 °C").arg(dezimal + "5"));
}

// Without a clock answer the time shows a fixed text and no set button. If the instrument goes
// silent, kFehlabfragenBisVerloren - 1 misses in a row still return true without a box, and the
// next miss fails with one warning.
TEST_F(QDXGeraetTest, ClockWithoutRealTimeClockAndLostClock)
{
    Grundgeraet(1);
    ASSERT_TRUE(geraet.Laden());
    EXPECT_TRUE(geraet.LeseEchtzeit());
    EXPECT_EQ(geraet.Uhr().zeit, LadeText(705));
    EXPECT_FALSE(geraet.Uhr().setzenSichtbar);

    // Every request at the base address now goes unanswered.
    bus->schweigen[kBasis] = true;
    d.dialoge.boxen.clear();
    for (int i = 1; i < QDXGeraet::kFehlabfragenBisVerloren; ++i)
        EXPECT_TRUE(geraet.LeseEchtzeit()) << "a miss in a row: " << i;
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    EXPECT_FALSE(geraet.LeseEchtzeit());
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(703));
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Warnung);
}

// A clock outside 1 January 1980 to the end of 2099 shows a fixed text, never an error prefix. Any
// clock answer brings the set button back, even after a "no clock" reading.
TEST_F(QDXGeraetTest, AClockOutOfRangeSaysSoAndStaysSettable)
{
    // One second as a fraction of a day, for the cases one second before each bound.
    constexpr double kSekunde = 1.0 / Datum::kSekundenProTag;
    struct Fall {
        const char* name;
        double datum;
        bool imBereich;
    };
    const Fall faelle[] = {
        {"1979, after a battery change", 29000.5, false},
        {"the last second of 1979", kFruehestesDatum - kSekunde, false},
        {"1 January 1980", kFruehestesDatum, true},
        {"the last second of 2099", kSpaetestesDatum - kSekunde, true},
        {"1 January 2100", kSpaetestesDatum, false},
        {"day 0", 0, false},
    };
    Grundgeraet(1);
    ASSERT_TRUE(geraet.Laden());
    // An instrument that answered "no clock" once still gets its button back.
    EXPECT_TRUE(geraet.LeseEchtzeit());
    EXPECT_FALSE(geraet.Uhr().setzenSichtbar);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        bus->Setze(kBasis, F_UhrLesen, 0, 0, {f.datum});
        EXPECT_TRUE(geraet.LeseEchtzeit());
        // The fixed out-of-range text appears exactly for the cases outside the range.
        EXPECT_EQ(geraet.Uhr().zeit == LadeText(1750), !f.imBereich) << geraet.Uhr().zeit.toStdString();
        EXPECT_FALSE(geraet.Uhr().zeit.startsWith(Zustand().FehlerPraefix)) << geraet.Uhr().zeit.toStdString();
        EXPECT_TRUE(geraet.Uhr().setzenSichtbar);
    }
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
}

// The clock's range ends in 2099 and begins in 1980: the message says so
// with four-digit years, where "12/31/99" would read as 1999.
TEST(Plausibilitaetstexte, TheDateRangeHasFourDigitYears)
{
    Plausibilitaet p;
    // Ten days past the latest date fails the check and leaves the message in Text().
    EXPECT_FALSE(p.Datum(kSpaetestesDatum + 10));
    EXPECT_TRUE(p.Text().contains(QStringLiteral("2100"))) << p.Text().toStdString();
    EXPECT_TRUE(p.Text().contains(QStringLiteral("1980"))) << p.Text().toStdString();
    EXPECT_TRUE(p.Text().contains(QStringLiteral("2099"))) << p.Text().toStdString();
}

// UhrStellen sends the current time cut to whole seconds, as a single value in one request and
// without a box.
TEST_F(QDXGeraetTest, SettingTheClockSendsWholeSeconds)
{
    Grundgeraet(1);
    ASSERT_TRUE(geraet.Laden());
    bus->Setze(kBasis, F_UhrStellen, 0);
    // Well inside a second, so that a fraction sent along would show.
    while (QTime::currentTime().msec() < 100 || QTime::currentTime().msec() > 800)
        QThread::msleep(10);
    const QDateTime vorher = QDateTime::currentDateTime();
    // verlauf records each sent request with its values; cleared so the clock setting is its only
    // entry.
    bus->verlauf.clear();
    geraet.UhrStellen();
    ASSERT_EQ(bus->verlauf.size(), 1u);
    ASSERT_EQ(bus->verlauf[0].funktion, F_UhrStellen);
    ASSERT_EQ(bus->verlauf[0].werte.zahlen.size(), 1u);
    const QDateTime gesendet = Datum::ZuQDateTime(bus->verlauf[0].werte.zahlen[0]);
    EXPECT_EQ(gesendet.time().msec(), 0);
    // The first 19 ISO characters compare up to the second; with at least 100 ms already gone in
    // the second, a value rounded up would land in the next one.
    EXPECT_EQ(gesendet.toString(Qt::ISODate).left(19), vorher.toString(Qt::ISODate).left(19)) << "rounded down, not up";
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
}

// A channel that does not answer during loading fails the load and drops the instrument. The box
// reports the lost answer, and no logger request follows.
TEST_F(QDXGeraetTest, ALiveValueWithoutAnswerFailsTheLoad)
{
    Grundgeraet(2);
    ZyklischerLogger(10, 4000, 1);
    bus->Setze(kBasis + 1, F_Messwert, R_KeineAntwort);
    EXPECT_FALSE(geraet.Laden());
    EXPECT_EQ(geraet.Basisadresse, 0);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(703)) << "the lost answer, not a missing logger";
    EXPECT_EQ(Anfragen(F_ParameterLesen), 0) << "no logger state read from an instrument that is gone";
}

// Every instrument of the demo bus, through the simulator.
TEST(QDXGeraetDemo, EachLoggerKindOfTheDemoBus)
{
    // Program state, a dialog collector and the program texts are set up before the bus opens
    // through the demo simulator.
    test::FrischerZustand();
    test::DialogeImTest d;
    ProgrammtexteBilden();
    OeffneMitTransport(sim::SimTransport::Demo(), 8);
    struct Fall {
        int16_t adresse;
        bool logger, zyklisch, mehrfach, uhr;
        int zustandText;
    };
    // Each address of the demo holds one kind: cyclic single, cyclic multiple, non-cyclic, and no
    // logger at all, which has no clock button either.
    const Fall faelle[] = {
        {1, true, true, false, true, 709},
        {11, true, true, true, true, 709},
        {21, true, false, false, true, 709},
        {31, false, false, false, false, 706},
    };
    for (const Fall& f : faelle) {
        // A fresh instrument per case; setting Basisadresse before Laden chooses which one loads.
        QDXGeraet g;
        g.Basisadresse = f.adresse;
        ASSERT_TRUE(g.Laden()) << f.adresse;
        EXPECT_EQ(g.IsLogger, f.logger) << f.adresse;
        EXPECT_EQ(g.LoggerZyklisch, f.zyklisch) << f.adresse;
        EXPECT_EQ(g.LoggerMehrfach, f.mehrfach) << f.adresse;
        EXPECT_EQ(g.Logger().aufzeichnungsregisterSichtbar, f.mehrfach) << f.adresse;
        EXPECT_EQ(g.Logger().zustand, LadeText(f.zustandText)) << f.adresse;
        EXPECT_TRUE(g.LeseEchtzeit());
        EXPECT_EQ(g.Uhr().setzenSichtbar, f.uhr) << f.adresse;
        for (const auto& zeile : g.Messwerte())
            EXPECT_FALSE(zeile.wert.isEmpty()) << f.adresse;
    }
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    // Closes the bus opened above so later tests start without it.
    QLCloseCom();
}
