#pragma once

#include <QWidget>

class QAbstractButton;
class QDialog;

namespace kovra {

// Dialogs of the program have a title; those with a Cancel button get a close
// box through SchliessenWieAbbrechen.
inline constexpr Qt::WindowFlags kDialogOhneSchliessfeld = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Centres a window on the screen it will appear on.
void Zentrieren(QWidget& fenster);

// Gives the dialog a close box; Escape and the close box do what a click on
// `abbrechen` does, and nothing while it is disabled or hidden.
void SchliessenWieAbbrechen(QDialog& dialog, QAbstractButton& abbrechen);

} // namespace kovra
