#include "common/QtBenutzerdialoge.h"

#include "common/frm_WaitProgress.h"
#include "text/Texte.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace kovra {
namespace {

QMessageBox::StandardButton Knopf(Antwort a)
{
    switch (a) {
    case Antwort::Ok: return QMessageBox::Ok;
    case Antwort::Ja: return QMessageBox::Yes;
    case Antwort::Nein: return QMessageBox::No;
    case Antwort::Abbrechen: return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

} // namespace

std::unique_ptr<QMessageBox> Meldungsfenster(QWidget* eltern, Meldungsart art, const QString& titel,
                                             const QString& text, Knoepfe knoepfe, std::optional<Antwort> vorgabe)
{
    auto box = std::make_unique<QMessageBox>(eltern);
    box->setWindowTitle(titel);
    box->setText(text);
    switch (art) {
    case Meldungsart::Information: box->setIcon(QMessageBox::Information); break;
    case Meldungsart::Warnung: box->setIcon(QMessageBox::Warning); break;
    case Meldungsart::Fehler: box->setIcon(QMessageBox::Critical); break;
    case Meldungsart::Frage: box->setIcon(QMessageBox::Question); break;
    }
    switch (knoepfe) {
    case Knoepfe::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case Knoepfe::JaNein: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Knoepfe::JaNeinAbbrechen:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Knoepfe::OkAbbrechen: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    }
    if (vorgabe)
        box->setDefaultButton(Knopf(*vorgabe));
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->setText(LadeText(200));
    if (QAbstractButton* abbrechen = box->button(QMessageBox::Cancel))
        abbrechen->setText(LadeText(201));
    return box;
}

Antwort QtBenutzerdialoge::Meldung(Meldungsart art, const QString& titel, const QString& text,
                                   Knoepfe knoepfe, std::optional<Antwort> vorgabe)
{
    const std::unique_ptr<QMessageBox> box = Meldungsfenster(m_eltern, art, titel, text, knoepfe, vorgabe);
    switch (box->exec()) {
    case QMessageBox::Ok: return Antwort::Ok;
    case QMessageBox::Yes: return Antwort::Ja;
    case QMessageBox::No: return Antwort::Nein;
    default: return knoepfe == Knoepfe::Ok ? Antwort::Ok : Antwort::Abbrechen;
    }
}

std::optional<QString> QtBenutzerdialoge::DateiOeffnen(const Dateidialog& dialog)
{
    const QString pfad = QFileDialog::getOpenFileName(m_eltern, dialog.titel, dialog.dateiname,
                                                      QtDateifilter(dialog.filter));
    if (pfad.isEmpty())
        return std::nullopt;
    return pfad;
}

std::optional<QString> QtBenutzerdialoge::DateiSpeichern(const Dateidialog& dialog)
{
    const QString pfad = QFileDialog::getSaveFileName(m_eltern, dialog.titel, dialog.dateiname,
                                                      QtDateifilter(dialog.filter));
    if (pfad.isEmpty())
        return std::nullopt;
    return pfad;
}

std::unique_ptr<Fortschritt> QtBenutzerdialoge::ZeigeFortschritt(const QString& titel)
{
    auto fenster = std::make_unique<frm_WaitProgress>();
    fenster->SetzeTitel(titel);
    return fenster;
}

void QtBenutzerdialoge::Signalton()
{
    QApplication::beep();
}

void QtBenutzerdialoge::Sanduhr(bool an)
{
    if (an)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace kovra
