/*
 * Tests the main window's logic without the main window: a Fensterregister filled with
 * TestQDXFenster doubles stands in for the open windows, and Leiste records each toolbar index
 * switched on, off, shown or hidden. Each helper reads the registry and the global Zustand, then
 * sets toolbar state, polls windows or closes lost ones; SetUp resets that global state so flags
 * set in one test never reach the next.
 */
#include "app/Hauptfensterlogik.h"
#include "state/Programmzustand.h"

#include "shell/Befehlsverteiler.h"
#include "support/TestUmgebung.h"
#include "support/Testfenster.h"

#include <gtest/gtest.h>

#include <map>

using namespace kovra;
using test::TestQDXFenster;

namespace {

// Only the last value per index is kept; at() throws for an index never set, so the checks with
// at() also prove the index was touched.
struct Leiste : Werkzeugschalter {
    std::map<int, bool> aktiv, sichtbar;
    void SetzeAktiv(int i, bool a) override { aktiv[i] = a; }
    void SetzeSichtbar(int i, bool s) override { sichtbar[i] = s; }
};

class Hauptfensterlogik : public testing::Test {
protected:
    void SetUp() override { test::FrischerZustand(); }

    // Takes the lowest free slot; address 0 stands for a file window, any other address for an
    // instrument.
    TestQDXFenster& Oeffne(int16_t adresse)
    {
        const int16_t slot = reg.FreierQDXPlatz();
        reg.QDXStatus[slot].Basisadresse = adresse;
        fenster.push_back(std::make_unique<TestQDXFenster>(reg, slot));
        return *fenster.back();
    }

    Fensterregister reg;
    // Declared after reg, so the doubles are destroyed before the registry they were built with.
    std::vector<std::unique_ptr<TestQDXFenster>> fenster;
};

} // namespace

TEST_F(Hauptfensterlogik, ToolbarTableMatchesItsCommandWords)
{
    // Seventeen entries, numbered 1 to 17 in table order.
    ASSERT_EQ(kWerkzeugleiste.size(), 17u);
    for (std::size_t i = 0; i < kWerkzeugleiste.size(); ++i)
        EXPECT_EQ(kWerkzeugleiste[i].index, int(i) + 1);
    EXPECT_STREQ(kWerkzeugleiste[8].befehlswort, "read");
    EXPECT_FALSE(kWerkzeugleiste[5].sichtbarBeimStart); // store stays hidden
    EXPECT_EQ(kWerkzeugleiste[11].befehlswort, nullptr);
}

TEST_F(Hauptfensterlogik, ButtonsOffPicksTheHighestLiveSlot)
{
    Oeffne(3);
    Oeffne(0); // a file window
    Oeffne(7);
    Oeffne(0);
    Leiste leiste;
    // Slots 1 to 4 hold addresses 3, 0, 7 and 0; the highest live slot is 3, and QDX_Aktiv takes
    // that slot number.
    QDXButtonsAus(reg, leiste);
    EXPECT_EQ(Zustand().QDX_Aktiv, 3);
    for (const int i : {2, 3, 7, 8, 9, 11})
        EXPECT_FALSE(leiste.aktiv.at(i)) << i;
    EXPECT_FALSE(leiste.sichtbar.at(6));

    reg.QDXFreigeben(1);
    reg.QDXFreigeben(3);
    QDXButtonsAus(reg, leiste);
    // After freeing slots 1 and 3 only file windows remain, so no slot is live and QDX_Aktiv falls
    // to 0.
    EXPECT_EQ(Zustand().QDX_Aktiv, 0);
}

TEST_F(Hauptfensterlogik, CheckMDIMenuesFollowsTheLoggers)
{
    auto& a = Oeffne(1);
    auto& b = Oeffne(2);
    auto& datei = Oeffne(0);
    Leiste leiste;

    CheckMDIMenues(reg, leiste);
    EXPECT_FALSE(leiste.aktiv[7]);
    EXPECT_FALSE(leiste.aktiv[9]);
    EXPECT_FALSE(leiste.aktiv[13]);

    a.logger = true;
    b.logger = true;
    b.hatDaten = true;
    CheckMDIMenues(reg, leiste);
    EXPECT_TRUE(leiste.aktiv[7]);
    EXPECT_TRUE(leiste.aktiv[9]);
    EXPECT_TRUE(leiste.aktiv[11]);
    EXPECT_FALSE(leiste.aktiv[8]);

    a.aktiv = true;
    datei.datensaetze = 10;
    CheckMDIMenues(reg, leiste);
    EXPECT_TRUE(leiste.aktiv[8]);
    EXPECT_TRUE(leiste.aktiv[13]) << "a file window with data allows a diagram";

    // A logger flag on a file window does not count.
    a.logger = b.logger = false;
    datei.logger = datei.hatDaten = true;
    CheckMDIMenues(reg, leiste);
    EXPECT_FALSE(leiste.aktiv[7]);
    EXPECT_FALSE(leiste.aktiv[9]);
}

