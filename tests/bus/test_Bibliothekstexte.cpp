/*
 * Checks the text tables of the bus library layer: splitting a returned value into code and
 * language, and the error, sensor-error, measurement-kind and unit texts in four languages. It
 * also covers their fallbacks for unknown values and the type name taken from an instrument id.
 * The tests are table driven, with constants giving the last code of each kind that is numbered
 * without gaps, so the loops reach every code. Expected texts are UTF-8 literals, so damaged
 * encoding shows up as a mismatch.
 */
#include "bus/quorlink/Bibliothekstexte.h"
#include "bus/quorlink/Codes.h"

#include <gtest/gtest.h>

#include <array>

using namespace kovra::quorlink;

namespace {

using S = Bibliothekssprache;
// The four languages that every per-language loop runs over.
constexpr std::array<S, 4> kAlle = {S::Deutsch, S::Englisch, S::Tschechisch, S::Spanisch};

// The return codes that must each have a text of their own: not blank, not the generic text, and
// different in each language.
constexpr int32_t kRueckgaben[] = {
    R_Erfolg,         R_PortNichtOffen, R_PortFehlt,          R_UhrAntwortFehlt,
    R_KeineAntwort,   R_KeinZugriff,    R_AntwortGestoert,    R_AntwortUnvollstaendig,
    R_FalscheAntwort, R_PortBelegt,     R_AntwortUnpassend,   R_Leitungseinstellung,
    R_WertUngueltig,  R_NichtAngeboten, R_ParameterUngueltig, R_LoggerBeschaeftigt,
    R_WertAngepasst,
};

// These kinds are numbered without gaps up to their last code. A code whose
// text goes missing shows up as the generic text, which names the number.
constexpr int32_t kLetzterSensorfehler = SF_Stabilisierung;
constexpr int32_t kLetzteMessart = MA_Truebung;
constexpr int32_t kLetzteEinheit = U_Prozent;

// Builds a sensor error value the way the tests feed it to Sensorfehlertext: the error base plus
// the error number.
double Fehlerwert(int32_t c)
{
    return kFehlerwertBasis + c;
}

} // namespace

TEST(Bibliothekstexte, TeileCodeSeparatesLanguageAndCode)
{
    for (const S sprache : kAlle) {
        // The enum value of a language is added straight onto the code, so TeileCode must recover
        // both, even at the ends -2048 and 2047 of the code range.
        for (const int32_t code : {-2048, -44, -23, -1, 0, 1, 15, 2047}) {
            SCOPED_TRACE(testing::Message() << "language " << int32_t(sprache) << ", code " << code);
            // The start values differ from every expected result, so a TeileCode that leaves its
            // outputs untouched fails.
            int32_t gelesen = 12345;
            S gelesenSprache = S::Deutsch;
            TeileCode(code + int32_t(sprache), gelesen, gelesenSprache);
            EXPECT_EQ(gelesen, code);
            EXPECT_EQ(gelesenSprache, sprache);
        }
    }
}

TEST(Bibliothekstexte, UnknownLanguageOffsetReadsAsEnglish)
{
    struct Fall {
        int32_t codeMitSprache;
        int32_t code;
    };
    // Each value is a code plus a multiple of 4096 that no language uses: 7 + 5 * 4096 = 20487
    // splits into code 7, read as English. INT32_MIN is -2^19 * 4096 exactly, so its code is 0.
    const Fall faelle[] = {
        {-23 + 4 * 4096, -23}, {7 + 5 * 4096, 7}, {-23 - 4096, -23},
        {2047 - 4096, 2047},   {INT32_MAX, -1}, // 2^31 - 1 = 2^19 * 4096 - 1: no overflow at the ends
        {INT32_MIN, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.codeMitSprache);
        int32_t code = 12345;
        S sprache = S::Deutsch;
        TeileCode(f.codeMitSprache, code, sprache);
        EXPECT_EQ(code, f.code);
        EXPECT_EQ(sprache, S::Englisch);
    }
    // The text functions fall back the same way for a value outside the enum.
    EXPECT_EQ(Fehlertext(R_KeineAntwort, S(99)), Fehlertext(R_KeineAntwort, S::Englisch));
}

