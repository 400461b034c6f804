#pragma once

#include <QString>
#include <QStringList>

namespace kovra {
class Diagram;
}

namespace kovra::cli {

struct Plotvorgabe {
    QStringList eingaben; // .bmd files
    QString ausgabe;      // .png, .svg or .pdf
    QStringList kanaele;  // channels of every file (default all but the L-Id)
    QString groesse;      // "WxH" in pixels, or with a unit (cm, mm, in); empty: 1200x800
    QString dpi;          // PNG resolution; empty: 96
    QString von, bis;     // "DATE TIME" or ISO; empty: the data's own range
    QString titel;        // empty: the files' names
    QString legende;      // best, top-left, ..., outside or none; empty: best
    bool symbole = false;
    QString ymin, ymax;     // value range, one for all groups or a list, one per group
    QString linienbreite;   // pixels
    QString schriftgroesse; // points
    QString statistik;      // .csv or .json to write the statistics into
};

// `kovralog-cli plot FILE.bmd [FILE.bmd ...] --out OUT.png|OUT.svg|OUT.pdf
// [options]`: the channels of all files in one diagram, grouped by unit as
// the program does, drawn as the diagram window shows them. 0; 1 when a
// file cannot be written; 2 for a bad option or an unreadable input (the
// reason goes to stderr). Needs a QApplication.
int Plotten(const Plotvorgabe& vorgabe);

// Narrows the chart's time axis to --from/--to (either may be empty) and
// fits its value axes to what is shown; false after a message on stderr
// when a time cannot be read or the range is empty.
bool ZeitausschnittSetzen(Diagram& chart, const QString& von, const QString& bis);

} // namespace kovra::cli
