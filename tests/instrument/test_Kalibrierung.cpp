/*
 * Tests an instrument's calibration data: how raw calibration items become cells, how an interval
 * entry is checked against the device ID, how cells are padded into 14-character print zones, and
 * how Kalibrierung and its tab read, write and save that data. KalibrierTest answers the
 * calibration function from two maps. Item 256 selects which map later reads use, item 258 takes a
 * new interval, and fehlerBei injects a return code for any item; for any other function the hook
 * answers nothing. Punkte lists the item and r of each calibration request, so tests can check the
 * exact order of the bus traffic. The last test swaps the table for the demo simulator to run the
 * same read end to end.
 */
#include "common/Dateiergebnis.h"
#include "instrument/Kalibrierung.h"
#include "instrument/KalibrierSeite.h"
#include "state/Programmzustand.h"

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Codepage.h"
#include "settings/Regionalwerte.h"
#include "sim/SimTransport.h"
#include "support/SkriptGeraet.h"
#include "text/Texte.h"

#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace kovra;
using namespace kovra::quorlink;

namespace {

// Handed to SkriptGeraetTest's constructor by KalibrierTest.
constexpr int kBasis = 11;

// "0.4750" with the system's decimal separator.
QString Dezimal(QString text)
{
    // Replaces every '.', so a unit must carry no dot of its own; in a locale with a comma, "-5.00
    // mV" becomes "-5,00 mV".
    return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

TEST(Kalibrierwerte, FormattedByKindInSinglePrecision)
{
    using R = Kalibrierrohwerte;
    // Stands for a raw item that failed to read; its cell must stay empty.
    const auto N = std::nullopt;
    // Each case gives the kind, four raw items and the expected cells: four cells for pH and
    // oxygen, two for conductivity and cell correction.
    struct Fall {
        const char* name;
        Kalibrierart art;
        R roh;
        QStringList zellen;
    };
    // The pH offset reads a value above 16000 as a 16-bit negative and divides by 20: 65436 −
    // 65536 = −100, and −100 / 20 = −5.00 mV; 16001 − 65536 = −49535, and −49535 / 20 = −2476.75
    // mV. The slopes are negated thousandths (59200 → −59.200), and the last item becomes a
    // three-digit percentage.
    const Fall faelle[] = {
        {"pH, negative asymmetry",
         Kalibrierart::pH,
         R{65436, 59200, 58900, 7},
         {Dezimal("-5.00 mV"), Dezimal("-59.200 mV/pH"), Dezimal("-58.900 mV/pH"), "007 %"}},
        {"pH, 16000 is still positive",
         Kalibrierart::pH,
         R{16000, 0, 1, 100},
         {Dezimal("800.00 mV"), Dezimal("0.000 mV/pH"), Dezimal("-0.001 mV/pH"), "100 %"}},
        {"pH, 16001 is negative",
         Kalibrierart::pH,
         R{16001, 59200, 58900, 97},
         {Dezimal("-2476.75 mV"), Dezimal("-59.200 mV/pH"), Dezimal("-58.900 mV/pH"), "097 %"}},
        {"pH, items that failed stay empty",
         Kalibrierart::pH,
         R{N, 59200, N, 91},
         {"", Dezimal("-59.200 mV/pH"), "", "091 %"}},
        {"oxygen",
         Kalibrierart::GeloesterSauerstoff,
         R{65535, 1020, 985, 92},
         {"-1", Dezimal("1.020"), Dezimal("0.985"), "092 %"}},
        {"oxygen O2",
         Kalibrierart::Sauerstoff,
         R{3, 1012, 990, 94},
         {"3", Dezimal("1.012"), Dezimal("0.990"), "094 %"}},
        {"cell constant, m 1",
         Kalibrierart::Leitfaehigkeit,
         R{1, 4750, 1413, 5},
         {Dezimal("0.4750 1/cm"), Dezimal("141.3 µS/cm")}},
        {"cell correction, m 1",
         Kalibrierart::Zellkorrektur,
         R{1, 4750, 1413, 5},
         {Dezimal("4.7500"), Dezimal("141.3 µS/cm")}},
        {"m 0, k 0",
         Kalibrierart::Leitfaehigkeit,
         R{0, 4750, 1413, 0},
         {Dezimal("4.750 1/cm"), Dezimal("14130.0 mS/cm")}},
        {"m 2, k 3",
         Kalibrierart::Leitfaehigkeit,
         R{2, 4750, 1413, 3},
         {Dezimal("0.04750 1/cm"), Dezimal("14.13 mS/cm")}},
        {"m 3, k 7",
         Kalibrierart::Leitfaehigkeit,
         R{3, 4750, 1413, 7},
         {Dezimal("0.004750 1/cm"), Dezimal("1.413 µS/cm")}},
        {"k 1, k 4 whole", Kalibrierart::Zellkorrektur, R{0, 1000, 12, 1}, {Dezimal("10.000"), "12 mS/cm"}},
        {"unknown codes leave the cells empty", Kalibrierart::Leitfaehigkeit, R{4, 4750, 1413, 8}, {"", ""}},
        {"single precision rounds as it reads",
         Kalibrierart::Leitfaehigkeit,
         R{1, 4750, 12345, 6},
         {Dezimal("0.4750 1/cm"), Dezimal("123.45 µS/cm")}},
    };
    // Oxygen reads its first item as a signed 16-bit whole number (65535 → −1) and the next two as
    // thousandths (1020 → 1.020).
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // For conductivity the first item sets the cell constant's decimals, 4750 / 10^(3+m), so m
        // 1 gives 0.4750 1/cm. The last item scales the third into mS/cm or µS/cm: k 5 turns 1413
        // into 141.3 µS/cm and k 7 into 1.413 µS/cm. m 4 or k 8 leave both cells empty.
        EXPECT_EQ(KalibrierwerteFormatieren(f.art, f.roh), f.zellen);
    }
}

TEST(Kalibrierwerte, IntervalLimitsByTypeGroup)
{
    struct Fall {
        QString text;
        uint32_t id;
        bool gueltig;
    };
    // Validity depends on the device ID: 400 passes for 0x34400000 but not for 0x33700000, and 730
    // passes for 0x94500000 but not for 0x94400000. Fractions, negatives, letters and empty text
    // fail for every ID.
    const Fall faelle[] = {
        {"400", 0x34400000, true},  {"400", 0x33700000, false},
        {"730", 0x94500000, true},  {"731", 0x37300000, false},
        {"730", 0x94400000, false}, {"366", 0x35500000, true},
        {"0", 0x33700000, true},    {Dezimal("12.5"), 0x34400000, false},
        {"-1", 0x34400000, false},  {"abc", 0x34400000, false},
        {"", 0x34400000, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.text.toStdString() << " for " << std::hex << f.id);
        // Preset to a value no valid case expects, so a pass shows that the out-parameter was
        // written; it is compared only for valid input.
        int32_t tage = -7;
        EXPECT_EQ(KalIntervallGueltig(f.text, int32_t(f.id), tage), f.gueltig);
        if (f.gueltig) {
            EXPECT_EQ(tage, f.text.toInt());
        }
    }
}

TEST(Kalibrierwerte, PrintZonesOf14Characters)
{
    const QString tab = QStringLiteral("\t");
    struct Fall {
        QStringList zellen;
        QString zeile;
    };
    // Each TAB lands on a 0-based column that is a multiple of 14. The first cell is padded to 14
    // characters and later ones to 13, because each later cell's TAB takes a column of its own. A
    // cell with no room left for a space is pushed a whole zone further: 14 characters get 14
    // spaces, putting the TAB at 28.
    const Fall faelle[] = {
        {{"nr"}, "nr" + QString(12, ' ') + tab},
        // A cell filling its zone moves on to the next one.
        {{"abcdefghijklmn"}, "abcdefghijklmn" + QString(14, ' ') + tab},
        // After the first cell the TAB counts as a column.
        {{"01", "x"}, "01" + QString(12, ' ') + tab + "x" + QString(12, ' ') + tab},
        {{"", ""}, QString(14, ' ') + tab + QString(13, ' ') + tab},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Druckzonenzeile(f.zellen), f.zeile);
}

// An instrument whose item 248 answers from a table; items not in it answer
// "parameter out of range".
class KalibrierTest : public test::SkriptGeraetTest {
protected:
    KalibrierTest() : SkriptGeraetTest(kBasis) {}

