/*
 * Tests the Diagram chart widget with GoogleTest. They cover grouping series by unit, gap values,
 * the ten-series limit, zoom history, cursor read-out, statistics, labels, removing and updating
 * series, printing, export, dialogs answered through a hook, and the signals sent to the host. The
 * fixture builds hourly series with Serie and reads the group layout back with Kanaele. Message
 * boxes and file-dialog answers go through `d.dialoge`: tests queue paths there and read the
 * recorded boxes back. Chart times are day numbers while the plot's axes hold seconds, so tests
 * convert with (day - 25569) * 86400. A last free-standing test checks how ImRechteck clips
 * polylines.
 */
#include "diagram/Diagram.h"
#include "diagram/Diagrammexport.h"
#include "diagram/Kurve.h"
#include "state/Programmzustand.h"

#include "data/Messdaten.h"
#include "settings/Regionalwerte.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <cmath>
#include <tuple>
#include <vector>

using namespace kovra;

namespace {

constexpr double kStart = 45000.0; // a day in 2023
// One hour as a fraction of a day, so kStart + i * kStunde is the i-th hourly sample; for example
// 1.5 * kStunde lies half an hour after the second sample.
constexpr double kStunde = 1.0 / 24;
// Tests put L into a value list where a sample is missing; the chart stores such samples as NaN,
// so the line breaks there.
constexpr double L = 1e308; // gap as the callers pass it

// A time of day as the chart writes it: in the system's long time format.
QString Uhr(int h, int m = 0)
{
    // Both the format and the rendering use the system locale, so expected cursor texts match
    // whatever locale the test machine runs with.
    const QLocale locale = QLocale::system();
    return locale.toString(QTime(h, m), LangesZeitformat(locale));
}

// GoogleTest builds a new fixture for each TEST_F, so every test starts with an empty diagramm.
class DiagramTest : public test::Testfall {
protected:
    // n hourly samples from kStart with the given values (or 0, 1, 2, ...).
    bool Serie(const QString& einheit, int kanal, std::vector<double> werte = {}, int n = 5, bool eigeneGruppe = false,
               int modul = 1)
    {
        // n only matters when no values are given; otherwise the count comes from werte.size().
        // For example Serie(u, k) yields 0, 1, 2, 3, 4.
        if (werte.empty())
            for (int i = 0; i < n; ++i)
                werte.push_back(i);
        // The samples are one hour apart from kStart; three values get the times kStart, kStart +
        // 1/24 and kStart + 2/24.
        std::vector<double> zeiten;
        for (std::size_t i = 0; i < werte.size(); ++i)
            zeiten.push_back(kStart + double(i) * kStunde);
        // The module number goes into the address text (modul 1 gives "Address 01") and the name
        // is "Kanal k". Cursor, statistics and dialog texts later show both. The return value is
        // whether the chart accepted the series.
        return diagramm.AddSeries(QStringLiteral("Address 0%1").arg(modul), 0, modul, kanal, int32_t(werte.size()),
                                  zeiten, werte, einheit, QStringLiteral("Kanal %1").arg(kanal), eigeneGruppe, 0, 0);
    }

    // The channels of every group, e.g. {{1, 3}, {2}}.
    std::vector<std::vector<int>> Kanaele() const
    {
        // Groups and series are numbered from 1. The result lists, for each group, the source
        // channels of its series in order.
        std::vector<std::vector<int>> gruppen;
        for (int g = 1; g <= diagramm.NumGroups(); ++g) {
            gruppen.emplace_back();
            for (int s = 1; s <= diagramm.NumSeries(g); ++s)
                gruppen.back().push_back(diagramm.QuellKanal(g, s));
        }
        return gruppen;
    }

