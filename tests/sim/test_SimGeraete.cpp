// The simulated instruments answer every function code the way the program
// expects of a real one; everything goes through SimTransport, so frames are
// encoded and decoded on the way.

#include "tests/sim/SimHilfe.h"

#include <climits>
#include <cmath>

using namespace kovra;
using namespace kovra::quorlink;
using namespace kovra::sim;
using namespace kovra::sim::test;

namespace {

// Marks "do not check r" in a Zeile or Schritt, so a row can never expect the value INT32_MIN
// itself; rows that list only up to rc leave this default in place and skip the r check.
constexpr int32_t kEgal = INT32_MIN;
// Marks "do not check b[0]" and is compared with exact equality, so a row can never expect -1e300
// itself; to check only b[0], a row writes kEgal in the r slot, as the range rows do.
constexpr double kEgalB = -1e300;

// One request and its expected answer. The fields up to b are what is sent, rc is always checked,
// and the two trailing fields are optional through aggregate initialisation. Seven initialisers
// check r, and eight check r and b[0].
struct Zeile {
    const char* was;
    int adresse;
    int16_t funktion;
    int32_t r;
    std::vector<double> b;
    int16_t rc;
    int32_t erwartetR = kEgal;
    double erwartetB0 = kEgalB;
};

// Sends each row through bus.Frage on the given line setting, 8 unless stated, and checks rc, then
// r and b[0] only where the row set them. EXPECT failures let the remaining rows run.
void Pruefe(Bus& bus, const std::vector<Zeile>& tabelle, uint8_t leitung = 8)
{
    for (const Zeile& z : tabelle) {
        // Labels any failure in this iteration with the row's text, because all rows share one
        // call site.
        SCOPED_TRACE(z.was);
        // All rows go to the same bus, so a row that writes a value changes what later rows read.
        // The alarm and calibration tables rely on this order.
        const Ergebnis e = bus.Frage(z.adresse, z.funktion, z.r, z.b, leitung);
        EXPECT_EQ(e.rc, z.rc);
        if (z.erwartetR != kEgal) {
            EXPECT_EQ(e.r, z.erwartetR);
        }
        if (z.erwartetB0 != kEgalB) {
            // ASSERT returns from Pruefe before b[0] is indexed on an empty answer, which also
            // skips every later row of the table.
            ASSERT_FALSE(e.b.empty());
            EXPECT_DOUBLE_EQ(e.b[0], z.erwartetB0);
        }
    }
}

} // namespace

// Identity and channel metadata rows. The firmware row checks both r and b[0], and the range rows
// put kEgal in the r slot so that only b[0] is compared.
TEST(SimGeraete, IdentificationAndChannelTable)
{
    // Each test builds its own bus from kPruefbus, so writes, clock changes and recordings never
    // carry over between tests.
    Bus bus(kPruefbus);
    // clang-format off
    Pruefe(bus, {
        {"ID", 1, F_ID, 0, {}, 0, 0x33700001},
        {"firmware and device code", 1, F_Firmware, 0, {}, 0, 209, 15.0},
        {"channel count", 1, F_Kanalzahl, 0, {}, 0, 2},
        {"channel count at a channel address", 22, F_Kanalzahl, 0, {}, 0, 3},
        {"kind of channel 2", 2, F_Messart, 0, {}, 0, MA_Temperatur},
        {"unit of channel 2", 2, F_Einheit, 0, {}, 0, U_GradC},
        {"decimals of channel 1", 1, F_Nachkommastellen, 0, {}, 0, 2},
        {"range min of channel 2", 2, F_BereichMin, 0, {}, 0, kEgal, -5.0},
        {"range max of channel 2", 2, F_BereichMax, 0, {}, 0, kEgal, 80.0},
        {"a foreign device answers too", 30, F_ID, 0, {}, 0, 0x12300005},
        {"ID with the top bit set", 5, F_ID, 0, {}, 0, 0x34400002},
    });
    // clang-format on
}

// Refusals. Device 20 offers no logger, clock or calibration. Device 1 keeps a single recording
// and no L-Ids. Address 3 gets no answer because a two-channel device at 1 holds addresses 1..2,
// and the next device sits at 5. The last row shows that a refused request returns the r it was
// sent.
TEST(SimGeraete, WhatIsNotOfferedOrNotThere)
{
    Bus bus(kPruefbus);
    // clang-format off
    Pruefe(bus, {
        {"no logger: parameter 50", 20, F_ParameterLesen, 0, {50}, R_NichtAngeboten},
        {"no logger: state", 20, F_LoggerZustand, 0, {}, R_NichtAngeboten},
        {"no clock: read", 20, F_UhrLesen, 0, {}, R_NichtAngeboten},
        {"no clock: set", 20, F_UhrStellen, 0, {45000}, R_NichtAngeboten},
        {"no calibration", 20, F_Kalibrierung, 0, {2}, R_NichtAngeboten},
        {"logger without L-Ids", 1, F_LIdAnzahl, 0, {}, R_NichtAngeboten},
        {"single recording: 237", 1, F_Aufzeichnungen, 0, {}, R_NichtAngeboten},
        {"single recording: 238", 1, F_AufzeichnungWaehlen, 0, {}, R_NichtAngeboten},
        {"single recording: 262", 1, F_AufzeichnungenFrei, 0, {}, R_NichtAngeboten},
        {"unknown function", 1, 99, 0, {}, R_NichtAngeboten},
        {"unknown parameter", 1, F_ParameterLesen, 0, {77}, R_NichtAngeboten},
        {"no alarm on this channel", 5, F_AlarmMin, 0, {}, R_NichtAngeboten},
        {"alarm without switch", 2, F_ParameterLesen, 0, {P_Alarm}, R_NichtAngeboten},
        {"alarm without delay", 2, F_AlarmVerzoegerung, 0, {}, R_NichtAngeboten},
        {"nobody at the address", 40, F_ID, 0, {}, R_KeineAntwort},
        {"between two devices", 3, F_ID, 0, {}, R_KeineAntwort},
        {"a refused request hands r back unchanged", 1, F_ParameterLesen, 1234, {77}, R_NichtAngeboten, 1234},
    });
    // clang-format on
}