    void SetUp() override
    {
        SkriptGeraetTest::SetUp();
        // Only calibration requests are answered here; for any other function the hook returns
        // std::nullopt.
        bus->rechnen = [this](const rahmen::Anfrage& a) -> std::optional<test::SkriptTransport::Antwort> {
            if (a.funktion != F_Kalibrierung)
                return std::nullopt;
            // The first number is the item; a.r carries the page to select or the value to write.
            const int item = int(a.werte.zahlen.at(0));
            const auto fehler = fehlerBei.find(item);
            // An injected failure wins over every other rule and echoes r, so a failed item 256
            // leaves seite unchanged.
            if (fehler != fehlerBei.end())
                return test::SkriptTransport::Antwort{int16_t(fehler->second), int32_t(a.r), {}};
            // Item 256 selects the page that later reads use: 0 for the interval, any other value
            // for the history.
            if (item == 256) {
                seite = int32_t(a.r);
                return test::SkriptTransport::Antwort{0, int32_t(a.r), {}};
            }
            // Item 258 answers with min(r, 100) and flags R_WertAngepasst when it clamped, so a
            // request for 400 comes back as 100.
            if (item == 258)
                return test::SkriptTransport::Antwort{
                    int16_t(int32_t(a.r) > 100 ? R_WertAngepasst : 0), std::min(int32_t(a.r), 100), {}};
            const auto& tabelle = seite == 0 ? intervallseite : historie;
            const auto it = tabelle.find(item);
            // A missing item answers R_ParameterUngueltig, so a test fills only the items its read
            // needs.
            if (it == tabelle.end())
                return test::SkriptTransport::Antwort{R_ParameterUngueltig, 0, {}};
            return test::SkriptTransport::Antwort{0, it->second, {}};
        };
    }

