#pragma once

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "instrument/QDXGeraet.h"
#include "support/SkriptTransport.h"
#include "support/Testfall.h"

namespace kovra::test {

// An instrument at `basis` on a scripted bus, for tests of what the program
// asks of it and makes of the answers.
class SkriptGeraetTest : public Testfall {
protected:
    explicit SkriptGeraetTest(int16_t basis) : m_basis(basis) {}

    void SetUp() override
    {
        Testfall::SetUp();
        ProgrammtexteBilden();
        auto transport = std::make_unique<SkriptTransport>();
        bus = transport.get();
        quorlink::OeffneMitTransport(std::move(transport), 8);
        geraet.Basisadresse = m_basis;
        geraet.Titel = QStringLiteral("Address %1").arg(m_basis, 2, 10, QLatin1Char('0'));
    }
    void TearDown() override { quorlink::QLCloseCom(); }

    SkriptTransport* bus = nullptr;
    QDXGeraet geraet;

private:
    int16_t m_basis;
};

} // namespace kovra::test
