#pragma once

#include "common/Benutzerdialoge.h"
#include "data/Messdaten.h"

#include <QDate>
#include <QFont>
#include <QLocale>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace kovra {

// Printing: the page frame every report draws (header with picture, title,
// comment and instrument information; footer with print date and picture)
// and the table report. All lengths are millimetres from the paper's top
// left corner.

struct Seitenrand {
    double oben = 5, unten = 5, links = 15, rechts = 5;
};

// What the print dialog collects for the frame.
struct Druckoptionen {
    Seitenrand rand;
    bool druckdatum = true;
    bool bemerkung = true; // comment in the header
    bool info = true;      // instrument information in the header
    bool pfad = true;      // title with the full path
    bool kopfbild = false;
    QString kopfbildDatei;
    bool fussbild = false;
    QString fussbildDatei;
};

// What the frame reads of the window being printed.
struct Druckquelle {
    QString titel; // MyName: the window caption
    QString kommentar;
    bool instrumentfenster = true;
    int32_t id = 0;         // P_LoggerID
    QString loggerTyp;      // P_LoggerTyp
    double progVersion = 0; // P_ProgVersion, firmware 12 = 1.2
    QString anzeigebereich; // DatenAnzeigebereich
};

// The four fonts of the reports. The metric-compatible free families stand
// in for the usual office fonts, so a page looks the same on every system.
enum class Druckschrift { Titel, Allgemein, Kommentar, Tabelle };
QFont Schrift(Druckschrift art);

// --- Checks of the print dialog -----------------------------------------------

// A margin for the layout: the number at the start of the text, read with a
// point, rounded to whole millimetres (ties to even).
double RandFuerLayout(const QString& text);

enum class Randfeld { Keins = -1, Oben, Unten, Links, Rechts };

struct Randpruefung {
    Randfeld feld = Randfeld::Keins; // where the focus goes
    int text = 0;                    // 711 or 712; 0 = fine
};

// The margins as typed (top, bottom, left, right), read in the system's
// number format, against a page of the given size.
Randpruefung PruefeRaender(const QString (&raender)[4], QSizeF seiteMm, const QLocale& locale = QLocale::system());

enum class Bereichsfeld { Keins = -1, StartDatum, StartZeit, StoppDatum, StoppZeit };

struct Bereichspruefung {
    Bereichsfeld feld = Bereichsfeld::Keins;
    Meldungsart art = Meldungsart::Information;
    QString text;           // empty = fine
    int32_t startIndex = 0; // TabellenStartIndex
    int32_t stopIndex = 0;  // TabellenStopIndex
};

// The table range from the four boxes: dates as DatumText writes them (or in
// the locale's short format), times in the locale's time format.
Bereichspruefung PruefeBereich(const QString& startDatum, const QString& startZeit, const QString& stoppDatum,
                               const QString& stoppZeit, const Messdaten& daten,
                               const QLocale& locale = QLocale::system());

// The texts btn_All puts into the four boxes: the first and the last
// record's second (by time, not by position: a manual recording may go back).
struct Bereichstexte {
    QString startDatum, startZeit, stoppDatum, stoppZeit;
};
Bereichstexte GanzerBereich(const Messdaten& daten, const QLocale& locale = QLocale::system());

// Text wrapping for comments and display ranges: split at line breaks, then
// cut each line that is too wide after its last blank, "-", ",", ";" or "."
// that still fits (or after the longest part that fits). At most 50 lines
// before and after.
QStringList Umbrechen(const QString& text, double breite, const std::function<double(const QString&)>& textbreite);

// --- Drawing ---------------------------------------------------------------------

// A painter on a paged device, in millimetres.
class Druckflaeche {
public:
    Druckflaeche(QPainter& maler, QPagedPaintDevice& geraet, const Druckoptionen& optionen);

    const Druckoptionen& Optionen() const { return m_optionen; }
    double SeitenBreite() const { return m_seite.width(); }
    double SeitenHoehe() const { return m_seite.height(); }
    double DruckBreite() const { return m_seite.width() - m_rand.links - m_rand.rechts; }
    double DruckHoehe() const { return m_seite.height() - m_rand.oben - m_rand.unten; }
    double Links() const { return m_rand.links; }
    double Rechts() const { return m_seite.width() - m_rand.rechts; }
    double Oben() const { return m_rand.oben; }
    double Unten() const { return m_seite.height() - m_rand.unten; }

