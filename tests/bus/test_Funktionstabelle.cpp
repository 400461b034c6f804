/*
 * Tests how the bus function table judges answers against their requests and which requests may be
 * repeated, and then tests the whole exchange over a scripted transport. Frage, Antwort and Block
 * build frames for address 3, so each table row shows only what differs. PruefeAntwort,
 * Wiederholbar and MaxAntwortlaenge are called directly. The Austausch fixture opens the bus with
 * a test::SkriptTransport, so the tests can count QLTransmit's tries and check that the exchange
 * block is cleared between calls.
 */
#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Funktionstabelle.h"
#include "bus/quorlink/Quorlink.h"
#include "support/SkriptTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kovra;
using namespace kovra::quorlink;

namespace {

// r is stored as its unsigned bit pattern. b0 becomes the request's only number, and the block and
// record rows compare it with the first number of the answer: Frage(F_Datensatz, 4, 7) asks for
// record 7, so an answer that starts with 6 is rejected.
rahmen::Anfrage Frage(int16_t funktion, int32_t r = 0, double b0 = 0)
{
    rahmen::Anfrage a;
    a.adresse = 3;
    a.funktion = funktion;
    a.r = uint32_t(r);
    a.werte.zahlen = {b0};
    return a;
}

// Address 3 matches Frage's address, and param is left at its default, the same as in a
// default-built request. An answer built here therefore only fails the identity check when a row
// changes one of these fields.
rahmen::Antwort Antwort(int16_t funktion, int16_t rc, int32_t r, std::vector<double> werte)
{
    rahmen::Antwort a;
    a.adresse = 3;
    a.funktion = funktion;
    a.rueckgabe = rc;
    a.r = uint32_t(r);
    a.werte.zahlen = std::move(werte);
    return a;
}

// The default 7.25 is finite, so blocks built from it pass the NaN and infinity checks unless a
// row puts such a value in on purpose.
std::vector<double> Werte(int n, double v = 7.25)
{
    return std::vector<double>(std::size_t(n), v);
}

// A block answer: the first record it names, then its values.
rahmen::Antwort Block(int16_t rc, int32_t r, std::vector<double> werte, double erster = 0)
{
    // The first record goes in front, so an answer for r values carries r + 1 numbers: Block(0,
    // 120, Werte(120)) sends 121 numbers, the first of them 0, which matches a request whose b0
    // was left at 0.
    werte.insert(werte.begin(), erster);
    return Antwort(F_LoggerBlock, rc, r, std::move(werte));
}

} // namespace

