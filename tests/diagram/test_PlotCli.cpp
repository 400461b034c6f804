#include "bus/quorlink/Codes.h"
#include "data/BmdDatei.h"
#include "support/Testfall.h"

#include <QFile>
#include <QImage>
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
    Messdaten d;
    d.Anlegen(lid ? 3 : 2, n);
    for (int32_t i = 1; i <= n; ++i) {
        d.Daten_T(i) = 45000 + 8 / 24.0 + (i - 1) / 1440.0;
        d.Daten_Y(1, i) = 20.5 + (i % 7) * 0.1;
        d.Daten_Y(2, i) = 7.0 + (i % 5) * 0.01;
        if (lid)
            d.Daten_Y(3, i) = i % 2 + 1;
    }
    d.DatenEinheitCode = {quorlink::U_GradC, quorlink::U_pH};
    d.DatenMessart = {QStringLiteral("1: Tank temperature"), QStringLiteral("2: Tank pH")};
    d.DatenEinheit = {QStringLiteral("°C"), QStringLiteral("pH")};
    if (lid) {
        d.ZusLoggerKanaele = 1;
        d.LoggerLIDZahl = 2;
        d.LoggerLIDLaenge = 6;
        d.LIDTexte = {QStringLiteral("Inlet"), QStringLiteral("Outlet")};
    }
    d.LoggerdatenStart = d.Daten_T(1);
    d.LoggerdatenStopp = d.Daten_T(n);
    return d;
}

struct Lauf {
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
        m_b = m_ordner.filePath(QStringLiteral("round.bmd"));
        ASSERT_EQ(bmd::Schreiben(m_a, g, Reihe(120, false), QString()).nummer, 0);
        ASSERT_EQ(bmd::Schreiben(m_b, g, Reihe(30, true), QString()).nummer, 0);
    }

    Lauf Plot(const QStringList& argumente)
    {
        QProcess cli;
        cli.start(QStringLiteral(KOVRA_CLI), QStringList{QStringLiteral("plot")} + argumente);
        cli.waitForFinished(60000);
        Lauf l;
        l.code = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        l.fehler = QString::fromUtf8(cli.readAllStandardError());
        return l;
    }

    QString Datei(const char* name) const { return m_ordner.filePath(QLatin1String(name)); }

    QTemporaryDir m_ordner;
    QString m_a, m_b;
};

// The texts of an SVG's <text> elements; ok false when it is no SVG.
QStringList SvgTexte(const QString& datei, bool& ok)
{
    QFile f(datei);
    ok = f.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&f);
    QStringList texte;
    bool wurzel = false;
    while (ok && !xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!wurzel) {
            wurzel = true;
            ok = xml.name() == QLatin1String("svg");
        } else if (xml.name() == QLatin1String("text")) {
            texte << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
    }
    ok = ok && wurzel && !xml.hasError();
    return texte;
}

QString PdfText(const QString& datei)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {datei, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(PlotCliTest, TwoFilesInOneDiagramAsPngSvgAndPdf)
{
    const QStringList dateien{m_a, m_b};
    // PNG: the pixels asked for, at the resolution asked for.
    ASSERT_EQ(Plot(dateien + QStringList{"--out", Datei("d.png"), "--size", "900x600", "--dpi", "150"}).code, 0);
    const QImage png(Datei("d.png"));
    EXPECT_EQ(png.size(), QSize(900, 600));
    EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 150, 1);

    // SVG: parses as SVG and holds the captions of both files as texts.
    ASSERT_EQ(Plot(dateien + QStringList{"--out", Datei("d.svg")}).code, 0);
    bool svg = false;
    QString texte = SvgTexte(Datei("d.svg"), svg).join(QLatin1Char('\n'));
    ASSERT_TRUE(svg);
    for (const char* t : {"1: Tank temperature (", "tank.bmd)", "round.bmd)", "2: Tank pH ("})
        EXPECT_TRUE(texte.contains(QLatin1String(t))) << t;
    // The L-Id channel, asked for, reads as its places' names.
    ASSERT_EQ(Plot({m_b, "--out", Datei("l.svg"), "--channels", "3"}).code, 0);
    texte = SvgTexte(Datei("l.svg"), svg).join(QLatin1Char('\n'));
    for (const char* t : {"Inlet", "Outlet"})
        EXPECT_TRUE(texte.contains(QLatin1String(t))) << t;

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_EQ(
        Plot(dateien + QStringList{"--out", Datei("d.pdf"), "--from", "2023-03-15 08:10", "--to", "2023-03-15 08:20"})
            .code,
        0);
    const QString pdf = PdfText(Datei("d.pdf"));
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
    for (const auto& f : faelle) {
        const Lauf l = Plot(f.argumente);
        EXPECT_EQ(l.code, f.code) << f.name;
        EXPECT_TRUE(l.fehler.contains(QLatin1String(f.grund))) << f.name << ": " << qPrintable(l.fehler);
    }
}