TEST(Bibliothekstexte, EveryCodeHasItsOwnTextInEveryLanguage)
{
    for (const S s : kAlle) {
        SCOPED_TRACE(int32_t(s));
        for (const int32_t code : kRueckgaben) {
            const QString text = Fehlertext(code, s);
            EXPECT_FALSE(text.trimmed().isEmpty()) << code;
            // A generic text contains the number it reports, so a code whose text contains its own
            // number has lost its entry.
            EXPECT_FALSE(text.contains(QString::number(code)))
                << "generic text for " << code << ": " << text.toStdString();
        }
        for (int32_t c = 0; c <= kLetzterSensorfehler; ++c) {
            const QString text = Sensorfehlertext(Fehlerwert(c), s);
            EXPECT_FALSE(text.trimmed().isEmpty()) << c;
            EXPECT_FALSE(text.contains(QString::number(c))) << "generic text for " << c << ": " << text.toStdString();
        }
        for (int32_t m = 1; m <= kLetzteMessart; ++m)
            EXPECT_FALSE(Messarttext(m, s).trimmed().isEmpty()) << m;
        for (int32_t u = 1; u <= kLetzteEinheit; ++u) {
            EXPECT_FALSE(Einheitentext(u, s).trimmed().isEmpty()) << u;
            // Unit symbols must read the same in every language as in English.
            EXPECT_EQ(Einheitentext(u, s), Einheitentext(u, S::Englisch)) << u;
        }
    }
    // A column copied from another language shows up as equal texts.
    for (const int32_t code : kRueckgaben) {
        // Every pair of the four languages is compared, six pairs for each code.
        for (size_t a = 0; a < kAlle.size(); ++a)
            for (size_t b = a + 1; b < kAlle.size(); ++b)
                EXPECT_NE(Fehlertext(code, kAlle[a]), Fehlertext(code, kAlle[b])) << code;
    }
}

TEST(Bibliothekstexte, EmptyAndBlankTextsForNoneAndUnknown)
{
    for (const S s : kAlle) {
        // No kind, and kinds outside 1 to the last one, give an empty string, while units in the
        // same cases give a single blank.
        for (const int32_t m : {int32_t(MA_Keine), kLetzteMessart + 1, -1, 2047})
            EXPECT_EQ(Messarttext(m, s), QString()) << m;
        for (const int32_t u : {int32_t(U_Keine), kLetzteEinheit + 1, -1, 2047})
            EXPECT_EQ(Einheitentext(u, s), QStringLiteral(" ")) << u;
        // Ordinary readings are no error values.
        for (const double wert : {0.0, -5.0, 7.01, 99999998.0})
            EXPECT_EQ(Sensorfehlertext(wert, s), QString()) << wert;
    }
}

