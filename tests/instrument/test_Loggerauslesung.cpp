/*
 * Exercises the logger read-out, Loggerauslesung::LeseLoggerspeicher, on three kinds of bus and
 * checks what it leaves in Messdaten and in the recorded dialogs. The Auslesung fixture scripts
 * one instrument field by field and answers every logger-block request from a callback. The
 * callback's counters and switches let a case count blocks, fail blocks from a given one on, or
 * shorten every answer. The AuslesungSim and AuslesungDemo fixtures open a simulated transport
 * built from JSON or the demo set, and each case loads the instrument (Laden, or Geoeffnet) before
 * a read-out. A few free tests cover Messdaten directly: L-Id texts, allocation and shortening,
 * and decimal formats.
 */
#include "common/Fehlertext.h"
#include "instrument/Loggerauslesung.h"
#include "state/Programmzustand.h"

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Hilfsfunktionen.h"
#include "data/BmdDatei.h"
#include "instrument/QDXGeraet.h"
#include "print/Druckbericht.h"
#include "sim/SimTransport.h"
#include "sim/Szenario.h"
#include "support/SkriptGeraet.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <algorithm>
#include <cmath>

using namespace kovra;
using namespace kovra::quorlink;
using test::SkriptTransport;

namespace {

// Base address of the scripted instrument. Zero-based channel c answers at kBasis + c, so a block
// request's address minus kBasis plus one is the channel number stored in the values.
constexpr int kBasis = 1;
// Time of the first record as a day count. Record spacing is added as seconds divided by 86400, so
// 60 s is 60 / 86400 = 0.000694 days.
constexpr double kStart = 45000.0;

// The instrument at `adresse` opened and polled twice (the second poll
// reads the record count), as a window does before a read-out.
bool Geoeffnet(QDXGeraet& geraet, int16_t adresse)
{
    geraet.Basisadresse = adresse;
    // A failed load returns before either poll, so callers can assert or skip the run.
    if (!geraet.Laden())
        return false;
    geraet.LeseEchtzeit();
    geraet.LeseEchtzeit();
    return true;
}

// A scripted instrument with a cyclic single-recording logger of N records
// on `kanaele` channels; record R of channel c holds c * 1000 + R.
class Auslesung : public test::SkriptGeraetTest {
protected:
    // The base class is built on kBasis and supplies the bus, geraet and d used below.
    Auslesung() : SkriptGeraetTest(kBasis) {}

    // Reconfigures the scripted instrument and reloads it, so one fixture can hold several loggers
    // in turn. The block counter and the failure switches below are not reset here.
    void ZyklischerLogger(int kanaele, int32_t n)
    {
        bus->Setze(kBasis, F_Kanalzahl, 0, kanaele);
        bus->Setze(kBasis, F_Firmware, 0, 0, {15});
        for (int c = 0; c < kanaele; ++c) {
            bus->Setze(kBasis + c, F_Nachkommastellen, 0, 1);
            bus->Setze(kBasis + c, F_Einheit, 0, U_GradC);
            bus->Setze(kBasis + c, F_Messart, 0, MA_Temperatur);
        }
        bus->Setze(kBasis, F_ParameterLesen, 0, 1);
        bus->Setze(kBasis, F_Speichergroesse, 0, 100000);
        bus->Setze(kBasis, F_ZyklusLesen, 0, 60);
        bus->Setze(kBasis, F_LoggerZustand, 0, 7);
        bus->Setze(kBasis, F_Datensaetze, 0, n);
        // The last record sits (n - 1) cycles of 60 s after kStart: for n = 120 that is 119 * 60 /
        // 86400 = 0.0826 days later. The clock below reads one day after the first record.
        bus->Setze(kBasis, F_LetzterDatensatz, 0, 0, {kStart + (n - 1) * 60 / 86400.0});
        bus->Setze(kBasis, F_UhrLesen, 0, 0, {kStart + 1});
        // Only block requests are computed. Returning nullopt leaves every other function to the
        // values set above.
        bus->rechnen = [this, n](const rahmen::Anfrage& a) -> std::optional<SkriptTransport::Antwort> {
            if (a.funktion != F_LoggerBlock)
                return std::nullopt;
            ++bloecke;
            // bloecke counts requests across read-outs, retries included, so once the threshold is
            // reached every later request fails too.
            if (fehlerAbBlock > 0 && bloecke >= fehlerAbBlock)
                return SkriptTransport::Antwort{R_KeineAntwort, 0, {}};
            // The request carries the zero-based first record as its first number and the record
            // count in r. With falscheAnzahl, the answer names one record fewer than asked.
            const int erster = int(a.werte.zahlen.at(0));
            const int anzahl = falscheAnzahl ? int(a.r) - 1 : int(a.r);
            std::vector<double> b;
            // Values stop at record n. The last block for n = 241 (first record 240) holds one
            // value, 2241 on channel 2: channel * 1000 + one-based record number.
            for (int i = 0; i < anzahl && erster + i < n; ++i)
                b.push_back((a.adresse - kBasis + 1) * 1000 + erster + i + 1);
            return SkriptTransport::Antwort{0, anzahl, b};
        };
        // Reloading makes the instrument take in the settings above before a read-out.
        ASSERT_TRUE(geraet.Laden());
    }

