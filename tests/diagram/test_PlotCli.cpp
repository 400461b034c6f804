/*
 * Runs the command-line program's plot subcommand as a separate process and checks what it writes.
 * Inputs are three BMD files that SetUp writes into a temporary folder; PNG size and resolution,
 * SVG text elements, PDF text extracted with pdftotext, and CSV or JSON statistics are all read
 * back. Bad options must end with exit code 2 (1 for a missing output folder) and a reason on
 * stderr. Reihe builds the measurement data, Plot runs the process, and SvgTexte, PdfText, Zahlen
 * and Tinte turn its output into values to compare.
 */
#include "bus/quorlink/Codes.h"
#include "data/BmdDatei.h"
#include "support/Testfall.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace kovra;

namespace {

// n records every minute from 15 March 2023, 08:00: °C and pH, and with
// `lid` an L-Id channel that alternates between two places.
Messdaten Reihe(int32_t n, bool lid)
{
    // Allocates the channels (a third one for the L-Id) and n records; records and channels are
    // 1-based.
    Messdaten d;
    d.Anlegen(lid ? 3 : 2, n);
    for (int32_t i = 1; i <= n; ++i) {
        // Times are day numbers: 8/24 adds eight hours and each record lies 1/1440 day, one
        // minute, after the previous one.
        d.Daten_T(i) = 45000 + 8 / 24.0 + (i - 1) / 1440.0;
        // Values repeat with period 7 (20.5 to 21.1) and period 5 for pH (7.00 to 7.04).
        d.Daten_Y(1, i) = 20.5 + (i % 7) * 0.1;
        d.Daten_Y(2, i) = 7.0 + (i % 5) * 0.01;
        if (lid)
            d.Daten_Y(3, i) = i % 2 + 1;
    }
    // Only the two measured channels get a unit code, a caption and a unit.
    d.DatenEinheitCode = {quorlink::U_GradC, quorlink::U_pH};
    d.DatenMessart = {QStringLiteral("1: Tank temperature"), QStringLiteral("2: Tank pH")};
    d.DatenEinheit = {QStringLiteral("°C"), QStringLiteral("pH")};
    if (lid) {
        d.ZusLoggerKanaele = 1;
        d.LoggerLIDZahl = 2;
        d.LoggerLIDLaenge = 6;
        // Two names for LoggerLIDZahl 2; the l.svg check expects them as the L-Id channel's
        // labels.
        d.LIDTexte = {QStringLiteral("Inlet"), QStringLiteral("Outlet")};
    }
    // Start and stop are taken from the first and last record's times.
    d.LoggerdatenStart = d.Daten_T(1);
    d.LoggerdatenStopp = d.Daten_T(n);
    return d;
}

struct Lauf {
    // Stays -1 unless the process ended normally.
    int code = -1;
    QString fehler; // stderr
};

class PlotCliTest : public test::Testfall {
protected:
    void SetUp() override
    {
        test::Testfall::SetUp();
        Geraetebeschreibung g;
        g.kanaele.resize(2);
        m_a = m_ordner.filePath(QStringLiteral("tank.bmd"));
        m_rampe = m_ordner.filePath(QStringLiteral("ramp.bmd"));
        // Channel 1 is replaced by i-1, so each value equals the minutes since 08:00; a range of
        // 08:10 to 08:20 therefore holds the values 10 to 20.
        Messdaten rampe = Reihe(120, false);
        for (int32_t i = 1; i <= 120; ++i)
            rampe.Daten_Y(1, i) = i - 1; // 0 at 08:00 up to 119 at 09:59
        // A non-zero nummer means the write failed, and the ASSERT then stops the test before it
        // runs.
        ASSERT_EQ(bmd::Schreiben(m_rampe, g, rampe, QString()).nummer, 0);
        m_b = m_ordner.filePath(QStringLiteral("round.bmd"));
        ASSERT_EQ(bmd::Schreiben(m_a, g, Reihe(120, false), QString()).nummer, 0);
        // The round file has 30 records and the L-Id channel.
        ASSERT_EQ(bmd::Schreiben(m_b, g, Reihe(30, true), QString()).nummer, 0);
    }

