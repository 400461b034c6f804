/*
 * Tests for the binary measurement file format behind bmd::Kodieren, bmd::Schreiben, bmd::Lesen
 * and bmd::LesenAusBytes. Geraet() and Daten() build a fixed instrument description and a data set
 * shaped by an Aufbau. Round-trip tests save these and compare what is read back. Layout tests
 * decode the bytes themselves with Bei at fixed offsets. Damage tests change header fields with
 * Setze or cut the file short, and expect a refusal with a reason and no records. Save tests check
 * that failed writes leave the old file and nothing else behind. A last test checks how
 * wertkerne::Verschraenken lays out interleaved columns.
 */
#include "data/BmdDatei.h"
#include "data/Wertkerne.h"
#include "state/Programmzustand.h"

#include "bus/quorlink/Codes.h"
#include "common/Codepage.h"
#include "text/Texte.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kovra;
using namespace kovra::quorlink;

namespace {

// --- Test data ---------------------------------------------------------------

struct Aufbau {
    // Cyclic files store no time stamps. The layout test shows that each manual record carries an
    // extra 8-byte time value before its channel values.
    bool zyklisch = true;
    // Adds a fourth data channel that holds L-Id numbers, plus an L-Id block after the comment.
    bool lid = false;
    // A cyclic read-out leaves the L-Id channel without descriptions.
    bool lidBeschrieben = true;
    // Number of records; Daten fills records 1 through N, so N must be at least 1.
    int32_t N = 5;
};

// Parameters print readably, so the listed test names stay the same from
// build to build: named cases by their name, layouts by their fields.
// clang-format off
template <typename Fall>
    requires requires(const Fall& f) { f.name; }
// Google Test finds these PrintTo overloads for parameter values. Any case type with a name member
// prints that name instead of raw bytes.
void PrintTo(const Fall& f, std::ostream* os)
{
    *os << f.name;
}
// clang-format on

void PrintTo(const Aufbau& a, std::ostream* os)
{
    *os << (a.zyklisch ? "cyclic" : "manual") << (a.lid ? ", L-Id" : "")
        << (a.lid && !a.lidBeschrieben ? " undescribed" : "") << ", " << a.N << " records";
}

// Matches the three entries of Geraet().kanaele and the three described data channels of Daten();
// the L-Id channel comes on top of these.
constexpr int kGeraetekanaele = 3;
// Time value of record 1. Cyclic steps add kIntervall / 86400 to it, so record 2 is kStart +
// 90/86400.
constexpr double kStart = 45000.5;
constexpr int32_t kIntervall = 90;
// Longer than the 40 bytes a caption field holds. Reading gives back only its first 40 characters.
const QString kLangeBeschriftung = QStringLiteral("3: Conductivity, compensated to 25 degrees C"); // 44

// Instrument description with three channels, each given as unit code, measurement type code,
// decimals, minimum and maximum. The layout test finds them at 1099 + 30 * c.
Geraetebeschreibung Geraet()
{
    Geraetebeschreibung g;
    g.IDNummer = 0x12345678;
    g.kanaele = {{U_GradC, MA_Temperatur, 1, -5.0, 55.0},
                 {U_pH, MA_pH, 2, 0.0, 14.0},
                 {U_uScm, MA_Leitfaehigkeit, 0, 0.0, 2000.0}};
    return g;
}

// Builds a data set whose rows are indexed from 1, both for channels and for records. Every value
// is chosen so that it survives the six-decimal rounding on reading unchanged.
Messdaten Daten(const Aufbau& a)
{
    // Three instrument channels, plus one for the L-Id numbers when the layout has them.
    const int16_t K = int16_t(kGeraetekanaele + (a.lid ? 1 : 0));
    Messdaten d;
    d.Anlegen(K, a.N);
    d.DatenZyklisch = a.zyklisch;
    d.DatenZykluszeit = kIntervall;
    d.LoggerdatenStart = kStart;
    for (int32_t i = 1; i <= a.N; ++i) {
        // Manual time stamps are spaced quadratically so that no interval could stand in for them;
        // record 3, for example, is kStart + 0.0137 * 4 = kStart + 0.0548.
        d.Daten_T(i) = a.zyklisch ? kStart + (i - 1) * kIntervall / 86400.0 : kStart + 0.0137 * (i - 1) * (i - 1);
        // Record 1 is 20.375; each step adds 0.25, which is exact in binary.
        d.Daten_Y(1, i) = 20.125 + i * 0.25;
        // Decimals as the nearest doubles, as a read file holds them; record 2
        // of channel 2 is a sensor error value.
        d.Daten_Y(2, i) = i == 2 ? 100000005.0 : (7001000 - 2000 * i) / 1e6;
        // Small negatives, for example -0.000125 for record 1, exactly at the sixth decimal.
        d.Daten_Y(3, i) = -125.0 * i / 1e6;
        if (a.lid)
            d.Daten_Y(4, i) = (i - 1) % 3 + 1;
    }
    // The stop time equals the last time stamp; the round trip expects the same after reading.
    d.LoggerdatenStopp = d.Daten_T(a.N);
    d.DatenEinheitCode = {U_GradC, U_pH, U_uScm};
    d.DatenMessartCode = {MA_Temperatur, MA_pH, MA_Leitfaehigkeit};
    // The pH caption carries trailing spaces and the third caption exceeds 40 characters. The
    // round trip expects "2: pH" and the first 40 characters back.
    d.DatenMessart = {QStringLiteral("1: Temperature"), QStringLiteral("2: pH   "), kLangeBeschriftung};
    d.DatenEinheit = {QStringLiteral("°C"), QStringLiteral("pH"), QStringLiteral("µS/cm")};
    if (a.lid) {
        d.ZusLoggerKanaele = 1;
        d.LoggerLIDZahl = 4; // one more than there are texts: written blank
        // Each L-Id text takes 8 bytes, so "Outlet 12345" is cut to "Outlet 1" and "Tank" is
        // padded with spaces.
        d.LoggerLIDLaenge = 8;
        d.LIDTexte = {QStringLiteral("Tank"), QStringLiteral("Outlet 12345"), QStringLiteral("Basin 3")};
        // Without descriptions, the code, type and caption lists keep three entries for four
        // channels. Reading then gives an empty caption for channel 4.
        if (a.lidBeschrieben) {
            d.DatenEinheitCode.push_back(U_Keine);
            d.DatenMessartCode.push_back(MA_Keine);
            d.DatenMessart.append(QStringLiteral("L-Id"));
            d.DatenEinheit.append(QStringLiteral(" "));
        }
    }
    return d;
}

// --- Reading raw bytes, without the reader --------------------------------------

template <typename T>
T Bei(const QByteArray& bytes, qsizetype offset)
{
    // A read past the end counts as a test failure and returns a zero value instead of touching
    // memory outside the array.
    EXPECT_LE(offset + qsizetype(sizeof(T)), bytes.size()) << "offset " << offset;
    T wert{};
    if (offset + qsizetype(sizeof(T)) <= bytes.size())
        std::memcpy(&wert, bytes.constData() + offset, sizeof wert);
    return wert;
}

// Overwrites sizeof(T) bytes in host byte order, the same order Bei reads. The caller keeps the
// offset inside the array.
template <typename T>
void Setze(QByteArray& bytes, qsizetype offset, T wert)
{
    std::memcpy(bytes.data() + offset, &wert, sizeof wert);
}

// True when every byte in [von, bis) is zero; an empty range gives true.
bool Null(const QByteArray& bytes, qsizetype von, qsizetype bis)
{
    for (qsizetype i = von; i < bis; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// A file that cannot be opened reads as an empty array, so the comparisons still run and fail
// visibly.
QByteArray Lies(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT in a void helper returns only from the helper, not from the calling test.
void Schreibe(const QString& pfad, const QByteArray& bytes)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class BmdDatei : public testing::Test {
protected:
    void SetUp() override
    {
        // Windows-1252 fixes the byte for each character: € becomes 0x80 in the layout test, and ä
        // and ö take one byte each.
        SetzeAktiveCodepage(Codepage::Windows1252);
        Zustand().DLLSprache = 4096;
        // Each test works in its own temporary folder, which QTemporaryDir removes when it is
        // destroyed.
        ASSERT_TRUE(m_ordner.isValid());
    }
    QString Pfad(const QString& name) const { return m_ordner.filePath(name); }
    QTemporaryDir m_ordner;
};

// --- Round trips ------------------------------------------------------------------

struct Rundreise {
    // kommentar is what gets saved; kommentarGelesen is what reading must return.
    const char* name;
    Aufbau aufbau;
    QString kommentar;
    QString kommentarGelesen;
};

class BmdRundreise : public BmdDatei, public testing::WithParamInterface<Rundreise> {};

// Saves over an existing file, checks that the saved bytes equal Kodieren's output, then reads the
// file back and compares it field by field.
TEST_P(BmdRundreise, ReadsBackWhatWasSaved)
{
    const Rundreise& fall = GetParam();
    const Aufbau& a = fall.aufbau;
    const Geraetebeschreibung geraet = Geraet();
    const Messdaten daten = Daten(a);
    const QString pfad = Pfad(QStringLiteral("rundreise.bmd"));
    // A file already sits at the target, so Schreiben has to replace it rather than create it.
    Schreibe(pfad, QByteArray("an older file"));

    const bmd::Schreibergebnis s = bmd::Schreiben(pfad, geraet, daten, fall.kommentar);
    ASSERT_EQ(s.nummer, 0) << s.beschreibung.toStdString();
    EXPECT_EQ(Lies(pfad), bmd::Kodieren(geraet, daten, fall.kommentar));

    const bmd::Leseergebnis r = bmd::Lesen(pfad);
    ASSERT_EQ(r.fehler, bmd::Lesefehler::Keiner) << r.beschreibung.toStdString();
    const Messdaten& d = r.inhalt.daten;
    // Schreiben writes format version 3.
    EXPECT_EQ(r.inhalt.version, 3);
    EXPECT_EQ(r.inhalt.kommentar, fall.kommentarGelesen);
    EXPECT_EQ(d.Kommentar, fall.kommentarGelesen);

    EXPECT_EQ(r.inhalt.geraet.IDNummer, geraet.IDNummer);
    ASSERT_EQ(r.inhalt.geraet.kanaele.size(), geraet.kanaele.size());
    for (std::size_t c = 0; c < geraet.kanaele.size(); ++c) {
        EXPECT_EQ(r.inhalt.geraet.kanaele[c].einheitCode, geraet.kanaele[c].einheitCode);
        EXPECT_EQ(r.inhalt.geraet.kanaele[c].messartCode, geraet.kanaele[c].messartCode);
        EXPECT_EQ(r.inhalt.geraet.kanaele[c].nachkommastellen, geraet.kanaele[c].nachkommastellen);
        EXPECT_EQ(r.inhalt.geraet.kanaele[c].min, geraet.kanaele[c].min);
        EXPECT_EQ(r.inhalt.geraet.kanaele[c].max, geraet.kanaele[c].max);
    }

    const int K = kGeraetekanaele + (a.lid ? 1 : 0);
    ASSERT_EQ(d.DatenKanalzahl(), K);
    ASSERT_EQ(d.Datensaetze(), a.N);
    EXPECT_EQ(d.DatenZyklisch, a.zyklisch);
    EXPECT_EQ(d.DatenZykluszeit, kIntervall);
    EXPECT_EQ(d.LoggerdatenStart, kStart);
    for (int32_t i = 1; i <= a.N; ++i) {
        // Cyclic files keep no time stamps; they follow from start and interval.
        if (a.zyklisch) {
            // Cyclic time stamps are rebuilt from start and interval, so they may differ in the
            // last bits; EXPECT_DOUBLE_EQ allows 4 ULPs.
            EXPECT_DOUBLE_EQ(d.Daten_T(i), daten.Daten_T(i)) << "record " << i;
        } else {
            // Manual time stamps are stored as doubles and must come back bit for bit.
            EXPECT_EQ(d.Daten_T(i), daten.Daten_T(i)) << "record " << i;
        }
        // Values compare exactly despite the rounding on reading, because Daten uses only the
        // nearest doubles of six-decimal numbers.
        for (int k = 1; k <= K; ++k)
            EXPECT_EQ(d.Daten_Y(k, i), daten.Daten_Y(k, i)) << "channel " << k << " record " << i;
    }
    EXPECT_EQ(d.Daten_Y(2, 2), 100000005.0);
    EXPECT_EQ(d.LoggerdatenStopp, d.Daten_T(a.N));

    // Captions come back with trailing spaces removed and cut to 40 characters.
    QStringList beschriftungen = {QStringLiteral("1: Temperature"), QStringLiteral("2: pH"),
                                  kLangeBeschriftung.left(40)};
    QStringList einheiten = {QStringLiteral("°C"), QStringLiteral("pH"), QStringLiteral("µS/cm")};
    std::vector<int32_t> codes = {U_GradC, U_pH, U_uScm};
    if (a.lid) {
        beschriftungen.append(a.lidBeschrieben ? QStringLiteral("L-Id") : QString());
        einheiten.append(QStringLiteral(" "));
        // The L-Id channel reads back with unit code 0 and unit " ", whether it was described or
        // not.
        codes.push_back(0);
    }
    EXPECT_EQ(d.DatenMessart, beschriftungen);
    EXPECT_EQ(d.DatenEinheit, einheiten);
    EXPECT_EQ(d.DatenEinheitCode, codes);
    // Each data channel block stores a single code, so all measurement type codes read back as 0.
    EXPECT_EQ(d.DatenMessartCode, std::vector<int32_t>(std::size_t(K), 0));

    EXPECT_EQ(d.ZusLoggerKanaele, a.lid ? 1 : 0);
    if (a.lid) {
        EXPECT_EQ(d.LoggerLIDZahl, 4);
        EXPECT_EQ(d.LoggerLIDLaenge, 8);
        // The texts come back padded to 8 characters, followed by a fourth, blank text because
        // LoggerLIDZahl is 4 but only three texts were given.
        EXPECT_EQ(d.LIDTexte, QStringList({QStringLiteral("Tank    "), QStringLiteral("Outlet 1"),
                                           QStringLiteral("Basin 3 "), QStringLiteral("        ")}));
    } else {
        EXPECT_EQ(d.LoggerLIDZahl, 0);
        EXPECT_TRUE(d.LIDTexte.isEmpty());
    }
}

// Covers both time modes with and without L-Ids, comments cut at byte 4 and byte 0, an empty
// comment, and 70001 records.
INSTANTIATE_TEST_SUITE_P(
    Bmd, BmdRundreise,
    testing::Values(
        Rundreise{"CyclicWithoutLId",
                  {true, false, true, 5},
                  QStringLiteral("Line 1\r\nLine 2 with ä, ö and €  "),
                  QStringLiteral("Line 1\r\nLine 2 with ä, ö and €  ")},
        Rundreise{
            "CyclicLIdWithoutDescriptions", {true, true, false, 7}, QStringLiteral("pond"), QStringLiteral("pond")},
        Rundreise{"ManualWithoutLIdCommentCutAtByte4",
                  {false, false, true, 4},
                  QStringLiteral("before") + QChar(4) + QStringLiteral("after"),
                  QStringLiteral("before")},
        Rundreise{"ManualWithLIdEmptyComment", {false, true, true, 6}, QString(), QString()},
        Rundreise{"ManualLIdCommentCutAtByte0",
                  {false, true, false, 3},
                  QStringLiteral("x") + QChar(0) + QStringLiteral("y"),
                  QStringLiteral("x")},
        Rundreise{
            "CyclicManyRecordsAcrossBuffers", {true, true, true, 70001}, QStringLiteral("big"), QStringLiteral("big")}),
    [](const testing::TestParamInfo<Rundreise>& fall) { return std::string(fall.param.name); });

// --- The byte layout, read with memcpy at the fixed offsets ------------------------------

class BmdLayout : public BmdDatei, public testing::WithParamInterface<Aufbau> {};

// Encodes in memory and checks each field at its fixed offset. The header takes 4007 bytes: type
// text at 0, version at 50, comment position and length at 99 and 103, instrument channels from
// 999, data channel blocks from 2099, start time at 3999, then the values, the comment and any
// L-Id block.
TEST_P(BmdLayout, FieldsSitAtTheirOffsets)
{
    const Aufbau a = GetParam();
    const Messdaten daten = Daten(a);
    const QString kommentar = QStringLiteral("Probe \u20ac 7");
    // € becomes byte 0x80 in Windows-1252, so the comment takes 9 bytes for 9 characters.
    const QByteArray kommentarBytes("Probe \x80 7");
    const QByteArray f = bmd::Kodieren(Geraet(), daten, kommentar);
    // A file must at least hold the 4007-byte header and one value byte.
    ASSERT_GT(f.size(), 4007);

    const int K = kGeraetekanaele + (a.lid ? 1 : 0);
    const QByteArray typ = a.lid ? QByteArray("Carvendale binaere Messdaten-Datei mit LID")
                                 : QByteArray("Carvendale binaere Messdaten-Datei");
    // The length of the type text, 34 or 42, sits as 16 bits in front of it; zero padding fills
    // the field up to offset 50.
    EXPECT_EQ(Bei<uint16_t>(f, 0), a.lid ? 42 : 34);
    EXPECT_EQ(f.mid(2, typ.size()), typ);
    EXPECT_TRUE(Null(f, 2 + typ.size(), 50));
    EXPECT_EQ(Bei<int32_t>(f, 50), 3);
    EXPECT_TRUE(Null(f, 54, 99));

    // 8 bytes per value, with one more per record for the time stamp of manual files. Three cyclic
    // channels with N = 3 give 72 bytes.
    const qsizetype werte = 8 * qsizetype(a.N) * (a.zyklisch ? K : K + 1);
    const int32_t kommentarPos = Bei<int32_t>(f, 99);
    // The comment position counts from 1. In the example above it is 4008 + 72 = 4080, that is
    // 0-based byte 4079, right behind the values.
    EXPECT_EQ(kommentarPos, 4008 + werte);
    EXPECT_EQ(Bei<int32_t>(f, 103), kommentarBytes.size());
    EXPECT_TRUE(Null(f, 107, 999));

    EXPECT_EQ(Bei<int32_t>(f, 999), kGeraetekanaele);
    EXPECT_EQ(Bei<int32_t>(f, 1003), 0x12345678);
    EXPECT_TRUE(Null(f, 1007, 1099));
    // Instrument channel 2 of Geraet(): pH, 2 decimals, 0 .. 14.
    EXPECT_EQ(Bei<int32_t>(f, 1129), int32_t(U_pH));
    EXPECT_EQ(Bei<int32_t>(f, 1133), int32_t(MA_pH));
    EXPECT_EQ(Bei<int32_t>(f, 1137), 2);
    EXPECT_EQ(Bei<double>(f, 1141), 0.0);
    EXPECT_EQ(Bei<double>(f, 1149), 14.0);
    // Channel c takes 30 bytes from 1099 + 30 * c: unit code at +0, type at +4, decimals at +8,
    // minimum at +12, maximum at +20, then two zero bytes. So 1099 + 12 is the minimum of channel
    // 1 and 1159 + 20 is the maximum of channel 3.
    EXPECT_EQ(Bei<double>(f, 1099 + 12), -5.0);
    EXPECT_EQ(Bei<double>(f, 1159 + 20), 2000.0);
    for (int c = 0; c < kGeraetekanaele; ++c)
        EXPECT_TRUE(Null(f, 1099 + 30 * c + 28, 1099 + 30 * c + 30)) << "instrument channel " << c + 1;
    EXPECT_TRUE(Null(f, 1099 + 30 * kGeraetekanaele, 1999));

    // The data channel count is stored as 16 bits, followed by two zero bytes.
    EXPECT_EQ(Bei<int16_t>(f, 1999), K);
    EXPECT_TRUE(Null(f, 2001, 2003));
    EXPECT_EQ(Bei<int32_t>(f, 2003), a.N);
    // The cyclic flag is -1 for cyclic files and 0 for manual ones.
    EXPECT_EQ(Bei<int16_t>(f, 2007), a.zyklisch ? -1 : 0);
    EXPECT_TRUE(Null(f, 2009, 2011));
    EXPECT_EQ(Bei<int32_t>(f, 2011), kIntervall);
    EXPECT_TRUE(Null(f, 2015, 2099));

    // Captions are padded with spaces to 40 bytes. An undescribed L-Id channel gets 40 spaces.
    const QList<QByteArray> beschriftungen = {
        "1: Temperature                          ", "2: pH                                   ",
        "3: Conductivity, compensated to 25 degre",
        a.lidBeschrieben ? "L-Id                                    " : "                                        "};
    const int32_t codes[] = {U_GradC, U_pH, U_uScm, 0};
    for (int k = 0; k < K; ++k) {
        // Each data channel takes a 100-byte block: a 4-byte code, a 40-byte caption and 56 zero
        // bytes. Nineteen blocks end exactly at 3999, where the start time sits.
        const qsizetype satz = 2099 + 100 * k;
        EXPECT_EQ(Bei<int32_t>(f, satz), codes[k]) << "data channel " << k + 1;
        EXPECT_EQ(f.mid(satz + 4, 40), beschriftungen[k]) << "data channel " << k + 1;
        EXPECT_TRUE(Null(f, satz + 44, satz + 100)) << "data channel " << k + 1;
    }
    EXPECT_TRUE(Null(f, 2099 + 100 * K, 3999));
    EXPECT_EQ(Bei<double>(f, 3999), kStart);

    // Record by record; manual files put the time stamp first.
    const int proSatz = a.zyklisch ? K : K + 1;
    // Checks the first, second and last records; with N = 2 the second and last are the same
    // record.
    for (int32_t i : {1, 2, a.N}) {
        // Records follow each other without gaps from 4007 on, each 8 * proSatz bytes long.
        const qsizetype satz = 4007 + 8 * qsizetype(i - 1) * proSatz;
        if (!a.zyklisch) {
            EXPECT_EQ(Bei<double>(f, satz), daten.Daten_T(i)) << "record " << i;
        }
        const qsizetype erster = satz + (a.zyklisch ? 0 : 8);
        for (int k = 1; k <= K; ++k)
            EXPECT_EQ(Bei<double>(f, erster + 8 * (k - 1)), daten.Daten_Y(k, i)) << "channel " << k << " record " << i;
    }
    // For three cyclic channels this is 4007 + 24 + 8 = 4039.
    EXPECT_EQ(Bei<double>(f, 4007 + 8 * proSatz + (a.zyklisch ? 8 : 16)), 100000005.0); // channel 2, record 2
    EXPECT_EQ(f.mid(kommentarPos - 1, kommentarBytes.size()), kommentarBytes);

    const qsizetype hinterKommentar = kommentarPos - 1 + kommentarBytes.size();
    if (!a.lid) {
        // Without L-Ids the file ends right after the comment, with no terminator.
        EXPECT_EQ(f.size(), hinterKommentar);
        return;
    }
    // The L-Id block holds a 16-bit count, a 16-bit text length and six zero bytes, followed by
    // count * length text bytes.
    EXPECT_EQ(Bei<int16_t>(f, hinterKommentar), 4);
    EXPECT_EQ(Bei<int16_t>(f, hinterKommentar + 2), 8);
    EXPECT_TRUE(Null(f, hinterKommentar + 4, hinterKommentar + 10));
    EXPECT_EQ(f.mid(hinterKommentar + 10), QByteArray("Tank    Outlet 1Basin 3         "));
}

// One layout for each combination of cyclic or manual with or without L-Ids; one of them has an
// undescribed L-Id channel.
INSTANTIATE_TEST_SUITE_P(Bmd, BmdLayout,
                         testing::Values(Aufbau{true, false, true, 3}, Aufbau{true, true, false, 3},
                                         Aufbau{false, false, true, 4}, Aufbau{false, true, true, 2}));

// --- Values: rounding on reading -----------------------------------------------------------

TEST_F(BmdDatei, ValuesAreRoundedToSixDecimalsHalfToEven)
{
    // A value as stored and the value reading must return.
    struct Wert {
        double gespeichert;
        double gelesen;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double unendlich = std::numeric_limits<double>::infinity();
    // clang-format off
    const Wert werte[] = {
        {3.14159265, 3.141593},   {1.2345675, 1.234568},      {0.1234565, 0.123456},  {0.0000025, 0.000002},
        {0.0000035, 0.000004},    {-0.0000015, -0.000002},    {20.0000005, 20.0},     {-7.25, -7.25},
        {100000123.0, 100000123.0},
        // Too large for a sixth decimal: left exactly as stored.
        {14911868659.773571, 14911868659.773571}, {-1e20, -1e20}, {1.7e308, 1.7e308}, {-unendlich, -unendlich},
        {nan, nan},
    };
    // clang-format on
    const int32_t N = int32_t(std::size(werte));
    Messdaten d;
    d.Anlegen(1, N);
    for (int32_t i = 1; i <= N; ++i)
        d.Daten_Y(1, i) = werte[i - 1].gespeichert;
    // Reads from memory with an empty comment; only channel 1 carries the test values.
    const bmd::Leseergebnis r = bmd::LesenAusBytes(bmd::Kodieren(Geraet(), d, {}));
    ASSERT_EQ(r.fehler, bmd::Lesefehler::Keiner) << r.beschreibung.toStdString();
    for (int32_t i = 1; i <= N; ++i) {
        const double erwartet = werte[i - 1].gelesen;
        // NaN never compares equal to itself, so it is checked with isnan.
        if (std::isnan(erwartet)) {
            EXPECT_TRUE(std::isnan(r.inhalt.daten.Daten_Y(1, i)));
        } else {
            EXPECT_EQ(r.inhalt.daten.Daten_Y(1, i), erwartet) << "stored " << werte[i - 1].gespeichert;
        }
    }
}

// --- Versions and type texts ------------------------------------------------------------------

struct Versionsfall {
    const char* name;
    int32_t version;
    // When not null, the text and its length replace the type text and its length at offsets 0 and
    // 2.
    const char* typtext; // nullptr: as written
    int kanal;           // data channel that gets the value
    double wert;
    bmd::Lesefehler fehler;
    double gelesen;
};

class BmdVersion : public BmdDatei, public testing::WithParamInterface<Versionsfall> {};

// Encodes one record in four data channels, then overwrites the version at offset 50 and, for some
// cases, the type text. It checks whether reading refuses the file or converts the value in data
// channel fall.kanal.
TEST_P(BmdVersion, OldErrorCodesAndUnknownFormats)
{
    const Versionsfall& fall = GetParam();
    // Channel 1 shows 0 .. 14, channel 2 up to 20000; channel 4 has no
    // instrument channel.
    Geraetebeschreibung geraet;
    geraet.kanaele = {{U_pH, MA_pH, 2, 0.0, 14.0}, {U_uScm, MA_Leitfaehigkeit, 0, 0.0, 20000.0}};
    Messdaten d;
    // There are four data channels but only two instrument channels, so data channels 3 and 4 have
    // no range of their own.
    d.Anlegen(4, 1);
    d.Daten_Y(fall.kanal, 1) = fall.wert;
    QByteArray f = bmd::Kodieren(geraet, d, QStringLiteral("c"));
    Setze<int32_t>(f, 50, fall.version);
    if (fall.typtext) {
        const QByteArray typ(fall.typtext);
        Setze<uint16_t>(f, 0, uint16_t(typ.size()));
        // replace swaps exactly typ.size() bytes from offset 2. That stays inside the 48 bytes
        // before the version field, so no other field moves.
        f.replace(2, typ.size(), typ);
    }
    const bmd::Leseergebnis r = bmd::LesenAusBytes(f);
    ASSERT_EQ(r.fehler, fall.fehler) << r.beschreibung.toStdString();
    if (fall.fehler != bmd::Lesefehler::Keiner) {
        EXPECT_FALSE(r.beschreibung.isEmpty());
        return;
    }
    EXPECT_EQ(r.inhalt.version, fall.version);
    EXPECT_EQ(r.inhalt.daten.Daten_Y(fall.kanal, 1), fall.gelesen);
    EXPECT_EQ(r.inhalt.kommentar, QStringLiteral("c"));
}

using enum bmd::Lesefehler;
// For version 1, the cases expect a value to be read as 100000000 - 16352 + value when it is at
// least 13056 and reaches its channel's maximum; 13056, for example, reads as 99996704. Values
// below either limit, already converted values and channels without an instrument channel stay as
// they are. Versions 2 and 3 keep every value. Versions 0, 4 and -1 are refused, as are type texts
// that differ only in letter case.
INSTANTIATE_TEST_SUITE_P(
    Bmd, BmdVersion,
    testing::Values(Versionsfall{"V1ErrorCodeAboveMaximum", 1, nullptr, 1, 16352 + 5, Keiner, 100000005},
                    Versionsfall{"V1At13056", 1, nullptr, 1, 13056, Keiner, 100000000 - 16352 + 13056},
                    Versionsfall{"V1Below13056", 1, nullptr, 1, 13055.5, Keiner, 13055.5},
                    Versionsfall{"V1BelowChannelMaximum", 1, nullptr, 2, 16357, Keiner, 16357},
                    Versionsfall{"V1AtChannelMaximumOf20000", 1, nullptr, 2, 20000, Keiner, 100000000 - 16352 + 20000},
                    Versionsfall{"V1AlreadyConverted", 1, nullptr, 1, 100000005, Keiner, 100000005},
                    Versionsfall{"V1ChannelWithoutInstrumentChannel", 1, nullptr, 4, 16357, Keiner, 16357},
                    Versionsfall{"V2KeepsValue", 2, nullptr, 1, 16357, Keiner, 16357},
                    Versionsfall{"V3KeepsValue", 3, nullptr, 1, 16357, Keiner, 16357},
                    Versionsfall{"V4Refused", 4, nullptr, 1, 0, UnbekanntesFormat, 0},
                    Versionsfall{"V0Refused", 0, nullptr, 1, 0, UnbekanntesFormat, 0},
                    Versionsfall{"NegativeVersionRefused", -1, nullptr, 1, 0, UnbekanntesFormat, 0},
                    Versionsfall{"TypeTextInOtherCase", 3, "carvendale binaere Messdaten-Datei", 1, 0,
                                 UnbekanntesFormat, 0},
                    Versionsfall{"TypeTextOtherCaseWithLId", 3, "Carvendale binaere Messdaten-Datei MIT LID", 1, 0,
                                 UnbekanntesFormat, 0},
                    Versionsfall{"OtherTypeText", 3, "Some other binary file of 34 bytes", 1, 0, UnbekanntesFormat, 0}),
    [](const testing::TestParamInfo<Versionsfall>& fall) { return std::string(fall.param.name); });

// --- Comments ---------------------------------------------------------------------------------------

TEST_F(BmdDatei, CommentIsCutAtByte4Or0AndAtItsLimitButLIdsFollowTheStoredLength)
{
    struct Fall {
        QString geschrieben;
        QString gelesen;
    };
    // 40000 characters are written, but reading returns at most 32676 of them.
    const QString lang(40000, QLatin1Char('x'));
    const Fall faelle[] = {
        {QStringLiteral("a") + QChar(4) + QStringLiteral("b"), QStringLiteral("a")},
        {QChar(0) + QStringLiteral("b"), QString()},
        {QStringLiteral("tab\tand\r\nbreak"), QStringLiteral("tab\tand\r\nbreak")},
        {lang, lang.left(32676)},
    };
    for (const Fall& fall : faelle) {
        Aufbau a;
        a.lid = true;
        const bmd::Leseergebnis r = bmd::LesenAusBytes(bmd::Kodieren(Geraet(), Daten(a), fall.geschrieben));
        ASSERT_EQ(r.fehler, bmd::Lesefehler::Keiner) << r.beschreibung.toStdString();
        EXPECT_EQ(r.inhalt.kommentar, fall.gelesen);
        // The L-Id texts still come out right, which shows that the reader finds the L-Id block
        // from the stored comment length, not from where the comment text was cut.
        EXPECT_EQ(r.inhalt.daten.LIDTexte.value(1), QStringLiteral("Outlet 1"));
    }
}

// --- Damaged files -------------------------------------------------------------------------------------

TEST_F(BmdDatei, TruncationsBeforeTheCommentOrInsideTheLIdsAreRefusedWithAReason)
{
    // Reads every prefix of a complete manual file, both with and without L-Ids.
    for (const bool lid : {false, true}) {
        Aufbau a;
        a.zyklisch = false;
        a.lid = lid;
        a.N = 3;
        const QString kommentar = QStringLiteral("comment");
        const QByteArray ganz = bmd::Kodieren(Geraet(), Daten(a), kommentar);
        ASSERT_EQ(bmd::LesenAusBytes(ganz).fehler, bmd::Lesefehler::Keiner);
        // The stored comment position counts from 1; subtracting 1 gives the offset of the first
        // comment byte.
        const qsizetype kommentarStart = Bei<int32_t>(ganz, 99) - 1;
        for (qsizetype laenge = 0; laenge < ganz.size(); ++laenge) {
            const bmd::Leseergebnis r = bmd::LesenAusBytes(QByteArrayView(ganz).first(laenge));
            // A prefix that ends inside the comment still opens, with a shortened comment and no
            // L-Id texts. Every other shorter prefix is refused.
            if (laenge >= kommentarStart && laenge < kommentarStart + kommentar.size()) {
                // Cut inside the comment: the values and the comment's beginning open.
                ASSERT_EQ(r.fehler, bmd::Lesefehler::Keiner)
                    << "cut at " << laenge << ": " << qPrintable(r.beschreibung);
                EXPECT_EQ(r.inhalt.kommentar, kommentar.left(laenge - kommentarStart));
                EXPECT_EQ(r.inhalt.daten.Datensaetze(), a.N);
                EXPECT_EQ(r.inhalt.daten.Daten_Y(1, a.N), Daten(a).Daten_Y(1, a.N));
                EXPECT_EQ(r.inhalt.daten.ZusLoggerKanaele, lid ? 1 : 0);
                EXPECT_TRUE(r.inhalt.daten.LIDTexte.isEmpty());
                continue;
            }
            ASSERT_NE(r.fehler, bmd::Lesefehler::Keiner) << "cut at " << laenge << (lid ? " with L-Ids" : "");
            // Such messages carry three numbers: the byte where the file ends, then the start and
            // end of the L-Id block. The end must fall within that block.
            if (r.beschreibung.contains(QStringLiteral("L-Id block"))) {
                // "ends at byte E, inside its L-Id block (bytes A to B)": E lies in [A, B).
                QList<qint64> zahlen;
                for (const auto& m : QRegularExpression(QStringLiteral("\\d+")).globalMatch(r.beschreibung))
                    zahlen << m.captured().toLongLong();
                ASSERT_EQ(zahlen.size(), 3) << qPrintable(r.beschreibung);
                EXPECT_GE(zahlen[0], zahlen[1]) << qPrintable(r.beschreibung);
                EXPECT_LT(zahlen[0], zahlen[2]) << qPrintable(r.beschreibung);
            }
            EXPECT_FALSE(r.beschreibung.isEmpty()) << "cut at " << laenge;
            // Once the type text is complete, a short file is damaged, not foreign.
            if (laenge >= 2 + (lid ? 42 : 34)) {
                EXPECT_EQ(r.fehler, bmd::Lesefehler::Beschaedigt) << "cut at " << laenge;
            }
            if (r.fehler == bmd::Lesefehler::Beschaedigt) {
                EXPECT_EQ(r.nummer, bmd::kFehlerDateiende) << "cut at " << laenge;
            }
            // Files are read in pieces, not from memory: the same verdict.
            if (laenge % 61 == 0) {
                const QString pfad = Pfad(QStringLiteral("fremd.bmd"));
                Schreibe(pfad, ganz.first(laenge));
                const bmd::Leseergebnis ausDatei = bmd::Lesen(pfad);
                EXPECT_EQ(ausDatei.fehler, r.fehler) << "cut at " << laenge;
                EXPECT_EQ(ausDatei.nummer, r.nummer) << "cut at " << laenge;
            }
        }
    }
}

struct Schaden {
    const char* name;
    // -1 means the L-Id count at the start of the L-Id block, and -3 the L-Id length two bytes
    // later.
    qsizetype offset; // from the start; negative: from the end of the comment
    // The value is written as int16_t when this is 2, otherwise as int32_t.
    int breite;       // 2 or 4 bytes
    int32_t wert;
    bmd::Lesefehler fehler;
    int nummer;
};

class BmdSchaden : public BmdDatei, public testing::WithParamInterface<Schaden> {};

TEST_P(BmdSchaden, DamagedFieldsAreRefusedBeforeAnythingIsAllocated)
{
    const Schaden& s = GetParam();
    Aufbau a;
    a.zyklisch = true;
    a.lid = true;
    a.N = 4;
    QByteArray f = bmd::Kodieren(Geraet(), Daten(a), QStringLiteral("comment"));
    // The L-Id block is 10 header bytes followed by 4 texts of 8 bytes, all at the end of the
    // file.
    const qsizetype lidBlock = f.size() - 10 - 4 * 8;
    // A negative offset -n maps to lidBlock + n - 1.
    const qsizetype offset = s.offset >= 0 ? s.offset : lidBlock + (-s.offset - 1);
    if (s.breite == 2)
        Setze<int16_t>(f, offset, int16_t(s.wert));
    else
        Setze<int32_t>(f, offset, s.wert);
    const bmd::Leseergebnis r = bmd::LesenAusBytes(f);
    EXPECT_EQ(r.fehler, s.fehler) << r.beschreibung.toStdString();
    EXPECT_EQ(r.nummer, s.nummer) << r.beschreibung.toStdString();
    EXPECT_FALSE(r.beschreibung.isEmpty());
    // A refused file must leave the data set without records.
    EXPECT_EQ(r.inhalt.daten.Datensaetze(), 0);
}

constexpr int32_t kGross = std::numeric_limits<int32_t>::max();
// The file of BmdSchaden: 4 L-Id channels, 4 cyclic records, comment "comment".
constexpr int32_t kWerteEnde = 4007 + 8 * 4 * 4;
// The undamaged file has values up to 0-based 4135, 7 comment bytes, and a 42-byte L-Id block, for
// 4184 bytes in all. Five records need 4007 + 160 = 4167 bytes, which runs into the comment but
// stays inside the file, so this is a limit error. Ten records need 4327 bytes, past the end of
// the file. Comment position 4135 counts from 1 and so points at 0-based 4134, the last value
// byte.
INSTANTIATE_TEST_SUITE_P(
    Bmd, BmdSchaden,
    testing::Values(Schaden{"TypeLengthHuge", 0, 2, 0xFFFF, UnbekanntesFormat, 0},
                    Schaden{"InstrumentChannels31", 999, 4, 31, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"InstrumentChannelsNegative", 999, 4, -1, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"DataChannels0", 1999, 2, 0, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"DataChannels20", 1999, 2, 20, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"DataChannelsNegative", 1999, 2, -3, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"NoRecords", 2003, 4, 0, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"NegativeRecords", 2003, 4, -5, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"OneRecordMoreRunsIntoComment", 2003, 4, 5, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"TenRecordsRunPastEnd", 2003, 4, 10, Beschaedigt, bmd::kFehlerDateiende},
                    Schaden{"HugeRecordCount", 2003, 4, kGross, Beschaedigt, bmd::kFehlerDateiende},
                    Schaden{"CyclicFileFlaggedManual", 2007, 2, 0, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"CommentPositionZero", 99, 4, 0, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"CommentPositionInsideValues", 99, 4, kWerteEnde, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"CommentPositionNegative", 99, 4, -100, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"CommentPositionBehindEnd", 99, 4, 100000, Beschaedigt, bmd::kFehlerDateiende},
                    Schaden{"CommentPositionHuge", 99, 4, kGross, Beschaedigt, bmd::kFehlerDateiende},
                    Schaden{"CommentLengthNegative", 103, 4, -1, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"LIdCountNegative", -1, 2, -1, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"LIdCountHuge", -1, 2, 0x7FFF, Beschaedigt, bmd::kFehlerDateiende},
                    Schaden{"LIdLengthNegative", -3, 2, -8, Beschaedigt, bmd::kFehlerGrenze},
                    Schaden{"LIdLengthHuge", -3, 2, 0x7FFF, Beschaedigt, bmd::kFehlerDateiende}),
    [](const testing::TestParamInfo<Schaden>& fall) { return std::string(fall.param.name); });

TEST_F(BmdDatei, RandomDamageGivesAReasonOrAConsistentDataSet)
{
    Aufbau a;
    a.zyklisch = false;
    a.lid = true;
    a.N = 6;
    const QByteArray ganz = bmd::Kodieren(Geraet(), Daten(a), QStringLiteral("comment"));
    // The header fields that steer the reader, and a few bytes anywhere.
    const qsizetype ziele[] = {0, 1, 50, 99, 100, 102, 103, 106, 999, 1002, 1999, 2000, 2003, 2006, 2007, 2011};
    // A fixed seed makes every attempt repeat identically from run to run.
    std::mt19937 zufall(20240611);
    for (int versuch = 0; versuch < 4000; ++versuch) {
        QByteArray f = ganz;
        const int stellen = 1 + int(zufall() % 4);
        for (int j = 0; j < stellen; ++j) {
            // About two of three changed bytes hit one of the listed header offsets; the rest hit
            // any byte.
            const qsizetype stelle = zufall() % 3 ? ziele[zufall() % std::size(ziele)] : qsizetype(zufall() % f.size());
            f[stelle] = char(zufall());
        }
        // About one attempt in four also cuts the file at a random length.
        if (zufall() % 4 == 0)
            f.truncate(qsizetype(zufall() % f.size()));
        const bmd::Leseergebnis r = bmd::LesenAusBytes(f);
        // A refused file must give a reason and no records.
        if (r.fehler != bmd::Lesefehler::Keiner) {
            EXPECT_FALSE(r.beschreibung.isEmpty()) << "attempt " << versuch;
            EXPECT_EQ(r.inhalt.daten.Datensaetze(), 0) << "attempt " << versuch;
            continue;
        }
        const Messdaten& d = r.inhalt.daten;
        // An accepted file must stay within the saving limits: 1 to 19 data channels and at least
        // one record.
        ASSERT_GE(d.DatenKanalzahl(), 1);
        ASSERT_LE(d.DatenKanalzahl(), 19);
        ASSERT_GE(d.Datensaetze(), 1);
        // Everything the file claimed really was in it.
        const qsizetype werte = 8 * qsizetype(d.Datensaetze()) * (d.DatenKanalzahl() + (d.DatenZyklisch ? 0 : 1));
        // The values and the comment the reader accepted must fit inside the bytes actually
        // present.
        EXPECT_LE(4007 + werte + r.inhalt.kommentar.size(), f.size()) << "attempt " << versuch;
        EXPECT_EQ(d.DatenMessart.size(), d.DatenKanalzahl());
        EXPECT_EQ(d.LIDTexte.size(), d.LoggerLIDZahl);
        EXPECT_LE(r.inhalt.geraet.kanaele.size(), 30u);
    }
}

// --- Saving ---------------------------------------------------------------------------------------------------

struct Grenzfall {
    const char* name;
    int geraetekanaele;
    int16_t datenkanaele;
    int32_t datensaetze;
    int16_t lidZahl;
    int nummer;
};

class BmdGrenzen : public BmdDatei, public testing::WithParamInterface<Grenzfall> {};

// Checks that data sets outside the format's limits are refused with kFehlerGrenze and that the
// existing file is left unchanged. The largest accepted case, 30 instrument channels and 19 data
// channels, must still read back.
TEST_P(BmdGrenzen, DataSetsTheLayoutCannotHoldAreNotSaved)
{
    const Grenzfall& fall = GetParam();
    Geraetebeschreibung geraet;
    geraet.kanaele.resize(std::size_t(fall.geraetekanaele));
    Messdaten d;
    d.Anlegen(fall.datenkanaele, fall.datensaetze);
    if (fall.lidZahl != 0) {
        d.ZusLoggerKanaele = 1;
        d.LoggerLIDZahl = fall.lidZahl;
        d.LoggerLIDLaenge = 4;
    }
    const QString pfad = Pfad(QStringLiteral("grenze.bmd"));
    const QByteArray alt("the previous file");
    // The target already exists, so a refused save has a file to leave alone.
    Schreibe(pfad, alt);

    const bmd::Schreibergebnis s = bmd::Schreiben(pfad, geraet, d, QStringLiteral("c"));
    EXPECT_EQ(s.nummer, fall.nummer) << s.beschreibung.toStdString();
    if (fall.nummer == 0) {
        const bmd::Leseergebnis r = bmd::Lesen(pfad);
        ASSERT_EQ(r.fehler, bmd::Lesefehler::Keiner) << r.beschreibung.toStdString();
        EXPECT_EQ(r.inhalt.daten.DatenKanalzahl(), fall.datenkanaele);
        EXPECT_EQ(r.inhalt.geraet.kanaele.size(), std::size_t(fall.geraetekanaele));
        return;
    }
    EXPECT_FALSE(s.beschreibung.isEmpty());
    EXPECT_EQ(Lies(pfad), alt);
    // Kodieren returns an empty array for the same data sets that Schreiben refuses.
    EXPECT_TRUE(bmd::Kodieren(geraet, d, QStringLiteral("c")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bmd, BmdGrenzen,
                         testing::Values(Grenzfall{"Largest", 30, 19, 1, 0, 0},
                                         Grenzfall{"InstrumentChannels31", 31, 3, 1, 0, bmd::kFehlerGrenze},
                                         Grenzfall{"DataChannels20", 2, 20, 1, 0, bmd::kFehlerGrenze},
                                         Grenzfall{"NoChannels", 2, 0, 5, 0, bmd::kFehlerGrenze},
                                         Grenzfall{"NoRecords", 2, 3, 0, 0, bmd::kFehlerGrenze},
                                         Grenzfall{"NegativeLIdCount", 2, 3, 1, -2, bmd::kFehlerGrenze}),
                         [](const testing::TestParamInfo<Grenzfall>& fall) { return std::string(fall.param.name); });

struct Speicherfall {
    const char* name;
    // Prepares the folder and returns the target; may skip.
    QString (*vorbereiten)(const QDir& ordner);
    int nummer;
    // Checked only when the save is expected to fail.
    bool zielBleibt;         // an existing target must be left exactly as it was
    bool platteVoll = false; // writes fail after 64 KB
};

// Runs Schreiben with writes beyond `grenze` bytes failing, as on a full disk.
struct Dateigroessengrenze {
    // Lowers the soft file size limit and ignores SIGXFSZ, so a write past the limit fails with an
    // error instead of ending the process. The destructor restores both.
    explicit Dateigroessengrenze(rlim_t grenze)
    {
        getrlimit(RLIMIT_FSIZE, &alt);
        signalAlt = std::signal(SIGXFSZ, SIG_IGN);
        rlimit neu = alt;
        neu.rlim_cur = grenze;
        setrlimit(RLIMIT_FSIZE, &neu);
    }
    ~Dateigroessengrenze()
    {
        setrlimit(RLIMIT_FSIZE, &alt);
        std::signal(SIGXFSZ, signalAlt);
    }
    rlimit alt{};
    void (*signalAlt)(int) = nullptr;
};

class BmdSpeichern : public BmdDatei, public testing::WithParamInterface<Speicherfall> {};

// Saves a data set of 20000 cyclic records in a folder the case has prepared, then checks the
// error number. On failure it checks the reason, that the old target is unchanged where the case
// asks for it, and that the folder holds exactly the entries it had before.
TEST_P(BmdSpeichern, AFailedSaveLeavesTheOldFileAndNoLeftovers)
{
    const Speicherfall& fall = GetParam();
    const QDir ordner(m_ordner.path());
    const QString ziel = fall.vorbereiten(ordner);
    if (ziel.isEmpty())
        GTEST_SKIP() << "permissions do not stop this user";
    const QByteArray vorher = Lies(ziel);
    // Hidden entries are included in the listing so that temporary files left behind by Schreiben
    // are caught too.
    const QStringList eintraege = ordner.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    Aufbau a;
    a.N = 20000; // about 240 KB
    const Messdaten daten = Daten(a);
    bmd::Schreibergebnis s;
    {
        Dateigroessengrenze grenze(fall.platteVoll ? 64 * 1024 : RLIM_INFINITY);
        s = bmd::Schreiben(ziel, Geraet(), daten, QStringLiteral("new"));
    }
    // Restores owner permissions so that reading, listing and removing the folder work again after
    // the read-only case.
    QFile::setPermissions(ordner.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(ordner.filePath(QStringLiteral("gesperrt")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(s.nummer, fall.nummer) << s.beschreibung.toStdString();
    if (fall.nummer == 0) {
        // On success the file holds exactly the bytes Kodieren produces for the same input.
        EXPECT_EQ(Lies(ziel), bmd::Kodieren(Geraet(), daten, QStringLiteral("new")));
        return;
    }
    EXPECT_FALSE(s.beschreibung.isEmpty());
    if (fall.zielBleibt) {
        EXPECT_EQ(Lies(ziel), vorher);
    }
    // A failed save must leave no new entries in the folder.
    EXPECT_EQ(ordner.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), eintraege);
}

const QByteArray kAlteDatei("the previous file, which must survive");

INSTANTIATE_TEST_SUITE_P(
    Bmd, BmdSpeichern,
    testing::Values(Speicherfall{"ReplacesAnExistingFile",
                                 [](const QDir& o) {
                                     Schreibe(o.filePath(QStringLiteral("alt.bmd")), kAlteDatei);
                                     return o.filePath(QStringLiteral("alt.bmd"));
                                 },
                                 0, false},
                    Speicherfall{"DiskFullMidway",
                                 [](const QDir& o) {
                                     Schreibe(o.filePath(QStringLiteral("alt.bmd")), kAlteDatei);
                                     return o.filePath(QStringLiteral("alt.bmd"));
                                 },
                                 bmd::kFehlerZugriff, true, true},
                    Speicherfall{"MissingFolder",
                                 [](const QDir& o) { return o.filePath(QStringLiteral("missing/x.bmd")); },
                                 bmd::kFehlerPfad, true},
                    Speicherfall{"FolderIsAFile",
                                 [](const QDir& o) {
                                     Schreibe(o.filePath(QStringLiteral("file")), kAlteDatei);
                                     return o.filePath(QStringLiteral("file/x.bmd"));
                                 },
                                 bmd::kFehlerPfad, true},
                    Speicherfall{"TargetIsAFolder",
                                 [](const QDir& o) {
                                     o.mkdir(QStringLiteral("folder.bmd"));
                                     return o.filePath(QStringLiteral("folder.bmd"));
                                 },
                                 bmd::kFehlerZugriff, true},
                    Speicherfall{"ReadOnlyFolder",
                                 [](const QDir& o) {
                                     // Permissions do not stop the root user; the empty path makes
                                     // the test skip.
                                     if (geteuid() == 0)
                                         return QString();
                                     o.mkdir(QStringLiteral("gesperrt"));
                                     const QString ziel = o.filePath(QStringLiteral("gesperrt/alt.bmd"));
                                     Schreibe(ziel, kAlteDatei);
                                     QFile::setPermissions(o.filePath(QStringLiteral("gesperrt")),
                                                           QFile::ReadOwner | QFile::ExeOwner);
                                     return ziel;
                                 },
                                 bmd::kFehlerZugriff, true}),
    [](const testing::TestParamInfo<Speicherfall>& fall) { return std::string(fall.param.name); });

// --- Opening and progress ----------------------------------------------------------------------------------------------

TEST_F(BmdDatei, TextsTheCodePageCannotHoldAreRefusedNotStoredAsQuestionMarks)
{
    // For each of a caption, an L-Id text and the comment, a character Windows-1252 lacks must
    // refuse the save. The reason names the character and the old file stays unchanged; under
    // Windows-1250 the same save succeeds.
    const QString pfad = Pfad(QStringLiteral("mereni.bmd"));
    Schreibe(pfad, "the previous file");
    Aufbau a;
    a.lid = true;
    const struct {
        const char* name;
        std::function<void(Messdaten&, QString&)> aendern;
    } faelle[] = {
        {"caption", [](Messdaten& d, QString&) { d.DatenMessart[0] = QStringLiteral("1: Teplota vzduchu ř"); }},
        {"L-Id text", [](Messdaten& d, QString&) { d.LIDTexte[0] = QStringLiteral("Nádrž ř"); }},
        {"comment", [](Messdaten&, QString& k) { k = QStringLiteral("Měření\r\nřeka"); }},
    };
    for (const auto& f : faelle) {
        Messdaten d = Daten(a);
        QString kommentar = QStringLiteral("comment");
        f.aendern(d, kommentar);
        SetzeAktiveCodepage(Codepage::Windows1252);
        const bmd::Schreibergebnis r = bmd::Schreiben(pfad, Geraet(), d, kommentar);
        EXPECT_EQ(r.nummer, bmd::kFehlerZeichen) << f.name;
        EXPECT_TRUE(r.beschreibung.contains(QStringLiteral("ř"))) << f.name << ": " << qPrintable(r.beschreibung);
        EXPECT_EQ(Lies(pfad), QByteArray("the previous file")) << f.name;

        SetzeAktiveCodepage(Codepage::Windows1250);
        ASSERT_EQ(bmd::Schreiben(pfad, Geraet(), d, kommentar).nummer, 0) << f.name;
        const bmd::Leseergebnis gelesen = bmd::Lesen(pfad);
        // The caption comes back trimmed and the L-Id text padded, so each side is compared in its
        // own form.
        EXPECT_EQ(gelesen.inhalt.daten.DatenMessart.value(0), d.DatenMessart[0].trimmed()) << f.name;
        EXPECT_EQ(gelesen.inhalt.daten.LIDTexte.value(0).trimmed(), d.LIDTexte[0]) << f.name;
        EXPECT_EQ(gelesen.inhalt.kommentar, kommentar) << f.name;
        // Restores the old content before the next case.
        Schreibe(pfad, "the previous file");
    }
}

TEST_F(BmdDatei, FilesThatCannotBeOpenedAreReported)
{
    // Opening an empty file gives an unknown format with number 0, a missing path gives
    // kFehlerNichtGefunden, and a folder gives kFehlerZugriff.
    Schreibe(Pfad(QStringLiteral("leer.bmd")), QByteArray());
    QDir(m_ordner.path()).mkdir(QStringLiteral("ordner.bmd"));
    struct Fall {
        QString name;
        bmd::Lesefehler fehler;
        int nummer;
    } const faelle[] = {
        {QStringLiteral("missing.bmd"), Beschaedigt, bmd::kFehlerNichtGefunden},
        {QStringLiteral("leer.bmd"), UnbekanntesFormat, 0},
        {QStringLiteral("ordner.bmd"), Beschaedigt, bmd::kFehlerZugriff},
    };
    for (const Fall& fall : faelle) {
        const bmd::Leseergebnis r = bmd::Lesen(Pfad(fall.name));
        EXPECT_EQ(r.fehler, fall.fehler) << fall.name.toStdString();
        EXPECT_EQ(r.nummer, fall.nummer) << fall.name.toStdString();
        EXPECT_FALSE(r.beschreibung.isEmpty()) << fall.name.toStdString();
    }
}

// The reasons are shown to the user and follow the chosen language.
TEST_F(BmdDatei, ReasonsComeInTheChosenLanguage)
{
    const QString fehlt = Pfad(QStringLiteral("missing.bmd"));
    Schreibe(Pfad(QStringLiteral("fremd.bmd")), QByteArray("no measurement data file"));
    const struct {
        int16_t basis;
        const char* fehlt;
        const char* fremd;
    } faelle[] = {
        {1000, "Datei nicht gefunden: ", "Die Datei beginnt nicht mit dem Typtext einer Messdatendatei."},
        {2000, "File not found: ", "The file does not start with the type text of a measurement data file."},
        {3000, "Soubor nenalezen: ", "Soubor nezačíná typovým textem souboru naměřených dat."},
        {4000,
         "Archivo no encontrado: ", "El archivo no empieza con el texto de tipo de un archivo de datos de medición."},
        {5000, "Fichier introuvable : ",
         "Le fichier ne commence pas par le texte de type d'un fichier de données de mesure."},
    };
    for (const auto& f : faelle) {
        // SprachBasis selects the message language; the expected texts show which language each
        // base gives.
        Zustand().SprachBasis = f.basis;
        // The path in the message uses the platform's native separators.
        EXPECT_EQ(bmd::Lesen(fehlt).beschreibung, QString::fromUtf8(f.fehlt) + QDir::toNativeSeparators(fehlt))
            << f.basis;
        EXPECT_EQ(bmd::Lesen(Pfad(QStringLiteral("fremd.bmd"))).beschreibung, QString::fromUtf8(f.fremd)) << f.basis;
    }
}

// Saving and reading 100000 manual records each report progress through the callback, in rising
// steps ending at 100.
TEST_F(BmdDatei, ProgressIsReportedInFewRisingStepsUpTo100)
{
    Aufbau a;
    a.zyklisch = false;
    a.N = 100000;
    const Messdaten daten = Daten(a);
    const QString pfad = Pfad(QStringLiteral("fortschritt.bmd"));
    for (const bool schreiben : {true, false}) {
        std::vector<int> schritte;
        const bmd::Fortschritt melden = [&](int prozent) { schritte.push_back(prozent); };
        if (schreiben)
            ASSERT_EQ(bmd::Schreiben(pfad, Geraet(), daten, {}, melden).nummer, 0);
        else
            ASSERT_EQ(bmd::Lesen(pfad, melden).fehler, bmd::Lesefehler::Keiner);
        ASSERT_FALSE(schritte.empty());
        EXPECT_EQ(schritte.back(), 100);
        EXPECT_TRUE(std::is_sorted(schritte.begin(), schritte.end()));
        EXPECT_GE(schritte.size(), 3u) << "100,000 records in one step";
        // At most N / 4096 + 3 steps, which is 27 for 100000 records.
        EXPECT_LE(schritte.size(), std::size_t(a.N / 4096 + 3)) << "more often than every 4096 records";
    }
}

} // namespace

// Records laid out of columns for every column count a file can have (the
// counts up to 8 have loops of their own), from an offset into the columns:
// each record's values in column order, nothing written beyond the block.
TEST(Verschraenken, LaysRecordsOutForEveryColumnCount)
{
    // Each column holds 37 values, and the value encodes its column and row: column s, row i holds
    // s * 1000 + i + 0.25.
    constexpr std::ptrdiff_t kLaenge = 37;
    // Goes one column past the maximum channel count, which allows for the time stamp of manual
    // records.
    for (int spalten = 1; spalten <= bmd::kMaxDatenkanaele + 1; ++spalten) {
        const auto breite = std::size_t(spalten);
        std::vector<std::vector<double>> quellen(breite, std::vector<double>(kLaenge));
        std::vector<const double*> zeiger;
        for (int s = 0; s < spalten; ++s) {
            for (std::ptrdiff_t i = 0; i < kLaenge; ++i)
                quellen[std::size_t(s)][std::size_t(i)] = s * 1000.0 + double(i) + 0.25;
            zeiger.push_back(quellen[std::size_t(s)].data());
        }
        // Ranges: the whole column, a middle part starting at row 5, and the last row alone.
        for (const auto& [von, anzahl] : {std::pair<std::ptrdiff_t, std::ptrdiff_t>{0, kLaenge}, {5, 17}, {36, 1}}) {
            const std::size_t werte = std::size_t(spalten * anzahl);
            // One extra slot set to -1 shows whether anything is written past the block.
            std::vector<double> ziel(werte + 1, -1.0);
            // The destination is passed as raw bytes, and the values are then read back as doubles
            // in record order.
            wertkerne::Verschraenken(reinterpret_cast<unsigned char*>(ziel.data()), zeiger.data(), spalten, von,
                                     anzahl);
            for (std::ptrdiff_t i = 0; i < anzahl; ++i)
                for (int s = 0; s < spalten; ++s)
                    ASSERT_EQ(ziel[std::size_t(i * spalten + s)], quellen[std::size_t(s)][std::size_t(von + i)])
                        << spalten << " columns from " << von << ", record " << i << ", column " << s;
            EXPECT_EQ(ziel[werte], -1.0) << spalten << " columns: written beyond the block";
        }
    }
}
