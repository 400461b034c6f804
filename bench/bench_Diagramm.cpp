// A diagram of 10 series x 1,000,000 points (two unit groups), drawn by the
// chart component in an offscreen window of 1200 x 800 pixels:
//
//   bench_diagramm [POINTS] [REPEATS]
//
// Prints the time to add the series and draw them the first time, the best
// and median time of ZoomAll plus a full redraw (after a zoom, so ZoomAll
// has ranges to recompute), of one zoom step to the middle half plus its
// redraw, the resident memory the chart holds per series point, and the
// time and size of exporting what is shown (1200 x 800) as PNG, SVG and PDF.

#include "diagram/Diagram.h"
#include "diagram/Diagrammexport.h"

#include "Messhilfen.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kovra;

namespace {

using bench::Millisekunden;
using bench::Resident;
using bench::Uhr;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every queued redraw and paint done, outside any measured time.
void Ruhe()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int32_t punkte = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1000000;
    const int wiederholungen = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    constexpr int kSerien = Diagram::kMaxSerien;

    Diagram diagramm;
    diagramm.resize(1200, 800);
    diagramm.show();
    diagramm.SetHostReady(true);
    Ruhe();

    // Logger-like values: a slow wave with a little noise, sample every 10 s.
    std::vector<double> zeiten(std::size_t(punkte), 0.0);
    for (int32_t i = 0; i < punkte; ++i)
        zeiten[std::size_t(i)] = 45000.0 + i * 10 / 86400.0;
    std::vector<std::vector<double>> werte(kSerien, std::vector<double>(std::size_t(punkte), 0.0));
    uint32_t zufall = 12345;
    for (int k = 0; k < kSerien; ++k) {
        for (int32_t i = 0; i < punkte; ++i) {
            zufall = zufall * 1664525u + 1013904223u;
            const double rauschen = double(zufall >> 8) / double(1u << 24) - 0.5;
            werte[std::size_t(k)][std::size_t(i)] = 20 + k + 3 * std::sin(i * 2e-5 * (k + 1)) + 0.2 * rauschen;
        }
    }
    Ruhe();
    const double vorher = Resident();

    auto start = Uhr::now();
    diagramm.SetBatchMode(true);
    for (int k = 0; k < kSerien; ++k) {
        const bool ok = diagramm.AddSeries(QStringLiteral("Address 0%1").arg(k + 1), 0, k + 1, 1, punkte, zeiten,
                                           werte[std::size_t(k)], k % 2 ? QStringLiteral("pH") : QStringLiteral("°C"),
                                           QStringLiteral("1: Series %1").arg(k + 1));
        if (!ok) {
            std::fprintf(stderr, "AddSeries %d refused\n", k + 1);
            return 1;
        }
    }
    diagramm.SetBatchMode(false);
    diagramm.Plot()->replot(QCustomPlot::rpImmediateRefresh);
    const double aufbau = Millisekunden(start);
    Ruhe();
    const double nachher = Resident();

    const double tmin = diagramm.Tmin(), tmax = diagramm.Tmax();
    const double viertel = (tmax - tmin) / 4;
    std::vector<double> alles, zoom;
    for (int w = 0; w < wiederholungen; ++w) {
        start = Uhr::now();
        diagramm.Zoom(1, tmin + viertel, tmax - viertel, diagramm.Ymin(1), diagramm.Ymax(1));
        diagramm.Plot()->replot(QCustomPlot::rpImmediateRefresh);
        zoom.push_back(Millisekunden(start));
        Ruhe();

        start = Uhr::now();
        diagramm.ZoomAll();
        diagramm.Plot()->replot(QCustomPlot::rpImmediateRefresh);
        alles.push_back(Millisekunden(start));
        Ruhe();
    }

    // Exports of all of it, best of the repeats.
    QTemporaryDir ordner;
    struct Ausfuhr {
        const char* format;
        double ms = 1e300;
        double mb = 0;
    } ausfuhren[] = {{"png"}, {"svg"}, {"pdf"}};
    for (auto& a : ausfuhren) {
        const QString datei = ordner.filePath(QStringLiteral("diagram.") + QLatin1String(a.format));
        for (int w = 0; w < std::min(wiederholungen, 3); ++w) {
            start = Uhr::now();
            const QString fehler = DiagrammSpeichern(diagramm, datei, Bildvorgabe{});
            a.ms = std::min(a.ms, Millisekunden(start));
            if (!fehler.isEmpty()) {
                std::fprintf(stderr, "export %s: %s\n", a.format, qPrintable(fehler));
                return 1;
            }
            Ruhe();
        }
        a.mb = QFileInfo(datei).size() / 1e6;
    }

    const double n = double(kSerien) * double(punkte);
    std::printf("diagram %d x %d points, %dx%d pixels, %d groups\n", kSerien, punkte, diagramm.width(),
                diagramm.height(), diagramm.NumGroups());
    std::printf("add and first draw: %.0f ms\n", aufbau);
    std::printf("zoom all + redraw: best %.1f ms, median %.1f ms\n", *std::min_element(alles.begin(), alles.end()),
                Median(alles));
    std::printf("zoom step + redraw: best %.1f ms, median %.1f ms\n", *std::min_element(zoom.begin(), zoom.end()),
                Median(zoom));
    std::printf("memory: %.1f MB for the series, %.1f bytes per point\n", (nachher - vorher) / 1e6,
                (nachher - vorher) / n);
    for (const auto& a : ausfuhren)
        std::printf("export %s 1200x800: best %.0f ms, %.2f MB\n", a.format, a.ms, a.mb);
    return 0;
}
