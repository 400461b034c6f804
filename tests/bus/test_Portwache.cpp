// A port whose device goes away: every exchange fails at once, the loss is
// handed to the program once, and the device is opened again when it is back.

#include "bus/quorlink/Portwache.h"

#include "bus/quorlink/Codes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kovra::quorlink;

namespace {

// A line that answers every request until its device is pulled.
struct Leitung : Transport {
    bool* gezogen;
    int* zusatzMs;
    explicit Leitung(bool* g, int* z) : gezogen(g), zusatzMs(z) {}
    int16_t Austausch(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort) override
    {
        if (*gezogen)
            return R_PortFehlt;
        antwort.adresse = anfrage.adresse;
        antwort.funktion = anfrage.funktion;
        return R_Erfolg;
    }
    int16_t Scannen(uint8_t, Scanergebnis& ergebnis) override
    {
        if (*gezogen)
            return R_PortFehlt;
        // Two empty answers stand for two devices found, which is the count Aufzaehlen is expected
        // to return once the line is back.
        ergebnis.antworten.assign(2, rahmen::Antwort{});
        return R_Erfolg;
    }
    void SetzeZusatzverzoegerung(int ms) override { *zusatzMs = ms; }
};

class Portwachetest : public testing::Test {
protected:
    // Drains any loss still pending from an earlier test, because the tests below check that no
    // loss is waiting at their start.
    void SetUp() override { PortverlustAbholen(); }

    std::unique_ptr<Transport> Neu() { return std::make_unique<Leitung>(&gezogen, &zusatzMs); }
    // With wiederOeffnen false the opener stays empty, and the Portwache gets no way to open the
    // device again.
    Portwache Wache(bool wiederOeffnen)
    {
        Portwache::Oeffner oeffnen;
        if (wiederOeffnen) {
            // Counts every attempt; while the device is not plugged in it reports R_PortFehlt
            // through `fehler` and returns null, and otherwise it clears `gezogen` so that the new
            // line answers.
            oeffnen = [this](int16_t& fehler) -> std::unique_ptr<Transport> {
                ++oeffnungen;
                if (!eingesteckt) {
                    fehler = R_PortFehlt;
                    return nullptr;
                }
                gezogen = false;
                return Neu();
            };
        }
        // Port number 21 is the number the loss is later reported under.
        return Portwache(21, Neu(), std::move(oeffnen));
    }
    static int16_t Anfrage(Transport& t)
    {
        rahmen::Anfrage a;
        a.adresse = 1;
        a.funktion = F_ID;
        rahmen::Antwort antwort;
        return t.Austausch(a, antwort);
    }

    bool gezogen = false;
    bool eingesteckt = true;
    int zusatzMs = 0;
    int oeffnungen = 0;
};

} // namespace

TEST_F(Portwachetest, APulledAdapterIsReportedOnceAndOpenedAgainWhenItIsBack)
{
    Portwache wache = Wache(true);
    // The 40 ms set here must later reach the reopened line.
    wache.SetzeZusatzverzoegerung(40);
    ASSERT_EQ(Anfrage(wache), R_Erfolg);
    EXPECT_FALSE(PortverlustAbholen()) << "nothing lost yet";

    gezogen = true;
    eingesteckt = false;
    EXPECT_EQ(Anfrage(wache), R_PortFehlt);
    // Going by the expected count of two, the failure here comes from the line already held.
    // Aufzaehlen and the second Anfrage each make one attempt to reopen.
    EXPECT_FALSE(wache.Verbunden()) << "the device is let go";
    std::vector<rahmen::Antwort> geraete(3);
    EXPECT_EQ(wache.Aufzaehlen(8, geraete), R_PortFehlt);
    // A failed enumeration empties the list even though it was handed three entries.
    EXPECT_TRUE(geraete.empty());
    EXPECT_EQ(Anfrage(wache), R_PortFehlt);
    EXPECT_EQ(oeffnungen, 2) << "each exchange while it is away tries once";
    const auto verlust = PortverlustAbholen();
    ASSERT_TRUE(verlust);
    EXPECT_EQ(*verlust, 21);
    EXPECT_FALSE(PortverlustAbholen()) << "one loss is handed out once";

    // Resetting the recorded delay shows that the 40 ms reaches the line opened next, rather than
    // being left over from the first line.
    zusatzMs = 0;
    eingesteckt = true;
    EXPECT_EQ(wache.Aufzaehlen(8, geraete), 2);
    EXPECT_TRUE(wache.Verbunden());
    EXPECT_EQ(zusatzMs, 40) << "the reopened line keeps the additional delay";
    EXPECT_EQ(Anfrage(wache), R_Erfolg);
    // The third attempt is the one made by Aufzaehlen; the Anfrage after it uses the reopened line
    // without opening again.
    EXPECT_EQ(oeffnungen, 3);
    EXPECT_FALSE(PortverlustAbholen());

    // A second pull is a loss of its own.
    gezogen = true;
    EXPECT_EQ(Anfrage(wache), R_PortFehlt);
    EXPECT_TRUE(PortverlustAbholen());
}

TEST_F(Portwachetest, ADeviceThatMustNotBeReopenedStaysAway)
{
    Portwache wache = Wache(false);
    gezogen = true;
    EXPECT_EQ(Anfrage(wache), R_PortFehlt);
    gezogen = false;
    EXPECT_EQ(Anfrage(wache), R_PortFehlt) << "never opened again behind the user's back";
    std::vector<rahmen::Antwort> geraete;
    EXPECT_EQ(wache.Aufzaehlen(8, geraete), R_PortFehlt);
    EXPECT_TRUE(PortverlustAbholen());
}

TEST_F(Portwachetest, OtherFaultsAreNoLoss)
{
    Portwache wache = Wache(true);
    // Faults other than R_PortFehlt, to show that they neither drop the line nor count as a loss.
    struct Stumm : Transport {
        int16_t Austausch(const rahmen::Anfrage&, rahmen::Antwort&) override { return R_KeineAntwort; }
        int16_t Scannen(uint8_t, Scanergebnis&) override { return R_AntwortGestoert; }
        void SetzeZusatzverzoegerung(int) override {}
    };
    Portwache stumm(22, std::make_unique<Stumm>(), nullptr);
    EXPECT_EQ(Anfrage(stumm), R_KeineAntwort);
    std::vector<rahmen::Antwort> geraete;
    EXPECT_EQ(stumm.Aufzaehlen(8, geraete), R_AntwortGestoert);
    EXPECT_TRUE(stumm.Verbunden());
    EXPECT_FALSE(PortverlustAbholen());
    // The other watched port, whose line was never pulled, keeps answering.
    EXPECT_EQ(Anfrage(wache), R_Erfolg);
}