    void Geraet(uint32_t id) { geraet.IDNummer = int32_t(id); }

    // Record r with the six raw items after its date.
    void Satz(int r, int32_t datum, int32_t sekunden, std::array<int32_t, 6> roh)
    {
        // Each record takes eight items after b: seconds at b+1, the date as yyyymmdd at b+2, and
        // six raw items at b+3 to b+8. Record 1 has b = 2, so it uses items 3 to 10; record 2 uses
        // items 11 to 18.
        const int b = 2 + 8 * (r - 1);
        historie[b + 1] = sekunden;
        historie[b + 2] = datum;
        for (int i = 0; i < 6; ++i)
            historie[b + 3 + i] = roh[std::size_t(i)];
    }

    std::vector<std::pair<int, int32_t>> Punkte() const
    {
        // Pairs of (item, r) for every calibration request, in the order the bus saw them.
        std::vector<std::pair<int, int32_t>> p;
        for (const auto& a : bus->verlauf)
            if (a.funktion == F_Kalibrierung)
                p.emplace_back(int(a.werte.zahlen.at(0)), int32_t(a.r));
        return p;
    }

    // Page chosen by the last successful item-256 request; 0 until one arrives.
    int32_t seite = 0;
    // Item 2 of page 0 is the interval, 7 unless a test replaces the map.
    std::map<int, int32_t> intervallseite{{2, 7}};
    std::map<int, int32_t> historie;
    // Maps an item to the return code it fails with.
    std::map<int, int> fehlerBei;
};

TEST_F(KalibrierTest, ReadsIntervalAndHistory)
{
    Geraet(0x33700001);
    // Item 1 of the history page is the record count, 2 here; item 2 is read as well.
    historie = {{1, 2}, {2, 16}};
    // 10:30 is 37800 seconds after midnight.
    Satz(1, 20240501, 10 * 3600 + 30 * 60, {251, 2, 65436, 59200, 58900, 97});
    Satz(2, 20240508, 0, {249, 2, 64, 58800, 58350, 7});
    Kalibrierung k(geraet);
    k.Laden();

    // Page 0 and its interval come first, then page 2, the count, and items 2 to 18, where 18 = 2
    // + 8 × 2 for the two records.
    const std::vector<std::pair<int, int32_t>> erwartet = {
        {256, 0}, {2, 0},  {256, 2}, {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},  {7, 0}, {8, 0},
        {9, 0},   {10, 0}, {11, 0},  {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}};
    EXPECT_EQ(Punkte(), erwartet);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    EXPECT_EQ(d.dialoge.fortschrittTitel, QStringList{QStringLiteral("Kalibrierdaten aus Gerät lesen")});
    EXPECT_EQ(k.KalIntervall, 7);
    EXPECT_TRUE(k.IntervallSichtbar());
    EXPECT_EQ(k.IntervallText(), QStringLiteral("7"));
    // Nothing has been edited after a read, so writing the interval is off; saving the history is
    // on because records exist.
    EXPECT_FALSE(k.IntervallSpeichernAktiv());
    EXPECT_TRUE(k.DateiSpeichernAktiv());
    EXPECT_EQ(k.KalAnzahl, 2);

    const QLocale locale = QLocale::system();
    const QString tag1 = locale.toString(QDate(2024, 5, 1), KurzesDatumsformat(locale));
    ASSERT_EQ(k.Zeilen().size(), 2u);
    // A row holds the zero-padded number, the date with its time, and cells from the last four raw
    // items only.
    EXPECT_EQ(k.Zeilen()[0],
              (QStringList{"01", tag1 + ' ' + locale.toString(QTime(10, 30), LangesZeitformat(locale)),
                           Dezimal("-5.00 mV"), Dezimal("-59.200 mV/pH"), Dezimal("-58.900 mV/pH"), "097 %"}));
    EXPECT_EQ(k.Zeilen()[1].value(0), QStringLiteral("02"));
    EXPECT_EQ(k.Zeilen()[1].value(1), locale.toString(QDate(2024, 5, 8), KurzesDatumsformat(locale)))
        << "midnight shows the date alone";
    EXPECT_EQ(k.Zeilen()[1].value(5), QStringLiteral("007 %"));
}

TEST_F(KalibrierTest, FailuresWhileReading)
{
    struct Fall {
        const char* name;
        std::map<int, int> fehler;
        std::size_t anfragen;
        QStringList boxen;
        bool intervall;
        std::size_t zeilen;
    };
    // A failed selection or interval stops the read at once (1 or 2 requests, no rows). A failed
    // record item is reported, but the read still makes all 21 requests and leaves only that cell
    // empty.
    const Fall faelle[] = {
        {"first selection", {{256, R_NichtAngeboten}}, 1, {"Fehler -38 bei ErrPoint 1"}, false, 0},
        {"interval", {{2, R_KeineAntwort}}, 2, {"Fehler -23 bei ErrPoint 1"}, false, 0},
        {"an item of record 2 goes on", {{15, R_ParameterUngueltig}}, 21, {"Fehler -40 bei 2"}, true, 2},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        d.dialoge.boxen.clear();
        bus->verlauf.clear();
        Geraet(0x33700001);
        historie = {{1, 2}, {2, 16}};
        // Both records get the same items, so any difference between the rows comes from the
        // injected failure.
        Satz(1, 20240501, 0, {0, 0, 100, 59000, 59000, 90});
        Satz(2, 20240502, 0, {0, 0, 100, 59000, 59000, 90});
        fehlerBei = f.fehler;
        Kalibrierung k(geraet);
        k.Laden();
        EXPECT_EQ(Punkte().size(), f.anfragen);
        QStringList texte;
        for (const auto& b : d.dialoge.boxen)
            texte << b.text;
        EXPECT_EQ(texte, f.boxen);
        EXPECT_EQ(k.IntervallSichtbar(), f.intervall);
        EXPECT_EQ(k.Zeilen().size(), f.zeilen);
        EXPECT_EQ(k.DateiSpeichernAktiv(), f.zeilen > 0);
        if (f.zeilen == 2) {
            EXPECT_EQ(k.Zeilen()[1].value(2), QString()) << "item b + 5 of record 2 failed";
            EXPECT_EQ(k.Zeilen()[1].value(3), Dezimal("-59.000 mV/pH"));
        } else {
            ASSERT_FALSE(d.dialoge.boxen.isEmpty());
            EXPECT_EQ(d.dialoge.boxen[0].titel, QStringLiteral("KalData_laden"));
            EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Fehler);
        }
    }
}

