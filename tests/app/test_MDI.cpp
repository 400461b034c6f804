/*
 * Drives the started main window through its public methods and checks what a user sees and what
 * it does. It covers menu and toolbar texts in the stored language, the recent-files list, opening
 * files from the command line, shortcuts, saved placement, sub-window geometry, logger commands
 * and instruments that stop answering. Each test gets a fresh window from Starte. Tests then steer
 * behaviour by changing the shared program state (ComPort, AuslesenAktiv) or the window register.
 * Message boxes and the hourglass depth are read back from d.dialoge. Bus tests install a scripted
 * transport, give it the answers of each address, and close the port at the end.
 */
#include "app/MDI.h"
#include "state/Programmzustand.h"

#include "app/Programm.h"
#include "common/Programmversion.h"
#include "bus/Schnittstelle.h"
#include "instrument/QDXGeraet.h"
#include "settings/Einstellungen.h"
#include "support/Testfall.h"
#include "support/SkriptTransport.h"
#include "support/Testfenster.h"
#include "bus/quorlink/Quorlink.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "text/Texte.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <gtest/gtest.h>

using namespace kovra;

namespace {

// Fixture whose Starte helper hands each test a window that is already wired and started.
class MDIFenster : public test::Testfall {
protected:
    // The language base is set and the commands are wired before Starten runs, so the window
    // starts with both in place; the default base is 2000.
    std::unique_ptr<MDI> Starte(int16_t basis = 2000)
    {
        Zustand().SprachBasis = basis;
        auto mdi = std::make_unique<MDI>();
        BefehleVerdrahten(*mdi);
        mdi->Starten();
        return mdi;
    }
};

// Collects the top-level menu captions in menu-bar order, so they can be compared with a list of
// loaded texts.
QStringList Menuetitel(const MDI& mdi)
{
    QStringList titel;
    for (QAction* a : mdi.menuBar()->actions())
        titel << a->text();
    return titel;
}

} // namespace

TEST_F(MDIFenster, ShowsToolbarStatusBarAndMenusInTheStoredLanguage)
{
    // The port must be set before Starte, because the status panel is expected to read COM2
    // straight after starting.
    Zustand().ComPort = 2;
    auto mdi = Starte(1000);
    EXPECT_EQ(mdi->windowTitle(), QStringLiteral("KOVRALOG"));
    EXPECT_EQ(Menuetitel(*mdi), QStringList({LadeText(100), LadeText(160), LadeText(150), LadeText(199)}));
    EXPECT_EQ(mdi->Menueaktion(QStringLiteral("mnu_KSprache"))->text(), LadeTextAbsolut(1152));
    EXPECT_FALSE(mdi->Menueaktion(QStringLiteral("mnu_DExport"))->isEnabled());

    // An entry without a befehlswort must be a separator. Enabled state is checked only for
    // buttons visible at start. A tooltip id is looked up absolutely as 1000 plus tooltipText, so
    // a tooltipText of 7 reads text 1007.
    for (const Werkzeugknopf& k : kWerkzeugleiste) {
        QAction* a = mdi->Werkzeugaktion(k.index);
        EXPECT_EQ(a->isSeparator(), k.befehlswort == nullptr) << k.index;
        EXPECT_EQ(a->isVisible(), k.sichtbarBeimStart) << k.index;
        if (k.sichtbarBeimStart) {
            EXPECT_EQ(a->isEnabled(), k.aktivBeimStart) << k.index;
        }
        if (k.tooltipText) {
            EXPECT_EQ(a->toolTip(), LadeTextAbsolut(1000 + k.tooltipText)) << k.index;
        }
    }
    const auto* panel = mdi->findChild<QLabel*>(QStringLiteral("lbl_Schnittstelle"));
    // ASSERT rather than EXPECT, since the panel pointer is dereferenced on the next lines.
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->text(), QStringLiteral("COM2"));
    EXPECT_EQ(panel->toolTip(), LadeTextAbsolut(1302));
    EXPECT_FALSE(mdi->findChild<QLabel*>(QStringLiteral("lbl_Zeit"))->text().isEmpty());
    EXPECT_TRUE(mdi->findChild<QLabel*>(QStringLiteral("lbl_Datum"))
                    ->text()
                    .contains(QString::number(QDate::currentDate().year())));
    // The version is V, then the major, a dot, then minor and patch run together: 3, 6, 0 gives
    // V3.60, as the Programmversion test below confirms.
    EXPECT_EQ(Zustand().ProgVersion,
              QStringLiteral("V%1.%2%3").arg(KOVRA_VERSION_MAJOR).arg(KOVRA_VERSION_MINOR).arg(KOVRA_VERSION_PATCH));
    EXPECT_EQ(Zustand().FehlerPraefix, LadeTextAbsolut(1702) + QLatin1Char(' '));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty()) << "the library is current: no message 701";
}

