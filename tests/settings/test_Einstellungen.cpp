/*
 * Tests for the settings functions in the `E` namespace and for `LeseStarteinstellungen`, each run
 * on the `Testfall` fixture, whose settings read as defaults until a test writes them. The
 * recent-files tests check both the list returned by `LetzteDateien` and the numbered
 * `RecentFile<i>` slots behind it. The other tests check the defaults, the handling of malformed
 * stored text, and values written and read back. One test also compares the key names saved to the
 * INI file against a fixed list.
 */
#include "app/Programmstart.h"
#include "settings/Einstellungen.h"
#include "state/Programmzustand.h"

#include "bus/Schnittstelle.h"
#include "settings/Regionalwerte.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace kovra;
namespace E = kovra::Einstellungen;

namespace {

class Einstellungen : public test::Testfall {
protected:
    // Reads slot `RecentFile<i>` directly instead of through `LetzteDateien`, so a test can see
    // where an entry is stored and not only where the list shows it.
    static QString Recent(int i)
    {
        return E::Lese(QStringLiteral("Recent Files"), QStringLiteral("RecentFile%1").arg(i));
    }
};

} // namespace

TEST_F(Einstellungen, FiveOpensKeepTheLastFourNewestFirst)
{
    // Five adds onto a list that holds four: the oldest, 1.bmd, drops out, and the newest comes
    // first, giving 5, 4, 3, 2.
    for (const char* pfad : {"/d/1.bmd", "/d/2.bmd", "/d/3.bmd", "/d/4.bmd", "/d/5.bmd"})
        EXPECT_TRUE(E::LetzteDateiHinzufuegen(QLatin1String(pfad)));
    EXPECT_EQ(E::LetzteDateien(), QStringList({"/d/5.bmd", "/d/4.bmd", "/d/3.bmd", "/d/2.bmd"}));

    // A file already listed keeps its place.
    EXPECT_FALSE(E::LetzteDateiHinzufuegen(QStringLiteral("/d/3.bmd")));
    EXPECT_EQ(E::LetzteDateien(), QStringList({"/d/5.bmd", "/d/4.bmd", "/d/3.bmd", "/d/2.bmd"}));
}

TEST_F(Einstellungen, RemovingMovesLaterEntriesUp)
{
    // Adding 4, 3, 2, 1 in turn leaves the list as 1, 2, 3, 4, newest first.
    for (const char* pfad : {"/d/4.bmd", "/d/3.bmd", "/d/2.bmd", "/d/1.bmd"})
        E::LetzteDateiHinzufuegen(QLatin1String(pfad));
    EXPECT_TRUE(E::LetzteDateiEntfernen(QStringLiteral("/d/2.bmd")));
    EXPECT_EQ(E::LetzteDateien(), QStringList({"/d/1.bmd", "/d/3.bmd", "/d/4.bmd"}));
    // Removing 2.bmd moves 3 and 4 up into slots 2 and 3, and the then unused slot 4 is deleted
    // rather than left empty.
    EXPECT_FALSE(E::Vorhanden(QStringLiteral("Recent Files"), QStringLiteral("RecentFile4")));

    // A path that is not listed returns false and changes nothing.
    EXPECT_FALSE(E::LetzteDateiEntfernen(QStringLiteral("/d/unknown.bmd")));
    EXPECT_TRUE(E::LetzteDateiEntfernen(QStringLiteral("/d/1.bmd")));
    // After 1.bmd goes, the raw slots hold 3 and 4 in slots 1 and 2, so entries move up in storage
    // and not only in the returned list.
    EXPECT_EQ(Recent(1), QStringLiteral("/d/3.bmd"));
    EXPECT_EQ(Recent(2), QStringLiteral("/d/4.bmd"));
    EXPECT_TRUE(E::LetzteDateiEntfernen(QStringLiteral("/d/3.bmd")));
    EXPECT_TRUE(E::LetzteDateiEntfernen(QStringLiteral("/d/4.bmd")));
    EXPECT_TRUE(E::LetzteDateien().isEmpty());
}

