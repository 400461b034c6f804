// Reading a full logger (64,000 records x 4 channels in blocks of 120) from
// qdxsim over a pseudo-terminal, as the read-out does over a serial adapter:
// once as fast as the pty goes, once at an emulated 38,400 baud (qdxsim
// paces both ways: an answer begins only after the request's wire time),
// compared with the time the bytes of both directions need on such a wire.
// Then the first 16,000 records of each channel through each line mode
// (UART, USB adapter with a 1 ms and a 16 ms latency timer, random cuts),
// against the same wire-time bound.

#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Quorlink.h"
#include "bus/quorlink/SeriellerTransport.h"
#include "sim/Leitung.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace kovra::quorlink;
using kovra::sim::Leitungsart;

namespace {

constexpr int kKanaele = 4;
constexpr int kBlock = 120;

void Auslesen(benchmark::State& state)
{
    const int baud = int(state.range(0));
    const auto art = Leitungsart(state.range(1));
    const int datensaetze = int(state.range(2));
    state.SetLabel(kovra::sim::LeitungsartName(art));
    QProcess sim;
    QStringList argumente{QStringLiteral("--pty"), QStringLiteral("--scenario"),
                          QStringLiteral(KOVRA_BENCH_SZENARIEN "/logger-64000x4.json"), QStringLiteral("--line"),
                          QString::fromLatin1(kovra::sim::LeitungsartName(art))};
    if (baud > 0)
        argumente << QStringLiteral("--baud") << QString::number(baud);
    sim.start(QStringLiteral(QDXSIM_PFAD), argumente);
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000)) {
        state.SkipWithError("qdxsim did not start");
        return;
    }
    const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();
    int16_t fehler = 0;
    auto transport = SeriellerTransport::Oeffnen(pty, 38400, fehler);
    if (!transport) {
        state.SkipWithError("pty cannot be opened");
        return;
    }
    SeriellerTransport* leitung = transport.get();
    OeffneMitTransport(std::move(transport), 8);

    // The library asks for a block up to four times, as for every read; a
    // block counts as failed only when all four go wrong.
    int fehlschlaege = 0, bloecke = 0;
    for (auto _ : state) {
        Austauschblock block;
        for (int kanal = 0; kanal < kKanaele; ++kanal) {
            for (int erster = 0; erster < datensaetze; erster += kBlock) {
                block.b[0] = erster;
                block.SetzeR(std::min(kBlock, datensaetze - erster));
                const int16_t rc = QLTransmit(int16_t(1 + kanal), F_LoggerBlock, block);
                ++bloecke;
                if (rc != 0) {
                    // Which block and why, so a lost block can be looked into.
                    std::fprintf(stderr, "block of channel %d from record %d: %d\n", kanal + 1, erster + 1, rc);
                    ++fehlschlaege;
                }
                benchmark::DoNotOptimize(block.b[0]);
            }
        }
    }
    const qint64 wiederholt = leitung->Anfragen() - bloecke;
    const double bytes = double(leitung->BytesGesendet() + leitung->BytesEmpfangen());
    state.counters["bytes_on_wire"] = bytes;
    state.counters["bytes_per_value"] = double(leitung->BytesEmpfangen()) / (datensaetze * kKanaele);
    state.counters["failed_blocks"] = fehlschlaege;
    state.counters["repeated_requests"] = wiederholt;
    if (baud > 0)
        state.counters["wire_bound_s"] = bytes * 10 / baud;
    QLCloseCom();
    sim.terminate();
    sim.waitForFinished(5000);
}

} // namespace

// Arguments: baud (0: as fast as the pty goes), line mode, records per channel.
BENCHMARK(Auslesen)
    ->Args({0, int(Leitungsart::Ganz), 64000})
    ->Args({38400, int(Leitungsart::Ganz), 64000})
    ->Args({38400, int(Leitungsart::Usb1), 16000})
    ->Args({38400, int(Leitungsart::Usb16), 16000})
    ->Args({38400, int(Leitungsart::Uart), 16000})
    ->Args({38400, int(Leitungsart::Zufall), 16000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