TEST_F(MDIFenster, RecentFilesShowStoredPathsAndAreBlockedDuringReadOut)
{
    // Paths are added oldest first, so the newer /d/neu.bmd takes slot 1, and with only two
    // entries slot 3 stays hidden.
    Einstellungen::LetzteDateiHinzufuegen(QStringLiteral("/d/R&D/alt.bmd"));
    Einstellungen::LetzteDateiHinzufuegen(QStringLiteral("/d/neu.bmd"));
    auto mdi = Starte();
    QStringList geoeffnet;
    // The file opener is replaced by a recorder, so triggering a recent-file action only appends
    // its path.
    mdi->SetzeDateiOeffner([&](const QString& p) { geoeffnet << p; });

    auto* erste = mdi->findChild<QAction*>(QStringLiteral("mnu_DLetzteDatei1"));
    auto* dritte = mdi->findChild<QAction*>(QStringLiteral("mnu_DLetzteDatei3"));
    ASSERT_TRUE(erste && dritte);
    EXPECT_EQ(erste->text(), QStringLiteral("/d/neu.bmd"));
    EXPECT_TRUE(erste->isVisible());
    EXPECT_FALSE(dritte->isVisible());

    QStringList gemeldet;
    // letzteDateienGeaendert carries the whole list. Reopening the first entry keeps it first, so
    // the order stays newest, then older.
    QObject::connect(mdi.get(), &MDI::letzteDateienGeaendert, [&](const QStringList& l) { gemeldet = l; });
    erste->trigger();
    EXPECT_EQ(geoeffnet, QStringList({"/d/neu.bmd"}));
    EXPECT_EQ(gemeldet, QStringList({"/d/neu.bmd", "/d/R&D/alt.bmd"}));
    auto* zweite = mdi->findChild<QAction*>(QStringLiteral("mnu_DLetzteDatei2"));
    // Qt reads a single & in action text as an access-key marker, so the caption doubles it while
    // the opened path keeps the single &.
    EXPECT_EQ(zweite->text(), QStringLiteral("/d/R&&D/alt.bmd")) << "an & in a path is no access key";
    zweite->trigger();
    EXPECT_EQ(geoeffnet.last(), QStringLiteral("/d/R&D/alt.bmd"));

    // With a read-out active the recent-file action is ignored, so the count stays at the two
    // opens made before.
    Zustand().AuslesenAktiv = true;
    erste->trigger();
    EXPECT_EQ(geoeffnet.size(), 2);
}

TEST_F(MDIFenster, CommandLineOpensQuotedFilesAndReportsFailures)
{
    auto mdi = Starte();
    QStringList geoeffnet;
    // The path decides the outcome: kaputt throws error 53, abbruch throws kFehlerAbgebrochen, and
    // any other path opens normally.
    mdi->SetzeDateiOeffner([&](const QString& p) {
        geoeffnet << p;
        if (p.contains(QStringLiteral("kaputt")))
            throw Laufzeitfehler(53, QStringLiteral("File not found"));
        if (p.contains(QStringLiteral("abbruch")))
            throw Laufzeitfehler(kFehlerAbgebrochen, QStringLiteral("cancelled"));
    });

    // Paths are quoted and separated by a tab, so the space inside "/d/run 1.bmd" stays part of
    // the path.
    mdi->BefehlszeileVerarbeiten(QStringLiteral("\"/d/run 1.bmd\"\t\"/d/b.bmd\""));
    EXPECT_EQ(geoeffnet, QStringList({"/d/run 1.bmd", "/d/b.bmd"}));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());

    geoeffnet.clear();
    mdi->BefehlszeileVerarbeiten(QStringLiteral("\"/d/kaputt.bmd\"\t\"/d/b.bmd\""));
    EXPECT_EQ(geoeffnet, QStringList({"/d/kaputt.bmd"})) << "an error ends the processing";
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Warnung);
    EXPECT_EQ(d.dialoge.boxen[0].titel, LadeText(310));
    // The warning text is built as "Error ", the number, ": " and the thrown message.
    EXPECT_EQ(d.dialoge.boxen[0].text, QStringLiteral("Error 53: File not found"));

    mdi->BefehlszeileVerarbeiten(QStringLiteral("\"/d/abbruch.bmd\""));
    EXPECT_EQ(d.dialoge.boxen.size(), 1) << "a cancelled dialog is never reported";

    // What it cannot open is named once, and the rest still opens.
    geoeffnet.clear();
    // notes.txt and the extensionless messung are never handed to the opener, while the upper-case
    // RUN.BMD is. The rejected paths are joined with ", " into the placeholder of text 1710, in a
    // single box.
    mdi->BefehlszeileVerarbeiten(QStringLiteral("\"/d/notes.txt\"\t\"/d/RUN.BMD\"\t\"/d/messung\""));
    EXPECT_EQ(geoeffnet, QStringList({"/d/RUN.BMD"}));
    ASSERT_EQ(d.dialoge.boxen.size(), 2);
    EXPECT_EQ(d.dialoge.boxen[1].titel, LadeText(310));
    EXPECT_EQ(d.dialoge.boxen[1].text, LadeText(1710).arg(QStringLiteral("/d/notes.txt, /d/messung")));
}