TEST(Bibliothekstexte, TextsSayWhatTheUserNeeds)
{
    struct Fall {
        S sprache;
        // Both no-answer codes must contain the same phrase in each language, and the
        // access-denied text must name Linux, dialout and the local word for group.
        const char8_t* keineAntwort; // -22 and -23 both
        const char8_t* gruppe;       // -24 tells which group to join
    };
    const Fall faelle[] = {
        {S::Deutsch, u8"antwortet nicht", u8"Gruppe"},
        {S::Englisch, u8"does not answer", u8"group"},
        {S::Tschechisch, u8"neodpovídá", u8"skupiny"},
        {S::Spanisch, u8"no responde", u8"grupo"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(int32_t(f.sprache));
        EXPECT_TRUE(Fehlertext(R_KeineAntwort, f.sprache).contains(QString::fromUtf8(f.keineAntwort)));
        EXPECT_TRUE(Fehlertext(R_UhrAntwortFehlt, f.sprache).contains(QString::fromUtf8(f.keineAntwort)));
        const QString zugriff = Fehlertext(R_KeinZugriff, f.sprache);
        EXPECT_TRUE(zugriff.contains(QStringLiteral("Linux"))) << zugriff.toStdString();
        EXPECT_TRUE(zugriff.contains(QStringLiteral("dialout"))) << zugriff.toStdString();
        EXPECT_TRUE(zugriff.contains(QString::fromUtf8(f.gruppe))) << zugriff.toStdString();
    }
}

TEST(Bibliothekstexte, SpotChecksCatchSwappedRowsAndBrokenEncoding)
{
    struct Fall {
        QString ist;
        const char8_t* soll;
    };
    // Base + 2.0000001 and base + 2.9999999 must give different texts, so the value is rounded to
    // the nearest whole number rather than cut off.
    const Fall faelle[] = {
        {Sensorfehlertext(Fehlerwert(SF_Ueberlauf), S::Englisch), u8"Overrange"},
        {Sensorfehlertext(Fehlerwert(SF_Sensorbruch), S::Englisch), u8"Sensor break"},
        {Sensorfehlertext(Fehlerwert(SF_Sensorbruch), S::Deutsch), u8"Sensorbruch"},
        // Values that come scaled through a decimal shift are a hair off.
        {Sensorfehlertext(kFehlerwertBasis + 2.0000001, S::Englisch), u8"Sensor break"},
        {Sensorfehlertext(kFehlerwertBasis + 2.9999999, S::Englisch), u8"Short circuit"},
        {Sensorfehlertext(Fehlerwert(SF_Kurzschluss), S::Spanisch), u8"Cortocircuito"},
        {Sensorfehlertext(Fehlerwert(SF_Batterie), S::Tschechisch), u8"Slabá baterie"},
        {Messarttext(MA_Leitfaehigkeit, S::Deutsch), u8"Leitfähigkeit"},
        {Messarttext(MA_Leitfaehigkeit, S::Tschechisch), u8"Vodivost"},
        {Messarttext(MA_SauerstoffSaettigung, S::Spanisch), u8"Saturación de oxígeno"},
        {Messarttext(MA_Truebung, S::Englisch), u8"Turbidity"},
        {Einheitentext(U_uScm, S::Deutsch), u8"\u00B5S/cm"},
        {Einheitentext(U_kOhmcm, S::Spanisch), u8"k\u03A9\u00B7cm"},
        {Einheitentext(U_Promille, S::Tschechisch), u8"\u2030"},
        {Einheitentext(U_GradC, S::Englisch), u8"\u00B0C"},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(f.ist, QString::fromUtf8(f.soll));
}

TEST(Bibliothekstexte, GenericTextsNameTheNumber)
{
    for (const S s : kAlle) {
        SCOPED_TRACE(int32_t(s));
        // Unknown codes on both sides of zero must name their number and must not borrow a known
        // code's text.
        for (const int32_t code : {-1, -99, -2048, 1, 2047}) {
            const QString text = Fehlertext(code, s);
            EXPECT_TRUE(text.contains(QString::number(code))) << text.toStdString();
            EXPECT_NE(text, Fehlertext(R_KeineAntwort, s));
        }
        for (const int32_t c : {10, 42, 2047}) {
            const QString text = Sensorfehlertext(Fehlerwert(c), s);
            EXPECT_TRUE(text.contains(QString::number(c))) << text.toStdString();
        }
    }
    // A different unknown code must not give the same text.
    EXPECT_NE(Fehlertext(-99, S::Deutsch), Fehlertext(-98, S::Deutsch));
}

// The type group is the top twelve bits of the id, id >> 20: 0x937ABCDE, negative as int32, still
// gives 0x937 and so QDX 9370 pH. An unknown group gives an empty string.
TEST(Bibliothekstexte, TypnameFromTheTopTwelveBitsOfTheId)
{
    struct Fall {
        uint32_t id;
        const char* name;
    };
    const Fall faelle[] = {
        {0x34400000, "QDX 3440 Cond"},
        {0x344FFFFF, "QDX 3440 Cond"}, // the low 20 bits do not matter
        {0x937ABCDE, "QDX 9370 pH"},   // negative as int32
        {0x35512345, "QDX 3550 Oxi"},
        {0x96200001, "QDX 9620 Oxi"},
        {0x37300000, "QDX 3730 Cond"},
        {0x37000000, "QDX 3700 pH"},
        {0x3A000000, "QDX 3A00 Temp"},
        {0x3C0FFFFF, "QDX 3C00 Multi"},
        {0x34800000, ""}, // no such group
        {0x03440000, ""}, // 0x034: the group is not taken four bits too low
        {0x000FFFFF, ""},
        {0xFFFFFFFF, ""},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Typname(int32_t(f.id)), QString::fromLatin1(f.name)) << std::hex << f.id;

    // Every group of a kind carries that kind's suffix.
    struct Art {
        const char* suffix;
        std::initializer_list<uint32_t> gruppen;
    };
    const Art arten[] = {
        {" Cond", {0x344, 0x944, 0x345, 0x945, 0x373, 0x346, 0x946, 0x347, 0x947}},
        {" Oxi", {0x355, 0x955, 0x360, 0x960, 0x357, 0x957, 0x362, 0x962}},
        {" pH", {0x337, 0x937, 0x338, 0x938, 0x370, 0x334, 0x934, 0x335, 0x935}},
    };
    for (const Art& a : arten) {
        for (const uint32_t g : a.gruppen) {
            // The group is shifted into the top twelve bits, and the name must start with QDX, the
            // group in upper-case hex and a 0, and end with the kind's suffix: 0x373 gives "QDX
            // 3730 " and " Cond".
            const QString name = Typname(int32_t(g << 20));
            const QString modell = QStringLiteral("QDX ") + QString::number(g, 16).toUpper() + QStringLiteral("0 ");
            EXPECT_TRUE(name.startsWith(modell)) << name.toStdString();
            EXPECT_TRUE(name.endsWith(QString::fromLatin1(a.suffix))) << std::hex << g << ": " << name.toStdString();
        }
    }
}
