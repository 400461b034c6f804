/*
 * Checks the export of a data set to delimited text. ExportformatAus turns stored
 * Exporteinstellungen plus a locale into an Exportformat, and the bytes come from ExportKopf and
 * ExportText, from ExportErzeugen in pieces on worker threads, from Exportstrom line by line, from
 * ExportSchreiben to a file, or from the menu command DateiExportieren. The tests compare these
 * paths against each other: pieces against the serial text, the stream against the whole text, the
 * file against memory, and the fast number writer against ExportZahl. They also compare against
 * full expected byte strings built by hand. The fixture fixes the program version in the head and
 * the active code page. With widget tests enabled, only the settings dialog test is built.
 */
#include "data/Export.h"
#include "state/Programmzustand.h"

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Codepage.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "data/BmdDatei.h"
#include "settings/Einstellungen.h"
#include "settings/Regionalwerte.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <iomanip>
#include <iterator>
#include <limits>
#include <random>

#ifdef KOVRA_TEST_WIDGETS
#include "data/frm_ConfigExport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#endif

using namespace kovra;

namespace {

// Above 99999999.0, the threshold at which the record writer puts a quoted error text in place of
// a number (see FastLinesAreTheCellsMadeOneByOne).
constexpr double kFehler = 100000002.0;

class ExportTest : public test::Testfall {
protected:
    void SetUp() override
    {
        // The base setup runs first; the overrides below then replace its state.
        test::Testfall::SetUp();
        m_version = Zustand().ProgVersion;
        // The expected head line names this version, so it is pinned for the test and put back in
        // TearDown.
        Zustand().ProgVersion = QStringLiteral("V9.87");
        // Fixes the 8-bit encoding, so non-ASCII texts such as "°C" have known bytes.
        SetzeAktiveCodepage(Codepage::Windows1252);
        // Two channels in the device description, matching the two value channels of the examples.
        m_geraet.kanaele.resize(2);
    }
    void TearDown() override { Zustand().ProgVersion = m_version; }

    // Two channels and an L-Id channel; record 2 carries an error value.
    static Messdaten Beispiel()
    {
        Messdaten d;
        // Three channels and two records; the third channel is the L-Id channel, with a text only
        // for L-Id 1.
        d.Anlegen(3, 2);
        d.DatenMessart = {QStringLiteral("1: pH"), QStringLiteral("2: Temp"), QString()};
        d.DatenEinheit = {QStringLiteral("pH"), QStringLiteral("°C"), QString()};
        d.ZusLoggerKanaele = 1;
        d.LoggerLIDZahl = 1;
        d.LIDTexte = {QStringLiteral("Inlet   ")};
        d.Daten_T(1) = 36886.5;
        // One minute later; at six decimals, 1/1440 day exports as 36886,500694.
        d.Daten_T(2) = 36886.5 + 1 / 1440.0;
        const double werte[2][3] = {{7.01, 21.5, 1}, {kFehler, 21.25, 2}};
        for (int i = 1; i <= 2; ++i)
            for (int k = 1; k <= 3; ++k)
                d.Daten_Y(k, i) = werte[i - 1][k - 1];
        return d;
    }

    // Two plain channels: the reference example values, then a record just
    // after midnight.
    static Messdaten ZweiKanaele()
    {
        Messdaten d;
        d.Anlegen(2, 2);
        d.DatenMessart = {QStringLiteral("a"), QStringLiteral("b")};
        // In the text date form this shows as 12:00:59, so the seconds are cut rather than
        // rounded; as a day number, 59.7/86400 = 0.000690972 gives 36886.500691.
        d.Daten_T(1) = 36886.5 + 59.7 / 86400.0; // 12:00:59.7
        d.Daten_Y(1, 1) = 12.5;
        d.Daten_Y(2, 1) = 7;
        // One second after midnight: 36887.0000115741 gives 36887.000012 as a number and 00:00:01
        // as text.
        d.Daten_T(2) = 36887 + 1 / 86400.0;
        // Rounds to zero at six decimals but keeps its sign: exported as "-0", while the zero
        // below becomes " 0" with the space a positive number gets.
        d.Daten_Y(1, 2) = -1e-7;
        d.Daten_Y(2, 2) = 0;
        return d;
    }

    Exportquelle Quelle(const Messdaten& daten, const QString& kommentar = {}) const
    {
        // The source keeps the addresses of the fixture's device and of the data, so both must
        // outlive the returned value.
        return Exportquelle{QStringLiteral("Address 01"), &m_geraet, &daten, kommentar};
    }

    static QStringList Zeilen(const QByteArray& text)
    {
        // The export is read as Latin-1 and cut at CR LF; a text ending in CR LF leaves an empty
        // last element.
        return QString::fromLatin1(text).split(QStringLiteral("\r\n"));
    }

    Geraetebeschreibung m_geraet;
    QString m_version;
};

// The locale given to ExportformatAus in most tests; the date and time texts of the text date form
// come from it.
const QLocale kDeutsch(QLocale::German, QLocale::Germany);

} // namespace

#ifndef KOVRA_TEST_WIDGETS

