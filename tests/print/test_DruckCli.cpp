/*
 * Tests the command-line print path from start to end. SetUp writes a two-channel, 120-minute data
 * file into a temporary folder. Aufruf runs the built CLI on that file with an output PDF
 * appended, then reads the PDF back through pdftotext and pdfinfo into an Ergebnis. Each test
 * walks a table of cases, comparing the exit code, the texts that are present and absent, and the
 * page orientation. Tests that read the PDF skip when those tools are not found; the regional-date
 * test reads the CLI's error output instead of a PDF.
 */
#include "data/BmdDatei.h"
#include "settings/Einstellungen.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include "settings/Regionalwerte.h"

#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kovra;

namespace {

// A time of day as the report writes it: in the system's long time format.
QString Zeit(int h, int m)
{
    // Uses the long time format, so the expected strings match what the table report prints. The
    // CLI child inherits this process's environment and therefore the same system locale.
    const QLocale locale = QLocale::system();
    return locale.toString(QTime(h, m), kovra::LangesZeitformat(locale));
}

// 120 records every minute from 15 March 2023, 08:00, two channels.
Messdaten Minutenreihe()
{
    Messdaten d;
    // Channels and records are counted from 1, as the loops below index them.
    d.Anlegen(2, 120);
    d.DatenZyklisch = true;
    d.DatenZykluszeit = 60;
    for (int k = 1; k <= 2; ++k) {
        d.DatenMessart[k - 1] = QStringLiteral("%1: Humidity").arg(k);
        d.DatenEinheitCode[std::size_t(k - 1)] = 14;
        // Channel 1 cycles through 41..50 and channel 2 through 42..51, following i % 10.
        for (int32_t i = 1; i <= 120; ++i)
            d.Daten_Y(k, i) = 40 + k + (i % 10);
    }
    // Times are day numbers with a fraction: 8/24 is 08:00 and each step adds 1/1440 day, one
    // minute. Record 120 lands at 08:00 + 119 min = 09:59, the last time the first case expects.
    for (int32_t i = 1; i <= 120; ++i)
        d.Daten_T(i) = 45000 + 8 / 24.0 + (i - 1) / 1440.0;
    // The logger range spans exactly the first and last records.
    d.LoggerdatenStart = d.Daten_T(1);
    d.LoggerdatenStopp = d.Daten_T(120);
    return d;
}

// Outcome of one CLI run. Only code is set when the run fails or ends abnormally.
struct Ergebnis {
    int code = -1;
    QString text;      // all pages
    bool quer = false; // wider than high, by pdfinfo
    // Page count from pdfinfo; 0 when its output had no Pages line.
    int seiten = 0;
};

class DruckCliTest : public test::Testfall {
protected:
    void SetUp() override
    {
        test::Testfall::SetUp();
        Geraetebeschreibung g;
        // The report prints this ID as the hex text 00312AB5, which the cases look for.
        g.IDNummer = 0x00312AB5;
        g.kanaele.resize(2);
        m_bmd = m_ordner.filePath(QStringLiteral("cellar.bmd"));
        // Every test stops here unless the write reports 0. The remark text is what the cases
        // search the report for.
        ASSERT_EQ(bmd::Schreiben(m_bmd, g, Minutenreihe(), QStringLiteral("Cellar east wall")).nummer, 0);
    }

    Ergebnis Aufruf(QStringList argumente)
    {
        Ergebnis e;
        const QString pdf = m_ordner.filePath(QStringLiteral("out.pdf"));
        // Removes the previous case's PDF, so a run that writes nothing cannot be judged on stale
        // output.
        QFile::remove(pdf);
        argumente.insert(1, m_bmd);
        argumente << QStringLiteral("--pdf") << pdf;
        QProcess cli;
        cli.start(QStringLiteral(KOVRA_CLI), argumente);
        cli.waitForFinished(60000);
        // An abnormal end becomes -1, which matches neither 0 nor 2 in any case table.
        e.code = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        // Failing runs return with empty text, so the caller checks only the code.
        if (e.code != 0)
            return e;
        QProcess text;
        // -layout keeps table columns on their lines; "-" sends the text to stdout.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        text.waitForFinished(30000);
        e.text = QString::fromUtf8(text.readAllStandardOutput());
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(30000);
        const QString infotext = QString::fromUtf8(info.readAllStandardOutput());
        // A line like "Page size: 842 x 595 pts" gives width 842 > height 595, so quer is true.
        const auto groesse = QRegularExpression(QStringLiteral("Page size:\\s*([0-9.]+) x ([0-9.]+)")).match(infotext);
        e.quer = groesse.captured(1).toDouble() > groesse.captured(2).toDouble();
        e.seiten = QRegularExpression(QStringLiteral("Pages:\\s*(\\d+)")).match(infotext).captured(1).toInt();
        return e;
    }