TEST_F(Einstellungen, EmptyFirstEntryMeansNoRecentFiles)
{
    // Only slot 2 is written, and an empty slot 1 ends the list, so the value in slot 2 is never
    // reached.
    E::Schreibe(QStringLiteral("Recent Files"), QStringLiteral("RecentFile2"), QStringLiteral("/d/x.bmd"));
    EXPECT_TRUE(E::LetzteDateien().isEmpty());
}

TEST_F(Einstellungen, AListWithGapsComesOutWholeAndWithoutRepeats)
{
    // Slots 1 and 3 are set with a gap at slot 2; adding n.bmd gives n, a, c in slots 1 to 3, and
    // no slot 4 is written.
    E::Schreibe(QStringLiteral("Recent Files"), QStringLiteral("RecentFile1"), QStringLiteral("/d/a.bmd"));
    E::Schreibe(QStringLiteral("Recent Files"), QStringLiteral("RecentFile3"), QStringLiteral("/d/c.bmd"));
    EXPECT_TRUE(E::LetzteDateiHinzufuegen(QStringLiteral("/d/n.bmd")));
    EXPECT_EQ(E::LetzteDateien(), QStringList({"/d/n.bmd", "/d/a.bmd", "/d/c.bmd"}));
    EXPECT_FALSE(E::Vorhanden(QStringLiteral("Recent Files"), QStringLiteral("RecentFile4")));

    // A duplicate written straight into slot 4 comes back as stored, giving a, c, a, and removing
    // a.bmd takes out only its first occurrence, leaving c, a.
    E::Schreibe(QStringLiteral("Recent Files"), QStringLiteral("RecentFile4"), QStringLiteral("/d/a.bmd"));
    EXPECT_TRUE(E::LetzteDateiEntfernen(QStringLiteral("/d/n.bmd")));
    EXPECT_EQ(E::LetzteDateien(), QStringList({"/d/a.bmd", "/d/c.bmd", "/d/a.bmd"}));
    EXPECT_TRUE(E::LetzteDateiEntfernen(QStringLiteral("/d/a.bmd")));
    EXPECT_EQ(E::LetzteDateien(), QStringList({"/d/c.bmd", "/d/a.bmd"}));
}

TEST_F(Einstellungen, PlacementDefaultsAndMaximisedKeepsTheNormalSize)
{
    // With nothing stored, the window is maximised (`zustand` 2) at 9000 by 6000.
    const E::Fensterplatz vorgabe = E::LeseFensterplatz();
    EXPECT_EQ(vorgabe.zustand, 2);
    EXPECT_EQ(vorgabe.breite, 9000);
    EXPECT_EQ(vorgabe.hoehe, 6000);

    E::SchreibeFensterplatz({0, 12000.5, 7000, 150, 300});
    // Saving a maximised placement after a normal one keeps the normal size and position: 12000.5,
    // 7000, 150 and 300 survive the 99999 and 1 values of the second write.
    E::SchreibeFensterplatz({2, 99999, 99999, 1, 1});
    const E::Fensterplatz p = E::LeseFensterplatz();
    EXPECT_EQ(p.zustand, 2);
    EXPECT_DOUBLE_EQ(p.breite, 12000.5);
    EXPECT_DOUBLE_EQ(p.hoehe, 7000);
    EXPECT_DOUBLE_EQ(p.oben, 150);
    EXPECT_DOUBLE_EQ(p.links, 300);
}

