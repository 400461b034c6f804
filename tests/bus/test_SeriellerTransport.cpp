#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "bus/quorlink/SeriellerTransport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace kovra::quorlink;

namespace {

// The far end of a pseudo-terminal, answering each request frame the way the
// test tells it to: the right answer, silence, a garbled or a cut frame, or
// bytes the test made, handed over in the pieces the test chose.
class Gegenstelle {
public:
    enum class Verhalten {
        Antworten,
        Schweigen,
        Verfaelschen,
        Abschneiden,
        FremdeAdresse,
        GrosserKopf,
        KaputteWerte,
        Geschwaetz,
        Spaet,
        Vorgegeben
    };
    std::atomic<Verhalten> verhalten{Verhalten::Antworten};

    // The bytes to answer each request with (Verhalten::Vorgegeben), cut
    // before each of `schnitte` (ascending offsets into those bytes).
    using Vorgabe = std::function<QByteArray(const rahmen::Anfrage&)>;
    void Vorgeben(Vorgabe vorgabe, std::vector<qsizetype> schnitte)
    {
        std::lock_guard<std::mutex> sperre(m_sperre);
        m_vorgabe = std::move(vorgabe);
        m_schnitte = std::move(schnitte);
        verhalten = Verhalten::Vorgegeben;
    }

