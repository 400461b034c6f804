// The line model: how each kind of receiving end cuts the bytes of a line
// into pieces and when it hands them on; and the simulated devices reading
// requests cut anywhere.

#include "SimHilfe.h"
#include "sim/Busserver.h"
#include "sim/Leitung.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kovra;
using namespace kovra::sim;
using namespace kovra::sim::test;
using namespace kovra::quorlink;

namespace {

struct Grenzen {
    Leitungsart art;
    qsizetype groesstesStueck;
    double spaetestensMs; // after the piece's last byte is on the wire
};

const double kByte = 10.0 * 1000.0 / kLeitungsbaud;

// clang-format off
const Grenzen kGrenzen[] = {
    {Leitungsart::Ganz,   kLeitungsbaud / 1000, 0.0},
    {Leitungsart::Uart,   kFifoSchwelle,    kFifoZeitBytes * kByte},
    {Leitungsart::Usb1,   kUsbPaketBytes,   1.0},
    {Leitungsart::Usb16,  kUsbPaketBytes,   16.0},
    {Leitungsart::Zufall, kZufallStueckMax, kZufallLueckeMs},
};
// clang-format on

// The time the byte with this index is complete on the wire.
double Ankunft(const std::vector<Abschnitt>& abschnitte, qsizetype index)
{
    for (const Abschnitt& a : abschnitte) {
        if (index < a.laenge)
            return a.beginnMs + double(index + 1) * kByte;
        index -= a.laenge;
    }
    return -1.0;
}

} // namespace

TEST(Leitung, EveryModeHandsOverEveryByteOnceInOrderAndInTime)
{
    // One long frame, a short one, and scan answers in slots with quiet
    // line between them.
    const std::vector<std::vector<Abschnitt>> stroeme = {
        {{0.0, 981}},
        {{0.0, 18}},
        {{8.3, 18}, {16.7, 18}, {41.7, 18}},
    };
    for (const Grenzen& g : kGrenzen) {
        for (const auto& abschnitte : stroeme) {
            SCOPED_TRACE(testing::Message() << LeitungsartName(g.art) << ", " << abschnitte.size() << " sections");
            Leitung leitung(g.art, kLeitungsbaud, 7);
            const std::vector<Stueck> stuecke = leitung.Zerlegen(abschnitte);
            qsizetype gesamt = 0;
            for (const Abschnitt& a : abschnitte)
                gesamt += a.laenge;
            ASSERT_FALSE(stuecke.empty());
            EXPECT_EQ(stuecke.back().bis, gesamt);
            qsizetype von = 0;
            double vorher = 0.0;
            for (const Stueck& s : stuecke) {
                EXPECT_GT(s.bis, von) << "no empty piece";
                EXPECT_LE(s.bis - von, g.groesstesStueck);
                EXPECT_GE(s.zeitMs, vorher) << "in order";
                const double letztes = Ankunft(abschnitte, s.bis - 1);
                EXPECT_GE(s.zeitMs, letztes - 1e-9) << "never before its last byte is in";
                EXPECT_LE(s.zeitMs, letztes + g.spaetestensMs + 1e-9) << "piece up to " << s.bis;
                von = s.bis;
                vorher = s.zeitMs;
            }
        }
    }
}

TEST(Leitung, EachModeCutsWhereItsReceiverDoes)
{
    // Unpaced, a pseudo-terminal hands over each burst whole at once.
    Leitung pty(Leitungsart::Ganz, 0, 1);
    const auto g = pty.Zerlegen({{0.0, 981}, {8.3, 18}});
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].bis, 981);
    EXPECT_DOUBLE_EQ(g[0].zeitMs, 0.0);
    EXPECT_EQ(g[1].bis, 999);
    EXPECT_DOUBLE_EQ(g[1].zeitMs, 8.3);

    // A 16550 hands over 14 bytes at a time and the rest after the time-out.
    Leitung uart(Leitungsart::Uart, kLeitungsbaud, 1);
    const auto u = uart.Zerlegen(40);
    ASSERT_EQ(u.size(), 3u);
    EXPECT_EQ(u[0].bis, 14);
    EXPECT_EQ(u[1].bis, 28);
    EXPECT_EQ(u[2].bis, 40);
    EXPECT_DOUBLE_EQ(u[0].zeitMs, 14 * kByte);
    EXPECT_DOUBLE_EQ(u[2].zeitMs, (40 + kFifoZeitBytes) * kByte);

    // A USB adapter sends full packets as they fill; the end of an 18-byte
    // answer comes at most one run of the 16 ms timer after its last byte.
    Leitung usb(Leitungsart::Usb16, kLeitungsbaud, 1);
    const auto voll = usb.Zerlegen(200);
    bool volleGesehen = false;
    for (std::size_t i = 0; i < voll.size(); ++i)
        volleGesehen = volleGesehen || voll[i].bis - (i ? voll[i - 1].bis : 0) == kUsbPaketBytes;
    EXPECT_TRUE(volleGesehen) << "200 bytes take 52 ms, longer than a packet's 16 ms of line time";
    for (int i = 0; i < 20; ++i) {
        const auto kurz = usb.Zerlegen(18);
        ASSERT_GE(kurz.size(), 1u);
        EXPECT_LE(kurz.back().zeitMs, 18 * kByte + 16.0);
    }

    // With a 1 ms timer a frame's head is cut into pieces of about 1 ms of
    // line time (4 bytes at 38,400 baud).
    Leitung usb1(Leitungsart::Usb1, kLeitungsbaud, 3);
    qsizetype von = 0;
    for (const Stueck& s : usb1.Zerlegen(18)) {
        EXPECT_LE(s.bis - von, 5);
        von = s.bis;
    }
}

