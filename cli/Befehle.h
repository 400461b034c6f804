#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

namespace kovra::cli {

// The name the user types, in usage lines and messages (never the path the
// program was started with).
inline constexpr char kProgramm[] = "kovralog-cli";

// One command of the tool: how it is called, what it does, which options it
// reads. The overall help and each command's own help come from this table.
struct Befehl {
    QString name;
    QString aufruf; // what follows the command's name in the usage line
    QString zweck;  // one or more sentences for the command's help
    QStringList optionen;
};

const QList<Befehl>& AlleBefehle();
const Befehl* BefehlNamens(const QString& name);

QCommandLineOption HilfeOption();
QCommandLineOption VersionOption();
// Every option of every command (help and version excepted).
QList<QCommandLineOption> AlleOptionen();

// Why a text names no port: a path that is no terminal device, or nothing.
QString KeinPort(const QString& text);

// Opens the port a command names (number, COMn or device path) as the
// program's port: kErfolg, else the exit status after a message on stderr.
int PortOeffnen(const QString& text);

// The help of the whole tool under its one-line description, and that of
// one command.
QString Hilfe(const QString& beschreibung);
QString BefehlsHilfe(const Befehl& befehl);

} // namespace kovra::cli
