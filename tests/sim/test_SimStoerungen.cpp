// Faults on the simulated bus reach the program as the transport errors a
// real line gives; requests arrive as bytes in any slicing.

#include "tests/sim/SimHilfe.h"

#include "sim/Busserver.h"

#include <string>

using namespace kovra;
using namespace kovra::quorlink;
using namespace kovra::sim;
using namespace kovra::sim::test;

namespace {

// The seed fixes the random draws of the faults. Device 1 has a logger with 600 records, and
// device 4 has one channel and no logger.
std::string MitStoerungen(const std::string& faults)
{
    return R"({"seed": 11, "faults": )" + faults + R"(, "devices": [
      {"address": 1, "id": "0x33700001", "clock": "now",
       "channels": [{"kind": 1, "unit": 1, "decimals": 2, "min": 0, "max": 14, "live": 7.0}],
       "logger": {"capacity": 1000, "recordings": [{"count": 600, "interval": 60}]}},
      {"address": 4, "id": "0x40100002",
       "channels": [{"kind": 10, "unit": 14, "decimals": 1, "min": -50, "max": 250, "live": 20.0}]}]})";
}

// Builds a raw request for Busserver and rahmen::Kodieren. The address and r are converted to the
// frame's unsigned field types.
rahmen::Anfrage Anfrage(int adresse, int16_t funktion, int32_t r = 0, std::vector<double> b = {})
{
    rahmen::Anfrage a;
    a.adresse = uint16_t(adresse);
    a.funktion = funktion;
    a.r = uint32_t(r);
    a.werte.zahlen = std::move(b);
    return a;
}

} // namespace

// Each fault with probability 1 maps to one transport code on all 50 requests. The slowMs rows
// bracket the wait: a delay of 100 ms is answered and 150 ms is not, unless
// SetzeZusatzverzoegerung adds 60 ms; adding 40 ms is not enough.
TEST(SimStoerungen, EachFaultGivesItsTransportError)
{
    const struct {
        const char* faults;
        int zusatzMs;
        int16_t rc;
    } faelle[] = {
        {R"({})", 0, R_Erfolg},
        {R"({"drop": 1})", 0, R_KeineAntwort},
        {R"({"garble": 1})", 0, R_AntwortGestoert},
        {R"({"truncate": 1})", 0, R_AntwortUnvollstaendig},
        {R"({"wrongAddress": 1})", 0, R_FalscheAntwort},
        {R"({"slowMs": 150})", 0, R_KeineAntwort},
        {R"({"slowMs": 100})", 0, R_Erfolg},
        {R"({"slowMs": 150})", 60, R_Erfolg},
        {R"({"slowMs": 150})", 40, R_KeineAntwort},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.faults) + " +" + std::to_string(f.zusatzMs));
        // A fresh bus per case restarts the random draws from the seed.
        Bus bus(MitStoerungen(f.faults).c_str());
        bus.t->SetzeZusatzverzoegerung(f.zusatzMs);
        // Many requests: garbling hits a different byte each time.
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(bus.Frage(1, F_Messwert).rc, f.rc) << "request " << i;
    }
}

// Two buses with the same seed give the same 200 codes. At 0.2 each for drop, garble and truncate,
// every outcome, success included, appears more than 5 times.
TEST(SimStoerungen, FaultsAreRepeatableWithTheSeed)
{
    // Building the bus inside Folge restarts the sequence on every call.
    auto Folge = [](const char* faults) {
        Bus bus(MitStoerungen(faults).c_str());
        std::vector<int16_t> folge;
        for (int i = 0; i < 200; ++i)
            folge.push_back(bus.Frage(1, F_Messwert).rc);
        return folge;
    };
    const char* gemischt = R"({"drop": 0.2, "garble": 0.2, "truncate": 0.2})";
    const std::vector<int16_t> a = Folge(gemischt);
    EXPECT_EQ(a, Folge(gemischt));
    for (const int16_t rc : {R_Erfolg, R_KeineAntwort, R_AntwortGestoert, R_AntwortUnvollstaendig})
        EXPECT_GT(std::count(a.begin(), a.end(), rc), 5) << rc;
}

// The first 3 requests are answered, and from the fourth on device 1 answers nothing, including
// enumeration. Device 4 stays.
TEST(SimStoerungen, DeviceVanishesAfterRequests)
{
    Bus bus(MitStoerungen(R"({"vanish": [{"address": 1, "afterRequests": 3}]})").c_str());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bus.Frage(1, F_ID).rc, 0) << i;
    EXPECT_EQ(bus.Frage(1, F_ID).rc, R_KeineAntwort);
    EXPECT_EQ(bus.Frage(1, F_Messwert).rc, R_KeineAntwort);
    EXPECT_EQ(bus.Frage(4, F_ID).rc, 0) << "the other device stays";
    std::vector<rahmen::Antwort> geraete;
    ASSERT_EQ(bus.t->Aufzaehlen(8, geraete), 1);
    EXPECT_EQ(geraete[0].adresse, 4);
}

