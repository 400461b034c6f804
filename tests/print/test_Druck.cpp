/*
 * Tests the table print report and the checks of its inputs: text wrapping, the margin boxes, and
 * the four date and time boxes that choose a record range. The fixture prints ReportTabelle to an
 * A4 PDF at 600 dpi and reads it back page by page with pdftotext. Without the tool no pages come
 * back, and the printing tests skip. Minutenreihe builds the test data as a one-minute series with
 * 1-based record and channel indices.
 */
#include "print/Druckbericht.h"
#include "state/Programmzustand.h"

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "settings/Regionalwerte.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

using namespace kovra;

namespace {

const QLocale kDeutsch(QLocale::German, QLocale::Germany);

// "Page  3" as the text comes back (the reader joins the blanks).
QRegularExpression Seitenzahltext(int seite)
{
    // Without the multiline option $ anchors at the end of the page text, and \s* takes trailing
    // blank lines, so the page number must be the page's last text.
    return QRegularExpression(QStringLiteral("%1\\s+%2\\s*$").arg(LadeText(948)).arg(seite));
}

// One "character" per unit: wrapping by counting.
double Zeichen(const QString& t)
{
    // Width counts characters, so the wrap tests give their widths in characters.
    return double(t.size());
}

// Records every minute from 15 March 2023, 08:00 (day 45000).
Messdaten Minutenreihe(int32_t N, int16_t K)
{
    Messdaten d;
    d.Anlegen(K, N);
    for (int k = 1; k <= K; ++k) {
        d.DatenMessart[k - 1] = QStringLiteral("%1: Temperature").arg(k);
        d.DatenEinheit[k - 1] = QStringLiteral("°C");
        d.DezimalFormat[k - 1] = QStringLiteral("0.00");
        for (int32_t i = 1; i <= N; ++i)
            d.Daten_Y(k, i) = 20 + k + i / 100.0;
    }
    for (int32_t i = 1; i <= N; ++i)
        d.Daten_T(i) = 45000 + 8 / 24.0 + (i - 1) / 1440.0;
    d.LoggerdatenStart = d.Daten_T(1);
    d.LoggerdatenStopp = d.Daten_T(N);
    return d;
}

class DruckTest : public test::Testfall {
protected:
    // The report as a PDF on A4, read back as text page by page.
    QStringList Drucken(const Messdaten& daten, int32_t start, int32_t stop, const Druckoptionen& o = {},
                        const Druckquelle& q = Quelle())
    {
        // An empty list is the tests' signal to skip.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            return {};
        const QString pdf = m_ordner.filePath(QStringLiteral("report.pdf"));
        {
            QPdfWriter schreiber(pdf);
            schreiber.setResolution(600);
            schreiber.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            EXPECT_TRUE(ReportTabelle(schreiber, o, q, daten, start, stop, kDeutsch));
        }
        QStringList seiten;
        // Each call extracts one page; the loop ends at the first page pdftotext fails on.
        for (int s = 1;; ++s) {
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(s),
                                                  QStringLiteral("-l"), QString::number(s), pdf, QStringLiteral("-")});
            p.waitForFinished(30000);
            if (p.exitCode() != 0)
                break;
            seiten << QString::fromUtf8(p.readAllStandardOutput());
        }
        return seiten;
    }

    // Source with path, comment, id, type and version; the table test expects id 0x00312AB5 as
    // "00312AB5" and type with version 12 as "QDX 3420 V 1.2".
    static Druckquelle Quelle()
    {
        Druckquelle q;
        q.titel = QStringLiteral("C:\\data\\2023\\run\\tank.bmd");
        // A blank middle line and trailing blanks; both text lines must still reach page 1.
        q.kommentar = QStringLiteral("Tank 4, north side\r\n\r\nchecked by the night shift   ");
        q.id = 0x00312AB5;
        q.loggerTyp = QStringLiteral("QDX 3420");
        q.progVersion = 12;
        q.anzeigebereich = QStringLiteral(" Display range 1: Temperature, -5.0 ... 50.0 °C");
        return q;
    }

    QTemporaryDir m_ordner;
};

} // namespace