// With line setting 10 every request is answered with R_Leitungseinstellung, even at address 99
// where no device exists. Enumeration at 10 is refused too.
TEST(SimGeraete, WrongLineSettingIsAnsweredWithMinus32)
{
    Bus bus(kPruefbus);
    // clang-format off
    Pruefe(bus, {
        {"device address", 1, F_Messwert, 0, {}, R_Leitungseinstellung},
        {"channel address", 11, F_ID, 0, {}, R_Leitungseinstellung},
        {"address nobody owns", 99, F_Messwert, 0, {}, R_Leitungseinstellung},
    }, 10);
    // Aufzaehlen fills this vector and returns the device count, or a negative code.
    std::vector<rahmen::Antwort> geraete;
    EXPECT_EQ(bus.t->Aufzaehlen(10, geraete), R_Leitungseinstellung);
    // A refused enumeration must leave the list empty and not partly filled.
    EXPECT_TRUE(geraete.empty());
    // Back on setting 8 the same bus answers normally, so the wrong setting left no state behind.
    EXPECT_EQ(bus.Frage(1, F_ID, 0, {}, 8).rc, 0);
}

// Enumeration returns one entry per device, not per channel address: 5 entries for devices at 1,
// 5, 10, 20 and 30, in ascending address order. Each entry carries the device ID in r and the
// enumeration function code.
TEST(SimGeraete, EnumerationListsEveryDeviceInAddressOrder)
{
    Bus bus(kPruefbus);
    std::vector<rahmen::Antwort> geraete;
    // ASSERT on the count so the loop below never indexes past the end of geraete.
    ASSERT_EQ(bus.t->Aufzaehlen(8, geraete), 5);
    const std::vector<std::pair<int, uint32_t>> erwartet = {
        {1, 0x33700001}, {5, 0x34400002}, {10, 0x35500003}, {20, 0x40100004}, {30, 0x12300005}};
    for (std::size_t i = 0; i < erwartet.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(geraete[i].adresse, erwartet[i].first);
        EXPECT_EQ(geraete[i].r, erwartet[i].second);
        EXPECT_EQ(geraete[i].funktion, rahmen::kFunktionAufzaehlen);
        EXPECT_EQ(geraete[i].rueckgabe, 0);
    }
}

// Live values return the channel's decimals in r and the value in b[0]. Address 2 gives 21.3,
// rounded to its 1 decimal. A sensor fault still gives rc 0 with an error value. An invalid value
// gives R_WertUngueltig but still sends r and b[0].
TEST(SimGeraete, LiveValues)
{
    Bus bus(kPruefbus);
    // clang-format off
    Pruefe(bus, {
        {"pH with its decimals", 1, F_Messwert, 0, {}, 0, 2, 7.0},
        {"rounded to the channel's decimals", 2, F_Messwert, 0, {}, 0, 1, 21.3},
        {"sensor error value", 21, F_Messwert, 0, {}, 0, 1, kFehlerwertBasis + double(SF_KeinSensor)},
        {"no valid value, value still sent", 22, F_Messwert, 0, {}, R_WertUngueltig, 1, 19.0},
    });
    // clang-format on
}