TEST_F(KalibrierTest, NoRecordsLeaveTheGridAndDisableSaving)
{
    Geraet(0x33700001);
    historie = {{1, 1}, {2, 16}};
    Satz(1, 20240501, 0, {0, 0, 100, 59000, 59000, 90});
    Kalibrierung k(geraet);
    k.Laden();
    ASSERT_EQ(k.Zeilen().size(), 1u);
    // With a count of zero the read sets KalAnzahl to 0 and turns saving off, but leaves the
    // earlier rows in the grid.
    historie[1] = 0;
    k.Laden();
    EXPECT_EQ(k.KalAnzahl, 0);
    EXPECT_FALSE(k.DateiSpeichernAktiv());
    EXPECT_EQ(k.Zeilen().size(), 1u) << "the grid keeps the last history";
}

TEST_F(KalibrierTest, IntervalIsValidatedAndWritten)
{
    // This ID accepts 400 days, so the first step enables writing.
    Geraet(0x34400000);
    historie = {{1, 0}, {2, 0}};
    Kalibrierung k(geraet);
    k.Laden();
    struct Schritt {
        QString text;
        bool aktiv;
        int32_t intervall;
    };
    // Rejected text disables writing and keeps the last accepted interval, 400; only the final
    // "30" enables writing again.
    const Schritt schritte[] = {
        {"400", true, 400}, {Dezimal("12.5"), false, 400}, {"-1", false, 400}, {"731", false, 400}, {"30", true, 30}};
    for (const Schritt& s : schritte) {
        k.IntervallGeaendert(s.text);
        EXPECT_EQ(k.IntervallSpeichernAktiv(), s.aktiv) << s.text.toStdString();
        EXPECT_EQ(k.KalIntervall, s.intervall) << s.text.toStdString();
    }

    bus->verlauf.clear();
    // Writing selects page 0 first, then sends the interval through item 258.
    k.IntervallSpeichern();
    EXPECT_EQ(Punkte(), (std::vector<std::pair<int, int32_t>>{{256, 0}, {258, 30}}));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());

    // The instrument keeps to its own limit and says so.
    k.IntervallGeaendert(QStringLiteral("400"));
    // The hook clamps 400 to 100 with R_WertAngepasst. Kalibrierung then shows the stored 100 and
    // reports the code under KalData_speichern.
    k.IntervallSpeichern();
    EXPECT_EQ(k.IntervallText(), QStringLiteral("100"));
    EXPECT_EQ(k.KalIntervall, 100);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].text, QStringLiteral("Fehler -44 bei ErrPoint 1"));
    EXPECT_EQ(d.dialoge.boxen[0].titel, QStringLiteral("KalData_speichern"));
}

