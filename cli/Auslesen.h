#pragma once

#include <QString>

#include <optional>
#include <vector>

#include <cstdint>

namespace kovra::cli {

class CliDialoge;

struct Auslesevorgabe {
    QString port; // number, COMn or device path
    int16_t adresse = 0;
    int16_t aufzeichnung = -1; // -1: the latest
    QString ausgabe;           // .bmd file to write
    QString kommentarvorlage;
    bool aufzeichnungStoppen = false;
    std::vector<int16_t> kanaele; // instrument channels to read; empty: all
};

// "1-12,14" as channel numbers 1..99; nothing when it is no such list.
std::optional<std::vector<int16_t>> KanaeleLesen(const QString& text);

// `kovralog-cli read`: the logger read-out without windows. Returns the
// exit code: 0 written, 1 failed (reported on stderr), 3 written but cut
// short (how many records of how many on stderr).
int AuslesenBefehl(const Auslesevorgabe& vorgabe, CliDialoge& dialoge);

} // namespace kovra::cli