TEST(ExportZahlSchnell, GivesTheSameTextAsExportZahl)
{
    // Fixed edge cases: signed zeros, six-decimal ties, values just below a whole number, values
    // at and beyond 2^53 and 2^63, the smallest denormal, infinities and NaN.
    std::vector<double> werte = {0.0,
                                 -0.0,
                                 7,
                                 -7,
                                 12.5,
                                 -3.25,
                                 -0.5,
                                 0.1,
                                 1e-7,
                                 -1e-7,
                                 5e-7,
                                 0.0000005,
                                 0.0000015,
                                 0.0000025,
                                 2.9999999,
                                 -2.9999999,
                                 -0.9999999,
                                 0.9999995,
                                 123456.789,
                                 36886.5006944444,
                                 99999999.999999,
                                 1e15 + 0.5,
                                 4503599627370495.5,
                                 8.9e18,
                                 9.1e18,
                                 -1e19,
                                 1e300,
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 zufall(20240611);
    std::uniform_real_distribution<double> gleich(-1, 1);
    // Random magnitudes from 10^-8 to 10^19, each of either sign.
    std::uniform_int_distribution<int> exponent(-8, 19);
    for (int i = 0; i < 200000; ++i)
        werte.push_back(gleich(zufall) * std::pow(10.0, exponent(zufall)));
    // Values that sit on or next to a six-decimal tie.
    for (int i = 0; i < 20000; ++i) {
        // floor(x * 1e9) / 1e6 has at most six decimals; adding 5e-7 puts it on the tie halfway to
        // the next sixth decimal. Its neighbouring doubles come next.
        const double basis = std::floor(gleich(zufall) * 1e9) / 1e6 + 5e-7;
        werte.insert(werte.end(), {basis, std::nextafter(basis, 0.0), std::nextafter(basis, 1e9)});
    }
    // ExportZahl reads the decimal character from the program state, so it is set for each run and
    // restored at the end.
    const QChar alt = Zustand().ExportDezimalzeichen;
    for (const char zeichen : {',', '.'}) {
        Zustand().ExportDezimalzeichen = QLatin1Char(zeichen);
        int fehler = 0;
        for (const double w : werte) {
            QByteArray schnell;
            ExportZahlAnhaengen(schnell, w, zeichen);
            const QString bezug = ExportZahl(w);
            // Every mismatch is counted, but only the first five are reported, to keep the output
            // readable.
            if (QString::fromLatin1(schnell) != bezug && ++fehler <= 5)
                ADD_FAILURE() << "value " << std::setprecision(17) << w << ": " << schnell.constData() << " instead of "
                              << bezug.toStdString();
        }
        EXPECT_EQ(fehler, 0);
    }
    Zustand().ExportDezimalzeichen = alt;
}

// The whole file for every end of line: the channel lines and the L-Id header
// keep CR LF whatever the choice.
TEST_F(ExportTest, WholeFileByteForByteForEveryEndOfLine)
{
    const Messdaten daten = Beispiel();
    const QString fehlertext = quorlink::GetErrorMessageFL(kFehler, Zustand().DLLSprache);
    ASSERT_FALSE(fehlertext.isEmpty());
    // {E} stands for the chosen end of line and {F} for the error text. The two channel lines and
    // the data header keep CR LF in every case. The comment "first\r\n\r\nthird" becomes three
    // comment lines, with the empty middle one kept. Record 1's L-Id 1 writes its text without
    // quotes, record 2's L-Id 2 has no text and writes its number, and the error value is a quoted
    // text.
    const QString vorlage = QStringLiteral("\"File generated by KOVRA V9.87\"{E}"
                                           "\"data from Address 01\"{E}{E}"
                                           "\"Measurements\"{E}"
                                           ";\"Value 1\";\"1: pH\";\"pH\"\r\n"
                                           ";\"Value 2\";\"2: Temp\";\"°C\"\r\n"
                                           "{E}\"Comment\"{E}"
                                           ";\"first\"{E}"
                                           ";\"\"{E}"
                                           ";\"third\"{E}"
                                           "{E}{E}"
                                           "\"Data\"{E}"
                                           "\"nr\";\"Date\";\"Value 1\";\"Value 2\";\"L-Id\"\r\n{E}"
                                           " 1 ; 36886,5; 7,01; 21,5;Inlet   {E}"
                                           " 2 ; 36886,500694;\"{F}\"; 21,25;2{E}");
    const struct {
        int zeilenende;
        const char* E;
    } faelle[] = {{3, "\r\n"}, {2, "\n"}, {1, "\r"}, {0, ""}};
    for (const auto& fall : faelle) {
        Exporteinstellungen e;
        // Separator 2 is ';' and decimal character 1 is ','.
        e.spaltentrenner = 2;
        e.dezimalzeichen = 1;
        e.zeilenende = fall.zeilenende;
        SetzeDatumsart(e, Exportdatum::Zahl);
        QString erwartet = vorlage;
        erwartet.replace(QStringLiteral("{E}"), QLatin1String(fall.E)).replace(QStringLiteral("{F}"), fehlertext);
        const QByteArray text = ExportText(Quelle(daten, QStringLiteral("first\r\n\r\nthird")),
                                           ExportformatAus(e, kDeutsch));
        // The expected text goes through the same Windows-1252 encoding, so "°C" and any non-ASCII
        // byte in the error text match.
        EXPECT_EQ(text, ZuAchtBit(erwartet, Codepage::Windows1252)) << "end of line " << fall.zeilenende;
    }
}

TEST_F(ExportTest, DateFormsAndDividers)
{
    const Messdaten daten = ZweiKanaele();
    const struct {
        Exportdatum datum;
        int trenner, dezimal;
        const char* kopf;
        const char* satz1;
        const char* satz2;
    } faelle[] = {
        // Semicolons, a decimal point and text dates.
        {Exportdatum::Text, 2, 2, "\"nr\";\"Date\";\"Time\";\"Value 1\";\"Value 2\"",
         " 1 ;\"26.12.2000\";\"12:00:59\"; 12.5; 7", " 2 ;\"27.12.2000\";\"00:00:01\";-0; 0"},
        {Exportdatum::Unix, 0, 2, "\"nr\",\"Date\",\"Value 1\",\"Value 2\"", " 1 ,\"2000-12-26 12:00:59\", 12.5, 7",
         " 2 ,\"2000-12-27 00:00:01\",-0, 0"},
        {Exportdatum::Zahl, 1, 1, "\"nr\"\t\"Date\"\t\"Value 1\"\t\"Value 2\"", " 1 \t 36886,500691\t 12,5\t 7",
         " 2 \t 36887,000012\t-0\t 0"},
        {Exportdatum::Zahl, 3, 2, "\"nr\" \"Date\" \"Value 1\" \"Value 2\"", " 1   36886.500691  12.5  7",
         " 2   36887.000012 -0  0"},
    };
    for (const auto& fall : faelle) {
        Exporteinstellungen e;
        e.spaltentrenner = fall.trenner;
        e.dezimalzeichen = fall.dezimal;
        SetzeDatumsart(e, fall.datum);
        const QStringList zeilen = Zeilen(ExportText(Quelle(daten), ExportformatAus(e, kDeutsch)));
        ASSERT_GE(zeilen.size(), 4);
        // The last four parts are the data header, the two records and the empty tail after the
        // final end of line.
        EXPECT_EQ(zeilen[zeilen.size() - 4], QLatin1String(fall.kopf));
        EXPECT_EQ(zeilen[zeilen.size() - 3], QLatin1String(fall.satz1));
        EXPECT_EQ(zeilen[zeilen.size() - 2], QLatin1String(fall.satz2));
        EXPECT_EQ(zeilen.last(), QString()) << "the file ends with the last record's end of line";
    }
}

TEST_F(ExportTest, UserTextsCannotBecomeFormulas)
{
    Messdaten daten;
    daten.Anlegen(3, 1);
    // Texts beginning with '=', '+', '-' or '@' get a leading apostrophe in the output; a quote
    // inside a text is doubled.
    daten.DatenMessart = {QStringLiteral("=SUM(A1:A9)"), QStringLiteral("say \"hi\""), QString()};
    daten.DatenEinheit = {QStringLiteral("+mV"), QStringLiteral("@x"), QString()};
    daten.ZusLoggerKanaele = 1;
    daten.LoggerLIDZahl = 1;
    daten.LIDTexte = {QStringLiteral("=cmd|' /C calc'!A0")};
    daten.Daten_Y(1, 1) = -3.25;
    daten.Daten_Y(2, 1) = -0.5;
    daten.Daten_Y(3, 1) = 1;
    Exporteinstellungen e;
    e.spaltentrenner = 2;
    e.dezimalzeichen = 2;
    SetzeDatumsart(e, Exportdatum::Zahl);
    // The comment lines test the same guard line by line: "-1+2" and "@SUM(1)" are guarded,
    // "plain" is not.
    const QStringList zeilen = Zeilen(
        ExportText(Quelle(daten, QStringLiteral("-1+2\r\n@SUM(1)\r\nplain")), ExportformatAus(e, kDeutsch)));
    EXPECT_TRUE(zeilen.contains(QStringLiteral(";\"Value 1\";\"'=SUM(A1:A9)\";\"'+mV\"")));
    EXPECT_TRUE(zeilen.contains(QStringLiteral(";\"Value 2\";\"say \"\"hi\"\"\";\"'@x\"")))
        << "a quote inside a caption is doubled";
    EXPECT_TRUE(zeilen.contains(QStringLiteral(";\"'-1+2\"")));
    EXPECT_TRUE(zeilen.contains(QStringLiteral(";\"'@SUM(1)\"")));
    EXPECT_TRUE(zeilen.contains(QStringLiteral(";\"plain\"")));
    // The time was never set and exports as 0; the values -3.25 and -0.5 are numbers and keep
    // their minus without an apostrophe.
    EXPECT_EQ(zeilen[zeilen.size() - 2], QStringLiteral(" 1 ; 0;-3.25;-0.5;'=cmd|' /C calc'!A0"))
        << "numbers keep their minus; the L-Id text is guarded but not quoted";
}

// Record lines made in pieces on two threads come out as the same bytes as
// the whole table made in one piece on one thread: for every date form,
// error values, values with no calendar date or beyond 64 bits, L-Id texts
// and pieces that split the days and the seconds anywhere.
TEST_F(ExportTest, PiecesOnTwoThreadsGiveTheSerialBytes)
{
    Messdaten daten;
    constexpr int32_t N = 2000;
    daten.Anlegen(3, N);
    daten.DatenMessart = {QStringLiteral("1: pH"), QStringLiteral("2: \"T\""), QString()};
    daten.ZusLoggerKanaele = 1;
    daten.LoggerLIDZahl = 2;
    daten.LIDTexte = {QStringLiteral("=Inlet"), QStringLiteral("  ")};
    for (int32_t i = 1; i <= N; ++i) {
        // Every 977th time is NaN, so pieces of 977 records end right on it; the times step 7.3 s
        // across days.
        daten.Daten_T(i) = i % 977 == 0 ? std::numeric_limits<double>::quiet_NaN() : 45000.99 + i * 7.3 / 86400.0;
        // Error values every 101st record and 1e300 every 211th, beyond what 64 bits hold; the
        // rest step 0.0137 through zero.
        daten.Daten_Y(1, i) = i % 101 == 0 ? kFehler : i % 211 == 0 ? 1e300 : (i - 700) * 0.0137;
        daten.Daten_Y(2, i) = i % 307 == 0 ? -std::numeric_limits<double>::infinity() : -i / 3.0;
        // L-Id values cycle 0, 1, 2: 0 has no text, 1 a text needing the formula guard, and 2 a
        // blank text.
        daten.Daten_Y(3, i) = i % 3;
    }
    const Exportquelle quelle = Quelle(daten, QStringLiteral("note"));
    // Gathers every piece the writer hands over into one buffer and counts the calls; the head
    // arrives as a call of its own.
    const auto text = [&](const Exportformat& format, Exportaufteilung aufteilung) {
        QByteArray ganz;
        int stuecke = 0;
        EXPECT_TRUE(ExportErzeugen(
            quelle, format,
            [&](QByteArrayView stueck) {
                ganz.append(stueck);
                ++stuecke;
                return true;
            },
            {}, aufteilung));
        return std::pair(ganz, stuecke);
    };
    const struct {
        Exportdatum datum;
        int trenner, dezimal, zeilenende, utf8;
    } formate[] = {{Exportdatum::Zahl, 2, 1, 3, 0},
                   {Exportdatum::Unix, 0, 2, 2, -1},
                   {Exportdatum::Text, 1, 1, 1, 0},
                   {Exportdatum::Text, 3, 2, 0, -1}};
    for (const auto& f : formate) {
        Exporteinstellungen e;
        SetzeDatumsart(e, f.datum);
        e.spaltentrenner = f.trenner;
        e.dezimalzeichen = f.dezimal;
        e.zeilenende = f.zeilenende;
        e.utf8 = f.utf8;
        const Exportformat format = ExportformatAus(e, kDeutsch);
        // One piece of all N records on one thread is the serial reference the parallel runs must
        // equal.
        const auto [seriell, eins] = text(format, {N, 1});
        EXPECT_EQ(eins, 2) << "head and one piece";
        // Pieces of one record, of a small odd size, of the NaN period, and of N - 1, which leaves
        // a last piece of a single record.
        for (const int32_t groesse : {1, 7, 977, N - 1}) {
            SCOPED_TRACE(testing::Message() << "date form " << int(f.datum) << ", pieces of " << groesse);
            const auto [parallel, stuecke] = text(format, {groesse, 2});
            // Worked count: pieces of 7 give 1 + ceil(2000 / 7) = 1 + 286 = 287 calls, the head
            // included.
            EXPECT_EQ(stuecke, 1 + (N + groesse - 1) / groesse);
            EXPECT_EQ(parallel, seriell);
        }
    }
}

// A file of several pieces, written while the flush to the disk runs on a
// thread of its own, replacing an older file: its bytes are those of the
// text made in memory.
TEST_F(ExportTest, LargeFileWrittenWithTheFlushAlongsideIsTheTextInMemory)
{
    Messdaten satz;
    constexpr int32_t N = 200000;
    satz.Anlegen(2, N);
    for (int32_t i = 1; i <= N; ++i) {
        // 200000 records ten seconds apart, so the text exceeds 8 MiB and the file writer flushes
        // several times.
        satz.Daten_T(i) = 45000.25 + i * 10 / 86400.0;
        satz.Daten_Y(1, i) = std::sin(i * 1e-3) * 1000.0;
        satz.Daten_Y(2, i) = i % 1000 == 0 ? kFehler : -i / 8.0;
    }
    QTemporaryDir ordner;
    ASSERT_TRUE(ordner.isValid());
    const QString pfad = ordner.filePath(QStringLiteral("gross.csv"));
    {
        QFile alt(pfad);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write("an older, longer file ");
    }
    Exporteinstellungen e;
    SetzeDatumsart(e, Exportdatum::Text);
    const Exportformat format = ExportformatAus(e, kDeutsch);
    const Exportergebnis ergebnis = ExportSchreiben(pfad, Quelle(satz), format);
    // A result number of 0 means the write succeeded; otherwise the description is shown.
    ASSERT_EQ(ergebnis.nummer, 0) << ergebnis.beschreibung.toStdString();
    QFile datei(pfad);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    const QByteArray gelesen = datei.readAll();
    const QByteArray erwartet = ExportText(Quelle(satz), format);
    EXPECT_GT(erwartet.size(), 8 << 20) << "large enough for several flushes";
    EXPECT_TRUE(gelesen == erwartet) << gelesen.size() << " bytes instead of " << erwartet.size();
    // Only the target remains in the folder, so any temporary file used while writing is gone.
    EXPECT_EQ(QDir(ordner.path()).entryList(QDir::Files), QStringList{QStringLiteral("gross.csv")})
        << "no temporary file left";
}

// The record lines of the fast writer against the same cells made one by one
// the general way (ExportZahl, QLocale, the error text), over values that
// test the writer: negative and negative zero, six-decimal ties and values
// that round up into the next whole number, decimals 0 to 6 and beyond,
// large values, error values, NaN and infinities; dates across midnight, with
// milliseconds, before the zero point and with no calendar date; both
// decimal separators, every date form, two locales.
TEST_F(ExportTest, FastLinesAreTheCellsMadeOneByOne)
{
    const double werte[] = {0.0,
                            -0.0,
                            7,
                            -7,
                            0.5,
                            -0.5,
                            0.1,
                            1.25,
                            -3.125,
                            12.3456,
                            1.23456,
                            -9.876543,
                            0.0000005,
                            0.0000015,
                            -0.0000025,
                            2.9999999,
                            -2.9999995,
                            0.9999995,
                            1e-7,
                            -1e-7,
                            123456.789,
                            99999999.0,
                            99999999.999999,
                            kFehler,
                            100000005.0,
                            1e15 + 0.5,
                            -4.5e15,
                            8.9e18,
                            9.1e18,
                            -1e19,
                            1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    // Dates just before midnight, half a millisecond after it, 0.4 ms short of a full minute,
    // before the zero point, at it, far ahead, beyond the calendar, NaN and minus infinity.
    const double daten[] = {36886.5,
                            36886.999999,
                            36887.0 + 0.5 / 86400000.0,
                            45000.25 + 59.9996 / 86400.0,
                            -1.25,
                            0.0,
                            2958465.99999,
                            1e9,
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::infinity()};
    constexpr int K = 3;
    constexpr int32_t N = std::size(werte);
    Messdaten satz;
    satz.Anlegen(K, N);
    for (int32_t i = 1; i <= N; ++i) {
        satz.Daten_T(i) = daten[std::size_t(i - 1) % std::size(daten)];
        for (int k = 1; k <= K; ++k)
            satz.Daten_Y(k, i) = werte[std::size_t(i - 1 + 5 * (k - 1)) % std::size(werte)];
    }
    Geraetebeschreibung geraet;
    geraet.kanaele.resize(K);
    const Exportquelle quelle{QStringLiteral("Address 01"), &geraet, &satz, {}};
    const QChar altesZeichen = Zustand().ExportDezimalzeichen;
    for (const QLocale& locale : {kDeutsch, QLocale(QLocale::English, QLocale::UnitedStates)}) {
        for (const Exportdatum art : {Exportdatum::Zahl, Exportdatum::Unix, Exportdatum::Text}) {
            for (const int dezimal : {1, 2}) {
                Exporteinstellungen e;
                SetzeDatumsart(e, art);
                e.dezimalzeichen = dezimal;
                e.spaltentrenner = 2;
                const Exportformat f = ExportformatAus(e, locale);
                // ExportZahl reads the decimal character from the program state, so it must match
                // the format's before building the expected cells.
                Zustand().ExportDezimalzeichen = QLatin1Char(f.dezimalzeichen);
                const QString D = QString(QLatin1Char(f.trenner));
                const QString q = QStringLiteral("\"");
                QString erwartet;
                for (int32_t i = 1; i <= N; ++i) {
                    // Each line starts with the record number between spaces, then the separator.
                    erwartet += QLatin1Char(' ') + QString::number(i) + QLatin1Char(' ') + D;
                    const double t = satz.Daten_T(i);
                    // Only finite times up to 1e8 days in size get a calendar text; the others
                    // leave the quoted date and time cells empty in the Unix and text forms.
                    const bool kalender = std::isfinite(t) && std::fabs(t) <= 1e8;
                    const QDateTime zeit = Datum::ZuQDateTime(t);
                    // The day-number form writes every time through ExportZahl, NaN and infinities
                    // included.
                    if (art == Exportdatum::Zahl)
                        erwartet += ExportZahl(t);
                    else if (art == Exportdatum::Unix)
                        erwartet += q + (kalender ? zeit.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString())
                                    + q;
                    else
                        erwartet += q
                                    + (kalender ? locale.toString(zeit.date(), KurzesDatumsformat(locale)) : QString())
                                    + q + D + q
                                    + (kalender ? locale.toString(zeit.time(), LangesZeitformat(locale)) : QString())
                                    + q;
                    for (int k = 1; k <= K; ++k) {
                        const double w = satz.Daten_Y(k, i);
                        erwartet += D;
                        // Mirrors the writer's rule: above 99999999.0 the cell is the quoted error
                        // text, anything else a number.
                        erwartet += w > 99999999.0 ? q + quorlink::GetErrorMessageFL(w, Zustand().DLLSprache) + q
                                                   : ExportZahl(w);
                    }
                    erwartet += QStringLiteral("\r\n");
                }
                const QByteArray text = ExportText(quelle, f);
                const QByteArray kopf = ExportKopf(quelle, f);
                // The head is compared only as a prefix, so the rest is the record lines alone.
                ASSERT_TRUE(text.startsWith(kopf));
                const QStringList ist = QString::fromLatin1(text.mid(kopf.size())).split(QStringLiteral("\r\n"));
                const QStringList soll = erwartet.split(QStringLiteral("\r\n"));
                ASSERT_EQ(ist.size(), soll.size());
                for (qsizetype z = 0; z < soll.size(); ++z)
                    EXPECT_EQ(ist[z], soll[z]) << locale.name().toStdString() << ", date form " << int(art)
                                               << ", decimal " << dezimal << ", record " << z + 1;
            }
        }
    }
    Zustand().ExportDezimalzeichen = altesZeichen;
}

// A recording streamed as it grows: head first, then each record's line as
// it is appended, while the data set moves to larger room several times.
// The bytes are those of the whole file written at the end.
TEST_F(ExportTest, StreamOfAGrowingSetGivesTheWholeFile)
{
    Messdaten leer;
    // No records yet; the stream test appends all of them one by one.
    leer.Anlegen(3, 0);
    leer.DatenMessart = {QStringLiteral("1: pH"), QStringLiteral("2: Temp"), QString()};
    leer.ZusLoggerKanaele = 1;
    leer.LoggerLIDZahl = 1;
    leer.LIDTexte = {QStringLiteral("Inlet")};
    for (const Exportdatum datum : {Exportdatum::Text, Exportdatum::Unix, Exportdatum::Zahl}) {
        SCOPED_TRACE(int(datum));
        // A fresh copy for each date form, so each run grows from empty again.
        Messdaten wachsend = leer;
        Exporteinstellungen e;
        SetzeDatumsart(e, datum);
        const Exportformat format = ExportformatAus(e, kDeutsch);
        // The source holds the address of the Messdaten object, not of its storage, so the stream
        // still reads correctly after the set moves to larger room.
        const Exportquelle quelle = Quelle(wachsend);
        // The stream starts with the head; Exportstrom then appends only record lines.
        QByteArray strom = ExportKopf(quelle, format);
        Exportstrom zeilen(quelle, format);
        int umzuege = 0;
        for (int32_t i = 1; i <= 300; ++i) {
            // Every 37th record carries an error value; channel 3 is the L-Id channel, alternating
            // 1 and 0.
            const double werte[3] = {i % 37 == 0 ? kFehler : i * 0.25 - 9, -i / 7.0, double(i % 2)};
            const int32_t kapazitaet = wachsend.Kapazitaet();
            wachsend.Anhaengen(45000.5 + i / 86400.0, werte);
            // Counts the moves to larger room, seen as a change of capacity across Anhaengen.
            umzuege += wachsend.Kapazitaet() != kapazitaet;
            // Appends the line of record i, just stored, to the stream.
            zeilen.Anhaengen(strom, i);
        }
        // At least three moves, so the stream has been read across moves of the storage.
        EXPECT_GE(umzuege, 3);
        EXPECT_EQ(strom, ExportText(quelle, format));
    }
}

// A writer that gives up stops the export on both threads.
TEST_F(ExportTest, PiecesStopWhenTheWriterGivesUp)
{
    const Messdaten daten = Beispiel();
    int gesehen = 0;
    EXPECT_FALSE(
        ExportErzeugen(Quelle(daten), Exportformat{}, [&](QByteArrayView) { return ++gesehen < 2; }, {}, {1, 2}));
    EXPECT_EQ(gesehen, 2) << "the head, then the first piece, and nothing after";
}

TEST_F(ExportTest, Utf8WithAByteOrderMarkKeepsWhatTheCodePageCannot)
{
    Messdaten daten;
    daten.Anlegen(1, 1);
    daten.DatenMessart = {QStringLiteral("Měření")}; // Czech: not in Windows-1252
    Exporteinstellungen e;
    SetzeDatumsart(e, Exportdatum::Zahl);
    const QString kommentar = QStringLiteral("Nádrž 3, 25 °C");

    // -1 selects UTF-8 with a byte order mark, which can hold the Czech caption and the comment.
    e.utf8 = -1;
    const QByteArray utf8 = ExportText(Quelle(daten, kommentar), ExportformatAus(e, kDeutsch));
    ASSERT_TRUE(utf8.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(utf8.mid(3));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Měření\""))) << qPrintable(text);
    EXPECT_TRUE(text.contains(kommentar));

    e.utf8 = 0;
    const QByteArray achtBit = ExportText(Quelle(daten, kommentar), ExportformatAus(e, kDeutsch));
    EXPECT_FALSE(achtBit.startsWith("\xEF\xBB\xBF")) << "the 8-bit format stays the default";
    // The literal is split so the hex escape stops after B0 and does not take the following C into
    // it.
    EXPECT_TRUE(achtBit.contains("25 \xB0"
                                 "C"))
        << "the degree sign in Windows-1252";
}

