// A day of live recording, simulated: four instruments of four channels each
// on one in-process bus, a record every second, the recovery files written
// every minute as in the program; at the end a diagram of 10 channels that
// follows the newest hour takes a minute more of records. The bus clock and the
// recording's clock are moved by hand, so the day takes minutes, not a day.
//
//   bench_live [HOURS]        (default 24)
//
// Prints, per simulated hour, the processor time the recording took
// (readings over the simulated bus, appending, diagram updates, recovery
// files) and the growth of the resident memory; then the totals, the
// longest recovery write and the time to redraw the diagram at the end.

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/QtBenutzerdialoge.h"
#include "diagram/Diagram.h"
#include "instrument/Liveaufzeichnung.h"
#include "sim/SimTransport.h"
#include "sim/Szenario.h"

#include "Messhilfen.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace kovra;

namespace {

using bench::Millisekunden;
using bench::Uhr;

double Prozessorsekunden()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

double ResidentMB()
{
    return bench::Resident() / (1024 * 1024);
}

// Four instruments of four channels: pH, temperature, oxygen, conductivity.
QByteArray Szenario()
{
    QByteArray geraete;
    for (int g = 0; g < 4; ++g) {
        geraete += QStringLiteral(R"(%1{"address": %2, "id": "0x3371234%3", "firmware": 15, "channels": [
          {"kind": 1, "unit": 1, "decimals": 2, "min": 0, "max": 14,
           "live": {"type": "walk", "value": 7.0, "amplitude": 0.5, "step": 600, "noise": 0.02}},
          {"kind": 10, "unit": 14, "decimals": 1, "min": -5, "max": 80,
           "live": {"type": "sine", "value": 18, "amplitude": 4, "period": 86400}},
          {"kind": 7, "unit": 8, "decimals": 2, "min": 0, "max": 20,
           "live": {"type": "walk", "value": 8.0, "amplitude": 1.5, "step": 900, "noise": 0.03}},
          {"kind": 3, "unit": 5, "decimals": 1, "min": 0, "max": 2000,
           "live": {"type": "sine", "value": 1400, "amplitude": 50, "period": 3600}}]})")
                       .arg(g ? QStringLiteral(",") : QString())
                       .arg(1 + 4 * g)
                       .arg(g)
                       .toUtf8();
    }
    return "{\"devices\": [" + geraete + "]}";
}

