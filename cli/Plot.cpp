/*
 * Implements the plot command. It first checks the output type, the --size and --dpi options and
 * the --stats type. It then builds one Diagram in batch mode: look options come first, then each
 * input file as its own module numbered from 1 with its chosen channels, then the title and a full
 * zoom. After that it narrows time and value axes, and finally saves the image and any statistics.
 * ZeitausschnittSetzen is shared with the diagram print command. Bad options and unreadable or
 * empty inputs return kFalscheBenutzung, and a failed save returns kFehlgeschlagen.
 */
#include "Plot.h"

#include "Ausgang.h"
#include "Dateilesen.h"
#include "Drucken.h"

#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "diagram/Diagram.h"
#include "diagram/Diagrammexport.h"
#include "diagram/Kanalserie.h"
#include "diagram/Legendenplatz.h"
#include "diagram/Statistikexport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <optional>

namespace kovra::cli {
namespace {

void Fehler(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// "2023-03-15 08:30[:00]" or a date and time as the program writes them.
std::optional<double> Zeitpunkt(const QString& text)
{
    QString iso = text.trimmed();
    // A space is turned into 'T' so that "yyyy-MM-dd HH:mm" and "yyyy-MM-ddTHH:mm" match the same
    // forms.
    iso.replace(QLatin1Char(' '), QLatin1Char('T'));
    for (const QString& form :
         {QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm"), QStringLiteral("yyyy-MM-dd")}) {
        QDateTime t = QDateTime::fromString(iso, form);
        if (t.isValid()) {
            // The parsed time is marked UTC so the conversion adds no zone shift; the typed clock
            // time is stored as is.
            t.setTimeSpec(Qt::UTC);
            return Datum::AusQDateTime(t);
        }
    }
    // When no ISO form fits, the text is read as the program's own date and time format.
    return DatumZeitLesen(text.trimmed());
}

// One side of --size in pixels of a 96-dpi screen: a number with px (or
// nothing), cm, mm or in.
double Pixel(double zahl, const QString& einheit)
{
    // At 96 pixels per inch, 8.5 cm gives 8.5 / 2.54 * 96 ≈ 321.3 px. An empty or "px" unit keeps
    // the number as pixels.
    if (einheit == QLatin1String("cm"))
        return zahl / 2.54 * 96;
    if (einheit == QLatin1String("mm"))
        return zahl / 25.4 * 96;
    if (einheit == QLatin1String("in"))
        return zahl * 96;
    return zahl;
}

std::optional<Bildvorgabe> Vorgabe(const Plotvorgabe& v)
{
    Bildvorgabe b;
    if (!v.groesse.isEmpty()) {
        // "1200x800", "8.5cmx6cm", "8.5x6cm" (the unit of the height serves both), "3.3inx2.5in".
        const auto m = QRegularExpression(QStringLiteral("^\\s*(\\d{1,6}(?:\\.\\d{1,4})?)\\s*(px|cm|mm|in)?\\s*[xX]\\s*"
                                                         "(\\d{1,6}(?:\\.\\d{1,4})?)\\s*(px|cm|mm|in)?\\s*$"))
                           .match(v.groesse.toLower());
        if (!m.hasMatch()) {
            Fehler(QStringLiteral("--size needs WIDTHxHEIGHT in pixels, e.g. 1200x800, or with a unit, e.g. "
                                  "8.5cmx6cm, 85x60mm, 3.3x2.4in"));
            return std::nullopt;
        }
        const QString einheitH = m.captured(4);
        // A missing width unit takes the height's unit. For example, "8.5x6cm" is 8.5 cm by 6 cm,
        // while "1200x800" stays in pixels.
        const QString einheitB = m.captured(2).isEmpty() ? einheitH : m.captured(2);
        b.groesse = QSizeF(Pixel(m.captured(1).toDouble(), einheitB), Pixel(m.captured(3).toDouble(), einheitH));
    }
    if (!v.dpi.isEmpty()) {
        bool ok = false;
        b.dpi = v.dpi.trimmed().toInt(&ok);
        if (!ok) {
            Fehler(QStringLiteral("--dpi needs a whole number"));
            return std::nullopt;
        }
    }
    // BildvorgabePruefen judges the size and dpi limits, giving an empty text when both are
    // accepted.
    const QString grenze = BildvorgabePruefen(b);
    if (!grenze.isEmpty()) {
        Fehler(QStringLiteral("--size/--dpi: ") + grenze);
        return std::nullopt;
    }
    return b;
}

// A number of an option within lo..hi; nothing after a message.
std::optional<double> Zahl(const QString& text, const char* name, double lo, double hi)
{
    bool ok = false;
    const double zahl = text.trimmed().toDouble(&ok);
    // The negated range test also refuses NaN, because every comparison with NaN is false.
    if (!ok || !(zahl >= lo && zahl <= hi)) {
        Fehler(QStringLiteral("%1 needs a number from %2 to %3, not \"%4\"")
                   .arg(QLatin1String(name))
                   .arg(lo)
                   .arg(hi)
                   .arg(text));
        return std::nullopt;
    }
    return zahl;
}

// --ymin/--ymax: one value for every group or a list, one per group (an
// empty entry keeps that end as the data give it).
bool WertebereichSetzen(Diagram& chart, const QString& unten, const QString& oben)
{
    if (unten.isEmpty() && oben.isEmpty())
        return true;
    // Splitting an empty text gives one empty entry, so an unset option counts as a single value
    // that changes nothing.
    const QStringList u = unten.split(QLatin1Char(',')), o = oben.split(QLatin1Char(','));
    const int gruppen = chart.NumGroups();
    for (auto [liste, name] : {std::pair{&u, "--ymin"}, std::pair{&o, "--ymax"}})
        if (liste->size() != 1 && liste->size() != gruppen) {
            Fehler(QStringLiteral("%1: one value, or one for each of the %2 value axes")
                       .arg(QLatin1String(name))
                       .arg(gruppen));
            return false;
        }
    for (int g = 1; g <= gruppen; ++g) {
        // Each axis starts from the ends the chart holds now, after the zoom, so an unset end
        // keeps its data-driven value.
        double grenzen[2] = {chart.Ymin(g), chart.Ymax(g)};
        for (int i = 0; i < 2; ++i) {
            // A single value applies to every axis. Otherwise axis g uses entry g-1. For example,
            // with 3 axes, "--ymin 0,,5" sets axes 1 and 3 and leaves axis 2 as the data give it.
            const QString text =
                (i == 0 ? u : o).value(std::min<qsizetype>(g - 1, (i == 0 ? u : o).size() - 1)).trimmed();
            if (text.isEmpty())
                continue;
            const std::optional<double> zahl = Zahl(text, i == 0 ? "--ymin" : "--ymax", -1e300, 1e300);
            if (!zahl)
                return false;
            grenzen[i] = *zahl;
        }
        // The test runs after both ends are known. An equal or reversed pair is refused, as is a
        // --ymax that lies below the data's own lower end.
        if (!(grenzen[0] < grenzen[1])) {
            Fehler(QStringLiteral("--ymin/--ymax: the lower end must lie below the upper end (value axis %1)").arg(g));
            return false;
        }
        chart.WerteZoomen(g, grenzen[0], grenzen[1]);
    }
    return true;
}

// The options that change how the chart looks, before it is filled.
bool AussehenSetzen(Diagram& chart, const Plotvorgabe& v)
{
    if (!v.linienbreite.isEmpty()) {
        const std::optional<double> breite = Zahl(v.linienbreite, "--line-width", 0.1, 20);
        if (!breite)
            return false;
        chart.SetzeLinienbreite(*breite);
    }
    if (!v.schriftgroesse.isEmpty()) {
        const std::optional<double> punkte = Zahl(v.schriftgroesse, "--font-size", 4, 72);
        if (!punkte)
            return false;
        chart.SetzeSchriftgroesse(*punkte);
    }
    if (!v.legende.isEmpty()) {
        // "none" is checked before any place name and hides the legend through ToggleLegend.
        if (v.legende.trimmed().toLower() == QLatin1String("none")) {
            chart.ToggleLegend();
        } else if (const auto ort = diagramm::LegendenortAus(v.legende)) {
            chart.SetzeLegendenort(*ort);
        } else {
            Fehler(QStringLiteral("--legend: \"%1\" is none of %2, none")
                       .arg(v.legende, diagramm::Legendenortnamen().join(QStringLiteral(", "))));
            return false;
        }
    }
    // Symbols are set on every call, whether or not the option was given.
    chart.SetSymbols(v.symbole);
    return true;
}

} // namespace

bool ZeitausschnittSetzen(Diagram& chart, const QString& vonText, const QString& bisText)
{
    std::optional<double> von, bis;
    for (auto [text, ziel, name] : {std::tuple{&vonText, &von, "--from"}, std::tuple{&bisText, &bis, "--to"}}) {
        if (text->isEmpty())
            continue;
        *ziel = Zeitpunkt(*text);
        if (!*ziel) {
            Fehler(
                QStringLiteral("%1: \"%2\" is no date and time (yyyy-MM-dd HH:mm:ss)").arg(QLatin1String(name), *text));
            return false;
        }
    }
    // When both ends are given, the start must lie strictly before the stop; equal times are
    // refused.
    if (von && bis && !(*von < *bis)) {
        Fehler(QStringLiteral("--from must lie before --to"));
        return false;
    }
    if (!von && !bis)
        return true;
    // A missing end comes from the chart's current Tmin/Tmax, so ZoomAll must already have run.
    const double tmin = von.value_or(chart.Tmin()), tmax = bis.value_or(chart.Tmax());
    // For example, a --from after the data's last record with no --to leaves tmin ≥ tmax and is
    // refused.
    if (!(tmin < tmax)) {
        Fehler(QStringLiteral("--from/--to: the range holds no time of the data"));
        return false;
    }
    // The value axes fit what is shown, not the whole file. Half a
    // millisecond either side: a sample at the very time given is in, though
    // day numbers do not hold it exactly.
    constexpr double kSpiel = 0.0005 / 86400;
    // The result of ZeitZoomen is passed straight back as the result.
    return chart.ZeitZoomen(tmin - kSpiel, tmax + kSpiel);
}

int Plotten(const Plotvorgabe& v)
{
    // The output type, the size and dpi, and the stats type are all checked before any input file
    // is read.
    if (!BildformatAus(v.ausgabe)) {
        Fehler(QStringLiteral("--out: %1 is not a .png, .svg or .pdf file").arg(v.ausgabe));
        return kFalscheBenutzung;
    }
    const std::optional<Bildvorgabe> bild = Vorgabe(v);
    if (!bild)
        return kFalscheBenutzung;
    if (!v.statistik.isEmpty() && !StatistikformatAus(v.statistik)) {
        Fehler(QStringLiteral("--stats: %1 is not a .csv or .json file").arg(v.statistik));
        return kFalscheBenutzung;
    }

    Diagram chart;
    chart.SetBatchMode(true);
    if (!AussehenSetzen(chart, v))
        return kFalscheBenutzung;
    QStringList namen;
    // Every file stands for a file window of its own, in slots from 1.
    for (int modul = 1; modul <= v.eingaben.size(); ++modul) {
        const QString& datei = v.eingaben[modul - 1];
        const std::optional<bmd::Leseergebnis> r = DateiLesen(datei);
        if (!r)
            return kFalscheBenutzung;
        const Messdaten& daten = r->inhalt.daten;
        if (daten.Leer()) {
            Fehler(QDir::toNativeSeparators(datei) + QStringLiteral(": no records to draw"));
            return kFalscheBenutzung;
        }
        const std::optional<std::vector<int>> kanaele = Kanalliste(v.kanaele, daten);
        if (!kanaele)
            return kFalscheBenutzung;
        // The title is the absolute path in native separators, shortened by PfadGekuerzt to 100
        // characters.
        const QString titel = PfadGekuerzt(QDir::toNativeSeparators(QFileInfo(datei).absoluteFilePath()), 100);
        // A refused channel is reported as the diagram's series limit, kMaxSerien.
        for (int k : *kanaele)
            if (!KanalHinzufuegen(chart, titel, modul, k, daten)) {
                Fehler(QStringLiteral("%1, channel %2: a diagram holds at most %3 series")
                           .arg(QDir::toNativeSeparators(datei))
                           .arg(k)
                           .arg(Diagram::kMaxSerien));
                return kFalscheBenutzung;
            }
        // The bare file names are gathered to form the default title, joined with ", ".
        namen << DateiNameAusPfad(titel);
    }
    chart.SetzeTitel(v.titel.isEmpty() ? namen.join(QStringLiteral(", ")) : v.titel);
    chart.ZoomAll();
    // The time range is set before the value ranges, so the value axes are fitted to what remains
    // visible.
    if (!ZeitausschnittSetzen(chart, v.von, v.bis) || !WertebereichSetzen(chart, v.ymin, v.ymax))
        return kFalscheBenutzung;
    chart.SetBatchMode(false);

    QString fehler = DiagrammSpeichern(chart, v.ausgabe, *bild);
    // Statistics are written only after the image has been saved. The first error found is the one
    // reported.
    if (fehler.isEmpty() && !v.statistik.isEmpty())
        fehler = StatistikSpeichern(chart, v.statistik);
    if (!fehler.isEmpty()) {
        Fehler(fehler);
        return kFehlgeschlagen;
    }
    return kErfolg;
}

} // namespace kovra::cli
