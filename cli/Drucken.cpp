/*
 * Produces the two print reports as PDF files without a print dialog. Both commands first call
 * Vorbereiten. It merges the stored print settings with the command's options through Optionen,
 * reads the file and describes its instrument. TabelleDrucken then narrows the records to a
 * checked range, and DiagrammDrucken fills a Diagram in batch mode from the chosen channels. Each
 * passes a drawing callback to PdfSchreiben, which renders into memory and writes the file only
 * after drawing has succeeded. A bad option gives kFalscheBenutzung, and an unreadable input or a
 * failed report gives kFehlgeschlagen.
 */
#include "Drucken.h"

#include "Ausgang.h"
#include "state/Programmzustand.h"
#include "Dateilesen.h"
#include "Plot.h"

#include "common/Programmversion.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "common/Zieldatei.h"
#include "data/BmdDatei.h"
#include "diagram/Diagram.h"
#include "diagram/Kanalserie.h"
#include "instrument/QDXGeraet.h"
#include "print/Druckbericht.h"
#include "settings/Einstellungen.h"
#include "settings/Regionalwerte.h"
#include "text/Texte.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>

#include <cstdio>
#include <functional>
#include <optional>

namespace kovra::cli {
namespace {

void Fehler(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// The stored print settings with the command line's changes; nullopt after
// a message when an option is wrong.
std::optional<Druckoptionen> Optionen(const Druckvorgabe& v, bool& hochformat)
{
    const Einstellungen::Druckeinstellungen e = Einstellungen::LeseDruckeinstellungen();
    // The order top, bottom, left, right matches both the --margins order and the four
    // RandFuerLayout calls below.
    QString raender[4] = {e.randOben, e.randUnten, e.randLinks, e.randRechts};
    QLocale zahlen; // the stored texts are in the system's number format, as the dialog reads them
    if (!v.raender.isEmpty()) {
        const QStringList teile = v.raender.split(QLatin1Char(','));
        // For example, "10,10,15" splits into three parts and is refused before any number is
        // checked.
        if (teile.size() != 4) {
            Fehler(QStringLiteral("--margins needs four numbers: top,bottom,left,right"));
            return std::nullopt;
        }
        for (int i = 0; i < 4; ++i)
            raender[i] = teile[i].trimmed();
        // The stored margins are read in the system's locale, but margins typed on the command
        // line are read in the C locale. So "12.5" always means twelve and a half, whatever the
        // system uses.
        zahlen = QLocale::c(); // comma-separated, so the point is the only decimal separator
    }
    if (v.quer && v.hoch) {
        Fehler(QStringLiteral("--landscape and --portrait exclude each other"));
        return std::nullopt;
    }
    // --portrait wins. Without it, the stored orientation is kept unless --landscape is given. For
    // example, stored portrait plus --landscape gives landscape.
    hochformat = v.hoch || (e.hochformat && !v.quer);
    const QPageSize a4(QPageSize::A4);
    // For landscape the A4 size is transposed from 210x297 to 297x210 mm, so the margins are
    // checked against the page as it will print.
    const QSizeF seite = hochformat ? a4.size(QPageSize::Millimeter) : a4.size(QPageSize::Millimeter).transposed();
    const Randpruefung p = PruefeRaender(raender, seite, zahlen);
    // A non-zero p.text is the number of the text that gives the reason the margins were refused.
    if (p.text != 0) {
        Fehler(QStringLiteral("--margins: ") + LadeText(p.text));
        return std::nullopt;
    }
    Druckoptionen o;
    o.rand = {RandFuerLayout(raender[0]), RandFuerLayout(raender[1]), RandFuerLayout(raender[2]),
              RandFuerLayout(raender[3])};
    o.druckdatum = e.druckdatum && !v.ohneDatum;
    o.bemerkung = e.bemerkung && !v.ohneBemerkung;
    o.info = !v.ohneInfo; // the dialog always starts with it checked
    o.pfad = e.pfad;
    o.kopfbild = e.kopfbild;
    o.kopfbildDatei = e.kopfbildDatei;
    o.fussbild = e.fussbild;
    o.fussbildDatei = e.fussbildDatei;
    return o;
}

// Paper as the PDF entry of the print dialog gives it: A4, no printer margins.
void Seite(QPdfWriter& pdf, bool hochformat)
{
    // The page is laid out at 600 dpi with zero page margins; the report's own margins come from
    // Druckoptionen.
    pdf.setResolution(600);
    pdf.setCreator(LadeText(0));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), hochformat ? QPageLayout::Portrait : QPageLayout::Landscape,
                                  QMarginsF()));
}