    Gegenstelle()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(m_master);
        unlockpt(m_master);
        termios t{};
        tcgetattr(m_master, &t);
        cfmakeraw(&t);
        tcsetattr(m_master, TCSANOW, &t);
        m_pfad = QString::fromLocal8Bit(ptsname(m_master));
        // Our own handle on the terminal's side, to see when its reader has
        // taken what was written (opened before the reader locks the port).
        m_seite = open(ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // Babble must not block the thread once nobody reads.
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_faden = std::thread([this] { Laufen(); });
    }
    ~Gegenstelle()
    {
        m_ende = true;
        m_faden.join();
        close(m_seite);
        close(m_master);
    }
    const QString& Pfad() const { return m_pfad; }

private:
    void Laufen()
    {
        QByteArray puffer;
        while (!m_ende) {
            if (verhalten == Verhalten::Geschwaetz) {
                const char laerm[] = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
                (void)write(m_master, laerm, sizeof laerm - 1);
            }
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, verhalten == Verhalten::Geschwaetz ? 5 : 20) <= 0)
                continue;
            char daten[4096];
            const ssize_t n = read(m_master, daten, sizeof daten);
            if (n <= 0)
                continue;
            puffer.append(daten, n);
            rahmen::Anfrage anfrage;
            qsizetype laenge = 0;
            while (rahmen::Dekodieren(puffer, anfrage, laenge) == rahmen::Lage::Vollstaendig) {
                puffer.remove(0, laenge);
                Beantworten(anfrage);
            }
        }
    }

    // Waits until the reader on the terminal's side has taken every byte
    // written so far, so the next piece cannot join this one in one read.
    // Bytes take a moment to reach the terminal's side: when none are seen
    // there within a few milliseconds, the reader has taken them already.
    void WarteBisGelesen() const
    {
        using Uhr = std::chrono::steady_clock;
        const auto start = Uhr::now();
        bool gesehen = false;
        for (;;) {
            int wartend = 0;
            if (ioctl(m_seite, FIONREAD, &wartend) != 0)
                return;
            gesehen = gesehen || wartend > 0;
            const auto vergangen = Uhr::now() - start;
            if (wartend == 0 && (gesehen || vergangen > std::chrono::milliseconds(5)))
                return;
            if (vergangen > std::chrono::seconds(2))
                return; // the reader has stopped reading
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }

    void Vorgegeben(const rahmen::Anfrage& anfrage)
    {
        QByteArray antwort;
        std::vector<qsizetype> schnitte;
        {
            std::lock_guard<std::mutex> sperre(m_sperre);
            antwort = m_vorgabe(anfrage);
            schnitte = m_schnitte;
        }
        qsizetype von = 0;
        schnitte.push_back(antwort.size());
        for (const qsizetype bis : schnitte) {
            (void)write(m_master, antwort.constData() + von, size_t(bis - von));
            von = bis;
            if (bis < antwort.size())
                WarteBisGelesen();
        }
    }

    void Beantworten(const rahmen::Anfrage& anfrage)
    {
        if (verhalten == Verhalten::Vorgegeben)
            return Vorgegeben(anfrage);
        QByteArray antwort;
        if (anfrage.funktion == rahmen::kFunktionAufzaehlen) {
            for (const auto& [adresse, id] : {std::pair{1, 0x33700001}, std::pair{4, 0x35500002}}) {
                rahmen::Antwort a;
                a.adresse = uint16_t(adresse);
                a.funktion = anfrage.funktion;
                a.r = uint32_t(id);
                antwort += rahmen::Kodieren(a);
            }
        } else {
            rahmen::Antwort a;
            a.adresse = verhalten == Verhalten::FremdeAdresse ? uint16_t(anfrage.adresse + 1) : anfrage.adresse;
            a.funktion = anfrage.funktion;
            a.param = anfrage.param;
            // A block names its first record and carries the count asked for,
            // every other function one value.
            const bool block = anfrage.funktion == F_LoggerBlock;
            const int n = block ? int(anfrage.r) : 1;
            a.r = uint32_t(n);
            if (block)
                a.werte.zahlen.push_back(anfrage.werte.zahlen.at(0));
            for (int i = 0; i < n; ++i)
                a.werte.zahlen.push_back(anfrage.werte.zahlen.at(0) + i * 0.25);
            antwort = rahmen::Kodieren(a);
        }
        switch (verhalten.load()) {
        case Verhalten::Schweigen:
        case Verhalten::Geschwaetz: return;
        case Verhalten::Spaet: std::this_thread::sleep_for(std::chrono::milliseconds(130)); break;
        case Verhalten::Verfaelschen: antwort[antwort.size() / 2] = char(antwort[antwort.size() / 2] ^ 0x10); break;
        case Verhalten::Abschneiden: antwort.chop(antwort.size() / 3); break;
        case Verhalten::GrosserKopf: {
            // Announces 4096 doubles, sends the header and falls silent.
            rahmen::Antwort gross;
            gross.adresse = anfrage.adresse;
            gross.funktion = anfrage.funktion;
            gross.param = anfrage.param;
            gross.werte.zahlen.assign(rahmen::kMaxWerte, 0.5);
            antwort = rahmen::Kodieren(gross).left(rahmen::kAntwortKopf);
            break;
        }
        case Verhalten::KaputteWerte: {
            // A value buffer of an encoding that does not exist, under a
            // checksum that holds: sent that way, not garbled on the line.
            antwort[rahmen::kAntwortKopf - 3] = char(9);
            antwort.chop(rahmen::kCrcLaenge);
            const uint16_t crc = rahmen::Crc16(antwort);
            antwort.append(char(crc & 0xFF));
            antwort.append(char(crc >> 8));
            break;
        }
        default: break;
        }
        (void)write(m_master, antwort.constData(), size_t(antwort.size()));
    }

    int m_master = -1;
    int m_seite = -1;
    QString m_pfad;
    std::mutex m_sperre;
    Vorgabe m_vorgabe;
    std::vector<qsizetype> m_schnitte;
    std::atomic<bool> m_ende{false};
    std::thread m_faden;
};

class SeriellerTransportTest : public testing::Test {
protected:
    void SetUp() override
    {
        int16_t fehler = 0;
        auto transport = SeriellerTransport::Oeffnen(gegenstelle.Pfad(), 38400, fehler);
        ASSERT_TRUE(transport) << fehler;
        leitung = transport.get();
        OeffneMitTransport(std::move(transport), 8);
    }
    void TearDown() override { QLCloseCom(); }
    Gegenstelle gegenstelle;
    SeriellerTransport* leitung = nullptr; // owned by the library while open
};

} // namespace