TEST_F(Einstellungen, ValuesThatAreNotNumbersReadAsTheirDefaults)
{
    const QString mdi = QStringLiteral("MDI Settings");
    // Each of these values fails to parse as a number, so each reads as its default: "huge" gives
    // state 2, "12a" gives width 9000, "COM3" gives port 0, and an empty column divider gives 2.
    E::Schreibe(mdi, QStringLiteral("State"), QStringLiteral("huge"));
    E::Schreibe(mdi, QStringLiteral("SizeX"), QStringLiteral("12a"));
    E::Schreibe(QStringLiteral("Interface"), QStringLiteral("Port"), QStringLiteral("COM3"));
    E::Schreibe(QStringLiteral("Exportsettings"), QStringLiteral("Column divider"), QString());
    EXPECT_EQ(E::LeseFensterplatz().zustand, 2);
    EXPECT_EQ(E::LeseFensterplatz().breite, 9000);
    EXPECT_EQ(E::LesePort(), 0);
    EXPECT_EQ(E::LeseExporteinstellungen().spaltentrenner, 2);

    // Damaged numbers: text after a NUL, and ports beyond 16 bits.
    E::Schreibe(QStringLiteral("Interface"), QStringLiteral("Port"),
                QStringLiteral("70") + QChar(0) + QStringLiteral("5"));
    // Text after an embedded NUL makes the whole value invalid, so "70" followed by NUL and "5"
    // reads as 0, not 70.
    EXPECT_EQ(E::LesePort(), 0);
    E::Schreibe(QStringLiteral("Interface"), QStringLiteral("Port"), QStringLiteral("70000"));
    EXPECT_EQ(E::LesePort(), 0);
    E::Schreibe(QStringLiteral("Interface"), QStringLiteral("AdditionalDelay3"), QStringLiteral("-40000"));
    // -40000 lies outside the 16-bit signed range, so the delay falls back to 0.
    EXPECT_EQ(E::LeseZusatzverzoegerung(3), 0);
    E::Schreibe(QStringLiteral("Interface"), QStringLiteral("Port"), QStringLiteral("12"));
    EXPECT_EQ(E::LesePort(), 12);
}

TEST_F(Einstellungen, PortNamesLiveApartAndAreCutAndTrimmed)
{
    // An unset port name reads as text 8 from `LadeText`.
    EXPECT_EQ(E::LesePortname(3), LadeText(8));
    // Two leading spaces plus 58 letters read back as exactly 48 letters, so the name is trimmed
    // before it is cut; cutting first would leave 46 letters after trimming.
    const QString lang = QStringLiteral("  ") + QString(58, QLatin1Char('n'));
    E::SchreibePortname(3, lang);
    EXPECT_EQ(E::LesePortname(3), QString(48, QLatin1Char('n')));
    // Port names are kept under their own application, not under KOVRA.
    EXPECT_FALSE(E::Vorhanden(QStringLiteral("Interface"), QStringLiteral("PortName3")));

    // Port and additional delay are stored per port number, so delay 4, never written, still reads
    // 0.
    E::SchreibePort(3);
    E::Schreibe(QStringLiteral("Interface"), QStringLiteral("AdditionalDelay3"), 40);
    EXPECT_EQ(E::LesePort(), 3);
    EXPECT_EQ(E::LeseZusatzverzoegerung(3), 40);
    EXPECT_EQ(E::LeseZusatzverzoegerung(4), 0);
}

TEST_F(Einstellungen, ExportDecimalDefaultFollowsTheRegionalSeparator)
{
    // The default decimal setting follows `Zustand().Dezimaltrenner`: a comma gives 1 and a point
    // gives 2.
    Zustand().Dezimaltrenner = QStringLiteral(",");
    EXPECT_EQ(E::LeseExporteinstellungen().dezimalzeichen, 1);
    Zustand().Dezimaltrenner = QStringLiteral(".");
    const E::Exporteinstellungen e = E::LeseExporteinstellungen();
    EXPECT_EQ(e.dezimalzeichen, 2);
    EXPECT_EQ(e.spaltentrenner, 2);
    EXPECT_EQ(e.zeilenende, 3);
    EXPECT_EQ(e.datumsformat, 1);
    EXPECT_EQ(e.datumsformatUnix, 0);

    // The values are in the order divider, decimal, line end, date format, Unix date format, as
    // the reads below check; -1 is stored and read back unchanged.
    E::SchreibeExporteinstellungen({1, 1, 2, -1, -1});
    const E::Exporteinstellungen g = E::LeseExporteinstellungen();
    EXPECT_EQ(g.spaltentrenner, 1);
    EXPECT_EQ(g.dezimalzeichen, 1);
    EXPECT_EQ(g.zeilenende, 2);
    EXPECT_EQ(g.datumsformat, -1);
    EXPECT_EQ(g.datumsformatUnix, -1);
}

