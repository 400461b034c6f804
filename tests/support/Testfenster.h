#pragma once

#include "app/Fensterregister.h"

#include <functional>

namespace kovra::test {

// An instrument window as the main window's logic sees it, with its state set
// by the test.
class TestQDXFenster : public QDXKindfenster {
public:
    TestQDXFenster(Fensterregister& reg, int16_t slot) : m_reg(reg), m_slot(slot) { reg.QDXFenster[slot] = this; }

    bool logger = false, hatDaten = false, aktiv = false, mehrfach = false;
    int32_t infoDatensaetze = 0, datensaetze = 0;
    bool antwortet = true;
    int abfragen = 0, menuePruefungen = 0;

    bool IsLogger() const override { return logger; }
    bool LoggerHasData() const override { return hatDaten; }
    bool IsAktiv() const override { return aktiv; }
    bool LoggerMehrfach() const override { return mehrfach; }
    int32_t Info_Datensaetze() const override { return infoDatensaetze; }
    int32_t Datensaetze() const override { return datensaetze; }
    bool LeseEchtzeit() override
    {
        ++abfragen;
        return antwortet;
    }
    void CheckMenues() override { ++menuePruefungen; }
    // Like a real window: its closing frees its slot.
    void Schliessen() override { m_reg.QDXFreigeben(m_slot); }

private:
    Fensterregister& m_reg;
    int16_t m_slot;
};

} // namespace kovra::test