    // Counts requests logged as (address, block function) pairs. Cases clear bus->anfragen first,
    // so only one read-out is counted.
    int Blockanfragen(int adresse) const
    {
        return int(std::count(bus->anfragen.begin(), bus->anfragen.end(), std::pair{adresse, int(F_LoggerBlock)}));
    }

    // Filled by each read-out. auslesung below is bound to it and to geraet, so it must stay
    // declared after daten.
    Messdaten daten;
    Loggerauslesung auslesung{geraet, daten};
    // Block requests seen since the fixture was built. A case that sets a new failure threshold
    // resets it.
    int bloecke = 0;
    // One-based block from which every request gets R_KeineAntwort; 0 turns failing off.
    int fehlerAbBlock = 0;
    // When set, each block answer names one record fewer than requested.
    bool falscheAnzahl = false;
};

} // namespace

// Blocks carry 120 records per channel: 120 records take one block, 240 take two and 241 take
// three, counted at each channel's address.
TEST_F(Auslesung, BlocksOf120)
{
    struct Fall {
        int32_t n;
        int bloecke;
    };
    for (const Fall f : {Fall{120, 1}, Fall{240, 2}, Fall{241, 3}}) {
        ZyklischerLogger(2, f.n);
        // Cleared after the setup, so only this read-out's requests are counted.
        bus->anfragen.clear();
        // -1 asks for the latest recording; the sim cases show the call writes the chosen number
        // back.
        int16_t nr = -1;
        ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen) << f.n;
        EXPECT_EQ(Blockanfragen(kBasis), f.bloecke) << f.n;
        EXPECT_EQ(Blockanfragen(kBasis + 1), f.bloecke) << f.n;
        ASSERT_EQ(daten.Datensaetze(), f.n);
        EXPECT_EQ(daten.DatenKanalzahl(), 2);
        // Channel 1, record 1 holds 1 * 1000 + 1; channel 2's last record holds 2000 + n.
        EXPECT_EQ(daten.Daten_Y(1, 1), 1001);
        EXPECT_EQ(daten.Daten_Y(2, f.n), 2000 + f.n);
        EXPECT_DOUBLE_EQ(daten.Daten_T(1), kStart);
        EXPECT_NEAR(daten.Daten_T(f.n), kStart + (f.n - 1) * 60 / 86400.0, 1e-9);
        EXPECT_EQ(daten.DatenMessart[0], QStringLiteral("1: ") + GetMeasurement(MA_Temperatur + Zustand().DLLSprache));
        // One decimal is configured, but the format is worked out from the values, which are
        // whole, so no decimals are shown.
        EXPECT_EQ(daten.DezimalFormat[0], QStringLiteral("0"));
    }
}

// Three channels of 600 records make 5 blocks of 3 channel steps, 15 steps in all. After the
// second step, progress is 2 * 100 / 15 = 13, and the last value reported is 100.
TEST_F(Auslesung, ProgressCountsChannelStepsOfAllBlocks)
{
    ZyklischerLogger(3, 5 * 120);
    d.dialoge.fortschrittWerte.clear();
    int16_t nr = -1;
    auslesung.LeseLoggerspeicher(nr, false);
    ASSERT_GE(d.dialoge.fortschrittWerte.size(), 3);
    EXPECT_EQ(d.dialoge.fortschrittWerte[2], 13) << "after channel 2 of block 1: 2 / 15";
    EXPECT_EQ(d.dialoge.fortschrittWerte.last(), 100);
}

TEST_F(Auslesung, CancelKeepsCompleteBlocks)
{
    // 600 records on two channels make five blocks. With a cancel after five polls, blocks 1 and 2
    // (four steps) are whole and block 3 is dropped. That leaves 240 records, the last at kStart +
    // 239 * 60 / 86400.
    ZyklischerLogger(2, 600);
    d.dialoge.abbrechenNachAbfragen = 5; // polls after every channel step: cancel in block 3
    int16_t nr = -1;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(daten.Datensaetze(), 240);
    EXPECT_NEAR(daten.LoggerdatenStopp, kStart + 239 * 60 / 86400.0, 1e-9);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    // Unvollstaendig reports records read against the total, here 240 of 600, without a box.
    EXPECT_EQ(auslesung.Unvollstaendig(), LadeText(995).arg(240).arg(600));

    // A cancel before any block is whole leaves nothing: the read-out returns Geleert with an
    // empty data set.
    d.dialoge.abbrechenNachAbfragen = 0; // cancel in block 1
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Geleert);
    EXPECT_TRUE(daten.Leer());
    EXPECT_TRUE(d.dialoge.boxen.isEmpty()) << "emptied silently";

    // A caller that still believes in its old set gets captions all the same.
    d.dialoge.abbrechenNachAbfragen = -1;
    // -1 lets the read-out run through. value(1) yields an empty string if the entry is missing,
    // so a short caption list fails the comparison rather than indexing past the end.
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(daten.DatenMessart.value(1),
              QStringLiteral("2: ") + GetMeasurement(MA_Temperatur + Zustand().DLLSprache));
    EXPECT_EQ(daten.DatenEinheit.value(1), GetUnit(U_GradC + Zustand().DLLSprache));
}

