#pragma once

#include <QString>

namespace kovra::cli {

struct Exportvorgabe {
    QString eingabe; // .bmd file
    QString ausgabe; // .csv file, "-" for standard output
    // Empty: the stored export settings, read as the export dialog shows them.
    QString trenner;    // comma | tab | semicolon | space
    QString dezimal;    // comma | point
    QString zeilenende; // none | cr | lf | crlf
    QString datum;      // text | iso | number ("unix" is iso's old name)
    QString kodierung;  // windows | utf8
};

// `kovralog-cli export FILE.bmd OUT.csv|- [--divider ...] [--decimal ...]
// [--eol ...] [--date ...] [--encoding ...]`: writes the file as the instrument window's
// export would. An exit status of Ausgang.h: 1 when the input cannot be read
// or the output cannot be written, 2 for a bad option (the reason goes to
// stderr).
int ExportBefehl(const Exportvorgabe& vorgabe);

} // namespace kovra::cli
