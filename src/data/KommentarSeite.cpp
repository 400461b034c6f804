/*
 * A widget page for a record's comment: a plain-text editor, plus a group for a default comment
 * template with a path field, a change button, a load button, an automatic checkbox and an
 * overwrite checkbox. Kommentar hands back the text given to SetzeKommentar unchanged until the
 * user edits it. After that, it returns the editor's text with CR LF line ends. The template
 * options are written to Einstellungen whenever the user changes one of them. NachAuslesung shows
 * the load button and, depending on the checkboxes, loads the template into the editor.
 */
#include "data/KommentarSeite.h"

#include "common/Programmversion.h"
#include "common/Benutzerdialoge.h"
#include "data/Kommentarvorlage.h"
#include "settings/Einstellungen.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovra {

KommentarSeite::KommentarSeite(bool dateifenster, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_kommentar = new QPlainTextEdit(this);
    m_kommentar->setObjectName(QStringLiteral("txb_Kommentar"));
    QFont fest(QStringLiteral("Liberation Mono"));
    fest.setStyleHint(QFont::Monospace);
    fest.setPointSizeF(9.75);
    m_kommentar->setFont(fest);
    m_kommentar->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_kommentar, 1);
    // m_setztGerade is set only around SetzeKommentar, so text set there does not count as an
    // edit. Text loaded by StandardKommentarLaden does count, and it emits kommentarGeaendert.
    connect(m_kommentar, &QPlainTextEdit::textChanged, this, [this] {
        if (m_setztGerade)
            return;
        m_bearbeitet = true;
        emit kommentarGeaendert();
    });

    auto* rahmen = new QGroupBox(LadeText(604), this);
    rahmen->setObjectName(QStringLiteral("frm_Standardkommentar"));
    auto* r = new QGridLayout(rahmen);
    const Einstellungen::Kommentaroptionen optionen = Einstellungen::LeseKommentaroptionen();
    m_vorlage = new QLineEdit(optionen.dateiname, rahmen);
    m_vorlage->setObjectName(QStringLiteral("txb_StandardKommentar"));
    auto* aendern = new QPushButton(LadeText(612), rahmen);
    aendern->setObjectName(QStringLiteral("btn_StandardKommentarChange"));
    m_laden = new QPushButton(LadeText(608), rahmen);
    m_laden->setObjectName(QStringLiteral("btn_StandardKommentarLoad"));
    m_automatisch = new QCheckBox(LadeText(605), rahmen);
    m_automatisch->setObjectName(QStringLiteral("chk_StandardKommentar"));
    m_automatisch->setToolTip(LadeText(606));
    m_automatisch->setChecked(optionen.automatisch);
    m_ueberschreiben = new QCheckBox(LadeText(607), rahmen);
    m_ueberschreiben->setObjectName(QStringLiteral("chk_Ueberschreiben"));
    m_ueberschreiben->setChecked(optionen.ueberschreiben);
    r->addWidget(m_vorlage, 0, 0);
    r->addWidget(aendern, 0, 1);
    r->addWidget(m_laden, 0, 2);
    r->addWidget(m_automatisch, 1, 0, 1, 3);
    r->addWidget(m_ueberschreiben, 2, 0, 1, 3);
    layout->addWidget(rahmen);

    // A file window shows the load button and hides the automatic options. Overwrite is only
    // offered while automatic is checked.
    m_automatisch->setVisible(!dateifenster);
    m_ueberschreiben->setVisible(!dateifenster && optionen.automatisch);
    m_laden->setVisible(dateifenster);

    connect(m_laden, &QPushButton::clicked, this, &KommentarSeite::StandardKommentarLaden);
    connect(aendern, &QPushButton::clicked, this, &KommentarSeite::VorlageWaehlen);
    connect(m_vorlage, &QLineEdit::returnPressed, this, &KommentarSeite::OptionenSpeichern);
    connect(m_automatisch, &QCheckBox::clicked, this, [this](bool an) {
        m_ueberschreiben->setVisible(an);
        OptionenSpeichern();
    });
    connect(m_ueberschreiben, &QCheckBox::clicked, this, &KommentarSeite::OptionenSpeichern);
}

QString KommentarSeite::Kommentar() const
{
    if (!m_bearbeitet)
        return m_gesetzt;
    // The editor separates lines with '\n', and the export expects CR LF between comment lines.
    return m_kommentar->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void KommentarSeite::SetzeKommentar(const QString& text)
{
    m_gesetzt = text;
    m_bearbeitet = false;
    m_setztGerade = true;
    m_kommentar->setPlainText(text);
    m_setztGerade = false;
}

void KommentarSeite::StandardKommentarLaden()
{
    // The typed path is used even when it was not confirmed with Enter.
    if (const auto kommentar = KommentarvorlageLaden(m_vorlage->text()))
        m_kommentar->setPlainText(*kommentar);
}

void KommentarSeite::NachAuslesung()
{
    LadenZeigen(true);
    // The template is loaded automatically only if overwrite is checked or there is no comment
    // yet, so an existing comment survives unless overwrite is chosen.
    if (m_automatisch->isChecked() && (m_ueberschreiben->isChecked() || Kommentar().isEmpty()))
        StandardKommentarLaden();
}

void KommentarSeite::LadenZeigen(bool sichtbar)
{
    m_laden->setVisible(sichtbar);
}

void KommentarSeite::OptionenSpeichern()
{
    Einstellungen::SchreibeKommentaroptionen(
        {m_automatisch->isChecked(), m_ueberschreiben->isChecked(), m_vorlage->text()});
}

void KommentarSeite::VorlageWaehlen()
{
    const auto pfad = Dialoge().DateiOeffnen({LadeText(604), LadeText(401), m_vorlage->text()});
    if (!pfad)
        return;
    // The path field takes the chosen path before the file is opened. It stays there even if
    // opening fails, but in that case the options are not saved.
    m_vorlage->setText(*pfad);
    QFile datei(*pfad);
    // A file that cannot be opened for reading gives a warning with error number 53 and Qt's error
    // text.
    if (!datei.open(QIODevice::ReadOnly)) {
        Dialoge().Meldung(Meldungsart::Warnung, LadeText(6),
                          Zustand().FehlerPraefix + QStringLiteral("53: ") + datei.errorString());
        return;
    }
    datei.readAll();
    OptionenSpeichern();
}

} // namespace kovra