    Diagram diagramm;
};

TEST_F(DiagramTest, SeriesOfOneUnitShareAGroupAndAxis)
{
    struct Fall {
        std::vector<QString> einheiten;
        std::vector<bool> eigene;
        std::vector<std::vector<int>> gruppen; // channels per group
    };
    // Columns: the unit of each series in the order added, whether it asks for its own group, and
    // the expected channels per group. In the last case "mS/cm" and "µS/cm" stay apart, so
    // distinct units are never merged.
    const Fall faelle[] = {
        {{"°C", "pH", "°C"}, {false, false, false}, {{1, 3}, {2}}},
        // blank units are one unit, whether " " or ""
        {{" ", "", "mg/l", " "}, {false, false, false, false}, {{1, 2, 4}, {3}}},
        // a series that asks for its own group gets one; later ones of that unit go to the shared group
        {{"°C", "°C", "°C"}, {false, true, false}, {{1, 3}, {2}}},
        {{"mS/cm", "µS/cm", "%", "mS/cm"}, {false, false, false, false}, {{1, 4}, {2}, {3}}},
    };
    for (const auto& fall : faelle) {
        // A fresh chart per case, so groups from the previous case do not carry over.
        Diagram dia;
        for (std::size_t i = 0; i < fall.einheiten.size(); ++i) {
            const std::vector<double> t{kStart, kStart + kStunde}, y{1, 2};
            ASSERT_TRUE(dia.AddSeries(QStringLiteral("Address 01"), 0, 1, int(i) + 1, 2, t, y, fall.einheiten[i],
                                      QStringLiteral("c"), fall.eigene[i], 0, 0));
        }
        std::vector<std::vector<int>> gruppen;
        for (int g = 1; g <= dia.NumGroups(); ++g) {
            gruppen.emplace_back();
            for (int s = 1; s <= dia.NumSeries(g); ++s)
                gruppen.back().push_back(dia.QuellKanal(g, s));
        }
        // The first unit is streamed as context, so a failure shows which case broke.
        EXPECT_EQ(gruppen, fall.gruppen) << fall.einheiten.front().toStdString();
        // One value axis per group, all over the same time range.
        EXPECT_EQ(dia.Plot()->axisRectCount(), dia.NumGroups());
        EXPECT_EQ(dia.Plot()->graphCount(), int(fall.einheiten.size()));
        // Group numbers outside 1..NumGroups() report zero series instead of failing; Kanaele and
        // the other loops rely on this.
        EXPECT_EQ(dia.NumSeries(0), 0);
        EXPECT_EQ(dia.NumSeries(dia.NumGroups() + 1), 0);
    }
}

TEST_F(DiagramTest, GapValueBreaksTheLine)
{
    struct Fall {
        std::vector<double> werte;
        std::vector<bool> luecke;
    };
    // Each case gives the values and whether each one should end up as a gap (NaN). The gap sample
    // stays in the data, so the data size equals the input size.
    const Fall faelle[] = {
        {{1, L, 3, 4}, {false, true, false, false}},
        {{L, 2, 3, L}, {true, false, false, true}},
        // error values below the gap marker are drawn; the caller turns them into gaps
        {{99999999, 100000000, 5}, {false, false, false}},
        {{1, std::nan(""), 3}, {false, true, false}},
    };
    for (const auto& fall : faelle) {
        Diagram dia;
        std::vector<double> t;
        for (std::size_t i = 0; i < fall.werte.size(); ++i)
            t.push_back(kStart + double(i) * kStunde);
        ASSERT_TRUE(dia.AddSeries(QStringLiteral("a"), 0, 1, 1, int32_t(t.size()), t, fall.werte, QStringLiteral("pH"),
                                  QStringLiteral("pH"), false, 0, 0));
        // The single series is graph 0 of the plot.
        auto daten = dia.Plot()->graph(0)->data();
        ASSERT_EQ(daten->size(), int(fall.werte.size()));
        for (std::size_t i = 0; i < fall.werte.size(); ++i) {
            // NaN never equals itself, so gaps are checked with isnan, and the value is compared
            // only where a real value is expected.
            EXPECT_EQ(std::isnan(daten->at(int(i))->value), fall.luecke[i]) << i;
            if (!fall.luecke[i]) {
                EXPECT_EQ(daten->at(int(i))->value, fall.werte[i]);
            }
        }
        // The value axis spans the drawn values only.
        EXPECT_LT(dia.Ymax(1), 1e9);
    }
}

TEST_F(DiagramTest, TenSeriesAtMostWithOneMessagePerBatch)
{
    struct Fall {
        int vorhanden, hinzu;
        bool batch;
        int danach, meldungen;
    };
    // Columns: series already present, series added, batch mode during the additions, series
    // afterwards, warnings shown. Without batch mode each refused series gives its own warning (8
    // + 5 refuses 3 and shows 3). In batch mode the refusals share a single warning.
    const Fall faelle[] = {
        {0, 10, false, 10, 0}, {8, 3, false, 10, 1}, {8, 5, false, 10, 3}, {8, 5, true, 10, 1}, {10, 1, true, 10, 1},
    };
    for (const auto& fall : faelle) {
        Diagram dia;
        const std::vector<double> t{kStart}, y{1};
        // The return value of AddSeries is ignored here; the count comes from NumSeries over all
        // groups.
        const auto hinzufuegen = [&](int k) {
            dia.AddSeries(QStringLiteral("a"), 0, 1, k, 1, t, y, QStringLiteral("°C"), QStringLiteral("T"), false, 0,
                          0);
        };
        for (int k = 1; k <= fall.vorhanden; ++k)
            hinzufuegen(k);
        // Batch mode covers only the additions past the first fill, so a warning can only come
        // from them.
        dia.SetBatchMode(fall.batch);
        for (int k = 1; k <= fall.hinzu; ++k)
            hinzufuegen(fall.vorhanden + k);
        // Batch mode is switched off before the boxes are counted, so a warning held for the batch
        // has been shown by then.
        dia.SetBatchMode(false);
        int serien = 0;
        for (int g = 1; g <= dia.NumGroups(); ++g)
            serien += dia.NumSeries(g);
        EXPECT_EQ(serien, fall.danach);
        // d.dialoge lives for the whole test, not per case, so it is emptied after each case.
        ASSERT_EQ(d.dialoge.boxen.size(), fall.meldungen);
        for (const auto& box : d.dialoge.boxen) {
            EXPECT_EQ(box.text, QStringLiteral("Data could not be displayed: Max. of 10 curves per diagram!"));
            EXPECT_EQ(box.art, Meldungsart::Warnung);
        }
        d.dialoge.boxen.clear();
    }
}

TEST_F(DiagramTest, ZoomZoomBackAndZoomAll)
{
    // Five hourly values span four hours.
    Serie(QStringLiteral("°C"), 1, {10, 20, 30, 40, 50}); // 4 hours of data
    Serie(QStringLiteral("pH"), 2, {7, 7.5, 8, 8.5, 9});
    // The full range is kept, so the steps after ZoomBack and ZoomAll can be compared with it.
    const double voll0 = diagramm.Tmin(), voll1 = diagramm.Tmax();
    ASSERT_DOUBLE_EQ(voll0, kStart);
    ASSERT_DOUBLE_EQ(voll1, kStart + 4 * kStunde);
    // The automatic value range reaches at least the largest value (50) but less than 5 above it.
    const double y1 = diagramm.Ymax(1), y2 = diagramm.Ymax(2);
    EXPECT_GE(y1, 50);
    EXPECT_LT(y1, 55);

    enum Schritt { Zoom1, Zoom2, Falsch, Zurueck, Alles };
    struct Fall {
        Schritt schritt;
        double tmin, tmax, ymax1, ymax2;
        int zoomed1, zoomed2;
    };
    // a is hour 1, b is hour 2 and c is hour 1.5 after kStart.
    const double a = kStart + kStunde, b = kStart + 2 * kStunde, c = kStart + 1.5 * kStunde;
    // Columns: the step, then the expected time range, the Ymax of both groups and the zoom depth
    // of each group. Zoom2 after Zoom1 narrows the time to a..c and sets group 2 to 7..8 (depth
    // 2). Two Zurueck steps lead back to the full range, and a third changes nothing. ZoomAll is
    // itself a step, so the Zurueck after it returns to a..b with pH up to 8.5.
    const Fall faelle[] = {
        {Zoom1, a, b, 30, y2, 1, 1}, // the time axis is shared: both groups count as zoomed
        {Zoom2, a, c, 30, 8, 2, 2},
        {Falsch, a, c, 30, 8, 2, 2}, // refused, nothing changes
        {Zurueck, a, b, 30, y2, 1, 1},
        {Zurueck, voll0, voll1, y1, y2, 0, 0},
        {Zurueck, voll0, voll1, y1, y2, 0, 0}, // nothing left to go back to
        {Zoom2, a, b, y1, 8.5, 1, 1},
        {Alles, voll0, voll1, y1, y2, 0, 0},
        {Zurueck, a, b, y1, 8.5, 1, 1}, // Zoom All can be taken back too
    };
    int nr = 0;
    for (const auto& fall : faelle) {
        switch (fall.schritt) {
        // Zoom takes the group, the time range and the value range. Zoom2 takes its end time from
        // the case, so the same step zooms to c or to b.
        case Zoom1: EXPECT_TRUE(diagramm.Zoom(1, a, b, 20, 30)); break;
        case Zoom2: EXPECT_TRUE(diagramm.Zoom(2, a, fall.tmax, 7, fall.ymax2)); break;
        // Each call is refused: group 3 does not exist, the times are reversed, and the value
        // range is empty.
        case Falsch:
            EXPECT_FALSE(diagramm.Zoom(3, a, b, 0, 1));
            EXPECT_FALSE(diagramm.Zoom(1, b, a, 0, 1));
            EXPECT_FALSE(diagramm.Zoom(1, a, b, 1, 1));
            break;
        case Zurueck: diagramm.ZoomBack(); break;
        case Alles: diagramm.ZoomAll(); break;
        }
        EXPECT_DOUBLE_EQ(diagramm.Tmin(), fall.tmin) << "step " << nr;
        EXPECT_DOUBLE_EQ(diagramm.Tmax(), fall.tmax) << "step " << nr;
        EXPECT_DOUBLE_EQ(diagramm.Ymax(1), fall.ymax1) << "step " << nr;
        EXPECT_DOUBLE_EQ(diagramm.Ymax(2), fall.ymax2) << "step " << nr;
        EXPECT_EQ(diagramm.Zoomed(1), fall.zoomed1) << "step " << nr;
        EXPECT_EQ(diagramm.Zoomed(2), fall.zoomed2) << "step " << nr;
        // What the plot shows is what the chart reports; unzoomed with 2 %
        // of the span free at either end.
        const QCPRange zeit = diagramm.Plot()->axisRect(1)->axis(QCPAxis::atBottom)->range();
        // Unzoomed, the axis shows 2 % of the span as a margin at each end. Over the full four
        // hours that is 0.08 h, so the left edge sits at kStart - 0.08 h; zoomed views have no
        // margin.
        const double rand = fall.zoomed1 ? 0 : 0.02 * (fall.tmax - fall.tmin);
        // The plot axis holds seconds; dividing by 86400 and adding 25569 turns it back into a day
        // number.
        EXPECT_NEAR(zeit.lower / 86400 + 25569, fall.tmin - rand, 1e-9) << "step " << nr;
        // The value axis of the second axis rect (group 2) shows exactly Ymax(2), with no margin.
        EXPECT_DOUBLE_EQ(diagramm.Plot()->axisRect(1)->axis(QCPAxis::atLeft)->range().upper, fall.ymax2);
        ++nr;
    }
}

TEST_F(DiagramTest, MouseZoomsTimeAndWheelTurnsAreOneStep)
{
    Serie(QStringLiteral("°C"), 1, {10, 20, 30, 40, 50});
    // The widget needs a real size and must be shown, or the pixel mapping of the axes has no
    // geometry.
    diagramm.resize(800, 600);
    diagramm.show();
    QCustomPlot* plot = diagramm.Plot();
    plot->replot();
    QCPAxis* x = plot->axisRect(0)->axis(QCPAxis::atBottom);
    QCPAxis* y = plot->axisRect(0)->axis(QCPAxis::atLeft);
    // Turns a day number into a pixel column through the axis's seconds.
    const auto pixelX = [&](double tag) { return int(std::lround(x->coordToPixel((tag - 25569) * 86400))); };
    // Pixel rows grow downwards, so the row for 40 is above the row for 20.
    const int oben = int(y->coordToPixel(40)), unten = int(y->coordToPixel(20));

    // Rubber band over the second and third hour, from 20 to 40.
    emit plot->selectionRect()->accepted(
        QRect(QPoint(pixelX(kStart + kStunde), oben), QPoint(pixelX(kStart + 3 * kStunde), unten)), nullptr);
    // Pixel rounding of the rubber band costs precision, so the times need only lie within 1 % of
    // an hour.
    EXPECT_NEAR(diagramm.Tmin(), kStart + kStunde, 0.01 * kStunde);
    EXPECT_NEAR(diagramm.Tmax(), kStart + 3 * kStunde, 0.01 * kStunde);
    EXPECT_NEAR(diagramm.Ymin(1), 20, 0.2);
    EXPECT_NEAR(diagramm.Ymax(1), 40, 0.2);
    EXPECT_EQ(diagramm.Zoomed(1), 1);
    plot->replot();

    // Three notches in around the middle hour narrow the time range around it.
    const double breite = diagramm.Tmax() - diagramm.Tmin();
    // The wheel is turned over hour 2, halfway between the rows for 20 and 40.
    const QPointF mitte(pixelX(kStart + 2 * kStunde), (oben + unten) / 2);
    // Each event carries an angle delta of 120, which is one notch.
    for (int i = 0; i < 3; ++i) {
        QWheelEvent rad(mitte, plot->mapToGlobal(mitte), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &rad);
    }
    // Each notch keeps 85 % of the time span, so three notches leave 0.85³ ≈ 0.614 of it; two
    // hours become about 1.23 h. The span shrinks around the mouse position, so the middle stays
    // near hour 2.
    EXPECT_NEAR(diagramm.Tmax() - diagramm.Tmin(), breite * std::pow(0.85, 3), 1e-9);
    EXPECT_NEAR((diagramm.Tmin() + diagramm.Tmax()) / 2, kStart + 2 * kStunde, 0.02 * kStunde);
    EXPECT_NEAR(diagramm.Ymax(1), 40, 0.2); // the value axis stays

    // One Zoom Back undoes all notches, the next one the rubber band.
    diagramm.ZoomBack();
    // The three wheel notches count as one zoom step, so a single ZoomBack restores the
    // rubber-band width.
    EXPECT_NEAR(diagramm.Tmax() - diagramm.Tmin(), breite, 1e-9);
    diagramm.ZoomBack();
    EXPECT_DOUBLE_EQ(diagramm.Tmin(), kStart);
    EXPECT_EQ(diagramm.Zoomed(1), 0);
}

TEST_F(DiagramTest, CursorReadsTheNearestSampleOrInterpolatesOnRequest)
{
    // Series 1 has a gap at hour 2. Series 2 has samples only at hours 0 and 1, so later times
    // read its last sample.
    Serie(QStringLiteral("°C"), 1, {10, 20, L, 40, 50});
    Serie(QStringLiteral("pH"), 2, {7, 8}, 2);
    struct Fall {
        double zeit;
        bool interpolation;
        double wert1, wert2; // NaN: no value
        QString text1;
    };
    const double nan = std::nan("");
    // Without interpolation the nearest sample wins: 0.75 h reads 20 at hour 1, and 1.75 h lands
    // on the gap at hour 2, which gives NaN and "-". With interpolation 0.25 h gives 10 + 0.25 *
    // (20 − 10) = 12.5 and 7 + 0.25 * (8 − 7) = 7.25, without a time. At 1.5 h one neighbour is
    // the gap, so hour 1 is read instead.
    const Fall faelle[] = {
        {kStart, false, 10, 7, "Kanal 1 (Address 01): 10 °C  (" + Uhr(0) + ")"},
        // The nearest sample, with its own time, not a value nobody measured.
        {kStart + 0.25 * kStunde, false, 10, 7, "Kanal 1 (Address 01): 10 °C  (" + Uhr(0) + ")"},
        {kStart + 0.75 * kStunde, false, 20, 8, "Kanal 1 (Address 01): 20 °C  (" + Uhr(1) + ")"},
        {kStart + 1.75 * kStunde, false, nan, 8, "Kanal 1 (Address 01): -"}, // nearest is a gap
        {kStart + 3.4 * kStunde, false, 40, 8, "Kanal 1 (Address 01): 40 °C  (" + Uhr(3) + ")"},
        // Interpolated on request between the samples; next to a gap or past the
        // end the nearest sample, with its own time.
        {kStart + 0.25 * kStunde, true, 12.5, 7.25, "Kanal 1 (Address 01): 12.5 °C"},
        {kStart + 1.5 * kStunde, true, 20, 8, "Kanal 1 (Address 01): 20 °C  (" + Uhr(1) + ")"},
        {kStart + 3.5 * kStunde, true, 45, 8, "Kanal 1 (Address 01): 45 °C"},
    };
    // The cursor is switched on once; each case only moves it and changes the interpolation mode.
    diagramm.ToggleCursor();
    ASSERT_TRUE(diagramm.CursorVisible());
    for (const auto& fall : faelle) {
        diagramm.SetInterpolation(fall.interpolation);
        diagramm.SetzeCursorZeit(fall.zeit);
        // CursorWert takes the group and the series; group 2 holds only the pH series.
        const double w1 = diagramm.CursorWert(1, 1), w2 = diagramm.CursorWert(2, 1);
        EXPECT_EQ(std::isnan(w1), std::isnan(fall.wert1)) << fall.zeit;
        EXPECT_EQ(std::isnan(w2), std::isnan(fall.wert2)) << fall.zeit;
        if (!std::isnan(fall.wert1)) {
            EXPECT_NEAR(w1, fall.wert1, 1e-9);
        }
        if (!std::isnan(fall.wert2)) {
            EXPECT_NEAR(w2, fall.wert2, 1e-9);
        }
        // Group 1 has one series, so its text has two lines: first the cursor's date and time,
        // then that series.
        const QStringList zeilen = diagramm.CursorText(1).split(QLatin1Char('\n'));
        ASSERT_EQ(zeilen.size(), 2);
        EXPECT_EQ(zeilen[1], fall.text1);
    }
    diagramm.SetzeCursorZeit(kStart + 0.5 * kStunde);
    // The first line is the cursor's date followed by its time in the long format.
    EXPECT_EQ(diagramm.CursorText(1).split(QLatin1Char('\n')).first(), QStringLiteral("15.03.2023 ") + Uhr(0, 30));
    // A group that does not exist reads as NaN.
    EXPECT_TRUE(std::isnan(diagramm.CursorWert(3, 1)));

    // A time off the axis (a view restored with another zoom) moves into the middle.
    diagramm.SetzeCursorZeit(kStart - kStunde);
    // A time left of the shown range is replaced by the middle of that range.
    EXPECT_DOUBLE_EQ(diagramm.CursorZeit(), (diagramm.Tmin() + diagramm.Tmax()) / 2);
    diagramm.SetzeCursorZeit(kStart + 3 * kStunde);
    // After zooming to hours 0..1, the cursor at hour 3 lies off the axis and is moved into the
    // new range.
    ASSERT_TRUE(diagramm.Zoom(1, kStart, kStart + kStunde, 0, 60));
    EXPECT_GE(diagramm.CursorZeit(), kStart);
    EXPECT_LE(diagramm.CursorZeit(), kStart + kStunde);
}

TEST_F(DiagramTest, ReadOutUsesTheChannelsDecimalsAndLIdTexts)
{
    // Only two samples: the cursor at 0.1 h reads 17.82986, which one decimal place turns into
    // "17.8".
    Serie(QStringLiteral("°C"), 1, {17.82986, 18.1});
    // A blank unit in a group of its own, with values 1, 2, 1 that stand for places.
    Serie(QStringLiteral(""), 2, {1, 2, 1}, 3, true);
    Diagram::Wertdarstellung temperatur;
    temperatur.nachkommastellen = 1;
    Diagram::Wertdarstellung orte;
    orte.nachkommastellen = 0;
    // The texts map a value to what is shown in its place; here 1 and 2 name two places.
    orte.texte = {{1, QStringLiteral("Inlet")}, {2, QStringLiteral("Outlet")}};
    ASSERT_TRUE(diagramm.SetzeWertdarstellung(1, 1, temperatur));
    ASSERT_TRUE(diagramm.SetzeWertdarstellung(2, 1, orte));
    // Group 3 does not exist, so the setting is refused.
    EXPECT_FALSE(diagramm.SetzeWertdarstellung(3, 1, orte));
    diagramm.ToggleCursor();
    diagramm.SetzeCursorZeit(kStart + 0.1 * kStunde);
    // The decimal point comes from the system locale, so the test holds under any locale.
    EXPECT_EQ(diagramm.CursorText(1).split(QLatin1Char('\n')).value(1),
              "Kanal 1 (Address 01): 17" + QLocale::system().decimalPoint() + "8 °C  (" + Uhr(0) + ")");
    diagramm.SetzeCursorZeit(kStart + 0.9 * kStunde);
    // At 0.9 h the nearest sample is the second one with value 2, which reads as its text and not
    // as a number.
    EXPECT_EQ(diagramm.CursorText(2), "Kanal 2 (Address 01): Outlet  (" + Uhr(1) + ")");
    // Drawn as steps, the axis named by the places.
    diagramm.resize(800, 600);
    diagramm.show();
    diagramm.Plot()->replot();
    const QCPGraph* stufen = diagramm.Plot()->graph(1);
    // A series shown as texts is drawn as steps, each value held until the next sample.
    EXPECT_EQ(stufen->lineStyle(), QCPGraph::lsStepLeft);
    auto* ticker = dynamic_cast<QCPAxisTickerText*>(stufen->valueAxis()->ticker().data());
    ASSERT_TRUE(ticker);
    // The value axis gets a text ticker whose tick at value 2 carries the text of 2.
    EXPECT_EQ(ticker->ticks().value(2), QStringLiteral("Outlet"));
}

TEST_F(DiagramTest, StatisticsOfTheZoomedRangeAreExact)
{
    // Hourly 1..10 °C with a gap at hour 4, and a pH series of its own.
    Serie(QStringLiteral("°C"), 1, {1, 2, 3, 4, L, 6, 7, 8, 9, 10});
    Serie(QStringLiteral("pH"), 2, {7.25, 7.5}, 2);
    struct Fall {
        // Each case zooms group 1 to these hours, and the statistics are taken over that range.
        // The standard deviation divides by count − 1.
        double von, bis; // hours from kStart; both ends included
        int64_t anzahl;
        double min, max, mittel, s;
    };
    // Third case: hours 2 to 5 hold 3, 4, a gap and 6. The sum 13 gives a mean of 13/3, the
    // squares 9 + 16 + 36 = 61, and 61 − 13²/3 = 14/3 squared deviations over 2. The fourth case
    // holds only the gap, so the count is 0 and all else is NaN; the fifth holds only hour 7.
    const Fall faelle[] = {
        // sum 50, sum of squares 360: squared deviations 360 - 50²/9 = 740/9
        {0, 9, 9, 1, 10, 50.0 / 9, std::sqrt(740.0 / 9 / 8)},
        // 6, 7, 8, 9, 10: mean 8, squared deviations 4 + 1 + 0 + 1 + 4
        {5, 9, 5, 6, 10, 8, std::sqrt(10.0 / 4)},
        // 3, 4, 6 around the gap at hour 4
        {2, 5, 3, 3, 6, 13.0 / 3, std::sqrt(14.0 / 3 / 2)},
        {4, 4.5, 0, NAN, NAN, NAN, NAN}, // only the gap
        {6.5, 7.2, 1, 8, 8, 8, NAN},     // one value has no deviation
    };
    for (const auto& f : faelle) {
        // Zooming group 1 also sets the time range, and the statistics follow that range.
        ASSERT_TRUE(diagramm.Zoom(1, kStart + f.von * kStunde, kStart + f.bis * kStunde, 0, 11));
        const diagramm::Statistik st = diagramm.SerienStatistik(1, 1);
        EXPECT_EQ(st.anzahl, f.anzahl) << f.von;
        for (auto [ist, soll] :
             {std::pair{st.min, f.min}, {st.max, f.max}, {st.mittel, f.mittel}, {st.standardabweichung, f.s}}) {
            // NaN expectations are checked with isnan, since NaN never compares equal.
            if (std::isnan(soll))
                EXPECT_TRUE(std::isnan(ist)) << f.von;
            else
                EXPECT_DOUBLE_EQ(ist, soll) << f.von;
        }
    }
    // The panel follows the zoom and copies as text.
    diagramm.ToggleStatistics();
    ASSERT_TRUE(diagramm.StatisticsVisible());
    // Hours 2 to 5 again, with the statistics panel on, so its text reflects this zoom.
    diagramm.Zoom(1, kStart + 2 * kStunde, kStart + 5 * kStunde, 0, 11);
    const QStringList zeilen = diagramm.StatistikText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(zeilen.size(), 4); // range, heading, two series
    EXPECT_TRUE(zeilen[0].startsWith(QStringLiteral("15.03.2023 ") + Uhr(2)));
    // Columns are separated by tabs: the series name with its unit, then count, min and max; hours
    // 2..5 give 3 values from 3 to 6.
    EXPECT_EQ(zeilen[2].split(QLatin1Char('\t')).mid(0, 4), QStringList({"Kanal 1 (Address 01) [°C]", "3", "3", "6"}));
    // The pH samples lie at hours 0 and 1 only, so none fall in hours 2..5.
    EXPECT_EQ(zeilen[3].split(QLatin1Char('\t')).value(1), QStringLiteral("0")) << "no pH sample from hour 2 on";
    diagramm.ZoomAll();
    // After ZoomAll the °C series counts all 9 of its values; the gap is not counted.
    EXPECT_EQ(diagramm.StatistikText().split(QLatin1Char('\n')).value(2).split(QLatin1Char('\t')).value(1),
              QStringLiteral("9"));
}

TEST_F(DiagramTest, LegendAndCursorBoxKeepOffTheDataAndTheLegendFollowsTheMouse)
{
    // A rising line fills the top right and bottom left corners.
    Serie(QStringLiteral("°C"), 1, {10, 20, 30, 40, 50, 60, 70, 80, 90});
    diagramm.resize(800, 600);
    diagramm.show();
    diagramm.ToggleCursor();
    QCustomPlot* plot = diagramm.Plot();
    plot->replot();
    QCPAxisRect* rect = plot->axisRect(0);
    // The legend is element 0 of the rect's inset layout. The rising line leaves the top left
    // free, so the legend sits there within 2 pixels.
    const auto* ecke = qobject_cast<QCPLegend*>(rect->insetLayout()->elementAt(0));
    ASSERT_TRUE(ecke);
    EXPECT_LE((ecke->outerRect().topLeft() - rect->rect().topLeft()).manhattanLength(), 2) << "top left";
    QCPItemText* cursorKasten = nullptr;
    // The last text item in the plot is taken as the cursor's box.
    for (int i = 0; i < plot->itemCount(); ++i)
        if (auto* text = qobject_cast<QCPItemText*>(plot->item(i)))
            cursorKasten = text;
    ASSERT_TRUE(cursorKasten);
    EXPECT_EQ(cursorKasten->positionAlignment(), Qt::AlignBottom | Qt::AlignRight);

    // Dragged by the mouse: the legend moves, nothing is zoomed, the cursor stays.
    diagramm.ToggleCursor();
    const double cursor = diagramm.CursorZeit();
    const QCPLegend* legende = qobject_cast<QCPLegend*>(rect->insetLayout()->elementAt(0));
    ASSERT_TRUE(legende);
    const QPoint von = legende->outerRect().center();
    const QPoint nach = von + QPoint(300, 250);
    // Press, move and release with the left button make a drag. The move event has no button of
    // its own, only the held left button.
    QMouseEvent druck(QEvent::MouseButtonPress, von, plot->mapToGlobal(von), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(plot, &druck);
    QMouseEvent zug(QEvent::MouseMove, nach, plot->mapToGlobal(nach), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &zug);
    QMouseEvent los(QEvent::MouseButtonRelease, nach, plot->mapToGlobal(nach), Qt::LeftButton, Qt::NoButton,
                    Qt::NoModifier);
    QApplication::sendEvent(plot, &los);
    plot->replot();
    // The legend's centre follows the mouse to where it was released, within 2 pixels.
    EXPECT_NEAR(legende->outerRect().center().x(), nach.x(), 2);
    EXPECT_NEAR(legende->outerRect().center().y(), nach.y(), 2);
    // The drag started on the legend, so it neither opens a rubber band nor changes the zoom.
    EXPECT_EQ(diagramm.Zoomed(1), 0);
    EXPECT_EQ(diagramm.CursorZeit(), cursor);
}

TEST_F(DiagramTest, AxisTitlesFitTheirAreasHoweverManyGroups)
{
    // Six units give six groups, and so six axis rects stacked in the widget.
    const char* einheiten[] = {"°C", "pH", "mV", "µS/cm", "mg/l", "%Sat"};
    int kanal = 0;
    for (const char* e : einheiten)
        Serie(QString::fromUtf8(e), ++kanal);
    diagramm.show();
    // The smaller size crowds the six rects, so titles and tick labels have less room.
    for (const QSize groesse : {QSize(900, 700), QSize(500, 320)}) {
        diagramm.resize(groesse);
        QCustomPlot* plot = diagramm.Plot();
        plot->replot();
        ASSERT_EQ(plot->axisRects().size(), 6);
        for (QCPAxisRect* rect : plot->axisRects()) {
            const QCPAxis* y = rect->axis(QCPAxis::atLeft);
            // A value axis title runs vertically, so its text width must fit the height of its
            // rect.
            EXPECT_LE(QFontMetrics(y->labelFont()).horizontalAdvance(y->label()), rect->outerRect().height())
                << qPrintable(y->label()) << " at " << groesse.height();
            EXPECT_FALSE(y->label().isEmpty());
            const int ticks = int(y->tickVector().size());
            // The tick labels stack vertically: their count times the line height must fit the
            // rect's height, with 20 pixels of slack.
            EXPECT_LE(ticks * QFontMetrics(y->tickLabelFont()).height(), rect->rect().height() + 20)
                << groesse.height();
        }
    }
}

TEST_F(DiagramTest, TimeAxisWritesTheDateOnceAndTimesInTheSystemsFormat)
{
    // From 22:00 to 03:00 of the next day.
    Serie(QStringLiteral("°C"), 1, {1, 2, 3, 4, 5, 6});
    diagramm.resize(900, 400);
    diagramm.show();
    // The zoom starts two hours before kStart, so the range crosses midnight.
    ASSERT_TRUE(diagramm.Zoom(1, kStart - 2 * kStunde, kStart + 3 * kStunde, 0, 10));
    QCustomPlot* plot = diagramm.Plot();
    plot->replot();
    const QCPAxis* x = plot->axisRect(0)->axis(QCPAxis::atBottom);
    const QVector<double> ticks = x->tickVector();
    const QVector<QString> texte = x->tickVectorLabels();
    ASSERT_GE(ticks.size(), 4);
    int mitDatum = 0;
    for (int i = 0; i < ticks.size(); ++i) {
        // Round hours (or halves), seconds only below a minute.
        EXPECT_EQ(std::fmod(ticks[i], 1800.0), 0.0) << qPrintable(texte[i]);
        // A label holds the time on its first line and, where present, the date on a second line.
        const QString uhr = texte[i].section(QLatin1Char('\n'), 0, 0);
        // The time of a tick is read as UTC seconds since the epoch.
        const QTime zeit = QDateTime::fromSecsSinceEpoch(qint64(ticks[i]), Qt::UTC).time();
        EXPECT_EQ(uhr, QLocale::system().toString(zeit, QLocale::system().timeFormat(QLocale::ShortFormat)));
        mitDatum += texte[i].contains(QLatin1Char('\n'));
    }
    // The first tick's label ends with the date of the day the range begins.
    EXPECT_TRUE(texte.first().endsWith(QStringLiteral("14.03.2023")));
    EXPECT_EQ(mitDatum, 2) << "the first tick and midnight";
}

TEST_F(DiagramTest, LabelsCountAndGo)
{
    // The gap makes sample 3 of series 1 a gap, so no label can go there.
    Serie(QStringLiteral("°C"), 1, {10, 20, L, 40});
    Serie(QStringLiteral("pH"), 2, {7, 8, 9});
    // The third series is °C again, so it joins group 1 as its second series.
    Serie(QStringLiteral("°C"), 3, {1, 2, 3}); // group 1, series 2
    struct Fall {
        int gruppe, serie;
        int32_t punkt;
        const char* text;
        bool angenommen;
    };
    // AddLabel takes the group, the series, the sample number counted from 1, and the text.
    // Refused: the gap sample, samples 0 and 5 (series 1 has four), series 3 and group 3, which do
    // not exist, and an empty text.
    const Fall faelle[] = {
        {1, 1, 1, "start", true},      {2, 1, 3, "end", true},       {1, 2, 2, "second", true},
        {1, 1, 3, "gap", false},       {1, 1, 0, "none", false},     {1, 1, 5, "after", false},
        {1, 3, 1, "no series", false}, {3, 1, 1, "no group", false}, {1, 1, 2, "", false},
    };
    int erwartet = 0;
    for (const auto& fall : faelle) {
        EXPECT_EQ(diagramm.AddLabel(fall.gruppe, fall.serie, fall.punkt, QString::fromUtf8(fall.text)), fall.angenommen)
            << fall.text;
        erwartet += fall.angenommen;
        // Only accepted labels raise the count.
        EXPECT_EQ(diagramm.LabelCount(), erwartet);
    }
    EXPECT_TRUE(diagramm.HasLabels());
    // Label numbers past the count read as an empty text.
    EXPECT_EQ(diagramm.LabelText(4), QString());

    // (text, group, series, point) of every label after each removal: labels
    // of the removed series go, the later ones move up with their series.
    using Labels = std::vector<std::tuple<QString, int, int, int32_t>>;
    const auto labels = [&] {
        Labels l;
        for (int i = 1; i <= diagramm.LabelCount(); ++i)
            l.emplace_back(diagramm.LabelText(i), diagramm.LabelGroup(i), diagramm.LabelSeries(i),
                           diagramm.LabelPoint(i));
        return l;
    };
    EXPECT_EQ(labels(), (Labels{{"start", 1, 1, 1}, {"end", 2, 1, 3}, {"second", 1, 2, 2}}));
    // Removing group 1, series 1 drops "start". Channel 3 becomes series 1 of group 1, and
    // "second" moves with it.
    EXPECT_TRUE(diagramm.RemoveSeries(1, 1));
    EXPECT_EQ(labels(), (Labels{{"end", 2, 1, 3}, {"second", 1, 1, 2}}));
    // Group 1 is now empty and goes away, so the pH group becomes group 1 and its label follows.
    EXPECT_TRUE(diagramm.RemoveSeries(1, 1));
    EXPECT_EQ(labels(), (Labels{{"end", 1, 1, 3}}));

    diagramm.DeleteLabels();
    EXPECT_EQ(diagramm.LabelCount(), 0);
    EXPECT_FALSE(diagramm.HasLabels());
}

TEST_F(DiagramTest, RemoveSeriesAnswersWhetherSeriesRemain)
{
    struct Fall {
        int gruppe, serie;
        bool antwort;
        std::vector<std::vector<int>> danach;
    };
    // Start: group 1 °C channels 1, 3; group 2 pH channel 2.
    const Fall faelle[] = {
        {1, 3, true, {{1, 3}, {2}}},                                                // no such series: nothing changes
        {0, 1, true, {{1, 3}, {2}}}, {1, 1, true, {{3}, {2}}}, {1, 1, true, {{2}}}, // the group goes, pH moves up
        {1, 1, false, {}},           {1, 1, false, {}},
    };
    Serie(QStringLiteral("°C"), 1);
    Serie(QStringLiteral("pH"), 2);
    Serie(QStringLiteral("°C"), 3);
    // A zoom is active while the series are removed.
    diagramm.Zoom(1, kStart, kStart + kStunde, 0, 1);
    for (const auto& fall : faelle) {
        EXPECT_EQ(diagramm.RemoveSeries(fall.gruppe, fall.serie), fall.antwort);
        EXPECT_EQ(Kanaele(), fall.danach);
        // At most two groups exist here, so the graph count must equal the series of groups 1 and
        // 2.
        EXPECT_EQ(diagramm.Plot()->graphCount(), diagramm.NumSeries(1) + diagramm.NumSeries(2));
        // CloseRequested is the inverse of the answer: it turns true once no series remain.
        EXPECT_EQ(diagramm.CloseRequested(), !fall.antwort);
    }
    // An empty diagram still draws its frame and asks to be closed until it gets a series again.
    EXPECT_EQ(diagramm.Plot()->axisRectCount(), 1);
    // A new series ends the close request.
    Serie(QStringLiteral("pH"), 4);
    EXPECT_FALSE(diagramm.CloseRequested());
}

TEST_F(DiagramTest, UpdateSeriesTakesItsChannelFromTheMatrix)
{
    Serie(QStringLiteral("°C"), 2, {1, 2, 3}, 3, false, 1);
    // The same channel number under module 7 stays a series apart; an update for module 1 must
    // leave it alone.
    Serie(QStringLiteral("°C"), 2, {5, 5}, 2, false, 7); // same channel, other window
    diagramm.AddLabel(1, 1, 3, QStringLiteral("third"));
    diagramm.AddLabel(1, 1, 1, QStringLiteral("first"));

    Messdaten daten;
    // A matrix with 3 channels and 2 samples. Y values are channel * 100 + sample, so channel 2
    // reads 201 and 202 at hours 10 and 11.
    daten.Anlegen(3, 2);
    daten.Daten_T(1) = kStart + 10 * kStunde;
    daten.Daten_T(2) = kStart + 11 * kStunde;
    for (int k = 1; k <= 3; ++k)
        for (int i = 1; i <= 2; ++i)
            daten.Daten_Y(k, i) = k * 100 + i;

    struct Fall {
        int art, modul, kanal;
        bool antwort;
    };
    // Columns: kind, module, channel, expected answer. Only kind 0, module 1, channel 2 matches a
    // series in the chart. Channel 3, module 2 and kind 1 are refused.
    const Fall faelle[] = {{0, 1, 3, false}, {1, 1, 2, false}, {0, 2, 2, false}, {0, 1, 2, true}};
    for (const auto& fall : faelle)
        EXPECT_EQ(diagramm.UpdateSeries(fall.art, fall.modul, fall.kanal, daten), fall.antwort);

    // Series 1 now holds just the two new samples.
    auto neu = diagramm.Plot()->graph(0)->data();
    ASSERT_EQ(neu->size(), 2);
    EXPECT_EQ(neu->at(0)->value, 201);
    EXPECT_EQ(neu->at(1)->value, 202);
    EXPECT_EQ(diagramm.Plot()->graph(1)->data()->size(), 2);
    EXPECT_EQ(diagramm.Plot()->graph(1)->data()->at(0)->value, 5);
    // Not zoomed: the view follows the new data.
    EXPECT_DOUBLE_EQ(diagramm.Tmax(), kStart + 11 * kStunde);
    // The label on the third sample has no sample any more.
    ASSERT_EQ(diagramm.LabelCount(), 1);
    EXPECT_EQ(diagramm.LabelText(1), QStringLiteral("first"));
    // A matrix too small for the channel is refused.
    const std::vector<double> t{kStart}, y{1};
    // This overload takes the sample count and the time and value lists directly.
    EXPECT_FALSE(diagramm.UpdateSeries(0, 1, 2, 1, t, y));
}

TEST_F(DiagramTest, PrintDrawsInsideTheRectangleOnly)
{
    Serie(QStringLiteral("°C"), 1, {10, 40, 20, 50, 30});
    diagramm.SetzeTitel(QStringLiteral("Kessel"));
    struct Fall {
        double links, oben, breite, hoehe; // mm
        double dpi;
        double vorskalierung; // a transform the caller left on the painter
    };
    // The third case leaves a threefold scale on the painter. The chart must still land in the
    // millimetre rectangle the caller gave.
    const Fall faelle[] = {
        {10, 20, 100, 60, 96, 1},
        {30, 5, 60, 90, 150, 1},
        {5, 5, 120, 80, 96, 3},
    };
    for (const auto& fall : faelle) {
        // Pixels per millimetre: 96 dpi gives 96 / 25.4 ≈ 3.78.
        const double proMm = fall.dpi / 25.4;
        // The page is 150 × 120 mm at the case's resolution.
        QImage bild(int(150 * proMm), int(120 * proMm), QImage::Format_ARGB32);
        // Dots per metre are dpi / 0.0254 (96 dpi gives 3780), so the image reports the case's
        // resolution to whatever paints on it.
        bild.setDotsPerMeterX(int(std::lround(fall.dpi / 0.0254)));
        bild.setDotsPerMeterY(int(std::lround(fall.dpi / 0.0254)));
        // A transparent page: any pixel that was painted has a nonzero alpha.
        bild.fill(Qt::transparent);
        // The page's rules along the rectangle's top and bottom edges.
        const int oberkante = int(std::lround(fall.oben * proMm));
        const int unterkante = int(std::lround((fall.oben + fall.hoehe) * proMm));
        {
            // The rules are painted with their own painter, which ends at the close of its scope,
            // before the chart prints.
            QPainter regel(&bild);
            regel.setPen(QPen(Qt::black, 1));
            regel.drawLine(0, oberkante, bild.width() - 1, oberkante);
            regel.drawLine(0, unterkante, bild.width() - 1, unterkante);
        }
        {
            QPainter maler(&bild);
            maler.scale(fall.vorskalierung, fall.vorskalierung);
            EXPECT_TRUE(diagramm.PrintToDestination(maler, fall.links, fall.oben, fall.breite, fall.hoehe));
        }
        // The target rectangle in pixels, with floor and ceil plus one pixel of slack for smoothed
        // edges. Case 1 at 96 dpi: left 37.8 → 37, width 377.9 → 378 + 1 = 379.
        const QRect innen(int(std::floor(fall.links * proMm)), int(std::floor(fall.oben * proMm)),
                          int(std::ceil(fall.breite * proMm)) + 1, int(std::ceil(fall.hoehe * proMm)) + 1);
        int aussenGemalt = 0, innenGemalt = 0, kurvenfarbe = 0, regelVerdeckt = 0;
        for (int py = 0; py < bild.height(); ++py)
            for (int px = 0; px < bild.width(); ++px) {
                const QColor farbe = bild.pixelColor(px, py);
                // Rows of the rules are checked on their own. Any pixel there that is not black
                // means the chart painted over the page, for example with a filled background.
                if (py == oberkante || py == unterkante) {
                    regelVerdeckt += farbe != QColor(Qt::black);
                    continue;
                }
                if (!innen.contains(px, py)) {
                    aussenGemalt += farbe.alpha() != 0;
                    continue;
                }
                innenGemalt += farbe.alpha() != 0;
                // Clearly bluish pixels inside the rectangle count as the curve's colour.
                kurvenfarbe += farbe.blue() > farbe.red() + 60 && farbe.blue() > farbe.green() + 30;
            }
        EXPECT_EQ(aussenGemalt, 0) << fall.links;
        // Drawn as lines and texts on the page as it is: the rules stay whole.
        EXPECT_EQ(regelVerdeckt, 0) << fall.links;
        EXPECT_GT(innenGemalt, 0) << fall.links;
        EXPECT_GT(kurvenfarbe, 20) << fall.links; // the curve itself, not just the frame
    }
    // A zero width is refused.
    EXPECT_FALSE([&] {
        QImage bild(10, 10, QImage::Format_ARGB32);
        QPainter maler(&bild);
        return diagramm.PrintToDestination(maler, 0, 0, 0, 10);
    }());
}

TEST_F(DiagramTest, ExportSavesWhatIsShownAsPngSvgOrPdf)
{
    Serie(QStringLiteral("°C"), 1, {10, 40, 20, 50, 30});
    diagramm.SetzeTitel(QStringLiteral("Kessel"));
    diagramm.resize(500, 300);
    QTemporaryDir ordner;
    int gefragt = 0;
    // The hook runs in place of the dialog: it fills width, height and resolution and accepts.
    diagramm.SetzeDialogausfuehrung([&](QDialog& dialog) {
        ++gefragt;
        dialog.findChild<QSpinBox*>(QStringLiteral("txb_Breite"))->setValue(640);
        dialog.findChild<QSpinBox*>(QStringLiteral("txb_Hoehe"))->setValue(480);
        dialog.findChild<QSpinBox*>(QStringLiteral("txb_Dpi"))->setValue(192);
        return int(QDialog::Accepted);
    });
    const struct {
        const char* datei;
        int groessenfragen; // the PNG alone asks for size and resolution
    } faelle[] = {{"k.png", 1}, {"k.svg", 0}, {"k.pdf", 0}};
    for (const auto& f : faelle) {
        gefragt = 0;
        const QString pfad = ordner.filePath(QLatin1String(f.datei));
        // The queued path answers the next file dialog, and its extension picks the format.
        d.dialoge.dateien.push_back(pfad);
        diagramm.ExportDialog();
        EXPECT_EQ(gefragt, f.groessenfragen) << f.datei;
        // Each format must write more than 500 bytes.
        EXPECT_GT(QFileInfo(pfad).size(), 500) << f.datei;
    }
    // The first file dialog proposed the title with a .png extension.
    EXPECT_EQ(d.dialoge.dateidialoge.first().dateiname, QStringLiteral("Kessel.png"));
    const QImage png(ordner.filePath(QStringLiteral("k.png")));
    // The PNG takes the size and resolution entered in the hook's dialog.
    EXPECT_EQ(png.size(), QSize(640, 480));
    EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 192, 1);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());

