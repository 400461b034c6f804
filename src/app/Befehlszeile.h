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

// Whether this program opens a file of that name: measurement data (.bmd)
// or a view (.kaf), the extension in any case, as file managers hand such
// files over (a stick written elsewhere holds RUN.BMD).
bool IstProgrammdatei(const QString& name);

// The arguments of a raw command line, without their quotes: the
// measurement-data and view files to open, and the rest, which cannot be.
struct Befehlszeilendateien {
    QStringList dateien;
    QStringList abgewiesen;
};
Befehlszeilendateien BefehlszeilenDateien(const QString& befehlszeile);

// The first argument of `kovralog` (without the program's name) that is an
// option neither it nor Qt knows; empty when there is none. After "--" all
// are files.
QString UnbekannteStartoption(const QStringList& argumente);

// What `kovralog --help` prints.
QString StartHilfe();

} // namespace kovra
