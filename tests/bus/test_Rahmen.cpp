/*
 * Checks the frame codec: CRC-16, encoding and decoding of requests and answers, the choice of the
 * smallest value encoding, and how partial or damaged input is reported through Lage. Dekodieren
 * also writes `laenge`. For a complete frame this is the frame's size, so a caller can drop that
 * many bytes and decode again. For a short frame it is how many bytes to wait for.
 */
#include "bus/quorlink/Rahmen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace kovra::quorlink::rahmen;

namespace {

// Fixed non-value fields, with negative rueckgabe and param and an r above 2^31, so each value
// test also checks that these survive beside the values.
Antwort Beispielantwort(std::vector<double> zahlen)
{
    Antwort a;
    a.adresse = 3;
    a.funktion = 224;
    a.rueckgabe = -44;
    a.param = -7;
    a.r = 0xDEADBEEF;
    a.werte.zahlen = std::move(zahlen);
    return a;
}

bool Bitgleich(double a, double b)
{
    // Compares bits rather than values, so -0.0 must not come back as 0.0, which == would accept.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(Rahmen, Crc16IsCcittFalse)
{
    // "123456789" is the usual check string for this CRC variant, and an empty input leaves the
    // initial value 0xFFFF unchanged.
    EXPECT_EQ(Crc16(QByteArrayView("123456789")), 0x29B1);
    EXPECT_EQ(Crc16(QByteArrayView()), 0xFFFF);
}

TEST(Rahmen, RequestRoundTrip)
{
    Anfrage a;
    // An address above 255, a negative param and r with its top bit set make sure no field is
    // narrowed or loses its sign on the way.
    a.adresse = 517;
    a.funktion = 248;
    a.param = -2;
    a.r = 0x80000001u;
    a.leitung = 10;
    a.werte.zahlen = {258.0};
    const QByteArray bytes = Kodieren(a);
    Anfrage b;
    qsizetype laenge = 0;
    ASSERT_EQ(Dekodieren(bytes, b, laenge), Lage::Vollstaendig);
    EXPECT_EQ(laenge, bytes.size());
    EXPECT_EQ(b.adresse, 517);
    EXPECT_EQ(b.funktion, 248);
    EXPECT_EQ(b.param, -2);
    EXPECT_EQ(b.r, 0x80000001u);
    EXPECT_EQ(b.leitung, 10);
    EXPECT_EQ(b.werte.zahlen, std::vector<double>({258.0}));
}

TEST(Rahmen, ValuesTravelExactlyInTheSmallestEncoding)
{
    struct Fall {
        const char* name;
        std::vector<double> zahlen;
        Kodierung kodierung;
    };
    std::vector<double> ph(120), leitwert(120), sauerstoff(120), mitFehlern(120), krumm(120);
    for (int i = 0; i < 120; ++i) {
        // Rounding makes each value the double nearest a two-decimal number, so an exact round
        // trip requires the decoder to rebuild that same double.
        ph[i] = std::round((7.0 + 0.01 * i) * 100) / 100;
        leitwert[i] = 1413.0 + 20 * i; // µS/cm, whole numbers above int16
        sauerstoff[i] = std::round((8.1234 + 0.0001 * i) * 10000) / 10000;
        // Every 17th value (index 0, 17, 34 …) is 100000002.0, far outside int16; the rest still
        // decide the encoding, which must be int16.
        mitFehlern[i] = i % 17 == 0 ? 100000002.0 : 21.5 + 0.1 * i;
        krumm[i] = std::sqrt(2.0 + i);
    }
    for (int i = 0; i < 120; ++i)
        leitwert[i] *= 100; // 141300 and more: only a 32-bit integer holds them
    const Fall faelle[] = {
        {"pH, two decimals", ph, K_Int16},
        {"conductivity beyond 16 bits", leitwert, K_Int32},
        {"oxygen, four decimals", sauerstoff, K_Int32},
        {"sensor error values listed apart", mitFehlern, K_Int16},
        {"irrational values", krumm, K_Double},
        {"special values", {std::nan(""), -0.0, std::numeric_limits<double>::infinity(), 1e308, 5e-324}, K_Double},
        {"minus zero among whole numbers", {1.0, -0.0, 2.0}, K_Int16},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(GewaehlteKodierung(f.zahlen), f.kodierung) << f.name;
        const QByteArray bytes = Kodieren(Beispielantwort(f.zahlen));
        Antwort b;
        qsizetype laenge = 0;
        ASSERT_EQ(Dekodieren(bytes, b, laenge), Lage::Vollstaendig) << f.name;
        ASSERT_EQ(b.werte.zahlen.size(), f.zahlen.size()) << f.name;
        for (std::size_t i = 0; i < f.zahlen.size(); ++i) {
            // Only NaN-ness is checked for NaN, since its bit pattern need not survive.
            if (std::isnan(f.zahlen[i]))
                EXPECT_TRUE(std::isnan(b.werte.zahlen[i])) << f.name;
            else
                EXPECT_TRUE(Bitgleich(b.werte.zahlen[i], f.zahlen[i]))
                    << f.name << " value " << i << ": " << f.zahlen[i] << " came back as " << b.werte.zahlen[i];
        }
        EXPECT_EQ(b.rueckgabe, -44);
        EXPECT_EQ(b.r, 0xDEADBEEFu);
        if (f.kodierung != K_Double && f.zahlen.size() == 120) {
            // A bound on the value part alone, taken as the frame size minus header and CRC, for
            // every non-double case of 120 values.
            EXPECT_LE(bytes.size() - kAntwortKopf - kCrcLaenge, 4 * 120 + 6 + 10 * 8) << f.name;
        }
    }
}

TEST(Rahmen, DamagedOrShortFramesAreNeverTakenAsValid)
{
    std::vector<double> block(120);
    for (int i = 0; i < 120; ++i)
        block[i] = 7 + i / 100.0;
    const QByteArray heil = Kodieren(Beispielantwort(block));
    Antwort a;
    qsizetype laenge = 0;

    // Every single flipped bit is caught.
    for (qsizetype i = 0; i < heil.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray kaputt = heil;
            // For each bit, decoding must not yield Vollstaendig; either BrauchtMehr or Gestoert
            // is accepted, since a flipped bit may change the announced length.
            kaputt[i] = char(kaputt[i] ^ (1 << bit));
            EXPECT_NE(Dekodieren(kaputt, a, laenge), Lage::Vollstaendig) << "byte " << i << " bit " << bit;
        }
    }
    // A frame cut anywhere asks for more; once its header is in, it also
    // tells how long it is, so a reader knows how long to wait.
    for (qsizetype n = 0; n < heil.size(); ++n) {
        EXPECT_EQ(Dekodieren(heil.first(n), a, laenge), Lage::BrauchtMehr) << n;
        // With 120 int16 values, once kAntwortKopf + 243 bytes are in, the full size is known
        // exactly; before that, and from the header on, `laenge` is at least that prefix plus the
        // CRC.
        if (n >= kAntwortKopf + 1 + 2 * 120 + 2) {
            EXPECT_EQ(laenge, heil.size()) << n;
        } else if (n >= kAntwortKopf) {
            EXPECT_GE(laenge, kAntwortKopf + 1 + 2 * 120 + 2 + kCrcLaenge) << n;
        }
    }
    // Two frames in a row: the first is read, its length tells where the next begins.
    ASSERT_EQ(Dekodieren(heil + heil, a, laenge), Lage::Vollstaendig);
    EXPECT_EQ(laenge, heil.size());

    // A header that announces an absurd length is no frame.
    QByteArray riesig = heil;
    // Bytes 14 and 15 of the header are set to 0xFF.
    riesig[14] = char(0xFF);
    riesig[15] = char(0xFF);
    EXPECT_EQ(Dekodieren(riesig, a, laenge), Lage::Gestoert);
    // A request is no answer.
    Anfrage anfrage;
    // A default request, encoded and read as an answer, must be refused, not taken as a short or
    // valid answer.
    EXPECT_EQ(Dekodieren(Kodieren(anfrage), a, laenge), Lage::Gestoert);
}

// A reader waits for `laenge` bytes: for any cut of any frame it must be
// more than it has and never more than the frame holds, or a short frame
// that arrives in pieces would be waited for in vain.
TEST(Rahmen, AnyCutOfAnyFrameAsksForNoMoreThanTheFrameHolds)
{
    Antwort texte = Beispielantwort({});
    texte.werte.alsBytes = true;
    // The explicit length keeps the embedded NUL bytes, which would otherwise end the string.
    texte.werte.bytes = QByteArray("Tank 1\0\0Tank 2\0\0", 16);
    Antwort ausnahmen = Beispielantwort({7.01, 100000002.0, 6.99});
    const struct {
        const char* name;
        Antwort antwort;
    } faelle[] = {
        {"empty", Beispielantwort({})},
        {"one value", Beispielantwort({7.01})},
        {"doubles", Beispielantwort({1.0 / 3.0, 2.0 / 3.0})},
        {"int16 with exceptions", ausnahmen},
        {"int32", Beispielantwort({123456.7, -98765.4})},
        {"bytes", texte},
    };
    for (const auto& f : faelle) {
        const QByteArray heil = Kodieren(f.antwort);
        for (qsizetype n = 0; n < heil.size(); ++n) {
            Antwort a;
            qsizetype laenge = 0;
            ASSERT_EQ(Dekodieren(heil.first(n), a, laenge), Lage::BrauchtMehr) << f.name << " cut " << n;
            EXPECT_GT(laenge, n) << f.name << " cut " << n;
            EXPECT_LE(laenge, heil.size()) << f.name << " cut " << n;
        }
    }
    // Requests are read by the instruments the same way.
    Anfrage anfrage;
    anfrage.werte.zahlen = {12.0};
    for (const QByteArray& heil : {Kodieren(Anfrage{}), Kodieren(anfrage)}) {
        for (qsizetype n = 0; n < heil.size(); ++n) {
            Anfrage a;
            qsizetype laenge = 0;
            ASSERT_EQ(Dekodieren(heil.first(n), a, laenge), Lage::BrauchtMehr) << "request cut " << n;
            EXPECT_GT(laenge, n);
            EXPECT_LE(laenge, heil.size()) << "request cut " << n;
        }
    }
}

TEST(Rahmen, TextsTravelAsBytes)
{
    Antwort a = Beispielantwort({});
    a.werte.alsBytes = true;
    // Sixteen bytes with an embedded NUL and a non-ASCII byte, both of which must come back
    // unchanged.
    a.werte.bytes = QByteArray("Probe 1\0Probe 2\xE4", 16);
    Antwort b;
    qsizetype laenge = 0;
    ASSERT_EQ(Dekodieren(Kodieren(a), b, laenge), Lage::Vollstaendig);
    EXPECT_TRUE(b.werte.alsBytes);
    EXPECT_EQ(b.werte.bytes, a.werte.bytes);
}