    // Cancelled: nothing written, nothing said. A missing folder: a warning.
    diagramm.ExportDialog();
    // The folder "no" does not exist inside the temporary directory, so writing fails.
    d.dialoge.dateien.push_back(ordner.filePath(QStringLiteral("no/k.svg")));
    diagramm.ExportDialog();
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Warnung);
    // The warning carries the error text, which is streamed as context on failure.
    EXPECT_TRUE(d.dialoge.boxen[0].text.contains(QStringLiteral("76: Path not found")))
        << qPrintable(d.dialoge.boxen[0].text);
}

// The reasons a picture cannot be made are shown to the user in the
// program's language.
TEST_F(DiagramTest, ImageLimitsAreReportedInTheProgramLanguage)
{
    // Columns: the language base, then the expected messages for a bad size and for a bad
    // resolution.
    const struct {
        int16_t basis;
        const char* seite;
        const char* aufloesung;
    } faelle[] = {
        {1000, "die Größe muss je Seite 16 bis 20000 Pixel betragen, nicht 8 x 600",
         "die Auflösung muss 48 bis 1200 dpi betragen, nicht 2400"},
        {2000, "the size must be 16 to 20000 pixels a side, not 8 x 600",
         "the resolution must be 48 to 1200 dpi, not 2400"},
        {3000, "velikost musí být 16 až 20000 pixelů na stranu, ne 8 x 600",
         "rozlišení musí být 48 až 1200 dpi, ne 2400"},
        {4000, "el tamaño debe ser de 16 a 20000 píxeles por lado, no 8 x 600",
         "la resolución debe ser de 48 a 1200 dpi, no 2400"},
        {5000, "la taille doit être de 16 à 20000 pixels par côté, et non 8 x 600",
         "la résolution doit être de 48 à 1200 dpi, et non 2400"},
    };
    for (const auto& f : faelle) {
        // SprachBasis picks the language of the messages that follow.
        Zustand().SprachBasis = f.basis;
        // Width 8 is below the lowest 16 pixels, and 2400 dpi is above 1200; a valid size and
        // resolution give an empty text.
        EXPECT_EQ(BildvorgabePruefen({QSize(8, 600), 96}), QString::fromUtf8(f.seite)) << f.basis;
        EXPECT_EQ(BildvorgabePruefen({QSize(800, 600), 2400}), QString::fromUtf8(f.aufloesung)) << f.basis;
        EXPECT_EQ(BildvorgabePruefen({QSize(800, 600), 96}), QString()) << f.basis;
    }
    // The next test's chart takes the language before its SetUp runs.
    Zustand().SprachBasis = 2000;
}

