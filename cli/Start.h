#pragma once

#include "CliDialoge.h"

#include <QCommandLineParser>
#include <QString>

namespace kovra::cli {

// The name of the program that runs the drawing commands (print-table,
// print-diagram, plot) for kovralog-cli: they need Qt's widgets and fonts,
// which the tool itself does not load.
inline constexpr char kZeichner[] = "kovralog-cli-draw";

// Whether a command draws and so runs in kZeichner.
bool Zeichnet(const QString& befehl);

// A line on standard output.
void Ausgabe(const QString& zeile);

// GNU style: the program's name, the reason, and where to read more on
// stderr; returns kFalscheBenutzung.
int FalscheBenutzung(const QString& grund);

// Every option of every command, help and version included.
void OptionenAnmelden(QCommandLineParser& parser);

// What both programs do before a command runs: name and version of the
// application object, messages on stderr, and what the desktop program reads
// at start without its start dialogs, so the files and reports of both come
// out alike. Needs the application object.
void Vorbereiten(CliDialoge& dialoge);

} // namespace kovra::cli