    // True when either tool is missing, since Aufruf needs both.
    static bool OhnePoppler()
    {
        return QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
               || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
    }

    // Holds the data file and out.pdf; it is removed with the fixture.
    QTemporaryDir m_ordner;
    QString m_bmd;
};

} // namespace

TEST_F(DruckCliTest, ReportsIntoAPdfWithTheStoredSettingsForWhatIsNotGiven)
{
    if (OhnePoppler())
        GTEST_SKIP() << "pdftotext/pdfinfo (poppler-utils) are not installed";
    // Stored: no print date; the command line cannot switch it on, only off.
    Einstellungen::Druckeinstellungen e;
    // Written before the loop, so every run in this test sees these stored values.
    e.druckdatum = false;
    e.kopfbild = e.fussbild = false;
    Einstellungen::SchreibeDruckeinstellungen(e);

    // In the range case, 08:30 and 08:40 must appear but 08:29 and 08:41 must not, so both ends
    // are inclusive. Margins 5,5,100,100 do not fit the page and must fail with code 2.
    const struct {
        const char* name;
        QStringList argumente;
        int code;
        QStringList mit, ohne; // texts the report has and has not
        bool quer;
    } faelle[] = {
        {"whole table",
         {QStringLiteral("print-table")},
         0,
         {QStringLiteral("cellar.bmd"), QStringLiteral("Cellar east wall"), QStringLiteral("00312AB5"), Zeit(8, 0),
          Zeit(9, 59), QStringLiteral("1: Humidity")},
         {LadeText(947)},
         false},
        {"a range, landscape, lean frame",
         {QStringLiteral("print-table"), QStringLiteral("--from"), QStringLiteral("2023-03-15 08:30:00"),
          QStringLiteral("--to"), QStringLiteral("2023-03-15 08:40:00"), QStringLiteral("--landscape"),
          QStringLiteral("--no-info"), QStringLiteral("--no-remark"), QStringLiteral("--margins"),
          QStringLiteral("10,10,20,10")},
         0,
         {Zeit(8, 30), Zeit(8, 40)},
         {Zeit(8, 29), Zeit(8, 41), QStringLiteral("Cellar east wall"), QStringLiteral("00312AB5")},
         true},
        {"diagram of one channel",
         {QStringLiteral("print-diagram"), QStringLiteral("--channels"), QStringLiteral("2")},
         0,
         {QStringLiteral("cellar.bmd"), QStringLiteral("Cellar east wall"), QStringLiteral("Display range")},
         {LadeText(947)},
         false},
        {"diagram without info and comment",
         {QStringLiteral("print-diagram"), QStringLiteral("--no-info"), QStringLiteral("--no-remark")},
         0,
         {QStringLiteral("cellar.bmd")},
         {QStringLiteral("Cellar east wall"), QStringLiteral("Display range")},
         false},
        {"margins wider than the page",
         {QStringLiteral("print-table"), QStringLiteral("--margins"), QStringLiteral("5,5,100,100")},
         2,
         {},
         {},
         false},
        {"margins not four numbers",
         {QStringLiteral("print-table"), QStringLiteral("--margins"), QStringLiteral("5,5")},
         2,
         {},
         {},
         false},
        {"range end before its start",
         {QStringLiteral("print-table"), QStringLiteral("--from"), QStringLiteral("2023-03-15 09:00:00"),
          QStringLiteral("--to"), QStringLiteral("2023-03-15 08:00:00")},
         2,
         {},
         {},
         false},
        {"no such channel",
         {QStringLiteral("print-diagram"), QStringLiteral("--channels"), QStringLiteral("3")},
         2,
         {},
         {},
         false},
    };
    for (const auto& f : faelle) {
        const Ergebnis r = Aufruf(f.argumente);
        // ASSERT ends the whole test at the first wrong exit code, naming the case.
        ASSERT_EQ(r.code, f.code) << f.name;
        // Rejected cases are judged by their exit code alone.
        if (f.code != 0)
            continue;
        EXPECT_GE(r.seiten, 1) << f.name;
        for (const QString& t : f.mit)
            EXPECT_TRUE(r.text.contains(t)) << f.name << ": " << qPrintable(t);
        for (const QString& t : f.ohne)
            EXPECT_FALSE(r.text.contains(t)) << f.name << ": " << qPrintable(t);
        EXPECT_EQ(r.quer, f.quer) << f.name;
    }
}