TEST_F(Hauptfensterlogik, ClearOpensOnlyWhenALiveLoggerHoldsSomething)
{
    auto& a = Oeffne(1);
    auto& datei = Oeffne(0);
    // Fifty records in a file window do not count; only a live window that is mehrfach or holds an
    // info record does.
    datei.infoDatensaetze = 50;
    EXPECT_FALSE(LoggerLoeschenMoeglich(reg));
    a.mehrfach = true;
    EXPECT_TRUE(LoggerLoeschenMoeglich(reg));
    a.mehrfach = false;
    a.infoDatensaetze = 1;
    EXPECT_TRUE(LoggerLoeschenMoeglich(reg));
}

TEST_F(Hauptfensterlogik, TimerPollsLiveWindowsAndClosesLostOnes)
{
    auto& a = Oeffne(1);
    auto& datei = Oeffne(0);
    auto& b = Oeffne(2);
    b.antwortet = false;
    int dialogeGeschlossen = 0;
    // The first action counts closed dialogs, the second names the active child whose menus are
    // checked.
    TimerAktionen aktionen{[&] { ++dialogeGeschlossen; }, [&]() -> Kindfenster* { return &a; }};

    TimerTick(reg, aktionen);
    EXPECT_EQ(Zustand().QDX_Aktiv, 0);
    EXPECT_EQ(a.abfragen, 0) << "no poll while QDX_Aktiv is 0";

    Zustand().QDX_Aktiv = 1;
    TimerTick(reg, aktionen);
    EXPECT_EQ(a.abfragen, 1);
    EXPECT_EQ(datei.abfragen, 0);
    EXPECT_EQ(b.abfragen, 1);
    // b in slot 3 does not answer: the tick frees its slot, closes the dialogs once and checks the
    // active child's menus once.
    EXPECT_FALSE(reg.QDXInBenutzung(3)) << "the lost instrument's window was closed";
    EXPECT_EQ(dialogeGeschlossen, 1);
    EXPECT_EQ(a.menuePruefungen, 1);
}

TEST_F(Hauptfensterlogik, TimerRestsWhileTheBusIsBusy)
{
    auto& a = Oeffne(1);
    Zustand().QDX_Aktiv = 1;
    // Each busy flag alone stops a tick from polling; it is cleared again before the next flag is
    // tried.
    for (bool* flag :
         {&Zustand().LoggerDialogOffen, &Zustand().SuchDialogOffen, &Zustand().QDXLaedt, &Zustand().AnsichtLaedt}) {
        *flag = true;
        TimerTick(reg, {});
        *flag = false;
    }
    EXPECT_EQ(a.abfragen, 0);
    Zustand().AuslesenAktiv = true; // not consulted by the timer
    TimerTick(reg, {});
    EXPECT_EQ(a.abfragen, 1);
}

TEST_F(Hauptfensterlogik, ReadOutBlocksEveryCommandButLanguageAndAbout)
{
    Befehlsverteiler befehle;
    int geoeffnet = 0, info = 0;
    befehle.Registriere(Befehle::Oeffnen, [&] { ++geoeffnet; });
    befehle.Registriere(
        Befehle::Info, [&] { ++info; }, true);

    EXPECT_TRUE(befehle.Ausfuehren(Befehle::Oeffnen));
    // A command word with no registered action returns false.
    EXPECT_FALSE(befehle.Ausfuehren(QStringLiteral("read_add"))) << "no action";
    Zustand().AuslesenAktiv = true;
    EXPECT_FALSE(befehle.Ausfuehren(Befehle::Oeffnen));
    EXPECT_TRUE(befehle.Ausfuehren(Befehle::Info));
    EXPECT_EQ(geoeffnet, 1);
    EXPECT_EQ(info, 1);
}
