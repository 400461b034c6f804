/*
 * A modal print dialog that picks the printer, margins, options, orientation, header and footer
 * pictures and, for report 1, a range of records. The constructor builds the widgets and fills
 * them from the stored print settings. OkGeklickt checks the margins against the page, checks the
 * range, routes a PDF through a temporary folder, prints the table or the diagram, stores the
 * settings and accepts. TabellenStartIndex and TabellenStopIndex get new values only when a range
 * check in OkGeklickt passes.
 */
#include "print/frm_Print.h"

#include "common/Benutzerdialoge.h"
#include "common/Formularhilfen.h"
#include "common/Zieldatei.h"
#include "data/BmdDatei.h"
#include "settings/Einstellungen.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace kovra {
namespace {

// Makes a titled group box; the parent widget owns it, as with the two helpers below.
QGroupBox* Rahmen(QWidget* eltern, const char* name, int text)
{
    auto* rahmen = new QGroupBox(LadeText(text), eltern);
    rahmen->setObjectName(QLatin1String(name));
    return rahmen;
}

QLineEdit* Feld(QWidget* eltern, const char* name)
{
    auto* feld = new QLineEdit(eltern);
    feld->setObjectName(QLatin1String(name));
    return feld;
}

QCheckBox* Haken(QWidget* eltern, const char* name, int text)
{
    auto* haken = new QCheckBox(LadeText(text), eltern);
    haken->setObjectName(QLatin1String(name));
    return haken;
}

} // namespace

// The fixed entry added after the system printers. OkGeklickt treats it as PDF only when it is
// also the last entry, so a system printer with the same name still prints to that printer.
QString frm_Print::PdfDrucker()
{
    return QStringLiteral("PDF");
}

