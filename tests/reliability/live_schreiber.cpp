// Helper for the killed-recording test: records the live values of the
// instrument at address 1 of a scenario with its recovery file in the user's data folder,
// moving the clock one second per reading, then says how many records it
// took and waits to be killed.
//   live_schreiber SCENARIO RECORDS

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "instrument/Liveaufzeichnung.h"
#include "instrument/Wiederherstellung.h"
#include "sim/SimTransport.h"
#include "sim/Szenario.h"
#include "support/SkriptDialoge.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

using namespace kovra;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: live_schreiber SCENARIO RECORDS\n", stderr);
        return 2;
    }
    test::SkriptDialoge dialoge;
    SetzeDialoge(&dialoge);
    ProgrammtexteBilden();
    const double start = 46000.5;
    double sekunden = 0;
    QString fehler;
    auto szenario = sim::LeseSzenarioDatei(QString::fromLocal8Bit(argv[1]), fehler, start);
    if (!szenario) {
        std::fprintf(stderr, "%s\n", qPrintable(fehler));
        return 1;
    }
    auto bus = std::make_unique<sim::SimTransport>(*szenario, start);
    bus->Sim().SetzeZeitquelle([&sekunden] { return sekunden; });
    quorlink::OeffneMitTransport(std::move(bus), 8);

    QDXGeraet geraet;
    geraet.Basisadresse = 1;
    Messdaten daten;
    if (!geraet.Laden())
        return 1;
    Liveaufzeichnung aufzeichnung(geraet, daten);
    aufzeichnung.SetzeTimerAn(false);
    aufzeichnung.SetzeZeitquelle(Zeitquelle::Gestellt(start, [&] { return sekunden; }));
    aufzeichnung.SetzeIntervall(1);
    aufzeichnung.SetzeWiederherstellungsdatei(Wiederherstellungsdatei(1, 1));
    aufzeichnung.Starten();
    const int n = std::atoi(argv[2]);
    for (int i = 0; i < n; ++i) {
        sekunden += 1;
        aufzeichnung.Messen();
    }
    std::printf("%d\n", daten.Datensaetze());
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}