TEST_F(MDIFenster, ToolbarDoesNothingDuringReadOut)
{
    auto mdi = Starte();
    int gesucht = 0;
    // Toolbar button 5 and the menu item mnu_MOeffnen are expected to run this same search
    // command, and the counter records each run.
    mdi->Befehle().Registriere(QStringLiteral("search"), [&] { ++gesucht; });
    QAction* suche = mdi->Werkzeugaktion(5);
    suche->trigger();
    EXPECT_EQ(gesucht, 1);
    // While AuslesenAktiv is set, neither the toolbar nor the menu reaches the command, so the
    // count stays 1 until the flag is cleared.
    Zustand().AuslesenAktiv = true;
    suche->trigger();
    mdi->Menueaktion(QStringLiteral("mnu_MOeffnen"))->trigger();
    EXPECT_EQ(gesucht, 1);
    Zustand().AuslesenAktiv = false;
    mdi->Menueaktion(QStringLiteral("mnu_MOeffnen"))->trigger();
    EXPECT_EQ(gesucht, 2) << "menu and toolbar share the command";
}

TEST_F(MDIFenster, ClosingWritesPlacementAndIsRefusedWhileWindowsRemain)
{
    auto mdi = Starte();
    mdi->showNormal();
    mdi->resize(800, 500);
    EXPECT_TRUE(mdi->close());
    // Width is stored in twips: 800 pixels at 96 dpi give 800 * 1440 / 96 = 12000. The tolerance
    // of 1 absorbs rounding, and zustand 0 follows from showNormal.
    const Einstellungen::Fensterplatz p = Einstellungen::LeseFensterplatz();
    EXPECT_EQ(p.zustand, 0);
    EXPECT_NEAR(p.breite, 800 * 1440.0 / mdi->logicalDpiX(), 1);

    // A window that stays registered (its user kept it open) stops the closing.
    auto zweites = Starte();
    // The test relies on FreierQDXPlatz leaving a register slot taken, which is enough for close()
    // to refuse.
    Register().FreierQDXPlatz();
    EXPECT_FALSE(zweites->close());
}

