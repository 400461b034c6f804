// Port numbers of USB-serial adapters: listed and stored under their stable
// names, bound to the adapter across re-plugging, with older stored numbers
// kept; the description an adapter's descriptors give.

#include "bus/quorlink/Ports.h"

#include "bus/quorlink/Portnamen.h"
#include "support/Testfall.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kovra;
using namespace kovra::quorlink;

namespace {

// A terminal device that exists for the length of a test, standing in for
// the device node of a plugged-in adapter.
class Pseudoterminal {
public:
    Pseudoterminal()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(m_master);
        unlockpt(m_master);
        m_pfad = QString::fromLocal8Bit(ptsname(m_master));
    }
    ~Pseudoterminal() { close(m_master); }
    const QString& Pfad() const { return m_pfad; }

private:
    int m_master = -1;
    QString m_pfad;
};

// A folder of stable names like /dev/serial/by-id, with links the test sets.
class Ports : public test::Testfall {
protected:
    void SetUp() override
    {
        Testfall::SetUp();
        ASSERT_TRUE(m_ordner.isValid());
        SetzeNamensordner(m_ordner.path());
    }
    void TearDown() override { SetzeNamensordner(QString()); }

    // Points the adapter's stable name at a device, as udev does when it is plugged in.
    QString Einstecken(const QString& name, const QString& geraet)
    {
        const QString link = m_ordner.filePath(name);
        QFile::remove(link);
        EXPECT_TRUE(QFile::link(geraet, link));
        return link;
    }
    static QString Gespeichert(int16_t nummer)
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("CV_COMPorts"),
                         QStringLiteral("CV_COMPorts"))
            .value(QStringLiteral("Devices/Device%1").arg(nummer))
            .toString();
    }

    QTemporaryDir m_ordner;
};

const QString kFtdi = QStringLiteral("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");

} // namespace

TEST_F(Ports, AnAdapterIsListedUnderItsStableNameWithItsDescription)
{
    Pseudoterminal ttyUSB0;
    const QString link = Einstecken(kFtdi, ttyUSB0.Pfad());
    const Adapter adapter{ttyUSB0.Pfad(), QStringLiteral("FTDI"), QStringLiteral("FT232R USB UART"),
                          QStringLiteral("A1B2C3")};

    const QList<Portinfo> ports = BekanntePorts({adapter});
    ASSERT_EQ(ports.size(), 1);
    EXPECT_EQ(ports[0].nummer, kErsteFreieNummer);
    EXPECT_EQ(ports[0].geraetepfad, link);
    EXPECT_EQ(ports[0].beschreibung, QStringLiteral("FTDI FT232R USB UART, A1B2C3"));
    EXPECT_FALSE(ports[0].fehlt);
    EXPECT_EQ(Gespeichert(ports[0].nummer), link) << "the number is stored under the stable name";
    ASSERT_TRUE(PortFuer(ports[0].nummer));
    EXPECT_EQ(PortFuer(ports[0].nummer)->geraetepfad, link) << "and the port is opened by it";
}

TEST_F(Ports, AnAdapterKeepsItsNumberWhenItComesBackUnderAnotherDevice)
{
    Pseudoterminal ttyUSB0, ttyUSB1, anderer;
    Einstecken(kFtdi, ttyUSB0.Pfad());
    const int16_t nummer = NummerFuerPfad(ttyUSB0.Pfad());
    ASSERT_GE(nummer, kErsteFreieNummer);
    const int16_t andereNummer = NummerFuerPfad(anderer.Pfad());
    ASSERT_NE(andereNummer, nummer);

    // Pulled: listed as missing under its stable name.
    QFile::remove(m_ordner.filePath(kFtdi));
    bool gefunden = false;
    for (const Portinfo& p : BekanntePorts({})) {
        if (p.nummer == nummer) {
            gefunden = true;
            EXPECT_TRUE(p.fehlt);
            EXPECT_EQ(p.geraetepfad, m_ordner.filePath(kFtdi));
        }
    }
    EXPECT_TRUE(gefunden);

    // Plugged into another socket, after a reboot, or while the old node was held open.
    Einstecken(kFtdi, ttyUSB1.Pfad());
    EXPECT_EQ(NummerFuerPfad(ttyUSB1.Pfad()), nummer);
    EXPECT_EQ(NummerFuerPfad(m_ordner.filePath(kFtdi)), nummer) << "the stable name given as a path";
    EXPECT_EQ(NummerFuerPfad(anderer.Pfad()), andereNummer);
}

