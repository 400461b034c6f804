// Delimited-text export of a large data set; bench/bench_export.sh runs it
// next to `kovralog-cli export` and pandas writing the same table.
//
//   bench_export FILE.bmd OUT.csv [REPEATS]
//
// Reads the file once, then prints the best time of ExportSchreiben for each
// date form, and the number formatting alone: ExportZahl against the byte
// writer the export uses.

#include "common/Hilfsfunktionen.h"
#include "data/BmdDatei.h"
#include "data/Export.h"
#include "state/Programmzustand.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace kovra;

namespace {

using Uhr = std::chrono::steady_clock;

// Seconds elapsed on the steady clock since the given start.
double Sekunden(Uhr::time_point seit)
{
    return std::chrono::duration<double>(Uhr::now() - seit).count();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("bench_export FILE.bmd OUT.csv [REPEATS]\n", stderr);
        return 2;
    }
    const QString ausgabe = QString::fromLocal8Bit(argv[2]);
    // There is always at least one repeat, so each best time below was measured. A count that is
    // not a number gives 0 from atoi, which becomes 1; with no count the default is 3.
    const int wiederholungen = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const bmd::Leseergebnis r = bmd::Lesen(QString::fromLocal8Bit(argv[1]));
    if (r.fehler != bmd::Lesefehler::Keiner) {
        std::fprintf(stderr, "read: %d: %s\n", r.nummer, qPrintable(r.beschreibung));
        return 1;
    }
    const Messdaten& d = r.inhalt.daten;
    // The source points into r (device description and data), so r must outlive every export in
    // the loop below.
    const Exportquelle quelle{QStringLiteral("bench"), &r.inhalt.geraet, &d, r.inhalt.kommentar};

    const struct {
        const char* name;
        Exportdatum datum;
    } formen[] = {{"number", Exportdatum::Zahl}, {"unix", Exportdatum::Unix}, {"text", Exportdatum::Text}};
    for (const auto& form : formen) {
        Exporteinstellungen e;
        SetzeDatumsart(e, form.datum);
        const Exportformat format = ExportformatAus(e);
        double beste = std::numeric_limits<double>::infinity();
        for (int w = 0; w < wiederholungen; ++w) {
            const auto start = Uhr::now();
            const Exportergebnis ergebnis = ExportSchreiben(ausgabe, quelle, format);
            // Only the fastest of the repeats is kept for each date form.
            beste = std::min(beste, Sekunden(start));
            if (ergebnis.nummer != 0) {
                std::fprintf(stderr, "export: %d: %s\n", ergebnis.nummer, qPrintable(ergebnis.beschreibung));
                return 1;
            }
        }
        // Size and rate come from the file left by the last run of this form, so each line reports
        // that form's own output.
        const double mb = double(QFileInfo(ausgabe).size()) / 1e6;
        std::printf("export %d x %d, %-6s dates: %.3f s (%.1f MB, %.0f MB/s)\n", d.Datensaetze(), d.DatenKanalzahl(),
                    form.name, beste, mb, mb / beste);
    }

    // Number formatting alone, over every value of the file.
    const std::size_t n = std::size_t(d.Datensaetze()) * std::size_t(d.DatenKanalzahl());
    // The loop reads n values onward from the first channel's pointer. It therefore relies on all
    // channels lying back to back in one block.
    const double* werte = d.Kanal(1);
    std::size_t laenge = 0;
    auto start = Uhr::now();
    // The reference: each value formatted into a new string; only the lengths are summed.
    for (std::size_t i = 0; i < n; ++i)
        laenge += std::size_t(ExportZahl(werte[i]).size());
    const double bezug = Sekunden(start);
    QByteArray puffer;
    puffer.reserve(64);
    std::size_t laenge2 = 0;
    start = Uhr::now();
    for (std::size_t i = 0; i < n; ++i) {
        // The buffer is emptied for each value, so its size is that value's text alone.
        puffer.resize(0);
        // The decimal sign comes from the program state, as a Latin-1 byte.
        ExportZahlAnhaengen(puffer, werte[i], Zustand().ExportDezimalzeichen.toLatin1());
        laenge2 += std::size_t(puffer.size());
    }
    const double schnell = Sekunden(start);
    // Both times are given in nanoseconds per value. Equal total lengths show that both formatters
    // produced text of the same size; otherwise the line ends with LENGTHS DIFFER.
    std::printf("numbers: ExportZahl %.0f ns, byte writer %.0f ns per value (%zu values%s)\n", bezug * 1e9 / double(n),
                schnell * 1e9 / double(n), n, laenge == laenge2 ? "" : ", LENGTHS DIFFER");
    return 0;
}