// The report `drucken` lays out, drawn into memory and then written as the
// file: the old file stays whole when either fails.
int PdfSchreiben(const QString& pfad, bool hochformat, const std::function<bool(QPdfWriter&)>& drucken)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&bytes);
        Seite(pdf, hochformat);
        // A failed drawing returns before anything touches the target file.
        if (!drucken(pdf))
            return kFehlgeschlagen;
    }
    // Zieldatei::Alles gives an empty text on success and otherwise the reason.
    if (const QString grund = Zieldatei::Alles(pfad, bytes.data()); !grund.isEmpty()) {
        // The failure is worded like the program's access errors: the error prefix,
        // bmd::kFehlerZugriff, then the reason.
        Fehler(Zustand().FehlerPraefix + QString::number(bmd::kFehlerZugriff) + QStringLiteral(": ")
               + Schreibfehler(pfad, grund));
        return kFehlgeschlagen;
    }
    return kErfolg;
}

// "DATE TIME" into the two boxes of the range; an ISO date is accepted too.
void Zeitpunkt(const QString& text, QString& datum, QString& zeit, const QString& vorgabeZeit)
{
    const QString t = text.trimmed();
    // The date and time are split at the first whitespace or 'T'. So "yyyy-MM-dd HH:mm:ss" and
    // "yyyy-MM-ddTHH:mm:ss" split the same way, and text with neither is all date, with
    // vorgabeZeit as its time.
    const qsizetype trenner = t.indexOf(QRegularExpression(QStringLiteral("[\\sT]")));
    datum = trenner < 0 ? t : t.left(trenner);
    zeit = trenner < 0 ? vorgabeZeit : t.mid(trenner + 1).trimmed();
    const QDate iso = QDate::fromString(datum, Qt::ISODate);
    // Only an ISO date is rewritten into the program's own date text. Any other date text is
    // passed on as typed and left for PruefeBereich to judge.
    if (iso.isValid())
        datum = DatumText(Datum::AusQDateTime(QDateTime(iso, QTime(0, 0), Qt::UTC)));
}

// What both reports start from: the print options, the file read and the
// instrument it describes.
struct Druckauftrag {
    Druckoptionen optionen;
    bool hochformat = true;
    bmd::Leseergebnis datei;
    QDXGeraet geraet;
};

// Takes the options and reads the file; the exit status when either fails
// (the reason went to stderr).
std::optional<Ausgang> Vorbereiten(const Druckvorgabe& v, Druckauftrag& auftrag)
{
    // Optionen also sets auftrag.hochformat, which PdfSchreiben later needs for the page.
    const std::optional<Druckoptionen> o = Optionen(v, auftrag.hochformat);
    if (!o)
        return kFalscheBenutzung;
    auftrag.optionen = *o;
    std::optional<bmd::Leseergebnis> r = DateiLesen(v.eingabe);
    if (!r)
        return kFehlgeschlagen;
    auftrag.datei = std::move(*r);
    // The instrument is described from the file's stored description; the type and range texts of
    // the reports come from it.
    auftrag.geraet.SetzeBeschreibung(auftrag.datei.inhalt.geraet);
    // No value means both steps worked and the caller goes on.
    return std::nullopt;
}

} // namespace

std::optional<std::vector<int>> Kanalliste(const QStringList& angabe, const Messdaten& daten)
{
    // Without --channels, every measuring channel is drawn, as Messkanaele lists them.
    if (angabe.isEmpty())
        return Messkanaele(daten);
    std::vector<int> kanaele;
    for (const QString& k : angabe) {
        bool ok = false;
        const int kanal = k.trimmed().toInt(&ok);
        // Each entry must be a whole number from 1 to the file's channel count. For example, with
        // 3 channels, "4" or "x" ends the list with "no channel 4 (the file has 3)". Order and
        // repeats are kept as given.
        if (!ok || kanal < 1 || kanal > daten.DatenKanalzahl()) {
            Fehler(QStringLiteral("--channels: no channel %1 (the file has %2)")
                       .arg(k.trimmed())
                       .arg(daten.DatenKanalzahl()));
            return std::nullopt;
        }
        kanaele.push_back(kanal);
    }
    return kanaele;
}

