#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>

namespace kovra {

// Stored language codes and their bases: "DEU" 1000, "ENG" 2000, "CZH" 3000,
// "SPA" 4000, "FRA" 5000. Unknown codes give 0.
int16_t SprachBasisAusCode(const QString& code);
QString SprachCodeAusBasis(int16_t basis);

// The language of a base, for what follows the program's language (code
// page, Qt's own texts).
QLocale::Language SpracheAusBasis(int16_t basis);

// The bus library knows no French: French runs with the English library texts.
int16_t DLLSpracheAusBasis(int16_t basis);

// Start-up: reads the stored language, shows the dialog when none is stored,
// and derives the library offset.
void SpracheBeimStartWaehlen(const std::function<void()>& sprachDialog);

// A click on button 0..4 of the language dialog. Stores the choice and, except
// on first start, tells the user (in the new language) that it takes effect
// at the next start; the running program keeps its language.
void SpracheGewaehlt(int knopf);

} // namespace kovra
