#include "common/Codepage.h"

#include <gtest/gtest.h>

using namespace kovra;

TEST(Codepage, CzechAndWesternTextsRoundTrip)
{
    const QString tschechisch = QStringLiteral("Měření čísla: ŘŽŠ ůú €");
    EXPECT_EQ(AusAchtBit(ZuAchtBit(tschechisch, Codepage::Windows1250), Codepage::Windows1250), tschechisch);
    const QString westlich = QStringLiteral("Größe µS/cm °C – «é» €");
    EXPECT_EQ(AusAchtBit(ZuAchtBit(westlich, Codepage::Windows1252), Codepage::Windows1252), westlich);
    EXPECT_EQ(ZuAchtBit(QStringLiteral("€"), Codepage::Windows1252), QByteArray("\x80"));
    EXPECT_EQ(ZuAchtBit(QStringLiteral("ě"), Codepage::Windows1250), QByteArray("\xEC"));
}

TEST(Codepage, EveryByteSurvivesAndUnknownCharactersBecomeQuestionMarks)
{
    QByteArray alle;
    for (int b = 0; b < 256; ++b)
        alle.append(char(b));
    for (const Codepage cp : {Codepage::Windows1250, Codepage::Windows1252})
        EXPECT_EQ(ZuAchtBit(AusAchtBit(alle, cp), cp), alle);
    EXPECT_EQ(ZuAchtBit(QStringLiteral("ě"), Codepage::Windows1252), QByteArray("?"));
    EXPECT_EQ(ZuAchtBit(QStringLiteral("日本"), Codepage::Windows1250), QByteArray("??"));
}

TEST(Codepage, ChosenBySystemLanguage)
{
    EXPECT_EQ(CodepageFuerSprache(QLocale::Czech), Codepage::Windows1250);
    EXPECT_EQ(CodepageFuerSprache(QLocale::German), Codepage::Windows1252);
    EXPECT_EQ(CodepageFuerSprache(QLocale::French), Codepage::Windows1252);
}