TEST_F(Auslesung, FailedBlocks)
{
    // One channel of 480 records is four blocks. Failing from block 1 on means nothing is read, so
    // the read-out returns Geleert with one box titled after the instrument.
    ZyklischerLogger(1, 480);
    fehlerAbBlock = 1;
    int16_t nr = -1;
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Geleert);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].titel, geraet.Titel + QStringLiteral(": ") + LadeText(21)) << "names the instrument";
    EXPECT_EQ(d.dialoge.boxen[0].text, FehlerText(R_KeineAntwort));
    EXPECT_EQ(auslesung.Unvollstaendig(), QString()) << "nothing read, nothing to complete";

    // bloecke still counts the first read-out's requests, so it is reset for the threshold to mean
    // block 2 of this read-out.
    bloecke = 0;
    fehlerAbBlock = 2; // block 2 fails in all four attempts
    d.dialoge.boxen.clear();
    // Block 1 survives, so 120 of 480 records are kept without a box, and Unvollstaendig says so.
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(daten.Datensaetze(), 120);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    EXPECT_EQ(auslesung.Unvollstaendig(), LadeText(995).arg(120).arg(480));

    fehlerAbBlock = 0;
    // A complete read-out clears the incompleteness text left by the previous one.
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(auslesung.Unvollstaendig(), QString()) << "a whole read-out";
}

TEST_F(Auslesung, WrongCountIsAskedFourTimesAndNeverTaken)
{
    ZyklischerLogger(1, 120);
    // Every answer names 119 records for a request of 120. The single block is requested four
    // times, none is accepted, and the read-out ends Geleert.
    falscheAnzahl = true;
    bus->anfragen.clear();
    int16_t nr = -1;
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Geleert);
    EXPECT_EQ(Blockanfragen(kBasis), 4);
}

TEST_F(Auslesung, RecordingLoggerIsStoppedOnlyWhenTheUserAgrees)
{
    ZyklischerLogger(1, 120);
    // Overrides the fixture's logger state after the instrument was loaded. The Nein answer leaves
    // the data Unveraendert with text 720, and no logger command is sent.
    bus->Setze(kBasis, F_LoggerZustand, 0, 1);
    d.dialoge.antworten = {Antwort::Nein};
    int16_t nr = -1;
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Unveraendert);
    EXPECT_EQ(d.dialoge.boxen.last().text, LadeText(720));
    EXPECT_EQ(std::count(bus->anfragen.begin(), bus->anfragen.end(), std::pair{kBasis, int(F_LoggerBefehl)}), 0);
}

TEST_F(Auslesung, EveryChannelADataFileHoldsIsRead)
{
    // Up to 19 channels are read without a question, and Geraetekanaele stays empty. Record 130 of
    // the last channel holds kanaele * 1000 + 130, e.g. 19130.
    for (const int kanaele : {12, 19}) {
        ZyklischerLogger(kanaele, 130);
        int16_t nr = -1;
        ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen) << kanaele;
        ASSERT_EQ(daten.DatenKanalzahl(), kanaele);
        EXPECT_EQ(daten.Daten_Y(kanaele, 130), kanaele * 1000 + 130);
        EXPECT_EQ(daten.Daten_Y(11, 1), 11001);
        EXPECT_TRUE(daten.DatenMessart[std::size_t(kanaele - 1)].startsWith(QString::number(kanaele) + ": "));
        EXPECT_TRUE(daten.Geraetekanaele.empty()) << "every channel, in order";
        EXPECT_TRUE(d.dialoge.auswahldialoge.isEmpty()) << "nothing to choose";
        // The description built for the read channels must check against the data with error
        // number 0.
        EXPECT_EQ(bmd::Pruefen(geraet.Beschreibung(daten.Geraetekanaele), daten, QString()).nummer, 0) << kanaele;
    }
}

