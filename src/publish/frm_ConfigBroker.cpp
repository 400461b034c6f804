/*
 * Builds the modal broker settings dialog from the stored broker settings and writes them back
 * when OK is clicked. Each control is created from a stored value, and rows are added to a form
 * layout. The CA, certificate and key rows (field, browse button and label) are gathered in
 * m_tlsFelder so TlsUmschalten can enable or disable them together. The password is never read
 * into the dialog; a typed one is stored separately through PasswortAblegen. Testen runs
 * VerbindungTestenNebenher and keeps the test button disabled until its callback arrives, and
 * TestLaeuft reports exactly that state.
 */
#include "publish/frm_ConfigBroker.h"

#include "common/Benutzerdialoge.h"
#include "common/Formularhilfen.h"
#include "publish/Brokerkonfiguration.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kovra {
namespace {

// A line edit owned by eltern, so Qt deletes it with the dialog; the object name comes from the
// plain ASCII name, not from the translated text.
QLineEdit* Feld(QWidget* eltern, const char* name, const QString& text)
{
    auto* feld = new QLineEdit(text, eltern);
    feld->setObjectName(QLatin1String(name));
    return feld;
}

// text is a text number resolved with LadeText; an is the initial check state.
QCheckBox* Kasten(QWidget* eltern, const char* name, int text, bool an)
{
    auto* kasten = new QCheckBox(LadeText(text), eltern);
    kasten->setObjectName(QLatin1String(name));
    kasten->setChecked(an);
    return kasten;
}

} // namespace

