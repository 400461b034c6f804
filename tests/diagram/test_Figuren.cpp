// Figures fit for print: legends that cover no data and name no folders,
// curves that stay apart for colour-blind readers and in greyscale, and
// room at the ends of the time axis.
#include "diagram/Diagram.h"
#include "diagram/Diagrammwerte.h"
#include "diagram/Kurvenstil.h"
#include "diagram/Legendenplatz.h"

#include "support/Testfall.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace kovra;
using namespace kovra::diagramm;

namespace {

constexpr double kStart = 45000.25; // 15 March 2023, 06:00

// n samples a minute apart of a sine of `wellen` periods, shifted by `phase`.
std::vector<double> Sinus(int n, double wellen, double phase)
{
    std::vector<double> w;
    for (int i = 0; i < n; ++i)
        w.push_back(std::sin(2 * std::numbers::pi * wellen * i / (n - 1) + phase));
    return w;
}

std::vector<double> Minuten(int n)
{
    std::vector<double> t;
    for (int i = 0; i < n; ++i)
        t.push_back(kStart + i / 1440.0);
    return t;
}

// sRGB to CIE L*a*b* (D65).
struct Lab {
    double l, a, b;
};
double Linear(double c)
{
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
Lab AusLinear(double r, double g, double b)
{
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
Lab LabVon(const QColor& c)
{
    return AusLinear(Linear(c.red()), Linear(c.green()), Linear(c.blue()));
}
// As a reader without L cones sees it (protanopia, the simulation matrix
// of Machado, Oliveira and Fernandes 2009 at full severity, on linear RGB).
Lab ProtanLab(const QColor& c)
{
    const double r = Linear(c.red()), g = Linear(c.green()), b = Linear(c.blue());
    const auto klemmen = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return AusLinear(klemmen(0.152286 * r + 1.052583 * g - 0.204868 * b),
                     klemmen(0.114503 * r + 0.786281 * g + 0.106216 * b),
                     klemmen(-0.003882 * r - 0.048116 * g + 1.051998 * b));
}
double Abstand(const Lab& x, const Lab& y)
{
    return std::hypot(x.l - y.l, x.a - y.a, x.b - y.b);
}

class Figuren : public test::Testfall {
protected:
    // Draws the chart into a 96-dpi image of that size, as exports and print do.
    static void Malen(Diagram& d, QSize groesse)
    {
        QImage bild(groesse, QImage::Format_ARGB32);
        bild.fill(Qt::white);
        QPainter maler(&bild);
        ASSERT_TRUE(d.Malen(maler, QRectF(QPointF(0, 0), QSizeF(groesse)), groesse));
    }
};

} // namespace

// The legend rectangle, as the export laid it out, holds no sample and no
// line piece of any curve, whether a place inside the area is free (a
// single sine: the trough is left alone) or not (crossing sines that fill
// the area: it goes right of it). Its texts are the captions, with the file's
// name alone when several files share the chart.
TEST_F(Figuren, TheLegendCoversNoDrawnPointAndNamesNoFolder)
{
    struct Fall {
        const char* name;
        int kurven;
        bool zweiDateien;
        QSize groesse;
        std::vector<QString> texte;
        bool aussen = false; // every place inside touches a curve
    };
    const Fall faelle[] = {
        {"one sine", 1, false, {600, 400}, {"Level"}},
        {"six curves", 6, false, {600, 400}, {"Level", "Level"}, true},
        {"six curves, two files", 6, true, {600, 400}, {"Level (a.bmd)", "Level (b.bmd)"}, true},
        {"three curves, small", 3, false, {330, 230}, {"Level"}, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Diagram dia;
        const int n = 120;
        for (int k = 0; k < f.kurven; ++k) {
            const QString datei = f.zweiDateien && k % 2 ? QStringLiteral("/data/run 2/b.bmd")
                                                         : QStringLiteral("/data/run 1/a.bmd");
            ASSERT_TRUE(dia.AddSeries(datei, 0, 1 + (f.zweiDateien ? k % 2 : 0), k + 1, n, Minuten(n),
                                      Sinus(n, 1 + 0.25 * k, 0.7 * k), QStringLiteral("m"), QStringLiteral("Level")));
        }
        Malen(dia, f.groesse);
        const QRectF legende = dia.LegendenRechteck(1);
        ASSERT_FALSE(legende.isEmpty());
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(f.groesse)).contains(legende));
        const QCPAxisRect* rect = dia.Plot()->axisRect(0);
        EXPECT_EQ(legende.left() > rect->rect().right(), f.aussen);
        const QCPAxis* x = rect->axis(QCPAxis::atBottom);
        const QCPAxis* y = rect->axis(QCPAxis::atLeft);
        for (int k = 0; k < dia.Plot()->graphCount(); ++k) {
            const QCPGraph* graph = dia.Plot()->graph(k);
            QPointF vorher;
            for (int i = 0; i < graph->data()->size(); ++i) {
                const auto p = graph->data()->at(i);
                const QPointF punkt(x->coordToPixel(p->key), y->coordToPixel(p->value));
                EXPECT_FALSE(legende.contains(punkt)) << "curve " << k + 1 << ", sample " << i;
                // The line to it, every half pixel.
                for (double t = 0.05; i > 0 && t < 1; t += 0.5 / std::max(1.0, QLineF(vorher, punkt).length()))
                    if (legende.contains(vorher + (punkt - vorher) * t)) {
                        ADD_FAILURE() << "curve " << k + 1 << " crosses the legend before sample " << i;
                        break;
                    }
                vorher = punkt;
            }
            const QString text = graph->name();
            EXPECT_FALSE(text.contains(QLatin1Char('/'))) << qPrintable(text);
            EXPECT_EQ(text, f.texte[std::size_t(k) % f.texte.size()]) << k;
        }
    }
}

// Every place asked for is honoured: the box sits at that edge of its area.
TEST_F(Figuren, TheLegendStandsWhereItIsAskedToStand)
{
    Diagram dia;
    ASSERT_TRUE(dia.AddSeries(QStringLiteral("a.bmd"), 0, 1, 1, 60, Minuten(60), Sinus(60, 1, 0), QString(),
                              QStringLiteral("Level")));
    const QSize groesse(600, 400);
    for (int i = 0; i < Legendenortnamen().size(); ++i) {
        const auto ort = Legendenort(i);
        SCOPED_TRACE(qPrintable(Legendenortnamen()[i]));
        ASSERT_EQ(LegendenortAus(Legendenortnamen()[i]), ort);
        dia.SetzeLegendenort(ort);
        Malen(dia, groesse);
        const QRectF l = dia.LegendenRechteck(1);
        const QRectF a = dia.Plot()->axisRect(0)->rect();
        if (ort == Legendenort::Beste)
            continue;
        if (ort == Legendenort::Aussen) {
            EXPECT_GT(l.left(), a.right());
            continue;
        }
        const QString name = Legendenortnamen()[i];
        EXPECT_EQ(std::fabs(l.left() - a.left()) <= 1, name.endsWith(QLatin1String("left")));
        EXPECT_EQ(std::fabs(l.right() - a.right()) <= 2, name.endsWith(QLatin1String("right")));
        EXPECT_EQ(std::fabs(l.top() - a.top()) <= 1, name.startsWith(QLatin1String("top")));
        EXPECT_EQ(std::fabs(l.bottom() - a.bottom()) <= 2, name.startsWith(QLatin1String("bottom")));
    }
    EXPECT_FALSE(LegendenortAus(QStringLiteral("middle")));
}

// Curves drawn in the same line pattern differ in lightness (a greyscale
// print) and in colour as a protan reader sees it; no two curves share
// colour and pattern.
TEST(Kurvenstil, CurvesStayApartInGreyscaleAndForProtanReaders)
{
    constexpr double kHelligkeit = 15; // CIE L*
    constexpr double kProtan = 20;     // CIE76 delta E
    for (int i = 0; i < kStilPlaetze; ++i) {
        const Kurvenstil a = StilFuer(i);
        EXPECT_LE(LabVon(a.farbe).l, 75) << i << ": too light on white paper";
        for (int j = i + 1; j < kStilPlaetze; ++j) {
            const Kurvenstil b = StilFuer(j);
            EXPECT_FALSE(a.farbe == b.farbe && a.linie == b.linie) << i << " " << j;
            EXPECT_NE(a.symbol, b.symbol) << i << " " << j;
            if (a.farbe != b.farbe) {
                EXPECT_GE(Abstand(ProtanLab(a.farbe), ProtanLab(b.farbe)), kProtan) << i << " " << j;
            }
            if (a.linie == b.linie) {
                EXPECT_GE(std::fabs(LabVon(a.farbe).l - LabVon(b.farbe).l), kHelligkeit) << i << " " << j;
            }
        }
    }
    // The first curves are solid lines, later ones get patterns of their own.
    EXPECT_EQ(StilFuer(0).linie, Qt::SolidLine);
    EXPECT_NE(StilFuer(4).linie, Qt::SolidLine);
}

// The chart draws each series in its place's style, and the time axis
// leaves a little room before the first and after the last sample.
TEST_F(Figuren, SeriesTakeTheirStylesAndTheTimeAxisHasRoomAtItsEnds)
{
    Diagram dia;
    const int n = 30;
    for (int k = 0; k < 6; ++k)
        ASSERT_TRUE(dia.AddSeries(QStringLiteral("a.bmd"), 0, 1, k + 1, n, Minuten(n), Sinus(n, 1, k), QString(),
                                  QStringLiteral("Level")));
    Malen(dia, QSize(600, 400));
    for (int k = 0; k < 6; ++k) {
        const QPen stift = dia.Plot()->graph(k)->pen();
        EXPECT_EQ(stift.color(), StilFuer(k).farbe) << k;
        EXPECT_EQ(stift.style(), StilFuer(k).linie) << k;
    }
    const QCPRange zeit = dia.Plot()->axisRect(0)->axis(QCPAxis::atBottom)->range();
    const double erste = TagZuSekunden(kStart), letzte = TagZuSekunden(kStart + (n - 1) / 1440.0);
    const double spanne = letzte - erste;
    EXPECT_GT(erste - zeit.lower, 0.01 * spanne);
    EXPECT_GT(zeit.upper - letzte, 0.01 * spanne);
    EXPECT_LT(zeit.size(), 1.1 * spanne);
    // Statistics keep to the data's own range.
    EXPECT_DOUBLE_EQ(dia.Tmin(), kStart);
}