// Clock values are in days, so one second is 1/86400. Warte(90) at time lapse 1 adds 90 s. After
// SetzeZeitraffer(60), Warte(10) adds 600 s, for 690 s in all. After the clock is set, Warte(1)
// adds 60 s because the lapse stays 60.
TEST(SimGeraete, ClockRunsWithTheTimeLapseAndCanBeSet)
{
    Bus bus(kPruefbus);
    // The scenario clocks of devices 1 and 5 start at this moment.
    const double start = Tag(2024, 5, 1, 12);
    EXPECT_NEAR(bus.Frage(1, F_UhrLesen).b.at(0), start, 1e-9);
    bus.Warte(90);
    EXPECT_NEAR(bus.Frage(1, F_UhrLesen).b.at(0), start + 90 / 86400.0, 1e-9);
    // The time lapse belongs to the simulator, not to one device, so device 5's clock speeds up as
    // well.
    bus.t->Sim().SetzeZeitraffer(60);
    bus.Warte(10);
    EXPECT_NEAR(bus.Frage(1, F_UhrLesen).b.at(0), start + 690 / 86400.0, 1e-9);

    const double neu = Tag(2025, 1, 1, 8, 30);
    EXPECT_EQ(bus.Frage(1, F_UhrStellen, 0, {neu}).rc, 0);
    EXPECT_NEAR(bus.Frage(1, F_UhrLesen).b.at(0), neu, 1e-9);
    bus.Warte(1);
    EXPECT_NEAR(bus.Frage(1, F_UhrLesen).b.at(0), neu + 60 / 86400.0, 1e-9);
    // A negative time is refused with R_ParameterUngueltig.
    EXPECT_EQ(bus.Frage(1, F_UhrStellen, 0, {-3}).rc, R_ParameterUngueltig);
    // Each device has its own clock.
    EXPECT_NEAR(bus.Frage(5, F_UhrLesen).b.at(0), start + 750 / 86400.0, 1e-9);
}

// Drives device 1's logger through one ordered script. After each request the state and the record
// count are read back. In this script state 7 follows a stop or a halt with records, 1 means
// recording, and 0 follows clearing or deactivation.
TEST(SimGeraete, LoggerStateMachine)
{
    // A step waits first and then sends. Unlike a Zeile, the state and count are checked after
    // every step.
    struct Schritt {
        const char* was;
        double warte;
        int16_t funktion;
        int32_t r;
        std::vector<double> b;
        int16_t rc;
        int32_t zustand; // 229 afterwards
        int32_t anzahl;  // 228 afterwards
        int32_t erwartetR = kEgal;
    };
    // Worked example: interval 30 and a start write record 1 at once. A 95 s wait then adds
    // records at 30, 60 and 90 s, giving 4. Written intervals are clamped to 2..3600. In manual
    // mode each start stores one record, and waiting adds none.
    const std::vector<Schritt> schritte = {
        {"halted with records", 0, F_ZyklusLesen, 0, {}, 0, 7, 3, 30},
        {"mode change refused while records are kept",
         0,
         F_ParameterSchreiben,
         0,
         {P_LoggerZyklisch},
         R_LoggerBeschaeftigt,
         7,
         3},
        {"interval below the range is adjusted", 0, F_ZyklusSchreiben, 1, {}, R_WertAngepasst, 7, 3, 2},
        {"interval above the range is adjusted", 0, F_ZyklusSchreiben, 5000, {}, R_WertAngepasst, 7, 3, 3600},
        {"interval in range", 0, F_ZyklusSchreiben, 30, {}, 0, 7, 3, 30},
        {"start replaces the old recording, first record at once", 0, F_LoggerBefehl, LB_Start, {0}, 0, 1, 1},
        {"records every 30 s", 95, F_ZyklusLesen, 0, {}, 0, 1, 4, 30},
        {"no block while recording", 0, F_LoggerBlock, 4, {0}, R_LoggerBeschaeftigt, 1, 4},
        {"no interval change while recording", 0, F_ZyklusSchreiben, 60, {}, R_LoggerBeschaeftigt, 1, 4},
        {"no clearing while recording", 0, F_LoggerBefehl, LB_Loeschen, {0}, R_LoggerBeschaeftigt, 1, 4},
        {"second start refused", 0, F_LoggerBefehl, LB_Start, {0}, R_LoggerBeschaeftigt, 1, 4},
        {"stop", 0, F_LoggerBefehl, LB_Stopp, {0}, 0, 7, 4},
        {"nothing more after the stop", 300, F_ZyklusLesen, 0, {}, 0, 7, 4},
        {"clear", 0, F_LoggerBefehl, LB_Loeschen, {0}, 0, 0, 0},
        {"deactivate", 0, F_ParameterSchreiben, 0, {P_LoggerAn}, 0, 0, 0},
        {"deactivated: no start", 0, F_LoggerBefehl, LB_Start, {0}, R_LoggerBeschaeftigt, 0, 0},
        {"activate", 0, F_ParameterSchreiben, 1, {P_LoggerAn}, 0, 0, 0},
        {"manual mode on an empty memory", 0, F_ParameterSchreiben, 0, {P_LoggerZyklisch}, 0, 0, 0},
        {"manual: one record per start", 10, F_LoggerBefehl, LB_Start, {0}, 0, 7, 1},
        {"manual: and another", 10, F_LoggerBefehl, LB_Start, {0}, 0, 7, 2},
        {"manual: time passing adds nothing", 600, F_ZyklusLesen, 0, {}, 0, 7, 2},
        {"back to cyclic refused with manual records",
         0,
         F_ParameterSchreiben,
         1,
         {P_LoggerZyklisch},
         R_LoggerBeschaeftigt,
         7,
         2},
        {"unknown command", 0, F_LoggerBefehl, 5, {0}, R_ParameterUngueltig, 7, 2},
        {"deactivating loses the memory", 0, F_ParameterSchreiben, 0, {P_LoggerAn}, 0, 0, 0},
    };
    // The bus is created after the table, and its logger starts halted with 3 records.
    Bus bus(kPruefbus);
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(s.was);
        // The wait comes before the request, so the state and count read afterwards include
        // records made during the wait.
        bus.Warte(s.warte);
        // All steps go to device 1 on the default line setting.
        const Ergebnis e = bus.Frage(1, s.funktion, s.r, s.b);
        EXPECT_EQ(e.rc, s.rc);
        if (s.erwartetR != kEgal) {
            EXPECT_EQ(e.r, s.erwartetR);
        }
        // bus.R returns the r of the answer, here the logger state and then the record count.
        EXPECT_EQ(bus.R(1, F_LoggerZustand), s.zustand);
        EXPECT_EQ(bus.R(1, F_Datensaetze), s.anzahl);
    }
    // The last step's deactivation leaves P_LoggerAn at 0, and the earlier switch to manual mode
    // still reads 0.
    EXPECT_EQ(bus.R(1, F_ParameterLesen, 0, {P_LoggerAn}), 0);
    EXPECT_EQ(bus.R(1, F_ParameterLesen, 0, {P_LoggerZyklisch}), 0);
}

