#pragma once

#include <QTemporaryDir>

namespace kovra::test {

// Points the settings store and the runtime folder at a private temporary
// folder, so tests never touch the user's real settings. Call before the
// Qt application object is created.
void PrivateUmgebungEinrichten();

// Empties the settings store between tests.
void EinstellungenLeeren();

// Puts the program-wide values back to their start state.
void GlobaleZuruecksetzen();

} // namespace kovra::test