TEST_F(Auslesung, MoreChannelsThanADataFileHoldsAreChosenBeforeReading)
{
    // 24 channels exceed the 19 a data file holds, so the read-out asks first. No choice is
    // queued, so the dialog counts as cancelled.
    ZyklischerLogger(24, 10);
    bus->anfragen.clear();
    int16_t nr = -1;
    // Cancelled: nothing read, not one block asked for.
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Unveraendert);
    ASSERT_EQ(d.dialoge.auswahldialoge.size(), 1);
    const Auswahldialog& frage = d.dialoge.auswahldialoge[0];
    EXPECT_EQ(frage.text, LadeText(1702).arg(24).arg(19));
    EXPECT_EQ(frage.eintraege.size(), 24);
    EXPECT_EQ(frage.hoechstens, 19);
    // 19 entries come preselected, and entries are labelled with one-based channel numbers, so
    // index 20 reads "21: ".
    EXPECT_EQ(frage.vorgewaehlt.size(), 19u);
    EXPECT_TRUE(frage.eintraege[20].startsWith(QStringLiteral("21: ")));
    EXPECT_EQ(Blockanfragen(kBasis), 0);

    // The chosen channels are read, and the data set says which they are.
    d.dialoge.auswahlen = {std::vector<int>{0, 1, 20, 23}};
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    ASSERT_EQ(daten.DatenKanalzahl(), 4);
    EXPECT_EQ(daten.Geraetekanaele, (std::vector<int16_t>{1, 2, 21, 24}));
    // Data channel 3 is instrument channel 21, so record 10 holds 21 * 1000 + 10 = 21010.
    EXPECT_EQ(daten.Daten_Y(3, 10), 21010);
    EXPECT_EQ(daten.Daten_Y(4, 1), 24001);
    EXPECT_TRUE(daten.DatenMessart[3].startsWith(QStringLiteral("24: ")));
    EXPECT_EQ(Blockanfragen(kBasis + 2), 0) << "channel 3 was not chosen";
    const Geraetebeschreibung datei = geraet.Beschreibung(daten.Geraetekanaele);
    EXPECT_EQ(datei.kanaele.size(), 4u) << "one instrument channel record per data channel";
    EXPECT_EQ(bmd::Pruefen(datei, daten, QString()).nummer, 0);
    // Kanalliste joins consecutive channels into a range.
    EXPECT_EQ(Kanalliste(daten.Geraetekanaele), QStringLiteral("1-2, 21, 24"));

    // Chosen beforehand, as the command line does: what cannot be is refused.
    const struct {
        std::vector<int16_t> wunsch;
        QString meldung;
    } falsch[] = {
        {{1, 25}, LadeText(1707).arg(25).arg(24)},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, LadeText(1708).arg(20).arg(19)},
    };
    for (const auto& f : falsch) {
        // Kanalwunsch holds one-based instrument channels. 25 on a 24-channel instrument is
        // refused with text 1707, 20 channels against 19 with text 1708, and the data stays
        // unchanged.
        auslesung.Kanalwunsch = f.wunsch;
        EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Unveraendert);
        EXPECT_EQ(d.dialoge.boxen.last().text, f.meldung);
    }
    // Duplicates are dropped and the channels come out sorted, so {24, 3, 3} reads channels 3 and
    // 24 without a dialog.
    auslesung.Kanalwunsch = {24, 3, 3};
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(daten.Geraetekanaele, (std::vector<int16_t>{3, 24}));
    EXPECT_EQ(d.dialoge.auswahldialoge.size(), 2) << "no question when the choice is made";
}

// Only "not offered" means a logger keeps no L-Ids; a lost or refused
// answer stops the read-out with a message instead of a file without its
// L-Id channel or with blank labels.
TEST_F(Auslesung, ALostLIdAnswerIsNoMissingLIdChannel)
{
    // Each case gives one of the three L-Id requests a failure code, after L-Ids were set up as
    // offered (3 of length 8).
    const struct {
        int funktion;
        int16_t rc;
    } faelle[] = {{F_LIdAnzahl, R_KeineAntwort}, {F_LIdLaenge, R_AntwortGestoert}, {F_LIdTexte, R_KeineAntwort}};
    for (const auto& f : faelle) {
        ZyklischerLogger(2, 120);
        bus->Setze(kBasis, F_LIdAnzahl, 0, 3);
        bus->Setze(kBasis, F_LIdLaenge, 0, 8);
        bus->Setze(kBasis, f.funktion, f.rc);
        bus->anfragen.clear();
        d.dialoge.boxen.clear();
        int16_t nr = -1;
        // The read-out stops before any block request, with text 456 and the failure text joined
        // by a carriage return.
        EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Unveraendert) << f.funktion;
        ASSERT_EQ(d.dialoge.boxen.size(), 1) << f.funktion;
        EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(456) + QLatin1Char('\r') + FehlerText(f.rc));
        EXPECT_EQ(Blockanfragen(kBasis), 0);
    }
    ZyklischerLogger(2, 120);
    // R_NichtAngeboten on the count alone is read as a logger without L-Ids, so no L-Id channel is
    // added.
    bus->Setze(kBasis, F_LIdAnzahl, R_NichtAngeboten);
    int16_t nr = -1;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(daten.DatenKanalzahl(), 2) << "not offered: no L-Id channel";
}

// What the instrument said at the start holds for the whole read-out.
TEST_F(Auslesung, AnswersThatContradictTheStartAreRefused)
{
    ZyklischerLogger(3, 120);
    // Changed after ZyklischerLogger loaded the instrument with 3 channels, so the read-out's
    // fresh answer contradicts the loaded one.
    bus->Setze(kBasis, F_Kanalzahl, 0, 1); // one channel now, three when opened
    int16_t nr = -1;
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Unveraendert);
    ASSERT_FALSE(d.dialoge.boxen.isEmpty());
    EXPECT_TRUE(d.dialoge.boxen.last().text.contains(LadeText(1701).arg(1).arg(3)));
    EXPECT_EQ(Blockanfragen(kBasis), 0);

    // A block that names another first record (the previous one, sent again).
    ZyklischerLogger(1, 240);
    // Each block names a first record 120 below the one asked for, floored at 0. Block 1 (first 0)
    // still names 0 and is taken. Block 2 (first 120) names 0 and is refused, leaving 120 of 240.
    bus->benannterErster = [](const rahmen::Anfrage& a) { return std::max(0.0, a.werte.zahlen.at(0) - 120); };
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(daten.Datensaetze(), 120) << "only the block that named itself";
    EXPECT_EQ(auslesung.Unvollstaendig(), LadeText(995).arg(120).arg(240));

    // Derived dates obey the clock's range: 30 days x 5000 records from 2020
    // would start in the 1600s.
    bus->benannterErster = nullptr;
    ZyklischerLogger(1, 5000);
    // A 30-day cycle over 5000 records ending at day 44000 puts the first record 4999 * 30 =
    // 149970 days earlier, below zero. The read-out refuses with text 1700.
    bus->Setze(kBasis, F_ZyklusLesen, 0, 30 * 86400);
    bus->Setze(kBasis, F_LetzterDatensatz, 0, 0, {44000.0});
    d.dialoge.boxen.clear();
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Unveraendert);
    ASSERT_FALSE(d.dialoge.boxen.isEmpty());
    EXPECT_TRUE(d.dialoge.boxen.last().text.contains(LadeText(1700)));
}

