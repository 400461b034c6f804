/*
 * Checks the conversion of text to and from 8-bit bytes in Windows-1250 and Windows-1252, the code
 * page chosen for a language, and the message that names the characters a code page cannot hold.
 */
#include "common/Codepage.h"

#include "text/Texte.h"

#include <gtest/gtest.h>

using namespace kovra;

TEST(Codepage, CzechAndWesternTextsRoundTrip)
{
    const QString tschechisch = QStringLiteral("Měření čísla: ŘŽŠ ůú €");
    EXPECT_EQ(AusAchtBit(ZuAchtBit(tschechisch, Codepage::Windows1250), Codepage::Windows1250), tschechisch);
    const QString westlich = QStringLiteral("Größe µS/cm °C – «é» €");
    EXPECT_EQ(AusAchtBit(ZuAchtBit(westlich, Codepage::Windows1252), Codepage::Windows1252), westlich);
    // Single characters pin the exact byte that is written, not only the round trip.
    EXPECT_EQ(ZuAchtBit(QStringLiteral("€"), Codepage::Windows1252), QByteArray("\x80"));
    EXPECT_EQ(ZuAchtBit(QStringLiteral("ě"), Codepage::Windows1250), QByteArray("\xEC"));
}

TEST(Codepage, EveryByteSurvivesAndUnknownCharactersBecomeQuestionMarks)
{
    QByteArray alle;
    for (int b = 0; b < 256; ++b)
        alle.append(char(b));
    // Every byte value from 0 to 255 is decoded and encoded back to the same byte in both code
    // pages.
    for (const Codepage cp : {Codepage::Windows1250, Codepage::Windows1252})
        EXPECT_EQ(ZuAchtBit(AusAchtBit(alle, cp), cp), alle);
    EXPECT_EQ(ZuAchtBit(QStringLiteral("ě"), Codepage::Windows1252), QByteArray("?"));
    EXPECT_EQ(ZuAchtBit(QStringLiteral("日本"), Codepage::Windows1250), QByteArray("??"));
}

TEST(Codepage, ChosenByLanguage)
{
    EXPECT_EQ(CodepageFuerSprache(QLocale::Czech), Codepage::Windows1250);
    EXPECT_EQ(CodepageFuerSprache(QLocale::German), Codepage::Windows1252);
    EXPECT_EQ(CodepageFuerSprache(QLocale::French), Codepage::Windows1252);
}

TEST(Codepage, CharactersACodePageCannotHoldAreNamedOnce)
{
    const struct {
        const char* text;
        Codepage cp;
        const char* fremd; // nullptr: all fit
    } faelle[] = {
        {"Měření Šárka €", Codepage::Windows1250, nullptr}, {"Größe µS/cm «é» Œ", Codepage::Windows1252, nullptr},
        {"Měření čas", Codepage::Windows1252, "ěřč"},       {"Größe Œ ß", Codepage::Windows1250, "Œ"},
        {"日本日", Codepage::Windows1250, "日本"},
    };
    // ZeichenPruefen gives an empty string when every character fits; otherwise text 996 names the
    // code page and each foreign character once, in order of first appearance, so "日本日" names
    // "日本".
    for (const auto& f : faelle) {
        const QString meldung = ZeichenPruefen(QString::fromUtf8(f.text), f.cp);
        if (!f.fremd) {
            EXPECT_EQ(meldung, QString()) << f.text;
            continue;
        }
        const QString name = f.cp == Codepage::Windows1250 ? QStringLiteral("Windows-1250")
                                                           : QStringLiteral("Windows-1252");
        EXPECT_EQ(meldung, LadeText(996).arg(name, QString::fromUtf8(f.fremd))) << f.text;
    }
}