// afterBlocks counts only F_LoggerBlock requests, so the 5 record-count reads do not count. The
// third block goes unanswered, and so does everything after it.
TEST(SimStoerungen, DeviceVanishesDuringAReadOut)
{
    Bus bus(MitStoerungen(R"({"vanish": [{"address": 1, "afterBlocks": 2}]})").c_str());
    // Other requests do not count.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bus.Frage(1, F_Datensaetze).rc, 0);
    EXPECT_EQ(bus.Frage(1, F_LoggerBlock, 120, {0}).rc, 0);
    EXPECT_EQ(bus.Frage(1, F_LoggerBlock, 120, {120}).rc, 0);
    EXPECT_EQ(bus.Frage(1, F_LoggerBlock, 120, {240}).rc, R_KeineAntwort);
    EXPECT_EQ(bus.Frage(1, F_Datensaetze).rc, R_KeineAntwort);
    EXPECT_TRUE(bus.t->Server().Verschwunden(1));
}

// Busserver is fed the request bytes in slices of stueck bytes, the last slice shorter. Ruhe
// clears partial input before each case. Each decoded answer must fill its Sendung exactly.
TEST(SimStoerungen, RequestBytesInAnySlicing)
{
    QString fehler;
    const auto s = LeseSzenario(MitStoerungen("{}").c_str(), fehler, Jetzt());
    ASSERT_TRUE(s) << fehler.toStdString();
    Simulator sim(*s, Jetzt());
    Busserver server(sim, {}, 1);

    const QByteArray id = rahmen::Kodieren(Anfrage(1, F_ID));
    const QByteArray block = rahmen::Kodieren(Anfrage(1, F_LoggerBlock, 120, {0}));
    QByteArray kaputt = rahmen::Kodieren(Anfrage(4, F_ID));
    // Flipping one bit of byte 5 spoils the frame, so it draws no answer while the frame after it
    // is answered.
    kaputt[5] = char(kaputt[5] ^ 0x10); // damaged on the way: no answer

    const struct {
        const char* was;
        QByteArray bytes;
        int stueck;                // bytes per read
        std::vector<int> adressen; // answers expected, in order
    } faelle[] = {
        {"one frame", id, 1000, {1}},
        {"byte by byte", id, 1, {1}},
        {"a long frame in pieces of 7", block, 7, {1}},
        {"two frames in one read", id + rahmen::Kodieren(Anfrage(4, F_ID)), 1000, {1, 4}},
        {"noise before a frame", QByteArray("\x00\x13\x5A\xFF", 4) + id, 3, {1}},
        {"a damaged frame is dropped, the next answered", kaputt + id, 5, {1}},
        {"a request nobody owns", rahmen::Kodieren(Anfrage(9, F_ID)), 1000, {}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        server.Ruhe();
        std::vector<Sendung> aus;
        for (qsizetype i = 0; i < f.bytes.size(); i += f.stueck)
            server.Empfange(QByteArrayView(f.bytes).sliced(i, std::min<qsizetype>(f.stueck, f.bytes.size() - i)), aus);
        // ASSERT on the count so the decode loop never indexes past the expected addresses.
        ASSERT_EQ(aus.size(), f.adressen.size());
        for (std::size_t i = 0; i < aus.size(); ++i) {
            rahmen::Antwort a;
            qsizetype laenge = 0;
            ASSERT_EQ(rahmen::Dekodieren(aus[i].bytes, a, laenge), rahmen::Lage::Vollstaendig);
            EXPECT_EQ(laenge, aus[i].bytes.size());
            EXPECT_EQ(a.adresse, f.adressen[i]);
        }
        // After each case no partial frame may be left waiting.
        EXPECT_FALSE(server.Wartet());
    }
}

// The first 6 bytes of a frame leave the server waiting. Ruhe discards them, so the whole frame
// sent next decodes alone and draws exactly one answer.
TEST(SimStoerungen, QuietLineDropsAPartialFrame)
{
    QString fehler;
    const auto s = LeseSzenario(MitStoerungen("{}").c_str(), fehler, Jetzt());
    ASSERT_TRUE(s);
    Simulator sim(*s, Jetzt());
    Busserver server(sim, {}, 1);
    const QByteArray id = rahmen::Kodieren(Anfrage(1, F_ID));
    std::vector<Sendung> aus;
    server.Empfange(QByteArrayView(id).first(6), aus);
    EXPECT_TRUE(server.Wartet());
    server.Ruhe();
    server.Empfange(id, aus);
    ASSERT_EQ(aus.size(), 1u);
}
