/*
 * Drives the broker settings dialog through its named child widgets, as a user would, and checks
 * what it stores and reports. Feld finds each widget by its object name and records a failure
 * naming any that is missing. The first test checks that the TLS fields follow the TLS switch,
 * that a bad station name is refused with a message, and that a valid set of values is stored but
 * the password is not. The second test starts the connection check, waits for it to finish, and
 * compares the result line: first against a port with nothing behind it, then against a local
 * mosquitto broker if one is installed.
 */
#include "publish/Brokerprozess.h"
#include "publish/frm_ConfigBroker.h"

#include "settings/Einstellungen.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace kovra;

namespace {

class ConfigBroker : public test::Testfall {
protected:
    template <typename T>
    T* Feld(frm_ConfigBroker& fenster, const char* name)
    {
        // A renamed or misspelled object name shows up as a failure that names the widget, not as
        // a silent pass.
        T* w = fenster.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

} // namespace

TEST_F(ConfigBroker, OkStoresTheSettingsAndBadOnesAreRefusedWithTheReason)
{
    // With the session bus switched off, no secret store can be reached, so the dialog must fall
    // back to the in-memory message that is checked further down.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    frm_ConfigBroker dialog;
    EXPECT_EQ(dialog.windowTitle(), LadeText(1650));
    // TLS fields follow the TLS switch.
    EXPECT_FALSE(Feld<QLineEdit>(dialog, "txt_CA")->isEnabled());
    Feld<QCheckBox>(dialog, "chk_TLS")->setChecked(true);
    EXPECT_TRUE(Feld<QLineEdit>(dialog, "txt_CA")->isEnabled());
    Feld<QCheckBox>(dialog, "chk_TLS")->setChecked(false);

    Feld<QCheckBox>(dialog, "chk_Aktiv")->setChecked(true);
    Feld<QLineEdit>(dialog, "txt_Host")->setText(QStringLiteral("broker.lab"));
    Feld<QLineEdit>(dialog, "txt_Station")->setText(QStringLiteral("st+1"));
    // "st+1" holds the MQTT wildcard '+', so the dialog must stay open and show exactly one
    // message that says so.
    Feld<QPushButton>(dialog, "btn_Ok")->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_TRUE(d.dialoge.boxen[0].text.contains(QLatin1String("wildcard"))) << d.dialoge.boxen[0].text.toStdString();

    Feld<QLineEdit>(dialog, "txt_Station")->setText(QStringLiteral("st1"));
    Feld<QLineEdit>(dialog, "txt_Benutzer")->setText(QStringLiteral("ann"));
    Feld<QLineEdit>(dialog, "txt_Passwort")->setText(QStringLiteral("pw"));
    Feld<QSpinBox>(dialog, "txt_Port")->setValue(1884);
    Feld<QCheckBox>(dialog, "chk_Live")->setChecked(false);
    // With a valid station the same click accepts the dialog.
    Feld<QPushButton>(dialog, "btn_Ok")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // No secret store here: the user is told the password stays in memory.
    ASSERT_EQ(d.dialoge.boxen.size(), 2);
    EXPECT_EQ(d.dialoge.boxen[1].text, LadeText(1674));
    const Einstellungen::Brokereinstellungen b = Einstellungen::LeseBrokereinstellungen();
    EXPECT_TRUE(b.aktiv);
    EXPECT_EQ(b.host, QStringLiteral("broker.lab"));
    EXPECT_EQ(b.port, 1884);
    EXPECT_EQ(b.station, QStringLiteral("st1"));
    EXPECT_FALSE(b.live);
    // The password must not reach the stored settings; only the in-memory note above tells the
    // user where it is kept.
    EXPECT_EQ(Einstellungen::Lese(QStringLiteral("MQTT"), QStringLiteral("Password")), QString());
}

TEST_F(ConfigBroker, TestConnectionSaysWhatWentWrongInWords)
{
    frm_ConfigBroker dialog;
    Feld<QLineEdit>(dialog, "txt_Host")->setText(QStringLiteral("127.0.0.1"));
    Feld<QLineEdit>(dialog, "txt_Station")->setText(QStringLiteral("st1"));
    // The test runs beside the window: the click returns at once, the
    // button is off and the line says what is going on until the result.
    const auto testen = [&] {
        // The click only starts the check: it must report that a check is running, turn the button
        // off, and show the "connecting to host:port" line at once.
        Feld<QPushButton>(dialog, "btn_Testen")->click();
        EXPECT_TRUE(dialog.TestLaeuft());
        EXPECT_FALSE(Feld<QPushButton>(dialog, "btn_Testen")->isEnabled());
        const int port = Feld<QSpinBox>(dialog, "txt_Port")->value();
        EXPECT_EQ(dialog.Testergebnis(), LadeText(1681).arg(QStringLiteral("127.0.0.1:%1").arg(port)));
        QElapsedTimer uhr;
        uhr.start();
        // Events are pumped in 50 ms slices for up to 20 s, so the check running beside the window
        // can deliver its result and turn the button back on.
        while (dialog.TestLaeuft() && uhr.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
        EXPECT_FALSE(dialog.TestLaeuft());
        EXPECT_TRUE(Feld<QPushButton>(dialog, "btn_Testen")->isEnabled());
    };
    const int frei = test::FreierPort();
    Feld<QSpinBox>(dialog, "txt_Port")->setValue(frei);
    testen();
    EXPECT_TRUE(dialog.Testergebnis().startsWith(LadeText(1651).arg(QStringLiteral("127.0.0.1:%1").arg(frei))))
        << dialog.Testergebnis().toStdString();
    // The failure case above has already run; only the success case needs the broker program.
    if (test::MosquittoPfad().isEmpty())
        GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
    QTemporaryDir ordner;
    test::Brokerprozess broker(ordner.path());
    ASSERT_TRUE(broker.Starten());
    Feld<QSpinBox>(dialog, "txt_Port")->setValue(broker.Port());
    testen();
    EXPECT_EQ(dialog.Testergebnis(), LadeText(1658).arg(QStringLiteral("127.0.0.1:%1").arg(broker.Port())));
}