TEST_F(KalibrierTest, HistoryFile)
{
    Geraet(0x34400000);
    historie = {{1, 1}, {2, 0}};
    // Raw items 1 and 5 at the m and k positions give two conductivity cells, 0.4750 1/cm and
    // 141.3 µS/cm.
    Satz(1, 20240501, 0, {0, 0, 1, 4750, 1413, 5});
    Kalibrierung k(geraet);
    k.Laden();
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("history.txt"));
    // The scripted save dialog hands back this path.
    d.dialoge.dateien = {datei};
    ASSERT_EQ(k.pHHistorieSpeichernUnter(), kDateiErledigt);
    ASSERT_EQ(d.dialoge.dateidialoge.size(), 1);
    EXPECT_EQ(d.dialoge.dateidialoge[0].titel, LadeText(6));
    EXPECT_EQ(d.dialoge.dateidialoge[0].filter, LadeText(407));

    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QList<QByteArray> zeilen = bytes.split('\n');
    EXPECT_TRUE(zeilen.takeLast().isEmpty());
    // Seven CRLF lines; the last four are the text of 971, the device's type line, the header in
    // print zones, and the one record.
    ASSERT_EQ(zeilen.size(), 7);
    for (const QByteArray& z : zeilen)
        EXPECT_TRUE(z.endsWith('\r'));
    EXPECT_EQ(AusAchtBit(zeilen[3].chopped(1)), LadeText(971));
    EXPECT_EQ(AusAchtBit(zeilen[4].chopped(1)), geraet.Typzeile());
    EXPECT_EQ(AusAchtBit(zeilen[5].chopped(1)), Druckzonenzeile(k.Kopf()));
    // Every cell is followed by spaces up to a 14-character zone, then a TAB.
    const QString satz = AusAchtBit(zeilen[6].chopped(1));
    const QStringList zellen = satz.split(QLatin1Char('\t'));
    ASSERT_EQ(zellen.size(), 5);
    EXPECT_TRUE(zellen[4].isEmpty());
    // Starting at −1 and adding each cell's length plus one gives the 0-based column of that
    // cell's TAB, which must be a multiple of 14.
    qsizetype ende = -1;
    for (int i = 0; i < 4; ++i) {
        ende += zellen[i].size() + 1;
        EXPECT_EQ(ende % 14, 0) << "TAB " << i;
        EXPECT_TRUE(zellen[i].endsWith(QLatin1Char(' ')));
        EXPECT_EQ(zellen[i].trimmed(), k.Zeilen()[0][i]);
    }
    EXPECT_EQ(zellen[3].trimmed(), Dezimal("141.3 µS/cm"));
    // 0xB5 is µ in Latin-1, the 8-bit form the file is written in.
    EXPECT_TRUE(zeilen[6].contains("\xB5S/cm")) << "µ in the 8-bit code page";

    // The single scripted path has been used, so this dialog counts as cancelled.
    EXPECT_EQ(k.pHHistorieSpeichernUnter(), kDateiAbgebrochen) << "a cancelled dialog";
}