// Reads device 1's three stored records. The block for channel 1 holds an error value at index 2,
// and the block at address 2 gives channel 2's values.
TEST(SimGeraete, ListedCyclicRecordsAndTheirTimes)
{
    Bus bus(kPruefbus);
    const double letzte = Tag(2024, 5, 1, 11);
    // For F_LoggerBlock, r is the number of records asked for and b[0] the index of the first. The
    // answer's r is the number actually sent.
    const Ergebnis ph = bus.Frage(1, F_LoggerBlock, 3, {0});
    ASSERT_EQ(ph.rc, 0);
    EXPECT_EQ(ph.r, 3);
    EXPECT_EQ(ph.b, (std::vector<double>{7.01, 7.02, kFehlerwertBasis + 2}));
    EXPECT_EQ(bus.Frage(2, F_LoggerBlock, 3, {0}).b, (std::vector<double>{20.5, 20.6, 20.7}));
    EXPECT_NEAR(bus.Frage(1, F_LetzterDatensatz).b.at(0), letzte, 1e-9);
    // With r = 3 the info answer is the record count, the time of the last record and the interval
    // in seconds.
    const Ergebnis info = bus.Frage(1, F_AufzeichnungInfo, 3);
    ASSERT_EQ(info.b.size(), 3u);
    EXPECT_EQ(info.b[0], 3);
    EXPECT_NEAR(info.b[1], letzte, 1e-9);
    EXPECT_EQ(info.b[2], 60);
    // Record-wise: index, time, the values.
    const Ergebnis satz = bus.Frage(1, F_Datensatz, 4, {0});
    ASSERT_EQ(satz.b.size(), 4u);
    EXPECT_EQ(satz.b[0], 0);
    // Record 0 of 3 at a 60 s interval lies 2 × 60 = 120 s before the last record.
    EXPECT_NEAR(satz.b[1], letzte - 120 / 86400.0, 1e-9);
    EXPECT_EQ(satz.b[2], 7.01);
    EXPECT_EQ(satz.b[3], 20.5);

    // clang-format off
    Pruefe(bus, {
        {"first record beyond the end", 1, F_LoggerBlock, 1, {3}, R_ParameterUngueltig},
        {"more than 120 at once", 1, F_LoggerBlock, 121, {0}, R_ParameterUngueltig},
        {"zero records", 1, F_LoggerBlock, 0, {0}, R_ParameterUngueltig},
        {"not a whole record number", 1, F_LoggerBlock, 1, {0.5}, R_ParameterUngueltig},
        {"no first record at all", 1, F_LoggerBlock, 1, {}, R_ParameterUngueltig},
        {"a block past the end is cut", 1, F_LoggerBlock, 120, {1}, 0, 2, 7.02},
        {"record beyond the end", 1, F_Datensatz, 4, {3}, R_ParameterUngueltig},
    });
    // clang-format on
}

