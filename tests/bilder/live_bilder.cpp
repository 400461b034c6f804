// Takes the user guide's pictures of a live recording: the real main window
// on the demo bus, two instruments recording every second, a diagram of
// their channels following the newest minute; run by scripts/screenshots-live
// under a private X server. The demo bus runs 30 times faster than the clock,
// so its values move visibly within the half minute the pictures take.
//   live_bilder OUT_FOLDER

#include "state/Fensterregister.h"
#include "app/MDI.h"
#include "app/Programm.h"
#include "common/Programmversion.h"
#include "state/Programmzustand.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "common/QtBenutzerdialoge.h"
#include "diagram/Diagram.h"
#include "diagram/frm_Diagramm.h"
#include "instrument/frm_QDX.h"
#include "settings/Einstellungen.h"
#include "sim/SimTransport.h"
#include "text/Texte.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

using namespace kovra;

namespace {

void Laufen(int ms)
{
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void Speichern(QWidget* w, const QString& pfad)
{
    if (!w->grab().save(pfad))
        std::fprintf(stderr, "live_bilder: cannot write %s\n", qPrintable(pfad));
    else
        std::fprintf(stderr, "live_bilder: %s\n", qPrintable(pfad));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: live_bilder OUT_FOLDER\n", stderr);
        return 2;
    }
    const QString ordner = QString::fromLocal8Bit(argv[1]);
    QtBenutzerdialoge dialoge;
    SetzeDialoge(&dialoge);
    Zustand().SprachBasis = 2000;
    ProgrammtexteBilden();

    constexpr int16_t kPort = 77;
    sim::SimTransport* demo = nullptr;
    quorlink::RegistriereSimuliertenPort(kPort, QStringLiteral("demo"), [&demo](QString&) {
        auto bus = sim::SimTransport::Demo();
        bus->Sim().SetzeZeitraffer(30);
        demo = bus.get();
        return bus;
    });
    Zustand().ComPort = kPort;
    MDI mdi;
    BefehleVerdrahten(mdi);
    mdi.Starten();
    mdi.setWindowState(Qt::WindowNoState);
    mdi.resize(1200, 820);
    mdi.move(0, 0);
    if (SchnittstelleOeffnen(kPort) != 0)
        return 1;

    // The pH meter and the conductivity meter, recording every second.
    const int16_t ph = mdi.QDXFensterOeffnen(LadeText(2) + QStringLiteral(" 01: QDX 3371"), 1);
    const int16_t lf = mdi.QDXFensterOeffnen(LadeText(2) + QStringLiteral(" 11: QDX 3441"), 11);
    auto* fensterPh = dynamic_cast<frm_QDX*>(Register().QDXFenster[ph]);
    auto* fensterLf = dynamic_cast<frm_QDX*>(Register().QDXFenster[lf]);
    if (!fensterPh || !fensterLf)
        return 1;
    for (frm_QDX* f : {fensterPh, fensterLf}) {
        f->findChild<QSpinBox*>(QStringLiteral("txb_LiveIntervall"))->setValue(1);
        f->LiveStarten();
    }
    Laufen(2500);

    const int16_t d = mdi.DiagrammFensterOeffnen(QStringLiteral("Live"));
    frm_Diagramm* diagramm = Diagrammfenster(d);
    if (!diagramm)
        return 1;
    for (frm_QDX* f : {fensterPh, fensterLf})
        for (int k = 1; k <= f->Daten().DatenKanalzahl(); ++k)
            SerieZeigen(d, *f, int16_t(k));
    diagramm->Diagramm().SetzeMitlauf(60);

    // Instruments on the left, the diagram on the right.
    const QSize flaeche = mdi.Arbeitsflaeche()->viewport()->size();
    const auto platz = [&](QWidget* w, QRect r) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->setGeometry(r);
    };
    platz(fensterPh, QRect(0, 0, 470, flaeche.height() / 2));
    platz(fensterLf, QRect(0, flaeche.height() / 2, 470, flaeche.height() - flaeche.height() / 2));
    platz(diagramm, QRect(470, 0, flaeche.width() - 470, flaeche.height()));
    Laufen(25000);
    Speichern(&mdi, ordner + QStringLiteral("/live-recording.png"));

    // The pH meter's data tab as the records come in.
    fensterPh->ReiterWaehlen(2);
    Laufen(1500);
    Speichern(&mdi, ordner + QStringLiteral("/live-table.png"));

    for (frm_QDX* f : {fensterPh, fensterLf}) {
        f->LiveStoppen();
        Register().QDXStatus[f->MyIndex()].DatenGeaendert = 0;
        f->Aufzeichnung().Verwerfen();
    }
    mdi.Arbeitsflaeche()->closeAllSubWindows();
    quorlink::QLCloseCom();
    (void)demo;
    return 0;
}