TEST_F(SeriellerTransportTest, BlockTravelsOverThePty)
{
    Austauschblock block;
    block.b[0] = 7.0;
    block.SetzeR(120);
    block.b[200] = 99.0;
    ASSERT_EQ(QLTransmit(3, F_LoggerBlock, block), 0);
    EXPECT_EQ(block.RInt(), 120);
    EXPECT_DOUBLE_EQ(block.b[0], 7.0);
    EXPECT_DOUBLE_EQ(block.b[119], 7.0 + 119 * 0.25);
    EXPECT_DOUBLE_EQ(block.b[200], 0.0) << "nothing of earlier contents stays in the buffer";
}

TEST_F(SeriellerTransportTest, BusScanCollectsEveryDevice)
{
    ASSERT_EQ(QLSysinit(0), 2);
    EXPECT_EQ(QLReadAddress(0), 1);
    EXPECT_EQ(QLReadID(1), 0x35500002);
    EXPECT_EQ(QLReadAddress(2), 0) << "past the last device";

    // The second answer garbled: that device is missing from this scan, the
    // first is still found.
    gegenstelle.verhalten = Gegenstelle::Verhalten::Verfaelschen;
    ASSERT_EQ(QLSysinit(0), 1);
    EXPECT_EQ(QLReadAddress(0), 1);
}

TEST_F(SeriellerTransportTest, ALateAnswerIsNeverTakenForTheNextRequest)
{
    // Every answer comes after the answer time, so each try normally fails,
    // and the late answers must not pass for those of the requests after them.
    // On a loaded machine the reader may wake only after a late answer came;
    // it may take it then, as long as it is the answer to its own request.
    gegenstelle.verhalten = Gegenstelle::Verhalten::Spaet;
    Austauschblock block;
    block.b[0] = 1.0;
    if (QLTransmit(2, F_Messwert, block) == 0) {
        EXPECT_EQ(block.b[0], 1.0);
    }
    gegenstelle.verhalten = Gegenstelle::Verhalten::Antworten;
    for (const double erwartet : {2.0, 3.0, 4.0}) {
        block.b[0] = erwartet;
        ASSERT_EQ(QLTransmit(2, F_Messwert, block), 0);
        EXPECT_EQ(block.b[0], erwartet);
    }
}

TEST_F(SeriellerTransportTest, ALineThatNeverGoesQuietCostsBoundedTime)
{
    gegenstelle.verhalten = Gegenstelle::Verhalten::Geschwaetz;
    QElapsedTimer uhr;
    uhr.start();
    Austauschblock block;
    EXPECT_LT(QLTransmit(2, F_Messwert, block), 0);
    EXPECT_LT(QLSysinit(0), 0) << "noise is no device";
    EXPECT_LT(uhr.elapsed(), 5000);
}

TEST_F(SeriellerTransportTest, LineFaultsGiveTheirCodesInBoundedTime)
{
    using V = Gegenstelle::Verhalten;
    struct Fall {
        V verhalten;
        int16_t funktion;
        int16_t erwartet;
    };
    const Fall faelle[] = {
        {V::Schweigen, F_Messwert, R_KeineAntwort},          {V::Schweigen, F_UhrLesen, R_UhrAntwortFehlt},
        {V::Verfaelschen, F_LoggerBlock, R_AntwortGestoert}, {V::Abschneiden, F_LoggerBlock, R_AntwortUnvollstaendig},
        {V::FremdeAdresse, F_Messwert, R_FalscheAntwort},    {V::GrosserKopf, F_LoggerBlock, R_AntwortUnpassend},
        {V::KaputteWerte, F_Messwert, R_AntwortUnpassend},
    };
    for (const Fall& f : faelle) {
        gegenstelle.verhalten = f.verhalten;
        Austauschblock block;
        block.SetzeR(120);
        QElapsedTimer uhr;
        uhr.start();
        EXPECT_EQ(QLTransmit(2, f.funktion, block), f.erwartet) << int(f.verhalten);
        EXPECT_LT(uhr.elapsed(), 2000) << "never hangs";
        // The line is clean again for the next request.
        gegenstelle.verhalten = V::Antworten;
        Austauschblock probe;
        EXPECT_EQ(QLTransmit(2, F_Messwert, probe), 0) << "after " << int(f.verhalten);
    }
}

