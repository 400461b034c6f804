#pragma once

#include <QWidget>

namespace kovra {

// Dialogs of the program have a title but no close box: they end through
// their own buttons.
inline constexpr Qt::WindowFlags kDialogOhneSchliessfeld = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Centres a window on the screen it will appear on.
void Zentrieren(QWidget& fenster);

} // namespace kovra
