/*
 * Tests the comment-template helpers: splitting template text into fields the way a
 * comma-separated list is split, turning raw bytes into text by trying UTF-8 before the active
 * code page, and loading a file so that each field becomes its own CRLF-terminated line. The
 * loading tests write their files into the fixture's temporary folder. They then check the dialog
 * boxes recorded in the fixture's member d: UTF-8 input records none, and each file read in a code
 * page records one information box.
 */
#include "data/Kommentarvorlage.h"

#include "common/Codepage.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kovra;

TEST(Kommentarvorlage, FieldsLikeACommaSeparatedList)
{
    // Line ends and commas both separate fields. Quotes keep commas and inner spaces, and unquoted
    // fields are trimmed. Empty text gives no field, while an empty field between two commas is
    // kept.
    struct Fall {
        const char* text;
        QStringList felder;
    };
    const Fall faelle[] = {
        {"Probe A\r\nOrt: Becken 2, Nord\r\n", {"Probe A", "Ort: Becken 2", "Nord"}},
        {"\"Kunde: Meier, Werk 3\"\n", {"Kunde: Meier, Werk 3"}},
        {"  links  ,  rechts  ", {"links", "rechts"}},
        {"a,,b", {"a", "", "b"}},
        {"", {}},
        {"ohne Zeilenende", {"ohne Zeilenende"}},
        {"\" innen bleibt \"", {" innen bleibt "}},
    };
    // The streamed text names the failing case in the test output.
    for (const Fall& f : faelle)
        EXPECT_EQ(KommentarvorlageFelder(QString::fromUtf8(f.text)), f.felder) << f.text;
}

namespace {

// Fixture giving each test its own temporary folder, next to the member d from test::Testfall that
// the loading tests read for recorded boxes.
class KommentarvorlageTest : public test::Testfall {
protected:
    // Writes inhalt byte for byte to name inside the temporary folder and returns the full path. A
    // failed open is recorded as a test failure, but the path is still returned.
    QString Datei(const char* name, QByteArrayView inhalt)
    {
        const QString pfad = m_ordner.filePath(QLatin1String(name));
        QFile datei(pfad);
        EXPECT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(inhalt.data(), inhalt.size());
        return pfad;
    }
    // Removed together with the fixture, so files written in one test never reach another.
    QTemporaryDir m_ordner;
};

} // namespace

TEST(Kommentarvorlage, TextIsUtf8UnlessItIsNotValidUtf8)
{
    // cp is the code page used when the bytes are not valid UTF-8, and achtBit tells whether that
    // fallback was taken.
    struct Fall {
        const char* name;
        QByteArray bytes;
        Codepage cp;
        QString text;
        bool achtBit;
    };
    // clang-format off
    const Fall faelle[] = {
        {"plain ASCII",             "Tank 1, Zulauf",                 Codepage::Windows1252, QStringLiteral("Tank 1, Zulauf"), false},
        {"empty",                   "",                               Codepage::Windows1252, QString(),                        false},
        {"UTF-8",                   "Z\xC3\xBCrich",                  Codepage::Windows1252, QStringLiteral("Zürich"),         false},
        {"UTF-8 in a Czech run",    "Z\xC3\xBCrich",                  Codepage::Windows1250, QStringLiteral("Zürich"),         false},
        {"UTF-8 with a mark",       "\xEF\xBB\xBFM\xC4\x9B\xC5\x99" "en\xC3\xAD", Codepage::Windows1252, QStringLiteral("Měření"), false},
        {"UTF-8, CJK",              "\xE6\xB8\xAC\xE5\xAE\x9A",       Codepage::Windows1252, QStringLiteral("測定"),           false},
        {"Windows-1252",            "Z\xFCrich, 25 \xB0" "C",         Codepage::Windows1252, QStringLiteral("Zürich, 25 °C"),  true},
        {"Windows-1250",            "M\xEC\xF8" "en\xED",             Codepage::Windows1250, QStringLiteral("Měření"),         true},
        {"cut-off sequence at end", "Caf\xC3",                        Codepage::Windows1252, QStringLiteral("CafÃ"),           true},
        {"overlong slash",          "a\xC0\xAF",                      Codepage::Windows1252, QStringLiteral("aÀ¯"),            true},
        {"encoded surrogate",       "\xED\xA0\x80",                   Codepage::Windows1252, QStringLiteral("í\u00A0€"),  true},
    };
    // clang-format on
    for (const Fall& f : faelle) {
        // Valid UTF-8, including the case with a leading mark, wins over whatever cp is given.
        // Cut-off, overlong or surrogate sequences make the whole text be read in cp instead, with
        // achtBit set.
        const Vorlagentext t = KommentarvorlageText(f.bytes, f.cp);
        EXPECT_EQ(t.text, f.text) << f.name;
        EXPECT_EQ(t.achtBit, f.achtBit) << f.name;
    }
}

