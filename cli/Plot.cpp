#include "Plot.h"

#include "Ausgang.h"
#include "Dateilesen.h"
#include "Drucken.h"

#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "diagram/Diagram.h"
#include "diagram/Diagrammexport.h"
#include "diagram/Kanalserie.h"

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
    iso.replace(QLatin1Char(' '), QLatin1Char('T'));
    for (const QString& form :
         {QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm"), QStringLiteral("yyyy-MM-dd")}) {
        QDateTime t = QDateTime::fromString(iso, form);
        if (t.isValid()) {
            t.setTimeSpec(Qt::UTC);
            return Datum::AusQDateTime(t);
        }
    }
    return DatumZeitLesen(text.trimmed());
}

std::optional<Bildvorgabe> Vorgabe(const Plotvorgabe& v)
{
    Bildvorgabe b;
    if (!v.groesse.isEmpty()) {
        const auto m = QRegularExpression(QStringLiteral("^\\s*(\\d{1,6})\\s*[xX]\\s*(\\d{1,6})\\s*$"))
                           .match(v.groesse);
        if (!m.hasMatch()) {
            Fehler(QStringLiteral("--size needs WIDTHxHEIGHT in pixels, e.g. 1200x800"));
            return std::nullopt;
        }
        b.groesse = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    if (!v.dpi.isEmpty()) {
        bool ok = false;
        b.dpi = v.dpi.trimmed().toInt(&ok);
        if (!ok) {
            Fehler(QStringLiteral("--dpi needs a whole number"));
            return std::nullopt;
        }
    }
    const QString grenze = BildvorgabePruefen(b);
    if (!grenze.isEmpty()) {
        Fehler(QStringLiteral("--size/--dpi: ") + grenze);
        return std::nullopt;
    }
    return b;
}

} // namespace

int Plotten(const Plotvorgabe& v)
{
    if (!BildformatAus(v.ausgabe)) {
        Fehler(QStringLiteral("--out: %1 is not a .png, .svg or .pdf file").arg(v.ausgabe));
        return kFalscheBenutzung;
    }
    const std::optional<Bildvorgabe> bild = Vorgabe(v);
    if (!bild)
        return kFalscheBenutzung;
    std::optional<double> von, bis;
    for (auto [text, ziel, name] : {std::tuple{&v.von, &von, "--from"}, std::tuple{&v.bis, &bis, "--to"}}) {
        if (text->isEmpty())
            continue;
        *ziel = Zeitpunkt(*text);
        if (!*ziel) {
            Fehler(
                QStringLiteral("%1: \"%2\" is no date and time (yyyy-MM-dd HH:mm:ss)").arg(QLatin1String(name), *text));
            return kFalscheBenutzung;
        }
    }
    if (von && bis && !(*von < *bis)) {
        Fehler(QStringLiteral("--from must lie before --to"));
        return kFalscheBenutzung;
    }

    Diagram chart;
    chart.SetBatchMode(true);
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
        const QString titel = PfadGekuerzt(QDir::toNativeSeparators(QFileInfo(datei).absoluteFilePath()), 100);
        for (int k : *kanaele)
            if (!KanalHinzufuegen(chart, titel, modul, k, daten)) {
                Fehler(QStringLiteral("%1, channel %2: a diagram holds at most %3 series")
                           .arg(QDir::toNativeSeparators(datei))
                           .arg(k)
                           .arg(Diagram::kMaxSerien));
                return kFalscheBenutzung;
            }
        namen << DateiNameAusPfad(titel);
    }
    chart.SetzeTitel(namen.join(QStringLiteral(", ")));
    chart.ZoomAll();
    if (von || bis) {
        const double tmin = von.value_or(chart.Tmin()), tmax = bis.value_or(chart.Tmax());
        if (!(tmin < tmax)) {
            Fehler(QStringLiteral("--from/--to: the range holds no time of the data"));
            return kFalscheBenutzung;
        }
        // Every group keeps its value range; only the time is narrowed.
        for (int g = chart.NumGroups(); g >= 1; --g)
            chart.Zoom(g, tmin, tmax, chart.Ymin(g), chart.Ymax(g));
    }
    chart.SetBatchMode(false);

    const QString fehler = DiagrammSpeichern(chart, v.ausgabe, *bild);
    if (!fehler.isEmpty()) {
        Fehler(fehler);
        return kFehlgeschlagen;
    }
    return kErfolg;
}

} // namespace kovra::cli
