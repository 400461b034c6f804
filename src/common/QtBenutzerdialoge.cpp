#include "common/QtBenutzerdialoge.h"

#include "common/frm_WaitProgress.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace kovra {

Antwort QtBenutzerdialoge::Meldung(Meldungsart art, const QString& titel, const QString& text,
                                   Knoepfe knoepfe)
{
    QMessageBox box(m_eltern);
    box.setWindowTitle(titel);
    box.setText(text);
    switch (art) {
    case Meldungsart::Information: box.setIcon(QMessageBox::Information); break;
    case Meldungsart::Warnung: box.setIcon(QMessageBox::Warning); break;
    case Meldungsart::Fehler: box.setIcon(QMessageBox::Critical); break;
    case Meldungsart::Frage: box.setIcon(QMessageBox::Question); break;
    }
    switch (knoepfe) {
    case Knoepfe::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Knoepfe::JaNein: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Knoepfe::JaNeinAbbrechen:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return Antwort::Ja;
    case QMessageBox::No: return Antwort::Nein;
    case QMessageBox::Cancel: return Antwort::Abbrechen;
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