    void SetzeSchrift(Druckschrift art);
    void SetzeLinienbreite(int breite); // 1 or 2, as thin and bold rules
    double TextBreite(const QString& text) const;
    double TextHoehe() const; // the height of a line of "W"
    // Text with its top left corner at (x, y).
    void Text(double x, double y, const QString& text);
    // Text ending at x.
    void TextRechts(double x, double y, const QString& text);
    void Linie(double x1, double y1, double x2, double y2);
    // A picture at its own size with its right edge at `rechts` and its top
    // at y; its height, or 0 when the file cannot be read.
    double Bild(const QString& datei, double rechts, double y);
    bool NeueSeite();

private:
    double Px(double mm) const { return mm * m_pxProMm; }
    double Mm(double px) const { return px / m_pxProMm; }

    QPainter& m_maler;
    QPagedPaintDevice& m_geraet;
    Druckoptionen m_optionen;
    Seitenrand m_rand;
    QSizeF m_seite;
    double m_pxProMm = 1;
    QPointF m_ursprung; // where the paper's corner lies in painter pixels
};

struct Rahmenmasse {
    double headerEndeY = 0;
    double footerAnfangY = 0;
};

// Draws the page frame of page `seite` (from 1) and says where the room for
// the report lies.
Rahmenmasse Header(Druckflaeche& flaeche, const Druckquelle& quelle, int seite, const QDate& heute,
                   const QLocale& locale = QLocale::system());

// The page number at the bottom right: "Page  3".
void Seitenzahl(Druckflaeche& flaeche, int seite);

// Records start..stop (1-based; start > stop is an empty range) as ruled
// tables, narrow ones side by side. Shows progress and the hourglass through
// the user dialogs. True when printed.
bool ReportTabelle(QPagedPaintDevice& ziel, const Druckoptionen& optionen, const Druckquelle& quelle,
                   const Messdaten& daten, int32_t start, int32_t stop, const QLocale& locale = QLocale::system());

// --- Diagram report -----------------------------------------------------------------

// One series of a diagram: the instrument-window slot and channel it comes from.
struct Diagrammserie {
    int modul = 0; // QuellModul
    int kanal = 0; // QuellKanal
};

// A window that supplies curves, with the channels it supplies.
struct Kurvenquelle {
    int modul = 0;
    std::vector<int> kanaele;
};

// The distinct slots in the order they first occur (series given group by
// group, series by series); at most 21 slots with at most 21 channels each.
std::vector<Kurvenquelle> KurvenquellenSammeln(const std::vector<Diagrammserie>& serien);

// What the diagram report prints of a source window.
struct Quellfenster {
    bool datei = false;     // the window shows a data file
    QString titel;          // its caption: the file path
    QString typ;            // the caption of its type label
    QString anzeigebereich; // DatenAnzeigebereich
    QString kommentar;      // DatenKommentar
};

// The diagram window as the report sees it. The chart is reached through
// functions so that printing needs no widgets.
struct Diagrammdruck {
    QString meldungstitel; // the print dialog's caption
    std::vector<Diagrammserie> serien;
    std::function<std::optional<Quellfenster>(int modul)> quelle;
    std::function<QString()> titel; // the chart's title
    std::function<void(const QString&)> setzeTitel;
    // PrintToDestination: painter, left, top, width, height in millimetres.
    std::function<bool(QPainter&, double, double, double, double)> zeichnen;
    // The window lays itself out again after printing.
    std::function<void()> auslegen;
};

// The diagram on one page: frame, a block per source window while 100 mm
// stay free above the footer, then the chart without its title in the rest.
// True when printed, false after a reported error.
bool ReportDiagramm(QPagedPaintDevice& ziel, const Druckoptionen& optionen, const Druckquelle& rahmen,
                    const Diagrammdruck& diagramm, const QLocale& locale = QLocale::system());

} // namespace kovra
