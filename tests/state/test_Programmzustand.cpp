/*
 * Checks two things about the program-wide state. ZustandZuruecksetzen returns the shared
 * Programmzustand and its window registry to how a fresh start finds them. A Merker holds a flag
 * raised only while it lives. The first test dirties every field and both registries, resets, then
 * compares against fixed values or against a default-constructed Programmzustand.
 */
#include "state/Programmzustand.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kovra {
namespace {

TEST(Programmzustand, OneResetRestoresEveryValueOfAFreshStart)
{
    Programmzustand& z = Zustand();
    // Chained assignment raises all five busy and dialog flags at once.
    z.AuslesenAktiv = z.LoggerDialogOffen = z.SuchDialogOffen = z.QDXLaedt = z.AnsichtLaedt = true;
    z.QDX_Aktiv = z.QDX_IsActiveForm = 3;
    z.ProgVersion = z.FehlerPraefix = QStringLiteral("x");
    z.SprachBasis = 3000;
    z.DLLSprache = 0;
    z.ErsterStart = true;
    z.Datumsreihenfolge = 2;
    z.Datumstrenner = z.Dezimaltrenner = QStringLiteral("/");
    z.ExportDezimalzeichen = QLatin1Char('.');
    z.ComPort = 7;
    z.SchnittstelleOffen = true;
    z.Zusatzverzoegerung = 5;
    z.GefundeneGeraete = 2;
    z.GeraeteText = {QStringLiteral("a"), QStringLiteral("b")};
    z.GeraeteAdresse = {1, 2};
    z.GeraeteKennung = {9, 9};
    // Grows both registries beyond slot 0, so the reset has slots to drop.
    Register().QDXPlatzSichern(4);
    Register().DiagrammPlatzSichern(2);

    ZustandZuruecksetzen();

    // A default-constructed state is the reference for values whose fresh defaults the test does
    // not spell out, such as the date order and the separators.
    const Programmzustand frisch;
    EXPECT_FALSE(z.AuslesenAktiv || z.LoggerDialogOffen || z.SuchDialogOffen || z.QDXLaedt || z.AnsichtLaedt);
    EXPECT_EQ(z.QDX_Aktiv, 0);
    EXPECT_EQ(z.QDX_IsActiveForm, 0);
    EXPECT_TRUE(z.ProgVersion.isEmpty() && z.FehlerPraefix.isEmpty());
    EXPECT_EQ(z.SprachBasis, frisch.SprachBasis);
    EXPECT_EQ(z.DLLSprache, frisch.DLLSprache);
    EXPECT_FALSE(z.ErsterStart);
    EXPECT_EQ(z.Datumsreihenfolge, frisch.Datumsreihenfolge);
    EXPECT_EQ(z.Datumstrenner, frisch.Datumstrenner);
    EXPECT_EQ(z.Dezimaltrenner, frisch.Dezimaltrenner);
    EXPECT_EQ(z.ExportDezimalzeichen, frisch.ExportDezimalzeichen);
    EXPECT_EQ(z.ComPort, 0);
    EXPECT_FALSE(z.SchnittstelleOffen);
    EXPECT_EQ(z.Zusatzverzoegerung, 0);
    EXPECT_EQ(z.GefundeneGeraete, 0);
    EXPECT_TRUE(z.GeraeteText.isEmpty() && z.GeraeteAdresse.isEmpty() && z.GeraeteKennung.isEmpty());
    // The registries are back to slot 0 only.
    EXPECT_EQ(Register().QDXAnzahlPlaetze(), 1);
    EXPECT_EQ(Register().DiagrammAnzahlPlaetze(), 1);
    // The reset keeps Register() and the state's Fenster member one and the same object.
    EXPECT_EQ(&Register(), &Zustand().Fenster);
}

TEST(Programmzustand, AMerkerClearsItsFlagOnEveryWayOut)
{
    // Starts from a reset, so the flag is false before the first Merker.
    ZustandZuruecksetzen();
    bool& flag = Zustand().AuslesenAktiv;
    // With frueh true the Merker's scope ends by return, with false by an exception; both ways
    // must lower the flag.
    const auto mitRueckkehr = [&](bool frueh) {
        Merker merker(flag);
        EXPECT_TRUE(flag);
        if (frueh)
            return;
        throw std::runtime_error("cut short");
    };
    mitRueckkehr(true);
    EXPECT_FALSE(flag);
    EXPECT_THROW(mitRueckkehr(false), std::runtime_error);
    EXPECT_FALSE(flag);
}

} // namespace
} // namespace kovra
