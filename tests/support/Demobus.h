#pragma once

#include "state/Fensterregister.h"
#include "app/MDI.h"
#include "app/Programm.h"
#include "common/Programmversion.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "sim/SimTransport.h"
#include "state/Programmzustand.h"
#include "support/Testfall.h"
#include "support/Weiterleitung.h"

#include <QCoreApplication>
#include <QMdiArea>

#include <memory>

namespace kovra::test {

// A test with the program's main window, its commands wired as at start, on
// the demo bus behind a simulated port that is open when the test begins.
// The bus keeps its state between openings of the port.
class DemobusTestfall : public Testfall {
protected:
    static constexpr int16_t kPort = 77;

    void SetUp() override
    {
        Testfall::SetUp();
        ProgrammtexteBilden();
        bus = Bus();
        quorlink::RegistriereSimuliertenPort(kPort, QStringLiteral("demo"),
                                             [this](QString&) { return std::make_unique<Weiterleitung>(*bus); });
        Zustand().ComPort = kPort;
        mdi = std::make_unique<MDI>();
        BefehleVerdrahten(*mdi);
        mdi->Starten();
        ASSERT_EQ(SchnittstelleOeffnen(kPort), 0);
    }
    void TearDown() override
    {
        // Unsaved read-outs would ask before their windows close.
        for (int16_t slot = 1; slot < Register().QDXAnzahlPlaetze(); ++slot)
            Register().QDXStatus[slot].DatenGeaendert = 0;
        mdi->Arbeitsflaeche()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quorlink::QLCloseCom();
        quorlink::EntferneSimuliertenPort(kPort);
    }

    // The bus behind the port; a test may bring its own.
    virtual std::unique_ptr<sim::SimTransport> Bus() { return sim::SimTransport::Demo(); }

    std::unique_ptr<sim::SimTransport> bus;
    std::unique_ptr<MDI> mdi;
};

} // namespace kovra::test
