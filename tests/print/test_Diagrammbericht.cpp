/*
 * Tests the diagram print report. KurvenquellenSammeln groups chart curves by source window, and
 * ReportDiagramm prints source blocks and then the chart into a PDF. The fixture's Drucken gives
 * the report callbacks for source windows, the title and chart drawing. It records in a Lauf where
 * and how the chart was drawn, and reads the PDF back with pdftotext, so tests that need the tool
 * skip without it. Source windows carry captions unique to their slot, so the page text shows
 * which blocks printed and in what order.
 */
#include "print/Druckbericht.h"

#include "support/Testfall.h"
#include "text/Texte.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <numeric>

using namespace kovra;

namespace {

const QLocale kDeutsch(QLocale::German, QLocale::Germany);
// The chart title the title callback starts with and must return to after printing.
const QString kDiagrammname = QStringLiteral("Boiler run 7");

// Where and how the report asked the chart to draw itself.
struct Lauf {
    // ReportDiagramm's return value.
    bool ergebnis = false;
    QString text; // the page read back
    // How many times the draw callback ran; a report draws the chart once.
    int aufrufe = 0;
    double oben = 0, hoehe = 0; // the chart's area in millimetres
    // The title as the draw callback saw it; the tests expect the report to clear it while
    // drawing.
    QString titelBeimZeichnen;
    // The title after the report, expected to be the original name again.
    QString titelDanach;
};

// Source windows by slot; their type captions are unique, "Type Snn".
Quellfenster Fenster(int modul, int kommentarzeilen = 1)
{
    Quellfenster q;
    // Only windows with datei set print their file path, which the test checks by slot parity.
    q.datei = modul % 2 == 1;
    q.titel = QStringLiteral("C:\\logs\\tank%1.bmd").arg(modul);
    q.typ = QStringLiteral("Type S%1").arg(modul, 2, 10, QLatin1Char('0'));
    q.anzeigebereich = QStringLiteral(" Range of S%1").arg(modul, 2, 10, QLatin1Char('0'));
    QStringList zeilen;
    for (int i = 1; i <= kommentarzeilen; ++i)
        zeilen << QStringLiteral("Note %1 of S%2").arg(i).arg(modul, 2, 10, QLatin1Char('0'));
    q.kommentar = zeilen.join(QStringLiteral("\r\n"));
    return q;
}

class DiagrammberichtTest : public test::Testfall {
protected:
    Lauf Drucken(const std::vector<Diagrammserie>& serien, const Druckoptionen& o, int kommentarzeilen = 1,
                 bool chartGelingt = true)
    {
        Lauf lauf;
        QString titel = kDiagrammname;
        Diagrammdruck druck;
        druck.meldungstitel = QStringLiteral("Print: Diagram 1");
        druck.serien = serien;
        // Returning nullopt for slot 99 lets a test check that a closed window prints no block and
        // is skipped.
        druck.quelle = [kommentarzeilen](int modul) -> std::optional<Quellfenster> {
            if (modul == 99)
                return std::nullopt; // a window that has closed
            return Fenster(modul, kommentarzeilen);
        };
        // Getter and setter share the local `titel`, so the draw callback and titelDanach see what
        // the report set.
        druck.titel = [&titel] { return titel; };
        druck.setzeTitel = [&titel](const QString& t) { titel = t; };
        // Draws a marker text in the area it is given and returns chartGelingt, so a test can make
        // the chart fail.
        druck.zeichnen = [&](QPainter& maler, double links, double oben, double breite, double hoehe) {
            ++lauf.aufrufe;
            lauf.oben = oben;
            lauf.hoehe = hoehe;
            lauf.titelBeimZeichnen = titel;
            // Millimetres to device pixels: at 300 dpi one millimetre is 300 / 25.4, about 11.8
            // pixels.
            const double px = maler.device()->logicalDpiX() / 25.4;
            maler.drawText(QRectF(links * px, oben * px, breite * px, hoehe * px), Qt::AlignCenter,
                           QStringLiteral("CHARTMARK"));
            return chartGelingt;
        };
        Druckquelle rahmen;
        rahmen.titel = kDiagrammname;
        rahmen.instrumentfenster = false;

        const QString pdf = m_ordner.filePath(QStringLiteral("diagram.pdf"));
        {
            QPdfWriter schreiber(pdf);
            schreiber.setResolution(300);
            // A4 portrait with no page margins, so the report's own margins place everything.
            schreiber.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            lauf.ergebnis = ReportDiagramm(schreiber, o, rahmen, druck, kDeutsch);
        }
        lauf.titelDanach = titel;
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        lauf.text = QString::fromUtf8(p.readAllStandardOutput());
        return lauf;
    }