TEST_F(KommentarvorlageTest, LoadingGivesOneLineAField)
{
    // Two lines with a comma in the second become three CRLF-terminated lines, one per field.
    EXPECT_EQ(KommentarvorlageLaden(Datei("vorlage.txt", "Messung\r\nTank 1, Zulauf\r\n")),
              QStringLiteral("Messung\r\nTank 1\r\nZulauf\r\n"));
    // An empty file gives an engaged but empty string, unlike the empty optional returned on
    // failure.
    EXPECT_EQ(KommentarvorlageLaden(Datei("leer.txt", "")), QString()) << "an empty template empties the comment";
    // A missing file and an empty path both give no value at all.
    EXPECT_FALSE(KommentarvorlageLaden(m_ordner.filePath(QStringLiteral("fehlt.txt"))).has_value());
    EXPECT_FALSE(KommentarvorlageLaden(QString()).has_value());
    EXPECT_TRUE(d.dialoge.boxen.isEmpty()) << "plain ASCII is UTF-8: no note";
}

TEST_F(KommentarvorlageTest, AUtf8TemplateKeepsItsCharactersWithoutANote)
{
    const QString pfad = Datei("utf8.txt", "Z\xC3\xBCrich, \xE6\xB8\xAC\xE5\xAE\x9A\r\n");
    // The active code page is only the fallback, so switching it leaves UTF-8 input unchanged.
    for (const Codepage cp : {Codepage::Windows1252, Codepage::Windows1250}) {
        SetzeAktiveCodepage(cp);
        EXPECT_EQ(KommentarvorlageLaden(pfad), QStringLiteral("Zürich\r\n測定\r\n"));
    }
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
}

TEST_F(KommentarvorlageTest, ATemplateFromTheFieldIsReadInTheCodePageWithANote)
{
    // These bytes are not valid UTF-8, so the loader falls back to the active code page.
    const QString pfad = Datei("alt.txt", "Z\xFCrich, 25 \xB0"
                                          "C\r\n");
    SetzeAktiveCodepage(Codepage::Windows1252);
    EXPECT_EQ(KommentarvorlageLaden(pfad), QStringLiteral("Zürich\r\n25 °C\r\n"));
    // Exactly one box per fallback load: an information box, and the text is still returned.
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    const auto& box = d.dialoge.boxen[0];
    EXPECT_EQ(box.art, Meldungsart::Information) << "a note: the comment is loaded all the same";
    EXPECT_EQ(box.titel, LadeText(604));
    // The box text is filled with the path in native separators and the name of the code page
    // used.
    EXPECT_EQ(box.text, LadeText(1790).arg(QDir::toNativeSeparators(pfad), QStringLiteral("Windows-1252")));

    const QString tschechisch = Datei("cz.txt", "M\xEC\xF8"
                                                "en\xED\r\n");
    SetzeAktiveCodepage(Codepage::Windows1250);
    EXPECT_EQ(KommentarvorlageLaden(tschechisch), QStringLiteral("Měření\r\n"));
    // Boxes accumulate over the loads within one test, so the second load's box is at index 1.
    ASSERT_EQ(d.dialoge.boxen.size(), 2);
    EXPECT_TRUE(d.dialoge.boxen[1].text.contains(QStringLiteral("Windows-1250")))
        << qPrintable(d.dialoge.boxen[1].text);
}
