/*
 * Checks the first-start rectangle, which in both cases is the work area cut to 80% of its width
 * and height and centred in it, and InFlaeche, which moves a window inside an area and shrinks it
 * when it is too big.
 */
#include "app/Fensterlage.h"

#include <gtest/gtest.h>

using namespace kovra;

TEST(Fensterlage, TheFirstStartTakesMostOfTheScreen)
{
    // 1920 * 0.8 = 1536, leaving 192 on each side; 1080 * 0.8 = 864, leaving 108 above and below.
    EXPECT_EQ(ErsterStartRechteck(QRect(0, 0, 1920, 1080)), QRect(192, 108, 1536, 864));
    // A panel on the left: the work area starts beside it.
    EXPECT_EQ(ErsterStartRechteck(QRect(64, 0, 1000, 800)), QRect(164, 80, 800, 640));
}

TEST(Fensterlage, WindowsOpenInsideTheVisibleArea)
{
    const QRect flaeche(0, 0, 800, 600);
    const struct {
        const char* name;
        QRect fenster, erwartet;
    } faelle[] = {
        {"inside stays", QRect(10, 20, 300, 200), QRect(10, 20, 300, 200)},
        {"off to the lower right", QRect(700, 550, 300, 200), QRect(500, 400, 300, 200)},
        {"at a negative position (a long caption)", QRect(-900, -5, 300, 200), QRect(0, 0, 300, 200)},
        {"larger than the area", QRect(50, 50, 1200, 900), QRect(0, 0, 800, 600)},
    };
    // A window past the lower right is moved back until its right edge is at 800 and its bottom at
    // 600, giving 800 - 300 = 500 and 600 - 200 = 400.
    for (const auto& f : faelle)
        EXPECT_EQ(InFlaeche(f.fenster, flaeche), f.erwartet) << f.name;
}