// Umbrechen cuts after the last blank, hyphen or punctuation that still fits. A word wider than
// the line is cut hard, and CR LF or a lone CR starts a new line, keeping an empty line. Empty
// text gives no lines.
TEST(Umbrechen, CutsAfterTheLastSeparatorThatFits)
{
    const struct {
        const char* text;
        double breite;
        QStringList erwartet;
    } faelle[] = {
        {"short", 10, {"short"}},
        {"", 10, {}},
        {"one two three four", 10, {"one two ", "three four"}},
        {"one two three four", 9, {"one two ", "three ", "four"}},
        {"alpha-beta-gamma", 8, {"alpha-", "beta-", "gamma"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"a,b;c.d", 4, {"a,b;", "c.d"}},
        {"line one\r\nline two\r\rafter empty", 20, {"line one", "line two", "", "after empty"}},
    };
    for (const auto& fall : faelle)
        EXPECT_EQ(Umbrechen(QString::fromLatin1(fall.text), fall.breite, Zeichen), fall.erwartet) << fall.text;

    QStringList viele;
    for (int i = 0; i < 70; ++i)
        viele << QStringLiteral("x");
    // 70 lines and 600 characters (60 lines at width 10) are both capped at 50 lines.
    EXPECT_EQ(Umbrechen(viele.join(QStringLiteral("\r\n")), 10, Zeichen).size(), 50);
    EXPECT_EQ(Umbrechen(QString(600, QLatin1Char('y')), 10, Zeichen).size(), 50);
}

// Margins are checked top, bottom, left, right against a 210 by 297 mm page, and the first bad one
// is named. Negative or unreadable values get text 711; pairs that leave too little room get 712.
// Left 100 plus right 100 fails, 100 plus 99 passes, and top 150 with bottom 140 names the top.
// Each value is read in the given locale.
TEST(Seitenraender, CheckedInOrderAgainstThePage)
{
    const QSizeF a4(210, 297);
    const struct {
        const char* oben;
        const char* unten;
        const char* links;
        const char* rechts;
        QLocale locale;
        Randfeld feld;
        int text;
    } faelle[] = {
        {"5", "5", "15", "5", QLocale::c(), Randfeld::Keins, 0},
        {"5", "-1", "15", "5", QLocale::c(), Randfeld::Unten, 711},
        {"5", "5", "x", "5", QLocale::c(), Randfeld::Links, 711},
        {"5", "5", "100", "100", QLocale::c(), Randfeld::Rechts, 712},
        {"5", "5", "100", "99", QLocale::c(), Randfeld::Keins, 0},
        {"150", "140", "15", "5", QLocale::c(), Randfeld::Oben, 712},
        {"5,5", "5", "15", "5", kDeutsch, Randfeld::Keins, 0},
    };
    for (const auto& fall : faelle) {
        const QString raender[4] = {QLatin1String(fall.oben), QLatin1String(fall.unten), QLatin1String(fall.links),
                                    QLatin1String(fall.rechts)};
        const Randpruefung p = PruefeRaender(raender, a4, fall.locale);
        EXPECT_EQ(int(p.feld), int(fall.feld)) << fall.oben << " " << fall.links << " " << fall.rechts;
        EXPECT_EQ(p.text, fall.text) << fall.oben << " " << fall.links << " " << fall.rechts;
    }
    // RandFuerLayout ignores the locale: a comma ends the number, and a point is a decimal point
    // rounded half to even, with trailing text ignored.
    EXPECT_EQ(RandFuerLayout(QStringLiteral("5,5")), 5) << "the layout reads up to the comma";
    EXPECT_EQ(RandFuerLayout(QStringLiteral("2.5")), 2) << "ties to even";
    EXPECT_EQ(RandFuerLayout(QStringLiteral("3.5 mm")), 4);
}

TEST_F(DruckTest, TableRangeFromTheFourBoxes)
{
    const Messdaten daten = Minutenreihe(10, 1); // 08:00 .. 08:09 on 15.03.2023
    // GanzerBereich fills the four boxes from the data in German date and time format.
    const Bereichstexte alles = GanzerBereich(daten, kDeutsch);
    EXPECT_EQ(alles.startDatum, QStringLiteral("15.03.2023"));
    EXPECT_EQ(alles.startZeit, QStringLiteral("08:00:00"));
    EXPECT_EQ(alles.stoppZeit, QStringLiteral("08:09:00"));

    // The cases give these ranges: 08:02:30 to 08:05:00 selects records 4 to 6; 08:02:10 to
    // 08:02:50 holds none and gives start 4, stop 3; a range after the data keeps only record 10.
    // Bad times, non-dates, dates before 1980 and a stop before the start each yield their text.
    const struct {
        const char* d1;
        const char* z1;
        const char* d2;
        const char* z2;
        Bereichsfeld feld;
        int text;
        int32_t start, stop;
    } faelle[] = {
        {"15.03.2023", "08:00:00", "15.03.2023", "08:09:00", Bereichsfeld::Keins, 0, 1, 10},
        {"15.03.2023", "08:02:30", "15.03.2023", "08:05:00", Bereichsfeld::Keins, 0, 4, 6},
        {"15.03.2023", "08:02:10", "15.03.2023", "08:02:50", Bereichsfeld::Keins, 0, 4, 3},   // empty
        {"16.03.2023", "00:00:00", "17.03.2023", "00:00:00", Bereichsfeld::Keins, 0, 10, 10}, // the last only
        {"14.03.2023", "00:00:00", "17.03.2023", "00:00:00", Bereichsfeld::Keins, 0, 1, 10},
        {"15.03.2023", "25:00:00", "15.03.2023", "08:09:00", Bereichsfeld::StartZeit, 716, 0, 0},
        {"15.03.2023", "08:00:00", "15.03.2023", "", Bereichsfeld::StoppZeit, 716, 0, 0},
        {"12:00", "08:00:00", "15.03.2023", "08:09:00", Bereichsfeld::StartDatum, 715, 0, 0},
        {"31.12.1979", "08:00:00", "15.03.2023", "08:09:00", Bereichsfeld::StartDatum, 717, 0, 0},
        {"15.03.2023", "08:00:00", "31.12.1979", "23:59:59", Bereichsfeld::StoppDatum, 717, 0, 0},
        {"01.01.1980", "00:00:00", "15.03.2023", "08:09:00", Bereichsfeld::Keins, 0, 1, 10},
        {"31.12.1989", "08:00:00", "31.12.2099", "23:59:59", Bereichsfeld::Keins, 0, 1, 10},
        {"15.03.2023", "08:09:00", "15.03.2023", "08:00:00", Bereichsfeld::Keins, 713, 0, 0},
    };
    for (const auto& fall : faelle) {
        const Bereichspruefung p = PruefeBereich(QLatin1String(fall.d1), QLatin1String(fall.z1), QLatin1String(fall.d2),
                                                 QLatin1String(fall.z2), daten, kDeutsch);
        const QString zeile = QStringLiteral("%1 %2 - %3 %4").arg(fall.d1, fall.z1, fall.d2, fall.z2);
        EXPECT_EQ(int(p.feld), int(fall.feld)) << qPrintable(zeile);
        if (fall.text == 0) {
            EXPECT_TRUE(p.text.isEmpty()) << qPrintable(zeile + QStringLiteral(": ") + p.text);
            EXPECT_EQ(p.startIndex, fall.start) << qPrintable(zeile);
            EXPECT_EQ(p.stopIndex, fall.stop) << qPrintable(zeile);
        } else {
            // Error texts carry a prefix, so only their end is compared; the early-date case below
            // shows the prefix is the entered date and ": ".
            EXPECT_TRUE(p.text.endsWith(LadeText(fall.text))) << qPrintable(zeile + QStringLiteral(": ") + p.text);
        }
    }
    const Bereichspruefung frueh = PruefeBereich(QStringLiteral("31.12.1979"), QStringLiteral("08:00:00"),
                                                 QStringLiteral("15.03.2023"), QStringLiteral("08:00:00"), daten,
                                                 kDeutsch);
    EXPECT_EQ(frueh.text, QStringLiteral("31.12.1979: ") + LadeText(717));
    EXPECT_EQ(frueh.art, Meldungsart::Warnung);
}

// Record times shifted by up to 0.999 s still count for the second the boxes name, so the whole
// range keeps all ten records and 08:02:00 to 08:05:00 keeps records 3 to 6.
TEST_F(DruckTest, RangesHoldEveryRecordOfTheSecondsTheyName)
{
    for (const double bruch : {0.0, 0.4, 0.999}) {
        Messdaten daten = Minutenreihe(10, 1);
        for (double& t : daten.Zeiten())
            t += bruch / 86400.0;
        // A writer whose start and stop leave out records.
        daten.LoggerdatenStart = daten.Daten_T(2);
        daten.LoggerdatenStopp = daten.Daten_T(9);
        // The whole range comes from the records, not from LoggerdatenStart and LoggerdatenStopp,
        // so records 1 and 10 stay included.
        const Bereichstexte alles = GanzerBereich(daten, kDeutsch);
        const Bereichspruefung ganz = PruefeBereich(alles.startDatum, alles.startZeit, alles.stoppDatum,
                                                    alles.stoppZeit, daten, kDeutsch);
        EXPECT_EQ(ganz.startIndex, 1) << bruch;
        EXPECT_EQ(ganz.stopIndex, 10) << bruch;

        const Bereichspruefung teil = PruefeBereich(QStringLiteral("15.03.2023"), QStringLiteral("08:02:00"),
                                                    QStringLiteral("15.03.2023"), QStringLiteral("08:05:00"), daten,
                                                    kDeutsch);
        EXPECT_EQ(teil.startIndex, 3) << bruch;
        EXPECT_EQ(teil.stopIndex, 6) << bruch;
    }
}

// GanzerBereich takes the earliest and latest record times rather than the first and last.
// Unordered records, the 1980 and 2099 bounds and a repeated hour all give boxes that
// PruefeBereich maps back to records 1 to N.
TEST_F(DruckTest, TheDefaultRangeHoldsEveryRecordOfAnyDateAndOrder)
{
    // Day numbers of local wall times.
    const auto tag = [](int j, int m, int t, int h, int min, int sek) {
        // Built in UTC so each wall time is taken as written, with no daylight-saving shift, and
        // the repeated hour can appear twice.
        return Datum::AusQDateTime(QDateTime(QDate(j, m, t), QTime(h, min, sek), Qt::UTC));
    };
    const struct {
        const char* name;
        std::vector<double> zeiten;
        const char* von;
        const char* bis;
    } faelle[] = {
        {"the first day an instrument holds",
         {tag(1980, 1, 1, 0, 0, 0), tag(1980, 1, 1, 0, 1, 0)},
         "01.01.1980 00:00:00",
         "01.01.1980 00:01:00"},
        {"the 1980s",
         {tag(1985, 6, 1, 12, 0, 0), tag(1989, 12, 31, 23, 59, 59)},
         "01.06.1985 12:00:00",
         "31.12.1989 23:59:59"},
        {"the last day an instrument holds",
         {tag(2099, 12, 31, 23, 58, 0), tag(2099, 12, 31, 23, 59, 59)},
         "31.12.2099 23:58:00",
         "31.12.2099 23:59:59"},
        // A live recording through the autumn change: 02:59:30 CEST, then
        // 02:00:00 CET and on.
        {"the repeated autumn hour",
         {tag(2026, 10, 25, 2, 59, 0), tag(2026, 10, 25, 2, 59, 30), tag(2026, 10, 25, 2, 0, 0),
          tag(2026, 10, 25, 2, 0, 30), tag(2026, 10, 25, 3, 0, 0)},
         "25.10.2026 02:00:00",
         "25.10.2026 03:00:00"},
        // A manual recording whose clock was set back by ten minutes.
        {"a clock set back",
         {tag(2023, 3, 15, 8, 0, 0), tag(2023, 3, 15, 8, 5, 0), tag(2023, 3, 15, 7, 56, 0), tag(2023, 3, 15, 8, 1, 0)},
         "15.03.2023 07:56:00",
         "15.03.2023 08:05:00"},
        // The logger stop time before its start.
        {"backwards throughout",
         {tag(2023, 3, 15, 9, 0, 0), tag(2023, 3, 15, 8, 0, 0)},
         "15.03.2023 08:00:00",
         "15.03.2023 09:00:00"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const int32_t N = int32_t(fall.zeiten.size());
        Messdaten daten = Minutenreihe(N, 1);
        for (int32_t i = 1; i <= N; ++i)
            daten.Daten_T(i) = fall.zeiten[std::size_t(i - 1)];
        daten.LoggerdatenStart = daten.Daten_T(1);
        daten.LoggerdatenStopp = daten.Daten_T(N);
        const Bereichstexte alles = GanzerBereich(daten, kDeutsch);
        EXPECT_EQ(alles.startDatum + QLatin1Char(' ') + alles.startZeit, QLatin1String(fall.von));
        EXPECT_EQ(alles.stoppDatum + QLatin1Char(' ') + alles.stoppZeit, QLatin1String(fall.bis));
        const Bereichspruefung p = PruefeBereich(alles.startDatum, alles.startZeit, alles.stoppDatum, alles.stoppZeit,
                                                 daten, kDeutsch);
        EXPECT_TRUE(p.text.isEmpty()) << qPrintable(p.text);
        EXPECT_EQ(p.startIndex, 1);
        EXPECT_EQ(p.stopIndex, N);
    }
}

// 150 records of 2 channels fill at least two pages. Each page has the title, its page number and
// the print date; only page 1 has the comment, id, type line and display range.
TEST_F(DruckTest, TableReportPrintsEveryRecordOnceWithFrameAndPageNumbers)
{
    Messdaten daten = Minutenreihe(150, 2);
    // A value that must print through GetErrorMessageFL, not as a number.
    daten.Daten_Y(2, 7) = 100000002.0;
    const QStringList seiten = Drucken(daten, 1, 150);
    if (seiten.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_GE(seiten.size(), 2);
    const QString alles = seiten.join(QLatin1Char('\n'));

    for (int s = 0; s < seiten.size(); ++s) {
        EXPECT_TRUE(seiten[s].contains(QStringLiteral("tank.bmd"))) << "title on page " << s + 1;
        EXPECT_TRUE(seiten[s].contains(Seitenzahltext(s + 1))) << "page number on page " << s + 1;
        EXPECT_TRUE(seiten[s].contains(LadeText(947) + QStringLiteral(": ")
                                       + kDeutsch.toString(QDate::currentDate(), QStringLiteral("dd.MM.yyyy"))));
    }
    // Comment and instrument information only on page 1.
    EXPECT_TRUE(seiten[0].contains(QStringLiteral("Tank 4, north side")));
    EXPECT_TRUE(seiten[0].contains(QStringLiteral("checked by the night shift")));
    EXPECT_TRUE(seiten[0].contains(QStringLiteral("00312AB5")));
    EXPECT_TRUE(seiten[0].contains(QStringLiteral("QDX 3420 V 1.2")));
    EXPECT_TRUE(seiten[0].contains(QStringLiteral("Display range 1: Temperature")));
    EXPECT_FALSE(seiten[1].contains(QStringLiteral("Tank 4")));

    // Every record exactly once, in its own row.
    for (int32_t i = 1; i <= 150; ++i) {
        // Each time of day must occur once across all pages, so no row is lost or repeated at a
        // page break; the 150 minutes from 08:00 never repeat a time.
        const QString zeit = Datum::ZuQDateTime(daten.Daten_T(i)).time().toString(QStringLiteral("HH:mm:ss"));
        EXPECT_EQ(alles.count(zeit), 1) << qPrintable(zeit);
    }
    EXPECT_TRUE(alles.contains(quorlink::GetErrorMessageFL(100000002.0, Zustand().DLLSprache)));
    // 21.01 is channel 1, record 1 (20 + 1 + 1/100), printed with two decimals.
    EXPECT_TRUE(alles.contains(FormatDezimal(21.01, 2))) << "values in the channel's format";
    EXPECT_TRUE(seiten[0].contains(QStringLiteral("[°C]")));
}

// 300 one-channel records print in several blocks across a portrait page, continuing the series
// rather than repeating it. An empty range still prints the frame, and the options can strip
// everything but the display range.
TEST_F(DruckTest, NarrowTablesStandSideBySideAndAnEmptyRangeKeepsItsFrame)
{
    const Messdaten daten = Minutenreihe(300, 1);
    const QStringList seiten = Drucken(daten, 1, 300);
    if (seiten.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The first heading row of every block, read across the page.
    const qsizetype bloecke = seiten[0].count(LadeText(910));
    EXPECT_GE(bloecke, 3) << "several blocks on a portrait page";
    EXPECT_EQ(seiten.join(QLatin1Char('\n')).count(QStringLiteral("08:00:00")), 1);

    // Start 5 and stop 4 is an empty range: one page with one heading row, the page number and no
    // times.
    const QStringList leer = Drucken(daten, 5, 4);
    ASSERT_EQ(leer.size(), 1);
    EXPECT_EQ(leer[0].count(LadeText(910)), 1) << "heading rows only";
    EXPECT_TRUE(leer[0].contains(Seitenzahltext(1)));
    EXPECT_FALSE(leer[0].contains(QStringLiteral("08:0")));

    // With path, comment, info and print date off, the title is only the file name, and the
    // instrument lines and print date go.
    Druckoptionen ohne;
    ohne.pfad = false;
    ohne.bemerkung = false;
    ohne.info = false;
    ohne.druckdatum = false;
    const QStringList schlicht = Drucken(daten, 1, 1, ohne);
    ASSERT_EQ(schlicht.size(), 1);
    EXPECT_FALSE(schlicht[0].contains(QStringLiteral("C:\\data"))) << "without the path only the file name";
    EXPECT_TRUE(schlicht[0].contains(QStringLiteral("tank.bmd")));
    EXPECT_FALSE(schlicht[0].contains(QStringLiteral("Tank 4")));
    EXPECT_FALSE(schlicht[0].contains(QStringLiteral("00312AB5")));
    EXPECT_FALSE(schlicht[0].contains(LadeText(947)));
    EXPECT_TRUE(schlicht[0].contains(QStringLiteral("Display range"))) << "the display range is always printed";
}