TEST_F(ExportTest, StoredSettingsBecomeTheFormat)
{
    const struct {
        int datum, unix;
        Exportdatum imDialog, geschrieben;
    } faelle[] = {
        {1, 0, Exportdatum::Zahl, Exportdatum::Text}, // the stored default before the dialog's first OK
        {-1, 0, Exportdatum::Text, Exportdatum::Text},
        {0, -1, Exportdatum::Unix, Exportdatum::Unix},
        {0, 0, Exportdatum::Zahl, Exportdatum::Zahl},
    };
    for (const auto& fall : faelle) {
        Exporteinstellungen e;
        e.datumsformat = fall.datum;
        e.datumsformatUnix = fall.unix;
        EXPECT_EQ(DatumsartImDialog(e), fall.imDialog) << fall.datum << "/" << fall.unix;
        EXPECT_EQ(ExportformatAus(e).datum, fall.geschrieben) << fall.datum << "/" << fall.unix;
    }
    Exporteinstellungen e;
    e.spaltentrenner = 1;
    e.dezimalzeichen = 1;
    e.zeilenende = 1;
    const Exportformat f = ExportformatAus(e);
    EXPECT_EQ(f.trenner, '\t');
    EXPECT_EQ(f.dezimalzeichen, ',');
    EXPECT_EQ(f.zeilenende, QByteArray("\r"));
}

