/*
 * Checks the table model DatenTabelle over a Messdaten set and ZwischenablageText, which turns a
 * range of its records into copy text. Beispiel builds a small set with an error value, a blank
 * unit and an L-Id channel with texts. The single-case tests read headers and cells through
 * Kopfzeile0, Kopfzeile1 and Zelle. KopieWieTabelle then checks, for larger sets with tricky times
 * and numbers, that every cell of the copy is exactly the text the table shows for that cell. Each
 * test gives Setzen the address of a data set that stays alive for the whole test.
 */
#include "data/DatenTabelle.h"
#include "state/Programmzustand.h"

#include "bus/quorlink/Quorlink.h"
#include "common/Hilfsfunktionen.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <algorithm>
#include <iterator>
#include <limits>

using namespace kovra;

namespace {

// Two records of a pH channel, a channel without unit and an L-Id channel.
Messdaten Beispiel()
{
    Messdaten d;
    // Three channels and three records, matching the k and i loops below; channel 3 is the one
    // read as L-Id.
    d.Anlegen(3, 3);
    d.DatenMessart = {QStringLiteral("1: pH"), QStringLiteral("2: Zähler"), QString()};
    // The single space for channels 2 and 3 is a blank unit, which Kopfzeile1 must show without
    // brackets.
    d.DatenEinheit = {QStringLiteral("pH"), QStringLiteral(" "), QStringLiteral(" ")};
    d.ZusLoggerKanaele = 1;
    // Two L-Id texts: L-Id values 1 and 2 have a text, while the value 5 in record 3 has none and
    // falls back to its number.
    d.LoggerLIDZahl = 2;
    d.LIDTexte = {QStringLiteral("Inlet   "), QStringLiteral("Outlet  ")};
    // Record 2, channel 1 holds 100000002.0, above 99999999.0, so the table shows an error text in
    // place of a number.
    const double werte[3][3] = {{7.01, 12, 1}, {100000002.0, 13, 2}, {7.2, 14, 5}};
    for (int i = 1; i <= 3; ++i) {
        // Times start at 36886.5 days and step one minute (1/1440 of a day) per record.
        d.Daten_T(i) = 36886.5 + i / 1440.0;
        for (int k = 1; k <= 3; ++k)
            d.Daten_Y(k, i) = werte[i - 1][k - 1];
    }
    // Derives the decimal formats from the values; the test expects channel 1 with two decimals,
    // so 7.01 shows as FormatDezimal(7.01, 2).
    BerechneDezimalFormate(d);
    return d;
}

// Adds nothing to Testfall; exists so the tests below can use TEST_F with its setup.
class DatenTabelleTest : public test::Testfall {};

// Copies every record of `daten` and compares each copied cell with the cell
// the table shows.
void KopieWieTabelle(const Messdaten& daten)
{
    // The copy writes an L-Id number where the table shows its text (see
    // ClipboardTextIsTabbedAndCrSeparated), so this check fits only sets without an L-Id channel.
    DatenTabelle t;
    t.Setzen(&daten);
    const int32_t N = daten.Datensaetze();
    // Lines are separated by CR, not ended by it: two header lines plus N records give 2 + N parts
    // with no empty tail.
    const QStringList zeilen = ZwischenablageText(t, 1, N).split(QLatin1Char('\r'));
    ASSERT_EQ(zeilen.size(), 2 + N);
    for (int32_t i = 1; i <= N; ++i) {
        // Records start at index 2, after the two header lines, so record i is zeilen[1 + i].
        const QStringList zellen = zeilen[1 + i].split(QLatin1Char('\t'));
        // Every line ends with a tab, so splitting gives one empty part after the last column.
        ASSERT_EQ(zellen.size(), t.columnCount() + 1) << "record " << i;
        // For the failure message, column s maps to channel s - 2 (column 3 is channel 1); columns
        // 0 to 2 are clamped to channel 1.
        for (int s = 0; s < t.columnCount(); ++s)
            EXPECT_EQ(zellen[s], t.Zelle(i, s))
                << "record " << i << ", column " << s << ", value " << daten.Daten_Y(std::max(1, s - 2), i);
    }
}

} // namespace

TEST_F(DatenTabelleTest, CellsHeadersAndSpecialValues)
{
    const Messdaten daten = Beispiel();
    DatenTabelle t;
    t.Setzen(&daten);
    EXPECT_EQ(t.rowCount(), 3);
    // Three leading columns, the first being the record number, then one column per channel: 3 + 3
    // = 6.
    EXPECT_EQ(t.columnCount(), 6);
    EXPECT_EQ(t.Kopfzeile0(0), LadeText(908));
    EXPECT_EQ(t.Kopfzeile0(3), QStringLiteral("1: pH"));
    EXPECT_EQ(t.Kopfzeile1(3), QStringLiteral("[pH]"));
    EXPECT_EQ(t.Kopfzeile1(4), QString()) << "no brackets around a blank unit";
    EXPECT_EQ(t.Kopfzeile0(5), LadeText(956));
    EXPECT_EQ(t.Zelle(1, 3), FormatDezimal(7.01, 2));
    // The error value's cell is the error text in the language set in the program state.
    EXPECT_EQ(t.Zelle(2, 3), quorlink::GetErrorMessageFL(100000002.0, Zustand().DLLSprache));
    EXPECT_EQ(t.Zelle(1, 5), QStringLiteral("Inlet   ")) << "the L-Id text in the table";
    EXPECT_EQ(t.Zelle(3, 5), QStringLiteral("5")) << "an L-Id without text shows its number";
    EXPECT_EQ(t.Zelle(2, 0), QStringLiteral("2"));
}