frm_Print::frm_Print(int16_t report, const Druckquelle& quelle, const Messdaten* daten, QWidget* parent)
    : QDialog(parent, kDialogOhneSchliessfeld), m_report(report), m_quelle(quelle), m_daten(daten)
{
    Sanduhrzeit sanduhr;
    setObjectName(QStringLiteral("frm_Print"));
    setModal(true);
    setWindowTitle(LadeText(4));

    // Printer: the installed ones in the system's order, and a PDF file.
    auto* druckerText = new QLabel(LadeText(945), this);
    druckerText->setObjectName(QStringLiteral("lbl_Printer_txt"));
    m_drucker = new QComboBox(this);
    m_drucker->setObjectName(QStringLiteral("cmb_Printer"));
    m_drucker->addItems(QPrinterInfo::availablePrinterNames());
    m_drucker->addItem(PdfDrucker());
    const QString vorgabe = QPrinterInfo::defaultPrinterName();
    // With no default printer the last entry (PDF) is chosen. A default that is not listed gives
    // findText -1, which max turns into 0, the first printer. Example: printers A, B plus PDF with
    // default "B" gives index 1; an empty default gives index 2.
    m_drucker->setCurrentIndex(vorgabe.isEmpty() ? m_drucker->count() - 1 : std::max(0, m_drucker->findText(vorgabe)));

    auto* raender = Rahmen(this, "frm_Raender", 940);
    auto* randLayout = new QGridLayout(raender);
    const char* randNamen[] = {"txb_top", "txb_bottom", "txb_left", "txb_right"};
    const char* randLabels[] = {"lbl_top", "lbl_bottom", "lbl_left", "lbl_right"};
    // The order top, bottom, left, right is shared with the stored settings, the Seitenrand
    // defaults, Optionen and PruefeRaender; the label texts are 941 to 944.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(LadeText(941 + i), raender);
        label->setObjectName(QLatin1String(randLabels[i]));
        m_rand[i] = Feld(raender, randNamen[i]);
        label->setBuddy(m_rand[i]);
        randLayout->addWidget(label, i, 0);
        randLayout->addWidget(m_rand[i], i, 1);
        randLayout->addWidget(new QLabel(QStringLiteral("mm"), raender), i, 2);
    }
    auto* standard = new QPushButton(LadeText(211), raender);
    standard->setObjectName(QStringLiteral("btn_Standard"));
    randLayout->addWidget(standard, 4, 0, 1, 3);

    auto* optionen = Rahmen(this, "frm_Optionen", 946);
    m_druckdatum = Haken(optionen, "chk_Printdate", 947);
    m_bemerkung = Haken(optionen, "chk_Remark", 932);
    m_info = Haken(optionen, "chk_Info", 315);
    m_pfad = Haken(optionen, "chk_Path", 955);
    auto* optionenLayout = new QVBoxLayout(optionen);
    for (QCheckBox* c : {m_druckdatum, m_bemerkung, m_info, m_pfad})
        optionenLayout->addWidget(c);

    auto* ausrichtung = Rahmen(this, "frm_Orientation", 952);
    auto* ausrichtungLayout = new QVBoxLayout(ausrichtung);
    // Only indices 1 and 2 are filled, so m_ausrichtung[0] stays null. Index 1 stands for portrait
    // in the loading, the storing and the printing code.
    for (int i = 1; i <= 2; ++i) {
        m_ausrichtung[i] = new QRadioButton(LadeText(952 + i), ausrichtung);
        m_ausrichtung[i]->setObjectName(QStringLiteral("opt_Orientation%1").arg(i));
        ausrichtungLayout->addWidget(m_ausrichtung[i]);
    }

    m_bereich = Rahmen(this, "frm_TabellenBereich", 931);
    auto* bereichLayout = new QGridLayout(m_bereich);
    const char* bereichNamen[] = {"txb_ReadStartDate", "txb_ReadStartTime", "txb_ReadStopDate", "txb_ReadStopTime"};
    // The field order is start date, start time, stop date, stop time, as AlleDaten and
    // PruefeBereich expect.
    for (int i = 0; i < 4; ++i)
        m_bereichsfelder[i] = Feld(m_bereich, bereichNamen[i]);
    auto* erster = new QLabel(LadeText(904), m_bereich);
    erster->setObjectName(QStringLiteral("lbl_ReadStartTime_txt"));
    auto* letzter = new QLabel(LadeText(905), m_bereich);
    letzter->setObjectName(QStringLiteral("lbl_ReadStopTime_txt"));
    auto* alle = new QPushButton(LadeText(212), m_bereich);
    alle->setObjectName(QStringLiteral("btn_All"));
    bereichLayout->addWidget(erster, 0, 0);
    bereichLayout->addWidget(m_bereichsfelder[0], 0, 1);
    bereichLayout->addWidget(m_bereichsfelder[1], 0, 2);
    bereichLayout->addWidget(letzter, 1, 0);
    bereichLayout->addWidget(m_bereichsfelder[2], 1, 1);
    bereichLayout->addWidget(m_bereichsfelder[3], 1, 2);
    bereichLayout->addWidget(alle, 2, 0, 1, 3);

    auto* bilder = Rahmen(this, "frm_Bilder", 609);
    auto* bilderLayout = new QGridLayout(bilder);
    m_kopfbild = Haken(bilder, "chk_Kopfbild", 610);
    m_kopfbildDatei = Feld(bilder, "txb_Kopfbild");
    auto* kopfbildWahl = new QPushButton(LadeText(612), bilder);
    kopfbildWahl->setObjectName(QStringLiteral("btn_Kopfbild"));
    m_fussbild = Haken(bilder, "chk_Fussbild", 611);
    m_fussbildDatei = Feld(bilder, "txb_Fussbild");
    auto* fussbildWahl = new QPushButton(LadeText(612), bilder);
    fussbildWahl->setObjectName(QStringLiteral("btn_Fussbild"));
    bilderLayout->addWidget(m_kopfbild, 0, 0);
    bilderLayout->addWidget(m_kopfbildDatei, 0, 1);
    bilderLayout->addWidget(kopfbildWahl, 0, 2);
    bilderLayout->addWidget(m_fussbild, 1, 0);
    bilderLayout->addWidget(m_fussbildDatei, 1, 1);
    bilderLayout->addWidget(fussbildWahl, 1, 2);

    m_ok = new QPushButton(LadeText(200), this);
    m_ok->setObjectName(QStringLiteral("btn_Ok"));
    m_ok->setDefault(true);
    auto* abbrechen = new QPushButton(LadeText(201), this);
    abbrechen->setObjectName(QStringLiteral("btn_Cancel"));

    auto* layout = new QGridLayout(this);
    auto* druckerZeile = new QHBoxLayout;
    druckerZeile->addWidget(druckerText);
    druckerZeile->addWidget(m_drucker, 1);
    layout->addLayout(druckerZeile, 0, 0, 1, 3);
    layout->addWidget(raender, 1, 0);
    layout->addWidget(optionen, 1, 1);
    layout->addWidget(ausrichtung, 1, 2);
    layout->addWidget(m_bereich, 2, 0, 1, 3);
    layout->addWidget(bilder, 3, 0, 1, 3);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(m_ok);
    knoepfe->addWidget(abbrechen);
    layout->addLayout(knoepfe, 4, 0, 1, 3);

    // Info is checked on every opening, since the stored settings do not hold it.
    m_info->setChecked(true);
    // The range and the path option exist only for report 1 with data. Report 1 without data hides
    // them, and OK then returns without printing.
    if (m_report == 1 && m_daten) {
        AlleDaten();
    } else {
        m_bereich->hide();
        m_pfad->hide();
    }
    // Margins come back as stored text and are not checked until OK.
    const Einstellungen::Druckeinstellungen e = Einstellungen::LeseDruckeinstellungen();
    const QString werte[4] = {e.randOben, e.randUnten, e.randLinks, e.randRechts};
    for (int i = 0; i < 4; ++i)
        m_rand[i]->setText(werte[i]);
    m_druckdatum->setChecked(e.druckdatum);
    m_bemerkung->setChecked(e.bemerkung);
    m_pfad->setChecked(e.pfad);
    // The stored portrait flag selects button 1; otherwise button 2.
    m_ausrichtung[e.hochformat ? 1 : 2]->setChecked(true);
    m_kopfbild->setChecked(e.kopfbild);
    m_kopfbildDatei->setText(e.kopfbildDatei);
    m_fussbild->setChecked(e.fussbild);
    m_fussbildDatei->setText(e.fussbildDatei);

    // Standard replaces the margin texts with the Seitenrand defaults, written as plain numbers.
    connect(standard, &QPushButton::clicked, this, [this] {
        const Seitenrand r;
        const double vorgaben[4] = {r.oben, r.unten, r.links, r.rechts};
        for (int i = 0; i < 4; ++i)
            m_rand[i]->setText(QString::number(vorgaben[i]));
    });
    connect(alle, &QPushButton::clicked, this, &frm_Print::AlleDaten);
    connect(kopfbildWahl, &QPushButton::clicked, this, [this] { BildWaehlen(true); });
    connect(fussbildWahl, &QPushButton::clicked, this, [this] { BildWaehlen(false); });
    connect(m_ok, &QPushButton::clicked, this, &frm_Print::OkGeklickt);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    SchliessenWieAbbrechen(*this, *abbrechen);
    Zentrieren(*this);
}

