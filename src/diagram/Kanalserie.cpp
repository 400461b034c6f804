/*
 * Turns one channel of a data set into a chart series and gives it a read-out format. The
 * channel's values are copied, instrument error values become the chart's gap value except on the
 * L-Id channel, and the series is added with the channel's unit and caption. The format is then
 * set on the matching series: no decimals and a text for each whole number found for the L-Id, the
 * data set's own decimals for other channels. Messkanaele lists every channel except the L-Id.
 */
#include "diagram/Kanalserie.h"

#include "bus/quorlink/Codes.h"
#include "data/Messdaten.h"
#include "diagram/Diagram.h"
#include "diagram/Diagrammwerte.h"
#include "text/Texte.h"

#include <cmath>
#include <set>

namespace kovra {

std::vector<double> MitFehlerluecken(std::span<const double> werte)
{
    // The copy leaves the caller's span untouched; gaps are written into it in place.
    std::vector<double> ergebnis(werte.begin(), werte.end());
    for (double& wert : ergebnis) {
        if (quorlink::IstFehlerwert(wert))
            wert = diagramm::kLuecke;
    }
    return ergebnis;
}

namespace {

// Counts the characters after the first '.', e.g. "0.00": size 4, point at 1, so 4 - 1 - 1 = 2
// decimals; without a point 0.
int Nachkommastellen(const QString& format)
{
    const qsizetype punkt = format.indexOf(QLatin1Char('.'));
    return punkt < 0 ? 0 : int(format.size() - punkt - 1);
}

} // namespace

bool KanalHinzufuegen(Diagram& chart, const QString& quelle, int modul, int kanal, const Messdaten& daten)
{
    // Rejects a channel outside 1..DatenKanalzahl() or a data set without records before anything
    // reaches the chart.
    if (kanal < 1 || kanal > daten.DatenKanalzahl() || daten.Datensaetze() <= 0)
        return false;
    // The span takes Datensaetze() consecutive values starting at Kanal(kanal).
    const std::span<const double> roh(daten.Kanal(kanal), std::size_t(daten.Datensaetze()));
    const bool lid = daten.IstLIdKanal(kanal);
    // L-Id values are copied unchanged; only measuring channels have error values turned into
    // gaps.
    const std::vector<double> werte = lid ? std::vector<double>(roh.begin(), roh.end()) : MitFehlerluecken(roh);
    // The L-Id has no caption of its own; it is named as in the table.
    const QString messart = lid && daten.DatenMessart.value(kanal - 1).trimmed().isEmpty()
                                ? LadeText(956)
                                : daten.DatenMessart.value(kanal - 1);
    if (!chart.AddSeries(quelle, 0, modul, kanal, daten.Datensaetze(), daten.Zeiten(), werte,
                         daten.DatenEinheit.value(kanal - 1), messart, lid, 0, 0))
        return false;

    Diagram::Wertdarstellung darstellung;
    if (lid) {
        darstellung.nachkommastellen = 0;
        // The set holds each number once, in ascending order, so each text is fetched once; NaN,
        // infinite, negative and values from 1e6 up are skipped, and 3.6 rounds to 4.
        std::set<int> nummern;
        for (double w : werte)
            if (std::isfinite(w) && w >= 0 && w < 1e6)
                nummern.insert(int(std::lround(w)));
        for (int n : nummern)
            darstellung.texte[n] = daten.ZusLoggerKanal1Text(n);
    } else if (kanal <= daten.DezimalFormat.size()) {
        darstellung.nachkommastellen = Nachkommastellen(daten.DezimalFormat[kanal - 1]);
    }
    // The series just added is the last one of this source.
    for (int g = chart.NumGroups(); g >= 1; --g)
        for (int s = chart.NumSeries(g); s >= 1; --s)
            if (chart.QuellModul(g, s) == modul && chart.QuellKanal(g, s) == kanal && chart.QuellFormArt(g, s) == 0)
                return chart.SetzeWertdarstellung(g, s, darstellung);
    // When no matching series is found, the channel still counts as added and keeps the default
    // format.
    return true;
}

std::vector<int> Messkanaele(const Messdaten& daten)
{
    std::vector<int> kanaele;
    for (int k = 1; k <= daten.DatenKanalzahl(); ++k)
        if (!daten.IstLIdKanal(k))
            kanaele.push_back(k);
    return kanaele;
}

} // namespace kovra
