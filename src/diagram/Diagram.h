#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QRgb>
#include <QSharedPointer>
#include <QWidget>

#include "diagram/Diagrammwerte.h"
#include "diagram/Legendenplatz.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

template <class DataType>
class QCPDataContainer;
class QCPGraphData;
using QCPGraphDataContainer = QCPDataContainer<QCPGraphData>;
class QCPAxisRect;
class QCPAxisTicker;
class QCPAxisTickerText;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCPLegend;
class QCPMarginGroup;
class QCustomPlot;
class QDialog;
class QFontMetrics;
class QMouseEvent;
class QPainter;
class QWheelEvent;

namespace kovra {

class Diagrammleiste;
class Statistikfeld;
class Messdaten;

// The chart of a diagram window: measurement series over one shared time
// axis, in groups stacked top to bottom, each group with its own value axis.
// Series of the same unit share a group (blank units count as one unit), so
// values that can be compared are drawn against the same scale. Groups and
// series count from 1 in the order they were first added; removing a series
// moves the later ones up.
//
// Times are day numbers (days since 30 Dec 1899), as everywhere in the
// program. Zoom, cursor, legend, symbols and data labels are the chart's own;
// its dialogs go through SetzeDialogausfuehrung, its messages through
// Dialoge(). Events are raised only once the host has set HostReady.
class Diagram : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSerien = 10;

    explicit Diagram(QWidget* parent = nullptr);
    ~Diagram() override;

    // --- Properties -------------------------------------------------------
    bool ToolbarVisible() const { return m_toolbarSichtbar; }
    void SetToolbarVisible(bool sichtbar);
    bool HasLabels() const { return !m_labels.empty(); }
    bool SymbolsVisible() const { return m_symbole; }
    bool CursorVisible() const { return m_cursor; }
    bool LegendVisible() const { return m_legende; }
    // Above 0 while the time axis or the group's value axis is zoomed: the
    // number of steps Zoom Back can go (at least 1).
    int Zoomed(int gruppe) const;
    // While true the chart collects changes and draws once at the end, and
    // shows the 10-series message at most once.
    bool BatchMode() const { return m_batch; }
    void SetBatchMode(bool an);
    // True once the user has deleted the last series: the host closes the
    // window at its next activation.
    bool CloseRequested() const { return m_schliessenGewuenscht; }
    void SetHostReady(bool bereit) { m_hostBereit = bereit; }
    QString Titel() const { return m_titel; }
    void SetzeTitel(const QString& titel);
    int NumGroups() const { return int(m_gruppen.size()); }
    int NumSeries(int gruppe) const; // 0 for a group that does not exist
    int QuellFormArt(int gruppe, int serie) const;
    int QuellModul(int gruppe, int serie) const;
    int QuellKanal(int gruppe, int serie) const;
    double Tmin() const { return m_tmin; }
    double Tmax() const { return m_tmax; }
    double Ymin(int gruppe) const;
    double Ymax(int gruppe) const;
    int LabelCount() const { return int(m_labels.size()); }
    QString LabelText(int i) const;
    int LabelGroup(int i) const;
    int LabelSeries(int i) const;
    int32_t LabelPoint(int i) const;