TEST_F(KalibrierTest, HistoryFileInAMissingFolder)
{
    Geraet(0x33700001);
    Kalibrierung k(geraet);
    QTemporaryDir ordner;
    // The parent folder does not exist, so the file cannot be opened; 76 is both the result and
    // the number after FehlerPraefix in the box.
    const int16_t ergebnis = k.pHHistorieSpeichern(ordner.filePath(QStringLiteral("fehlt/history.txt")));
    EXPECT_EQ(ergebnis, 76);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Fehler);
    EXPECT_EQ(d.dialoge.boxen[0].titel, LadeText(6));
    EXPECT_TRUE(d.dialoge.boxen[0].text.startsWith(Zustand().FehlerPraefix + QStringLiteral("76: ")));
}

// A full device (written directly, as a FIFO would be) names the file and
// the system's reason.
TEST_F(KalibrierTest, HistoryFileOnAFullDevice)
{
    // Opening /dev/full succeeds but writing to it fails with ENOSPC, which must surface as result
    // 75 together with the path and the system's message.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    Geraet(0x33700001);
    Kalibrierung k(geraet);
    EXPECT_EQ(k.pHHistorieSpeichern(QStringLiteral("/dev/full")), 75);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    const QString text = d.dialoge.boxen[0].text;
    EXPECT_TRUE(text.startsWith(Zustand().FehlerPraefix + QStringLiteral("75: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("/dev/full"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("No space left on device"))) << text.toStdString();
}

TEST_F(KalibrierTest, TheTabEnablesItsButtonsAsTheDataAllow)
{
    Geraet(0x33700001);
    historie = {{1, 1}, {2, 0}};
    Satz(1, 20240501, 0, {0, 0, 100, 59000, 59000, 90});
    KalibrierSeite reiter(geraet);
    auto* laden = reiter.findChild<QPushButton*>(QStringLiteral("btn_KalData_laden"));
    auto* datei = reiter.findChild<QPushButton*>(QStringLiteral("btn_KalData_saveFile"));
    auto* intervall = reiter.findChild<QLineEdit*>(QStringLiteral("txb_CalInterval"));
    auto* schreiben = reiter.findChild<QPushButton*>(QStringLiteral("btn_CalInterval_speichern"));
    ASSERT_TRUE(laden && datei && intervall && schreiben);
    // Before any read the interval field is hidden and saving the file is off.
    EXPECT_TRUE(intervall->isHidden());
    EXPECT_FALSE(datei->isEnabled());

    laden->click();
    EXPECT_FALSE(intervall->isHidden());
    EXPECT_EQ(intervall->text(), QStringLiteral("7"));
    EXPECT_FALSE(schreiben->isEnabled());
    EXPECT_TRUE(datei->isEnabled());
    EXPECT_EQ(reiter.Tabelle()->rowCount(), 1);

    // Calling selectAll and then insert replaces the whole text; this ID rejects 400 and accepts
    // 30.
    for (const auto& [text, aktiv] : {std::pair{"400", false}, std::pair{"30", true}}) {
        intervall->selectAll();
        intervall->insert(QString::fromLatin1(text));
        EXPECT_EQ(schreiben->isEnabled(), aktiv) << text;
    }
    bus->verlauf.clear();
    schreiben->click();
    EXPECT_EQ(Punkte(), (std::vector<std::pair<int, int32_t>>{{256, 0}, {258, 30}}));
}

// The demo bus end to end: the pH meter's history as the simulator keeps it.
TEST_F(KalibrierTest, DemoPhMeter)
{
    auto sim = sim::SimTransport::Demo();
    // Every request, calibration or not, now goes to the demo simulator, so geraet.Laden can read
    // the device too. A transport failure answers with its code and r 0.
    bus->rechnen = [&](const rahmen::Anfrage& a) -> std::optional<test::SkriptTransport::Antwort> {
        rahmen::Antwort an;
        const int16_t rc = sim->Austausch(a, an);
        if (rc != 0)
            return test::SkriptTransport::Antwort{rc, 0, {}};
        return test::SkriptTransport::Antwort{an.rueckgabe, int32_t(an.r), an.werte.zahlen};
    };
    geraet.Basisadresse = 1;
    ASSERT_TRUE(geraet.Laden());
    // Drops boxes left by geraet.Laden, so only those from the calibration read are checked.
    d.dialoge.boxen.clear();
    Kalibrierung k(geraet);
    k.Laden();
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    EXPECT_EQ(k.KalIntervall, 7);
    // Compared from the third cell on, so the demo's dates and times do not matter.
    ASSERT_EQ(k.Zeilen().size(), 3u);
    EXPECT_EQ(k.Zeilen()[0].mid(2),
              (QStringList{Dezimal("-5.00 mV"), Dezimal("-59.200 mV/pH"), Dezimal("-58.900 mV/pH"), "097 %"}));
    EXPECT_EQ(k.Zeilen()[2].value(2), Dezimal("3.20 mV"));
}

} // namespace
