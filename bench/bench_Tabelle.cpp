// The table of a data set of 1,000,000 records x 4 channels: the first rows
// a view shows, and copying every row to the clipboard text.

#include "data/DatenTabelle.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace kovra;

namespace {

constexpr int32_t kDatensaetze = 1000000;

const Messdaten& Datensatz()
{
    // The data set is built once, on the first call inside a benchmark's setup before its timed
    // loop. Both benchmarks then share it, so building a million records is never timed.
    static const Messdaten daten = [] {
        Messdaten d;
        d.Anlegen(4, kDatensaetze);
        d.DatenMessart = {QStringLiteral("1: pH"), QStringLiteral("2: Redox"), QStringLiteral("3: Cond"),
                          QStringLiteral("4: Temp")};
        d.DatenEinheit = {QStringLiteral("pH"), QStringLiteral("mV"), QStringLiteral("µS/cm"), QStringLiteral("°C")};
        for (int32_t i = 1; i <= kDatensaetze; ++i) {
            // Records count from 1, and times are days 10 s apart: record 8640 gets 45000 +
            // 86400/86400 = 45001.0.
            d.Daten_T(i) = 45000.0 + i * 10 / 86400.0;
            // Each value is rounded to the decimals of its channel: two for the first channel, one
            // for the other three.
            d.Daten_Y(1, i) = std::round((7 + 0.5 * std::sin(i * 1e-3)) * 100) / 100;
            d.Daten_Y(2, i) = std::round((180 + 30 * std::sin(i * 7e-4)) * 10) / 10;
            d.Daten_Y(3, i) = std::round((1400 + 80 * std::cos(i * 3e-4)) * 10) / 10;
            d.Daten_Y(4, i) = std::round((20 + 3 * std::sin(i * 1e-4)) * 10) / 10;
        }
        // Called only after every value is set, so it sees the full data.
        BerechneDezimalFormate(d);
        return d;
    }();
    return daten;
}

void ErsteZeilen(benchmark::State& state)
{
    DatenTabelle tabelle;
    // The table holds a pointer to the static set, which outlives the table.
    tabelle.Setzen(&Datensatz());
    for (auto _ : state) {
        // What a view asks for its first screen: 40 rows of every column.
        for (int r = 0; r < 40; ++r) {
            // columnCount() is asked again on every row, which is part of the measured cost.
            for (int s = 0; s < tabelle.columnCount(); ++s)
                benchmark::DoNotOptimize(tabelle.data(tabelle.index(r, s), Qt::DisplayRole));
        }
    }
}

void AllesKopieren(benchmark::State& state)
{
    DatenTabelle tabelle;
    tabelle.Setzen(&Datensatz());
    for (auto _ : state) {
        // Rows 1 to kDatensaetze, with a filter lambda that accepts every index it is given, so
        // the whole table is copied.
        const QString text = ZwischenablageText(tabelle, 1, kDatensaetze, [](int) { return true; });
        benchmark::DoNotOptimize(text.size());
        // The length of the copied text in characters, reported next to the time.
        state.counters["chars"] = double(text.size());
    }
}

} // namespace

BENCHMARK(ErsteZeilen)->Unit(benchmark::kMicrosecond);
// The full copy runs once and is timed in wall-clock time.
BENCHMARK(AllesKopieren)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