void frm_Print::AlleDaten()
{
    // Without data nothing happens; otherwise the four fields get the whole range of the data from
    // GanzerBereich.
    if (!m_daten)
        return;
    const Bereichstexte b = GanzerBereich(*m_daten);
    m_bereichsfelder[0]->setText(b.startDatum);
    m_bereichsfelder[1]->setText(b.startZeit);
    m_bereichsfelder[2]->setText(b.stoppDatum);
    m_bereichsfelder[3]->setText(b.stoppZeit);
}

void frm_Print::BildWaehlen(bool kopf)
{
    // The file dialog starts at the field's current text. Cancel leaves the field and the settings
    // as they are; a chosen file stores all settings at once.
    QLineEdit* feld = kopf ? m_kopfbildDatei : m_fussbildDatei;
    Dateidialog dialog;
    dialog.titel = LadeText(kopf ? 610 : 611);
    dialog.filter = LadeText(406);
    dialog.dateiname = feld->text();
    const std::optional<QString> pfad = Dialoge().DateiOeffnen(dialog);
    if (!pfad)
        return;
    feld->setText(*pfad);
    EinstellungenSchreiben();
}

Druckoptionen frm_Print::Optionen() const
{
    Druckoptionen o;
    // Each margin text goes through RandFuerLayout in the order top, bottom, left, right.
    o.rand = {RandFuerLayout(m_rand[0]->text()), RandFuerLayout(m_rand[1]->text()), RandFuerLayout(m_rand[2]->text()),
              RandFuerLayout(m_rand[3]->text())};
    o.druckdatum = m_druckdatum->isChecked();
    o.bemerkung = m_bemerkung->isChecked();
    o.info = m_info->isChecked();
    // The path option counts only for report 1, even when the stored setting is checked.
    o.pfad = m_report == 1 && m_pfad->isChecked();
    o.kopfbild = m_kopfbild->isChecked();
    o.kopfbildDatei = m_kopfbildDatei->text();
    o.fussbild = m_fussbild->isChecked();
    o.fussbildDatei = m_fussbildDatei->text();
    return o;
}