TEST_F(ExportTest, MenuCommandWritesAsksAndReports)
{
    QTemporaryDir ordner;
    const Messdaten daten = Beispiel();
    Exporteinstellungen e;
    const QString ziel = ordner.filePath(QStringLiteral("out.csv"));

    // Cancelled file dialog: nothing written, nothing reported.
    DateiExportieren(QStringLiteral("Address 01"), m_geraet, daten, QString(), e);
    ASSERT_EQ(d.dialoge.dateidialoge.size(), 1);
    // The file filter shown is text 402 from the program's texts.
    EXPECT_EQ(d.dialoge.dateidialoge[0].filter, LadeText(402));
    // The title says what the dialog does; the name suggested names the window and the day.
    EXPECT_EQ(d.dialoge.dateidialoge[0].titel, QStringLiteral("Export: Address 01"));
    EXPECT_EQ(d.dialoge.dateidialoge[0].dateiname,
              QStringLiteral("Address 01 %1.csv").arg(QDate::currentDate().toString(Qt::ISODate)));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());

    // Queues the target path as the answer of the next file dialog, so this call writes.
    d.dialoge.dateien.push_back(ziel);
    DateiExportieren(QStringLiteral("Address 01"), m_geraet, daten, QStringLiteral("note"), e);
    QFile datei(ziel);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    // The file holds the same bytes as ExportText for the default settings and the comment.
    EXPECT_EQ(datei.readAll(), ExportText(Quelle(daten, QStringLiteral("note")), ExportformatAus(e)));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    // The progress shown while writing is titled with text 23.
    EXPECT_EQ(d.dialoge.fortschrittTitel.value(0), LadeText(23));
    EXPECT_EQ(d.dialoge.sanduhrTiefe, 0);

    // A folder that does not exist makes the write fail, which is reported as a warning titled
    // with the window name and giving error number 76.
    d.dialoge.dateien.push_back(ordner.filePath(QStringLiteral("missing/out.csv")));
    DateiExportieren(QStringLiteral("Address 01"), m_geraet, daten, QString(), e);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Warnung);
    EXPECT_EQ(d.dialoge.boxen[0].titel, QStringLiteral("Address 01"));
    EXPECT_TRUE(d.dialoge.boxen[0].text.startsWith(Zustand().FehlerPraefix + QStringLiteral("76: ")))
        << qPrintable(d.dialoge.boxen[0].text);
}