TEST_F(DiagramTest, DialogsAreAnsweredThroughTheHook)
{
    Serie(QStringLiteral("°C"), 1, {10, 20, 30});
    Serie(QStringLiteral("pH"), 2, {7, 8, 9});
    Serie(QStringLiteral("°C"), 3, {1, 2, 3});
    QStringList titel;
    // The answer is swapped for each step, while the hook itself stays and records each dialog's
    // title.
    std::function<int(QDialog&)> antwort;
    diagramm.SetzeDialogausfuehrung([&](QDialog& dialog) {
        titel << dialog.windowTitle();
        return antwort(dialog);
    });

    // Rename: an unnamed diagram proposes text 916.
    antwort = [](QDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txb_Name"));
        EXPECT_EQ(name->text(), QStringLiteral("new diagram window"));
        name->setText(QStringLiteral("Kessel 2"));
        return int(QDialog::Accepted);
    };
    diagramm.RenameDialog();
    EXPECT_EQ(diagramm.Titel(), QStringLiteral("Kessel 2"));

    // Settings: zoom manually; an unreadable number is refused with text 714.
    antwort = [&](QDialog& dialog) {
        // Index 1 of the group box selects group 2, the pH group.
        dialog.findChild<QComboBox*>(QStringLiteral("cmb_Gruppe"))->setCurrentIndex(1);
        auto* ymax = dialog.findChild<QLineEdit*>(QStringLiteral("txb_Ymax"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"));
        ymax->setText(QStringLiteral("acht"));
        // "acht" is no number: OK shows a warning and the dialog stays open with result 0.
        ok->click();
        EXPECT_EQ(dialog.result(), 0);
        // "7,5" with a comma is read as 7.5, as the expectation below shows.
        dialog.findChild<QLineEdit*>(QStringLiteral("txb_Ymin"))->setText(QStringLiteral("7,5"));
        ymax->setText(QStringLiteral("8.5"));
        ok->click();
        return dialog.result();
    };
    diagramm.ShowSettings();
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].text, QStringLiteral("Invalid Number!"));
    EXPECT_DOUBLE_EQ(diagramm.Ymin(2), 7.5);
    EXPECT_DOUBLE_EQ(diagramm.Ymax(2), 8.5);
    EXPECT_GT(diagramm.Zoomed(2), 0);

    // Cancel changes nothing.
    antwort = [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("txb_Ymax"))->setText(QStringLiteral("100"));
        return int(QDialog::Rejected);
    };
    // The zoom depth before cancelling, which Cancel must leave as it is.
    const int schritte = diagramm.Zoomed(2);
    diagramm.ShowSettings();
    EXPECT_DOUBLE_EQ(diagramm.Ymax(2), 8.5);
    EXPECT_EQ(diagramm.Zoomed(2), schritte);

    // Delete series: tick the first and the last entry.
    antwort = [](QDialog& dialog) {
        // The list holds the °C group first (channels 1 and 3), then pH channel 2. Ticking entries
        // 0 and 2 removes channel 1 and the pH series, which leaves {{3}}.
        auto* liste = dialog.findChild<QListWidget*>(QStringLiteral("lst_Kurven"));
        EXPECT_EQ(liste->count(), 3);
        EXPECT_EQ(liste->item(1)->text(), QStringLiteral("Kanal 3 (Address 01) [°C]"));
        liste->item(0)->setCheckState(Qt::Checked);
        liste->item(2)->setCheckState(Qt::Checked);
        return int(QDialog::Accepted);
    };
    diagramm.DeleteSeriesDialog();
    EXPECT_EQ(Kanaele(), (std::vector<std::vector<int>>{{3}}));
    EXPECT_FALSE(diagramm.CloseRequested());

    // Deleting the last one asks the host to close the window.
    antwort = [](QDialog& dialog) {
        dialog.findChild<QListWidget*>(QStringLiteral("lst_Kurven"))->item(0)->setCheckState(Qt::Checked);
        return int(QDialog::Accepted);
    };
    diagramm.DeleteSeriesDialog();
    EXPECT_EQ(diagramm.NumGroups(), 0);
    EXPECT_TRUE(diagramm.CloseRequested());

    // Settings appears twice because ShowSettings ran twice, once accepted and once cancelled.
    EXPECT_EQ(titel, (QStringList{"Change Name", "Settings", "Settings", "Delete Series From Diagram",
                                  "Delete Series From Diagram"}));
}

