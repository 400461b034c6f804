// Axes that tell the truth and samples that are all seen: value and time
// labels against the values at their ticks (computed, and read back from an
// exported SVG), lone samples in a rendered image, the cursor at gaps.
#include "diagram/Diagram.h"
#include "diagram/Diagrammexport.h"
#include "diagram/Diagrammwerte.h"
#include "diagram/Werteachse.h"
#include "diagram/Zeitachse.h"
#include "common/Hilfsfunktionen.h"
#include "state/Programmzustand.h"

#include "support/Testfall.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTransform>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace kovra;
using namespace kovra::diagramm;

namespace {

// Start of every generated series, in days as AddSeries and MesspunkteAus take them; adding i /
// 1440 moves it by i minutes.
constexpr double kStart = 45000.25; // 15 March 2023, 06:00
// Samples holding this value count as gaps: Einzelpunkte does not count them as neighbours, and
// Ablesen may give NaN on them.
constexpr double L = 1e308;         // gap as the callers pass it
// Expected reading where the cursor lands on such a gap sample.
const double kNaN = std::nan("");

// What a value axis says once: value = label x 10^exponent + versatz.
struct Zusatz {
    int exponent = 0;
    double versatz = 0;
};

// Parses an axis addition such as "×10⁻⁶", "+111800" or "×10⁻¹² +20" into its exponent and offset.
// An empty string gives zero for both, and any text that does not match gives nullopt.
std::optional<Zusatz> ZusatzLesen(const QString& text)
{
    static const QString kHoch = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    Zusatz z;
    const auto teil = QRegularExpression(
                          QStringLiteral("^(?:×10(⁻?)([⁰¹²³⁴⁵⁶⁷⁸⁹]+))?\\s*(?:([+-])(\\d+(?:\\.\\d+)?))?$"))
                          .match(text);
    if (!teil.hasMatch())
        return std::nullopt;
    // Each superscript digit's position in kHoch is its value, so the digits build up in base ten:
    // "¹²" gives 1 × 10 + 2 = 12.
    for (const QChar c : teil.captured(2))
        z.exponent = z.exponent * 10 + int(kHoch.indexOf(c));
    if (!teil.captured(1).isEmpty())
        z.exponent = -z.exponent;
    if (!teil.captured(4).isEmpty())
        z.versatz = teil.captured(4).toDouble() * (teil.captured(3) == QLatin1String("-") ? -1 : 1);
    return z;
}

// Power of ten as a double; a negative n gives a fraction, so Zehner(-6) is 1e-6.
double Zehner(int n)
{
    return std::pow(10.0, n);
}

// Labels of one axis: plain numbers of one count of decimals, all
// different, at most six significant digits. The decimals, -1 when not.
int EineSchreibweise(const QStringList& texte)
{
    static const QRegularExpression zahl(QStringLiteral("^-?(\\d+)(?:\\.(\\d+))?$"));
    int dezimalen = -1;
    for (const QString& t : texte) {
        const auto m = zahl.match(t);
        if (!m.hasMatch())
            return -1;
        const int d = int(m.captured(2).size());
        if (dezimalen >= 0 && d != dezimalen)
            return -1;
        dezimalen = d;
        // Leading zeros do not count as significant digits: "0.80" gives "080" and then "80", two
        // digits.
        QString ziffern = m.captured(1) + m.captured(2);
        while (ziffern.startsWith(QLatin1Char('0')))
            ziffern.remove(0, 1);
        if (ziffern.size() > 6)
            return -1;
    }
    // Repeated labels make the whole axis fail, since the set is then smaller than the list.
    return QSet<QString>(texte.begin(), texte.end()).size() == texte.size() ? dezimalen : -1;
}

// --- Value axis, as computed ----------------------------------------------------------

TEST(Werteachse, EveryLabelNamesTheValueAtItsTick)
{
    // hoechstens is the most intervals WerteTeilen may use. A null zusatz leaves the addition
    // unpinned, though it must still parse.
    struct Fall {
        const char* name;
        double lo, hi;
        int hoechstens;
        const char* zusatz;                // said once at the axis
        std::vector<const char*> erwartet; // the labels, where the case pins them down
    };
    const Fall faelle[] = {
        {"large values, small spread",
         111800.17,
         111800.83,
         6,
         "+111800",
         {"0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"}},
        {"millions, small spread", 2345674.7, 2345681.3, 6, "+2345670", {"5", "6", "7", "8", "9", "10", "11"}},
        {"negative, small spread",
         -111800.83,
         -111800.17,
         6,
         "-111801",
         {"0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"}},
        {"tiny values", 7e-05, 1e-04, 6, "×10⁻⁶", {"70", "75", "80", "85", "90", "95", "100"}},
        {"hundred thousands to a million", 800000, 1e6, 6, "×10⁶", {"0.80", "0.85", "0.90", "0.95", "1.00"}},
        {"quarter steps", 19, 19.5, 2, "", {"19.0", "19.2", "19.4"}},
        {"quarter steps, more room", 18.975, 19.525, 6, "", {"19.0", "19.1", "19.2", "19.3", "19.4", "19.5"}},
        {"2.5 steps", -0.5, 10.5, 4, "", {"0.0", "2.5", "5.0", "7.5", "10.0"}},
        {"negative range", -12.3, -2.7, 6, "", {}},
        {"about zero", -0.0042, 0.0031, 4, "", {}},
        {"zero width", 5, 5, 6, "", {}},
        {"zero width at zero", 0, 0, 6, "", {}},
        {"billions", 0, 7.3e9, 6, "×10⁹", {}},
        {"tiny and close together", 1.0000001e-7, 1.0000009e-7, 6, nullptr, {}},
        {"offset and power of ten", 20.00000000001, 20.00000000009, 6, "×10⁻¹² +20", {"20", "40", "60", "80"}},
        {"beyond the doubles' resolution", 1e15, 1e15 + 8, 6, nullptr, {}},
        {"one tick of room", 3.1, 3.7, 1, "", {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Werteteilung t = WerteTeilen(f.lo, f.hi, f.hoechstens, QStringLiteral("."));
        ASSERT_FALSE(t.ticks.empty());
        ASSERT_EQ(t.texte.size(), qsizetype(t.ticks.size()));
        // Never more than hoechstens + 1 ticks, and at least three whenever four or more intervals
        // are allowed.
        EXPECT_LE(t.ticks.size(), std::size_t(f.hoechstens) + 1);
        if (f.hoechstens >= 4) {
            EXPECT_GE(t.ticks.size(), 3u);
        }
        // A round step: 1, 2, 2.5 or 5 times a power of ten.
        const double mantisse = t.schritt / Zehner(int(std::floor(std::log10(t.schritt) + 1e-9)));
        EXPECT_TRUE(std::fabs(mantisse - 1) < 1e-9 || std::fabs(mantisse - 2) < 1e-9 || std::fabs(mantisse - 2.5) < 1e-9
                    || std::fabs(mantisse - 5) < 1e-9)
            << mantisse;
        EXPECT_GE(EineSchreibweise(t.texte), 0) << qPrintable(t.texte.join(QLatin1Char(' ')));
        if (f.zusatz) {
            EXPECT_EQ(t.zusatz, QString::fromUtf8(f.zusatz));
        }
        const std::optional<Zusatz> z = ZusatzLesen(t.zusatz);
        ASSERT_TRUE(z) << qPrintable(t.zusatz);
        const double lo = std::min(f.lo, f.hi), hi = std::max(f.lo, f.hi);
        for (std::size_t i = 0; i < t.ticks.size(); ++i) {
            // Each label read back through the addition must equal its tick within a millionth of
            // the step: "0.2" with "+111800" reads 111800.2.
            const double gelesen = t.texte[qsizetype(i)].toDouble() * Zehner(z->exponent) + z->versatz;
            EXPECT_NEAR(gelesen, t.ticks[i], 1e-6 * t.schritt) << qPrintable(t.texte[qsizetype(i)]);
            if (i > 0) {
                // Ticks are evenly spaced. The tolerance also grows with the tick's size, for
                // cases near the resolution of doubles such as 1e15.
                EXPECT_NEAR(t.ticks[i] - t.ticks[i - 1], t.schritt, 1e-6 * t.schritt + 1e-9 * std::fabs(t.ticks[i]));
            }
            // Zero or near-zero widths such as 5..5 make WerteTeilen place ticks beyond lo and hi,
            // so the bounds are checked only for a real spread.
            if (hi - lo > 1e-12 * std::fabs(hi)) { // not widened
                EXPECT_GE(t.ticks[i], lo - 1e-9 * t.schritt);
                EXPECT_LE(t.ticks[i], hi + 1e-9 * t.schritt);
            }
        }
        // Exact labels are compared only where the case lists them.
        if (!f.erwartet.empty()) {
            QStringList erwartet;
            for (const char* e : f.erwartet)
                erwartet << QLatin1String(e);
            EXPECT_EQ(t.texte, erwartet);
        }
    }
}

TEST(Werteachse, LabelsTakeTheProgramsDecimalSeparator)
{
    // Same range as the first case: the comma replaces the point in the labels, but the integer
    // offset has no separator to change.
    const Werteteilung t = WerteTeilen(111800.17, 111800.83, 6, QStringLiteral(","));
    EXPECT_EQ(t.texte.first(), QStringLiteral("0,2"));
    EXPECT_EQ(t.zusatz, QStringLiteral("+111800"));
    EXPECT_EQ(WerteTeilen(-0.5, 10.5, 4, QStringLiteral(",")).texte[1], QStringLiteral("2,5"));
}

// --- Time axis, as computed ----------------------------------------------------------

// Seconds of the day a time label names (its first line): h:mm[:ss[.f]]
// with AM/PM when the system writes it.
std::optional<double> UhrzeitLesen(const QString& text)
{
    // Accepts an hour of one or two digits and minutes, optionally with seconds and a fraction
    // after a point or comma, and an optional AM or PM.
    static const QRegularExpression uhr(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?\\s*([AaPp][Mm])?$"));
    const auto m = uhr.match(text.section(QLatin1Char('\n'), 0, 0).trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int stunde = m.captured(1).toInt();
    const QString ampm = m.captured(5).toUpper();
    // 12 AM becomes hour 0 and 1 to 11 PM gain twelve, while 12 PM stays 12.
    if (ampm == QLatin1String("AM") && stunde == 12)
        stunde = 0;
    if (ampm == QLatin1String("PM") && stunde != 12)
        stunde += 12;
    double bruch = 0;
    if (!m.captured(4).isEmpty())
        bruch = m.captured(4).toDouble() / Zehner(int(m.captured(4).size()));
    return stunde * 3600.0 + m.captured(2).toInt() * 60.0 + m.captured(3).toInt() + bruch;
}

class Zeitachse : public test::Testfall {};

TEST_F(Zeitachse, LabelsCarryThePrecisionOfTheStep)
{
    struct Fall {
        const char* name;
        // von and spanne are offsets in seconds. ticks is the count requested from the ticker, and
        // schritt is the spacing expected in seconds.
        double von, spanne; // seconds after kStart
        int ticks;
        double schritt;
        bool bruch; // labels with a fraction of a second
    };
    const Fall faelle[] = {
        {"2.5 s", 0.5, 20, 8, 2.5, true},    {"quarter seconds", 0, 2, 8, 0.25, true},
        {"tenths", 3, 0.5, 5, 0.1, true},    {"whole seconds", 0, 50, 6, 10, false},
        {"minutes", 0, 1800, 6, 300, false}, {"hours", -3600, 43200, 6, 7200, false},
    };
    Zeitticker ticker;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ticker.setTickCount(f.ticks);
        QVector<double> ticks;
        QVector<QString> texte;
        // The ticker works in seconds, so the day value kStart is converted before the offset is
        // added.
        const double anfang = TagZuSekunden(kStart) + f.von;
        ticker.generate(QCPRange(anfang, anfang + f.spanne), QLocale::c(), 'g', 6, ticks, nullptr, &texte);
        ASSERT_GE(ticks.size(), 3);
        EXPECT_NEAR(ticks[1] - ticks[0], f.schritt, 1e-5);
        QSet<QString> verschieden;
        for (int i = 0; i < ticks.size(); ++i) {
            const QString zeile = texte[i].section(QLatin1Char('\n'), 0, 0);
            verschieden.insert(zeile);
            const std::optional<double> gelesen = UhrzeitLesen(zeile);
            ASSERT_TRUE(gelesen) << qPrintable(texte[i]);
            // fmod by 86400 gives the seconds of the day, which is what the label's time must
            // name.
            EXPECT_NEAR(*gelesen, std::fmod(ticks[i], 86400.0), 1e-6) << qPrintable(zeile);
            // A fraction of a second shows after the seconds exactly when the case's step needs
            // it, such as 0.25 or 2.5 s.
            EXPECT_EQ(zeile.contains(QRegularExpression(QStringLiteral(":\\d\\d[.,]\\d"))), f.bruch)
                << qPrintable(zeile);
        }
        // Each tick's first line differs from every other, so no two ticks read alike.
        EXPECT_EQ(verschieden.size(), ticks.size());
    }
    // Steps of days: the dates alone, each the date of its tick.
    ticker.setTickCount(5);
    QVector<double> ticks;
    QVector<QString> texte;
    ticker.generate(QCPRange(TagZuSekunden(kStart), TagZuSekunden(kStart + 10)), QLocale::c(), 'g', 6, ticks, nullptr,
                    &texte);
    ASSERT_GE(ticks.size(), 3);
    for (int i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(std::fmod(ticks[i], 86400.0), 0.0) << i;
        EXPECT_EQ(texte[i], DatumText(SekundenZuTag(ticks[i]))) << i;
    }
}

// --- Read back from an exported SVG ------------------------------------------------------

struct SvgText {
    QString text;
    QTransform matrix; // of its group
    QPointF anker;     // x, y as written (start of the baseline)
};

// Collects every non-blank text element of an SVG together with the combined matrix of its
// enclosing groups. A group without a readable six-number matrix adds the identity, and a file
// that cannot be opened gives an empty list.
std::vector<SvgText> SvgTexte(const QString& datei)
{
    QFile f(datei);
    std::vector<SvgText> texte;
    if (!f.open(QIODevice::ReadOnly))
        return texte;
    QXmlStreamReader xml(&f);
    std::vector<QTransform> stapel{QTransform()};
    static const QRegularExpression matrix(QStringLiteral("matrix\\(([^)]*)\\)"));
    while (!xml.atEnd()) {
        const auto art = xml.readNext();
        if (art == QXmlStreamReader::EndElement && xml.name() == QLatin1String("g")) {
            stapel.pop_back();
            continue;
        }
        if (art != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("g")) {
            QTransform t;
            const auto m = matrix.match(xml.attributes().value(QLatin1String("transform")).toString());
            if (m.hasMatch()) {
                const QStringList z = m.captured(1).split(QLatin1Char(','));
                if (z.size() == 6)
                    t = QTransform(z[0].toDouble(), z[1].toDouble(), z[2].toDouble(), z[3].toDouble(), z[4].toDouble(),
                                   z[5].toDouble());
            }
            // With QTransform's row-vector convention, t * parent maps a point through the group's
            // own matrix first and then through its ancestors'.
            stapel.push_back(t * stapel.back());
        } else if (xml.name() == QLatin1String("text")) {
            const QPointF anker(xml.attributes().value(QLatin1String("x")).toDouble(),
                                xml.attributes().value(QLatin1String("y")).toDouble());
            // Reading the element text consumes everything up to the text's end tag, nested
            // elements included, so no group tag inside it reaches the stack.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (!text.isEmpty())
                texte.push_back({text, stapel.back(), anker});
        }
    }
    return texte;
}

class AchsenBild : public test::Testfall {
protected:
    // One series of samples `sekunden` apart from 06:00.
    static void Serie(Diagram& d, std::vector<double> werte, double sekunden, const QString& einheit = {})
    {
        // Sample i lies i * sekunden / 86400 days after kStart, all in one series. A failing
        // AddSeries is a fatal failure that ends only this helper.
        std::vector<double> zeiten;
        for (std::size_t i = 0; i < werte.size(); ++i)
            zeiten.push_back(kStart + double(i) * sekunden / 86400);
        ASSERT_TRUE(d.AddSeries(QStringLiteral("a.bmd"), 0, 1, 1, int32_t(werte.size()), zeiten, werte, einheit,
                                QStringLiteral("Value"), false, 0, 0));
    }

    // n samples of a sine around mitte with amplitude ausschlag, 0.2 rad apart. Sixty samples span
    // 11.8 rad, about 1.9 periods, so both extremes are reached.
    static std::vector<double> Welle(int n, double mitte, double ausschlag)
    {
        std::vector<double> w;
        for (int i = 0; i < n; ++i)
            w.push_back(mitte + ausschlag * std::sin(i * 0.2));
        return w;
    }

    QTemporaryDir m_ordner;
};

// The labels of both axes as an SVG shows them, each against the value the
// axis has where the label stands. The ranges and areas come from the chart,
// which keeps the export's layout until its next replot.
TEST_F(AchsenBild, SvgLabelsNameTheValuesWhereTheyStand)
{
    struct Fall {
        const char* name;
        std::vector<double> werte;
        double sekunden;
        const char* zusatz;
        QSize groesse{800, 500};
        bool zeitbruch = false; // time labels with a fraction of a second
    };
    const Fall faelle[] = {
        {"large values, small spread", Welle(60, 111800.5, 0.3), 60, "+111800"},
        {"millions", Welle(60, 2345678, 3), 60, "+2345670"},
        {"tiny values", Welle(60, 8.5e-5, 1.5e-5), 60, "×10⁻⁶"},
        {"hundred thousands to a million", Welle(60, 900000, 100000), 60, "×10⁶"},
        {"quarter steps", Welle(60, 19.25, 0.25), 60, ""},
        {"negative", Welle(60, -7.5, 4.5), 60, ""},
        {"one record", {21.4}, 60, ""},
        {"half seconds", Welle(41, 230, 5), 0.5, "", {1100, 400}, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Diagram dia;
        Serie(dia, f.werte, f.sekunden, QStringLiteral("mV"));
        const QString datei = m_ordner.filePath(QStringLiteral("a.svg"));
        Bildvorgabe vorgabe;
        vorgabe.groesse = f.groesse;
        // An empty string from DiagrammSpeichern means the export succeeded.
        ASSERT_EQ(DiagrammSpeichern(dia, datei, vorgabe), QString());
        // Read only after the export, because the chart keeps the export's layout until its next
        // replot.
        const QCPAxisRect* rect = dia.Plot()->axisRect(0);
        const QRect flaeche = rect->rect();
        ASSERT_TRUE(QRect(QPoint(0, 0), f.groesse).contains(flaeche));
        const QCPAxis* y = rect->axis(QCPAxis::atLeft);
        const QCPAxis* x = rect->axis(QCPAxis::atBottom);
        const QFontMetricsF zeichen(y->tickLabelFont());

        std::vector<std::pair<QString, double>> werte, zeiten; // label, where it stands
        QString zusatz;
        for (const SvgText& t : SvgTexte(datei)) {
            // A label with shear or rotation terms in its matrix is skipped.
            if (std::fabs(t.matrix.m12()) > 1e-6 || std::fabs(t.matrix.m21()) > 1e-6)
                continue; // the axis title, turned
            const double breite = zeichen.horizontalAdvance(t.text);
            // Labels are centred on their ticks: the middle of the line box.
            const QPointF mitte = t.matrix.map(
                QPointF(t.anker.x() + breite / 2, t.anker.y() - zeichen.ascent() + zeichen.height() / 2));
            const QPointF rechts = t.matrix.map(QPointF(t.anker.x() + breite, t.anker.y()));
            // Value labels end at most 40 px left of the plot area's left edge and lie within 12
            // px of its vertical extent.
            if (rechts.x() <= flaeche.left() + 1 && rechts.x() > flaeche.left() - 40 && mitte.y() > flaeche.top() - 12
                && mitte.y() < flaeche.bottom() + 12)
                werte.emplace_back(t.text, y->pixelToCoord(mitte.y()));
            else if (mitte.y() > flaeche.bottom() && mitte.y() < flaeche.bottom() + 2.5 * zeichen.height()
                     && UhrzeitLesen(t.text))
                zeiten.emplace_back(t.text, x->pixelToCoord(mitte.x()));
            else if (mitte.y() < flaeche.top() && std::fabs(t.matrix.map(t.anker).x() - flaeche.left()) < 3)
                zusatz = t.text;
        }
        EXPECT_EQ(zusatz, QString::fromUtf8(f.zusatz));
        const std::optional<Zusatz> z = ZusatzLesen(zusatz);
        ASSERT_TRUE(z);

        ASSERT_GE(werte.size(), 3u);
        QStringList texte;
        for (const auto& [text, wo] : werte)
            texte << text;
        EXPECT_GE(EineSchreibweise(texte), 0) << qPrintable(texte.join(QLatin1Char(' ')));
        // The label step in axis units comes from the first two labels; each label may be off by a
        // tenth of it.
        const double schritt = std::fabs(texte[1].toDouble() - texte[0].toDouble()) * Zehner(z->exponent);
        for (const auto& [text, wo] : werte)
            EXPECT_NEAR(text.toDouble() * Zehner(z->exponent) + z->versatz, wo, 0.1 * schritt) << qPrintable(text);

        ASSERT_GE(zeiten.size(), 3u);
        // Time labels are likewise allowed a tenth of the step between the first two.
        const double zeitschritt = *UhrzeitLesen(zeiten[1].first) - *UhrzeitLesen(zeiten[0].first);
        bool mitBruch = false;
        for (const auto& [text, wo] : zeiten) {
            EXPECT_NEAR(*UhrzeitLesen(text), std::fmod(wo, 86400.0), 0.1 * zeitschritt) << qPrintable(text);
            // A single label with nonzero fractional seconds counts as a fraction.
            mitBruch = mitBruch || std::fmod(*UhrzeitLesen(text), 1.0) != 0;
        }
        EXPECT_EQ(mitBruch, f.zeitbruch);
    }
}

// --- Samples without a neighbour ---------------------------------------------------------

TEST(Einzelpunkte, SamplesWithoutANeighbourWithAValue)
{
    struct Fall {
        std::vector<double> werte;
        // In the second case, 5 at 0 and 6 at 2 have only gaps beside them and 9 at 8 has none
        // after it, while 7 and 8 are neighbours. With the range 1..7 only 2 remains, so samples
        // outside the shown range are not reported.
        double von, bis; // sample numbers (from 0) of the range shown
        std::vector<int> einzeln;
    };
    const Fall faelle[] = {
        {{21.4}, -1, 1, {0}},
        {{5, L, 6, L, L, 7, 8, L, 9}, -1, 9, {0, 2, 8}},
        {{5, L, 6, L, L, 7, 8, L, 9}, 1, 7, {2}},
        {{1, 2, 3}, -1, 3, {}},
        {{L, L}, -1, 2, {}},
    };
    for (const Fall& f : faelle) {
        std::vector<double> tage;
        // One minute apart, so sample numbers turn into days through / 1440.
        for (std::size_t i = 0; i < f.werte.size(); ++i)
            tage.push_back(kStart + double(i) / 1440);
        const auto punkte = MesspunkteAus(tage, f.werte);
        EXPECT_EQ(Einzelpunkte(*punkte, kStart + f.von / 1440, kStart + f.bis / 1440), f.einzeln) << f.werte.size();
    }
}

// Every valid sample is seen: a lone one gets a dot in the curve's colour
// where it lies, and nothing is drawn inside the gaps around it; on screen
// and in pictures (Malen) as on paper (PrintToDestination, here on a
// 96-dpi page so that the chart's pixels are the page's).
TEST_F(AchsenBild, LoneSamplesAreDrawnWhereTheyLie)
{
    struct Fall {
        const char* name;
        std::vector<double> werte;
        std::vector<int> einzeln;
        std::vector<double> leer; // sample numbers (from 0) between which nothing is drawn
    };
    const Fall faelle[] = {
        {"one record", {21.4}, {0}, {}},
        {"between error values", {20, 21, L, 24, L, L, 22, 23}, {3}, {2.5, 4.5}},
        {"at the edges", {20, L, 21, 22, L, 19}, {0, 5}, {0.5, 4.5}},
    };
    // Each case is painted first and then printed.
    for (const bool gedruckt : {false, true})
        for (const Fall& f : faelle) {
            SCOPED_TRACE(f.name);
            SCOPED_TRACE(gedruckt ? "printed" : "painted");
            Diagram dia;
            Serie(dia, f.werte, 60);
            dia.ToggleLegend(); // its line sample is drawn in the curve's colour too
            const QSize groesse(600, 400);
            QImage bild(groesse, QImage::Format_ARGB32);
            bild.setDotsPerMeterX(3780); // 96 dpi
            bild.setDotsPerMeterY(3780);
            bild.fill(Qt::white);
            {
                QPainter maler(&bild);
                // PrintToDestination takes millimetres: 600 × 25.4 / 96 = 158.75 mm, which at 96
                // dpi is 600 px again.
                ASSERT_TRUE(gedruckt ? dia.PrintToDestination(maler, 0, 0, 600 * 25.4 / 96, 400 * 25.4 / 96)
                                     : dia.Malen(maler, QRectF(QPointF(0, 0), QSizeF(groesse)), groesse));
            }
            const QCPAxisRect* rect = dia.Plot()->axisRect(0);
            const QCPAxis* x = rect->axis(QCPAxis::atBottom);
            const QCPAxis* y = rect->axis(QCPAxis::atLeft);
            // Pixels of the curve's colour (blue) around a point.
            const auto blau = [&](QPointF mitte) {
                int n = 0;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        const QPoint p(int(mitte.x()) + dx, int(mitte.y()) + dy);
                        if (!bild.valid(p))
                            continue;
                        const QColor c = bild.pixelColor(p);
                        n += c.blue() > c.red() + 60 && c.blue() > c.green() + 30;
                    }
                return n;
            };
            const double mittelwert = (y->range().lower + y->range().upper) / 2;
            for (const int i : f.einzeln) {
                const double t = TagZuSekunden(kStart + i / 1440.0);
                // At least 9 of the 49 pixels around each lone sample must be blue.
                EXPECT_GE(blau(QPointF(x->coordToPixel(t), y->coordToPixel(f.werte[std::size_t(i)]))), 9) << i;
            }
            // At each gap position, the column is sampled every sixteenth of the value range,
            // since (mittelwert - lower) / 8 is range / 16. The scan runs from one step above the
            // bottom to just below the top, and no blue pixel may appear.
            for (const double zwischen : f.leer) {
                const double t = TagZuSekunden(kStart + zwischen / 1440.0);
                const double schritt = (mittelwert - y->range().lower) / 8;
                for (double wert = y->range().lower + schritt; wert < y->range().upper - schritt / 2; wert += schritt)
                    EXPECT_EQ(blau(QPointF(x->coordToPixel(t), y->coordToPixel(wert))), 0) << zwischen << " " << wert;
            }
        }
}

// --- The cursor at gaps ------------------------------------------------------------------

TEST(Ablesen, InterpolationNeverReachesIntoAGap)
{
    // Minutes 0..4, then 6 and 7: the record of minute 5 is missing; minute 2
    // is an error value.
    const std::vector<double> minuten{0, 1, 2, 3, 4, 6, 7};
    // Minute 2 holds the gap value, and minute 5 has no record, so the spacing there is two
    // minutes instead of one.
    const std::vector<double> werte{10, 20, L, 40, 50, 70, 80};
    std::vector<double> tage;
    for (double m : minuten)
        tage.push_back(kStart + m / 1440);
    const auto punkte = MesspunkteAus(tage, werte);
    struct Fall {
        double minute;
        bool interpolieren;
        int punkt; // -1: read between two samples
        double wert;
    };
    // Between two valid neighbours the line is read, so 0.5 gives 15. Where a gap or missing
    // record is involved, the nearest sample is given instead. Without interpolation a sample is
    // always given, here the earlier one at each midpoint.
    const Fall faelle[] = {
        {0.5, true, -1, 15},  {3.5, true, -1, 45}, {6.5, true, -1, 75}, {3, true, 3, 40}, // on a sample: that sample
        {1.4, true, 1, 20},                                          // next to the error value: the nearest sample
        {1.6, true, 2, kNaN},                                        // ... which may be the error value itself
        {4.9, true, 4, 50},                                          // across the missing record: the nearest sample
        {5.2, true, 5, 70},   {-1, true, 0, 10},   {9, true, 6, 80}, // beyond the ends
        {0.5, false, 0, 10},  {3.5, false, 3, 40}, {4.9, false, 4, 50},
    };
    for (const Fall& f : faelle) {
        const Ablesung a = Ablesen(*punkte, kStart + f.minute / 1440, f.interpolieren);
        EXPECT_EQ(a.punkt, f.punkt) << f.minute << " " << f.interpolieren;
        // NaN never equals itself, so the expected and actual values are compared through isnan.
        EXPECT_EQ(std::isnan(a.wert), std::isnan(f.wert)) << f.minute;
        if (!std::isnan(f.wert)) {
            EXPECT_NEAR(a.wert, f.wert, 1e-6) << f.minute;
        }
    }
    // Two samples have no spacing to compare with: the line between them counts.
    const auto zwei = MesspunkteAus(std::vector<double>{kStart, kStart + 1.0 / 24}, std::vector<double>{7, 8});
    // Two samples an hour apart read at the half hour give 7.5, halfway between 7 and 8.
    EXPECT_NEAR(Ablesen(*zwei, kStart + 0.5 / 24, true).wert, 7.5, 1e-6);
    // An empty series has no sample to give, so punkt is -1.
    EXPECT_EQ(Ablesen(*MesspunkteAus({}, {}), kStart, true).punkt, -1);
}

} // namespace