namespace {

// One kind of answer: the request, the bytes the far end answers it with
// (built from the request, so the request number fits) and what the caller
// must find afterwards.
struct Antwortart {
    const char* was;
    int16_t adresse;
    int16_t funktion;
    int32_t r;
    std::vector<double> b;        // the request's b(0), if any
    Gegenstelle::Vorgabe antwort; // the bytes on the wire
    int32_t rErwartet;            // r afterwards
    std::vector<double> erwartet; // b(0..) afterwards
    QByteArray text;              // the bytes afterwards (texts)
};

rahmen::Antwort AntwortAuf(const rahmen::Anfrage& anfrage, uint32_t r, std::vector<double> werte)
{
    rahmen::Antwort a;
    a.adresse = anfrage.adresse;
    a.funktion = anfrage.funktion;
    a.param = anfrage.param;
    a.r = r;
    a.werte.zahlen = std::move(werte);
    return a;
}

std::vector<double> Block120()
{
    std::vector<double> werte;
    for (int i = 0; i < 120; ++i)
        werte.push_back((700 + i) / 100.0);
    werte[5] = 100000002.0;  // sensor break
    werte[77] = 100000004.0; // no sensor
    return werte;
}

const std::vector<double> kDatensatz = {3.0, 45000.123456789, 7.123456789, 20.987654321};

QByteArray LIdTexte()
{
    QByteArray texte;
    for (const char* t : {"Inlet", "Tank 1", "Outlet", "Basin", "\xC4rger"})
        texte += QByteArray(t).leftJustified(16, '\0');
    return texte;
}

std::vector<Antwortart> Antwortarten()
{
    const auto Einfach = [](uint32_t r, std::vector<double> werte) -> Gegenstelle::Vorgabe {
        return [r, werte](const rahmen::Anfrage& a) { return rahmen::Kodieren(AntwortAuf(a, r, werte)); };
    };
    // The previous channel's answer to the request before, arriving late.
    const auto Spaet = [](int16_t funktion, std::vector<double> werte) -> Gegenstelle::Vorgabe {
        return [funktion, werte](const rahmen::Anfrage& a) {
            rahmen::Antwort alt = AntwortAuf(a, 0, {1.5});
            alt.adresse = uint16_t(a.adresse - 1);
            alt.funktion = funktion;
            alt.param = int16_t(a.param - 1);
            alt.werte.zahlen = funktion == F_Messwert ? std::vector<double>{1.5} : std::vector<double>{};
            return rahmen::Kodieren(alt) + rahmen::Kodieren(AntwortAuf(a, 2, werte));
        };
    };
    return {
        {"an empty value buffer (18 bytes)", 1, F_ID, 0, {}, Einfach(0x33712345, {}), 0x33712345, {}, {}},
        {"one value", 2, F_Messwert, 0, {}, Einfach(2, {7.25}), 2, {7.25}, {}},
        {"a block of 120 int16 values with exceptions",
         3,
         F_LoggerBlock,
         120,
         {240},
         // The block names its first record before the values.
         [](const rahmen::Anfrage& a) {
             std::vector<double> werte = Block120();
             werte.insert(werte.begin(), a.werte.zahlen.at(0));
             return rahmen::Kodieren(AntwortAuf(a, 120, werte));
         },
         120,
         Block120(),
         {}},
        {"doubles", 1, F_Datensatz, 4, {3}, Einfach(4, kDatensatz), 4, kDatensatz, {}},
        {"L-Id texts as bytes",
         1,
         F_LIdTexte,
         80,
         {},
         [](const rahmen::Anfrage& a) {
             rahmen::Antwort antwort = AntwortAuf(a, 80, {});
             antwort.werte.alsBytes = true;
             antwort.werte.bytes = LIdTexte();
             return rahmen::Kodieren(antwort);
         },
         80,
         {},
         LIdTexte()},
        {"the previous channel's late answer first", 3, F_Messwert, 0, {}, Spaet(F_Messwert, {7.5}), 2, {7.5}, {}},
        {"a late answer of another function first", 3, F_Messwert, 0, {}, Spaet(F_ID, {7.5}), 2, {7.5}, {}},
    };
}

} // namespace

