/*
 * A first instance listens on a local socket inside a given folder, and a later start hands its
 * command line to it instead of starting again. UebergebenOderLauschen returns false when the
 * caller became the listener and true when it handed its line over; Zustellen then lets received
 * lines reach befehlszeileEmpfangen, and Warteschlange keeps lines back until Bereit is called.
 * The Privatordner tests check the folder that holds the socket: it is created or tightened to
 * mode 0700 and refused when another user owns it or put a link in its place.
 * LaufzeitordnerSichern supplies a private runtime folder when XDG_RUNTIME_DIR is missing.
 */
#include "app/EinzelInstanz.h"
#include "app/Privatordner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kovra;

namespace {

// The kernel takes the connection and the line before the first instance's
// event loop gets to them, so both instances can live in one thread; the
// loop runs until the lines were read (the bound only stops a lost line
// from hanging the test).
void LeitungLesen(const QStringList& empfangen, qsizetype erwartet)
{
    // Events are processed in rounds of at most 50 ms; the loop ends as soon as erwartet lines
    // have arrived or after 5000 ms.
    QElapsedTimer uhr;
    uhr.start();
    while (empfangen.size() < erwartet && uhr.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

mode_t Rechte(const QString& pfad)
{
    // lstat reports a symbolic link itself rather than its target; only the permission bits are
    // kept, so a folder with mode 040700 gives 0700.
    struct stat info {};
    // On failure 07777 is returned, which equals no mode a test expects, so a missing path fails
    // the comparison.
    return ::lstat(QFile::encodeName(pfad).constData(), &info) == 0 ? info.st_mode & 0777 : 07777;
}

} // namespace

TEST(EinzelInstanz, SecondStartHandsItsCommandLineToTheFirst)
{
    QTemporaryDir ordner;
    EinzelInstanz erste(ordner.path());
    ASSERT_FALSE(erste.UebergebenOderLauschen(QStringLiteral("x"))) << "nobody listens yet: the first listens";
    // Lines are only delivered while LeitungLesen processes events, so connecting the signal after
    // Zustellen still catches the first line.
    erste.Zustellen();

    QStringList empfangen;
    QObject::connect(&erste, &EinzelInstanz::befehlszeileEmpfangen, [&](const QString& zeile) { empfangen << zeile; });

    // Quotes, a space, a tab and a non-ASCII letter must all arrive unchanged.
    const QString zeile = QStringLiteral("\"/data/run 1.bmd\"\t\"/data/ü.bmd\"");
    EinzelInstanz zweite(ordner.path());
    EXPECT_TRUE(zweite.UebergebenOderLauschen(zeile));
    LeitungLesen(empfangen, 1);
    EXPECT_EQ(empfangen, QStringList({zeile}));
}

TEST(EinzelInstanz, LinesHandedOverDuringStartUpWaitUntilTheProgramIsReady)
{
    QStringList zugestellt;
    Warteschlange schlange([&](const QString& zeile) { zugestellt << zeile; });
    // The first instance still shows its start-up dialogs.
    schlange.Annehmen(QStringLiteral("\"/a.bmd\""));
    schlange.Annehmen(QStringLiteral("\"/b.bmd\""));
    EXPECT_TRUE(zugestellt.isEmpty()) << "nobody could open them yet";
    // Bereit hands over every held line in the order it was accepted.
    schlange.Bereit();
    EXPECT_EQ(zugestellt, QStringList({"\"/a.bmd\"", "\"/b.bmd\""})) << "delivered in order once ready";
    schlange.Annehmen(QStringLiteral("\"/c.bmd\""));
    // value returns an empty string when fewer than three lines arrived, so a missing line fails
    // the comparison.
    EXPECT_EQ(zugestellt.value(2), QStringLiteral("\"/c.bmd\"")) << "later lines go straight through";
}

TEST(EinzelInstanz, ALineHandedOverBeforeTheFirstIsReadyArrivesWhenItIs)
{
    QTemporaryDir ordner;
    EinzelInstanz erste(ordner.path());
    // Listening without Zustellen: the first instance accepts connections but is not ready to
    // deliver.
    ASSERT_TRUE(erste.Lauschen());
    QStringList empfangen;
    QObject::connect(&erste, &EinzelInstanz::befehlszeileEmpfangen, [&](const QString& zeile) { empfangen << zeile; });
    EinzelInstanz zweite(ordner.path());
    // The handover succeeds even though the first instance is not ready; the line waits until
    // Zustellen.
    ASSERT_TRUE(zweite.AnErsteUebergeben(QStringLiteral("\"/a.bmd\"")));
    erste.Zustellen();
    LeitungLesen(empfangen, 1);
    EXPECT_EQ(empfangen, QStringList({"\"/a.bmd\""}));
}

TEST(EinzelInstanz, AStaleSocketIsReplacedALiveOneIsNot)
{
    QTemporaryDir ordner;
    {
        // alt is destroyed at the end of this block, leaving a socket path that nobody answers on.
        EinzelInstanz alt(ordner.path());
        ASSERT_TRUE(alt.Lauschen());
    }
    EinzelInstanz erste(ordner.path());
    // false: erste replaced the stale socket and listens itself.
    EXPECT_FALSE(erste.UebergebenOderLauschen(QStringLiteral("x")));
    EinzelInstanz zweite(ordner.path());
    EXPECT_TRUE(zweite.UebergebenOderLauschen(QStringLiteral("y"))) << "the first one's socket still answers";
}

TEST(Privatordner, IsCreatedForTheUserAlone)
{
    QTemporaryDir basis;
    const Privatordner neu = PrivatenOrdnerSichern(basis.path());
    ASSERT_TRUE(neu.fehler.isEmpty()) << qPrintable(neu.fehler);
    EXPECT_EQ(Rechte(neu.pfad), mode_t(0700));

    // Left open by someone (or an old umask): tightened, not trusted as is.
    ::chmod(QFile::encodeName(neu.pfad).constData(), 0777);
    const Privatordner wieder = PrivatenOrdnerSichern(basis.path());
    EXPECT_EQ(wieder.pfad, neu.pfad);
    EXPECT_EQ(Rechte(wieder.pfad), mode_t(0700));

    EinzelInstanz instanz(neu.pfad);
    ASSERT_TRUE(instanz.Lauschen());
    EXPECT_TRUE(instanz.SocketPfad().startsWith(neu.pfad + QLatin1Char('/')));
}

TEST(Privatordner, WhatAnotherUserPutInItsPlaceIsRefused)
{
    // The planted objects only matter if they sit at the exact path PrivatenOrdnerSichern uses,
    // built from the effective user id.
    const QString name = QStringLiteral("/kovralog-") + QString::number(geteuid());
    {
        // Another local user was first and left a symbolic link to a folder of theirs.
        QTemporaryDir basis, fremd;
        ASSERT_TRUE(QFile::link(fremd.path(), basis.path() + name));
        const Privatordner r = PrivatenOrdnerSichern(basis.path());
        EXPECT_TRUE(r.pfad.isEmpty());
        EXPECT_FALSE(r.fehler.isEmpty());
    }
    {
        QTemporaryDir basis;
        ASSERT_EQ(::mkdir(QFile::encodeName(basis.path() + name).constData(), 0700), 0);
        // chown succeeds only for root; as an ordinary user the second half of the test is
        // skipped.
        if (::chown(QFile::encodeName(basis.path() + name).constData(), 65534, 65534) != 0)
            GTEST_SKIP() << "only root can give a folder to another user";
        const Privatordner r = PrivatenOrdnerSichern(basis.path());
        EXPECT_TRUE(r.pfad.isEmpty());
        EXPECT_TRUE(r.fehler.contains(QLatin1String("another user"))) << qPrintable(r.fehler);
    }
}

TEST(Privatordner, WithoutASessionTheProcessGetsAPrivateRuntimeFolder)
{
    // The environment as it was, for the tests after this one.
    struct Variable {
        const char* name;
        // Default member initializers run in declaration order, and name is declared first, so
        // these can read it.
        bool gesetzt = qEnvironmentVariableIsSet(name);
        QByteArray wert = qgetenv(name);
        // The destructors restore both variables, setting or unsetting each as it was before the
        // test.
        ~Variable() { gesetzt ? qputenv(name, wert) : qunsetenv(name); }
    } laufzeit{"XDG_RUNTIME_DIR"}, temp{"TMPDIR"};
    QTemporaryDir tmp;
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    LaufzeitordnerSichern();
    const QString ordner = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_TRUE(ordner.startsWith(tmp.path() + QLatin1Char('/'))) << qPrintable(ordner);
    // The created folder lies below TMPDIR and is readable by its owner alone.
    EXPECT_EQ(Rechte(ordner), mode_t(0700));
}
