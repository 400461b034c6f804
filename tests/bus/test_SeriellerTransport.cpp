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
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace kovra::quorlink;

namespace {

// The far end of a pseudo-terminal, answering each request frame the way the
// test tells it to: the right answer, silence, a garbled or a cut frame.
class Gegenstelle {
public:
    enum class Verhalten {
        Antworten,
        Schweigen,
        Verfaelschen,
        Abschneiden,
        FremdeAdresse,
        GrosserKopf,
        Geschwaetz,
        Spaet
    };
    std::atomic<Verhalten> verhalten{Verhalten::Antworten};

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
        // Babble must not block the thread once nobody reads.
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_faden = std::thread([this] { Laufen(); });
    }
    ~Gegenstelle()
    {
        m_ende = true;
        m_faden.join();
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

    void Beantworten(const rahmen::Anfrage& anfrage)
    {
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
        default: break;
        }
        (void)write(m_master, antwort.constData(), size_t(antwort.size()));
    }

    int m_master = -1;
    QString m_pfad;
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
        OeffneMitTransport(std::move(transport), 8);
    }
    void TearDown() override { QLCloseCom(); }
    Gegenstelle gegenstelle;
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
