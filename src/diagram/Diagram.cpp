/*
 * A chart widget that stacks a toolbar, a QCustomPlot and a statistics panel, which starts hidden.
 * Series are kept in groups, one group per unit unless a series asks for its own, and each group
 * gets its own axis area under one shared time axis. The model (groups, labels, zoom history)
 * lives apart from the plot. Aendern marks a rebuild, then Zeichnen rebuilds through Aufbauen,
 * sets ranges, cursor and statistics, and queues a replot. Each replot first runs AchsenAnpassen,
 * which fits ticks, titles, legends and boxes to the size. Times are held in days, and plot keys
 * in seconds.
 */
#include "diagram/Diagram.h"

#include <QTimer>

#include <utility>

#include "common/Benutzerdialoge.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "data/Messdaten.h"
#include "diagram/Diagrammdialoge.h"
#include "diagram/Diagrammexport.h"
#include "diagram/Diagrammleiste.h"
#include "diagram/Diagrammwerte.h"
#include "diagram/Kurve.h"
#include "diagram/Kurvenstil.h"
#include "diagram/Statistikfeld.h"
#include "diagram/Werteachse.h"
#include "diagram/Zeitachse.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QAction>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QPicture>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kovra {

using namespace diagramm;

namespace {

// Stands for "no value": cursor readings of a missing series, and the points that break a drawn
// curve at a gap.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Room left and right of the data on an axis that shows all of them, as
// a part of the time shown: curves do not start and end on the frame.
constexpr double kZeitrand = 0.02;

// Seven significant digits, with the point swapped for the program's own decimal separator:
// 3.14159265 becomes "3.141593", or "3,141593" when the separator is a comma.
QString Zahl(double wert)
{
    QString text = QString::number(wert, 'g', 7);
    return text.replace(QLatin1Char('.'), Zustand().Dezimaltrenner);
}

// Times of day in the system's long time format (12 or 24 hours).
QString Zeitformat(const QDateTime& zeit)
{
    // Uses the system locale for the time format, not the program's decimal separator setting.
    const QLocale locale = QLocale::system();
    return locale.toString(zeit.time(), LangesZeitformat(locale));
}

// A day value as date text followed by its time of day.
QString Zeitpunkt(double tag)
{
    return DatumText(tag) + QLatin1Char(' ') + Zeitformat(Datum::ZuQDateTime(tag));
}

} // namespace

// The language base is copied from the program state once; SetLanguage changes it later.
Diagram::Diagram(QWidget* parent) : QWidget(parent), m_sprache(Zustand().SprachBasis)
{
    setObjectName(QStringLiteral("Diagram"));
    m_leiste = new Diagrammleiste(this);
    m_plot = new QCustomPlot(this);
    m_plot->setObjectName(QStringLiteral("pic_Plot"));
    // Each graph is added to its own group's legend in Aufbauen, so the plot must not add it to
    // the default legend as well.
    m_plot->setAutoAddPlottableToLegend(false);
    m_plot->setNoAntialiasingOnDrag(true);
    // The custom mode only reports the dragged rectangle through accepted; RechteckGezogen does
    // the zooming.
    m_plot->setSelectionRectMode(QCP::srmCustom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_leiste);
    // A stretch of 1 gives the plot all height the toolbar and statistics panel leave.
    layout->addWidget(m_plot, 1);
    // The statistics panel stays hidden until ToggleStatistics shows it; StatistikZeigen does
    // nothing while it is hidden.
    m_statistik = new Statistikfeld(this);
    m_statistik->hide();
    m_statistik->SetzeTexte(m_sprache);
    layout->addWidget(m_statistik);

    // The mouse event is dropped; only the rectangle in pixels matters for the zoom.
    connect(m_plot->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rechteck, QMouseEvent*) { RechteckGezogen(rechteck); });
    connect(m_plot, &QCustomPlot::mousePress, this, &Diagram::MausGedrueckt);
    connect(m_plot, &QCustomPlot::mouseMove, this, &Diagram::MausBewegt);
    connect(m_plot, &QCustomPlot::mouseWheel, this, &Diagram::Rad);
    connect(m_plot, &QCustomPlot::mouseRelease, this, &Diagram::MausLosgelassen);
    // One ticker object is shared by every time axis, so AchsenAnpassen sets the tick count of all
    // of them at once.
    m_ticker = QSharedPointer<QCPAxisTicker>(new Zeitticker);
    // Every replot, queued or immediate, first adapts axes, legends and boxes to the current
    // viewport size.
    connect(m_plot, &QCustomPlot::beforeReplot, this, [this] { AchsenAnpassen(m_plot->viewport().size()); });

    connect(m_leiste->exportieren, &QAction::triggered, this, &Diagram::ExportDialog);
    connect(m_leiste->statistik, &QAction::triggered, this, &Diagram::ToggleStatistics);
    connect(m_leiste->zoomAlles, &QAction::triggered, this, &Diagram::ZoomAll);
    connect(m_leiste->zoomZurueck, &QAction::triggered, this, &Diagram::ZoomBack);
    connect(m_leiste->cursor, &QAction::triggered, this, &Diagram::ToggleCursor);
    connect(m_leiste->interpolation, &QAction::triggered, this, &Diagram::SetInterpolation);
    connect(m_leiste->legende, &QAction::triggered, this, &Diagram::ToggleLegend);
    connect(m_leiste->symbole, &QAction::triggered, this, &Diagram::ToggleSymbols);
    connect(m_leiste->labelHinzufuegen, &QAction::triggered, this, &Diagram::AddLabelInteractive);
    connect(m_leiste->labelsLoeschen, &QAction::triggered, this, &Diagram::DeleteLabels);
    connect(m_leiste, &Diagrammleiste::mitlaufGewaehlt, this, &Diagram::SetzeMitlauf);
    // Goes through Melde, so the request reaches the host only once it is ready.
    connect(m_leiste->kurvenHinzufuegen, &QAction::triggered, this, [this] { Melde(&Diagram::AddSeriesRequest); });
    connect(m_leiste->einstellungen, &QAction::triggered, this, &Diagram::ShowSettings);
    // The toolbar's check mark starts in step with the legend switch.
    m_leiste->legende->setChecked(m_legende);

    // The empty chart shows one whole day starting at the current day number rounded down, with
    // the cursor in its middle.
    m_tmin = std::floor(Datum::Jetzt());
    m_tmax = m_tmin + 1;
    m_cursorZeit = (m_tmin + m_tmax) / 2;
    // A pending rebuild, so the first drawing lays out the empty chart: title and one axis area
    // without series.
    Aendern(true);
}

Diagram::~Diagram() = default;

// --- Properties ----------------------------------------------------------------

void Diagram::SetToolbarVisible(bool sichtbar)
{
    m_toolbarSichtbar = sichtbar;
    m_leiste->setVisible(sichtbar);
}

// 0 when the group does not exist or neither its time nor its value axis is zoomed; else the depth
// of the zoom history, at least 1 even when a change of groups has cleared that history.
int Diagram::Zoomed(int gruppe) const
{
    if (gruppe < 1 || gruppe > NumGroups())
        return 0;
    if (!m_zeitGezoomt && !m_gruppen[std::size_t(gruppe - 1)].yGezoomt)
        return 0;
    return std::max(1, int(m_verlauf.size()));
}

// While on, Zeichnen returns at once and changes only pile up; switching it off lets the next
// refused AddSeries warn again and draws once for all of them.
void Diagram::SetBatchMode(bool an)
{
    if (m_batch == an)
        return;
    m_batch = an;
    if (!an) {
        m_batchMeldungGezeigt = false;
        Zeichnen();
    }
}

// An unchanged title costs no rebuild.
void Diagram::SetzeTitel(const QString& titel)
{
    if (titel == m_titel)
        return;
    m_titel = titel;
    Aendern(true);
}

// Group and series numbers are 1-based; out of range gives 0 series.
int Diagram::NumSeries(int gruppe) const
{
    if (gruppe < 1 || gruppe > NumGroups())
        return 0;
    return int(m_gruppen[std::size_t(gruppe - 1)].serien.size());
}

// Null for an unknown group or series, since NumSeries gives 0 for a bad group and so no series
// number passes.
const Diagram::Serie* Diagram::SerieAn(int gruppe, int serie) const
{
    if (serie < 1 || serie > NumSeries(gruppe))
        return nullptr;
    return &m_gruppen[std::size_t(gruppe - 1)].serien[std::size_t(serie - 1)];
}

// 0 when the series does not exist; the next two getters do the same.
int Diagram::QuellFormArt(int gruppe, int serie) const
{
    const Serie* s = SerieAn(gruppe, serie);
    return s ? s->art : 0;
}

int Diagram::QuellModul(int gruppe, int serie) const
{
    const Serie* s = SerieAn(gruppe, serie);
    return s ? s->modul : 0;
}

int Diagram::QuellKanal(int gruppe, int serie) const
{
    const Serie* s = SerieAn(gruppe, serie);
    return s ? s->kanal : 0;
}

// 0 for an unknown group, as does Ymax.
double Diagram::Ymin(int gruppe) const
{
    return gruppe >= 1 && gruppe <= NumGroups() ? m_gruppen[std::size_t(gruppe - 1)].ymin : 0;
}

double Diagram::Ymax(int gruppe) const
{
    return gruppe >= 1 && gruppe <= NumGroups() ? m_gruppen[std::size_t(gruppe - 1)].ymax : 0;
}

// Labels are numbered from 1; null when out of range.
const Diagram::Label* Diagram::LabelAn(int i) const
{
    return i >= 1 && i <= LabelCount() ? &m_labels[std::size_t(i - 1)] : nullptr;
}

QString Diagram::LabelText(int i) const
{
    const Label* l = LabelAn(i);
    return l ? l->text : QString();
}

int Diagram::LabelGroup(int i) const
{
    const Label* l = LabelAn(i);
    return l ? l->gruppe : 0;
}