TEST(LIdTexte, NumbersWithoutTextReadAsNumbers)
{
    Messdaten d;
    d.LoggerLIDZahl = 3;
    d.LIDTexte = {QStringLiteral("Inlet   "), QStringLiteral("        "), QStringLiteral("Tank 1  ")};
    // Texts are numbered from 1 and returned with their padding. A blank text, 0, and a number
    // past LoggerLIDZahl all come back as the number itself.
    EXPECT_EQ(d.ZusLoggerKanal1Text(1), QStringLiteral("Inlet   "));
    EXPECT_EQ(d.ZusLoggerKanal1Text(2), QStringLiteral("2")) << "blank text";
    EXPECT_EQ(d.ZusLoggerKanal1Text(0), QStringLiteral("0"));
    EXPECT_EQ(d.ZusLoggerKanal1Text(4), QStringLiteral("4"));
}

// Blocks from 2 MB on come from the system in large pages, and sizing leaves
// them unset: Anlegen still gives zeros, also where a data set was before,
// and a shortened data set keeps its values.
TEST(Messdatenbloecke, AnlegenGivesZerosAndKuerzenKeepsValues)
{
    // 300000 doubles per channel is 2400000 bytes, past the 2 MB named above; 3 covers the small
    // case.
    for (const int32_t N : {3, 300000}) {
        Messdaten d;
        d.Anlegen(4, N);
        for (int k = 1; k <= 4; ++k)
            std::fill_n(d.Kanal(k), N, 1.5 * k);
        // Shortening by one record keeps channel 4 at 4 * 1.5 = 6.0 and channel 1 at 1.5.
        d.Kuerzen(N - 1);
        EXPECT_EQ(d.Daten_Y(4, N - 1), 6.0);
        EXPECT_EQ(d.Daten_Y(1, 1), 1.5);
        // Allocating again over the filled set must give zeros in every channel and in the times,
        // and a copy keeps them.
        d.Anlegen(4, N);
        for (int k = 1; k <= 4; ++k)
            EXPECT_TRUE(std::all_of(d.Kanal(k), d.Kanal(k) + N, [](double w) { return w == 0; })) << k;
        EXPECT_TRUE(std::all_of(d.Zeiten().begin(), d.Zeiten().end(), [](double t) { return t == 0; }));
        const Messdaten kopie = d;
        EXPECT_EQ(kopie.Daten_Y(3, N), 0.0);
    }
}

// `anzahl` times `wert`, with `anders` at index `stelle`.
static std::vector<double> Lang(std::size_t anzahl, double wert, std::size_t stelle, double anders)
{
    // stelle must be below anzahl, since the vector is indexed without a check.
    std::vector<double> werte(anzahl, wert);
    werte[stelle] = anders;
    return werte;
}

TEST(Dezimalformate, FewestDecimalsThatShowEveryValue)
{
    struct Fall {
        std::vector<double> werte;
        const char* format;
    };
    // 0.123456 yields "0" rather than six decimals, while 1.0001 yields four, and an empty channel
    // also gives "0".
    const Fall faelle[] = {
        {{1, 2.5, 0.125}, "0.000"},
        {{0.123456}, "0"},
        {{3.14159, 2.5}, "0.0"},
        {{7.01, 100000002.0}, "0.00"},
        {{0.1 + 0.2}, "0.0"}, // 0.30000000000000004 is 0.3 at six decimals
        {{}, "0"},
        // Long runs, judged run by run: one value deep inside raises the format.
        {Lang(1000, 2.5, 700, 0.125), "0.000"},
        {Lang(1000, 3.14159, 999, 2.5), "0.0"},
        {Lang(5000, 12, 4097, 1.0001), "0.0000"},
    };
    for (const Fall& f : faelle) {
        Messdaten d;
        // Size zero for the empty case.
        d.Anlegen(1, int32_t(f.werte.size()));
        for (std::size_t i = 0; i < f.werte.size(); ++i)
            d.Daten_Y(1, int32_t(i + 1)) = f.werte[i];
        BerechneDezimalFormate(d);
        // value(0) gives an empty string if no format was made, so the comparison fails instead of
        // indexing past the end.
        EXPECT_EQ(d.DezimalFormat.value(0), QLatin1String(f.format)) << f.werte.size();
    }
}