// Writes the raw texts and states, so a margin text OK would refuse can still be stored when a
// picture is chosen. The path flag is stored even while its box is hidden, so it survives a
// diagram print.
void frm_Print::EinstellungenSchreiben() const
{
    Einstellungen::Druckeinstellungen e;
    e.randOben = m_rand[0]->text();
    e.randUnten = m_rand[1]->text();
    e.randLinks = m_rand[2]->text();
    e.randRechts = m_rand[3]->text();
    e.druckdatum = m_druckdatum->isChecked();
    e.bemerkung = m_bemerkung->isChecked();
    e.pfad = m_pfad->isChecked();
    e.hochformat = m_ausrichtung[1]->isChecked();
    e.kopfbild = m_kopfbild->isChecked();
    e.kopfbildDatei = m_kopfbildDatei->text();
    e.fussbild = m_fussbild->isChecked();
    e.fussbildDatei = m_fussbildDatei->text();
    Einstellungen::SchreibeDruckeinstellungen(e);
}

void frm_Print::OkGeklickt()
{
    // PDF needs both the name and the last position; a system printer of that name elsewhere in
    // the list is printed to.
    const bool pdf = m_drucker->currentText() == PdfDrucker() && m_drucker->currentIndex() == m_drucker->count() - 1;
    QPrinter drucker(QPrinter::HighResolution);
    if (!pdf)
        drucker.setPrinterName(m_drucker->currentText());
    else
        drucker.setOutputFormat(QPrinter::PdfFormat);
    drucker.setFullPage(true);
    // Orientation is set before the page size is read below, so the margins are checked against
    // the rotated page.
    drucker.setPageOrientation(m_ausrichtung[1]->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);

    const QString texte[4] = {m_rand[0]->text(), m_rand[1]->text(), m_rand[2]->text(), m_rand[3]->text()};
    // A nonzero text id means a margin is wrong; its field gets the focus and the dialog stays
    // open.
    const Randpruefung rand = PruefeRaender(texte, drucker.pageLayout().fullRect(QPageLayout::Millimeter).size());
    if (rand.text != 0) {
        m_rand[int(rand.feld)]->setFocus();
        Dialoge().Meldung(Meldungsart::Information, windowTitle(), LadeText(rand.text));
        return;
    }
    // Report 1 without data returns with the dialog still open. A failed range check names a field
    // unless it is Keins, and its message kind comes with the result.
    if (m_report == 1) {
        if (!m_daten)
            return;
        const Bereichspruefung b = PruefeBereich(m_bereichsfelder[0]->text(), m_bereichsfelder[1]->text(),
                                                 m_bereichsfelder[2]->text(), m_bereichsfelder[3]->text(), *m_daten);
        if (!b.text.isEmpty()) {
            if (b.feld != Bereichsfeld::Keins)
                m_bereichsfelder[int(b.feld)]->setFocus();
            Dialoge().Meldung(b.art, windowTitle(), b.text);
            return;
        }
        m_start = b.startIndex;
        m_stop = b.stopIndex;
    }
    // A PDF is printed into a folder of its own first and then written as the
    // chosen file: a failure leaves an existing file whole.
    std::optional<QString> ziel;
    // The temporary folder and the file printed into it are removed when this method returns; it
    // is checked only for PDF.
    QTemporaryDir zwischen;
    if (pdf) {
        Dateidialog dialog;
        dialog.titel = windowTitle();
        dialog.filter = QStringLiteral("PDF (*.pdf)|*.pdf");
        // Cancelling the save dialog returns with the print dialog still open.
        ziel = Dialoge().DateiSpeichern(dialog);
        if (!ziel)
            return;
        if (!zwischen.isValid()) {
            Schreibfehlermeldung(zwischen.path(), zwischen.errorString());
            return;
        }
        drucker.setOutputFileName(zwischen.filePath(QStringLiteral("druck.pdf")));
    }

    // The dialog is hidden and events are processed so it leaves the screen before printing, which
    // may take long.
    hide();
    QApplication::processEvents();
    const Druckoptionen o = Optionen();
    bool gedruckt = false;
    if (m_report == 1) {
        gedruckt = ReportTabelle(drucker, o, m_quelle, *m_daten, m_start, m_stop);
        if (!gedruckt)
            Dialoge().Meldung(Meldungsart::Warnung, windowTitle(), LadeText(726));
    } else {
        // A copy is printed so the message title does not change the public member; auslegen runs
        // after printing, whether or not it succeeded.
        Diagrammdruck d = diagramm;
        d.meldungstitel = windowTitle();
        gedruckt = ReportDiagramm(drucker, o, m_quelle, d);
        if (!gedruckt)
            Dialoge().Meldung(Meldungsart::Warnung, windowTitle(), LadeText(725));
        if (d.auslegen)
            d.auslegen();
    }
    // The PDF is copied only after a successful print. Settings are stored and the dialog accepted
    // even when printing failed.
    if (gedruckt && ziel)
        PdfAblegen(drucker.outputFileName(), *ziel);
    EinstellungenSchreiben();
    accept();
}

void frm_Print::PdfAblegen(const QString& gedruckt, const QString& ziel)
{
    // Reads the whole printed file into memory, then hands it to Zieldatei::Alles; each failure is
    // reported with the path it concerns.
    QFile quelle(gedruckt);
    if (!quelle.open(QIODevice::ReadOnly)) {
        Schreibfehlermeldung(gedruckt, quelle.errorString());
        return;
    }
    const QByteArray bytes = quelle.readAll();
    // readAll gives no status of its own, so a read error is caught here.
    if (quelle.error() != QFileDevice::NoError) {
        Schreibfehlermeldung(gedruckt, quelle.errorString());
        return;
    }
    if (const QString grund = Zieldatei::Alles(ziel, bytes); !grund.isEmpty())
        Schreibfehlermeldung(ziel, grund);
}

void frm_Print::Schreibfehlermeldung(const QString& datei, const QString& grund)
{
    // The message is the program's error prefix, the access error number, then the text from
    // Schreibfehler.
    Dialoge().Meldung(Meldungsart::Warnung, windowTitle(),
                      Zustand().FehlerPraefix + QString::number(bmd::kFehlerZugriff) + QStringLiteral(": ")
                          + Schreibfehler(datei, grund));
}

} // namespace kovra