int Diagram::LabelSeries(int i) const
{
    const Label* l = LabelAn(i);
    return l ? l->serie : 0;
}

int32_t Diagram::LabelPoint(int i) const
{
    const Label* l = LabelAn(i);
    return l ? l->punkt : 0;
}

// --- Series ----------------------------------------------------------------------

bool Diagram::AddSeries(const QString& name, int kind, int module, int channel, int32_t count,
                        std::span<const double> times, std::span<const double> values, const QString& unit,
                        const QString& caption, bool eigeneGruppe, QRgb farbe, int linienbreite)
{
    // The limit counts series over all groups together.
    int gesamt = 0;
    for (const auto& g : m_gruppen)
        gesamt += int(g.serien.size());
    if (gesamt >= kMaxSerien) {
        // A batch that overshoots hears it once, not once per series.
        if (!(m_batch && m_batchMeldungGezeigt))
            Dialoge().Meldung(Meldungsart::Warnung, Text(0), Text(723));
        // Inside a batch the flag stays set after the first warning, so later refusals in the same
        // batch stay silent; outside a batch it stays false and every refusal warns.
        m_batchMeldungGezeigt = m_batch;
        return false;
    }

    // The shortest of the three wins, with a negative count taken as 0: count 100, 80 times and
    // 120 values keep 80 samples.
    const std::size_t n = std::min({std::size_t(std::max<int32_t>(count, 0)), times.size(), values.size()});
    Serie s;
    s.name = name;
    s.einheit = unit.trimmed();
    s.messart = caption.trimmed();
    s.art = kind;
    s.modul = module;
    s.kanal = channel;
    s.punkte = MesspunkteAus(times.first(n), values.first(n));
    // A colour of 0 means none was given. An explicit colour takes no style slot (-1), so Aufbauen
    // draws it solid with circle symbols. Without one, the first free slot gives colour, line
    // style and symbol.
    s.platz = farbe != 0 ? -1 : FreierPlatz();
    s.farbe = farbe != 0 ? QColor::fromRgb(farbe) : StilFuer(s.platz).farbe;
    // A width below 1 is raised to 1.
    s.breite = std::max(1, linienbreite);

    // Without a group of its own, the series joins the first shared group with the same unit;
    // groups made for one series never take others.
    auto gruppe = m_gruppen.end();
    if (!eigeneGruppe)
        gruppe = std::find_if(m_gruppen.begin(), m_gruppen.end(),
                              [&](const Gruppe& g) { return !g.eigene && g.einheit == s.einheit; });
    if (gruppe == m_gruppen.end()) {
        Gruppe neu;
        neu.einheit = s.einheit;
        neu.eigene = eigeneGruppe;
        m_gruppen.push_back(std::move(neu));
        // Points at the group just added, which is the last one.
        gruppe = m_gruppen.end() - 1;
        // Each history view holds one y range per group position.
        m_verlauf.clear(); // its views know one group less
    }
    gruppe->serien.push_back(std::move(s));
    // A new series cancels the wish to close that removing the last series set.
    m_schliessenGewuenscht = false;
    // Axes that are not zoomed are refitted to take in the new data.
    BereicheNachfuehren();
    Aendern(true);
    Melde(&Diagram::StateChanged);
    return true;
}

bool Diagram::UpdateSeries(int kind, int module, int channel, int32_t count, std::span<const double> times,
                           std::span<const double> values)
{
    // The values hold the channels one after another, each count long; channel k's block starts at
    // (k-1)*count. With count 50, channel 3 reads values 100 to 149 and needs at least 150 values.
    if (count < 0 || channel < 1 || times.size() < std::size_t(count)
        || values.size() < std::size_t(channel) * std::size_t(count))
        return false;
    return SerieErsetzen(kind, module, channel, times.first(std::size_t(count)),
                         values.subspan(std::size_t(channel - 1) * std::size_t(count), std::size_t(count)));
}

bool Diagram::UpdateSeries(int kind, int module, int channel, const Messdaten& daten)
{
    // Channels outside 1..DatenKanalzahl are refused.
    if (channel < 1 || channel > daten.DatenKanalzahl())
        return false;
    const std::size_t n = std::size_t(daten.Datensaetze());
    // With no records the span is empty and Kanal is not asked for data.
    return SerieErsetzen(kind, module, channel, daten.Zeiten(),
                         std::span<const double>(n ? daten.Kanal(channel) : nullptr, n));
}

bool Diagram::SerieErsetzen(int kind, int module, int channel, std::span<const double> times,
                            std::span<const double> werte)
{
    // The shorter of times and values decides how many samples the new data have.
    const int32_t count = int32_t(std::min(times.size(), werte.size()));
    bool getroffen = false;
    // Every series with the same kind, module and channel is replaced; the same source may appear
    // in several groups.
    for (std::size_t gi = 0; gi < m_gruppen.size(); ++gi) {
        auto& serien = m_gruppen[gi].serien;
        for (std::size_t si = 0; si < serien.size(); ++si) {
            Serie& s = serien[si];
            if (s.art != kind || s.modul != module || s.kanal != channel)
                continue;
            s.punkte = MesspunkteAus(times.first(std::size_t(count)), werte.first(std::size_t(count)));
            getroffen = true;
            // Labels on samples the new data no longer have go.
            std::erase_if(m_labels, [&](const Label& l) {
                // Label points are 1-based: with 40 new samples, a label on point 40 stays and one
                // on point 41 goes.
                return l.gruppe == int(gi) + 1 && l.serie == int(si) + 1 && l.punkt > count;
            });
        }
    }
    // Ranges, drawing and the host's event follow only when some series matched.
    if (getroffen) {
        BereicheNachfuehren();
        Aendern(true);
        Melde(&Diagram::StateChanged);
    }
    return getroffen;
}

bool Diagram::AppendSeries(int kind, int module, int channel, std::span<const double> times,
                           std::span<const double> values)
{
    const std::size_t n = std::min(times.size(), values.size());
    bool getroffen = false;
    for (auto& g : m_gruppen) {
        for (auto& s : g.serien) {
            if (s.art != kind || s.modul != module || s.kanal != channel)
                continue;
            getroffen = true;
            // The container is shared with the graph: it draws the new samples
            // without being built anew. Samples out of order would break its
            // sorting, so only later ones are taken.
            for (std::size_t i = 0; i < n; ++i) {
                // Keys in the shared container are seconds, while the times come in days.
                const double t = diagramm::TagZuSekunden(times[i]);
                // Only times strictly after the last stored key are taken: after 100 s, samples at
                // 99, 100 and 101 s add only 101.
                if (!s.punkte->isEmpty() && !(t > (s.punkte->constEnd() - 1)->key))
                    continue;
                const double w = values[i];
                // Non-finite values and those whose size reaches kLuecke are stored as NaN, which
                // the graph and the readings treat as a gap.
                s.punkte->add(QCPGraphData(t, std::isfinite(w) && std::fabs(w) < diagramm::kLuecke
                                                  ? w
                                                  : std::numeric_limits<double>::quiet_NaN()));
            }
        }
    }
    // Records of several channels and instruments arrive in one turn of the
    // event loop: the ranges and the drawing follow once for all of them.
    if (getroffen && !std::exchange(m_anhaengenAusstehend, true)) {
        // A zero timer runs after the pending events. Aendern(false) is enough because the graphs
        // already share the grown containers and the structure did not change.
        QTimer::singleShot(0, this, [this] {
            m_anhaengenAusstehend = false;
            BereicheNachfuehren();
            Aendern(false);
        });
    }
    return getroffen;
}

void Diagram::SetzeMitlauf(double sekunden)
{
    // A non-positive or non-finite span turns following off (0).
    m_mitlauf = std::isfinite(sekunden) && sekunden > 0 ? sekunden : 0;
    m_leiste->SetzeMitlauf(m_mitlauf);
    // A new span starts unzoomed: no zoom holds the following back.
    ZoomAll();
}

// A full rebuild, since named values change the graph's step style and the group's ticker.
bool Diagram::SetzeWertdarstellung(int gruppe, int serie, const Wertdarstellung& darstellung)
{
    if (!SerieAn(gruppe, serie))
        return false;
    m_gruppen[std::size_t(gruppe - 1)].serien[std::size_t(serie - 1)].darstellung = darstellung;
    Aendern(true);
    return true;
}

// Returns whether any group is left, whatever the indices; unknown indices change nothing.
bool Diagram::RemoveSeries(int gruppe, int serie)
{
    if (SerieAn(gruppe, serie)) {
        auto& serien = m_gruppen[std::size_t(gruppe - 1)].serien;
        serien.erase(serien.begin() + (serie - 1));
        // Labels of the removed series go, and those of later series in the group move down one
        // number to keep pointing at the same series.
        std::erase_if(m_labels, [&](const Label& l) { return l.gruppe == gruppe && l.serie == serie; });
        for (auto& l : m_labels)
            if (l.gruppe == gruppe && l.serie > serie)
                --l.serie;
        // An empty group is removed and labels of later groups renumbered; the zoom history, built
        // per group position, is cleared.
        if (serien.empty()) {
            m_gruppen.erase(m_gruppen.begin() + (gruppe - 1));
            for (auto& l : m_labels)
                if (l.gruppe > gruppe)
                    --l.gruppe;
            m_verlauf.clear();
        }
        // With the last series gone, closing is wished for; a later AddSeries clears the wish
        // again.
        if (m_gruppen.empty())
            m_schliessenGewuenscht = true;
        BereicheNachfuehren();
        Aendern(true);
        Melde(&Diagram::StateChanged);
    }
    return !m_gruppen.empty();
}

// The lowest style slot no series uses: with slots 0 and 2 taken, 1. When all kStilPlaetze are
// taken, slot 0 is shared.
int Diagram::FreierPlatz() const
{
    for (int platz = 0; platz < kStilPlaetze; ++platz) {
        bool benutzt = false;
        for (const auto& g : m_gruppen)
            for (const auto& s : g.serien)
                benutzt = benutzt || s.platz == platz;
        if (!benutzt)
            return platz;
    }
    return 0;
}