// The simulated bus: a multi-recording logger and a manual logger with L-Ids.
class AuslesungSim : public test::Testfall {
protected:
    void SetUp() override
    {
        Testfall::SetUp();
        ProgrammtexteBilden();
        // Address 5 holds a cyclic multi-recording logger with four recordings of 10, 250, 5 and 7
        // records. Address 10 holds a manual logger with three L-Id texts and two records, the
        // second with an error on its first channel.
        OeffneMitTransport(sim::SimTransport::AusJson(R"({
          "line": 8,
          "devices": [
            {"address": 5, "id": "0x34400002", "clock": "now",
             "channels": [
               {"kind": 3, "unit": 3, "decimals": 1, "min": 0, "max": 2000, "live": 1413.0},
               {"kind": 10, "unit": 14, "decimals": 1, "min": -5, "max": 80, "live": 20.0}],
             "logger": {"mode": "cyclic", "multi": true, "interval": 60, "capacity": 1000,
               "recordings": [
                 {"count": 10, "interval": 60, "end": "now-3d"},
                 {"count": 250, "interval": 300, "end": "now-2d"},
                 {"count": 5, "interval": 10, "end": "now-1d"},
                 {"count": 7, "interval": 10, "end": "now-1h"}]}},
            {"address": 10, "id": "0x35500003", "clock": "now",
             "channels": [
               {"kind": 7, "unit": 8, "decimals": 2, "min": 0, "max": 20, "live": 8.25},
               {"kind": 10, "unit": 14, "decimals": 1, "min": 0, "max": 50, "live": 16.5}],
             "logger": {"mode": "manual", "capacity": 4,
               "lid": {"length": 8, "texts": ["Inlet", "Tank 1", "Outlet"]},
               "recordings": [{"records": [
                  {"time": "now-3h", "values": [8.1, 15.0], "lid": 2},
                  {"time": "now-2h", "values": [{"error": 2}, 15.5], "lid": 3}]}]}}]})"),
                           8);
    }
    // Each case leaves the port open; TearDown closes it.
    void TearDown() override { QLCloseCom(); }
};

TEST_F(AuslesungSim, LatestRecordingOfAMultiRecordingLogger)
{
    QDXGeraet geraet;
    geraet.Basisadresse = 5;
    // Loaded without the two polls of Geoeffnet.
    ASSERT_TRUE(geraet.Laden());
    Messdaten daten;
    Loggerauslesung auslesung(geraet, daten);
    int16_t nr = -1;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    // -1 picks the last of the four recordings and writes its zero-based number, 3, back.
    EXPECT_EQ(nr, 3) << "-1 reads the fourth of four";
    EXPECT_EQ(daten.Datensaetze(), 7);
    EXPECT_TRUE(geraet.DatenAusAufzeichnung);
    EXPECT_EQ(d.dialoge.signaltoene, 1);

    // Recording 1 is the second one, with 250 records at 300 s.
    nr = 1;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Gelesen);
    EXPECT_EQ(daten.Datensaetze(), 250);
    EXPECT_EQ(daten.DatenZykluszeit, 300);
    nr = 4;
    // Number 4 is past the last recording, and the call leaves the 250 records already read in
    // place.
    EXPECT_EQ(auslesung.LeseLoggerspeicher(nr, true), Loggerauslesung::Ergebnis::Unveraendert) << "beyond the last";
    EXPECT_EQ(daten.Datensaetze(), 250);

    // List entries are indexed from 0 but numbered from "01", so entry 1 shows "02". Element 4 has
    // no recording and shows "-".
    const auto& liste = auslesung.AufzeichnungslisteLesen();
    ASSERT_EQ(liste.size(), 4u);
    EXPECT_EQ(liste[1].nummer, QStringLiteral("02"));
    EXPECT_EQ(liste[1].datensaetze, QStringLiteral("250"));
    EXPECT_EQ(liste[1].intervall, IntervallText(300));
    EXPECT_TRUE(auslesung.LoggerMehrfachAufzeichnungsElement(1).startsWith(LadeText(939) + QStringLiteral(" 02: ")));
    EXPECT_EQ(auslesung.LoggerMehrfachAufzeichnungsElement(4), QStringLiteral("-"));
}

TEST_F(AuslesungSim, ManualLoggerWithLIds)
{
    QDXGeraet geraet;
    ASSERT_TRUE(Geoeffnet(geraet, 10));
    Messdaten daten;
    Loggerauslesung auslesung(geraet, daten);
    int16_t nr = -1;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    // Two measured channels plus the L-Id channel appended last.
    ASSERT_EQ(daten.DatenKanalzahl(), 3) << "two channels and the L-Id channel";
    ASSERT_EQ(daten.Datensaetze(), 2);
    EXPECT_EQ(daten.Daten_Y(1, 1), 8.1);
    // The second record's first value, given as an error in the JSON, reads back as 100000002.0.
    EXPECT_EQ(daten.Daten_Y(1, 2), 100000002.0);
    EXPECT_EQ(daten.Daten_Y(3, 1), 2) << "L-Id numbers land in the last channel";
    // L-Id texts are padded with spaces to LoggerLIDLaenge, 8.
    EXPECT_EQ(daten.ZusLoggerKanal1Text(2), QStringLiteral("Tank 1  ")) << "padded to the length";
    EXPECT_EQ(daten.LoggerLIDLaenge, 8);
    EXPECT_LT(daten.Daten_T(1), daten.Daten_T(2));
    EXPECT_EQ(daten.DezimalFormat[0], QStringLiteral("0.0"));
}