TEST_F(DiagramTest, InteractiveLabelGoesToTheSampleNearestTheClick)
{
    Serie(QStringLiteral("°C"), 1, {10, 40, 20, 50, 30});
    diagramm.resize(800, 600);
    diagramm.show();
    QCustomPlot* plot = diagramm.Plot();
    plot->replot();
    QString gefragt;
    // The hook records the text the label dialog proposes, then replaces it with "peak".
    diagramm.SetzeDialogausfuehrung([&](QDialog& dialog) {
        auto* text = dialog.findChild<QLineEdit*>(QStringLiteral("txb_Text"));
        gefragt = text->text();
        text->setText(QStringLiteral("peak"));
        return int(QDialog::Accepted);
    });
    QCPAxis* x = plot->axisRect(0)->axis(QCPAxis::atBottom);
    QCPAxis* y = plot->axisRect(0)->axis(QCPAxis::atLeft);
    // A little off sample 4 (50 °C at hour 3).
    const QPointF klick(x->coordToPixel((kStart + 3 * kStunde - 25569) * 86400) + 6, y->coordToPixel(50) + 8);

    // Arms a single pick; the next click on the plot chooses the sample.
    diagramm.AddLabelInteractive();
    QMouseEvent druck(QEvent::MouseButtonPress, klick, plot->mapToGlobal(klick), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(plot, &druck);
    // The dialog proposes the sample's value with its unit.
    EXPECT_EQ(gefragt, QStringLiteral("50 °C"));
    ASSERT_EQ(diagramm.LabelCount(), 1);
    EXPECT_EQ(diagramm.LabelPoint(1), 4);
    EXPECT_EQ(diagramm.LabelText(1), QStringLiteral("peak"));

    // The pick is used up: the next click adds nothing.
    QMouseEvent nochmal(QEvent::MouseButtonPress, klick, plot->mapToGlobal(klick), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    // The pick is spent, so this click leaves the label count as it is.
    QApplication::sendEvent(plot, &nochmal);
    EXPECT_EQ(diagramm.LabelCount(), 1);
}

TEST_F(DiagramTest, EventsReachTheHostOnceItIsReady)
{
    QStringList ereignisse;
    QObject::connect(&diagramm, &Diagram::StateChanged, [&] { ereignisse << "state"; });
    QObject::connect(&diagramm, &Diagram::CursorChanged, [&] { ereignisse << "cursor"; });
    QObject::connect(&diagramm, &Diagram::LegendChanged, [&] { ereignisse << "legend"; });
    QObject::connect(&diagramm, &Diagram::SymbolsChanged, [&] { ereignisse << "symbols"; });
    QObject::connect(&diagramm, &Diagram::AddSeriesRequest, [&] { ereignisse << "add"; });

    Serie(QStringLiteral("°C"), 1);
    // Until SetHostReady(true), a change emits no signal.
    EXPECT_TRUE(ereignisse.isEmpty());
    diagramm.SetHostReady(true);

    struct Fall {
        std::function<void()> tun;
        QStringList erwartet;
    };
    // Each case runs an action and gives the signals expected from it. Setting symbols again to
    // the same state emits nothing. The toolbar actions are found by object name.
    const Fall faelle[] = {
        {[&] { Serie(QStringLiteral("pH"), 2); }, {"state"}},
        {[&] { diagramm.ToggleCursor(); }, {"cursor"}},
        {[&] { diagramm.ToggleLegend(); }, {"legend"}},
        {[&] { diagramm.SetSymbols(true); }, {"symbols"}},
        {[&] { diagramm.SetSymbols(true); }, {}},
        {[&] { diagramm.AddLabel(1, 1, 1, QStringLiteral("x")); }, {"state"}},
        {[&] { diagramm.findChild<QAction*>(QStringLiteral("btn_KurvenHinzufuegen"))->trigger(); }, {"add"}},
        {[&] { diagramm.findChild<QAction*>(QStringLiteral("btn_Legende"))->trigger(); }, {"legend"}},
    };
    for (const auto& fall : faelle) {
        ereignisse.clear();
        fall.tun();
        EXPECT_EQ(ereignisse, fall.erwartet);
    }
    EXPECT_TRUE(diagramm.CursorVisible());
    // ToggleLegend and the btn_Legende action make two toggles, so the legend is visible again.
    EXPECT_TRUE(diagramm.LegendVisible()); // toggled twice
    EXPECT_TRUE(diagramm.SymbolsVisible());
    EXPECT_TRUE(diagramm.findChild<QAction*>(QStringLiteral("btn_Symbole"))->isChecked());
}

} // namespace

TEST(Kurve, VectorLinesAreClippedToTheirArea)
{
    const double nan = std::nan("");
    const QRectF flaeche(0, 0, 10, 10);
    using Linie = QVector<QPointF>;
    // Columns: a name, the input polyline, and the expected clipped result in the 10 × 10
    // rectangle.
    const struct {
        const char* name;
        Linie linie, soll; // NaN points break the line
    } faelle[] = {
        {"inside stays as it is", {{1, 1}, {5, 5}, {9, 2}}, {{1, 1}, {5, 5}, {9, 2}}},
        {"leaves and comes back", {{5, 5}, {5, 15}, {8, 5}}, {{5, 5}, {5, 10}, {nan, nan}, {6.5, 10}, {8, 5}}},
        {"passes through", {{-5, 5}, {15, 5}}, {{0, 5}, {10, 5}}},
        {"wholly outside", {{-5, -5}, {-1, 20}}, {}},
        {"a gap breaks the line", {{1, 1}, {nan, nan}, {2, 2}, {3, 3}}, {{2, 2}, {3, 3}}},
    };
    for (const auto& f : faelle) {
        const Linie ist = ImRechteck(f.linie, flaeche);
        ASSERT_EQ(ist.size(), f.soll.size()) << f.name;
        for (qsizetype i = 0; i < ist.size(); ++i) {
            // A NaN in the expectation is checked with isnan on x only, since NaN never compares
            // equal.
            if (std::isnan(f.soll[i].x())) {
                EXPECT_TRUE(std::isnan(ist[i].x())) << f.name << " " << i;
                continue;
            }
            EXPECT_NEAR(ist[i].x(), f.soll[i].x(), 1e-9) << f.name << " " << i;
            EXPECT_NEAR(ist[i].y(), f.soll[i].y(), 1e-9) << f.name << " " << i;
        }
    }
}
