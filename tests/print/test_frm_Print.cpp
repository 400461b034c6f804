/*
 * Tests the print dialog inside the process. A fixture builds a one-channel, 20-minute data set
 * and finds the dialog's child widgets by object name. The tests choose the last printer entry,
 * which must be the PDF printer, edit fields and click OK. They then compare the recorded message
 * boxes (boxen), the queued file-dialog answers (dateien), the written file and the stored print
 * settings. The diagram tests replace the dialog's diagramm callbacks with counters.
 */
#include "print/frm_Print.h"

#include "common/Datum.h"
#include "settings/Einstellungen.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kovra;

namespace {

class DruckdialogTest : public test::Testfall {
protected:
    static Messdaten Daten()
    {
        Messdaten d;
        d.Anlegen(1, 20);
        d.DatenMessart = {QStringLiteral("1: pH")};
        d.DatenEinheit = {QStringLiteral("pH")};
        for (int32_t i = 1; i <= 20; ++i) {
            d.Daten_T(i) = 45000.5 + (i - 1) / 1440.0; // 15.03.2023 12:00 .. 12:19
            // Values run from 7.01 to 7.20.
            d.Daten_Y(1, i) = 7 + i / 100.0;
        }
        d.LoggerdatenStart = d.Daten_T(1);
        d.LoggerdatenStopp = d.Daten_T(20);
        return d;
    }

    // A missing widget fails the test with its name and returns nullptr.
    template <typename T>
    static T* Element(const QDialog& dialog, const char* name)
    {
        T* element = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(element, nullptr) << name;
        return element;
    }
};

} // namespace

TEST_F(DruckdialogTest, ChecksMarginsAndRangeBeforePrintingIntoAPdf)
{
    QTemporaryDir ordner;
    const Messdaten daten = Daten();
    Druckquelle quelle;
    quelle.titel = QStringLiteral("Address 03");
    frm_Print dialog(1, quelle, &daten);
    dialog.setWindowTitle(LadeText(4) + QStringLiteral(": Address 03"));
    auto* drucker = Element<QComboBox>(dialog, "cmb_Printer");
    // The PDF printer must be the last entry in the list.
    drucker->setCurrentIndex(drucker->count() - 1);
    ASSERT_EQ(drucker->currentText(), frm_Print::PdfDrucker());
    EXPECT_EQ(Element<QLineEdit>(dialog, "txb_left")->text(), QStringLiteral("15")) << "the stored default";
    // The start date field shows the first record's date as dd.MM.yyyy.
    EXPECT_EQ(Element<QLineEdit>(dialog, "txb_ReadStartDate")->text(), QStringLiteral("15.03.2023"));
    auto* ok = Element<QPushButton>(dialog, "btn_Ok");

    // Each entry puts one bad value into one field: a negative top margin, a right margin that is
    // too large, an hour of 99, and a stop date before the data. Each must raise exactly one box
    // ending with the given text, titled like the window, with focus on that field and the dialog
    // still open.
    const struct {
        const char* feld;
        const char* wert;
        int text;
    } fehler[] = {
        {"txb_top", "-3", 711},
        {"txb_right", "200", 712},
        {"txb_ReadStartTime", "99:00", 716},
        {"txb_ReadStopDate", "31.12.1979", 717},
    };
    for (const auto& f : fehler) {
        auto* feld = Element<QLineEdit>(dialog, f.feld);
        const QString vorher = feld->text();
        feld->setText(QLatin1String(f.wert));
        // Cleared before the click, so the size check counts only this click's boxes.
        d.dialoge.boxen.clear();
        ok->click();
        ASSERT_EQ(d.dialoge.boxen.size(), 1) << f.feld;
        EXPECT_TRUE(d.dialoge.boxen[0].text.endsWith(LadeText(f.text))) << f.feld;
        EXPECT_EQ(d.dialoge.boxen[0].titel, dialog.windowTitle());
        EXPECT_EQ(dialog.focusWidget(), feld) << f.feld;
        EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
        // Restored, so the next entry tests a single error.
        feld->setText(vorher);
    }
    // The dialog asks for the PDF path only after all input passes.
    EXPECT_TRUE(d.dialoge.dateidialoge.isEmpty()) << "no file asked for before the input is right";

    // Records start at 12:00, one per minute, so 12:05:00 is record 6; the stop remains the last
    // record, 20.
    Element<QLineEdit>(dialog, "txb_ReadStartTime")->setText(QStringLiteral("12:05:00"));
    Element<QLineEdit>(dialog, "txb_left")->setText(QStringLiteral("20"));
    Element<QCheckBox>(dialog, "chk_Printdate")->setChecked(false);
    const QString pdf = ordner.filePath(QStringLiteral("table.pdf"));
    // Queued as the answer to the file dialog the OK click opens.
    d.dialoge.dateien.push_back(pdf);
    d.dialoge.boxen.clear();
    ok->click();
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.TabellenStartIndex(), 6);
    EXPECT_EQ(dialog.TabellenStopIndex(), 20);
    QFile datei(pdf);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    // A written PDF begins with the bytes "%PDF-".
    EXPECT_TRUE(datei.read(5) == "%PDF-");

    // OK stores the dialog's fields: the left margin 20 and the unchecked print date.
    const Einstellungen::Druckeinstellungen e = Einstellungen::LeseDruckeinstellungen();
    EXPECT_EQ(e.randLinks, QStringLiteral("20"));
    EXPECT_FALSE(e.druckdatum);
}