// A file stored under a folder in any script is exported in every encoding:
// UTF-8 writes its path as it is, a code page writes '?' for what it cannot
// hold and says so once.
TEST_F(ExportTest, APathInAnyScriptNeverStopsTheExport)
{
    struct Fall {
        const char* ordnername;
        bool utf8;
        Codepage cp;
        QByteArray geschrieben; // the folder in the head's "data from" line
        QString ersetzt;        // characters named in the note
    };
    // clang-format off
    const Fall faelle[] = {
        {"Měření", true,  Codepage::Windows1252, "M\xC4\x9B\xC5\x99" "en\xC3\xAD", {}},
        {"Měření", true,  Codepage::Windows1250, "M\xC4\x9B\xC5\x99" "en\xC3\xAD", {}},
        {"Měření", false, Codepage::Windows1250, "M\xEC\xF8" "en\xED",             {}},
        {"Měření", false, Codepage::Windows1252, "M??en\xED",                      QStringLiteral("ěř")},
        {"測定",   true,  Codepage::Windows1252, "\xE6\xB8\xAC\xE5\xAE\x9A",       {}},
        {"測定",   false, Codepage::Windows1252, "??",                             QStringLiteral("測定")},
        {"測定",   false, Codepage::Windows1250, "??",                             QStringLiteral("測定")},
    };
    // clang-format on
    QTemporaryDir basis;
    const Messdaten daten = Beispiel();
    for (const Fall& f : faelle) {
        const QString name = QString::fromUtf8(f.ordnername);
        const QString fall = name + (f.utf8 ? QStringLiteral(" UTF-8 ") : QStringLiteral(" 8-bit "))
                             + QString::number(int(f.cp));
        // The code page decides which characters of the folder name an 8-bit export can hold.
        SetzeAktiveCodepage(f.cp);
        const QString ordner = basis.filePath(name);
        ASSERT_TRUE(QDir().mkpath(ordner));
        // The title is the full path of a file in the new folder, and the head's "data from" line
        // writes that path.
        const QString titel = QDir(ordner).filePath(QStringLiteral("ph.bmd"));
        const Exportquelle quelle{titel, &m_geraet, &daten, QStringLiteral("note")};
        Exporteinstellungen e;
        e.utf8 = f.utf8 ? -1 : 0;
        const Exportformat format = ExportformatAus(e, kDeutsch);

        const QString ziel = QDir(ordner).filePath(QStringLiteral("ph.csv"));
        const Exportergebnis ergebnis = ExportSchreiben(ziel, quelle, format);
        ASSERT_EQ(ergebnis.nummer, 0) << qPrintable(fall) << ": " << qPrintable(ergebnis.beschreibung);
        QFile datei(ziel);
        ASSERT_TRUE(datei.open(QIODevice::ReadOnly)) << qPrintable(fall);
        const QByteArray text = datei.readAll();
        EXPECT_EQ(text, ExportText(quelle, format)) << qPrintable(fall);
        // The expected head line: text 961 in the export's encoding, the base folder, the folder
        // as the case writes it, and the file name with its closing quote.
        const QByteArray zeile = ExportKodiert(format, LadeText(961)) + QFile::encodeName(basis.path()) + '/'
                                 + f.geschrieben + "/ph.bmd\"";
        EXPECT_TRUE(text.contains(zeile)) << qPrintable(fall) << "\n" << text.left(200).constData();

        // No note when nothing was replaced. Otherwise text 1791 names the code page, the title
        // and the characters it could not hold.
        const QString hinweis = f.ersetzt.isEmpty() ? QString()
                                                    : LadeText(1791).arg(CodepageName(f.cp), titel, f.ersetzt);
        EXPECT_EQ(ergebnis.hinweis, hinweis) << qPrintable(fall);
        // ExportKopfHinweis gives the same note without writing, so a caller can learn it ahead of
        // time.
        EXPECT_EQ(ExportKopfHinweis(quelle, format), hinweis) << qPrintable(fall);
    }
}

