#include "app/EinzelInstanz.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kovra;

TEST(EinzelInstanz, SecondStartHandsItsCommandLineToTheFirst)
{
    EinzelInstanz erste;
    ASSERT_FALSE(erste.AnErsteUebergeben(QStringLiteral("x"))) << "nobody listens yet";
    ASSERT_TRUE(erste.Lauschen());

    QStringList empfangen;
    QObject::connect(&erste, &EinzelInstanz::befehlszeileEmpfangen,
                     [&](const QString& zeile) { empfangen << zeile; });

    // The kernel takes the connection and the line before the first
    // instance's event loop gets to them, so both can live in one thread.
    const QString zeile = QStringLiteral("\"/data/run 1.bmd\"\t\"/data/ü.bmd\"");
    EinzelInstanz zweite;
    EXPECT_TRUE(zweite.AnErsteUebergeben(zeile));

    QElapsedTimer uhr;
    uhr.start();
    while (empfangen.isEmpty() && uhr.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(empfangen, QStringList({zeile}));
}

TEST(EinzelInstanz, SocketIsPrivateToTheUser)
{
    EinzelInstanz instanz;
    ASSERT_TRUE(instanz.Lauschen());
    const QFileInfo ordner(QFileInfo(EinzelInstanz::SocketPfad()).path());
    EXPECT_FALSE(ordner.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    EXPECT_FALSE(ordner.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup));
}

TEST(EinzelInstanz, StaleSocketIsReplaced)
{
    {
        EinzelInstanz alt;
        ASSERT_TRUE(alt.Lauschen());
    }
    EinzelInstanz neu;
    EXPECT_TRUE(neu.Lauschen());
}