TEST(Leitung, TheRandomModeRepeatsWithItsSeedAndCutsTheHead)
{
    const auto Schnitte = [](uint64_t saat) {
        Leitung l(Leitungsart::Zufall, kLeitungsbaud, saat);
        std::vector<qsizetype> bis;
        for (int i = 0; i < 50; ++i)
            for (const Stueck& s : l.Zerlegen(18))
                bis.push_back(s.bis);
        return bis;
    };
    EXPECT_EQ(Schnitte(5), Schnitte(5));
    EXPECT_NE(Schnitte(5), Schnitte(6));
    const auto schnitte = Schnitte(5);
    EXPECT_TRUE(std::any_of(schnitte.begin(), schnitte.end(), [](qsizetype b) { return b < 16; }))
        << "some frames are cut inside their head";
}

TEST(Leitung, NamesOnTheCommandLine)
{
    for (const Leitungsart art : kAlleLeitungsarten)
        EXPECT_EQ(LeitungsartAusName(LeitungsartName(art)), art);
    EXPECT_FALSE(LeitungsartAusName("usb"));
    EXPECT_FALSE(LeitungsartAusName(""));
}

TEST(Leitung, TheDeviceReadsARequestCutAnywhere)
{
    QString fehler;
    const auto szenario = LeseSzenario(kPruefbus, fehler, Jetzt());
    ASSERT_TRUE(szenario) << fehler.toStdString();
    Simulator sim(*szenario, Jetzt());
    Busserver server(sim, {}, 1);

    const auto Anfrage = [](int adresse, int16_t funktion, uint32_t r, std::vector<double> b) {
        rahmen::Anfrage a;
        a.adresse = uint16_t(adresse);
        a.funktion = funktion;
        a.r = r;
        a.werte.zahlen = std::move(b);
        return rahmen::Kodieren(a);
    };
    // No value, one small integer, a date as a double: 17, 22 and 25 bytes.
    const QByteArray anfragen[] = {Anfrage(5, F_ID, 0, {}), Anfrage(1, F_LoggerBlock, 3, {0}),
                                   Anfrage(1, F_UhrStellen, 0, {Jetzt() + 0.123456789})};
    const auto Pruefe = [&](const QByteArray& bytes, const std::vector<qsizetype>& schnitte) {
        std::vector<Sendung> aus;
        qsizetype von = 0;
        for (const qsizetype bis : schnitte) {
            server.Empfange(QByteArrayView(bytes).sliced(von, bis - von), aus);
            von = bis;
        }
        server.Empfange(QByteArrayView(bytes).sliced(von), aus);
        ASSERT_EQ(aus.size(), 1u);
        rahmen::Antwort a;
        qsizetype laenge = 0;
        ASSERT_EQ(rahmen::Dekodieren(aus[0].bytes, a, laenge), rahmen::Lage::Vollstaendig);
        EXPECT_EQ(a.rueckgabe, 0);
        EXPECT_FALSE(server.Wartet());
    };
    for (const QByteArray& bytes : anfragen) {
        for (qsizetype i = 1; i < bytes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << bytes.size() << " bytes cut at " << i);
            Pruefe(bytes, {i});
            if (i + 1 < bytes.size())
                Pruefe(bytes, {i, i + (bytes.size() - i) / 2});
        }
        for (const Leitungsart art : kAlleLeitungsarten) {
            SCOPED_TRACE(LeitungsartName(art));
            Leitung leitung(art, kLeitungsbaud, 11);
            std::vector<qsizetype> schnitte;
            for (const Stueck& s : leitung.Zerlegen(bytes.size()))
                if (s.bis < bytes.size())
                    schnitte.push_back(s.bis);
            Pruefe(bytes, schnitte);
        }
    }
}