// 241 records at 10 s ending at 10:00 start at 10:00 − 2400 s = 09:20, the ramp's start, where the
// ramp value is 0. A slope of 360 is 1 per 10 s at 360 per hour, so record k holds value k.
TEST(SimGeraete, GeneratedCyclicRecordsInBlocksOf120)
{
    // A ramp of 1 per 10 s makes every value its record number.
    Bus bus(R"({"devices": [{"address": 7, "id": "0x33700009", "clock": "now",
      "channels": [{"kind": 1, "unit": 1, "decimals": 0, "min": 0, "max": 1000}],
      "logger": {"capacity": 1000, "recordings": [{"count": 241, "interval": 10, "end": "2024-05-01T10:00:00",
        "generators": [{"type": "ramp", "value": 0, "slope": 360, "from": "2024-05-01T09:20:00"}]}]}}]})");
    // Each case gives the first index, the count asked for, and the r expected back. {240, 120} is
    // cut to 1 because only record 240 remains. {17, 3} reads values 17, 18 and 19.
    const struct {
        int erster, anzahl, r;
    } bloecke[] = {{0, 120, 120}, {120, 120, 120}, {240, 1, 1}, {240, 120, 1}, {17, 3, 3}};
    for (const auto& b : bloecke) {
        SCOPED_TRACE(b.erster);
        const Ergebnis e = bus.Frage(7, F_LoggerBlock, b.anzahl, {double(b.erster)});
        ASSERT_EQ(e.rc, 0);
        EXPECT_EQ(e.r, b.r);
        // ASSERT on the size so the value loop never reads past a cut block.
        ASSERT_EQ(e.b.size(), std::size_t(b.r));
        for (int i = 0; i < b.r; ++i)
            EXPECT_EQ(e.b[std::size_t(i)], b.erster + i);
    }
    const double letzte = Tag(2024, 5, 1, 10);
    // Record k lies (240 − k) × 10 s before the last record. For k = 0 that is 2400 s, so 09:20.
    // An r of 3 asks for the index, the time and the one value.
    for (const int k : {0, 1, 119, 240}) {
        const Ergebnis s = bus.Frage(7, F_Datensatz, 3, {double(k)});
        EXPECT_NEAR(s.b.at(1), letzte - (240 - k) * 10 / 86400.0, 1e-9) << k;
    }
    EXPECT_EQ(bus.R(7, F_Datensaetze), 241);
    // Free memory is the capacity minus the records held: 1000 − 241 = 759.
    EXPECT_EQ(bus.R(7, F_SpeicherFrei), 759);
}

// At lapse 60 and a 60 s interval, the start writes a record at once, and Warte(10) covers 600 s,
// adding 10 more for 11. The values are the constant live values, with channel 2 already rounded
// to 21.3.
TEST(SimGeraete, RecordsAppearWhileRecordingAndStopWhenFull)
{
    Bus bus(kPruefbus);
    bus.t->Sim().SetzeZeitraffer(60);
    const double start = Tag(2024, 5, 1, 12);
    ASSERT_EQ(bus.Frage(1, F_ZyklusSchreiben, 60).rc, 0);
    ASSERT_EQ(bus.Befehl(1, LB_Start), 0);
    bus.Warte(10); // 600 simulated seconds
    EXPECT_EQ(bus.R(1, F_Datensaetze), 11);
    EXPECT_NEAR(bus.Frage(1, F_LetzterDatensatz).b.at(0), start + 600 / 86400.0, 1e-9);
    ASSERT_EQ(bus.Befehl(1, LB_Stopp), 0);
    const Ergebnis block = bus.Frage(1, F_LoggerBlock, 11, {0});
    EXPECT_EQ(block.b, std::vector<double>(11, 7.0));
    EXPECT_EQ(bus.Frage(2, F_LoggerBlock, 11, {0}).b, std::vector<double>(11, 21.3));

    // Capacity 300: the logger stops by itself when the memory is full.
    ASSERT_EQ(bus.Befehl(1, LB_Start), 0);
    bus.Warte(1000);
    EXPECT_EQ(bus.R(1, F_LoggerZustand), 7);
    EXPECT_EQ(bus.R(1, F_Datensaetze), 300);
    EXPECT_EQ(bus.R(1, F_SpeicherFrei), 0);
}