TEST_F(MDIFenster, MenusCarryTheKeysDesktopUsersKnow)
{
    auto mdi = Starte();
    const std::pair<const char*, QKeySequence> tasten[] = {
        {"mnu_DOeffnen", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnu_DEnde", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const auto& [name, taste] : tasten)
        EXPECT_EQ(mdi->Menueaktion(QLatin1String(name))->shortcut(), taste) << name;
    const auto* hilfe = mdi->findChild<QAction*>(QStringLiteral("act_Handbuch"));
    ASSERT_TRUE(hilfe);
    EXPECT_EQ(hilfe->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(MDIFenster, TheFirstStartOpensLargeAStoredPlaceOnAScreenThatIsGoneComesBack)
{
    const QRect bildschirm = QGuiApplication::primaryScreen()->availableGeometry();
    {
        auto mdi = Starte();
        // With no stored placement, the first start takes four fifths of the available screen
        // size: 1920 x 1040 gives 1536 x 832.
        EXPECT_EQ(mdi->normalGeometry().size(), bildschirm.size() * 4 / 5) << "not 600 x 400 in a corner";
    }
    Einstellungen::Fensterplatz weit;
    weit.zustand = 0;
    weit.links = weit.oben = 1e6; // twips: far beyond any screen
    // The stored position lies off every screen, so the window is expected to bring its top-left
    // corner back onto the primary screen.
    Einstellungen::SchreibeFensterplatz(weit);
    auto mdi = Starte();
    EXPECT_TRUE(bildschirm.contains(mdi->normalGeometry().topLeft())) << mdi->normalGeometry().x();
}

TEST_F(MDIFenster, NewWindowsOpenInsideTheWorkArea)
{
    auto mdi = Starte();
    mdi->showNormal();
    // Five windows with 199-character captions in a 900 x 600 main window: each sub-window's whole
    // rectangle must lie inside the viewport.
    mdi->resize(900, 600);
    // Long captions and more windows than fit: each still lies wholly inside.
    for (int i = 0; i < 5; ++i)
        mdi->DiagrammFensterOeffnen(QString(199, QLatin1Char('x')));
    const QRect flaeche(QPoint(), mdi->Arbeitsflaeche()->viewport()->size());
    ASSERT_EQ(mdi->Arbeitsflaeche()->subWindowList().size(), 5);
    for (const QMdiSubWindow* sub : mdi->Arbeitsflaeche()->subWindowList())
        EXPECT_TRUE(flaeche.contains(sub->geometry()))
            << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height();
    // The sub-windows are closed before the window is destroyed at the end of the test.
    for (QMdiSubWindow* sub : mdi->Arbeitsflaeche()->subWindowList())
        sub->close();
}

TEST_F(MDIFenster, LoggerCommandsReachTheirDialogs)
{
    auto mdi = Starte();
    QStringList geoeffnet;
    int sanduhrBeimLesen = 0;
    // The four callbacks are given in start, stop, read, clear order and run through their command
    // words. The read callback records the hourglass depth while it runs.
    mdi->SetzeLoggerdialoge({[&] { geoeffnet << "start"; }, [&] { geoeffnet << "stop"; },
                             [&] {
                                 geoeffnet << "read";
                                 sanduhrBeimLesen = d.dialoge.sanduhrTiefe;
                             },
                             [&] { geoeffnet << "clear"; }});
    for (const char* wort : {"start", "stop", "read", "clear"})
        mdi->Befehle().Ausfuehren(QLatin1String(wort));
    // With no instrument holding info records, clear never reaches its dialog.
    EXPECT_EQ(geoeffnet, QStringList({"start", "stop", "read"})) << "nothing to clear";
    EXPECT_EQ(sanduhrBeimLesen, 1);
    EXPECT_EQ(d.dialoge.sanduhrTiefe, 0);

    // A test instrument in the free slot, with base address 1 and 12 info records, lets
    // LoggerLoeschen reach the clear dialog. The slot is released afterwards so the register is
    // empty again.
    test::TestQDXFenster geraet(Register(), Register().FreierQDXPlatz());
    Register().QDXStatus[1].Basisadresse = 1;
    geraet.infoDatensaetze = 12;
    mdi->LoggerLoeschen();
    EXPECT_EQ(geoeffnet.last(), QStringLiteral("clear"));
    Register().QDXFreigeben(1);
}

TEST(Programmversion, LibraryVersionCheckAndTexts)
{
    // 536 counts as outdated and 537 does not, so 537 is the lowest accepted library version.
    EXPECT_TRUE(BibliothekVeraltet(536));
    EXPECT_FALSE(BibliothekVeraltet(537));
    EXPECT_EQ(ProgVersionText({3, 6, 0}), QStringLiteral("V3.60"));
    EXPECT_EQ(ProgVersionText({1, 12, 3}), QStringLiteral("V1.123"));
    // The high byte is printed as a hex digit and the low byte as two digits: 0x0A05 gives A.05. A
    // nonzero second argument appends the delay.
    EXPECT_EQ(BibliotheksversionText(0x0219, 0), QStringLiteral("QUORLINK bus library 2.19"));
    EXPECT_EQ(BibliotheksversionText(0x0A05, 40), QStringLiteral("QUORLINK bus library A.05 AdditonalDelay 40"));
    // Major version 0, or a nonzero patch, marks a prerelease. InfoTitel drops a zero patch,
    // giving V1.0, but shows V1.2.3 in full.
    EXPECT_TRUE(IstVorabversion({0, 9, 0}));
    EXPECT_TRUE(IstVorabversion({1, 0, 2}));
    EXPECT_FALSE(IstVorabversion({1, 0, 0}));
    Zustand().SprachBasis = 2000;
    EXPECT_EQ(InfoTitel({1, 0, 0}), QStringLiteral("KOVRALOG V1.0"));
    EXPECT_EQ(InfoTitel({1, 2, 3}), QStringLiteral("KOVRALOG V1.2.3"));
}

TEST_F(MDIFenster, LostInstrumentIsReportedOnceAndItsWindowCloses)
{
    auto mdi = Starte();
    auto transport = std::make_unique<test::SkriptTransport>();
    test::SkriptTransport* bus = transport.get();
    quorlink::OeffneMitTransport(std::move(transport), 8);
    using namespace quorlink;
    // Setze scripts the answers that address 11 gives for each function; together they are enough
    // for QDXFensterOeffnen to bring the instrument up in slot 1.
    bus->Setze(11, F_Kanalzahl, 0, 1);
    bus->Setze(11, F_Firmware, 0, 0, {15});
    bus->Setze(11, F_Nachkommastellen, 0, 1);
    bus->Setze(11, F_Messwert, 0, 1, {21.5});
    bus->Setze(11, F_UhrLesen, 0, 0, {45000.5});

    const int16_t slot = mdi->QDXFensterOeffnen(QStringLiteral("Address 11 QDX 3xxx"), 11);
    ASSERT_EQ(slot, 1);
    EXPECT_TRUE(Register().QDXLive(1));
    EXPECT_EQ(Zustand().QDX_Aktiv, 1);
    EXPECT_EQ(mdi->Arbeitsflaeche()->subWindowList().size(), 1);
    // While an instrument window uses the port, toolbar button 15 stays disabled.
    EXPECT_FALSE(mdi->Werkzeugaktion(15)->isEnabled()) << "the port is in use";

    mdi->TimerAbgelaufen();
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());

    // One poll without an answer is a noisy line, not a lost instrument.
    bus->schweigen[11] = true;
    // Silence for one poll fewer than kFehlabfragenBisVerloren keeps the instrument live with no
    // message; the next poll declares it lost.
    for (int i = 1; i < QDXGeraet::kFehlabfragenBisVerloren; ++i) {
        mdi->TimerAbgelaufen();
        EXPECT_TRUE(d.dialoge.boxen.isEmpty()) << i;
        EXPECT_TRUE(Register().QDXLive(1)) << i;
    }
    mdi->TimerAbgelaufen();
    // The lost window goes away through deferred deletion, so posted DeferredDelete events are
    // delivered before the sub-window list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(703));
    EXPECT_FALSE(Register().QDXInBenutzung(1));
    EXPECT_TRUE(mdi->Arbeitsflaeche()->subWindowList().isEmpty());
    EXPECT_EQ(Zustand().QDX_Aktiv, 0);
    EXPECT_TRUE(mdi->Werkzeugaktion(15)->isEnabled()) << "the port is free again";

    mdi->TimerAbgelaufen();
    EXPECT_EQ(d.dialoge.boxen.size(), 1) << "reported once";
    // The scripted port is closed so that later tests start with no bus open.
    quorlink::QLCloseCom();
}

TEST_F(MDIFenster, InstrumentsLostInTheSamePollAreReportedInOneMessage)
{
    auto mdi = Starte();
    auto transport = std::make_unique<test::SkriptTransport>();
    test::SkriptTransport* bus = transport.get();
    quorlink::OeffneMitTransport(std::move(transport), 8);
    using namespace quorlink;
    const int16_t adressen[] = {11, 21, 31};
    for (const int16_t a : adressen) {
        bus->Setze(a, F_Kanalzahl, 0, 1);
        bus->Setze(a, F_Firmware, 0, 0, {15});
        bus->Setze(a, F_Nachkommastellen, 0, 1);
        bus->Setze(a, F_Messwert, 0, 1, {21.5});
        bus->Setze(a, F_UhrLesen, 0, 0, {45000.5});
        mdi->QDXFensterOeffnen(QStringLiteral("Address %1").arg(a), a);
    }
    ASSERT_EQ(mdi->Arbeitsflaeche()->subWindowList().size(), 3);

    // The adapter's line goes dead: no instrument answers any more.
    for (const int16_t a : adressen)
        bus->schweigen[a] = true;
    // All three instruments fall silent together, so they are lost in the same poll. One box that
    // starts with text 703 must then name every window's caption.
    for (int i = 0; i < QDXGeraet::kFehlabfragenBisVerloren; ++i)
        mdi->TimerAbgelaufen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(d.dialoge.boxen.size(), 1) << "one message, not one box per window";
    EXPECT_TRUE(d.dialoge.boxen[0].text.startsWith(LadeText(703)));
    for (const int16_t a : adressen)
        EXPECT_TRUE(d.dialoge.boxen[0].text.contains(QStringLiteral("Address %1").arg(a))) << a;
    EXPECT_TRUE(mdi->Arbeitsflaeche()->subWindowList().isEmpty());
    quorlink::QLCloseCom();
}
