/*
 * Checks how the program language is chosen, stored and applied. A three-letter code maps to a
 * language base and to a library offset. The stored code also decides the code page for files.
 * When no code is stored, the first start asks through the given callback and applies the choice
 * at once. A later change is stored and announced in a message, but the texts change only at the
 * next start. Messages shown during a test are read from d.dialoge.boxen.
 */
#include "app/Programmstart.h"
#include "common/Sprachwahl.h"

#include "common/Codepage.h"
#include "settings/Einstellungen.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <gtest/gtest.h>

using namespace kovra;

namespace {

class Sprachwahl : public test::Testfall {};

} // namespace

// French shares offset 4096 with English, and an unknown code gives base 0.
TEST_F(Sprachwahl, CodesBasesAndLibraryOffsets)
{
    struct Fall {
        const char* code;
        int16_t basis;
        int16_t dll;
    };
    const Fall faelle[] = {
        {"DEU", 1000, 0}, {"ENG", 2000, 4096}, {"CZH", 3000, 8192}, {"SPA", 4000, 12288}, {"FRA", 5000, 4096},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(SprachBasisAusCode(QLatin1String(f.code)), f.basis);
        EXPECT_EQ(SprachCodeAusBasis(f.basis), QLatin1String(f.code));
        EXPECT_EQ(DLLSpracheAusBasis(f.basis), f.dll) << f.code;
    }
    EXPECT_EQ(SprachBasisAusCode(QStringLiteral("XYZ")), 0);
}

// After each stored code, LeseStarteinstellungen decides the code page. Czech gets Windows-1250
// and German and French get Windows-1252, although the system is English.
TEST_F(Sprachwahl, FilesUseTheCodePageOfTheProgramLanguageNotOfTheSystem)
{
    // The tests run on an English system.
    const struct {
        const char* code;
        Codepage cp;
    } faelle[] = {{"CZH", Codepage::Windows1250}, {"DEU", Codepage::Windows1252}, {"FRA", Codepage::Windows1252}};
    for (const auto& f : faelle) {
        Einstellungen::SchreibeSprachcode(QLatin1String(f.code));
        LeseStarteinstellungen({});
        EXPECT_EQ(AktiveCodepage(), f.cp) << f.code;
    }
}

// With no stored code the callback runs exactly once while ErsterStart is set. Choice 2 gives
// Czech, base 3000, at once, and no restart message is shown.
TEST_F(Sprachwahl, FirstStartAsksAndTakesTheChoiceAtOnce)
{
    int gefragt = 0;
    SpracheBeimStartWaehlen([&] {
        ++gefragt;
        EXPECT_TRUE(ErsterStart);
        SpracheGewaehlt(2); // Czech
    });
    EXPECT_EQ(gefragt, 1);
    EXPECT_EQ(SprachBasis, 3000);
    EXPECT_EQ(DLLSprache, 8192);
    EXPECT_FALSE(ErsterStart);
    EXPECT_EQ(Einstellungen::LeseSprachcode(), QStringLiteral("CZH"));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty()) << "no restart message on first start";
}

// Choice 4 stores FRA right away and shows text 5700 as information, but SprachBasis keeps its
// value until SpracheBeimStartWaehlen runs again.
TEST_F(Sprachwahl, LaterChangeIsStoredAnnouncedInTheNewLanguageAndWaitsForRestart)
{
    Einstellungen::SchreibeSprachcode(QStringLiteral("ENG"));
    SpracheBeimStartWaehlen([] { FAIL() << "no dialog when a language is stored"; });
    ASSERT_EQ(SprachBasis, 2000);

    SpracheGewaehlt(4); // French
    EXPECT_EQ(Einstellungen::LeseSprachcode(), QStringLiteral("FRA"));
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Information);
    EXPECT_EQ(d.dialoge.boxen[0].text, LadeTextAbsolut(5700));
    EXPECT_EQ(SprachBasis, 2000) << "texts stay English until the next start";

    // The next start reads French, with the English library texts.
    SpracheBeimStartWaehlen({});
    EXPECT_EQ(SprachBasis, 5000);
    EXPECT_EQ(DLLSprache, 4096);
}

// Choice 3 is Spanish, the current language, so nothing is stored and no message appears.
TEST_F(Sprachwahl, ChoosingTheCurrentLanguageChangesNothing)
{
    Einstellungen::SchreibeSprachcode(QStringLiteral("SPA"));
    SpracheBeimStartWaehlen({});
    SpracheGewaehlt(3);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    EXPECT_EQ(Einstellungen::LeseSprachcode(), QStringLiteral("SPA"));
}

// The unknown code is left stored as it is, while the program runs in English.
TEST_F(Sprachwahl, UnknownStoredCodeGivesEnglishWithoutAskingAndStays)
{
    Einstellungen::SchreibeSprachcode(QStringLiteral("KLINGON"));
    SpracheBeimStartWaehlen([] { FAIL() << "no dialog for an unknown code"; });
    EXPECT_EQ(SprachBasis, 2000);
    EXPECT_EQ(Einstellungen::LeseSprachcode(), QStringLiteral("KLINGON"));
}

TEST_F(Sprachwahl, FirstStartWithoutPortKeepsFirstStartBehaviour)
{
    // The interface dialog was cancelled: ErsterStart stays set, so choosing
    // the current language still stores it and shows no message.
    SprachBasis = 2000;
    ErsterStart = true;
    // Choice 1 is English, the same as the current base 2000.
    SpracheGewaehlt(1);
    EXPECT_EQ(Einstellungen::LeseSprachcode(), QStringLiteral("ENG"));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    EXPECT_FALSE(ErsterStart);
}