// Device 10 is a manual logger with L-Ids. A 5-item record is the index, the time, two channel
// values and the record's L-Id number.
TEST(SimGeraete, ManualRecordsWithLIds)
{
    Bus bus(kPruefbus);
    const double t0 = Tag(2024, 4, 30, 9);
    const double t1 = Tag(2024, 4, 30, 9, 20);
    const struct {
        int index;
        std::vector<double> erwartet; // b(0) index, b(1) time, values, L-Id
    } saetze[] = {
        {0, {0, t0, 8.1, 15.0, 2}},
        {1, {1, t1, kFehlerwertBasis + 2, 15.5, 3}},
    };
    for (const auto& s : saetze) {
        SCOPED_TRACE(s.index);
        const Ergebnis e = bus.Frage(10, F_Datensatz, 5, {double(s.index)});
        ASSERT_EQ(e.rc, 0);
        EXPECT_EQ(e.r, 5);
        ASSERT_EQ(e.b.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(e.b[i], s.erwartet[i], 1e-9) << i;
    }
    // The poll's time-only request.
    const Ergebnis zeit = bus.Frage(10, F_Datensatz, 2, {1});
    EXPECT_EQ(zeit.r, 2);
    EXPECT_NEAR(zeit.b.at(1), t1, 1e-9);
    // Only indices 0 and 1 exist, so index 2 is refused.
    EXPECT_EQ(bus.Frage(10, F_Datensatz, 5, {2}).rc, R_ParameterUngueltig);
    EXPECT_EQ(bus.R(10, F_LoggerZustand), 7);

    // Stored records: the clock's time, the live values, the L-Ids in turn.
    bus.Warte(120);
    ASSERT_EQ(bus.Befehl(10, LB_Start), 0);
    bus.Warte(60);
    ASSERT_EQ(bus.Befehl(10, LB_Start), 0);
    EXPECT_EQ(bus.R(10, F_Datensaetze), 4);
    // Device 10's clock starts at this moment, the same start as the bus.
    const double jetzt = Tag(2024, 5, 1, 12);
    const Ergebnis neu1 = bus.Frage(10, F_Datensatz, 5, {2});
    const Ergebnis neu2 = bus.Frage(10, F_Datensatz, 5, {3});
    EXPECT_NEAR(neu1.b.at(1), jetzt + 120 / 86400.0, 1e-9);
    EXPECT_NEAR(neu2.b.at(1), jetzt + 180 / 86400.0, 1e-9);
    EXPECT_EQ(neu1.b.at(2), 8.25);
    EXPECT_EQ(neu1.b.at(3), 16.5);
    EXPECT_EQ(neu1.b.at(4), 1);
    EXPECT_EQ(neu2.b.at(4), 2);
    // Capacity 4 reached.
    EXPECT_EQ(bus.Befehl(10, LB_Start), R_LoggerBeschaeftigt);
    EXPECT_EQ(bus.R(10, F_SpeicherFrei), 0);
    // Clearing empties the memory and returns the logger to state 0.
    ASSERT_EQ(bus.Befehl(10, LB_Loeschen), 0);
    EXPECT_EQ(bus.R(10, F_Datensaetze), 0);
    EXPECT_EQ(bus.R(10, F_LoggerZustand), 0);
}

// Three L-Id texts of fixed length 8 are returned as bytes, each padded with NUL bytes. r is the
// byte count asked for: 24 gives all three, 10 stops inside the second text, and 0 is refused.
TEST(SimGeraete, LIdTexts)
{
    Bus bus(kPruefbus);
    EXPECT_EQ(bus.R(10, F_LIdAnzahl), 3);
    EXPECT_EQ(bus.R(10, F_LIdLaenge), 8);
    const Ergebnis alle = bus.Frage(10, F_LIdTexte, 24);
    ASSERT_EQ(alle.rc, 0);
    EXPECT_EQ(alle.r, 24);
    EXPECT_EQ(alle.bytes, QByteArray("Inlet\0\0\0Tank 1\0\0Outlet\0\0", 24));
    EXPECT_EQ(bus.Frage(10, F_LIdTexte, 10).bytes, QByteArray("Inlet\0\0\0Ta", 10));
    EXPECT_EQ(bus.Frage(10, F_LIdTexte, 0).rc, R_ParameterUngueltig);
}

// Device 5 keeps several recordings, with channel addresses 5 and 6. While halted, F_Datensaetze
// reads 0 because counts are given per recording. Free memory is 1000 − (10 + 250 + 5) = 735.
TEST(SimGeraete, RecordingSelection)
{
    Bus bus(kPruefbus);
    EXPECT_EQ(bus.R(5, F_Aufzeichnungen), 3);
    EXPECT_EQ(bus.R(5, F_AufzeichnungenFrei), 5);
    EXPECT_EQ(bus.R(5, F_Datensaetze), 0) << "halted: the records are told per recording";
    EXPECT_EQ(bus.R(5, F_LoggerZustand), 7);
    EXPECT_EQ(bus.R(5, F_SpeicherFrei), 1000 - 265);

    const struct {
        int nr;
        double anzahl, letzte, intervall;
        std::vector<double> kanal1, kanal2;
        double ersterWert;
    } aufzeichnungen[] = {
        {0, 10, Tag(2024, 4, 28, 10), 60, {1, U_uScm, MA_Leitfaehigkeit}, {1, U_GradC, MA_Temperatur}, 1413.0},
        // Ramp from 1.0 at 04-28 00:00, 0.012 per hour; first record 04-28 13:15.
        {1, 250, Tag(2024, 4, 29, 10), 300, {3, U_mScm, MA_Leitfaehigkeit}, {1, U_GradC, MA_Temperatur}, 1.159},
        {2, 5, Tag(2024, 4, 30, 10), 10, {1, U_uScm, MA_Leitfaehigkeit}, {1, U_GradC, MA_Temperatur}, 1413.0},
    };
    for (const auto& a : aufzeichnungen) {
        SCOPED_TRACE(a.nr);
        // Selecting a recording echoes its number in r. The info, channel data and block requests
        // that follow all refer to the selection.
        EXPECT_EQ(bus.R(5, F_AufzeichnungWaehlen, a.nr), a.nr);
        const Ergebnis info = bus.Frage(5, F_AufzeichnungInfo, 3);
        ASSERT_EQ(info.b.size(), 3u);
        EXPECT_EQ(info.b[0], a.anzahl);
        EXPECT_NEAR(info.b[1], a.letzte, 1e-9);
        EXPECT_EQ(info.b[2], a.intervall);
        // Channel data with r = 3 is read per channel address, 5 and then 6, and can differ per
        // recording, as with the unit of recording 1.
        EXPECT_EQ(bus.Frage(5, F_Kanaldaten, 3).b, a.kanal1);
        EXPECT_EQ(bus.Frage(6, F_Kanaldaten, 3).b, a.kanal2);
        EXPECT_DOUBLE_EQ(bus.Frage(5, F_LoggerBlock, 1, {0}).b.at(0), a.ersterWert);
    }
    // Only 0..2 exist, so 3 is refused, and so is any negative number other than −1.
    EXPECT_EQ(bus.Frage(5, F_AufzeichnungWaehlen, 3).rc, R_ParameterUngueltig);
    EXPECT_EQ(bus.Frage(5, F_AufzeichnungWaehlen, -2).rc, R_ParameterUngueltig);

    // Clearing with a recording selected removes that one only.
    ASSERT_EQ(bus.R(5, F_AufzeichnungWaehlen, 1), 1);
    // With recording 1 selected, clearing removes it alone. The former recording 2, with 5
    // records, moves up to number 1.
    ASSERT_EQ(bus.Befehl(5, LB_Loeschen), 0);
    EXPECT_EQ(bus.R(5, F_Aufzeichnungen), 2);
    ASSERT_EQ(bus.R(5, F_AufzeichnungWaehlen, 1), 1);
    EXPECT_EQ(bus.Frage(5, F_AufzeichnungInfo, 3).b.at(0), 5);

    // A new recording is added; 228 counts it while it runs.
    EXPECT_EQ(bus.R(5, F_AufzeichnungWaehlen, -1), -1);
    ASSERT_EQ(bus.Befehl(5, LB_Start), 0);
    EXPECT_EQ(bus.R(5, F_Aufzeichnungen), 3);
    // 125 s at lapse 1 give records at 12:00, 12:01 and 12:02, so 3 records with the last at
    // 12:02.
    bus.Warte(125);
    EXPECT_EQ(bus.R(5, F_Datensaetze), 3);
    EXPECT_NEAR(bus.Frage(5, F_LetzterDatensatz).b.at(0), Tag(2024, 5, 1, 12, 2), 1e-9);
    ASSERT_EQ(bus.Befehl(5, LB_Stopp), 0);
    // Once halted, the count reads 0 again, and info without a selection reports the latest
    // recording.
    EXPECT_EQ(bus.R(5, F_Datensaetze), 0);
    EXPECT_EQ(bus.Frage(5, F_AufzeichnungInfo, 3).b.at(0), 3) << "no selection: the latest";

    // Without a selection everything goes.
    ASSERT_EQ(bus.Befehl(5, LB_Loeschen), 0);
    EXPECT_EQ(bus.R(5, F_Aufzeichnungen), 0);
    EXPECT_EQ(bus.R(5, F_LoggerZustand), 0);
    EXPECT_EQ(bus.Frage(5, F_AufzeichnungInfo, 3).rc, R_ParameterUngueltig);
    // Writing manual mode is refused on this multi-recording logger.
    EXPECT_EQ(bus.Parameter(5, P_LoggerZyklisch, 0), R_ParameterUngueltig)
        << "multi-recording loggers record cyclically";
}

// Each sent interval comes back as one of 10, 60 or 300, in r and in later ZyklusLesen reads. Only
// an exact member keeps rc 0. 35 lies 25 from both 10 and 60 and gets 60.
TEST(SimGeraete, IntervalsFromAFixedChoice)
{
    const struct {
        int32_t gesendet, erhalten;
        int16_t rc;
    } faelle[] = {{7, 10, R_WertAngepasst},   {35, 60, R_WertAngepasst},   {60, 60, 0},
                  {100, 60, R_WertAngepasst}, {200, 300, R_WertAngepasst}, {99999, 300, R_WertAngepasst}};
    Bus bus(kPruefbus);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.gesendet);
        const Ergebnis e = bus.Frage(5, F_ZyklusSchreiben, f.gesendet);
        EXPECT_EQ(e.rc, f.rc);
        EXPECT_EQ(e.r, f.erhalten);
        EXPECT_EQ(bus.R(5, F_ZyklusLesen), f.erhalten);
    }
}

