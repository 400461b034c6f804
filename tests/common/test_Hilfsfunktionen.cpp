/*
 * Checks the program's helper functions: shortening and splitting paths, reading fixed byte fields
 * as text, formatting and reading dates, decimal numbers, export numbers, time intervals and typed
 * input, and converting twips to pixels. DatumText, ExportZahl and IntervallText read settings
 * from Zustand(), and the tests change those settings, so each fixture test starts from a fresh
 * state. Most tests are tables of a local Fall struct whose input is streamed into the failure
 * message, so a failure names its row. Where the system locale decides the expected form, the
 * expectation is built from QLocale::system() and not fixed.
 */
#include "common/Hilfsfunktionen.h"
#include "state/Programmzustand.h"

#include "common/Datum.h"
#include "settings/Regionalwerte.h"
#include "support/TestUmgebung.h"
#include "text/Texte.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace kovra;

namespace {

// SetUp resets the program state before every test, so that a setting such as SprachBasis = 1000
// in one test cannot change the expected texts of another.
class Hilfsfunktionen : public testing::Test {
protected:
    void SetUp() override { test::FrischerZustand(); }
};

// Replaces every "." in the expected text, so "2.5" becomes "2,5" on a system whose decimal point
// is a comma.
QString Dezimal(const char* text)
{
    // The expected texts use "." and take the system's separator.
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

} // namespace

// Directories are collapsed from the one nearest the file name toward the front until the text
// fits. For example, "C:\data\2009\run\test.bmd" has 25 characters. At a limit of 24, dropping
// "run" still gives 25, so "2009" goes too, which gives 20. The first part and the file name
// always stay.
TEST_F(Hilfsfunktionen, PfadKuerzenDropsDirectoriesFromTheInside)
{
    struct Fall {
        const char* pfad;
        int grenze;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {R"(C:\data\2009\run\test.bmd)", 30, R"(C:\data\2009\run\test.bmd)"},
        {R"(C:\data\2009\runs_of_june\test.bmd)", 30, R"(C:\data\2009\...\test.bmd)"},
        {R"(C:\data\2009\run\test.bmd)", 24, R"(C:\data\...\test.bmd)"},
        {R"(C:\data\2009\run\test.bmd)", 20, R"(C:\data\...\test.bmd)"},
        {R"(C:\data\2009\run\test.bmd)", 15, R"(C:\...\test.bmd)"},
        {R"(C:\data\2009\run\test.bmd)", 5, R"(C:\...\test.bmd)"},                  // stays longer than the limit
        {R"(C:\averyveryverylongname.bmd)", 10, R"(C:\averyveryverylongname.bmd)"}, // one separator
        {R"(\x\y.bmd)", 3, R"(\x\y.bmd)"}, // the first character is not looked at
        {"/home/anna/messungen/2026/juni/probe.bmd", 30, "/home/anna/.../probe.bmd"},
    };
    for (const Fall& f : faelle) {
        QString ergebnis;
        const int laenge = PfadKuerzen(QString::fromLatin1(f.pfad), ergebnis, f.grenze);
        EXPECT_EQ(ergebnis, QString::fromLatin1(f.erwartet)) << f.pfad << " limit " << f.grenze;
        // The returned count equals the length of the shortened text.
        EXPECT_EQ(laenge, ergebnis.size());
    }
}

// The path has 31 separators: one for each of the 30 directories and one before the file name. The
// result "C:\...\f.bmd" has 12 characters, which fits the limit of 14.
TEST_F(Hilfsfunktionen, PfadKuerzenWorksPastTwentyOneSeparators)
{
    QString pfad = QStringLiteral("C:");
    for (int i = 0; i < 30; ++i)
        pfad += QStringLiteral("\\d%1").arg(i);
    pfad += QStringLiteral("\\f.bmd");
    EXPECT_EQ(PfadGekuerzt(pfad, 14), QStringLiteral("C:\\...\\f.bmd"));
}

// Both "\" and "/" count as separators. A name without a separator comes back whole, and a
// trailing separator gives an empty name.
TEST_F(Hilfsfunktionen, DateiNameAusPfad)
{
    EXPECT_EQ(DateiNameAusPfad(QStringLiteral("C:\\a\\b.bmd")), QStringLiteral("b.bmd"));
    EXPECT_EQ(DateiNameAusPfad(QStringLiteral("/home/x/b.bmd")), QStringLiteral("b.bmd"));
    EXPECT_EQ(DateiNameAusPfad(QStringLiteral("b.bmd")), QStringLiteral("b.bmd"));
    EXPECT_EQ(DateiNameAusPfad(QStringLiteral("C:\\a\\")), QString());
}

// The text ends at the first zero byte and never has more than 255 characters. The byte 0xB5 is
// read as a single-byte code page character and gives "µ".
TEST_F(Hilfsfunktionen, BytesZuTextStopsAtZeroOr255)
{
    EXPECT_EQ(BytesZuText(QByteArray("pH 3310\0garbage", 15)), QStringLiteral("pH 3310"));
    EXPECT_EQ(BytesZuText(QByteArray(300, 'x')), QString(255, QLatin1Char('x')));
    EXPECT_EQ(BytesZuText(QByteArray("\xB5S/cm", 5)), QStringLiteral("µS/cm"));
    EXPECT_EQ(BytesZuText(QByteArray()), QString());
}

// From the expected texts, order 0 is month-day-year, 1 is day-month-year and 2 is year-month-day.
// The time of day is dropped and month and day are padded to two digits.
TEST_F(Hilfsfunktionen, DatumTextFollowsRegionalOrderAndSeparator)
{
    const double tag = 36886.75; // 26 December 2000, 18:00
    Zustand().Datumstrenner = QStringLiteral(".");
    Zustand().Datumsreihenfolge = 1;
    EXPECT_EQ(DatumText(tag), QStringLiteral("26.12.2000"));
    Zustand().Datumstrenner = QStringLiteral("/");
    Zustand().Datumsreihenfolge = 0;
    EXPECT_EQ(DatumText(tag), QStringLiteral("12/26/2000"));
    Zustand().Datumstrenner = QStringLiteral("-");
    Zustand().Datumsreihenfolge = 2;
    EXPECT_EQ(DatumText(Datum::AusQDateTime(QDateTime(QDate(2009, 3, 4), QTime(0, 0), Qt::UTC))),
              QStringLiteral("2009-03-04"));
}

// Each value must read back to within half a second. 46000 + 37/86400 is a day with odd seconds,
// and 0.5 is noon on day zero.
TEST_F(Hilfsfunktionen, GeneralDateTextsReadBackInTheSystemsFormat)
{
    const QLocale system = QLocale::system();
    for (const double tag : {36886.75, 36886.0, 46000.0 + 37 / 86400.0, 0.5}) {
        const QString text = DatumZeitText(tag);
        ASSERT_TRUE(DatumZeitLesen(text)) << text.toStdString();
        EXPECT_NEAR(*DatumZeitLesen(text), tag, 0.5 / 86400) << text.toStdString();
    }
    // Midnight shows the date alone, day 0 the time alone.
    EXPECT_EQ(DatumZeitText(36886.0), system.toString(QDate(2000, 12, 26), KurzesDatumsformat(system)));
    EXPECT_EQ(DatumZeitText(0.5), system.toString(QTime(12, 0), LangesZeitformat(system)));
    // An empty text, a word, an impossible date and a date followed by extra text are all
    // rejected.
    for (const char* kein : {"", "yesterday", "32.13.2000", "2000-12-26T18:00:00 garbage"})
        EXPECT_FALSE(DatumZeitLesen(QString::fromLatin1(kein))) << kein;
}

TEST_F(Hilfsfunktionen, FormatDezimal)
{
    struct Fall {
        double wert;
        int stellen;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {2.5, 1, "2.5"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {7.0, 2, "7.00"},
        {3.14159, 3, "3.142"},
        {3.14159, 4, "3.1416"},
        {3.14159, 7, "3.1"},
        {3.14159, -1, "3.1"},
        {0.04, 1, "0.0"},
        {-0.04, 1, "0.0"},
        {-12.345, 2, "-12.35"},
        {1234567.0, 0, "1234567"},
        {0.005, 2, "0.01"},
        {9.999, 2, "10.00"},
        {-0.996, 2, "-1.00"},
        {99.95, 1, "100.0"},
        {-0.0, 2, "0.00"},
        {-0.004, 2, "0.00"},
        {1e20, 0, "100000000000000000000"},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(FormatDezimal(f.wert, f.stellen), Dezimal(f.erwartet)) << f.wert << " / " << f.stellen;
}

// Positive values and zero get a leading space where a negative value has its minus sign. At most
// six decimals are kept and trailing zeros are dropped, together with the separator when nothing
// is left, so 1.0000004 gives " 1". NaN and infinity are written in lowercase.
TEST_F(Hilfsfunktionen, ExportZahl)
{
    struct Fall {
        double wert;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {12.25, " 12,25"},
        {-0.5, "-0,5"},
        {0.0, " 0"},
        {7.0, " 7"},
        {-7.0, "-7"},
        {-12.125, "-12,125"},
        {0.1234564, " 0,123456"},
        {0.1234567, " 0,123457"},
        {0.1234565, " 0,123456"}, // an exact tie after scaling goes to the even digit
        {1.0000004, " 1"},
        {2.9999999, " 3"},
        {-2.9999999, "-3"},
        {123456789.5, " 123456789,5"},
        {1e15, " 1000000000000000"},
        // Up to 21 digits plain, beyond in the shortest exponent form.
        {999999999999999868928.0, " 999999999999999868928"},
        {1e21, " 1e+21"},
        {-1.5e300, "-1,5e+300"},
        {1e308, " 1e+308"},
        {std::numeric_limits<double>::max(), " 1,7976931348623157e+308"},
        {-std::numeric_limits<double>::max(), "-1,7976931348623157e+308"},
        {std::numeric_limits<double>::quiet_NaN(), " nan"},
        {std::numeric_limits<double>::infinity(), " inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    Zustand().ExportDezimalzeichen = QLatin1Char(',');
    for (const Fall& f : faelle)
        EXPECT_EQ(ExportZahl(f.wert), QString::fromLatin1(f.erwartet)) << f.wert;
    Zustand().ExportDezimalzeichen = QLatin1Char('.');
    EXPECT_EQ(ExportZahl(-3.75), QStringLiteral("-3.75"));
}

// Units that are zero are left out, and a text that does not end in seconds keeps a trailing
// space. A negative count gives "0 sec". Hours are never folded into days, so 90000 seconds gives
// "25 h ".
TEST_F(Hilfsfunktionen, IntervallTextInEnglishAndGerman)
{
    struct Fall {
        int sekunden;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {5415, "1 h 30 min 15 sec"},
        {3600, "1 h "},
        {60, "1 min "},
        {0, "0 sec"},
        {-5, "0 sec"},
        {86400, "24 h "},
        {90000, "25 h "},
        {59, "59 sec"},
        {3661, "1 h 1 min 1 sec"},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(IntervallText(f.sekunden), QString::fromLatin1(f.erwartet)) << f.sekunden;
    // Base 1000 writes "s" where the default writes "sec".
    Zustand().SprachBasis = 1000;
    EXPECT_EQ(IntervallText(5415), QStringLiteral("1 h 30 min 15 s"));
}

// The expected values show that H, MIN or M, and SEK, SEC or S are accepted with or without
// spaces. An unknown unit, a unit before its number, or a count such as 40000 h gives -1. "1.5 h"
// counts only the whole hour, and a trailing number without a unit is ignored.
TEST_F(Hilfsfunktionen, IntervallLesen)
{
    struct Fall {
        const char* text;
        int erwartet;
    };
    const Fall faelle[] = {
        {"1h 30min", 5400}, {"90 MIN", 5400}, {"45 sek", 45},  {"45 sec", 45},
        {"2M", 120},        {"1H1M1S", 3661}, {"10s", 10},     {"1 Std", -1},
        {"", -1},           {"H5", -1},       {"abc", -1},     {"1 h 30 min 15 sec", 5415},
        {"x min", -1},      {"40000 h", -1},  {"1.5 h", 3600}, {"2 h 5", 7200},
    };
    for (const Fall& f : faelle) {
        QString text = QString::fromLatin1(f.text);
        EXPECT_EQ(IntervallLesen(text), f.erwartet) << f.text;
        // IntervallLesen uppercases the caller's string in place, so the argument changes.
        EXPECT_EQ(text, QString::fromLatin1(f.text).toUpper());
    }
}

// Every text that IntervallText writes, in each language base of kSprachbasen, must read back to
// the same number of seconds.
TEST_F(Hilfsfunktionen, IntervallTextReadsBackInEveryLanguage)
{
    for (const int16_t basis : kSprachbasen) {
        Zustand().SprachBasis = basis;
        for (const int s : {1, 59, 60, 61, 3599, 3600, 5415, 86399}) {
            QString text = IntervallText(s);
            EXPECT_EQ(IntervallLesen(text), s) << "base " << basis << ": " << qPrintable(text);
        }
    }
}

// An inch has 1440 twips, so one pixel at 96 dpi is 1440/96 = 15 twips, and 9000 twips are 9000/15
// = 600 pixels.
TEST_F(Hilfsfunktionen, TwipsAndPixels)
{
    EXPECT_DOUBLE_EQ(PixelZuTwips(1, 96), 15.0);
    EXPECT_DOUBLE_EQ(TwipsZuPixel(9000, 96), 600.0);
    EXPECT_DOUBLE_EQ(TwipsZuPixel(PixelZuTwips(123, 120), 120), 123.0);
}

// Surrounding blanks are ignored, the decimal point is the system's own, and an exponent is
// accepted. Group separators, trailing text, inf, nan, values beyond the double range and blank
// input all give no number.
TEST_F(Hilfsfunktionen, EingabeZahlReadsWhatTheUserTypesInTheSystemFormat)
{
    const QLocale system = QLocale::system();
    const QString punkt = system.decimalPoint();
    const QString gruppe = system.groupSeparator();
    struct Fall {
        QString text;
        std::optional<double> erwartet;
    };
    const Fall faelle[] = {
        {QStringLiteral("7"), 7},
        {QStringLiteral("  7 "), 7},
        {QStringLiteral("-3"), -3},
        {QStringLiteral("12") + punkt + QStringLiteral("5"), 12.5},
        {QStringLiteral("0") + punkt + QStringLiteral("25"), 0.25},
        {QStringLiteral("1e3"), 1000},
        // A group separator would make 1.234 into 1234 on some systems.
        {QStringLiteral("1") + gruppe + QStringLiteral("234"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("12abc"), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt},
        {QStringLiteral("1e400"), std::nullopt},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(EingabeZahl(f.text), f.erwartet) << f.text.toStdString();
}