TEST(SeriellerTransport, TheAnswerKindsAreWhatTheyClaim)
{
    EXPECT_EQ(rahmen::GewaehlteKodierung(Block120()), rahmen::K_Int16);
    EXPECT_EQ(rahmen::GewaehlteKodierung(kDatensatz), rahmen::K_Double);
    rahmen::Antwort leer;
    EXPECT_EQ(rahmen::Kodieren(leer).size(), 18);
}

TEST_F(SeriellerTransportTest, EveryAnswerKindIsReadExactlyWhereverTheLineCutsIt)
{
    for (const Antwortart& art : Antwortarten()) {
        rahmen::Anfrage muster;
        muster.adresse = uint16_t(art.adresse);
        muster.funktion = art.funktion;
        muster.werte.zahlen = {art.b.empty() ? 0.0 : art.b[0]};
        const qsizetype laenge = art.antwort(muster).size();
        // Every cut into two pieces, and into three with the second cut
        // halfway through the rest.
        std::vector<std::vector<qsizetype>> zuschnitte;
        for (qsizetype i = 1; i < laenge; ++i) {
            zuschnitte.push_back({i});
            if (i + 1 < laenge)
                zuschnitte.push_back({i, i + (laenge - i) / 2});
        }
        for (const auto& schnitte : zuschnitte) {
            testing::Message wo;
            wo << art.was << ", " << laenge << " bytes cut before byte";
            for (const qsizetype schnitt : schnitte)
                wo << " " << schnitt;
            SCOPED_TRACE(wo);
            gegenstelle.Vorgeben(art.antwort, schnitte);
            const qint64 vorher = leitung->Anfragen();
            if (!art.text.isEmpty()) {
                int16_t param = 0;
                int32_t r = art.r;
                QByteArray puffer(art.text.size(), 'x');
                ASSERT_EQ(QLTransmitString(art.adresse, art.funktion, param, puffer, r), 0);
                EXPECT_EQ(r, art.rErwartet);
                EXPECT_EQ(puffer, art.text);
            } else {
                Austauschblock block;
                block.SetzeR(art.r);
                if (!art.b.empty())
                    block.b[0] = art.b[0];
                ASSERT_EQ(QLTransmit(art.adresse, art.funktion, block), 0);
                EXPECT_EQ(block.RInt(), art.rErwartet);
                for (std::size_t i = 0; i < art.erwartet.size(); ++i)
                    ASSERT_EQ(block.b[i], art.erwartet[i]) << "value " << i;
            }
            EXPECT_EQ(leitung->Anfragen() - vorher, 1) << "read at the first try, nothing repeated";
        }
    }
}

