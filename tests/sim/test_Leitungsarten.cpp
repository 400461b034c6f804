// Every kind of exchange the program has with an instrument, through the
// serial transport against qdxsim on a pseudo-terminal in each line mode,
// compared value for value with the same exchanges against the simulator in
// the process, which hands every answer over whole.

#include "QdxsimProzess.h"
#include "SimHilfe.h"
#include "bus/quorlink/Quorlink.h"
#include "bus/quorlink/SeriellerTransport.h"
#include "sim/Leitung.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace kovra;
using namespace kovra::quorlink;
using namespace kovra::sim;

namespace {

enum class Vergleich {
    Genau,  // return code, r and every value
    NurRc,  // the answer depends on the moment (a manual record stamped now)
    Uhrzeit // the clock: equal within the seconds the two runs lie apart
};

struct Schritt {
    int16_t adresse;
    int16_t funktion;
    int32_t r = 0;
    double b0 = 0.0;
    Vergleich vergleich = Vergleich::Genau;
};

// What one exchange gave.
struct Ergebnis {
    int16_t rc = 0;
    int32_t r = 0;
    std::array<double, Austauschblock::kPuffergroesse> b{};
    QByteArray text;
};

// clang-format off
const Schritt kAblauf[] = {
    // Live-value poll of every channel, the sensor error and the invalid value among them.
    {1, F_Messwert}, {2, F_Messwert}, {5, F_Messwert}, {6, F_Messwert}, {10, F_Messwert}, {11, F_Messwert},
    {20, F_Messwert}, {21, F_Messwert}, {22, F_Messwert},
    // Cyclic single-recording logger.
    {1, F_Kanalzahl}, {1, F_Speichergroesse}, {1, F_LoggerZustand}, {1, F_Datensaetze}, {1, F_ZyklusLesen},
    {1, F_LetzterDatensatz}, {1, F_LoggerBlock, 3, 0}, {2, F_LoggerBlock, 3, 0},
    // Multi-recording cyclic logger: every recording with its channel data.
    {5, F_Aufzeichnungen}, {5, F_AufzeichnungenFrei},
    {5, F_AufzeichnungWaehlen, 0}, {5, F_AufzeichnungInfo, 3}, {5, F_Kanaldaten, 3}, {6, F_Kanaldaten, 3},
    {5, F_LoggerBlock, 10, 0}, {6, F_LoggerBlock, 10, 0},
    {5, F_AufzeichnungWaehlen, 1}, {5, F_AufzeichnungInfo, 3}, {5, F_Kanaldaten, 3}, {6, F_Kanaldaten, 3},
    {5, F_LoggerBlock, 120, 0}, {5, F_LoggerBlock, 120, 120}, {5, F_LoggerBlock, 10, 240},
    {6, F_LoggerBlock, 120, 0}, {6, F_LoggerBlock, 120, 120}, {6, F_LoggerBlock, 10, 240},
    {5, F_AufzeichnungWaehlen, 2}, {5, F_AufzeichnungInfo, 3}, {5, F_LoggerBlock, 5, 0}, {6, F_LoggerBlock, 5, 0},
    {5, F_AufzeichnungWaehlen, -1},
    // Manual logger with L-Ids: texts and single records.
    {10, F_ParameterLesen, 0, 51}, {10, F_Datensaetze}, {10, F_LIdAnzahl}, {10, F_LIdLaenge},
    {10, F_LIdTexte, 24}, {10, F_Datensatz, 5, 0}, {10, F_Datensatz, 5, 1},
    // Every write function, each read back.
    {1, F_AlarmMinSchreiben, 0, 6.25}, {1, F_AlarmMin}, {1, F_AlarmMaxSchreiben, 0, 13.5}, {1, F_AlarmMax},
    {1, F_AlarmVerzoegerungSchreiben, 75}, {1, F_AlarmVerzoegerung},
    {1, F_ParameterSchreiben, 0, 1}, {1, F_ParameterLesen, 0, 1}, {1, F_ParameterSchreiben, 1, 3},
    {1, F_ParameterLesen, 0, 3},
    {1, F_ZyklusSchreiben, 45}, {1, F_ZyklusLesen}, {5, F_ZyklusSchreiben, 100}, {5, F_ZyklusLesen},
    {1, F_Kalibrierung, 0, 256}, {1, F_Kalibrierung, 500, 258}, {1, F_Kalibrierung, 0, 2},
    {1, F_UhrStellen, 0, 45000.5}, {1, F_UhrLesen, 0, 0, Vergleich::Uhrzeit},
    {10, F_LoggerBefehl, 6, 0, Vergleich::NurRc}, {10, F_Datensaetze},
    {1, F_LoggerBefehl, 7, 0}, {1, F_Datensaetze}, {1, F_LoggerZustand},
};
// clang-format on

// The scan, then every step of the exchange above.
std::vector<Ergebnis> Durchlaufen()
{
    std::vector<Ergebnis> ergebnisse;
    Ergebnis scan;
    scan.rc = QLSysinit(0);
    for (int16_t i = 0; i < scan.rc; ++i) {
        scan.b[2 * i] = QLReadAddress(i);
        scan.b[2 * i + 1] = QLReadID(i);
    }
    ergebnisse.push_back(scan);
    for (const Schritt& s : kAblauf) {
        Ergebnis e;
        if (s.funktion == F_LIdTexte) {
            int16_t param = 0;
            e.r = s.r;
            e.text = QByteArray(s.r, 'x');
            e.rc = QLTransmitString(s.adresse, s.funktion, param, e.text, e.r);
        } else {
            Austauschblock block;
            block.SetzeR(s.r);
            block.b[0] = s.b0;
            e.rc = QLTransmit(s.adresse, s.funktion, block);
            e.r = block.RInt();
            e.b = block.b;
        }
        ergebnisse.push_back(e);
    }
    return ergebnisse;
}

class Leitungsarten : public testing::TestWithParam<Leitungsart> {
protected:
    void TearDown() override
    {
        QLCloseCom();
        SetAdditionalDelay(0);
    }
};

} // namespace