// Needs no pdftotext, since only the error output is read.
TEST_F(DruckCliTest, DatesFollowTheRegionalFormatsAsInTheProgram)
{
    // The diagram's time axis and the range messages write dates with the
    // regional order and separator; the message is the part a test can read.
    const struct {
        const char* lang;
        const char* datum;
    } faelle[] = {{"en_US.UTF-8", "12/31/1979"}, {"de_DE.UTF-8", "31.12.1979"}};
    for (const auto& f : faelle) {
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        // LC_ALL and LC_TIME are removed because, when set, they take precedence over LANG for
        // time formats.
        umgebung.insert(QStringLiteral("LANG"), QLatin1String(f.lang));
        umgebung.remove(QStringLiteral("LC_ALL"));
        umgebung.remove(QStringLiteral("LC_TIME"));
        QProcess cli;
        cli.setProcessEnvironment(umgebung);
        // The 1979 start lies before all the data, so the CLI must refuse it with code 2 and
        // message 717.
        cli.start(QStringLiteral(KOVRA_CLI), {QStringLiteral("print-table"), m_bmd, QStringLiteral("--pdf"),
                                              m_ordner.filePath(QStringLiteral("out.pdf")), QStringLiteral("--from"),
                                              QStringLiteral("1979-12-31")});
        ASSERT_TRUE(cli.waitForFinished(60000));
        EXPECT_EQ(cli.exitCode(), 2) << f.lang;
        const QString fehler = QString::fromUtf8(cli.readAllStandardError());
        // The message has the form "<date>: <text 717>", with the date in the locale's order and
        // separator.
        EXPECT_TRUE(fehler.contains(QLatin1String(f.datum) + QStringLiteral(": ") + LadeText(717)))
            << f.lang << ": " << qPrintable(fehler);
    }
}

TEST_F(DruckCliTest, DiagramReportIsDrawnAsVectorsWithItsTextsSearchable)
{
    // pdfimages is needed as well, to count raster images.
    if (OhnePoppler() || QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    // Without the source blocks every caption on the page is the chart's own.
    const Ergebnis r = Aufruf(
        {QStringLiteral("print-diagram"), QStringLiteral("--no-info"), QStringLiteral("--no-remark")});
    ASSERT_EQ(r.code, 0);
    // Axis labels use the short time format, unlike the long one the table prints.
    const QString achsenzeit = QLocale::system().toString(QTime(8, 30), QLocale::ShortFormat);
    for (const QString& t : {QStringLiteral("1: Humidity"), QStringLiteral("2: Humidity"), achsenzeit})
        EXPECT_TRUE(r.text.contains(t)) << qPrintable(t);

    const QString pdf = m_ordner.filePath(QStringLiteral("out.pdf"));
    QProcess bilder;
    // -list prints two header lines and then one line per embedded image.
    bilder.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    bilder.waitForFinished(30000);
    const QStringList zeilen = QString::fromUtf8(bilder.readAllStandardOutput())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly two lines means the chart went into the PDF as vectors, not as a picture.
    EXPECT_EQ(zeilen.size(), 2) << "header lines only, no image: " << qPrintable(zeilen.join(QLatin1Char('\n')));
    // The file must stay under 200 KiB.
    EXPECT_LT(QFileInfo(pdf).size(), 200 * 1024);
}

// The diagram report takes its paper and its time range from the command
// line: --portrait and --landscape choose the paper, --from/--to narrow the
// time axis (its labels then name times inside the range only).
TEST_F(DruckCliTest, DiagramReportTakesPaperAndTimeRange)
{
    if (OhnePoppler())
        GTEST_SKIP() << "pdftotext/pdfinfo (poppler-utils) are not installed";
    const QLocale system = QLocale::system();
    // Short format, as the diagram axis labels are written.
    const auto zeit = [&](int h, int m) { return system.toString(QTime(h, m), QLocale::ShortFormat); };
    const struct {
        const char* name;
        QStringList argumente;
        int code;
        bool quer;
        QStringList mit, ohne; // texts the report shows and does not show
    } faelle[] = {
        {"portrait", {"--portrait"}, 0, false, {}, {}},
        {"landscape", {"--landscape"}, 0, true, {}, {}},
        {"both", {"--portrait", "--landscape"}, 2, false, {}, {}},
        {"time range",
         {"--landscape", "--from", "2023-03-15 08:40", "--to", "2023-03-15 08:50"},
         0,
         true,
         {zeit(8, 45)},
         {zeit(9, 30), zeit(8, 30)}},
        {"time range backwards", {"--from", "2023-03-15 08:50", "--to", "2023-03-15 08:40"}, 2, false, {}, {}},
    };
    for (const auto& f : faelle) {
        // Tags every failure in this iteration with the case name.
        SCOPED_TRACE(f.name);
        // The subcommand goes first; Aufruf then inserts the data file right after it.
        const Ergebnis r = Aufruf(QStringList{QStringLiteral("print-diagram")} + f.argumente);
        ASSERT_EQ(r.code, f.code);
        if (f.code != 0)
            continue;
        EXPECT_EQ(r.quer, f.quer);
        for (const QString& t : f.mit)
            EXPECT_TRUE(r.text.contains(t)) << qPrintable(t);
        for (const QString& t : f.ohne)
            EXPECT_FALSE(r.text.contains(t)) << qPrintable(t);
    }
}