    static bool OhnePdftotext() { return QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

    QTemporaryDir m_ordner;
};

// The type captions of the source blocks, in the order they stand on the page.
QStringList Quellen(const QString& text)
{
    QStringList gefunden;
    static const QRegularExpression typ(QStringLiteral("Type S\\d\\d"));
    for (auto it = typ.globalMatch(text); it.hasNext();)
        gefunden << it.next().captured();
    return gefunden;
}

std::vector<Diagrammserie> Serien(std::initializer_list<std::pair<int, int>> paare)
{
    std::vector<Diagrammserie> s;
    for (const auto& [modul, kanal] : paare)
        s.push_back({modul, kanal});
    return s;
}

} // namespace

// KurvenquellenSammeln lists each slot once, in order of first use, with its channels in first-use
// order and duplicates dropped. It caps the list at 21 slots and 21 channels per slot.
TEST(Kurvenquellen, DistinctSlotsInFirstOccurrenceWithTheirChannels)
{
    std::vector<Diagrammserie> viele, kanalreich;
    for (int i = 1; i <= 25; ++i) {
        viele.push_back({i, 1});
        kanalreich.push_back({4, i});
    }
    std::vector<int> ersteEinundzwanzig(21), einsBisEinundzwanzig(21);
    std::iota(ersteEinundzwanzig.begin(), ersteEinundzwanzig.end(), 1);
    std::iota(einsBisEinundzwanzig.begin(), einsBisEinundzwanzig.end(), 1);

    const struct {
        const char* name;
        std::vector<Diagrammserie> serien;
        std::vector<int> module;
        std::vector<std::vector<int>> kanaele; // per slot in `module`; empty: not checked
    } faelle[] = {
        {"none", {}, {}, {}},
        {"one window, three curves", Serien({{3, 1}, {3, 2}, {3, 4}}), {3}, {{1, 2, 4}}},
        {"order of first occurrence", Serien({{5, 2}, {2, 1}, {5, 1}, {7, 3}, {2, 1}}), {5, 2, 7}, {{2, 1}, {1}, {3}}},
        {"at most 21 windows", viele, ersteEinundzwanzig, {}},
        {"at most 21 channels", kanalreich, {4}, {einsBisEinundzwanzig}},
    };
    for (const auto& f : faelle) {
        // In "order of first occurrence" slot 5 gets channels 2 and 1, slot 2 gets 1 once although
        // (2, 1) occurs twice, and slot 7 gets 3.
        const std::vector<Kurvenquelle> q = KurvenquellenSammeln(f.serien);
        std::vector<int> module;
        for (const Kurvenquelle& k : q)
            module.push_back(k.modul);
        EXPECT_EQ(module, f.module) << f.name;
        for (std::size_t i = 0; i < f.kanaele.size() && i < q.size(); ++i)
            EXPECT_EQ(q[i].kanaele, f.kanaele[i]) << f.name << " slot " << q[i].modul;
    }
}

// With the print date off, source blocks follow the options: info prints the display range,
// bemerkung the comment, and neither prints no blocks. The chart is drawn once below them with its
// title cleared, and it ends at the footer.
TEST_F(DiagrammberichtTest, SourceBlocksAsTheOptionsAskThenTheChartWithoutItsTitle)
{
    if (OhnePdftotext())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    Druckoptionen ohneDatum;
    ohneDatum.druckdatum = false;
    // Without a print date the footer starts 1 mm above the bottom margin.
    const double footer = 297 - ohneDatum.rand.unten - 1;

    // The second case includes slot 99, whose window is gone, so only S04 and S02 print.
    const struct {
        const char* name;
        std::vector<Diagrammserie> serien;
        bool info, bemerkung;
        QStringList quellen;     // type captions in page order
        bool bereich, kommentar; // display range and comment printed
    } faelle[] = {
        {"three curves of one window",
         Serien({{3, 1}, {3, 2}, {3, 3}}),
         true,
         true,
         {QStringLiteral("Type S03")},
         true,
         true},
        {"windows in order of first use",
         Serien({{4, 1}, {2, 1}, {4, 2}, {99, 1}}),
         true,
         false,
         {QStringLiteral("Type S04"), QStringLiteral("Type S02")},
         true,
         false},
        {"comment only", Serien({{6, 1}}), false, true, {QStringLiteral("Type S06")}, false, true},
        {"neither info nor comment", Serien({{3, 1}, {2, 1}}), false, false, {}, false, false},
    };
    for (const auto& f : faelle) {
        Druckoptionen o = ohneDatum;
        o.info = f.info;
        o.bemerkung = f.bemerkung;
        // Without sources the chart starts right below the frame.
        const double headerEnde = Drucken({}, o).oben;
        const Lauf l = Drucken(f.serien, o);
        EXPECT_TRUE(l.ergebnis) << f.name;
        EXPECT_EQ(l.aufrufe, 1) << f.name;
        EXPECT_EQ(Quellen(l.text), f.quellen) << f.name;
        for (const QString& typ : f.quellen) {
            const QString nr = typ.right(2);
            EXPECT_EQ(l.text.contains(QStringLiteral("Range of S") + nr), f.bereich) << f.name;
            EXPECT_EQ(l.text.contains(QStringLiteral("Note 1 of S") + nr), f.kommentar) << f.name;
            EXPECT_EQ(l.text.contains(QStringLiteral("tank%1.bmd").arg(nr.toInt())), nr.toInt() % 2 == 1)
                << f.name << ": the file path only for windows that show a file";
        }
        EXPECT_TRUE(l.text.contains(QStringLiteral("CHARTMARK"))) << f.name;
        EXPECT_TRUE(l.text.contains(kDiagrammname)) << f.name << ": the name stands in the frame's title line";
        // The title is empty while the chart draws and back to the original name afterwards.
        EXPECT_EQ(l.titelBeimZeichnen, QString()) << f.name;
        EXPECT_EQ(l.titelDanach, kDiagrammname) << f.name;
        // With no blocks the chart starts at the same height as the run without series; any block
        // pushes it lower.
        if (f.quellen.isEmpty())
            EXPECT_DOUBLE_EQ(l.oben, headerEnde) << f.name << ": the chart fills the whole room";
        else
            EXPECT_GT(l.oben, headerEnde) << f.name;
        // Whatever the blocks take, the chart's bottom edge lands on the footer line.
        EXPECT_NEAR(l.oben + l.hoehe, footer, 1e-9) << f.name;
    }
    EXPECT_EQ(d.dialoge.fortschrittTitel.value(0), LadeText(29));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
}

TEST_F(DiagrammberichtTest, SourceBlocksStopWhereTheChartWouldGetLessThan100Mm)
{
    if (OhnePdftotext())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    std::vector<Diagrammserie> serien;
    for (int m = 1; m <= 21; ++m)
        serien.push_back({m, 1});
    Druckoptionen o;
    o.druckdatum = false;
    const double footer = 297 - o.rand.unten - 1;
    const Lauf l = Drucken(serien, o, 6);
    ASSERT_TRUE(l.ergebnis);
    const qsizetype bloecke = Quellen(l.text).size();
    EXPECT_GE(bloecke, 2);
    EXPECT_LT(bloecke, 21);
    EXPECT_EQ(Quellen(l.text).value(0), QStringLiteral("Type S01"));
    // l.oben above footer - 100 means the chart ends up shorter than 100 mm.
    EXPECT_GT(l.oben, footer - 100) << "the last block began above the 100 mm line and ended below it";
    EXPECT_NEAR(l.oben + l.hoehe, footer, 1e-9) << "the chart still gets the rest of the page";
}

// A draw callback that returns false makes the report return false. It shows one warning under the
// print title with a fixed text, restores the chart title, and still sets the progress to 100.
TEST_F(DiagrammberichtTest, AChartThatCannotDrawIsReportedAndKeepsItsTitle)
{
    if (OhnePdftotext())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const Lauf l = Drucken(Serien({{1, 1}}), {}, 1, false);
    EXPECT_FALSE(l.ergebnis);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Warnung);
    EXPECT_EQ(d.dialoge.boxen[0].titel, QStringLiteral("Print: Diagram 1"));
    EXPECT_EQ(d.dialoge.boxen[0].text, QStringLiteral("OCX-Error, KovraPlot32"));
    EXPECT_EQ(l.titelDanach, kDiagrammname);
    EXPECT_EQ(d.dialoge.fortschrittWerte.value(d.dialoge.fortschrittWerte.size() - 1), 100);
}