// "caption (name)", or the name alone when there is no caption.
QString Diagram::SerienText(const Serie& s) const
{
    return s.messart.isEmpty() ? s.name : s.messart + QStringLiteral(" (") + s.name + QLatin1Char(')');
}

// The caption alone; the source's file name only when series of several
// sources share the chart, and then without its folders.
QString Diagram::Legendentext(const Serie& s) const
{
    // The name is shown beside the caption as soon as any series in the chart has a different
    // name.
    bool mehrere = false;
    for (const auto& g : m_gruppen)
        for (const auto& t : g.serien)
            mehrere = mehrere || t.name != s.name;
    const QString datei = DateiNameAusPfad(s.name);
    // Without a caption the file name stands alone, even when it is the only source.
    if (s.messart.isEmpty())
        return datei;
    return mehrere ? s.messart + QStringLiteral(" (") + datei + QLatin1Char(')') : s.messart;
}

// A caption shared by every series of the group is kept, otherwise dropped. Captions "Druck" with
// unit "bar" give "Druck [bar]", mixed captions give "[bar]", a caption equal to the unit gives
// "[bar]", and no unit gives the caption alone.
QString Diagram::Achsentext(const Gruppe& g) const
{
    QString art = g.serien.empty() ? QString() : g.serien.front().messart;
    for (const auto& s : g.serien)
        if (s.messart != art)
            art.clear();
    if (g.einheit.isEmpty())
        return art;
    const QString einheit = QLatin1Char('[') + g.einheit + QLatin1Char(']');
    return art.isEmpty() || art == g.einheit ? einheit : art + QLatin1Char(' ') + einheit;
}

// --- Zoom ------------------------------------------------------------------------

Diagram::Ansicht Diagram::AktuelleAnsicht() const
{
    // A snapshot of the time range and each group's y range and zoom flag, in group order.
    Ansicht a{m_tmin, m_tmax, m_zeitGezoomt, {}, {}, {}};
    for (const auto& g : m_gruppen) {
        a.ymin.push_back(g.ymin);
        a.ymax.push_back(g.ymax);
        a.yGezoomt.push_back(g.yGezoomt);
    }
    return a;
}

// A run of wheel steps stores only the view before its first step, so one Zoom Back undoes the
// whole run; any other step always stores and ends the run.
void Diagram::Merken(bool rad)
{
    if (!(rad && m_letzterSchrittRad))
        m_verlauf.push_back(AktuelleAnsicht());
    m_letzterSchrittRad = rad;
}

// Only axes that are not zoomed are refitted. Following applies only while time is not zoomed.
void Diagram::BereicheNachfuehren()
{
    std::vector<const Messpunkte*> zeiten;
    for (const auto& g : m_gruppen)
        for (const auto& s : g.serien)
            zeiten.push_back(s.punkte.data());
    const bool mitlauf = m_mitlauf > 0 && !m_zeitGezoomt;
    // Without series the time range stays as it was.
    if (!m_zeitGezoomt && !zeiten.empty()) {
        const Bereich t = Zeitbereich(zeiten);
        m_tmin = t.min;
        m_tmax = t.max;
        if (mitlauf) {
            // The newest sample at the right edge, the chosen span before it.
            const Bereich neueste = Zeitbereich(zeiten, true);
            m_tmax = neueste.max;
            // The span is in seconds and the range in days: 600 s is 600/86400 ≈ 0.00694 days.
            m_tmin = m_tmax - m_mitlauf / 86400.0;
        }
    }
    for (auto& g : m_gruppen) {
        if (g.yGezoomt)
            continue;
        std::vector<const Messpunkte*> werte;
        for (const auto& s : g.serien)
            werte.push_back(s.punkte.data());
        // While following, values are fitted to the samples in the shown window only, so old
        // extremes do not flatten the newest data.
        const Bereich y = mitlauf ? Wertebereich(werte, m_tmin, m_tmax) : Wertebereich(werte);
        g.ymin = y.min;
        g.ymax = y.max;
    }
}

// Invalid or empty ranges are refused before the history is touched. Every group's values are then
// fitted to the new window and held as zoomed.
bool Diagram::ZeitZoomen(double tmin, double tmax)
{
    if (!std::isfinite(tmin) || !std::isfinite(tmax) || !(tmin < tmax))
        return false;
    Merken();
    m_tmin = tmin;
    m_tmax = tmax;
    m_zeitGezoomt = true;
    for (auto& g : m_gruppen) {
        std::vector<const Messpunkte*> werte;
        for (const auto& s : g.serien)
            werte.push_back(s.punkte.data());
        const Bereich y = Wertebereich(werte, tmin, tmax);
        g.ymin = y.min;
        g.ymax = y.max;
        g.yGezoomt = true;
    }
    // Only ranges change, no rebuild.
    Aendern(false);
    Melde(&Diagram::StateChanged);
    return true;
}

// Zooms one group's value axis; time and other groups stay as they are.
bool Diagram::WerteZoomen(int gruppe, double ymin, double ymax)
{
    if (gruppe < 1 || gruppe > NumGroups() || !std::isfinite(ymin) || !std::isfinite(ymax) || !(ymin < ymax))
        return false;
    Merken();
    Gruppe& g = m_gruppen[std::size_t(gruppe - 1)];
    g.ymin = ymin;
    g.ymax = ymax;
    g.yGezoomt = true;
    Aendern(false);
    Melde(&Diagram::StateChanged);
    return true;
}

// Time for all groups, values for the named group only; other groups keep their y ranges and zoom
// flags.
bool Diagram::Zoom(int gruppe, double tmin, double tmax, double ymin, double ymax)
{
    if (gruppe < 1 || gruppe > NumGroups() || !std::isfinite(tmin) || !std::isfinite(tmax) || !std::isfinite(ymin)
        || !std::isfinite(ymax) || !(tmin < tmax) || !(ymin < ymax))
        return false;
    Merken();
    m_tmin = tmin;
    m_tmax = tmax;
    m_zeitGezoomt = true;
    Gruppe& g = m_gruppen[std::size_t(gruppe - 1)];
    g.ymin = ymin;
    g.ymax = ymax;
    g.yGezoomt = true;
    Aendern(false);
    Melde(&Diagram::StateChanged);
    return true;
}

// The view is stored only when something was zoomed, so repeated Zoom All does not fill the
// history.
void Diagram::ZoomAll()
{
    bool gezoomt = m_zeitGezoomt;
    for (const auto& g : m_gruppen)
        gezoomt = gezoomt || g.yGezoomt;
    if (gezoomt)
        Merken(); // so Zoom Back returns to what was seen
    m_zeitGezoomt = false;
    for (auto& g : m_gruppen)
        g.yGezoomt = false;
    BereicheNachfuehren();
    Aendern(false);
    Melde(&Diagram::StateChanged);
}

// Ends any wheel run, so the next wheel step stores a view of its own.
void Diagram::ZoomBack()
{
    m_letzterSchrittRad = false;
    // With no history, everything is unzoomed and refitted.
    if (m_verlauf.empty()) {
        m_zeitGezoomt = false;
        for (auto& g : m_gruppen)
            g.yGezoomt = false;
    } else {
        const Ansicht a = m_verlauf.back();
        m_verlauf.pop_back();
        m_tmin = a.tmin;
        m_tmax = a.tmax;
        m_zeitGezoomt = a.zeitGezoomt;
        // Only groups present in both the snapshot and the chart are restored; the rest keep their
        // ranges.
        for (std::size_t i = 0; i < m_gruppen.size() && i < a.ymin.size(); ++i) {
            m_gruppen[i].ymin = a.ymin[i];
            m_gruppen[i].ymax = a.ymax[i];
            m_gruppen[i].yGezoomt = a.yGezoomt[i];
        }
    }
    // Axes the snapshot left unzoomed are refitted to the current data.
    BereicheNachfuehren();
    Aendern(false);
    Melde(&Diagram::StateChanged);
}

// --- Labels, switches ----------------------------------------------------------------

bool Diagram::AddLabel(int gruppe, int serie, int32_t point, const QString& text)
{
    // Needs an existing series, a non-empty text and a 1-based point that exists and holds a value
    // rather than a gap.
    const Serie* s = SerieAn(gruppe, serie);
    if (!s || text.isEmpty() || point < 1 || point > s->punkte->size() || std::isnan(Wert(*s->punkte, point - 1)))
        return false;
    m_labels.push_back({gruppe, serie, point, text});
    Aendern(true);
    Melde(&Diagram::StateChanged);
    return true;
}

void Diagram::DeleteLabels()
{
    if (m_labels.empty())
        return;
    m_labels.clear();
    Aendern(true);
    Melde(&Diagram::StateChanged);
}

// The next left click in a group picks the nearest sample there (MausGedrueckt, then
// LabelWaehlen). The zoom rectangle is off meanwhile so the click does not start one.
void Diagram::AddLabelInteractive()
{
    if (m_gruppen.empty())
        return;
    m_labelWahl = true;
    m_plot->setSelectionRectMode(QCP::srmNone);
    m_plot->setCursor(Qt::CrossCursor);
}

// No change, no rebuild and no SymbolsChanged event.
void Diagram::SetSymbols(bool an)
{
    if (an == m_symbole)
        return;
    m_symbole = an;
    m_leiste->symbole->setChecked(an);
    Aendern(true);
    Melde(&Diagram::SymbolsChanged);
}

void Diagram::ToggleSymbols()
{
    SetSymbols(!m_symbole);
}

// Only visibility changes; the replot lets KaestenSetzen place the boxes anew.
void Diagram::ToggleLegend()
{
    m_legende = !m_legende;
    m_leiste->legende->setChecked(m_legende);
    for (auto& g : m_gruppen)
        if (g.legende)
            g.legende->setVisible(m_legende);
    Zeichnen();
    Melde(&Diagram::LegendChanged);
}