TEST(Funktionstabelle, AnswersAreHeldAgainstTheirRequests)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Fall {
        const char* was;
        rahmen::Anfrage frage;
        rahmen::Antwort antwort;
        int16_t erwartet;
    };
    // The rows state these rules. A live value needs exactly one number unless R_WertUngueltig
    // says none is valid. A refusal such as R_NichtAngeboten may come with no values, but
    // R_WertAngepasst and a positive code still need them. A block answer needs its first-record
    // number, which must equal the request's b0, followed by exactly r finite values. A wrong
    // address, function or param gives R_FalscheAntwort, not R_AntwortUnpassend.
    const Fall faelle[] = {
        {"live value with its value", Frage(F_Messwert), Antwort(F_Messwert, 0, 2, {7.01}), R_Erfolg},
        {"live value without one", Frage(F_Messwert), Antwort(F_Messwert, 0, 2, {}), R_AntwortUnpassend},
        {"live value with two", Frage(F_Messwert), Antwort(F_Messwert, 0, 2, {1, 2}), R_AntwortUnpassend},
        {"no valid value now, none sent", Frage(F_Messwert), Antwort(F_Messwert, R_WertUngueltig, 2, {}), R_Erfolg},
        {"not offered, nothing sent", Frage(F_BereichMin), Antwort(F_BereichMin, R_NichtAngeboten, 0, {}), R_Erfolg},
        {"adjusted write without the value taken", Frage(F_AlarmMinSchreiben),
         Antwort(F_AlarmMinSchreiben, R_WertAngepasst, 0, {}), R_AntwortUnpassend},
        {"a count function with a value", Frage(F_Kanalzahl), Antwort(F_Kanalzahl, 0, 3, {1}), R_AntwortUnpassend},
        {"block as asked", Frage(F_LoggerBlock, 120), Block(0, 120, Werte(120)), R_Erfolg},
        {"block naming another first record", Frage(F_LoggerBlock, 120, 240), Block(0, 120, Werte(120), 120),
         R_AntwortUnpassend},
        {"block without its first record", Frage(F_LoggerBlock, 120), Antwort(F_LoggerBlock, 0, 120, Werte(120)),
         R_AntwortUnpassend},
        {"block: count right, values missing", Frage(F_LoggerBlock, 120), Antwort(F_LoggerBlock, 0, 120, {}),
         R_AntwortUnpassend},
        {"block: fewer than asked", Frage(F_LoggerBlock, 120), Block(0, 100, Werte(100)), R_AntwortUnpassend},
        {"block: more than r says", Frage(F_LoggerBlock, 60), Block(0, 60, Werte(61)), R_AntwortUnpassend},
        {"block with NaN", Frage(F_LoggerBlock, 2), Block(0, 2, {1, nan}), R_AntwortUnpassend},
        {"block with infinity", Frage(F_LoggerBlock, 2), Block(0, 2, {-inf, 1}), R_AntwortUnpassend},
        {"sensor error value", Frage(F_LoggerBlock, 1), Block(0, 1, {100000002}), R_Erfolg},
        {"recording info", Frage(F_AufzeichnungInfo, 3), Antwort(F_AufzeichnungInfo, 0, 3, {10, 46000, 60}), R_Erfolg},
        {"recording info cut", Frage(F_AufzeichnungInfo, 3), Antwort(F_AufzeichnungInfo, 0, 3, {10, 46000}),
         R_AntwortUnpassend},
        {"record of a manual logger", Frage(F_Datensatz, 4), Antwort(F_Datensatz, 0, 4, {0, 46000, 1, 2}), R_Erfolg},
        {"another record than asked for", Frage(F_Datensatz, 4, 7), Antwort(F_Datensatz, 0, 4, {6, 46000, 1, 2}),
         R_AntwortUnpassend},
        {"foreign address", Frage(F_Messwert),
         [] {
             // A copy that differs from a good answer only in its address, so the row tests the
             // address check alone.
             auto a = Antwort(F_Messwert, 0, 2, {1});
             a.adresse = 4;
             return a;
         }(),
         R_FalscheAntwort},
        {"foreign function", Frage(F_Messwert), Antwort(F_Einheit, 0, 2, {1}), R_FalscheAntwort},
        {"answer to another request number", Frage(F_Messwert),
         [] {
             auto a = Antwort(F_Messwert, 0, 2, {1});
             // The request keeps its default param, so 9 makes this answer belong to another
             // request.
             a.param = 9;
             return a;
         }(),
         R_FalscheAntwort},
        {"positive return code, values missing", Frage(F_LoggerBlock, 120), Antwort(F_LoggerBlock, 5, 120, {}),
         R_AntwortUnpassend},
    };
    // Each row is checked on its own, and its description is printed when it fails.
    for (const Fall& f : faelle)
        EXPECT_EQ(PruefeAntwort(f.frage, f.antwort), f.erwartet) << f.was;
}

// For text functions r must equal the number of bytes that came, and it must not exceed the r that
// was asked for. With 24 asked, 24 bytes pass, 25 bytes fail even when r says 25, and 20 bytes
// fail when r says 24.
TEST(Funktionstabelle, TextsComeAsBytesAndNoLongerThanAsked)
{
    const rahmen::Anfrage frage = Frage(F_LIdTexte, 24);
    rahmen::Antwort a = Antwort(F_LIdTexte, 0, 24, {});
    a.werte.alsBytes = true;
    a.werte.bytes = QByteArray(24, 'x');
    EXPECT_EQ(PruefeAntwort(frage, a), R_Erfolg);
    a.werte.bytes = QByteArray(25, 'x');
    a.r = 25;
    EXPECT_EQ(PruefeAntwort(frage, a), R_AntwortUnpassend) << "more than asked";
    a.werte.bytes = QByteArray(20, 'x');
    a.r = 24;
    EXPECT_EQ(PruefeAntwort(frage, a), R_AntwortUnpassend) << "r says more than came";
    // Byte form is accepted only where text is expected; a number function answering with bytes is
    // rejected even when the bytes spell a number.
    rahmen::Antwort zahlen = Antwort(F_Messwert, 0, 2, {});
    zahlen.werte.alsBytes = true;
    zahlen.werte.bytes = "7.01";
    EXPECT_EQ(PruefeAntwort(Frage(F_Messwert), zahlen), R_AntwortUnpassend) << "bytes where a number belongs";
}