int TabelleDrucken(const Druckvorgabe& v)
{
    Druckauftrag a;
    if (const std::optional<Ausgang> ausgang = Vorbereiten(v, a))
        return *ausgang;
    const QDXGeraet& geraet = a.geraet;
    const Messdaten& daten = a.datei.inhalt.daten;

    // The range starts as the whole file and each given end replaces one side.
    Bereichstexte b = GanzerBereich(daten);
    if (!v.von.isEmpty())
        Zeitpunkt(v.von, b.startDatum, b.startZeit, QStringLiteral("00:00:00"));
    if (!v.bis.isEmpty())
        Zeitpunkt(v.bis, b.stoppDatum, b.stoppZeit, QStringLiteral("23:59:59"));
    // PruefeBereich turns the four texts into record indices, or gives a non-empty reason.
    const Bereichspruefung bereich = PruefeBereich(b.startDatum, b.startZeit, b.stoppDatum, b.stoppZeit, daten);
    if (!bereich.text.isEmpty()) {
        Fehler(QStringLiteral("--from/--to: ") + bereich.text);
        return kFalscheBenutzung;
    }

    const Druckquelle quelle{
        Dateifenstertitel(v.eingabe), a.datei.inhalt.kommentar,          true, geraet.IDNummer, geraet.P_LoggerTyp,
        geraet.P_ProgVersion,         DatenAnzeigebereich(geraet, daten)};
    // The callback runs inside PdfSchreiben, while quelle, daten and a still exist.
    return PdfSchreiben(v.pdf, a.hochformat, [&](QPdfWriter& pdf) {
        return ReportTabelle(pdf, a.optionen, quelle, daten, bereich.startIndex, bereich.stopIndex);
    });
}

int DiagrammDrucken(const Druckvorgabe& v)
{
    Druckauftrag a;
    if (const std::optional<Ausgang> ausgang = Vorbereiten(v, a))
        return *ausgang;
    a.optionen.pfad = false; // diagrams print their name only
    const QDXGeraet& geraet = a.geraet;
    const Messdaten& daten = a.datei.inhalt.daten;
    // An empty file is refused before any channel is added to the diagram.
    if (daten.Leer()) {
        Fehler(QDir::toNativeSeparators(v.eingabe) + QStringLiteral(": no records to draw"));
        return kFehlgeschlagen;
    }

    const std::optional<std::vector<int>> kanaele = Kanalliste(v.kanaele, daten);
    if (!kanaele)
        return kFalscheBenutzung;

    // One diagram window fed by one file window in slot 1.
    constexpr int kModul = 1;
    const QString titel = Dateifenstertitel(v.eingabe);
    Diagram chart;
    chart.SetzeTitel(DateiNameAusPfad(titel));
    // Batch mode stays on while channels, zoom and time range are set, and is switched off before
    // printing.
    chart.SetBatchMode(true);
    // A channel that cannot be added ends the command with kFehlgeschlagen; no message is printed
    // here.
    for (int k : *kanaele)
        if (!KanalHinzufuegen(chart, titel, kModul, k, daten))
            return kFehlgeschlagen;
    // ZoomAll comes first so that an unset --from or --to falls back to the data's own bound.
    chart.ZoomAll();
    if (!ZeitausschnittSetzen(chart, v.von, v.bis))
        return kFalscheBenutzung;
    chart.SetBatchMode(false);

    Druckquelle rahmen;
    rahmen.titel = chart.Titel();
    rahmen.instrumentfenster = false;
    Diagrammdruck d;
    d.meldungstitel = LadeText(4);
    // Groups and series are numbered from 1. Each series records the module and channel it came
    // from, for the report's source lines.
    for (int g = 1; g <= chart.NumGroups(); ++g)
        for (int s = 1; s <= chart.NumSeries(g); ++s)
            d.serien.push_back({chart.QuellModul(g, s), chart.QuellKanal(g, s)});
    const Quellfenster fenster{true, titel, geraet.Typzeile(), DatenAnzeigebereich(geraet, daten),
                               a.datei.inhalt.kommentar};
    // Only module 1 has a source window. Any other module number gets nothing.
    d.quelle = [&fenster](int modul) -> std::optional<Quellfenster> {
        return modul == kModul ? std::optional<Quellfenster>(fenster) : std::nullopt;
    };
    d.titel = [&chart] { return chart.Titel(); };
    d.setzeTitel = [&chart](const QString& t) { chart.SetzeTitel(t); };
    // These callbacks hold references to chart and fenster. Both outlive the PdfSchreiben call
    // below, which is the only place the callbacks run.
    d.zeichnen = [&chart](QPainter& maler, double links, double oben, double breite, double hoehe) {
        return chart.PrintToDestination(maler, links, oben, breite, hoehe);
    };

    return PdfSchreiben(v.pdf, a.hochformat,
                        [&](QPdfWriter& pdf) { return ReportDiagramm(pdf, a.optionen, rahmen, d); });
}

} // namespace kovra::cli