// Texts of the data are refused when the code page cannot hold them, as
// before; in UTF-8 every text can be written.
TEST_F(ExportTest, OnlyTheCodePageRefusesTextsOfTheData)
{
    QTemporaryDir ordner;
    const Messdaten daten = Beispiel();
    const QString ziel = ordner.filePath(QStringLiteral("out.csv"));
    const QString kommentar = QStringLiteral("Becken 測定");
    for (const bool utf8 : {false, true}) {
        Exporteinstellungen e;
        e.utf8 = utf8 ? -1 : 0;
        // The same target path for both encodings; the 8-bit run comes first and must leave no
        // file behind.
        const Exportergebnis ergebnis = ExportSchreiben(ziel, Quelle(daten, kommentar), ExportformatAus(e, kDeutsch));
        if (utf8) {
            EXPECT_EQ(ergebnis.nummer, 0) << qPrintable(ergebnis.beschreibung);
        } else {
            // Result number kFehlerZeichen, with the description ZeichenPruefen gives for the
            // comment.
            EXPECT_EQ(ergebnis.nummer, bmd::kFehlerZeichen);
            EXPECT_EQ(ergebnis.beschreibung, ZeichenPruefen(kommentar));
            EXPECT_FALSE(QFile::exists(ziel)) << "nothing written";
        }
    }
}