    Lauf Plot(const QStringList& argumente)
    {
        QProcess cli;
        // The subcommand "plot" always comes before the test's own arguments.
        cli.start(QStringLiteral(KOVRA_CLI), QStringList{QStringLiteral("plot")} + argumente);
        cli.waitForFinished(60000);
        Lauf l;
        // A crash counts as -1, so it never matches an expected exit code.
        l.code = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        l.fehler = QString::fromUtf8(cli.readAllStandardError());
        return l;
    }

    QString Datei(const char* name) const { return m_ordner.filePath(QLatin1String(name)); }

    // QTemporaryDir removes the folder and the written files when the fixture is destroyed.
    QTemporaryDir m_ordner;
    QString m_a, m_b, m_rampe;
};

// The texts of an SVG's <text> elements; ok false when it is no SVG.
QStringList SvgTexte(const QString& datei, bool& ok)
{
    QFile f(datei);
    // If the file cannot be opened, ok is false and the loop below never runs.
    ok = f.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&f);
    QStringList texte;
    bool wurzel = false;
    while (ok && !xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!wurzel) {
            // The first start element decides: it must be svg, otherwise ok turns false and
            // reading stops.
            wurzel = true;
            ok = xml.name() == QLatin1String("svg");
        } else if (xml.name() == QLatin1String("text")) {
            // Text split over child elements such as tspan is joined, then trimmed.
            texte << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
    }
    // An empty file or broken XML also gives false; the texts read up to that point are still
    // returned.
    ok = ok && wurzel && !xml.hasError();
    return texte;
}

