/*
 * Tests that `LeseRegionalwerte` fills the date order, date separator and decimal separator in
 * `Zustand()` from a given `QLocale`. They also check that the short date format gives a
 * four-digit year and that the long time format carries no time zone.
 */
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"

#include "support/TestUmgebung.h"

#include <gtest/gtest.h>

using namespace kovra;

TEST(Regionalwerte, OrderSeparatorAndDecimalFromTheLocale)
{
    struct Fall {
        QLocale locale;
        int16_t reihenfolge;
        const char* trenner;
        const char* dezimal;
    };
    const Fall faelle[] = {
        {QLocale(QLocale::German, QLocale::Germany), 1, ".", ","},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0, "/", "."},
        {QLocale(QLocale::Czech, QLocale::CzechRepublic), 1, ".", ","},
        {QLocale(QLocale::Swedish, QLocale::Sweden), 2, "-", ","},
    };
    for (const Fall& f : faelle) {
        // Resets the program state before each locale so that values from the previous case cannot
        // make this one pass.
        test::FrischerZustand();
        LeseRegionalwerte(f.locale);
        EXPECT_EQ(Zustand().Datumsreihenfolge, f.reihenfolge) << qPrintable(f.locale.name());
        EXPECT_EQ(Zustand().Datumstrenner, QLatin1String(f.trenner)) << qPrintable(f.locale.name());
        EXPECT_EQ(Zustand().Dezimaltrenner, QLatin1String(f.dezimal)) << qPrintable(f.locale.name());
    }
}

TEST(Regionalwerte, ShortDatesShowFourDigitYears)
{
    const QDate tag(2009, 3, 4);
    for (const auto& locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::Spanish, QLocale::Spain)}) {
        // A year of 2009 must appear once as four digits; "202009" would show a format that writes
        // a century in front of a year that already has four digits.
        const QString text = locale.toString(tag, KurzesDatumsformat(locale));
        EXPECT_TRUE(text.contains(QStringLiteral("2009"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("202009"))) << qPrintable(text);
    }
}

TEST(Regionalwerte, LongTimesCarryNoZone)
{
    const QTime zeit(14, 5, 9);
    for (const auto& locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Spanish, QLocale::Spain),
          QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::French, QLocale::France),
          QLocale(QLocale::Czech, QLocale::CzechRepublic)}) {
        const QString format = LangesZeitformat(locale);
        // Neither a 't' (time zone) nor a '(' may appear in the format.
        EXPECT_FALSE(format.contains(QLatin1Char('t'))) << qPrintable(format);
        EXPECT_FALSE(format.contains(QLatin1Char('('))) << qPrintable(format);
        const QString text = locale.toString(zeit, format);
        // Minutes 5 and seconds 9 must show with leading zeros, as "05" and "09".
        EXPECT_TRUE(text.contains(QStringLiteral("05"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("09"))) << qPrintable(text);
    }
}