TEST_F(ExportTest, MenuCommandNamesWhatTheHeadReplaced)
{
    QTemporaryDir ordner;
    const Messdaten daten = Beispiel();
    const QString titel = QStringLiteral("/daten/測定/ph.bmd");
    Exporteinstellungen e;
    d.dialoge.dateien.push_back(ordner.filePath(QStringLiteral("out.csv")));
    // The 8-bit default with the Windows-1252 code page from SetUp cannot hold the title's folder,
    // so one information box names the characters.
    DateiExportieren(titel, m_geraet, daten, QString(), e);
    ASSERT_TRUE(QFile::exists(ordner.filePath(QStringLiteral("out.csv"))));
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Information);
    EXPECT_EQ(d.dialoge.boxen[0].titel, titel);
    EXPECT_EQ(d.dialoge.boxen[0].text,
              LadeText(1791).arg(QStringLiteral("Windows-1252"), titel, QStringLiteral("測定")));

    e.utf8 = -1;
    d.dialoge.dateien.push_back(ordner.filePath(QStringLiteral("utf8.csv")));
    DateiExportieren(titel, m_geraet, daten, QString(), e);
    ASSERT_TRUE(QFile::exists(ordner.filePath(QStringLiteral("utf8.csv"))));
    // The box count stays at one: the UTF-8 export raises no new note.
    EXPECT_EQ(d.dialoge.boxen.size(), 1) << "UTF-8 holds the path: no note";
}

