// Helper for the killed-save test: writes a large .bmd with bmd::Schreiben
// and, once the given percentage is written, says so on stdout and waits to
// be killed, so the kill always lands in the middle of the write.
//   bmd_schreiber FILE RECORDS STOP_PERCENT   (STOP_PERCENT -1: run to the end)

#include "data/BmdDatei.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

using namespace kovra;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: bmd_schreiber FILE RECORDS STOP_PERCENT\n", stderr);
        return 2;
    }
    const int32_t n = std::atoi(argv[2]);
    const int halt = std::atoi(argv[3]);
    Geraetebeschreibung geraet;
    geraet.IDNummer = 0x000F1234;
    Messdaten d;
    d.Anlegen(4, n);
    d.DatenZyklisch = true;
    d.DatenZykluszeit = 1;
    d.LoggerdatenStart = 45000.0;
    for (int32_t i = 1; i <= n; ++i) {
        d.Daten_T(i) = 45000.0 + i / 86400.0;
        for (int k = 1; k <= 4; ++k)
            d.Daten_Y(k, i) = k * 1000 + i % 997 + 0.25;
    }
    d.DatenEinheitCode = {1, 1, 1, 1};
    d.DatenMessart = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    d.DatenEinheit = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};

    const auto fortschritt = [halt](int prozent) {
        if (halt < 0 || prozent < halt)
            return;
        std::fputs("mitten\n", stdout);
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    };
    const bmd::Schreibergebnis e = bmd::Schreiben(QString::fromLocal8Bit(argv[1]), geraet, d, QStringLiteral("new"),
                                                  fortschritt);
    if (e.nummer != 0) {
        std::fprintf(stderr, "bmd_schreiber: %s\n", qPrintable(e.beschreibung));
        return 1;
    }
    std::fputs("fertig\n", stdout);
    return 0;
}