TEST_F(DruckdialogTest, DiagramsHaveNoRangeAndNoPathOption)
{
    Druckquelle quelle;
    // A diagram dialog gets no data at all.
    frm_Print dialog(2, quelle, nullptr);
    EXPECT_TRUE(Element<QGroupBox>(dialog, "frm_TabellenBereich")->isHidden());
    EXPECT_TRUE(Element<QCheckBox>(dialog, "chk_Path")->isHidden());
}

TEST_F(DruckdialogTest, DiagramReportRunsFromOkAndTheWindowLaysItselfOutAgain)
{
    QTemporaryDir ordner;
    const struct {
        const char* name;
        bool chartGelingt;
        QStringList boxen; // texts of the boxes shown
    } faelle[] = {
        {"printed", true, {}},
        {"chart fails", false, {QStringLiteral("OCX-Error, KovraPlot32"), LadeText(725)}},
    };
    for (const auto& f : faelle) {
        Druckquelle quelle;
        quelle.titel = QStringLiteral("Pump test");
        quelle.instrumentfenster = false;
        frm_Print dialog(2, quelle, nullptr);
        dialog.setWindowTitle(LadeText(4) + QStringLiteral(": Diagram 1"));
        auto* drucker = Element<QComboBox>(dialog, "cmb_Printer");
        drucker->setCurrentIndex(drucker->count() - 1);
        int ausgelegt = 0, gezeichnet = 0;
        // The stub callbacks count calls, and zeichnen reports success or failure per case.
        dialog.diagramm.serien = {{1, 1}};
        dialog.diagramm.quelle = [](int) { return std::optional<Quellfenster>(Quellfenster{}); };
        dialog.diagramm.zeichnen = [&](QPainter&, double, double, double, double) {
            ++gezeichnet;
            return f.chartGelingt;
        };
        // The window must be laid out again exactly once, even after the chart fails.
        dialog.diagramm.auslegen = [&ausgelegt] { ++ausgelegt; };
        const QString pdf = ordner.filePath(QLatin1String(f.name) + QStringLiteral(".pdf"));
        d.dialoge.dateien.push_back(pdf);
        d.dialoge.boxen.clear();
        Element<QPushButton>(dialog, "btn_Ok")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << f.name;
        EXPECT_EQ(gezeichnet, 1) << f.name;
        EXPECT_EQ(ausgelegt, 1) << f.name;
        QStringList texte;
        for (const auto& box : d.dialoge.boxen) {
            texte << box.text;
            EXPECT_EQ(box.titel, dialog.windowTitle()) << f.name;
        }
        EXPECT_EQ(texte, f.boxen) << f.name;
        // The file exists only when the chart was drawn.
        EXPECT_EQ(QFile::exists(pdf), f.chartGelingt) << f.name << ": a failed report writes no file";
    }
}

// A PDF that cannot be written names the file and the system's reason, not
// the printer.
TEST_F(DruckdialogTest, APdfThatCannotBeWrittenNamesTheFileAndTheReason)
{
    QTemporaryDir ordner;
    // A plain file used as a folder, so writing below it fails with the system's "Not a
    // directory".
    const QString keinOrdner = ordner.filePath(QStringLiteral("plain file"));
    {
        QFile f(keinOrdner);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const Messdaten daten = Daten();
    Druckquelle quelle;
    quelle.titel = QStringLiteral("Address 03");
    frm_Print dialog(1, quelle, &daten);
    auto* drucker = Element<QComboBox>(dialog, "cmb_Printer");
    drucker->setCurrentIndex(drucker->count() - 1);
    const QString pdf = keinOrdner + QStringLiteral("/table.pdf");
    d.dialoge.dateien.push_back(pdf);
    Element<QPushButton>(dialog, "btn_Ok")->click();
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    const QString text = d.dialoge.boxen[0].text;
    // The message shows the path with the platform's separators.
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(pdf))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Not a directory"))) << text.toStdString();
    EXPECT_FALSE(text.contains(LadeText(1029))) << text.toStdString();
}