namespace kovra::sim {
void PrintTo(Leitungsart art, std::ostream* aus)
{
    *aus << LeitungsartName(art);
}
} // namespace kovra::sim

TEST_P(Leitungsarten, EveryExchangeIsExactThroughTheLine)
{
    const double jetzt = SzenarioJetzt();
    QString fehler;
    const auto szenario = LeseSzenario(test::kPruefbus, fehler, jetzt);
    ASSERT_TRUE(szenario) << fehler.toStdString();
    OeffneMitTransport(std::make_unique<SimTransport>(*szenario, jetzt), 8);
    const std::vector<Ergebnis> erwartet = Durchlaufen();
    QLCloseCom();
    ASSERT_EQ(erwartet.front().rc, 5) << "the test bus has five devices";

    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("bus.json"));
    {
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(test::kPruefbus);
    }
    QdxsimProzess qdxsim({QStringLiteral("--scenario"), datei, QStringLiteral("--line"),
                          QString::fromLatin1(LeitungsartName(GetParam())), QStringLiteral("--baud"),
                          QString::number(kLeitungsbaud)});
    ASSERT_FALSE(qdxsim.Pfad().isEmpty()) << qPrintable(qdxsim.Fehlerausgabe());
    int16_t rc = 0;
    auto transport = SeriellerTransport::Oeffnen(qdxsim.Pfad(), kLeitungsbaud, rc);
    ASSERT_TRUE(transport) << rc;
    const SeriellerTransport* leitung = transport.get();
    OeffneMitTransport(std::move(transport), 8);
    // A busy machine may keep qdxsim from answering within the answer time;
    // pieces that never make a frame fail all the same.
    SetAdditionalDelay(300);
    const std::vector<Ergebnis> ergebnisse = Durchlaufen();

    ASSERT_EQ(ergebnisse.size(), erwartet.size());
    EXPECT_EQ(ergebnisse[0].rc, erwartet[0].rc);
    EXPECT_EQ(ergebnisse[0].b, erwartet[0].b) << "the scan: addresses and IDs";
    for (std::size_t i = 1; i < ergebnisse.size(); ++i) {
        const Schritt& s = kAblauf[i - 1];
        const Ergebnis& e = ergebnisse[i];
        const Ergebnis& soll = erwartet[i];
        SCOPED_TRACE(testing::Message() << "step " << i << ": function " << s.funktion << " at " << s.adresse);
        EXPECT_EQ(e.rc, soll.rc);
        if (s.vergleich == Vergleich::NurRc)
            continue;
        if (s.vergleich == Vergleich::Uhrzeit) {
            EXPECT_NEAR(e.b[0], soll.b[0], 120.0 / 86400.0);
            continue;
        }
        EXPECT_EQ(e.r, soll.r);
        EXPECT_EQ(e.b, soll.b);
        EXPECT_EQ(e.text, soll.text);
    }
    EXPECT_EQ(leitung->Anfragen(), qint64(std::size(kAblauf))) << "every request answered at its first try";
}

INSTANTIATE_TEST_SUITE_P(JedeArt, Leitungsarten, testing::ValuesIn(kAlleLeitungsarten),
                         [](const testing::TestParamInfo<Leitungsart>& art) {
                             return std::string(LeitungsartName(art.param));
                         });