TEST_F(Einstellungen, PrintOptionsCountAnyNonZeroAsChecked)
{
    const E::Druckeinstellungen vorgabe = E::LeseDruckeinstellungen();
    // Defaults: left margin "15", with print date, portrait and header picture switched on.
    EXPECT_EQ(vorgabe.randLinks, QStringLiteral("15"));
    EXPECT_TRUE(vorgabe.druckdatum && vorgabe.hochformat && vorgabe.kopfbild);

    const QString pr = QStringLiteral("Print");
    // Any non-zero option value reads as checked (7 gives true and 0 gives false), yet an
    // orientation of 5 does not read as portrait.
    E::Schreibe(pr, QStringLiteral("Option Remark"), 7);
    E::Schreibe(pr, QStringLiteral("Option Path"), 0);
    E::Schreibe(pr, QStringLiteral("Orientation"), 5);
    const E::Druckeinstellungen druck = E::LeseDruckeinstellungen();
    EXPECT_TRUE(druck.bemerkung);
    EXPECT_FALSE(druck.pfad);
    EXPECT_FALSE(druck.hochformat);
}

TEST_F(Einstellungen, CommentOptionsRoundTripAsBooleans)
{
    EXPECT_FALSE(E::LeseKommentaroptionen().automatisch);
    // Booleans are written as the text "True" rather than as a number.
    E::SchreibeKommentaroptionen({true, false, QStringLiteral("/t/vorlage.txt")});
    EXPECT_EQ(E::Lese(QStringLiteral("Options"), QStringLiteral("KEY_StandardCommentAutomatic")),
              QStringLiteral("True"));
    const E::Kommentaroptionen k = E::LeseKommentaroptionen();
    EXPECT_TRUE(k.automatisch);
    EXPECT_FALSE(k.ueberschreiben);
    EXPECT_EQ(k.dateiname, QStringLiteral("/t/vorlage.txt"));
}