struct Instrument {
    QDXGeraet geraet;
    Messdaten daten;
    std::unique_ptr<Liveaufzeichnung> aufzeichnung;
};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtBenutzerdialoge dialoge;
    SetzeDialoge(&dialoge);
    ProgrammtexteBilden();
    const int stunden = argc > 1 ? std::max(1, std::atoi(argv[1])) : 24;
    const double start = 46000.0;
    double sekunden = 0;

    QString fehler;
    auto szenario = sim::LeseSzenario(Szenario(), fehler, start);
    if (!szenario) {
        std::fprintf(stderr, "%s\n", qPrintable(fehler));
        return 1;
    }
    auto bus = std::make_unique<sim::SimTransport>(*szenario, start);
    bus->Sim().SetzeZeitquelle([&sekunden] { return sekunden; });
    quorlink::OeffneMitTransport(std::move(bus), 8);

    QTemporaryDir ordner;
    Diagram diagramm;
    diagramm.resize(1200, 800);
    std::vector<std::unique_ptr<Instrument>> instrumente;
    for (int g = 0; g < 4; ++g) {
        auto in = std::make_unique<Instrument>();
        in->geraet.Basisadresse = int16_t(1 + 4 * g);
        if (!in->geraet.Laden()) {
            std::fprintf(stderr, "instrument %d did not load\n", in->geraet.Basisadresse);
            return 1;
        }
        in->aufzeichnung = std::make_unique<Liveaufzeichnung>(in->geraet, in->daten);
        in->aufzeichnung->SetzeTimerAn(false);
        in->aufzeichnung->SetzeZeitquelle(Zeitquelle::Gestellt(start, [&] { return sekunden; }));
        in->aufzeichnung->SetzeIntervall(1);
        in->aufzeichnung->SetzeWiederherstellungsdatei(ordner.filePath(QStringLiteral("live-%1.bmd").arg(g)));
        in->aufzeichnung->Starten();
        instrumente.push_back(std::move(in));
    }

    const double speicherAnfang = ResidentMB();
    double hoechsteStunde = 0, summe = 0, laengsterSchritt = 0;
    const auto wandAnfang = Uhr::now();
    const auto sekundeMessen = [&]() {
        sekunden += 1;
        bool alle = true;
        for (auto& in : instrumente)
            alle = in->aufzeichnung->Messen() == Liveaufzeichnung::Ergebnis::Aufgenommen && alle;
        return alle;
    };
    for (int h = 1; h <= stunden; ++h) {
        const double stundeAnfang = Prozessorsekunden();
        for (int s = 0; s < 3600; ++s) {
            const auto schritt = Uhr::now();
            if (!sekundeMessen()) {
                std::fprintf(stderr, "a reading was missed at second %.0f\n", sekunden);
                return 1;
            }
            laengsterSchritt = std::max(laengsterSchritt, Millisekunden(schritt));
        }
        const double stunde = Prozessorsekunden() - stundeAnfang;
        hoechsteStunde = std::max(hoechsteStunde, stunde);
        summe += stunde;
        std::printf("hour %2d: %.3f s processor, resident %.1f MB\n", h, stunde, ResidentMB());
        std::fflush(stdout);
    }
    const double wand = Millisekunden(wandAnfang) / 1e3;
    const double speicher = ResidentMB() - speicherAnfang;

    // At the end of the day: a diagram of 10 channels (the most a chart
    // holds) following the newest hour, as the window keeps it, for a
    // minute more of recording.
    int serien = 0;
    for (auto& in : instrumente) {
        const Messdaten& d = in->daten;
        for (int k = 1; k <= d.DatenKanalzahl() && serien < Diagram::kMaxSerien; ++k, ++serien)
            diagramm.AddSeries(QStringLiteral("QDX %1").arg(in->geraet.Basisadresse), 0, in->geraet.Basisadresse, k,
                               d.Datensaetze(), d.Zeiten(), {d.Kanal(k), std::size_t(d.Datensaetze())},
                               d.DatenEinheit.value(k - 1), d.DatenMessart.value(k - 1));
    }
    diagramm.SetzeMitlauf(3600);
    QImage bild(1200, 800, QImage::Format_ARGB32_Premultiplied);
    const auto zeichnen = [&]() {
        bild.fill(Qt::white);
        QPainter maler(&bild);
        diagramm.Malen(maler, QRectF(0, 0, 1200, 800), QSize(1200, 800));
    };
    zeichnen();
    double mitDiagramm = 0;
    for (int s = 0; s < 60; ++s) {
        const auto schritt = Uhr::now();
        sekundeMessen();
        for (auto& in : instrumente) {
            const Messdaten& d = in->daten;
            const std::size_t i = std::size_t(d.Datensaetze() - 1);
            for (int k = 1; k <= d.DatenKanalzahl(); ++k)
                diagramm.AppendSeries(0, in->geraet.Basisadresse, k, {&d.Zeiten()[i], 1}, {d.Kanal(k) + i, 1});
        }
        QCoreApplication::processEvents();
        zeichnen();
        mitDiagramm += Millisekunden(schritt);
    }
    const auto t = Uhr::now();
    zeichnen();
    const double stundeZeichnen = Millisekunden(t);
    diagramm.SetzeMitlauf(0);
    QCoreApplication::processEvents();
    zeichnen();
    const auto t2 = Uhr::now();
    zeichnen();
    const double allesZeichnen = Millisekunden(t2);

    int32_t datensaetze = 0;
    for (const auto& in : instrumente)
        datensaetze += in->daten.Datensaetze();
    std::printf("live day: %d instruments x 4 channels at 1 s, %d hours: %d records in %.1f s\n",
                int(instrumente.size()), stunden, datensaetze, wand);
    std::printf("live processor per hour of recording: mean %.3f s, most %.3f s (%.3f %% of a core)\n", summe / stunden,
                hoechsteStunde, summe / stunden / 3600 * 100);
    std::printf("live longest second (4 readings, appending, recovery files): %.1f ms\n", laengsterSchritt);
    std::printf("live one second at the end of the day with a diagram following the last hour, redrawn: %.1f ms\n",
                mitDiagramm / 60);
    std::printf("live memory per hour of recording: %.2f MB (%.1f MB after %d hours)\n", speicher / stunden, speicher,
                stunden);
    std::printf("live diagram redraw 10 series, following the last hour: %.1f ms; all %d hours: %.1f ms\n",
                stundeZeichnen, stunden, allesZeichnen);
    quorlink::QLCloseCom();
    return 0;
}