QString PdfText(const QString& datei)
{
    QProcess p;
    // The argument "-" makes pdftotext write the text to standard output, which is returned; it is
    // empty if the tool fails.
    p.start(QStringLiteral("pdftotext"), {datei, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(PlotCliTest, TwoFilesInOneDiagramAsPngSvgAndPdf)
{
    const QStringList dateien{m_a, m_b};
    // PNG: the size asked for (pixels of a 96-dpi screen), sharper at the
    // resolution asked for.
    ASSERT_EQ(Plot(dateien + QStringList{"--out", Datei("d.png"), "--size", "900x600", "--dpi", "150"}).code, 0);
    const QImage png(Datei("d.png"));
    // 900x600 is given in 96-dpi pixels and scaled to 150 dpi: 900·150/96 = 1406.25 gives 1406,
    // and 600·150/96 = 937.5 gives 938.
    EXPECT_EQ(png.size(), QSize(1406, 938));
    // Dots per metre times 0.0254 gives dots per inch.
    EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 150, 1);

    // SVG: parses as SVG and holds the captions of both files as texts.
    ASSERT_EQ(Plot(dateien + QStringList{"--out", Datei("d.svg")}).code, 0);
    bool svg = false;
    QString texte = SvgTexte(Datei("d.svg"), svg).join(QLatin1Char('\n'));
    ASSERT_TRUE(svg);
    // With two files the caption and the file name may sit in separate text elements, so the parts
    // are searched for in the joined text.
    for (const char* t : {"1: Tank temperature (", "tank.bmd)", "round.bmd)", "2: Tank pH ("})
        EXPECT_TRUE(texte.contains(QLatin1String(t))) << t;
    // The L-Id channel, asked for, reads as its places' names.
    ASSERT_EQ(Plot({m_b, "--out", Datei("l.svg"), "--channels", "3"}).code, 0);
    texte = SvgTexte(Datei("l.svg"), svg).join(QLatin1Char('\n'));
    for (const char* t : {"Inlet", "Outlet"})
        EXPECT_TRUE(texte.contains(QLatin1String(t))) << t;

    // The PNG and SVG checks above have already run when the test is skipped here.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_EQ(
        Plot(dateien + QStringList{"--out", Datei("d.pdf"), "--from", "2023-03-15 08:10", "--to", "2023-03-15 08:20"})
            .code,
        0);
    const QString pdf = PdfText(Datei("d.pdf"));
    // Between 08:10 and 08:20 an axis tick at 08:15 is expected, written in the system locale's
    // short time format.
    const QString achsenzeit = QLocale::system().toString(QTime(8, 15), QLocale::ShortFormat);
    for (const QString& t :
         {QStringLiteral("1: Tank temperature"), QStringLiteral("2: Tank pH"), QStringLiteral("round.bmd"), achsenzeit})
        EXPECT_TRUE(pdf.contains(t)) << qPrintable(t) << "\n" << qPrintable(pdf);
    // Not ticked by default: the L-Id is no measurement.
    EXPECT_FALSE(pdf.contains(QLatin1String("Outlet")));
}

TEST_F(PlotCliTest, BadInputIsRefusedWithItsReason)
{
    const struct {
        const char* name;
        QStringList argumente;
        const char* grund; // part of the message
        // Usage errors end with 2; only the missing output folder, found while writing, ends with
        // 1.
        int code = 2;
    } faelle[] = {
        {"unknown format", {m_a, "--out", Datei("d.gif")}, ".png, .svg or .pdf"},
        {"no output", {m_a}, "--out"},
        {"size not WxH", {m_a, "--out", Datei("d.png"), "--size", "big"}, "WIDTHxHEIGHT"},
        {"size too small", {m_a, "--out", Datei("d.png"), "--size", "4x4"}, "16 to 20000"},
        {"resolution out of range", {m_a, "--out", Datei("d.png"), "--dpi", "5000"}, "48 to 1200"},
        {"no such channel", {m_a, "--out", Datei("d.svg"), "--channels", "3"}, "no channel 3"},
        {"range backwards",
         {m_a, "--out", Datei("d.svg"), "--from", "2023-03-15 09:00", "--to", "2023-03-15 08:00"},
         "before"},
        {"no date", {m_a, "--out", Datei("d.svg"), "--from", "yesterday"}, "no date and time"},
        {"more than ten series", {m_a, m_a, m_a, m_a, m_a, m_a, "--out", Datei("d.svg")}, "at most 10 series"},
        {"unreadable file", {Datei("none.bmd"), "--out", Datei("d.svg")}, "none.bmd"},
        {"folder missing", {m_a, "--out", Datei("no/such/d.pdf")}, "Path not found", 1},
    };
    // Six copies of tank.bmd with two channels each make 12 series, above the limit of 10.
    for (const auto& f : faelle) {
        const Lauf l = Plot(f.argumente);
        EXPECT_EQ(l.code, f.code) << f.name;
        EXPECT_TRUE(l.fehler.contains(QLatin1String(f.grund))) << f.name << ": " << qPrintable(l.fehler);
    }
}

namespace {

// The numbers among the texts.
std::vector<double> Zahlen(const QStringList& texte)
{
    // Keeps only the texts that parse whole as a number, such as axis tick labels, and drops all
    // others.
    std::vector<double> zahlen;
    for (const QString& t : texte) {
        bool ok = false;
        const double z = t.toDouble(&ok);
        if (ok)
            zahlen.push_back(z);
    }
    return zahlen;
}

// Pixels that are not white.
int Tinte(const QImage& bild)
{
    int n = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            n += bild.pixelColor(x, y).lightness() < 200;
    return n;
}

} // namespace

// Every option that shapes a figure, read back from what plot writes.
TEST_F(PlotCliTest, OptionsShapeTheFigure)
{
    const QString svg = Datei("o.svg");
    bool ok = false;
    // Every call overwrites o.svg and returns its texts; ok is set but not checked here.
    const auto texte = [&](const QStringList& argumente) {
        EXPECT_EQ(Plot(argumente + QStringList{"--out", svg}).code, 0) << qPrintable(argumente.join(' '));
        return SvgTexte(svg, ok);
    };
    // Title; a legend with the caption alone (one file) or none.
    QStringList t = texte({m_a, "--title", "Tank, March"});
    EXPECT_TRUE(t.contains(QStringLiteral("Tank, March")));
    EXPECT_TRUE(t.contains(QStringLiteral("1: Tank temperature")));
    // No text may contain the temporary folder's path.
    for (const QString& text : t)
        EXPECT_FALSE(text.contains(m_ordner.path())) << "no folder: " << qPrintable(text);
    t = texte({m_a, "--legend", "none"});
    EXPECT_FALSE(t.contains(QStringLiteral("1: Tank temperature")));
    for (const char* ort : {"top-left", "bottom", "outside", "best"})
        EXPECT_TRUE(texte({m_a, "--legend", ort}).contains(QStringLiteral("2: Tank pH"))) << ort;

    // The value range asked for; without it, --from/--to fit the value
    // axis to the samples shown (a ramp of 0 to 119: 10 to 20 is shown).
    std::vector<double> y = Zahlen(texte({m_rampe, "--channels", "1", "--ymin", "-50", "--ymax", "250"}));
    ASSERT_FALSE(y.empty());
    EXPECT_LE(*std::min_element(y.begin(), y.end()), -40);
    EXPECT_GE(*std::max_element(y.begin(), y.end()), 240);
    // The ramp shows 10 to 20 between 08:10 and 08:20, so every label must lie between 9 and 21.
    y = Zahlen(texte({m_rampe, "--channels", "1", "--from", "2023-03-15 08:10", "--to", "2023-03-15 08:20"}));
    ASSERT_GE(y.size(), 3u);
    EXPECT_GE(*std::min_element(y.begin(), y.end()), 9);
    EXPECT_LE(*std::max_element(y.begin(), y.end()), 21);
    // One range for each value axis.
    y = Zahlen(texte({m_a, "--ymin", "0,6", "--ymax", "40,8"}));
    EXPECT_TRUE(std::find(y.begin(), y.end(), 40.0) != y.end());

    // Line width and symbols put more ink on the page.
    const QString png = Datei("o.png");
    // The baseline is the ramp alone with no legend at 400x300; each option under test is appended
    // to it.
    const auto tinte = [&](const QStringList& mehr) {
        EXPECT_EQ(
            Plot(QStringList{m_rampe, "--channels", "1", "--legend", "none", "--out", png, "--size", "400x300"} + mehr)
                .code,
            0);
        return Tinte(QImage(png));
    };
    const int duenn = tinte({});
    EXPECT_GT(tinte({"--line-width", "4"}), duenn + 400);
    EXPECT_GT(tinte({"--symbols"}), duenn + 400);
    // A larger font takes more room: the same texts, more ink.
    EXPECT_GT(tinte({"--font-size", "16"}), duenn + 400);

    // A physical size: pixels follow the resolution, the layout does not.
    ASSERT_EQ(Plot({m_a, "--out", png, "--size", "8.5cmx6cm", "--dpi", "300"}).code, 0);
    QImage bild(png);
    EXPECT_EQ(bild.size(), QSize(1004, 709));
    EXPECT_NEAR(bild.dotsPerMeterX() * 0.0254, 300, 1);
    // Without --dpi, 96 dpi applies: 3.35·96 = 321.6 gives 322, and 2.36·96 = 226.6 gives 227.
    ASSERT_EQ(Plot({m_a, "--out", png, "--size", "3.35x2.36in"}).code, 0);
    EXPECT_EQ(QImage(png).size(), QSize(322, 227));
}

// --stats writes what the statistics panel shows, over the range shown.
TEST_F(PlotCliTest, StatisticsGoToCsvAndJson)
{
    const QStringList bereich{"--from", "2023-03-15 08:10", "--to", "2023-03-15 08:20"};
    ASSERT_EQ(Plot(QStringList{m_rampe, "--out", Datei("s.svg"), "--stats", Datei("s.csv")} + bereich).code, 0);
    QFile csv(Datei("s.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList zeilen = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The ramp file still has both channels, so there is one line per channel after the header.
    ASSERT_EQ(zeilen.size(), 3); // header, temperature, pH
    EXPECT_EQ(zeilen[0], QStringLiteral("from,to,group,series,caption,unit,source,n,min,max,mean,sd"));
    const QStringList rampe = zeilen[1].split(QLatin1Char(','));
    ASSERT_EQ(rampe.size(), 12);
    EXPECT_EQ(rampe[0], QStringLiteral("2023-03-15T08:10:00"));
    EXPECT_EQ(rampe[4], QStringLiteral("1: Tank temperature"));
    EXPECT_EQ(rampe[5], QStringLiteral("°C"));
    // Samples 10 to 20 give n 11 and mean 15. The deviations -5 to 5 square to 110, and 110/(n-1)
    // = 11, so sd is √11 with n-1 as divisor.
    EXPECT_EQ(rampe[7], QStringLiteral("11")); // 08:10 to 08:20, both included
    EXPECT_EQ(rampe[8].toDouble(), 10);
    EXPECT_EQ(rampe[9].toDouble(), 20);
    EXPECT_DOUBLE_EQ(rampe[10].toDouble(), 15);
    EXPECT_NEAR(rampe[11].toDouble(), std::sqrt(11.0), 1e-9);

    // Without --from/--to all 120 samples count, and the mean of 0 to 119 is 59.5.
    ASSERT_EQ(Plot({m_rampe, "--out", Datei("s.svg"), "--stats", Datei("s.json")}).code, 0);
    QFile json(Datei("s.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject alles = QJsonDocument::fromJson(json.readAll()).object();
    const QJsonArray serien = alles.value(QLatin1String("series")).toArray();
    ASSERT_EQ(serien.size(), 2);
    const QJsonObject erste = serien[0].toObject();
    EXPECT_EQ(erste.value(QLatin1String("n")).toInt(), 120);
    EXPECT_DOUBLE_EQ(erste.value(QLatin1String("mean")).toDouble(), 59.5);
    EXPECT_EQ(erste.value(QLatin1String("unit")).toString(), QStringLiteral("°C"));
}

TEST_F(PlotCliTest, BadFigureOptionsAreRefusedWithTheirReason)
{
    const struct {
        const char* name;
        QStringList argumente;
        const char* grund;
    } faelle[] = {
        {"unknown legend place", {"--legend", "middle"}, "none of"},
        {"range upside down", {"--ymin", "5", "--ymax", "1"}, "below the upper end"},
        {"range not a number", {"--ymin", "low"}, "--ymin needs a number"},
        {"ranges for three axes of two", {"--ymin", "0,1,2"}, "one for each of the 2"},
        {"line width zero", {"--line-width", "0"}, "--line-width needs a number"},
        {"font size huge", {"--font-size", "500"}, "--font-size needs a number"},
        {"size with a strange unit", {"--size", "8ftx6ft"}, "WIDTHxHEIGHT"},
        {"statistics as text", {"--stats", Datei("s.txt")}, ".csv or .json"},
    };
    for (const auto& f : faelle) {
        // Each case starts from a valid file and output, so only the option under test can cause
        // exit code 2.
        const Lauf l = Plot(QStringList{m_a, "--out", Datei("b.svg")} + f.argumente);
        EXPECT_EQ(l.code, 2) << f.name;
        EXPECT_TRUE(l.fehler.contains(QLatin1String(f.grund))) << f.name << ": " << qPrintable(l.fehler);
    }
}
