#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace kovra::cli {

// The command line as given. File names on Linux are bytes, and a QString
// holds only what decodes as UTF-8: a name that does not cannot go through
// a QString and back. An existing file of such a name is opened here and
// named by its descriptor (/proc/self/fd/N, which the drawing program
// inherits), so it can be read; a name of that kind cannot be written.
struct Befehlsargumente {
    QStringList texte;             // every argument as text, the program's name first
    std::vector<std::string> roh;  // the same as bytes, for the drawing program
    QStringList nichtBeschreibbar; // texts that stand for such names
};

Befehlsargumente ArgumenteLesen(int argc, char* argv[]);

// The name as the user gave it (its bytes that are not UTF-8 shown as
// U+FFFD) for a path ArgumenteLesen put in its place; else the path.
QString Anzeigename(const QString& pfad);

// The message for a name that cannot be written.
QString NichtBeschreibbar(const QString& name);

} // namespace kovra::cli