TEST_F(DatenTabelleTest, ClipboardTextIsTabbedAndCrSeparated)
{
    const Messdaten daten = Beispiel();
    DatenTabelle t;
    t.Setzen(&daten);
    // A one-record range, record 2 to record 2.
    const QString eine = ZwischenablageText(t, 2, 2);
    const QStringList zeilen = eine.split(QLatin1Char('\r'));
    ASSERT_EQ(zeilen.size(), 3) << "two header lines and one record";
    EXPECT_FALSE(eine.contains(QLatin1Char('\n')));
    for (const QString& z : zeilen)
        EXPECT_TRUE(z.endsWith(QLatin1Char('\t'))) << qPrintable(z);
    EXPECT_TRUE(zeilen[0].startsWith(LadeText(908) + QLatin1Char('\t')));
    const QStringList zellen = zeilen[2].split(QLatin1Char('\t'));
    EXPECT_EQ(zellen[0], QStringLiteral("2"));
    EXPECT_EQ(zellen[3], quorlink::GetErrorMessageFL(100000002.0, Zustand().DLLSprache));
    EXPECT_EQ(zellen[5], QStringLiteral("2")) << "the L-Id number in the copy";

    // A range given from bottom to top gives the same text as the same range top to bottom.
    EXPECT_EQ(ZwischenablageText(t, 3, 1), ZwischenablageText(t, 1, 3)) << "selection made upwards";
}

TEST_F(DatenTabelleTest, CopyStopsWhenCancelled)
{
    Messdaten daten;
    // One channel and 1000 records, all left at their created values; only the record count
    // matters here.
    daten.Anlegen(1, 1000);
    DatenTabelle t;
    t.Setzen(&daten);
    int gefragt = 0;
    // The callback is asked at each tenth of the range, every 100 records here, with the
    // percentage 10, 20, 30; it returns false on the third call.
    const QString text = ZwischenablageText(t, 1, 1000, [&](int prozent) {
        ++gefragt;
        EXPECT_EQ(prozent, 10 * gefragt);
        return gefragt < 3;
    });
    // Worked count: cancel is seen at record 300, which is still copied. Two header lines plus 300
    // records make 302 lines and so 301 CRs.
    EXPECT_EQ(text.count(QLatin1Char('\r')), 1 + 300) << "stops after the record where cancel was seen";
}

// Each copied date, time and value is the cell the table shows, across
// midnight, with milliseconds, for a time no calendar holds and for values
// that round up into a new digit.
TEST_F(DatenTabelleTest, CopiedCellsAreTheTableCells)
{
    Messdaten daten;
    constexpr int32_t N = 400;
    daten.Anlegen(2, N);
    for (int32_t i = 1; i <= N; ++i) {
        // Record 7 gets a NaN time, which no calendar date can show; the others step 1.7 s with a
        // sub-millisecond drift.
        daten.Daten_T(i) = i == 7 ? std::numeric_limits<double>::quiet_NaN() : 36886.99 + i * 1.7 / 86400.0 + 3e-9 * i;
        // Values run from -19.98 to 19.98 in steps of 0.0999, passing close to zero on the way.
        daten.Daten_Y(1, i) = (i - 200) * 0.0999;
        // Odd records get large multiples of 9.9999 and even records tiny negatives that may round
        // to zero.
        daten.Daten_Y(2, i) = i % 2 ? 9.9999 * i : -0.00049 * i;
    }
    BerechneDezimalFormate(daten);
    KopieWieTabelle(daten);
}

// The copy's own number writer against the table's cells, for every number
// format and values at its edges: ties at each count of decimals, values
// that round into a new digit or to zero from below, more than six
// decimals, values at and beyond 2^30, negative zero, NaN, infinities and
// error values.
TEST_F(DatenTabelleTest, CopiedEdgeValuesAreTheTableCells)
{
    const double werte[] = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            0.125,
                            0.135,
                            2.675,
                            1.005,
                            -0.004,
                            -0.0049,
                            -0.05,
                            999.9995,
                            9.99995,
                            12.345,
                            -12.345,
                            0.045,
                            1.5,
                            2.5,
                            1e-6,
                            -1e-6,
                            1e-7,
                            1.23456789,
                            123456.7891,
                            99999999.0,
                            1073741823.5,
                            1073741824.0,
                            1073741824.25,
                            4e12 + 0.125,
                            1e300,
                            100000002.0,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    // One fixed format per channel, from no decimals to five.
    const QStringList formate = {QStringLiteral("0"),     QStringLiteral("0.0"),    QStringLiteral("0.00"),
                                 QStringLiteral("0.000"), QStringLiteral("0.0000"), QStringLiteral("0.00000")};
    const int K = int(formate.size());
    const auto N = int32_t(std::size(werte));
    Messdaten daten;
    daten.Anlegen(int16_t(K), N);
    for (int32_t i = 1; i <= N; ++i) {
        daten.Daten_T(i) = 45000.5 + i / 7.0;
        for (int k = 1; k <= K; ++k)
            daten.Daten_Y(k, i) = werte[std::size_t(i - 1 + 3 * (k - 1)) % std::size(werte)];
    }
    // Set directly rather than derived by BerechneDezimalFormate, so each channel keeps its chosen
    // format whatever its values.
    daten.DezimalFormat = formate;
    KopieWieTabelle(daten);
}
