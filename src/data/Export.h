#pragma once

#include "data/Messdaten.h"
#include "settings/Einstellungen.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace kovra {

// Delimited-text export of a data set: a short head (program, source window,
// channel list, comment), then one line per record. The file is 8-bit text in
// the code page of this run, or UTF-8 with a byte-order mark when chosen.

using Exporteinstellungen = Einstellungen::Exporteinstellungen;

// The three date choices of the export dialog.
enum class Exportdatum { Unix, Text, Zahl };

// The choice the dialog shows for stored settings: Unix when "Date format
// unix" is -1, else text when "Date format" is -1, else numbers.
Exportdatum DatumsartImDialog(const Exporteinstellungen& e);
// Sets both date keys as the dialog's OK does.
void SetzeDatumsart(Exporteinstellungen& e, Exportdatum art);

// The example the dialog shows beside a date choice, for the given moment.
// The text example always uses "," between date and time.
QString DatumsBeispiel(Exportdatum art, double datum, const QLocale& locale = QLocale::system());

// What one export writes, resolved from the settings.
struct Exportformat {
    char trenner = ';';
    char dezimalzeichen = '.';
    QByteArray zeilenende = QByteArrayLiteral("\r\n");
    Exportdatum datum = Exportdatum::Text;
    // Short date and long time of text dates.
    QLocale locale = QLocale::system();
    // UTF-8 with a byte-order mark instead of the code page of this run, for
    // today's spreadsheets and scripts.
    bool utf8 = false;
};

// A text of the file in its encoding.
QByteArray ExportKodiert(const Exportformat& format, const QString& text);

// The writer tests the date keys for "not 0", so the stored default of 1
// means text dates; the dialog turns every choice into -1 or 0.
Exportformat ExportformatAus(const Exporteinstellungen& e, const QLocale& locale = QLocale::system());

// A text cell from a file or a user that a spreadsheet would run as a
// formula ("=", "+", "-", "@" first) gets a leading apostrophe.
QString FormelSicher(const QString& text);

// Appends ExportZahl(wert) with the given decimal separator; the same text,
// without going through QString.
void ExportZahlAnhaengen(QByteArray& ziel, double wert, char dezimalzeichen);

struct Exportquelle {
    QString titel; // caption of the source window
    const Geraetebeschreibung* geraet = nullptr;
    const Messdaten* daten = nullptr;
    QString kommentar; // lines separated by CR LF
};

// The head of the file: everything before the first record line.
QByteArray ExportKopf(const Exportquelle& quelle, const Exportformat& format);

// The source's title (a file window's path, with folders in any script)
// never stops an export: in UTF-8 it is written as it is, in the code page a
// character it cannot hold becomes '?'. The note that names what was
// replaced (text 1791), or empty when nothing was.
QString ExportKopfHinweis(const Exportquelle& quelle, const Exportformat& format);

// The record lines of the file, one at a time (a recording streamed as it
// grows takes each new record as it comes). The data set may grow between
// calls; its channels and captions may not change.
class Exportstrom {
public:
    Exportstrom(const Exportquelle& quelle, const Exportformat& format);
    ~Exportstrom();
    // Appends the line of record i (1-based), line end included.
    void Anhaengen(QByteArray& ziel, int32_t i);

private:
    struct Innen;
    std::unique_ptr<Innen> m;
};

// How the record lines are made: in pieces of this many records, on this
// many threads (1 or 2). Pieces are handed over in order whatever the count.
struct Exportaufteilung {
    int32_t datensaetze = 1 << 15;
    int bahnen = 2;
};

// Hands the file to `senke` in pieces of a few MB; false from `senke` stops.
// `fortschritt` hears the share of records done (0..100). Returns whether
// everything was handed over.
bool ExportErzeugen(const Exportquelle& quelle, const Exportformat& format,
                    const std::function<bool(QByteArrayView)>& senke,
                    const std::function<void(int prozent)>& fortschritt = {}, const Exportaufteilung& aufteilung = {});

// The whole file in memory.
QByteArray ExportText(const Exportquelle& quelle, const Exportformat& format);

struct Exportergebnis {
    int nummer = 0; // 0 = written; else a run-time error number
    QString beschreibung;
    // A written file's note for the user: what the head could not hold.
    QString hinweis;
};

// Writes the file as a Zieldatei: a failed export leaves an existing file as
// it was; a FIFO or a device is written directly. In the code page, texts of
// the data (measuring kinds, L-Id texts, comment) it cannot hold are refused
// before anything is written; the source's title is replaced where needed
// and named in `hinweis`. In UTF-8 nothing is refused.
Exportergebnis ExportSchreiben(const QString& pfad, const Exportquelle& quelle, const Exportformat& format,
                               const std::function<void(int prozent)>& fortschritt = {});

// The menu command after the settings dialog's OK: asks for the file name
// (cancel writes nothing), writes with progress window and hourglass, and
// reports a failure as FehlerPraefix + number + ": " + text titled with the
// window caption, a written file's note as information. Always 0.
int16_t DateiExportieren(const QString& titel, const Geraetebeschreibung& geraet, const Messdaten& daten,
                         const QString& kommentar, const Exporteinstellungen& einstellungen);
int16_t DateiExportieren(const QString& titel, const Geraetebeschreibung& geraet, const Messdaten& daten,
                         const QString& kommentar);

} // namespace kovra