#else // the settings dialog, with widgets

TEST_F(ExportTest, SettingsDialogShowsStoredSettingsAndStoresOnOkOnly)
{
    Exporteinstellungen gespeichert;
    gespeichert.spaltentrenner = 1;
    gespeichert.dezimalzeichen = 1;
    gespeichert.zeilenende = 2;
    SetzeDatumsart(gespeichert, Exportdatum::Unix);
    Einstellungen::SchreibeExporteinstellungen(gespeichert);

    {
        frm_ConfigExport dialog;
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("opt_TZ1"))->isChecked());
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("opt_DP1"))->isChecked());
        EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("chk_ZE_CR"))->isChecked());
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("chk_ZE_LF"))->isChecked());
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("opt_Datum0"))->isChecked());
        // The Unix choice shows its example as a quoted "yyyy-MM-dd HH:mm:ss" text.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\"$"))
                        .match(dialog.findChild<QLabel*>(QStringLiteral("lbl_Datum0"))->text())
                        .hasMatch());
        dialog.findChild<QRadioButton*>(QStringLiteral("opt_TZ3"))->setChecked(true);
        dialog.findChild<QRadioButton*>(QStringLiteral("opt_Datum1"))->setChecked(true);
        // Changes made and then cancelled must leave the stored settings unchanged.
        dialog.findChild<QPushButton*>(QStringLiteral("btn_Cancel"))->click();
        EXPECT_FALSE(dialog.ExportBestaetigt());
    }
    Exporteinstellungen nachher = Einstellungen::LeseExporteinstellungen();
    EXPECT_EQ(nachher.spaltentrenner, 1) << "Cancel stores nothing";

    frm_ConfigExport dialog;
    dialog.findChild<QRadioButton*>(QStringLiteral("opt_TZ3"))->setChecked(true);
    dialog.findChild<QRadioButton*>(QStringLiteral("opt_DP2"))->setChecked(true);
    dialog.findChild<QCheckBox*>(QStringLiteral("chk_ZE_CR"))->setChecked(true);
    dialog.findChild<QRadioButton*>(QStringLiteral("opt_Datum1"))->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();
    EXPECT_TRUE(dialog.ExportBestaetigt());
    nachher = Einstellungen::LeseExporteinstellungen();
    EXPECT_EQ(nachher.spaltentrenner, 3);
    EXPECT_EQ(nachher.dezimalzeichen, 2);
    EXPECT_EQ(nachher.zeilenende, 3);
    // The second date choice is stored as -1 with Unix 0, the pair read as the text form in
    // StoredSettingsBecomeTheFormat.
    EXPECT_EQ(nachher.datumsformat, -1);
    EXPECT_EQ(nachher.datumsformatUnix, 0);
    // OK also sets the decimal character in the program state: decimal choice 2 is '.'.
    EXPECT_EQ(Zustand().ExportDezimalzeichen, QLatin1Char('.'));
}

#endif
