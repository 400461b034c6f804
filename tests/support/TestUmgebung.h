#pragma once

#include <QTemporaryDir>

namespace kovra::test {

// Points the settings store and the runtime folder at a private temporary
// folder, so tests never touch the user's real settings. Call before the
// Qt application object is created.
void PrivateUmgebungEinrichten();

// Empties the settings store between tests.
void EinstellungenLeeren();

// A fresh program state and the default code page.
void FrischerZustand();

} // namespace kovra::test
