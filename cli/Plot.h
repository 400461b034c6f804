#pragma once

#include <QString>
#include <QStringList>

namespace kovra::cli {

struct Plotvorgabe {
    QStringList eingaben; // .bmd files
    QString ausgabe;      // .png, .svg or .pdf
    QStringList kanaele;  // channels of every file (default all but the L-Id)
    QString groesse;      // "WxH" in pixels; empty: 1200x800
    QString dpi;          // PNG resolution; empty: 96
    QString von, bis;     // "DATE TIME" or ISO; empty: the data's own range
};

// `kovralog-cli plot FILE.bmd [FILE.bmd ...] --out OUT.png|OUT.svg|OUT.pdf
// [--channels 1,2] [--size WxH] [--dpi N] [--from T] [--to T]`: the channels
// of all files in one diagram, grouped by unit as the program does, drawn
// as the diagram window shows them. 0; 1 when the file cannot be written; 2
// for a bad option or an unreadable input (the reason goes to stderr).
// Needs a QApplication.
int Plotten(const Plotvorgabe& vorgabe);

} // namespace kovra::cli
