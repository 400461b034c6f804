/*
 * Checks the slot registry for QDX and diagram windows: slot 0 is never handed out, the lowest
 * free slot comes first and the table grows by one when none is free, freeing never shrinks it,
 * and a QDX slot is live only once it has a base address.
 */
#include "shell/Fensterregister.h"

#include <gtest/gtest.h>

using namespace kovra;

TEST(Fensterregister, EmptyRegistryHoldsOnlySlotZero)
{
    Fensterregister reg;
    EXPECT_EQ(reg.QDXAnzahlPlaetze(), 1);
    EXPECT_EQ(reg.DiagrammAnzahlPlaetze(), 1);
    EXPECT_FALSE(reg.FensterOffen());
    EXPECT_FALSE(reg.QDXInBenutzung(0));
}

TEST(Fensterregister, FreedSlotsAreReusedFirst)
{
    Fensterregister reg;
    EXPECT_EQ(reg.FreierQDXPlatz(), 1);
    EXPECT_EQ(reg.FreierQDXPlatz(), 2);
    EXPECT_EQ(reg.FreierQDXPlatz(), 3);
    EXPECT_TRUE(reg.FensterOffen());

    reg.QDXFreigeben(2);
    EXPECT_EQ(reg.FreierQDXPlatz(), 2);
    EXPECT_EQ(reg.FreierQDXPlatz(), 4);

    reg.QDXFreigeben(3);
    reg.QDXFreigeben(1);
    EXPECT_EQ(reg.FreierQDXPlatz(), 1) << "the lowest free slot comes first";
    EXPECT_EQ(reg.QDXAnzahlPlaetze(), 5) << "the registry never shrinks";
}

TEST(Fensterregister, NewSlotIsInUseAndLiveOnlyWithAnAddress)
{
    Fensterregister reg;
    const int16_t datei = reg.FreierQDXPlatz();
    const int16_t geraet = reg.FreierQDXPlatz();
    reg.QDXStatus[geraet].Basisadresse = 5;
    EXPECT_TRUE(reg.QDXInBenutzung(datei));
    EXPECT_FALSE(reg.QDXLive(datei));
    EXPECT_TRUE(reg.QDXLive(geraet));
    reg.QDXFreigeben(geraet);
    EXPECT_FALSE(reg.QDXLive(geraet));
}

TEST(Fensterregister, DiagramSlotsWorkAlike)
{
    Fensterregister reg;
    EXPECT_EQ(reg.FreierDiagrammPlatz(), 1);
    EXPECT_EQ(reg.FreierDiagrammPlatz(), 2);
    reg.DiagrammFreigeben(1);
    EXPECT_TRUE(reg.FensterOffen());
    reg.DiagrammFreigeben(2);
    EXPECT_FALSE(reg.FensterOffen());
    EXPECT_EQ(reg.FreierDiagrammPlatz(), 1);
}

TEST(Fensterregister, RegisteringAtAGivenSlotGrowsWithFreeSlots)
{
    Fensterregister reg;
    reg.QDXPlatzSichern(4);
    EXPECT_EQ(reg.QDXAnzahlPlaetze(), 5);
    EXPECT_FALSE(reg.FensterOffen()) << "grown slots stay free until registered";
    // Frei = 0 takes slot 4 by hand; slots 1 to 3 are still free, so the lowest of them comes
    // next.
    reg.QDXStatus[4].Frei = 0;
    EXPECT_EQ(reg.FreierQDXPlatz(), 1);
    reg.DiagrammPlatzSichern(2);
    EXPECT_EQ(reg.DiagrammAnzahlPlaetze(), 3);
    // Neither an index past the end nor slot 0 changes the table: it keeps its five places.
    reg.QDXFreigeben(99); // out of range: ignored
    reg.QDXPlatzSichern(0);
    EXPECT_EQ(reg.QDXAnzahlPlaetze(), 5);
}
