/*
 * Implements the desktop user dialogs with Qt widgets, all parented to the window set by
 * SetzeElternfenster. Message boxes are built by Meldungsfenster and run modally by Meldung. Open
 * and Save share one QFileDialog routine that remembers the last folder per file extension in the
 * settings under "Folders". The remaining methods show a selection window or a progress window,
 * beep, or switch the wait cursor.
 */
#include "common/QtBenutzerdialoge.h"

#include "common/Auswahlfenster.h"
#include "common/Dateiwahl.h"
#include "common/frm_WaitProgress.h"
#include "settings/Einstellungen.h"
#include "text/Texte.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace kovra {
namespace {

// Any value outside the four answers gives NoButton.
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
    // button() gives null for a button the box lacks, so only the buttons present are relabelled.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->setText(LadeText(200));
    if (QAbstractButton* abbrechen = box->button(QMessageBox::Cancel))
        abbrechen->setText(LadeText(201));
    return box;
}

Antwort QtBenutzerdialoge::Meldung(Meldungsart art, const QString& titel, const QString& text, Knoepfe knoepfe,
                                   std::optional<Antwort> vorgabe)
{
    const std::unique_ptr<QMessageBox> box = Meldungsfenster(m_eltern, art, titel, text, knoepfe, vorgabe);
    // Cancel, and any close that matches no Yes or No button, count as Abbrechen, except in an
    // OK-only box, where every way out counts as Ok.
    switch (box->exec()) {
    case QMessageBox::Ok: return Antwort::Ok;
    case QMessageBox::Yes: return Antwort::Ja;
    case QMessageBox::No: return Antwort::Nein;
    default: return knoepfe == Knoepfe::Ok ? Antwort::Ok : Antwort::Abbrechen;
    }
}

namespace {

// The folders last used, per kind of file, kept between runs.
const QString kOrdnerAbschnitt = QStringLiteral("Folders");

std::optional<QString> Dateiwahl(QWidget* eltern, const Dateidialog& dialog, QFileDialog::AcceptMode art)
{
    const QString endung = Dateiendung(dialog.filter);
    // Extensionless filters share the stored folder "other".
    const QString schluessel = endung.isEmpty() ? QStringLiteral("other") : endung;
    const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dateidialog(eltern, dialog.titel);
    dateidialog.setAcceptMode(art);
    // Save accepts a new name; Open takes only an existing file.
    dateidialog.setFileMode(art == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dateidialog.setNameFilter(QtDateifilter(dialog.filter));
    // A name typed without extension would not be listed by Open later.
    dateidialog.setDefaultSuffix(endung);
    const QString start = Startpfad(dialog, Einstellungen::Lese(kOrdnerAbschnitt, schluessel),
                                    QDir(dokumente).exists() ? dokumente : QDir::homePath());
    // The start may be a folder or a file path; for a file its folder opens with the name
    // preselected.
    if (QFileInfo(start).isDir()) {
        dateidialog.setDirectory(start);
    } else {
        dateidialog.setDirectory(QFileInfo(start).absolutePath());
        dateidialog.selectFile(QFileInfo(start).fileName());
    }
    // On cancel the stored folder stays as it was.
    if (dateidialog.exec() != QDialog::Accepted || dateidialog.selectedFiles().isEmpty())
        return std::nullopt;
    // A desktop's own dialog may leave the default extension out.
    const QString gewaehlt = dateidialog.selectedFiles().constFirst();
    // Only Save adds the extension; an opened file's name is taken as chosen.
    const QString pfad = art == QFileDialog::AcceptSave ? MitEndung(gewaehlt, endung) : gewaehlt;
    // The chosen file's folder becomes the start for the next dialog of the same extension.
    Einstellungen::Schreibe(kOrdnerAbschnitt, schluessel, QFileInfo(pfad).absolutePath());
    return pfad;
}

} // namespace

std::optional<QString> QtBenutzerdialoge::DateiOeffnen(const Dateidialog& dialog)
{
    return Dateiwahl(m_eltern, dialog, QFileDialog::AcceptOpen);
}

std::optional<QString> QtBenutzerdialoge::DateiSpeichern(const Dateidialog& dialog)
{
    return Dateiwahl(m_eltern, dialog, QFileDialog::AcceptSave);
}

std::optional<std::vector<int>> QtBenutzerdialoge::Auswaehlen(const Auswahldialog& dialog)
{
    Auswahlfenster fenster(m_eltern, dialog);
    if (fenster.exec() != QDialog::Accepted)
        return std::nullopt;
    return fenster.Gewaehlte();
}

std::unique_ptr<Fortschritt> QtBenutzerdialoge::ZeigeFortschritt(const QString& titel)
{
    // The progress window has no parent; the caller owns it through the returned pointer.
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
    // Qt keeps override cursors on a stack, so each call with true needs one matching call with
    // false.
    if (an)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace kovra