// Positions the user dragged are dropped, so the new rule applies to every group.
void Diagram::SetzeLegendenort(Legendenort ort)
{
    m_legendenort = ort;
    for (auto& g : m_gruppen)
        g.legendeOrt.reset();
    Zeichnen();
}

void Diagram::SetzeLinienbreite(double breite)
{
    // 0 means each series draws with its own width.
    m_linienbreite = std::isfinite(breite) && breite > 0 ? breite : 0;
    Aendern(true);
}

void Diagram::SetzeSchriftgroesse(double punkte)
{
    // 0 means the widget's own font size.
    m_schriftgroesse = std::isfinite(punkte) && punkte > 0 ? punkte : 0;
    Aendern(true);
}

// Empty when legends are hidden or the group is unknown; otherwise the legend's outer rectangle in
// plot pixels as last laid out.
QRectF Diagram::LegendenRechteck(int gruppe) const
{
    if (gruppe < 1 || gruppe > NumGroups() || !m_legende)
        return {};
    const Gruppe& g = m_gruppen[std::size_t(gruppe - 1)];
    return g.legende ? QRectF(g.legende->outerRect()) : QRectF();
}

// Switching on brings a cursor outside the shown time back to its middle.
void Diagram::ToggleCursor()
{
    m_cursor = !m_cursor;
    m_leiste->cursor->setChecked(m_cursor);
    if (m_cursor && !(m_cursorZeit >= m_tmin && m_cursorZeit <= m_tmax))
        m_cursorZeit = (m_tmin + m_tmax) / 2;
    // With the cursor on, dragging moves it instead of drawing a zoom rectangle.
    m_plot->setSelectionRectMode(m_cursor || m_labelWahl ? QCP::srmNone : QCP::srmCustom);
    Zeichnen();
    Melde(&Diagram::CursorChanged);
}

// Only toolbar and statistics texts change; the chart is not rebuilt.
void Diagram::SetLanguage(int16_t sprachbasis)
{
    m_sprache = sprachbasis;
    m_leiste->SetzeTexte(sprachbasis);
    m_statistik->SetzeTexte(sprachbasis);
}

QString Diagram::Text(int n) const
{
    // Text numbers are relative to the language base: base plus n.
    return LadeTextAbsolut(m_sprache + n);
}

// --- Cursor ------------------------------------------------------------------------