// Rows depend on order: written limits are read back later. On device 1, limits are clamped to
// 2..12 and rounded to the channel's 2 decimals, and the delay is clamped to at most 60. The horn
// takes only 0 or 1. At address 2 the lower limit can be read but not written, the upper limit is
// clamped to the range maximum 80, and there is no delay or switch.
TEST(SimGeraete, AlarmSettings)
{
    Bus bus(kPruefbus);
    // clang-format off
    Pruefe(bus, {
        {"lower limit", 1, F_AlarmMin, 0, {}, 0, kEgal, 6.5},
        {"upper limit", 1, F_AlarmMax, 0, {}, 0, kEgal, 8.5},
        {"delay", 1, F_AlarmVerzoegerung, 0, {}, 0, 5},
        {"switch", 1, F_ParameterLesen, 0, {P_Alarm}, 0, 1},
        {"horn", 1, F_ParameterLesen, 0, {P_Hupe}, 0, 0},
        {"lower limit below what is allowed", 1, F_AlarmMinSchreiben, 0, {1.0}, R_WertAngepasst, kEgal, 2.0},
        {"upper limit above what is allowed", 1, F_AlarmMaxSchreiben, 0, {13.5}, R_WertAngepasst, kEgal, 12.0},
        {"upper limit in range", 1, F_AlarmMaxSchreiben, 0, {9.25}, 0, kEgal, 9.25},
        {"kept at the channel's resolution", 1, F_AlarmMinSchreiben, 0, {6.123}, R_WertAngepasst, kEgal, 6.12},
        {"stored upper", 1, F_AlarmMax, 0, {}, 0, kEgal, 9.25},
        {"stored lower", 1, F_AlarmMin, 0, {}, 0, kEgal, 6.12},
        {"delay too long", 1, F_AlarmVerzoegerungSchreiben, 75, {}, R_WertAngepasst, 60},
        {"delay in range", 1, F_AlarmVerzoegerungSchreiben, 10, {}, 0, 10},
        {"switch off", 1, F_ParameterSchreiben, 0, {P_Alarm}, 0},
        {"switch reads off", 1, F_ParameterLesen, 0, {P_Alarm}, 0, 0},
        {"horn takes 0 or 1 only", 1, F_ParameterSchreiben, 2, {P_Hupe}, R_ParameterUngueltig},
        {"horn on", 1, F_ParameterSchreiben, 1, {P_Hupe}, 0},
        {"horn reads on", 1, F_ParameterLesen, 0, {P_Hupe}, 0, 1},
        {"refused lower limit still reads", 2, F_AlarmMin, 0, {}, 0, kEgal, 0.0},
        {"refused lower limit", 2, F_AlarmMinSchreiben, 0, {0.0}, R_ParameterUngueltig},
        {"upper limit clamped to the channel range", 2, F_AlarmMaxSchreiben, 0, {99}, R_WertAngepasst, kEgal, 80.0},
        {"no delay to write", 2, F_AlarmVerzoegerungSchreiben, 3, {}, R_NichtAngeboten},
        {"no switch to write", 2, F_ParameterSchreiben, 1, {P_Alarm}, R_NichtAngeboten},
    });
    // clang-format on
}