// Every value differs from its default, so a key the writer spells one way
// and the reader another comes back as the default and fails; the stored
// names are pinned, as users' files hold them.
TEST_F(Einstellungen, EverySettingWrittenIsReadBackUnderItsStoredKey)
{
    const E::Fensterplatz platz{0, 12345.5, 6789, 10, 20};
    // This set holds six values, where the earlier test passed five; every value here differs from
    // its default.
    const E::Exporteinstellungen exportwerte{3, 7, 2, -1, -1, -1};
    const E::Kommentaroptionen kommentar{true, true, QStringLiteral("/v/kommentar.txt")};
    const E::Druckeinstellungen druck{QStringLiteral("1"),
                                      QStringLiteral("2"),
                                      QStringLiteral("3"),
                                      QStringLiteral("4"),
                                      false,
                                      false,
                                      false,
                                      false,
                                      false,
                                      false,
                                      QStringLiteral("/v/kopf.png"),
                                      QStringLiteral("/v/fuss.png")};
    // Guards the premise: a placement equal to the default would pass the round trip even under a
    // misspelled key.
    ASSERT_FALSE(platz == E::Fensterplatz{});
    E::SchreibeFensterplatz(platz);
    E::SchreibeExporteinstellungen(exportwerte);
    E::SchreibeKommentaroptionen(kommentar);
    E::SchreibeDruckeinstellungen(druck);
    E::SchreibeSprachcode(QStringLiteral("FRA"));
    E::SchreibePort(5);

    EXPECT_TRUE(E::LeseFensterplatz() == platz);
    EXPECT_TRUE(E::LeseExporteinstellungen() == exportwerte);
    EXPECT_TRUE(E::LeseKommentaroptionen() == kommentar);
    EXPECT_TRUE(E::LeseDruckeinstellungen() == druck);
    EXPECT_EQ(E::LeseSprachcode(), QStringLiteral("FRA"));
    EXPECT_EQ(E::LesePort(), 5);

    // Flushes the settings so that a separate `QSettings` on the same INI file sees what was
    // written.
    E::Sichern();
    QStringList gespeichert = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KOVRA"),
                                        QStringLiteral("KOVRA"))
                                  .allKeys();
    // Both lists are sorted so that only the set of key names counts, not the order they were
    // written in; an extra or misspelled key makes the comparison fail.
    gespeichert.sort();
    QStringList erwartet = {
        QStringLiteral("MDI Settings/State"),
        QStringLiteral("MDI Settings/SizeX"),
        QStringLiteral("MDI Settings/SizeY"),
        QStringLiteral("MDI Settings/Top"),
        QStringLiteral("MDI Settings/Left"),
        QStringLiteral("Exportsettings/Column divider"),
        QStringLiteral("Exportsettings/Decimal Point"),
        QStringLiteral("Exportsettings/End of line"),
        QStringLiteral("Exportsettings/Date format"),
        QStringLiteral("Exportsettings/Date format unix"),
        QStringLiteral("Exportsettings/Encoding UTF-8"),
        QStringLiteral("Options/KEY_StandardCommentAutomatic"),
        QStringLiteral("Options/KEY_StandardCommentOverwrite"),
        QStringLiteral("Options/KEY_StandardCommentFilename"),
        QStringLiteral("Print/Space Top"),
        QStringLiteral("Print/Space bottom"),
        QStringLiteral("Print/Space Left"),
        QStringLiteral("Print/Space Right"),
        QStringLiteral("Print/Option Printdate"),
        QStringLiteral("Print/Option Remark"),
        QStringLiteral("Print/Option Path"),
        QStringLiteral("Print/Orientation"),
        QStringLiteral("Print/Header Picture"),
        QStringLiteral("Print/Footer Picture"),
        QStringLiteral("Print/Header Picture Filename"),
        QStringLiteral("Print/Footer Picture Filename"),
        QStringLiteral("International/Language"),
        QStringLiteral("Interface/Port"),
    };
    erwartet.sort();
    EXPECT_EQ(gespeichert, erwartet);
}

TEST_F(Einstellungen, StartWithoutPortAsksForTheInterface)
{
    // With a language code but no port stored, only the interface callback runs, once, and it sees
    // `ErsterStart` set; "DEU" gives `SprachBasis` 1000 and `DLLSprache` 0.
    E::SchreibeSprachcode(QStringLiteral("DEU"));
    int schnittstelle = 0;
    // The first callback must not run in any of the three starts in this test.
    LeseStarteinstellungen({[] { FAIL(); },
                            [&] {
                                ++schnittstelle;
                                EXPECT_TRUE(Zustand().ErsterStart);
                            }});
    EXPECT_EQ(schnittstelle, 1);
    EXPECT_EQ(Zustand().SprachBasis, 1000);
    EXPECT_EQ(Zustand().DLLSprache, 0);
    EXPECT_EQ(Zustand().ComPort, 0);

    // The demo brings its own port and offers no dialog: no first start, so
    // a later Cancel in the interface dialog keeps the port and a language
    // change gets its restart message.
    Zustand().ErsterStart = false;
    // A null interface callback means no dialog is shown, and `ErsterStart` stays false.
    LeseStarteinstellungen({[] { FAIL(); }, nullptr});
    EXPECT_FALSE(Zustand().ErsterStart);

    // With port 2 stored, neither callback runs, the port is taken over, and `ErsterStart` stays
    // false.
    E::SchreibePort(2);
    Zustand().ErsterStart = false;
    LeseStarteinstellungen({[] { FAIL(); }, [] { FAIL(); }});
    EXPECT_EQ(Zustand().ComPort, 2);
    EXPECT_FALSE(Zustand().ErsterStart);
}