TEST_F(SeriellerTransportTest, ScanAnswersAreReadWhereverTheLineCutsThem)
{
    // Seventeen devices answer one scan; the answer of the device at address
    // k is cut k bytes into its frame (and, in the second scan, once more
    // halfway through its rest), so one scan meets every cut point.
    constexpr int kGeraete = 17;
    const auto Scanantworten = [](const rahmen::Anfrage& anfrage) {
        QByteArray bytes;
        for (int k = 1; k <= kGeraete; ++k) {
            rahmen::Antwort a;
            a.adresse = uint16_t(k);
            a.funktion = anfrage.funktion;
            a.param = anfrage.param;
            a.r = uint32_t(0x33700000 + k);
            bytes += rahmen::Kodieren(a);
        }
        return bytes;
    };
    for (const bool dreiStuecke : {false, true}) {
        SCOPED_TRACE(dreiStuecke ? "three pieces a frame" : "two pieces a frame");
        std::vector<qsizetype> schnitte;
        for (int k = 1; k <= kGeraete; ++k) {
            const qsizetype anfang = (k - 1) * 18;
            schnitte.push_back(anfang + k);
            if (dreiStuecke && k + 1 < 18)
                schnitte.push_back(anfang + k + (18 - k) / 2);
        }
        gegenstelle.Vorgeben(Scanantworten, schnitte);
        ASSERT_EQ(QLSysinit(0), kGeraete);
        for (int k = 1; k <= kGeraete; ++k) {
            EXPECT_EQ(QLReadAddress(int16_t(k - 1)), k);
            EXPECT_EQ(QLReadID(int16_t(k - 1)), 0x33700000 + k);
        }
    }
}

TEST(SeriellerTransport, PortsThatCannotBeOpenedSaySo)
{
    int16_t fehler = 0;
    EXPECT_FALSE(SeriellerTransport::Oeffnen(QStringLiteral("/dev/does-not-exist"), 38400, fehler));
    EXPECT_EQ(fehler, R_PortFehlt);
    Austauschblock block;
    QLCloseCom();
    EXPECT_EQ(QLTransmit(1, F_Messwert, block), R_PortNichtOffen);
    EXPECT_EQ(QLOpenCom(250, 4800, 8), R_PortFehlt);
}

namespace {

QSettings Portdatei()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("CV_COMPorts"),
                     QStringLiteral("CV_COMPorts"));
}

} // namespace

TEST(Portnummern, OnlyTerminalsGetNumbersAndNumbersNeverWrap)
{
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("regular"));
    QFile(datei).open(QIODevice::WriteOnly);
    for (const QString& keinPort : {datei, QStringLiteral("/dev/null"), ordner.path(), QStringLiteral("/nonexistent")})
        EXPECT_EQ(NummerFuerPfad(keinPort), 0) << qPrintable(keinPort);

    Gegenstelle pty;
    {
        QSettings liste = Portdatei();
        liste.setValue(QStringLiteral("Devices/Device32767"), QStringLiteral("/dev/some-old-adapter"));
    }
    const int16_t n = NummerFuerPfad(pty.Pfad());
    EXPECT_GE(n, kErsteFreieNummer);
    EXPECT_LT(n, kLetzteNummer) << "the lowest free number, not one past the highest";
    EXPECT_EQ(NummerFuerPfad(pty.Pfad()), n) << "the same device keeps its number";

    // The remembered adapter is listed as missing until it is forgotten.
    const auto fehlt = [](int16_t nummer) {
        for (const Portinfo& p : BekanntePorts())
            if (p.nummer == nummer)
                return std::optional<bool>(p.fehlt);
        return std::optional<bool>();
    };
    EXPECT_EQ(fehlt(kLetzteNummer), std::optional<bool>(true));
    EXPECT_EQ(fehlt(n), std::optional<bool>(false));
    for (const Portinfo& p : VerfuegbarePorts())
        EXPECT_NE(p.nummer, kLetzteNummer) << "a missing device cannot be chosen";
    EXPECT_TRUE(VergissPort(kLetzteNummer));
    EXPECT_FALSE(fehlt(kLetzteNummer).has_value());
    EXPECT_FALSE(VergissPort(kLetzteNummer));
}

TEST(Portnummern, APortHeldByAnotherProgramIsBusy)
{
    Gegenstelle pty;
    int16_t fehler = 0;
    auto erster = SeriellerTransport::Oeffnen(pty.Pfad(), 38400, fehler);
    ASSERT_TRUE(erster);
    EXPECT_FALSE(SeriellerTransport::Oeffnen(pty.Pfad(), 38400, fehler));
    EXPECT_EQ(fehler, R_PortBelegt);
}