    // --- Methods -----------------------------------------------------------
    // times and values hold count samples, index 0 being sample 1; a value of
    // 1e308 is a gap. The last three arguments: a group of its own even when
    // the unit matches one; the line colour (0: the next free colour); the
    // line width in pixels (0: 1). Refused beyond 10 series (text 723).
    bool AddSeries(const QString& name, int kind, int module, int channel, int32_t count, std::span<const double> times,
                   std::span<const double> values, const QString& unit, const QString& caption,
                   bool eigeneGruppe = false, QRgb farbe = 0, int linienbreite = 0);
    // How a series' values read: the decimals of the cursor read-out (-1:
    // as many as the value needs) and, for a channel of numbered texts (the
    // L-Id), the text of each number: such a series is drawn as steps and
    // its group's axis is labelled with the texts.
    struct Wertdarstellung {
        int nachkommastellen = -1;
        std::map<int, QString> texte;
    };
    bool SetzeWertdarstellung(int gruppe, int serie, const Wertdarstellung& darstellung);
    // Every series of that source takes the new data. values is the whole
    // matrix, channel by channel, count values each (as Messdaten keeps it).
    bool UpdateSeries(int kind, int module, int channel, int32_t count, std::span<const double> times,
                      std::span<const double> values);
    bool UpdateSeries(int kind, int module, int channel, const Messdaten& daten);
    // The same with the channel's own values (one per time).
    bool SerieErsetzen(int kind, int module, int channel, std::span<const double> times, std::span<const double> werte);
    // Every series of that source gets the samples later than its last one
    // (a recording that grows). Drawn at once, without building the chart anew.
    bool AppendSeries(int kind, int module, int channel, std::span<const double> times, std::span<const double> values);
    // Follow the newest data: the time axis shows the last `sekunden` up to
    // the newest sample, the value axes what lies in it. 0 shows all.
    void SetzeMitlauf(double sekunden);
    double Mitlauf() const { return m_mitlauf; }
    // Whether the diagram still holds series afterwards; false tells the
    // host to close the window.
    bool RemoveSeries(int gruppe, int serie);
    // Sets the shared time range and the group's value range.
    bool Zoom(int gruppe, double tmin, double tmax, double ymin, double ymax);
    void ZoomAll();
    void ZoomBack();
    // Label at sample `point` (from 1) of a series; false when there is no
    // such sample or it is a gap.
    bool AddLabel(int gruppe, int serie, int32_t point, const QString& text);
    void SetSymbols(bool an);
    void SetLanguage(int16_t sprachbasis);
    void ToggleCursor();
    void ToggleLegend();
    void ToggleSymbols();
    // Where the legends stand (default: the place that covers the fewest
    // drawn points, and right of the area when every place covers some).
    void SetzeLegendenort(diagramm::Legendenort ort);
    // The group's legend as last laid out, in pixels of the chart; empty
    // while the legend is hidden.
    QRectF LegendenRechteck(int gruppe) const;
    // Line width in pixels of every series (0: each its own) and the size
    // of the chart's texts in points (0: the window's font; the title one
    // fifth larger).
    void SetzeLinienbreite(double breite);
    void SetzeSchriftgroesse(double punkte);
    // Sets the shared time range and fits the value axis of every group to
    // the samples in it, as a step of the zoom history.
    bool ZeitZoomen(double tmin, double tmax);
    // Sets one group's value range, the time axis as it is.
    bool WerteZoomen(int gruppe, double ymin, double ymax);
    // The next click on a curve picks the sample nearest to it and asks for
    // the label's text.
    void AddLabelInteractive();
    void DeleteLabels();
    void DeleteSeriesDialog();
    void RenameDialog();
    void ShowSettings();
    // Asks for a file (PNG, SVG or PDF) and, for a PNG, its size and
    // resolution, then saves what is shown.
    void ExportDialog();
    // Draws the chart into the rectangle, given in millimetres from the top
    // left of the painter's device, whatever transform the painter has.
    bool PrintToDestination(QPainter& painter, double links, double oben, double breite, double hoehe);
    // Draws the chart as vectors into `ziel` (the painter's coordinates),
    // laid out as on a 96-dpi screen of `layout` pixels. The background is
    // left as it is, so lines of a page around the chart stay visible.
    bool Malen(QPainter& maler, const QRectF& ziel, QSize layout);

    // --- Cursor ----------------------------------------------------------------
    // A time off the shown range moves the cursor into its middle.
    double CursorZeit() const { return m_cursorZeit; }
    void SetzeCursorZeit(double tag);
    // The read-out gives the sample nearest the cursor, with its own time;
    // interpolating between the two samples around it is the user's choice,
    // and never reaches into a gap (Ablesen).
    bool Interpolation() const { return m_interpolation; }
    void SetInterpolation(bool an);
    // Value of the series at the cursor (NaN where it has none) and the
    // read-out shown in the group.
    double CursorWert(int gruppe, int serie) const;
    QString CursorText(int gruppe) const;

    // --- Statistics of what is shown (time range Tmin..Tmax) ----------------
    bool StatisticsVisible() const { return m_statistikSichtbar; }
    void ToggleStatistics();
    diagramm::Statistik SerienStatistik(int gruppe, int serie) const;
    // The statistics of every series with numbers (the L-Id has none), in
    // the order of groups and series.
    struct Serienstatistik {
        int gruppe, serie;
        QString text; // as the panel names it
        QString messart, einheit, quelle;
        int nachkommastellen; // -1: as many as the value needs
        diagramm::Statistik werte;
    };
    std::vector<Serienstatistik> Statistiken() const;
    // The panel's contents as the Copy button puts them on the clipboard.
    QString StatistikText() const;

    // Runs the chart's dialogs; tests answer them here without waiting.
    using Dialogausfuehrung = std::function<int(QDialog&)>;
    void SetzeDialogausfuehrung(Dialogausfuehrung ausfuehrung);