// A manual logger that falls silent in the middle of a read-out keeps the
// records read before, and says how many of how many.
TEST_F(AuslesungSim, AManualLoggerLostMidwayKeepsWhatWasRead)
{
    // Replaces the transport from SetUp. Address 10 stops answering after five blocks, partway
    // through three records.
    OeffneMitTransport(sim::SimTransport::AusJson(R"({"faults": {"vanish": [{"address": 10, "afterBlocks": 5}]},
        "devices": [{"address": 10, "id": "0x35500003", "clock": "now",
         "channels": [{"kind": 7, "unit": 8, "decimals": 2, "live": 8.25}],
         "logger": {"mode": "manual", "capacity": 4,
           "recordings": [{"records": [{"time": "now-3h", "values": [8.1]}, {"time": "now-2h", "values": [8.2]},
                                       {"time": "now-1h", "values": [8.3]}]}]}}]})"),
                       8);
    QDXGeraet geraet;
    ASSERT_TRUE(Geoeffnet(geraet, 10));
    Messdaten daten;
    Loggerauslesung auslesung(geraet, daten);
    int16_t nr = -1;
    ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen);
    // Only the first record arrived before the silence. The stop time follows the last kept
    // record, and the text reports 1 of 3.
    ASSERT_EQ(daten.Datensaetze(), 1) << "the records before the silence";
    EXPECT_EQ(daten.Daten_Y(1, 1), 8.1);
    EXPECT_EQ(daten.LoggerdatenStopp, daten.Daten_T(1));
    EXPECT_EQ(auslesung.Unvollstaendig(), LadeText(995).arg(1).arg(3));
}

// An instrument of the second line generation at address 5, beside one of
// the first at address 1: both are scanned and read.
TEST_F(AuslesungSim, SecondGenerationInstrumentAtAnyAddress)
{
    OeffneMitTransport(sim::SimTransport::AusJson(R"({"line": 8, "devices": [
        {"address": 1, "id": "0x33700001", "clock": "now",
         "channels": [{"kind": 1, "unit": 1, "decimals": 2, "live": 7.0}],
         "logger": {"mode": "cyclic", "interval": 60, "recordings": [{"count": 130, "end": "now-1h"}]}},
        {"address": 5, "id": "0x34400002", "line": 10, "clock": "now",
         "channels": [{"kind": 3, "unit": 3, "decimals": 1, "live": 1413.0},
                      {"kind": 10, "unit": 14, "decimals": 1, "live": 20.0}],
         "logger": {"mode": "cyclic", "interval": 60, "recordings": [{"count": 250, "end": "now-1h"}]}}]})"),
                       8);
    // The scan finds two instruments, and its entry 1 is address 5.
    ASSERT_EQ(QLSysinit(0), 2);
    EXPECT_EQ(QLReadAddress(1), 5);
    // Address 5 is read first, then address 1, each with its own geraet and data set.
    for (const int16_t adresse : {5, 1}) {
        QDXGeraet geraet;
        ASSERT_TRUE(Geoeffnet(geraet, adresse)) << adresse;
        Messdaten daten;
        Loggerauslesung auslesung(geraet, daten);
        int16_t nr = -1;
        ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen) << adresse;
        EXPECT_EQ(daten.Datensaetze(), adresse == 5 ? 250 : 130);
        EXPECT_EQ(daten.DatenKanalzahl(), adresse == 5 ? 2 : 1);
    }
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
}