TEST_F(Ports, ANumberStoredUnderTheKernelPathMovesToTheStableName)
{
    Pseudoterminal ttyUSB0, ttyUSB1;
    {
        QSettings liste(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("CV_COMPorts"),
                        QStringLiteral("CV_COMPorts"));
        liste.setValue(QStringLiteral("Devices/Device23"), ttyUSB0.Pfad());
    }
    // Without a stable name the stored path is used as it is.
    EXPECT_EQ(NummerFuerPfad(ttyUSB0.Pfad()), 23);
    EXPECT_EQ(Gespeichert(23), ttyUSB0.Pfad());

    const QString link = Einstecken(kFtdi, ttyUSB0.Pfad());
    EXPECT_EQ(NummerFuerPfad(ttyUSB0.Pfad()), 23);
    EXPECT_EQ(Gespeichert(23), link);
    // From now on the number follows the adapter, not the device node.
    Einstecken(kFtdi, ttyUSB1.Pfad());
    EXPECT_EQ(NummerFuerPfad(ttyUSB1.Pfad()), 23);
}

// The command-line tool numbers a path it is given for its own run only; a
// number the user stored stays in use.
TEST_F(Ports, APathNumberedForThisRunOnlyIsNotStored)
{
    Pseudoterminal gespeichert, neu;
    const int16_t bleibend = NummerFuerPfad(gespeichert.Pfad());
    ASSERT_GT(bleibend, 0);

    NeuePfadeMerken(false);
    EXPECT_EQ(NummerFuerPfad(gespeichert.Pfad()), bleibend);
    const int16_t nummer = NummerFuerPfad(neu.Pfad());
    ASSERT_GT(nummer, 0);
    EXPECT_NE(nummer, bleibend);
    EXPECT_EQ(NummerFuerPfad(neu.Pfad()), nummer) << "the same number all the run";
    EXPECT_EQ(PortAusText(neu.Pfad()), nummer);
    ASSERT_TRUE(PortFuer(nummer).has_value());
    EXPECT_EQ(PortFuer(nummer)->geraetepfad, neu.Pfad());
    EXPECT_TRUE(Gespeichert(nummer).isEmpty()) << qPrintable(Gespeichert(nummer));

    NeuePfadeMerken(true);
    EXPECT_FALSE(PortFuer(nummer).has_value()) << "the run's numbers are forgotten";
    EXPECT_EQ(Gespeichert(bleibend), gespeichert.Pfad());
}

TEST(Portnamen, TheDescriptionJoinsWhatTheDescriptorsGive)
{
    struct Fall {
        const char* hersteller;
        const char* bezeichnung;
        const char* seriennummer;
        const char* soll;
    };
    // clang-format off
    const Fall faelle[] = {
        {"FTDI",          "FT232R USB UART",         "A1B2C3", "FTDI FT232R USB UART, A1B2C3"},
        {"Silicon Labs",  "CP2102 USB to UART",      "0001",   "Silicon Labs CP2102 USB to UART, 0001"},
        {"FTDI",          "FTDI USB Serial Device",  "",       "FTDI USB Serial Device"},
        {"Prolific",      "",                        "",       "Prolific"},
        {"",              "USB-Serial Controller",   "",       "USB-Serial Controller"},
        {"",              "",                        "X9",     "X9"},
        {" wch.cn ",      " USB Serial ",            " ",      "wch.cn USB Serial"},
        {"",              "",                        "",       ""},
    };
    // clang-format on
    for (const Fall& f : faelle) {
        const Adapter a{QString(), QString::fromUtf8(f.hersteller), QString::fromUtf8(f.bezeichnung),
                        QString::fromUtf8(f.seriennummer)};
        EXPECT_EQ(Adapterbeschreibung(a), QString::fromUtf8(f.soll)) << f.hersteller << '|' << f.bezeichnung;
    }
}

TEST(Portnamen, TheGroupOfADeviceFileIsItsOwn)
{
    Pseudoterminal pty;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pty.Pfad()).constData(), &st), 0);
    const group* gruppe = ::getgrgid(st.st_gid);
    ASSERT_NE(gruppe, nullptr);
    EXPECT_EQ(Geraetegruppe(pty.Pfad()), QString::fromLocal8Bit(gruppe->gr_name));
    EXPECT_TRUE(Geraetegruppe(QStringLiteral("/dev/does-not-exist")).isEmpty());
    EXPECT_TRUE(Geraetegruppe(QString()).isEmpty());
}
