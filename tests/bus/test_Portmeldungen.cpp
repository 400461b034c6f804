// What the user reads about the port: a missing permission names the group
// to join and the command; a pulled adapter is reported once.

#include "bus/Portmeldungen.h"

#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Portwache.h"
#include "common/Fehlertext.h"
#include "common/Programmversion.h"
#include "state/Programmzustand.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>

using namespace kovra;
using namespace kovra::quorlink;

namespace {

class Portmeldungen : public test::Testfall {
protected:
    // Every test builds the program texts first, so the messages compared below are filled in.
    void SetUp() override
    {
        Testfall::SetUp();
        ProgrammtexteBilden();
        // Called before each test so that a port loss recorded by an earlier test cannot show up
        // in this one.
        PortverlustAbholen();
    }
    // A port number standing for the given device file.
    static int16_t PortFuerDatei(int16_t nummer, const QString& pfad)
    {
        // Writes to the same settings store that the port list reads, then returns the number so
        // the caller can use it as the port.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("CV_COMPorts"),
                  QStringLiteral("CV_COMPorts"))
            .setValue(QStringLiteral("Devices/Device%1").arg(nummer), pfad);
        return nummer;
    }
};

// Returns the name of the file's group, or an empty string when stat fails or the group ID has no
// entry.
QString GruppeVon(const QString& pfad)
{
    struct stat st {};
    if (::stat(QFile::encodeName(pfad).constData(), &st) != 0)
        return {};
    const group* g = ::getgrgid(st.st_gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString();
}

} // namespace

TEST_F(Portmeldungen, AMissingPermissionNamesTheGroupToJoinAndHow)
{
    QTemporaryDir ordner;
    // An ordinary file named like a serial device gives the test a path whose group is known.
    const QString geraet = ordner.filePath(QStringLiteral("ttyUSB0"));
    QFile datei(geraet);
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.close();
    const QString eigene = GruppeVon(geraet);
    ASSERT_FALSE(eigene.isEmpty());
    // The device file's own group, but never root's: then the usual one.
    const QString soll = eigene == QLatin1String("root") ? QStringLiteral("dialout") : eigene;
    const int16_t port = PortFuerDatei(24, geraet);

    // The message starts with the open-failure text and the access error, names the group and the
    // device file, gives the usermod command with that group, and ends with text 1731.
    const QString text = Oeffnungsfehler(port, R_KeinZugriff);
    EXPECT_TRUE(text.startsWith(LadeText(718) + QStringLiteral(": ") + FehlerText(R_KeinZugriff)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(LadeText(1730).arg(soll, geraet))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sudo usermod -aG %1 $USER").arg(soll))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(LadeText(1731))) << text.toStdString();

    // Any other failure is the library's text alone.
    for (const int16_t rc : {R_PortFehlt, R_PortBelegt, R_KeineAntwort}) {
        EXPECT_EQ(Oeffnungsfehler(port, rc), LadeText(718) + QStringLiteral(": ") + FehlerText(rc)) << rc;
    }
}

TEST_F(Portmeldungen, ThePermissionHintSpeaksTheProgramsLanguage)
{
    // Any file with a group will do here, since only the presence of the hint matters.
    const int16_t port = PortFuerDatei(25, QStringLiteral("/dev/null"));
    // Each language base must still give the hint text and the usermod command, so the hint exists
    // in every language.
    for (const int basis : {1000, 2000, 3000, 4000, 5000}) {
        Zustand().SprachBasis = basis;
        const QString text = Oeffnungsfehler(port, R_KeinZugriff);
        EXPECT_TRUE(text.contains(LadeText(1731))) << basis;
        EXPECT_TRUE(text.contains(QStringLiteral("usermod -aG"))) << basis;
    }
}

TEST_F(Portmeldungen, APulledAdapterIsReportedOnce)
{
    const int16_t port = PortFuerDatei(26, QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"));
    EXPECT_FALSE(PortverlustMelden()) << "nothing went away";
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());

    // A transport that fails every call with R_PortFehlt, as a pulled adapter does.
    struct Gezogen : Transport {
        int16_t Austausch(const rahmen::Anfrage&, rahmen::Antwort&) override { return R_PortFehlt; }
        int16_t Scannen(uint8_t, Scanergebnis&) override { return R_PortFehlt; }
        void SetzeZusatzverzoegerung(int) override {}
    };
    // Portwache wraps that transport for the port stored as number 26.
    Portwache wache(port, std::make_unique<Gezogen>(), nullptr);
    rahmen::Anfrage anfrage;
    rahmen::Antwort antwort;
    // Three windows poll twice each.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(wache.Austausch(anfrage, antwort), R_PortFehlt);
    // Six failures make exactly one report: the first call reports, the second has nothing left to
    // report, and one warning box names the port number and its device path.
    EXPECT_TRUE(PortverlustMelden());
    EXPECT_FALSE(PortverlustMelden());
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Warnung);
    EXPECT_EQ(d.dialoge.boxen[0].text,
              LadeText(1732).arg(port).arg(QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0")));
}