frm_ConfigBroker::frm_ConfigBroker(QWidget* parent) : QDialog(parent, kDialogOhneSchliessfeld)
{
    setObjectName(QStringLiteral("frm_ConfigBroker"));
    setModal(true);
    setWindowTitle(LadeText(1650));
    // Read once; every control below starts from this snapshot.
    const Einstellungen::Brokereinstellungen b = Einstellungen::LeseBrokereinstellungen();

    m_aktiv = Kasten(this, "chk_Aktiv", 1673, b.aktiv);
    m_host = Feld(this, "txt_Host", b.host);
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("txt_Port"));
    // LeseBrokereinstellungen already replaces ports outside 1..65535 with 1883, so setValue never
    // has to clamp a stored port.
    m_port->setRange(1, 65535);
    m_port->setValue(b.port);
    m_tls = Kasten(this, "chk_TLS", 1661, b.tls);
    m_ca = Feld(this, "txt_CA", b.caDatei);
    m_zertifikat = Feld(this, "txt_Zertifikat", b.zertifikat);
    m_schluessel = Feld(this, "txt_Schluessel", b.schluessel);
    m_benutzer = Feld(this, "txt_Benutzer", b.benutzer);
    // Starts empty on purpose: an empty field means "keep the stored password" both in Testen and
    // in OkGeklickt.
    m_passwort = Feld(this, "txt_Passwort", QString());
    m_passwort->setEchoMode(QLineEdit::Password);
    m_praefix = Feld(this, "txt_Praefix", b.praefix);
    m_station = Feld(this, "txt_Station", b.station);
    m_auslesungen = Kasten(this, "chk_Auslesungen", 1669, b.auslesungen);
    m_live = Kasten(this, "chk_Live", 1670, b.live);
    m_instrumente = Feld(this, "txt_Instrumente", b.instrumente);

    auto* form = new QFormLayout;
    // The label is the field's buddy, so the label's mnemonic moves focus to the field.
    const auto zeile = [&](int text, QWidget* feld) {
        auto* label = new QLabel(LadeText(text), this);
        label->setBuddy(feld);
        form->addRow(label, feld);
        return label;
    };
    zeile(1659, m_host);
    zeile(1660, m_port);
    form->addRow(QString(), m_tls);
    // text serves twice: as the row label and as the file dialog's title in DateiWaehlen, which
    // the button's lambda captures by value.
    const auto dateizeile = [&](int text, QLineEdit* feld, const char* name) {
        auto* knopf = new QPushButton(LadeText(1679), this);
        knopf->setObjectName(QLatin1String(name));
        connect(knopf, &QPushButton::clicked, this, [this, feld, text] { DateiWaehlen(feld, text); });
        auto* reihe = new QHBoxLayout;
        reihe->addWidget(feld, 1);
        reihe->addWidget(knopf);
        auto* label = new QLabel(LadeText(text), this);
        label->setBuddy(feld);
        form->addRow(label, reihe);
        m_tlsFelder << feld << knopf << label;
    };
    dateizeile(1662, m_ca, "btn_CA");
    dateizeile(1663, m_zertifikat, "btn_Zertifikat");
    dateizeile(1664, m_schluessel, "btn_Schluessel");
    zeile(1665, m_benutzer);
    zeile(1666, m_passwort);
    zeile(1667, m_praefix);
    zeile(1668, m_station);
    form->addRow(QString(), m_auslesungen);
    form->addRow(QString(), m_live);
    auto* instrumenteText = new QLabel(LadeText(1671), this);
    instrumenteText->setWordWrap(true);
    // Added as full-width rows with no label column, so the wrapped explanation text can span the
    // dialog.
    form->addRow(instrumenteText);
    form->addRow(m_instrumente);

    // Kept as a member because its enabled state marks a running test for TestLaeuft and the test
    // callback.
    auto* testen = m_testen = new QPushButton(LadeText(1672), this);
    testen->setObjectName(QStringLiteral("btn_Testen"));
    m_ergebnis = new QLabel(this);
    m_ergebnis->setObjectName(QStringLiteral("lbl_Ergebnis"));
    m_ergebnis->setWordWrap(true);
    m_ergebnis->setMinimumWidth(420);

    auto* ok = new QPushButton(LadeText(200), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    auto* abbrechen = new QPushButton(LadeText(201), this);
    abbrechen->setObjectName(QStringLiteral("btn_Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_aktiv);
    layout->addLayout(form);
    auto* test = new QHBoxLayout;
    test->addWidget(testen);
    test->addWidget(m_ergebnis, 1);
    layout->addLayout(test);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(ok);
    knoepfe->addWidget(abbrechen);
    layout->addLayout(knoepfe);

    // Connected after the checkbox got its initial state, so toggled did not fire for it; the
    // explicit TlsUmschalten call below sets the first enabled state instead.
    connect(m_tls, &QCheckBox::toggled, this, &frm_ConfigBroker::TlsUmschalten);
    connect(testen, &QPushButton::clicked, this, &frm_ConfigBroker::Testen);
    connect(ok, &QPushButton::clicked, this, &frm_ConfigBroker::OkGeklickt);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    TlsUmschalten();
    Zentrieren(*this);
}

// Most text fields are trimmed, e.g. " broker.local " becomes "broker.local"; the user name is
// kept as typed, and the password is not part of the result.
Einstellungen::Brokereinstellungen frm_ConfigBroker::Auswahl() const
{
    Einstellungen::Brokereinstellungen b;
    b.aktiv = m_aktiv->isChecked();
    b.host = m_host->text().trimmed();
    b.port = m_port->value();
    b.tls = m_tls->isChecked();
    b.caDatei = m_ca->text().trimmed();
    b.zertifikat = m_zertifikat->text().trimmed();
    b.schluessel = m_schluessel->text().trimmed();
    b.benutzer = m_benutzer->text();
    b.praefix = m_praefix->text().trimmed();
    b.station = m_station->text().trimmed();
    b.auslesungen = m_auslesungen->isChecked();
    b.live = m_live->isChecked();
    b.instrumente = m_instrumente->text().trimmed();
    return b;
}

QString frm_ConfigBroker::Testergebnis() const
{
    return m_ergebnis->text();
}

// Every widget in m_tlsFelder follows the checkbox, so unchecking TLS greys out the whole file
// row, browse button included.
void frm_ConfigBroker::TlsUmschalten()
{
    for (QWidget* w : m_tlsFelder)
        w->setEnabled(m_tls->isChecked());
}

void frm_ConfigBroker::DateiWaehlen(QLineEdit* feld, int titel)
{
    // The label text is turned into a title by dropping mnemonic ampersands and colons, e.g.
    // "&Client key:" becomes "Client key".
    const QString titelText = LadeText(titel).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
    // The dialog starts at the field's current path; a cancelled dialog (nullopt) leaves the field
    // unchanged.
    if (const std::optional<QString> pfad = Dialoge().DateiOeffnen({titelText, QString(), feld->text()}))
        feld->setText(*pfad);
}

void frm_ConfigBroker::Testen()
{
    const Einstellungen::Brokereinstellungen b = Auswahl();
    // An empty field tests with the password kept for these settings.
    const QByteArray passwort = m_passwort->text().isEmpty() ? PasswortFuer(ZielAus(b)) : m_passwort->text().toUtf8();
    // The test runs beside the window, which stays usable; one at a time.
    m_testen->setEnabled(false);
    // Shows the "testing" text with host and port filled in, e.g. "broker:1883", until the
    // callback replaces it.
    m_ergebnis->setText(LadeText(1681).arg(QStringLiteral("%1:%2").arg(b.host).arg(b.port)));
    // The callback's text becomes the result line that Testergebnis returns, and re-enabling the
    // button ends TestLaeuft.
    VerbindungTestenNebenher(b, passwort, this, [this](const Verbindungstest& test) {
        m_ergebnis->setText(test.text);
        m_testen->setEnabled(true);
    });
}

bool frm_ConfigBroker::TestLaeuft() const
{
    return !m_testen->isEnabled();
}

// Settings are checked only when publishing is switched on, so an incomplete but inactive
// configuration can still be saved. On an error the dialog stays open and nothing is written. The
// password is stored only when one was typed, after the settings. A hint from storing it is shown
// as information, and the dialog is accepted anyway.
void frm_ConfigBroker::OkGeklickt()
{
    const Einstellungen::Brokereinstellungen b = Auswahl();
    if (b.aktiv) {
        if (const QString fehler = BrokereinstellungenFehler(b); !fehler.isEmpty()) {
            Dialoge().Meldung(Meldungsart::Fehler, LadeText(1650), fehler);
            return;
        }
    }
    Einstellungen::SchreibeBrokereinstellungen(b);
    if (!m_passwort->text().isEmpty()) {
        if (const QString hinweis = PasswortAblegen(ZielAus(b), m_passwort->text().toUtf8()); !hinweis.isEmpty())
            Dialoge().Meldung(Meldungsart::Information, LadeText(1650), hinweis);
    }
    accept();
}

} // namespace kovra
