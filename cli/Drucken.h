#pragma once

#include <QString>
#include <QStringList>

#include "data/BmdDatei.h"

#include <optional>
#include <vector>

namespace kovra::cli {

struct Druckvorgabe {
    QString eingabe; // .bmd file
    QString pdf;     // PDF to write
    // Empty or unset: the stored print settings.
    QString von, bis;  // "DATE TIME": the table range, the diagram's time axis (default all records)
    bool quer = false; // landscape
    bool hoch = false; // portrait
    QString raender;   // "T,B,L,R" in millimetres
    bool ohneInfo = false, ohneBemerkung = false, ohneDatum = false;
    QStringList kanaele; // diagram: channels to draw (default all but the L-Id)
};

// `kovralog-cli print-table FILE.bmd --pdf OUT.pdf ...`: the table report of
// the whole file or of a range. An exit status of Ausgang.h: 1 when the
// input cannot be read or the report fails, 2 for a bad option (the reason
// goes to stderr). Needs a QGuiApplication.
int TabelleDrucken(const Druckvorgabe& vorgabe);

// `kovralog-cli print-diagram FILE.bmd --pdf OUT.pdf [--channels 1,2]
// [--from T] [--to T] [--portrait]`: the file's channels in one diagram,
// printed as the diagram window prints.
// Needs a QApplication.
int DiagrammDrucken(const Druckvorgabe& vorgabe);

// The channels --channels names (1-based), or every measuring channel when
// it names none; nothing after the reason went to stderr.
std::optional<std::vector<int>> Kanalliste(const QStringList& angabe, const Messdaten& daten);

} // namespace kovra::cli