TEST(Funktionstabelle, OnlyReadsAreRepeatableAndAnswersHaveABound)
{
    EXPECT_TRUE(Wiederholbar(Frage(F_UhrLesen)));
    EXPECT_TRUE(Wiederholbar(Frage(F_LoggerBlock, 120)));
    // The same function can be a read or a write depending on its parameters: with r = 0 it
    // repeats, with r = 30 and b0 = 258 it does not.
    EXPECT_TRUE(Wiederholbar(Frage(F_Kalibrierung, 0, 2)));
    EXPECT_FALSE(Wiederholbar(Frage(F_Kalibrierung, 30, 258))) << "writes the calibration interval";
    EXPECT_FALSE(Wiederholbar(Frage(F_LoggerBefehl, LB_Start))) << "one more record on a manual logger";
    EXPECT_FALSE(Wiederholbar(Frage(F_UhrStellen)));
    EXPECT_FALSE(Wiederholbar(Frage(int16_t(999)))) << "unknown functions are never repeated";

    // 120 values as doubles fit; a header announcing 4096 does not.
    rahmen::Antwort block = Block(0, 120, Werte(120, 1.0 / 3));
    // The bound is compared with the real encoded size: a 120-value block with 121 numbers fits,
    // but kMaxWerte numbers exceed the bound for r = 120.
    EXPECT_GE(MaxAntwortlaenge(Frage(F_LoggerBlock, 120)), rahmen::Kodieren(block).size());
    block.werte.zahlen = Werte(rahmen::kMaxWerte, 1.0 / 3);
    EXPECT_LT(MaxAntwortlaenge(Frage(F_LoggerBlock, 120)), rahmen::Kodieren(block).size());
    // An r far beyond 120 gives the same bound as r = 120, so a huge r cannot raise the bound.
    EXPECT_EQ(MaxAntwortlaenge(Frage(F_LoggerBlock, 100000)), MaxAntwortlaenge(Frage(F_LoggerBlock, 120)));
}

// The transport is moved into OeffneMitTransport. bus keeps a raw pointer taken before the move,
// so tests can keep scripting the transport after ownership has passed.
class Austausch : public testing::Test {
protected:
    void SetUp() override
    {
        auto t = std::make_unique<test::SkriptTransport>();
        bus = t.get();
        OeffneMitTransport(std::move(t), 8);
    }
    void TearDown() override { QLCloseCom(); }
    test::SkriptTransport* bus = nullptr;
};

TEST_F(Austausch, NothingOfAnEarlierAnswerPassesIntoALaterOne)
{
    // One call scripts the answer for an address and function; the next line scripts a refusal
    // with no values for another function.
    bus->Setze(3, F_LoggerBlock, 0, 3, {1, 2, 3});
    bus->Setze(3, F_LetzterDatensatz, R_NichtAngeboten);
    Austauschblock block;
    block.SetzeR(3);
    ASSERT_EQ(QLTransmit(3, F_LoggerBlock, block), 0);
    EXPECT_EQ(block.b[2], 3.0);
    // The refused call must not leave the block's earlier values behind: b[0] and b[2] read 0 even
    // though the previous exchange filled b[2] with 3.
    EXPECT_EQ(QLTransmit(3, F_LetzterDatensatz, block), R_NichtAngeboten);
    EXPECT_EQ(block.b[0], 0.0);
    EXPECT_EQ(block.b[2], 0.0);

    // A refused block leaves nothing either, and is no block.
    bus->Setze(3, F_LoggerBlock, 0, 3, {});
    block.SetzeR(3);
    EXPECT_EQ(QLTransmit(3, F_LoggerBlock, block), R_AntwortUnpassend);
    EXPECT_EQ(block.b[0], 0.0);
}

// With address 3 silent, a read is sent four times and ends with R_UhrAntwortFehlt. A write with
// LB_Start is sent once and gives plain R_KeineAntwort, as the counted requests show.
TEST_F(Austausch, ReadsAreTriedFourTimesAndWritesOnce)
{
    bus->schweigen[3] = true;
    Austauschblock block;
    EXPECT_EQ(QLTransmit(3, F_UhrLesen, block), R_UhrAntwortFehlt);
    EXPECT_EQ(bus->anfragen.size(), 4u);
    bus->anfragen.clear();
    block.SetzeR(LB_Start);
    EXPECT_EQ(QLTransmit(3, F_LoggerBefehl, block), R_KeineAntwort);
    EXPECT_EQ(bus->anfragen.size(), 1u) << "a write is never repeated blindly";

    // A repeat that gets through is taken.
    bus->schweigen[3] = false;
    bus->anfragen.clear();
    int versuche = 0;
    bus->Setze(3, F_UhrLesen, 0, 0, {46000.5});
    // The hook answers the first two tries without values, which PruefeAntwort rejects. On the
    // third try it returns nullopt, and as the checks below expect, the scripted 46000.5 then
    // comes through.
    bus->rechnen = [&](const rahmen::Anfrage&) -> std::optional<test::SkriptTransport::Antwort> {
        if (++versuche < 3)
            return test::SkriptTransport::Antwort{0, 0, {}}; // values missing
        return std::nullopt;
    };
    EXPECT_EQ(QLTransmit(3, F_UhrLesen, block), 0);
    EXPECT_EQ(block.b[0], 46000.5);
    EXPECT_EQ(versuche, 3);
}