    QCustomPlot* Plot() const { return m_plot; }

signals:
    void AddSeriesRequest();
    void StateChanged();
    void CursorChanged();
    void SymbolsChanged();
    void LegendChanged();

private:
    struct Serie {
        QString name, einheit, messart;
        int art = 0, modul = 0, kanal = 0;
        // The samples, shared with the plot's graph (no second copy).
        QSharedPointer<QCPGraphDataContainer> punkte;
        QColor farbe;
        int platz = -1; // of the palette (Kurvenstil); -1 for a colour of the caller's own
        int breite = 1;
        Wertdarstellung darstellung;
        QPointer<QCPGraph> graph;
    };
    struct Gruppe {
        QString einheit;
        bool eigene = false;
        std::vector<Serie> serien;
        double ymin = 0, ymax = 1;
        bool yGezoomt = false;
        QPointer<QCPAxisRect> rect;
        QPointer<QCPItemStraightLine> cursorLinie;
        QPointer<QCPItemText> cursorText;
        QPointer<QCPLegend> legende;
        QPointer<QCPItemText> zusatz; // offset or power of ten of the value labels
        int randOben = 0;             // the area's own least top and right margins
        int randRechts = 0;
        bool legendeAussen = false; // right of the area, since no place inside was free
        // Where the user dragged the legend (top left, as parts of the
        // area); else it sits in the emptiest corner.
        std::optional<QPointF> legendeOrt;
    };
    struct Label {
        int gruppe, serie;
        int32_t punkt;
        QString text;
    };
    struct Ansicht {
        double tmin, tmax;
        bool zeitGezoomt;
        std::vector<double> ymin, ymax;
        std::vector<bool> yGezoomt;
    };

    const Serie* SerieAn(int gruppe, int serie) const;
    const Label* LabelAn(int i) const;
    QString Text(int n) const;
    int FreierPlatz() const;
    QString SerienText(const Serie& s) const;
    QString Legendentext(const Serie& s) const;
    QString Wertetext(const Serie& s, double wert) const;
    QString Achsentext(const Gruppe& g) const;

    Ansicht AktuelleAnsicht() const;
    void Merken(bool rad = false);
    void BereicheNachfuehren();
    void Aendern(bool aufbauen); // after a change of data, structure or ranges
    void Aufbauen();
    void BereicheSetzen();
    void CursorSetzen();
    void Zeichnen();
    void StatistikZeigen();
    void KaestenSetzen(QSize flaeche);
    void Durchrechnen(QSize flaeche);
    std::vector<diagramm::Linienzug> Linienzuege(const Gruppe& g) const;
    void MausLosgelassen(QMouseEvent* ereignis);
    void AchsenAnpassen(QSize flaeche);
    void LegendeEinpassen(Gruppe& g, double hoehe);
    static void Stufennamen(const Gruppe& g, QCPAxisTickerText& ticker, int platz);
    QString Achsentitel(const Gruppe& g, double hoehe, const QFontMetrics& zeichen) const;
    int GruppeBei(const QPointF& pixel) const;
    void MausGedrueckt(QMouseEvent* ereignis);
    void MausBewegt(QMouseEvent* ereignis);
    void Rad(QWheelEvent* ereignis);
    void RechteckGezogen(const QRect& rechteck);
    void LabelWaehlen(int gruppe, const QPointF& pixel);
    void Melde(void (Diagram::*ereignis)());
    int Ausfuehren(QDialog& dialog);

    Diagrammleiste* m_leiste = nullptr;
    Statistikfeld* m_statistik = nullptr;
    bool m_statistikSichtbar = false;
    QCustomPlot* m_plot = nullptr;
    QPointer<QCPMarginGroup> m_raender;
    QSharedPointer<QCPAxisTicker> m_ticker;

    std::vector<Gruppe> m_gruppen;
    std::vector<Label> m_labels;
    double m_tmin = 0, m_tmax = 1;
    bool m_zeitGezoomt = false;
    double m_mitlauf = 0; // seconds of newest data shown; 0: all
    std::vector<Ansicht> m_verlauf;
    bool m_letzterSchrittRad = false; // wheel turns add one Zoom Back step, not one per notch

    bool m_toolbarSichtbar = true;
    bool m_symbole = false;
    bool m_cursor = false;
    bool m_legende = true;
    diagramm::Legendenort m_legendenort = diagramm::Legendenort::Beste;
    double m_linienbreite = 0;
    double m_schriftgroesse = 0;
    double m_cursorZeit = 0;
    bool m_labelWahl = false;
    bool m_interpolation = false;
    int m_legendeGezogen = 0; // group whose legend the user drags
    QPointF m_ziehAbstand;    // from the legend's top left to the mouse

    bool m_batch = false;
    bool m_batchMeldungGezeigt = false;
    bool m_aufbauAusstehend = false;
    bool m_anhaengenAusstehend = false; // appended samples wait for their ranges
    bool m_schliessenGewuenscht = false;
    bool m_hostBereit = false;
    QString m_titel;
    int16_t m_sprache;
    Dialogausfuehrung m_dialogausfuehrung;
};

} // namespace kovra
