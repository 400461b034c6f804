// Saving and reading large measurement data files; bench/bench_bmd.sh runs
// it next to `kovralog-cli info` and a numpy read of the same value block.
//
//   bench_bmd write FILE RECORDS CHANNELS [REPEATS]   cyclic data set, best time of Schreiben
//   bench_bmd read FILE [REPEATS]                      best time of Lesen

#include "data/BmdDatei.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <unistd.h>

using namespace kovra;

namespace {

using Uhr = std::chrono::steady_clock;

double Sekunden(Uhr::time_point seit)
{
    return std::chrono::duration<double>(Uhr::now() - seit).count();
}

// Values like a logger's: a few decimals, slow drift, now and then a sensor
// error value.
Messdaten Datensatz(int32_t N, int16_t K)
{
    Messdaten d;
    d.Anlegen(K, N);
    d.DatenZyklisch = true;
    d.DatenZykluszeit = 10;
    d.LoggerdatenStart = 45000.25;
    for (int k = 1; k <= K; ++k) {
        double* werte = d.Kanal(k);
        for (int32_t i = 0; i < N; ++i)
            werte[i] = i % 9973 == 0 ? 100000003.0 : std::round((k * 10 + std::sin(i * 1e-3 * k) * 5) * 1000) / 1000;
        d.DatenEinheitCode[std::size_t(k - 1)] = 14;
        d.DatenMessart[k - 1] = QStringLiteral("%1: Temperature").arg(k);
    }
    for (int32_t i = 1; i <= N; ++i)
        d.Daten_T(i) = d.LoggerdatenStart + (i - 1) * 10 / 86400.0;
    d.LoggerdatenStopp = d.Daten_T(N);
    return d;
}

int Schreiben(const QString& pfad, int32_t N, int16_t K, int wiederholungen)
{
    Geraetebeschreibung geraet;
    geraet.IDNummer = 0x00312345;
    geraet.kanaele.resize(std::size_t(K));
    const Messdaten daten = Datensatz(N, K);
    double beste = std::numeric_limits<double>::infinity();
    for (int w = 0; w < wiederholungen; ++w) {
        const auto start = Uhr::now();
        const bmd::Schreibergebnis r = bmd::Schreiben(pfad, geraet, daten, QStringLiteral("benchmark"));
        beste = std::min(beste, Sekunden(start));
        if (r.nummer != 0) {
            std::fprintf(stderr, "write: %d: %s\n", r.nummer, qPrintable(r.beschreibung));
            return 1;
        }
    }
    const double mb = double(QFileInfo(pfad).size()) / 1e6;
    std::printf("write %d x %d: %.3f s (%.0f MB/s)\n", N, K, beste, mb / beste);

    // The parts of a save, each the best of the runs: the same bytes laid
    // out in memory, written to the page cache, and flushed to the disk (the
    // flush that makes the save safe against a crash).
    double anordnen = std::numeric_limits<double>::infinity();
    double schreiben = anordnen, flush = anordnen;
    const QString teilpfad = pfad + QStringLiteral(".parts");
    for (int w = 0; w < wiederholungen; ++w) {
        auto start = Uhr::now();
        const QByteArray bytes = bmd::Kodieren(geraet, daten, QStringLiteral("benchmark"));
        anordnen = std::min(anordnen, Sekunden(start));
        QFile datei(teilpfad);
        if (!datei.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return 1;
        start = Uhr::now();
        if (datei.write(bytes) != bytes.size())
            return 1;
        schreiben = std::min(schreiben, Sekunden(start));
        start = Uhr::now();
        ::fdatasync(datei.handle());
        flush = std::min(flush, Sekunden(start));
    }
    QFile::remove(teilpfad);
    std::printf(
        "write parts: layout %.3f s, to the page cache %.3f s, flush to disk %.3f s; without the flush %.3f s\n",
        anordnen, schreiben, flush, anordnen + schreiben);
    return 0;
}

int Lesen(const QString& pfad, int wiederholungen)
{
    double beste = std::numeric_limits<double>::infinity();
    int32_t N = 0;
    for (int w = 0; w < wiederholungen; ++w) {
        const auto start = Uhr::now();
        const bmd::Leseergebnis r = bmd::Lesen(pfad);
        beste = std::min(beste, Sekunden(start));
        if (r.fehler != bmd::Lesefehler::Keiner) {
            std::fprintf(stderr, "read: %d: %s\n", r.nummer, qPrintable(r.beschreibung));
            return 1;
        }
        N = r.inhalt.daten.Datensaetze();
    }
    const double mb = double(QFileInfo(pfad).size()) / 1e6;
    std::printf("read %d records: %.3f s (%.0f MB/s)\n", N, beste, mb / beste);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() >= 5 && a[1] == QLatin1String("write"))
        return Schreiben(a[2], a[3].toInt(), int16_t(a[4].toInt()), a.size() > 5 ? a[5].toInt() : 3);
    if (a.size() >= 3 && a[1] == QLatin1String("read"))
        return Lesen(a[2], a.size() > 3 ? a[3].toInt() : 3);
    std::fputs("usage: bench_bmd write FILE RECORDS CHANNELS [REPEATS] | read FILE [REPEATS]\n", stderr);
    return 2;
}
