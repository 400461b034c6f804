#include "app/Startzeit.h"

#include "support/Testfall.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

using namespace kovra;

namespace {

class StartzeitTest : public test::Testfall {
protected:
    // Delivers what is queued, as the event loop would between two inputs.
    static void Ereignisse()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(StartzeitTest, ReportsOnceWhenTheWindowIsFirstOnTheScreen)
{
    QWidget fenster;
    int gemeldet = 0;
    Startzeit startzeit(fenster, [&] { ++gemeldet; });
    Ereignisse();
    EXPECT_EQ(gemeldet, 0) << "nothing shown yet";

    // Another window on the screen is not the one watched.
    QWidget anderes;
    anderes.show();
    Ereignisse();
    EXPECT_EQ(gemeldet, 0) << "another window";

    fenster.show();
    Ereignisse();
    EXPECT_EQ(gemeldet, 1) << "shown";
    EXPECT_TRUE(fenster.windowHandle()->isExposed());

    fenster.hide();
    fenster.show();
    Ereignisse();
    EXPECT_EQ(gemeldet, 1) << "the first time only";
}

} // namespace