void Diagram::SetzeCursorZeit(double tag)
{
    m_cursorZeit = tag;
    CursorSetzen();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

// Changes how Ablesen reads values at the cursor, so cursor texts are redrawn.
void Diagram::SetInterpolation(bool an)
{
    m_interpolation = an;
    m_leiste->interpolation->setChecked(an);
    Zeichnen();
}

// NaN for an unknown series; otherwise the reading at the cursor time.
double Diagram::CursorWert(int gruppe, int serie) const
{
    const Serie* s = SerieAn(gruppe, serie);
    if (!s)
        return kNaN;
    return Ablesen(*s->punkte, m_cursorZeit, m_interpolation).wert;
}

// The value as the channel reads elsewhere: its own decimals, its unit, and
// for the L-Id the place's name.
QString Diagram::Wertetext(const Serie& s, double wert) const
{
    if (std::isnan(wert))
        return QStringLiteral("-");
    const auto& d = s.darstellung;
    if (const auto text = d.texte.find(int(std::lround(wert))); text != d.texte.end() && wert == std::round(wert))
        return text->second;
    const QString zahl = d.nachkommastellen >= 0 ? FormatDezimal(wert, d.nachkommastellen) : Zahl(wert);
    return s.einheit.isEmpty() ? zahl : zahl + QLatin1Char(' ') + s.einheit;
}

// Only the first group's box carries the cursor's date and time.
QString Diagram::CursorText(int gruppe) const
{
    QStringList zeilen;
    if (gruppe == 1)
        zeilen << Zeitpunkt(m_cursorZeit);
    for (int s = 1; s <= NumSeries(gruppe); ++s) {
        const Serie& serie = *SerieAn(gruppe, s);
        const Ablesung ablesung = Ablesen(*serie.punkte, m_cursorZeit, m_interpolation);
        const double wert = ablesung.wert;
        QString text = SerienText(serie) + QStringLiteral(": ") + Wertetext(serie, wert);
        // The sample's own time, unless the value is drawn between two.
        const int i = ablesung.punkt;
        // A reading drawn between two samples has no sample index and so no sample time. A sample
        // on the cursor's day shows its time only, on another day date and time.
        if (i >= 0 && !std::isnan(wert)) {
            const double tag = Tag(*serie.punkte, i);
            const QDateTime zeit = Datum::ZuQDateTime(tag);
            text += QStringLiteral("  (")
                    + (std::floor(tag) == std::floor(m_cursorZeit) ? Zeitformat(zeit) : Zeitpunkt(tag))
                    + QLatin1Char(')');
        }
        zeilen << text;
    }
    return zeilen.join(QLatin1Char('\n'));
}

// --- Drawing ------------------------------------------------------------------------

void Diagram::Aendern(bool aufbauen)
{
    // A requested rebuild stays pending until a drawing happens, also across batch mode.
    m_aufbauAusstehend = m_aufbauAusstehend || aufbauen;
    m_leiste->labelsLoeschen->setEnabled(HasLabels());
    Zeichnen();
}

// The rebuild comes first so ranges and cursor go to the new axes. The queued replot then runs
// AchsenAnpassen before painting.
void Diagram::Zeichnen()
{
    if (m_batch)
        return;
    if (m_aufbauAusstehend)
        Aufbauen();
    BereicheSetzen();
    CursorSetzen();
    StatistikZeigen();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

// Showing the panel fills it at once; hiding leaves its old content.
void Diagram::ToggleStatistics()
{
    m_statistikSichtbar = !m_statistikSichtbar;
    m_leiste->statistik->setChecked(m_statistikSichtbar);
    m_statistik->setVisible(m_statistikSichtbar);
    StatistikZeigen();
}

Statistik Diagram::SerienStatistik(int gruppe, int serie) const
{
    const Serie* s = SerieAn(gruppe, serie);
    // An unknown series gives the statistics of an empty container.
    return s ? StatistikIm(*s->punkte, m_tmin, m_tmax) : StatistikIm(Messpunkte(), 0, 0);
}

QString Diagram::StatistikText() const
{
    return m_statistik->AlsText();
}

// Follows every change of zoom or data while it is shown; numbers at the
// channel's decimals, mean and deviation one more.
void Diagram::StatistikZeigen()
{
    if (!m_statistikSichtbar)
        return;
    const QLocale locale = QLocale::system();
    std::vector<Statistikfeld::Zeile> zeilen;
    for (const Serienstatistik& st : Statistiken()) {
        // Min and max at the channel's decimals, mean and deviation at one more: with 2 decimals a
        // mean of 12.3456 shows "12.346". Without decimals (negative), seven significant digits.
        const int n = st.nachkommastellen;
        const auto zahl = [&](double wert, int mehr) {
            if (std::isnan(wert))
                return QStringLiteral("-");
            return n >= 0 ? locale.toString(wert, 'f', n + mehr) : locale.toString(wert, 'g', 7);
        };
        const QString einheit = st.einheit.isEmpty() ? QString() : QStringLiteral(" [") + st.einheit + QLatin1Char(']');
        zeilen.push_back({st.text + einheit, locale.toString(qlonglong(st.werte.anzahl)), zahl(st.werte.min, 0),
                          zahl(st.werte.max, 0), zahl(st.werte.mittel, 1), zahl(st.werte.standardabweichung, 1)});
    }
    // The heading is the shown time range, from start to end.
    m_statistik->Zeigen(Zeitpunkt(m_tmin) + QStringLiteral(" – ") + Zeitpunkt(m_tmax), zeilen);
}

// Series with named values are left out.
std::vector<Diagram::Serienstatistik> Diagram::Statistiken() const
{
    std::vector<Serienstatistik> ergebnis;
    for (int g = 1; g <= NumGroups(); ++g)
        for (int i = 1; i <= NumSeries(g); ++i) {
            const Serie& s = *SerieAn(g, i);
            if (!s.darstellung.texte.empty())
                continue; // numbered places have no mean
            ergebnis.push_back({g, i, SerienText(s), s.messart, s.einheit, s.name, s.darstellung.nachkommastellen,
                                SerienStatistik(g, i)});
        }
    return ergebnis;
}

// The plot is rebuilt from our own model after every change of structure:
// at most ten series, so this is cheap and nothing can go stale.
void Diagram::Aufbauen()
{
    // Everything the plot holds is deleted: graphs, items and the layout with its axis areas and
    // their legends. The group pointers are set anew below; those of groups beyond the areas are
    // not touched.
    m_aufbauAusstehend = false;
    m_plot->clearItems();
    m_plot->clearGraphs();
    m_plot->plotLayout()->clear();
    delete m_raender;
    // A fresh margin group for the new areas keeps their left and right margins equal, so the
    // value axes line up.
    m_raender = new QCPMarginGroup(m_plot);
    m_plot->plotLayout()->setRowSpacing(2);

    // Axes and legends take the plot's font when they are made.
    QFont grundschrift = font();
    if (m_schriftgroesse > 0)
        grundschrift.setPointSizeF(m_schriftgroesse);
    m_plot->setFont(grundschrift);
    int zeile = 0;
    // The title takes the first row, bold, at 1.2 times the chosen size or 11 points.
    if (!m_titel.isEmpty()) {
        QFont schrift = grundschrift;
        if (m_schriftgroesse > 0)
            schrift.setPointSizeF(m_schriftgroesse * 1.2);
        else
            schrift.setPointSize(11);
        schrift.setBold(true);
        m_plot->plotLayout()->addElement(zeile++, 0, new QCPTextElement(m_plot, m_titel, schrift));
    }
    const QSharedPointer<QCPAxisTicker> ticker = m_ticker;
    // At least one area, so a chart without series still shows a frame and a time axis.
    const int rechtecke = std::max(1, NumGroups());
    for (int i = 0; i < rechtecke; ++i) {
        auto* rect = new QCPAxisRect(m_plot);
        m_plot->plotLayout()->addElement(zeile++, 0, rect);
        rect->setMarginGroup(QCP::msLeft | QCP::msRight, m_raender);
        QCPAxis* x = rect->axis(QCPAxis::atBottom);
        QCPAxis* y = rect->axis(QCPAxis::atLeft);
        x->setTicker(ticker);
        x->setTickLabels(i == rechtecke - 1); // one time scale, under the lowest group
        // The placeholder area of an empty chart gets no legend, graphs or items.
        if (i >= NumGroups())
            continue;

        Gruppe& g = m_gruppen[std::size_t(i)];
        g.rect = rect;
        // The full title; AchsenAnpassen shortens it when the group is low.
        y->setLabel(Achsentext(g));
        auto* legende = new QCPLegend;
        // Starts at the top right; KaestenSetzen moves it.
        rect->insetLayout()->addElement(legende, Qt::AlignTop | Qt::AlignRight);
        legende->setLayer(QStringLiteral("legend"));
        legende->setVisible(m_legende);
        legende->setBrush(QColor(255, 255, 255, 220));
        g.legende = legende;
        // One series with named values gives the whole group a text ticker.
        if (g.serien.end() != std::find_if(g.serien.begin(), g.serien.end(), [](const Serie& s) {
                return !s.darstellung.texte.empty();
            }))
            y->setTicker(QSharedPointer<QCPAxisTickerText>::create()); // named by AchsenAnpassen
        else
            y->setTicker(QSharedPointer<Werteticker>::create());
        // Offset or power of ten of the value labels, above the axis.
        auto* zusatz = new QCPItemText(m_plot);
        zusatz->setClipToAxisRect(false);
        zusatz->position->setType(QCPItemPosition::ptAxisRectRatio);
        zusatz->position->setAxisRect(rect);
        zusatz->position->setCoords(0, 0);
        zusatz->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        zusatz->setFont(y->tickLabelFont());
        zusatz->setVisible(false);
        g.zusatz = zusatz;
        // The base margins, which AchsenAnpassen and KaestenSetzen return to before adding room.
        g.randOben = rect->minimumMargins().top();
        g.randRechts = rect->minimumMargins().right();
        for (auto& s : g.serien) {
            auto* graph = new Kurve(x, y);
            if (!s.darstellung.texte.empty())
                graph->setLineStyle(QCPGraph::lsStepLeft);
            // The graph shares the series' container, so appended samples show without a rebuild.
            graph->setData(s.punkte);
            graph->setAdaptiveSampling(true);
            const Kurvenstil stil = StilFuer(s.platz);
            // A set chart-wide width overrides each series' own.
            QPen stift(s.farbe, m_linienbreite > 0 ? m_linienbreite : s.breite);
            // Only series with a style slot get its line style; those with an explicit colour draw
            // solid.
            if (s.platz >= 0)
                stift.setStyle(stil.linie);
            graph->setPen(stift);
            graph->setName(Legendentext(s));
            const auto form = QCPScatterStyle::ScatterShape(s.platz >= 0 ? stil.symbol : QCPScatterStyle::ssCircle);
            // Symbols are size 6 in the series' colour when switched on.
            graph->setScatterStyle(m_symbole ? QCPScatterStyle(form, s.farbe, 6)
                                             : QCPScatterStyle(QCPScatterStyle::ssNone));
            graph->addToLegend(legende);
            s.graph = graph;
        }

        // A straight line through two points at the same time key is vertical, so the cursor spans
        // the whole area.
        auto* linie = new QCPItemStraightLine(m_plot);
        linie->setClipAxisRect(rect);
        linie->point1->setAxes(x, y);
        linie->point2->setAxes(x, y);
        linie->setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
        g.cursorLinie = linie;
        auto* text = new QCPItemText(m_plot);
        text->setClipAxisRect(rect);
        text->position->setType(QCPItemPosition::ptAxisRectRatio);
        text->position->setAxisRect(rect);
        // A box at the top left at first; KaestenSetzen moves it to the emptiest corner.
        text->position->setCoords(0.01, 0.03);
        text->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setTextAlignment(Qt::AlignLeft);
        text->setBrush(QColor(255, 255, 255, 220));
        text->setPen(QPen(QColor(150, 150, 150)));
        text->setPadding(QMargins(4, 2, 4, 2));
        g.cursorText = text;
    }

    // Label indices stay valid because RemoveSeries and SerieErsetzen renumber or drop labels.
    // Each gets a circle on its sample, a text 28 pixels above it and an arrow from the text's
    // bottom to the circle.
    for (const Label& l : m_labels) {
        const Gruppe& g = m_gruppen[std::size_t(l.gruppe - 1)];
        const Serie& s = g.serien[std::size_t(l.serie - 1)];
        auto* marke = new QCPItemTracer(m_plot);
        marke->setClipAxisRect(g.rect);
        marke->setGraph(s.graph);
        marke->setGraphKey(s.punkte->at(l.punkt - 1)->key);
        marke->setStyle(QCPItemTracer::tsCircle);
        marke->setSize(7);
        marke->setPen(QPen(s.farbe, 1.5));
        auto* text = new QCPItemText(m_plot);
        text->setClipAxisRect(g.rect);
        text->position->setType(QCPItemPosition::ptAbsolute);
        text->position->setParentAnchor(marke->position);
        text->position->setCoords(0, -28);
        text->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        text->setText(l.text);
        text->setPen(QPen(Qt::black));
        text->setBrush(QColor(255, 255, 225));
        text->setPadding(QMargins(3, 1, 3, 1));
        auto* pfeil = new QCPItemLine(m_plot);
        pfeil->setClipAxisRect(g.rect);
        pfeil->start->setType(QCPItemPosition::ptAbsolute);
        pfeil->end->setType(QCPItemPosition::ptAbsolute);
        pfeil->start->setParentAnchor(text->bottom);
        pfeil->end->setParentAnchor(marke->position);
        pfeil->setHead(QCPLineEnding::esSpikeArrow);
    }
}

void Diagram::BereicheSetzen()
{
    // A margin of 2% of the span on each side only when showing all data and not following: a
    // one-day span gains 0.02 days, about 29 minutes, each side.
    const double rand = m_zeitGezoomt || m_mitlauf > 0 ? 0 : (m_tmax - m_tmin) * kZeitrand;
    // Every area, the empty placeholder included, shares the time range.
    for (QCPAxisRect* rect : m_plot->axisRects())
        rect->axis(QCPAxis::atBottom)->setRange(TagZuSekunden(m_tmin - rand), TagZuSekunden(m_tmax + rand));
    for (auto& g : m_gruppen)
        if (g.rect)
            g.rect->axis(QCPAxis::atLeft)->setRange(g.ymin, g.ymax);
}

void Diagram::CursorSetzen()
{
    // A cursor outside the shown time goes to its middle.
    if (!(m_cursorZeit >= m_tmin && m_cursorZeit <= m_tmax))
        m_cursorZeit = (m_tmin + m_tmax) / 2;
    for (int i = 1; i <= NumGroups(); ++i) {
        Gruppe& g = m_gruppen[std::size_t(i - 1)];
        if (!g.cursorLinie || !g.cursorText)
            continue;
        // The same time at y 0 and 1 makes the vertical line.
        g.cursorLinie->point1->setCoords(TagZuSekunden(m_cursorZeit), 0);
        g.cursorLinie->point2->setCoords(TagZuSekunden(m_cursorZeit), 1);
        g.cursorLinie->setVisible(m_cursor);
        g.cursorText->setText(CursorText(i));
        g.cursorText->setVisible(m_cursor);
    }
}

// Texts adapt to the room the chart has: fewer time ticks on narrow plots,
// and per group fewer value ticks and a shorter title when the groups are
// low, so neighbouring titles never run into each other.
void Diagram::AchsenAnpassen(QSize flaeche)
{
    // One time tick per 130 pixels, between 2 and 8: a 900 pixel wide plot gets 6.
    m_ticker->setTickCount(std::clamp(flaeche.width() / 130, 2, 8));
    // The first group's fonts serve as the measure for every group.
    if (m_gruppen.empty() || !m_gruppen.front().rect)
        return;
    const QCPAxis* muster = m_gruppen.front().rect->axis(QCPAxis::atLeft);
    const QFontMetrics zeichen(muster->tickLabelFont());
    const QFontMetrics titelzeichen(muster->labelFont());
    // Room of one group: the plot less its title and the time labels (two
    // lines), shared by the groups, less the margins of each area.
    const double titel = m_titel.isEmpty() ? 0 : 2.0 * titelzeichen.height();
    const double zeitachse = 2.0 * zeichen.height() + 16;
    // With height 600, no title, tick font height 16 and two groups: (600 - 48) / 2 - 16 = 260
    // pixels per group, never below 8.
    const double hoehe = std::max(8.0, (flaeche.height() - titel - zeitachse) / NumGroups() - 16);
    for (auto& g : m_gruppen) {
        if (!g.rect)
            continue;
        QCPAxis* y = g.rect->axis(QCPAxis::atLeft);
        y->setLabel(Achsentitel(g, hoehe, titelzeichen));
        // One value tick per 2.2 lines of labels, 1 to 6: 260 / 35.2 gives 7, clamped to 6.
        const int ticks = std::clamp(int(hoehe / (2.2 * zeichen.height())), 1, 6);
        y->ticker()->setTickCount(ticks);
        // What the ticker will say once at the axis, with room made for it
        // above the area.
        const QString zusatz = dynamic_cast<Werteticker*>(y->ticker().data())
                                   ? WerteTeilen(y->range().lower, y->range().upper, ticks, Zustand().Dezimaltrenner)
                                         .zusatz
                                   : QString();
        if (g.zusatz) {
            g.zusatz->setText(zusatz);
            g.zusatz->setVisible(!zusatz.isEmpty());
        }
        QMargins raender = g.rect->minimumMargins();
        // When there is an offset text, the top margin grows to fit one line of it above the area.
        raender.setTop(zusatz.isEmpty() ? g.randOben : std::max(g.randOben, zeichen.height() + 4));
        g.rect->setMinimumMargins(raender);
        LegendeEinpassen(g, hoehe);
        if (auto* namen = dynamic_cast<QCPAxisTickerText*>(y->ticker().data()))
            Stufennamen(g, *namen, int(hoehe / (1.2 * zeichen.height())));
    }
    // Legend and cursor boxes come last since they need the final margins.
    KaestenSetzen(flaeche);
}

// Numbered places, not a scale: a tick per number, named, and in a low
// group only every n-th name, so that they do not pile up.
void Diagram::Stufennamen(const Gruppe& g, QCPAxisTickerText& ticker, int platz)
{
    // Names of all series merge, ordered by number; for a number named twice, insert keeps the
    // first name.
    std::map<int, QString> namen;
    for (const auto& s : g.serien)
        namen.insert(s.darstellung.texte.begin(), s.darstellung.texte.end());
    // Every jede-th name, jede being the count divided by the room, rounded up: 25 names with room
    // for 10 give 3, so the 1st, 4th, 7th names are shown.
    const int jede = std::max(1, int((namen.size() + std::max(1, platz) - 1) / std::max(1, platz)));
    ticker.clear();
    int i = 0;
    for (const auto& [nummer, text] : namen)
        if (i++ % jede == 0)
            ticker.addTick(nummer, text);
}

// A legend of several lines in a low group takes a smaller font, down to
// 6 points, rather than covering the group's data and its neighbours.
void Diagram::LegendeEinpassen(Gruppe& g, double hoehe)
{
    if (!g.legende)
        return;
    const int zeilen = std::max(1, int(g.serien.size()));
    QFont schrift = m_plot->font();
    int zeile = QFontMetrics(schrift).height();
    // One point smaller per step until the lines take at most 70% of the height. When none fits,
    // the last size tried, not below 6, is kept.
    for (double punkte = schrift.pointSizeF(); punkte >= 6; --punkte) {
        schrift.setPointSizeF(punkte);
        zeile = QFontMetrics(schrift).height();
        if (zeilen * (zeile + 1) + 8 <= 0.7 * hoehe)
            break;
    }
    // An unchanged font sets nothing, so replots do not redo the legend's layout.
    if (g.legende->font() == schrift)
        return;
    g.legende->setFont(schrift);
    g.legende->setIconSize(QSize(2 * zeile, zeile));
    g.legende->setRowSpacing(1);
    g.legende->setMargins(QMargins(5, 3, 5, 3));
}

// The longest of the title's forms that fits the height: as it is, without
// the channel numbers, the unit alone; else the unit cut short.
QString Diagram::Achsentitel(const Gruppe& g, double hoehe, const QFontMetrics& zeichen) const
{
    const QString voll = Achsentext(g);
    QString ohneNummern = voll;
    // Takes off a leading number with a colon: "2: Druck [bar]" becomes "Druck [bar]".
    ohneNummern.remove(QRegularExpression(QStringLiteral("^\\d+:\\s*")));
    const QString einheit = g.einheit.isEmpty() ? ohneNummern : QLatin1Char('[') + g.einheit + QLatin1Char(']');
    for (const QString& form : {voll, ohneNummern, einheit})
        if (zeichen.horizontalAdvance(form) <= hoehe)
            return form;
    // Even the unit does not fit: it is cut with an ellipsis to the height.
    return zeichen.elidedText(einheit, Qt::ElideRight, int(hoehe));
}

// The chart laid out for that size as the next drawing will lay it out.
void Diagram::Durchrechnen(QSize flaeche)
{
    // Runs the layout passes without painting, so every area's rect() reflects that size.
    QCPLayoutGrid* layout = m_plot->plotLayout();
    layout->setOuterRect(QRect(QPoint(0, 0), flaeche));
    for (const auto phase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
        layout->update(phase);
}

// The group's curves as drawn, in pixels, one column of pixels holding at
// most four points.
std::vector<Linienzug> Diagram::Linienzuege(const Gruppe& g) const
{
    std::vector<Linienzug> linien;
    if (!g.rect)
        return linien;
    const QCPAxis* x = g.rect->axis(QCPAxis::atBottom);
    const QCPAxis* y = g.rect->axis(QCPAxis::atLeft);
    const auto frueher = [](const QCPGraphData& p, double k) { return p.key < k; };
    for (const auto& s : g.serien) {
        const Messpunkte& p = *s.punkte;
        // One sample beyond either end: the lines that enter the view.
        auto a = std::lower_bound(p.constBegin(), p.constEnd(), x->range().lower, frueher);
        auto b = std::lower_bound(a, p.constEnd(), x->range().upper, frueher);
        if (a != p.constBegin())
            --a;
        if (b != p.constEnd())
            ++b;
        Linienzug linie;
        linie.reserve(b - a);
        // A gap becomes a NaN point, which breaks the line there.
        for (auto it = a; it != b; ++it)
            linie.append(std::isnan(it->value) ? QPointF(kNaN, kNaN)
                                               : QPointF(x->coordToPixel(it->key), y->coordToPixel(it->value)));
        linien.push_back(Verdichtet(linie));
    }
    return linien;
}

// Legend and cursor box keep off the data: the legend at the place of its
// area that covers the fewest drawn points (or the one asked for, or where
// the user put it), right of the area when every place covers some; the
// cursor box in the emptiest corner on the other side.
void Diagram::KaestenSetzen(QSize flaeche)
{
    // Index bit 0 means right, bit 1 means bottom.
    static const Qt::Alignment kEcken[4] = {Qt::AlignTop | Qt::AlignLeft, Qt::AlignTop | Qt::AlignRight,
                                            Qt::AlignBottom | Qt::AlignLeft, Qt::AlignBottom | Qt::AlignRight};
    static const int kVorzug[4] = {1, 0, 3, 2}; // on a tie: top right, top left, bottom right, bottom left
    // Laid out first with every legend inside, to know where areas and curves are.
    for (auto& g : m_gruppen)
        if (g.rect) {
            QMargins raender = g.rect->minimumMargins();
            raender.setRight(g.randRechts);
            g.rect->setMinimumMargins(raender);
            g.legendeAussen = false;
        }
    Durchrechnen(flaeche);
    // -1 leaves both sides free to the cursor box.
    std::vector<int> seite(m_gruppen.size(), -1); // of the legend inside: 0 top, 1 bottom
    int aussen = 0;                               // width of the widest legend right of its area
    for (std::size_t i = 0; i < m_gruppen.size(); ++i) {
        Gruppe& g = m_gruppen[i];
        if (!g.rect || !g.legende)
            continue;
        QCPLayoutInset* einsatz = g.rect->insetLayout();
        const QSize groesse = g.legende->minimumOuterSizeHint();
        const QRect bereich = g.rect->rect();
        // A dragged legend keeps its place as a fraction of the area. Its size is turned into
        // fractions too, and its side counts as top when it starts in the upper half.
        if (g.legendeOrt) {
            einsatz->setInsetPlacement(0, QCPLayoutInset::ipFree);
            einsatz->setInsetRect(
                0, QRectF(*g.legendeOrt, QSizeF(double(groesse.width()) / std::max(1, bereich.width()),
                                                double(groesse.height()) / std::max(1, bereich.height()))));
            seite[i] = g.legendeOrt->y() < 0.5 ? 0 : 1;
            continue;
        }
        // Hidden legends are not placed; dragged ones were placed already.
        if (!m_legende)
            continue;
        QRectF kasten;
        // The best place is taken only when it covers no drawn point; otherwise the legend goes
        // outside. The fixed place for Aussen stays empty, which also sends it outside.
        if (m_legendenort == Legendenort::Beste) {
            const Platzwahl wahl = BesterPlatz(Linienzuege(g), QRectF(bereich), QSizeF(groesse));
            if (wahl.ueberdeckt == 0)
                kasten = wahl.kasten;
        } else if (m_legendenort != Legendenort::Aussen) {
            kasten = Kastenrechteck(m_legendenort, QRectF(bereich), QSizeF(groesse));
        }
        if (kasten.isEmpty()) {
            g.legendeAussen = true;
            aussen = std::max(aussen, groesse.width());
            continue;
        }
        // The inset wants fractions of the area, so pixels are divided by its size.
        const double breite = std::max(1, bereich.width()), hoehe = std::max(1, bereich.height());
        einsatz->setInsetPlacement(0, QCPLayoutInset::ipFree);
        einsatz->setInsetRect(0,
                              QRectF((kasten.left() - bereich.left()) / breite, (kasten.top() - bereich.top()) / hoehe,
                                     kasten.width() / breite, kasten.height() / hoehe));
        // A legend in the middle third of the height keeps neither side and leaves every corner to
        // the cursor box.
        const double mitte = kasten.center().y() - bereich.top();
        if (mitte < hoehe / 3 || mitte > hoehe * 2 / 3)
            seite[i] = mitte < hoehe / 2 ? 0 : 1;
    }
    // A second layout pass. Every area gets the same right margin, at least the widest outside
    // legend plus twice the gap, and the legends sit at x just past 1, the gap beyond the area's
    // right edge.
    if (aussen > 0) {
        // Room right of every area (they share their right margin), then
        // the legends into it, top aligned with their areas.
        constexpr int kAbstand = 6;
        for (auto& g : m_gruppen)
            if (g.rect) {
                QMargins raender = g.rect->minimumMargins();
                raender.setRight(std::max(g.randRechts, aussen + 2 * kAbstand));
                g.rect->setMinimumMargins(raender);
            }
        Durchrechnen(flaeche);
        for (auto& g : m_gruppen) {
            if (!g.legendeAussen)
                continue;
            const QSize groesse = g.legende->minimumOuterSizeHint();
            const QRect bereich = g.rect->rect();
            const double breite = std::max(1, bereich.width()), hoehe = std::max(1, bereich.height());
            QCPLayoutInset* einsatz = g.rect->insetLayout();
            einsatz->setInsetPlacement(0, QCPLayoutInset::ipFree);
            einsatz->setInsetRect(0,
                                  QRectF(1 + kAbstand / breite, 0, groesse.width() / breite, groesse.height() / hoehe));
        }
    }
    for (std::size_t i = 0; i < m_gruppen.size(); ++i) {
        Gruppe& g = m_gruppen[i];
        if (!g.rect || !g.cursorText)
            continue;
        std::vector<const Messpunkte*> reihen;
        for (const auto& s : g.serien)
            reihen.push_back(s.punkte.data());
        // How many drawn points lie in each corner of the shown ranges.
        const auto belegung = Eckenbelegung(reihen, m_tmin, m_tmax, g.ymin, g.ymax);
        // The emptiest corner, on the other side (top or bottom) than the
        // legend, since both boxes are wide.
        int ecke = -1;
        // Candidates are in the order of preference, and only a strictly emptier corner replaces
        // one. With the legend at the top, only bottom corners qualify: 5 points at bottom left
        // and 5 at bottom right pick bottom right.
        for (int e : kVorzug)
            if ((seite[i] < 0 || (e >= 2) == (seite[i] == 0))
                && (ecke < 0 || belegung[std::size_t(e)] < belegung[std::size_t(ecke)]))
                ecke = e;
        const bool rechts = ecke % 2 == 1, untenAn = ecke >= 2;
        g.cursorText->position->setCoords(rechts ? 0.99 : 0.01, untenAn ? 0.97 : 0.03);
        g.cursorText->setPositionAlignment(kEcken[ecke]);
    }
}

// --- Mouse ----------------------------------------------------------------------------

// 1.. for a group's area, 0 for the empty area of a diagram without series,
// -1 outside.
int Diagram::GruppeBei(const QPointF& pixel) const
{
    if (m_aufbauAusstehend) // the areas on screen are not yet those of the groups
        return -1;
    const QList<QCPAxisRect*> rechtecke = m_plot->axisRects();
    for (int i = 0; i < rechtecke.size(); ++i)
        if (rechtecke[i]->rect().contains(pixel.toPoint()))
            return i < NumGroups() ? i + 1 : 0;
    return -1;
}

// A left click serves in order: dragging a legend, picking a label point, then moving the cursor.
void Diagram::MausGedrueckt(QMouseEvent* ereignis)
{
    if (ereignis->button() != Qt::LeftButton)
        return;
    const int gruppe = GruppeBei(ereignis->position());
    if (m_legende && gruppe >= 1 && !m_labelWahl) {
        const Gruppe& g = m_gruppen[std::size_t(gruppe - 1)];
        if (g.legende && g.legende->outerRect().contains(ereignis->position().toPoint())) {
            // The legend follows the mouse instead of a zoom rectangle or the cursor.
            m_legendeGezogen = gruppe;
            // The grab point's offset inside the legend is kept, so the legend does not jump under
            // the mouse.
            m_ziehAbstand = ereignis->position() - QPointF(g.legende->outerRect().topLeft());
            m_plot->setSelectionRectMode(QCP::srmNone);
            return;
        }
    }
    // Any left click ends label picking, one outside every group without a label.
    if (m_labelWahl) {
        m_labelWahl = false;
        m_plot->unsetCursor();
        m_plot->setSelectionRectMode(m_cursor ? QCP::srmNone : QCP::srmCustom);
        if (gruppe >= 1)
            LabelWaehlen(gruppe, ereignis->position());
        return;
    }
    // Every area shares the time range, so the first area's axis converts the pixel for all, the
    // empty placeholder included.
    if (m_cursor && gruppe >= 0)
        SetzeCursorZeit(
            SekundenZuTag(m_plot->axisRect(0)->axis(QCPAxis::atBottom)->pixelToCoord(ereignis->position().x())));
}

void Diagram::MausBewegt(QMouseEvent* ereignis)
{
    // The drag is stored as a fraction of the area, clamped so the legend stays inside: an area
    // 400 wide with a legend 100 wide keeps x between 0 and 0.75.
    if (m_legendeGezogen >= 1 && m_legendeGezogen <= NumGroups()) {
        Gruppe& g = m_gruppen[std::size_t(m_legendeGezogen - 1)];
        const QRect flaeche = g.rect->rect();
        const QSize groesse = g.legende->outerRect().size();
        const QPointF links = ereignis->position() - m_ziehAbstand - QPointF(flaeche.topLeft());
        g.legendeOrt = QPointF(std::clamp(links.x() / flaeche.width(), 0.0,
                                          std::max(0.0, 1.0 - double(groesse.width()) / flaeche.width())),
                               std::clamp(links.y() / flaeche.height(), 0.0,
                                          std::max(0.0, 1.0 - double(groesse.height()) / flaeche.height())));
        // Only a replot: KaestenSetzen places the legend from the stored fraction.
        m_plot->replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    // With the cursor on, dragging with the left button moves it.
    if (m_cursor && !m_labelWahl && (ereignis->buttons() & Qt::LeftButton) && GruppeBei(ereignis->position()) >= 0)
        SetzeCursorZeit(
            SekundenZuTag(m_plot->axisRect(0)->axis(QCPAxis::atBottom)->pixelToCoord(ereignis->position().x())));
}

void Diagram::MausLosgelassen(QMouseEvent*)
{
    // Ending a legend drag brings back the zoom rectangle unless the cursor or label picking needs
    // it off.
    if (m_legendeGezogen == 0)
        return;
    m_legendeGezogen = 0;
    m_plot->setSelectionRectMode(m_cursor || m_labelWahl ? QCP::srmNone : QCP::srmCustom);
}

void Diagram::Rad(QWheelEvent* ereignis)
{
    // 120 units per notch; a notch forward scales the range by 0.85 around the mouse point, a
    // notch back by 1/0.85. A range 0 to 1 with the mouse at 0.5 becomes 0.075 to 0.925.
    const double schritte = ereignis->angleDelta().y() / 120.0;
    const int gruppe = GruppeBei(ereignis->position());
    if (schritte == 0 || gruppe < 1)
        return;
    const double faktor = std::pow(0.85, schritte);
    const QCPAxisRect* rect = m_gruppen[std::size_t(gruppe - 1)].rect;
    // Marked as a wheel step, so a run of them leaves one entry in the history.
    Merken(true);
    if (ereignis->modifiers() & Qt::ControlModifier) {
        // Ctrl + wheel zooms the value axis of this group only.
        Gruppe& g = m_gruppen[std::size_t(gruppe - 1)];
        const double mitte = rect->axis(QCPAxis::atLeft)->pixelToCoord(ereignis->position().y());
        g.ymin = mitte + (g.ymin - mitte) * faktor;
        g.ymax = mitte + (g.ymax - mitte) * faktor;
        g.yGezoomt = true;
    } else {
        const double mitte = SekundenZuTag(rect->axis(QCPAxis::atBottom)->pixelToCoord(ereignis->position().x()));
        m_tmin = mitte + (m_tmin - mitte) * faktor;
        m_tmax = mitte + (m_tmax - mitte) * faktor;
        m_zeitGezoomt = true;
    }
    Aendern(false);
    Melde(&Diagram::StateChanged);
}

// Rectangles narrower than 5 pixels are ignored; the group is the one under the rectangle's
// centre.
void Diagram::RechteckGezogen(const QRect& rechteck)
{
    const int gruppe = GruppeBei(rechteck.center());
    if (rechteck.width() < 5 || gruppe < 1)
        return;
    const QCPAxisRect* rect = m_gruppen[std::size_t(gruppe - 1)].rect;
    const QCPAxis* x = rect->axis(QCPAxis::atBottom);
    const QCPAxis* y = rect->axis(QCPAxis::atLeft);
    const double t0 = SekundenZuTag(x->pixelToCoord(rechteck.left()));
    const double t1 = SekundenZuTag(x->pixelToCoord(rechteck.right()));
    if (rechteck.height() >= 10) {
        // Pixel y grows downward, so the bottom edge gives the lower value.
        Zoom(gruppe, t0, t1, y->pixelToCoord(rechteck.bottom()), y->pixelToCoord(rechteck.top()));
        return;
    }
    // A flat rectangle zooms the time only.
    Merken();
    m_tmin = t0;
    m_tmax = t1;
    m_zeitGezoomt = true;
    Aendern(false);
    Melde(&Diagram::StateChanged);
}

// Finds the sample nearest the click in pixels, by squared distance, among the samples of the
// group's series in the shown time range.
void Diagram::LabelWaehlen(int gruppe, const QPointF& pixel)
{
    const Gruppe& g = m_gruppen[std::size_t(gruppe - 1)];
    const QCPAxis* x = g.rect->axis(QCPAxis::atBottom);
    const QCPAxis* y = g.rect->axis(QCPAxis::atLeft);
    int besteSerie = 0;
    int32_t besterPunkt = 0;
    double besterAbstand = std::numeric_limits<double>::infinity();
    for (std::size_t si = 0; si < g.serien.size(); ++si) {
        const Serie& s = g.serien[si];
        // The shown range without the margin BereicheSetzen adds, so samples in that margin cannot
        // be picked.
        const double von = TagZuSekunden(m_tmin), bis = TagZuSekunden(m_tmax);
        for (int i = 0; i < s.punkte->size(); ++i) {
            const QCPGraphData& p = *s.punkte->at(i);
            if (std::isnan(p.value) || p.key < von || p.key > bis)
                continue;
            const double dx = x->coordToPixel(p.key) - pixel.x();
            const double dy = y->coordToPixel(p.value) - pixel.y();
            if (dx * dx + dy * dy < besterAbstand) {
                besterAbstand = dx * dx + dy * dy;
                besteSerie = int(si) + 1;
                besterPunkt = int32_t(i) + 1;
            }
        }
    }
    if (besteSerie == 0)
        return;
    const Serie& s = g.serien[std::size_t(besteSerie - 1)];
    const double wert = Wert(*s.punkte, besterPunkt - 1);
    const QString punkt = SerienText(s) + QStringLiteral(": ") + Zeitpunkt(Tag(*s.punkte, besterPunkt - 1));
    // The suggested text is the value with its unit, which the dialog lets the user change.
    const QString vorschlag = s.einheit.isEmpty() ? Zahl(wert) : Zahl(wert) + QLatin1Char(' ') + s.einheit;
    frm_DatenLabel dialog(m_sprache, punkt, vorschlag, this);
    if (Ausfuehren(dialog) == QDialog::Accepted)
        AddLabel(gruppe, besteSerie, besterPunkt, dialog.Text());
}

// --- Dialogs ---------------------------------------------------------------------------

void Diagram::SetzeDialogausfuehrung(Dialogausfuehrung ausfuehrung)
{
    // When set, every dialog of the chart runs through it instead of exec().
    m_dialogausfuehrung = std::move(ausfuehrung);
}

int Diagram::Ausfuehren(QDialog& dialog)
{
    return m_dialogausfuehrung ? m_dialogausfuehrung(dialog) : dialog.exec();
}

void Diagram::DeleteSeriesDialog()
{
    std::vector<frm_KurvenLoeschen::Eintrag> eintraege;
    for (int g = 1; g <= NumGroups(); ++g)
        for (int s = 1; s <= NumSeries(g); ++s) {
            const Serie& serie = *SerieAn(g, s);
            const QString einheit = serie.einheit.isEmpty() ? QString()
                                                            : QStringLiteral(" [") + serie.einheit + QLatin1Char(']');
            eintraege.push_back({g, s, SerienText(serie) + einheit});
        }
    if (eintraege.empty())
        return;
    frm_KurvenLoeschen dialog(m_sprache, eintraege, this);
    if (Ausfuehren(dialog) != QDialog::Accepted)
        return;
    auto gewaehlt = dialog.Gewaehlt();
    // From the back, so the numbers of the ones still to go stay valid.
    std::sort(gewaehlt.rbegin(), gewaehlt.rend());
    // One drawing for all removals, then the caller's batch mode is restored.
    const bool batch = m_batch;
    SetBatchMode(true);
    for (const auto& [g, s] : gewaehlt)
        RemoveSeries(g, s);
    SetBatchMode(batch);
}

void Diagram::RenameDialog()
{
    frm_DiagrammName dialog(m_sprache, m_titel, this);
    if (Ausfuehren(dialog) != QDialog::Accepted)
        return;
    SetzeTitel(dialog.Name());
    // StateChanged follows even when the name stayed the same.
    Melde(&Diagram::StateChanged);
}

void Diagram::ShowSettings()
{
    std::vector<frm_DiagrammEinstellungen::Gruppenbereich> gruppen;
    QStringList quellen;
    for (int g = 1; g <= NumGroups(); ++g) {
        const Gruppe& gruppe = m_gruppen[std::size_t(g - 1)];
        const QString achse = Achsentext(gruppe);
        gruppen.push_back({QStringLiteral("%1: %2").arg(g).arg(achse), gruppe.ymin, gruppe.ymax});
        for (const auto& s : gruppe.serien)
            quellen << SerienText(s)
                           + (s.einheit.isEmpty() ? QString() : QStringLiteral(" [") + s.einheit + QLatin1Char(']'));
    }
    frm_DiagrammEinstellungen dialog(m_sprache, m_tmin, m_tmax, gruppen, quellen, this);
    if (Ausfuehren(dialog) != QDialog::Accepted)
        return;
    const auto angabe = dialog.Angabe();
    // Accepted without a choice changes nothing.
    if (!angabe)
        return;
    const Gruppe& g = m_gruppen[std::size_t(angabe->gruppe - 1)];
    // The time fields show whole seconds; unchanged fields must not count as a zoom.
    const bool zeitGleich = std::fabs(angabe->tmin - m_tmin) * 86400 < 1
                            && std::fabs(angabe->tmax - m_tmax) * 86400 < 1;
    if (zeitGleich && angabe->ymin == g.ymin && angabe->ymax == g.ymax)
        return;
    // Unchanged time fields keep the exact current range rather than the rounded one from the
    // dialog.
    Zoom(angabe->gruppe, zeitGleich ? m_tmin : angabe->tmin, zeitGleich ? m_tmax : angabe->tmax, angabe->ymin,
         angabe->ymax);
}

void Diagram::ExportDialog()
{
    if (m_gruppen.empty())
        return;
    // Without a title the proposed file name comes from Text(10).
    const QString vorschlag = m_titel.trimmed().isEmpty() ? Text(10) : m_titel.trimmed();
    const std::optional<QString> datei = Dialoge().DateiSpeichern(
        {DialogTitel(Text(109)), Text(997), vorschlag + QStringLiteral(".png")});
    if (!datei)
        return;
    Bildvorgabe vorgabe;
    // Non-PNG formats take the on-screen size.
    vorgabe.groesse = m_plot->size(); // vectors of what is on screen
    if (BildformatAus(*datei) == Bildformat::Png) {
        frm_Bildgroesse dialog(m_sprache, m_plot->size(), vorgabe.dpi, this);
        if (Ausfuehren(dialog) != QDialog::Accepted)
            return;
        // The dialog asks for the image's pixels: its layout is what they
        // cover on a 96-dpi screen.
        vorgabe.dpi = dialog.Dpi();
        // 1920 pixels at 192 dpi give a layout 960 pixels wide.
        vorgabe.groesse = QSizeF(dialog.Groesse()) * 96.0 / vorgabe.dpi;
    }
    QString fehler;
    {
        // The hourglass shows only while the file is written; the error message comes after.
        Sanduhrzeit sanduhr;
        fehler = DiagrammSpeichern(*this, *datei, vorgabe);
    }
    if (!fehler.isEmpty())
        Dialoge().Meldung(Meldungsart::Warnung, Text(0), fehler);
}

// --- Printing ---------------------------------------------------------------------------

bool Diagram::PrintToDestination(QPainter& painter, double links, double oben, double breite, double hoehe)
{
    QPaintDevice* geraet = painter.device();
    if (!painter.isActive() || !geraet || !(breite > 0) || !(hoehe > 0))
        return false;
    const double dpiX = geraet->logicalDpiX(), dpiY = geraet->logicalDpiY();
    // Millimetres into device pixels: 100 mm at 600 dpi give about 2362 pixels.
    const QRectF ziel(links / 25.4 * dpiX, oben / 25.4 * dpiY, breite / 25.4 * dpiX, hoehe / 25.4 * dpiY);
    // Laid out as on a 96-dpi screen of that size, so fonts, margins and
    // ticks keep the proportions the user knows.
    const QSize layout(std::max(1, int(std::lround(breite / 25.4 * 96))),
                       std::max(1, int(std::lround(hoehe / 25.4 * 96))));
    painter.save();
    // The target is in device pixels, so any transform of the caller is dropped; save and restore
    // give it back afterwards.
    painter.resetTransform();
    const bool gemalt = Malen(painter, ziel, layout);
    painter.restore();
    return gemalt;
}

bool Diagram::Malen(QPainter& maler, const QRectF& ziel, QSize layout)
{
    if (!maler.isActive() || layout.isEmpty() || !(ziel.width() > 0) || !(ziel.height() > 0))
        return false;
    // Brings the plot up to date as Zeichnen would, but fits axes, legends and boxes to the layout
    // size, not the window's.
    if (m_aufbauAusstehend)
        Aufbauen();
    BereicheSetzen();
    CursorSetzen();
    AchsenAnpassen(layout);
    // Recorded first: the target device already has its painter, and
    // QCustomPlot paints only through a painter of its own.
    QPicture bild;
    {
        QCPPainter aufnahme(&bild);
        aufnahme.setModes(QCPPainter::pmVectorized | QCPPainter::pmNoCaching | QCPPainter::pmNonCosmetic);
        // Recorded without background, so the target shows through; white comes back afterwards.
        m_plot->setBackground(QBrush(Qt::NoBrush));
        m_plot->toPainter(&aufnahme, layout.width(), layout.height());
        m_plot->setBackground(QBrush(Qt::white));
    }
    maler.save();
    maler.translate(ziel.topLeft());
    maler.setClipRect(QRectF(QPointF(0, 0), ziel.size()), Qt::IntersectClip);
    // Playing a picture scales it by the device's resolution over its own.
    const QPaintDevice* geraet = maler.device();
    // Scales the layout onto the target size and undoes the resolution scaling that playing the
    // picture applies.
    maler.scale(ziel.width() / layout.width() * bild.logicalDpiX() / geraet->logicalDpiX(),
                ziel.height() / layout.height() * bild.logicalDpiY() / geraet->logicalDpiY());
    maler.drawPicture(QPointF(0, 0), bild);
    maler.restore();
    // The replot fits axes and boxes to the window again after AchsenAnpassen fitted them to the
    // layout size.
    m_plot->replot(QCustomPlot::rpQueuedReplot); // back to the window's own layout
    return true;
}

// --- Events ---------------------------------------------------------------------------

void Diagram::Melde(void (Diagram::*ereignis)())
{
    // Events reach the host only once m_hostBereit is set; earlier ones are dropped, not queued.
    if (m_hostBereit)
        (this->*ereignis)();
}

} // namespace kovra