// b[0] is the item and r the value to write. Item 256 selects page r: 0 for the interval page, 2
// for the history page, and 1 is refused. On the interval page, item 2 reads the interval and item
// 258 writes it, clamped to 366. On the history page, item 1 is the record count and item 2 a
// further value. Record n occupies items 3 + 8(n − 1) to 10 + 8(n − 1), so with 2 records item 19
// is refused.
TEST(SimGeraete, CalibrationItems)
{
    Bus bus(kPruefbus);
    // clang-format off
    Pruefe(bus, {
        {"select the interval", 1, F_Kalibrierung, 0, {256}, 0},
        {"interval", 1, F_Kalibrierung, 0, {2}, 0, 7},
        {"interval too long is adjusted", 1, F_Kalibrierung, 400, {258}, R_WertAngepasst, 366},
        {"adjusted interval kept", 1, F_Kalibrierung, 0, {2}, 0, 366},
        {"interval written", 1, F_Kalibrierung, 30, {258}, 0, 30},
        {"no history item on the interval page", 1, F_Kalibrierung, 0, {1}, R_ParameterUngueltig},
        {"select the history", 1, F_Kalibrierung, 2, {256}, 0},
        {"record count", 1, F_Kalibrierung, 0, {1}, 0, 2},
        {"further value", 1, F_Kalibrierung, 0, {2}, 0, 16},
        {"record 1, b+1: seconds since midnight", 1, F_Kalibrierung, 0, {3}, 0, 8 * 3600 + 15 * 60 + 30},
        {"record 1, b+2: the date", 1, F_Kalibrierung, 0, {4}, 0, 20240402},
        {"record 1, b+3", 1, F_Kalibrierung, 0, {5}, 0, 251},
        {"record 1, b+4", 1, F_Kalibrierung, 0, {6}, 0, 2},
        {"record 1, asymmetry raw", 1, F_Kalibrierung, 0, {7}, 0, 65436},
        {"record 1, acid slope raw", 1, F_Kalibrierung, 0, {8}, 0, 59200},
        {"record 1, alkaline slope raw", 1, F_Kalibrierung, 0, {9}, 0, 58900},
        {"record 1, rating", 1, F_Kalibrierung, 0, {10}, 0, 97},
        {"record 2, b+1", 1, F_Kalibrierung, 0, {11}, 0, 17 * 3600 + 5},
        {"record 2, b+2", 1, F_Kalibrierung, 0, {12}, 0, 20240420},
        {"record 2, asymmetry raw", 1, F_Kalibrierung, 0, {15}, 0, 16000},
        {"record 2, rating", 1, F_Kalibrierung, 0, {18}, 0, 7},
        {"no record 3", 1, F_Kalibrierung, 0, {19}, R_ParameterUngueltig},
        {"unknown page", 1, F_Kalibrierung, 1, {256}, R_ParameterUngueltig},
        {"no item", 1, F_Kalibrierung, 0, {}, R_ParameterUngueltig},
    });
    // clang-format on
}
