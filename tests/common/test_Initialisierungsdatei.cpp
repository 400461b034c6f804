/*
 * Checks the settings file class: keys written with Schreibe, the text it produces, reading texts
 * and numbers back with defaults, and saving to and loading from disk. Section and key names match
 * regardless of case, while the first spelling is the one kept and written out. Reading passes
 * over lines it cannot use, and texts are cut and flattened onto a single line when written.
 */
#include "common/Initialisierungsdatei.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovra;

// "mdi" adds to the existing [MDI] section. "VERSION" replaces the value of "Version" in place and
// keeps the old spelling. Sections appear in the order they were first written, and every line
// ends in CRLF.
TEST(Initialisierungsdatei, KeysLandInWritingOrderAndExistingKeysChangeInPlace)
{
    Initialisierungsdatei ini;
    ini.Schreibe(QStringLiteral("MDI"), QStringLiteral("Version"), QStringLiteral("1.1"));
    ini.Schreibe(QStringLiteral("QDX1"), QStringLiteral("Index"), QStringLiteral("1"));
    ini.Schreibe(QStringLiteral("mdi"), QStringLiteral("QDXZahl"), QStringLiteral("1"));
    ini.Schreibe(QStringLiteral("MDI"), QStringLiteral("VERSION"), QStringLiteral("1.0"));
    EXPECT_EQ(ini.Bytes(), QByteArray("[MDI]\r\nVersion=1.0\r\nQDXZahl=1\r\n[QDX1]\r\nIndex=1\r\n"));
}

// Spaces inside the brackets and around keys and values are trimmed, and ";" lines are comments.
// "[broken" is not a section header, so "State=2" after it still lands in MDI.
TEST(Initialisierungsdatei, ReadsWithoutRegardToCaseAndPassesOverStrayLines)
{
    const auto ini = Initialisierungsdatei::AusBytes(
        "stray=before any section\n[ Mdi ]\r\n; comment\n  Version = 1.1  \nnoequals\n=novalue\n"
        "[MDI]\nVersion=9\n[broken\nState=2\nversion=7\n");
    EXPECT_EQ(ini.Text(QStringLiteral("MDI"), QStringLiteral("VERSION")), QStringLiteral("1.1"));
    // A second [MDI] adds to the first; its repeated key does not count.
    EXPECT_EQ(ini.Zahl(QStringLiteral("mdi"), QStringLiteral("state"), -1), 2);
    EXPECT_FALSE(ini.Wert(QStringLiteral("MDI"), QStringLiteral("stray")));
    EXPECT_FALSE(ini.Wert(QStringLiteral("MDI"), QStringLiteral("noequals")));
    EXPECT_EQ(ini.Sektionszahl(), 1);
    EXPECT_EQ(ini.Text(QStringLiteral("QDX1"), QStringLiteral("Pfad"), QStringLiteral("none")), QStringLiteral("none"));
}

// A value that does not start with a digit or "-" gives 0. An empty value gives the caller's
// default. Overflow stops at INT64_MAX, or at -INT64_MAX for negative values.
TEST(Initialisierungsdatei, IntegersAreTheLeadingNumber)
{
    struct Fall {
        const char* zeile;
        int64_t erwartet;
    };
    const Fall faelle[] = {
        {"k=42", 42},
        {"k=-7", -7},
        {"k=12abc", 12},
        {"k=1.9", 1},
        {"k=abc", 0},
        {"k=-", 0},
        {"k=", -32000},
        {"k=+5", 0},
        {"k=99999999999999999999999", INT64_MAX},
        {"k=-99999999999999999999", -INT64_MAX},
        {"k= 3", 3},
    };
    for (const Fall& f : faelle) {
        const auto ini = Initialisierungsdatei::AusBytes(QByteArray("[S]\n") + f.zeile);
        EXPECT_EQ(ini.Zahl(QStringLiteral("S"), QStringLiteral("k"), -32000), f.erwartet) << f.zeile;
    }
    EXPECT_EQ(Initialisierungsdatei{}.Zahl(QStringLiteral("S"), QStringLiteral("k"), -9999), -9999);
}

TEST(Initialisierungsdatei, TextsAreCutAndStayOnTheirLineInTheCodePage)
{
    Initialisierungsdatei ini;
    const QString lang(300, QLatin1Char('x'));
    ini.Schreibe(QStringLiteral("D"), QStringLiteral("Name"), lang);
    ini.Schreibe(QStringLiteral("D"), QStringLiteral("Ltext1"), QStringLiteral("Größe\n[MDI]\r\nVersion=9"));
    // The 300-character value is cut to 199 characters.
    EXPECT_EQ(ini.Text(QStringLiteral("D"), QStringLiteral("Name")).size(), 199);

    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("a.kaf"));
    ASSERT_TRUE(ini.Speichern(pfad));
    QFile roh(pfad);
    ASSERT_TRUE(roh.open(QIODevice::ReadOnly));
    // Each line break turns into a space, so "\r\n" becomes two spaces and the text "[MDI]" cannot
    // start a section of its own. "ö" and "ß" are stored as single bytes.
    EXPECT_TRUE(roh.readAll().contains("Ltext1=Gr\xF6\xDF"
                                       "e [MDI]  Version=9\r\n"));

    const auto zurueck = Initialisierungsdatei::Laden(pfad);
    EXPECT_FALSE(zurueck.HatSektion(QStringLiteral("MDI")));
    EXPECT_EQ(zurueck.Text(QStringLiteral("D"), QStringLiteral("Ltext1")), QStringLiteral("Größe [MDI]  Version=9"));
    // Loading a file that does not exist gives an empty file with no sections.
    EXPECT_EQ(Initialisierungsdatei::Laden(ordner.filePath(QStringLiteral("missing.kaf"))).Sektionszahl(), 0);
}
