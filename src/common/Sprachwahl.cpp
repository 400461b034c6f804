/*
 * Maps stored language codes to bases and bus library offsets, and runs the start-up and dialog
 * choice of language through the globals SprachBasis, ErsterStart and DLLSprache.
 */
#include "common/Sprachwahl.h"

#include "common/Benutzerdialoge.h"
#include "settings/Einstellungen.h"
#include "text/Texte.h"

#include <array>

namespace kovra {
namespace {

// Position in this array matches kSprachbasen and the dialog's button number.
constexpr std::array<const char*, 5> kCodes = {"DEU", "ENG", "CZH", "SPA", "FRA"};

} // namespace

int16_t SprachBasisAusCode(const QString& code)
{
    for (std::size_t i = 0; i < kCodes.size(); ++i) {
        if (code == QLatin1String(kCodes[i]))
            return kSprachbasen[i];
    }
    return 0;
}

QString SprachCodeAusBasis(int16_t basis)
{
    for (std::size_t i = 0; i < kCodes.size(); ++i) {
        if (kSprachbasen[i] == basis)
            return QLatin1String(kCodes[i]);
    }
    return QStringLiteral("NONE");
}

QLocale::Language SpracheAusBasis(int16_t basis)
{
    switch (basis) {
    case 1000: return QLocale::German;
    case 3000: return QLocale::Czech;
    case 4000: return QLocale::Spanish;
    case 5000: return QLocale::French;
    default: return QLocale::English;
    }
}

int16_t DLLSpracheAusBasis(int16_t basis)
{
    switch (basis) {
    case 1000: return 0;
    case 3000: return 8192;
    case 4000: return 12288;
    // Covers 2000, 5000 and any unknown base.
    default: return 4096;
    }
}

void SpracheBeimStartWaehlen(const std::function<void()>& sprachDialog)
{
    const QString code = Einstellungen::LeseSprachcode();
    const int16_t basis = SprachBasisAusCode(code);
    // A missing or unknown code runs the program with base 2000.
    SprachBasis = basis != 0 ? basis : 2000;
    // Only the code "NONE" brings up the dialog; any other unknown code runs silently as 2000.
    if (code == QLatin1String("NONE")) {
        // While the dialog runs, SpracheGewaehlt stores the choice and keeps it for this run.
        ErsterStart = true;
        if (sprachDialog)
            sprachDialog();
    }
    // Derived after the dialog, so a first-start choice already counts.
    DLLSprache = DLLSpracheAusBasis(SprachBasis);
    ErsterStart = false;
}

void SpracheGewaehlt(int knopf)
{
    if (knopf < 0 || knopf > 4)
        return;
    const int16_t alteBasis = SprachBasis;
    const int16_t neueBasis = kSprachbasen[knopf];
    // Set before the message, so text 700 appears in the new language.
    SprachBasis = neueBasis;
    // On first start the choice is stored even when it equals the current base.
    if (neueBasis != alteBasis || ErsterStart) {
        Einstellungen::SchreibeSprachcode(SprachCodeAusBasis(neueBasis));
        if (!ErsterStart)
            Dialoge().Meldung(Meldungsart::Information, LadeText(0), LadeText(700));
    }
    // After a later change the running program goes back to its old base; a first-start choice
    // stays.
    if (!ErsterStart)
        SprachBasis = alteBasis;
    ErsterStart = false;
}

} // namespace kovra