// On a line that loses answers, every read-out is exact or refused with a
// message: never a file without its L-Id channel, labels, units or kinds.
// One answer in twenty lost (the four tries a request gets ride through
// it), and two in five (they often do not).
TEST_F(AuslesungSim, LostAnswersNeverLoseChannelsSilently)
{
    const struct {
        const char* verlust;
        int mindestens; // read-outs of 50 that get through
    } faelle[] = {{"0.05", 45}, {"0.4", 1}};
    // Each case opens a fresh seeded transport that drops that share of answers, then makes 50
    // read-outs alternating between both instruments.
    for (const auto& f : faelle) {
        // Raw pointer taken before the transport is moved into OeffneMitTransport, so its errors
        // can be asked for afterwards.
        sim::SimTransport* bus = nullptr;
        {
            auto t = sim::SimTransport::AusJson(QStringLiteral(R"({"seed": 7, "faults": {"drop": %1}, "devices": [
                {"address": 5, "id": "0x34400002", "clock": "now",
                 "channels": [{"kind": 3, "unit": 3, "decimals": 1, "live": 1413.0},
                              {"kind": 10, "unit": 14, "decimals": 1, "live": 20.0}],
                 "logger": {"mode": "cyclic", "multi": true, "interval": 60,
                   "recordings": [{"count": 5, "interval": 60, "end": "now-1d"}]}},
                {"address": 10, "id": "0x35500003", "clock": "now",
                 "channels": [{"kind": 7, "unit": 8, "decimals": 2, "live": 8.25}],
                 "logger": {"mode": "manual", "capacity": 4,
                   "lid": {"length": 8, "texts": ["Inlet", "Tank 1", "Outlet"]},
                   "recordings": [{"records": [{"time": "now-3h", "values": [8.1], "lid": 2},
                                               {"time": "now-2h", "values": [8.2], "lid": 3}]}]}}]})")
                                                    .arg(QLatin1String(f.verlust))
                                                    .toUtf8());
            bus = t.get();
            OeffneMitTransport(std::move(t), 8);
        }
        // An empty Fehler() means the JSON was taken as given.
        ASSERT_TRUE(bus->Fehler().isEmpty()) << bus->Fehler().toStdString();
        int gelesen = 0;
        for (int lauf = 0; lauf < 50; ++lauf) {
            // A lost instrument is reported once, by the poll that finds it.
            const auto boxen = d.dialoge.boxen.size();
            const int toene = d.dialoge.signaltoene;
            QDXGeraet geraet;
            // Odd runs read the manual logger at 10, even runs the multi-recording one at 5. An
            // instrument that does not open is skipped.
            if (!Geoeffnet(geraet, lauf % 2 ? 10 : 5))
                continue;
            Messdaten daten;
            Loggerauslesung auslesung(geraet, daten);
            int16_t nr = -1;
            if (auslesung.LeseLoggerspeicher(nr, false) != Loggerauslesung::Ergebnis::Gelesen) {
                // A refused read-out must come with a new box, a new beep, or a geraet whose
                // Basisadresse was set to 0.
                EXPECT_TRUE(d.dialoge.boxen.size() > boxen || d.dialoge.signaltoene > toene || geraet.Basisadresse == 0)
                    << f.verlust << " run " << lauf << ": refused without a word";
                continue;
            }
            if (!auslesung.Unvollstaendig().isEmpty())
                continue; // cut short, and says so
            ++gelesen;
            // Both give two data channels: address 5 has two measured ones, address 10 one
            // measured channel plus its L-Id channel.
            ASSERT_EQ(daten.DatenKanalzahl(), 2) << f.verlust << " run " << lauf;
            if (geraet.Basisadresse == 10) {
                // Second record of address 10: L-Id text 2, L-Id 3 and value 8.2 must all have
                // survived the losses.
                EXPECT_EQ(daten.ZusLoggerKanal1Text(2), QStringLiteral("Tank 1  ")) << f.verlust << " run " << lauf;
                EXPECT_EQ(daten.Daten_Y(2, 2), 3) << f.verlust << " run " << lauf;
                EXPECT_EQ(daten.Daten_Y(1, 2), 8.2) << f.verlust << " run " << lauf;
            } else {
                // Unit and kind codes must match the JSON, 3 and 10.
                EXPECT_EQ(daten.DatenEinheitCode[0], 3) << f.verlust << " run " << lauf;
                EXPECT_EQ(daten.DatenMessartCode[1], 10) << f.verlust << " run " << lauf;
                EXPECT_EQ(daten.Datensaetze(), 5) << f.verlust << " run " << lauf;
            }
        }
        EXPECT_GE(gelesen, f.mindestens) << f.verlust;
        // Closed so the next loss rate opens its own transport.
        QLCloseCom();
    }
}

// The demo bus: its read-outs carry the whole seconds of an instrument clock,
// and the table report's default range holds every record.
class AuslesungDemo : public test::Testfall {
protected:
    void SetUp() override
    {
        Testfall::SetUp();
        ProgrammtexteBilden();
        OeffneMitTransport(sim::SimTransport::Demo(), 8);
    }
    void TearDown() override { QLCloseCom(); }
};

TEST_F(AuslesungDemo, DefaultTableRangeHoldsEveryRecord)
{
    for (const int16_t adresse : {1, 21}) { // cyclic and manual
        QDXGeraet geraet;
        ASSERT_TRUE(Geoeffnet(geraet, adresse));
        Messdaten daten;
        Loggerauslesung auslesung(geraet, daten);
        int16_t nr = -1;
        ASSERT_EQ(auslesung.LeseLoggerspeicher(nr, false), Loggerauslesung::Ergebnis::Gelesen) << adresse;
        for (int32_t i = 1; i <= daten.Datensaetze(); ++i) {
            // Days times 86400 gives seconds, and each must be whole to within a millisecond.
            const double sekunden = daten.Daten_T(i) * 86400.0;
            ASSERT_NEAR(sekunden, std::round(sekunden), 1e-3) << adresse << ": record " << i;
        }
        // The default range texts from GanzerBereich, checked back by PruefeBereich, must reach
        // from record 1 to the last.
        const Bereichstexte b = GanzerBereich(daten);
        const Bereichspruefung p = PruefeBereich(b.startDatum, b.startZeit, b.stoppDatum, b.stoppZeit, daten);
        EXPECT_EQ(p.startIndex, 1) << adresse;
        EXPECT_EQ(p.stopIndex, daten.Datensaetze()) << adresse;
    }
}
