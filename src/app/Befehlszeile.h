#pragma once

#include <QString>
#include <QStringList>

namespace kovra {

// Splits a raw command line into arguments separated by tabs only, so a path
// with blanks stays one argument. Entry 0 of rueckgabe stays empty; returns
// the number of arguments, at most maxArgs.
int BefehlsZeileAbrufen(const QString& befehlszeile, QStringList& rueckgabe, int maxArgs = 10);

// The raw line this program builds from its arguments on Linux: each argument
// in double quotes, joined by tabs.
QString RoheBefehlszeile(const QStringList& argumente);

// The measurement-data and view files named on a raw command line: of all
// arguments, those ending in `.bmd"` or `.kaf"` (case-sensitive), without
// their quotes.
QStringList BefehlszeilenDateien(const QString& befehlszeile);

// What `kovralog --help` prints.
QString StartHilfe();

} // namespace kovra
