#pragma once

#include <QString>

#include <span>
#include <vector>

namespace kovra {

class Diagram;
class Messdaten;

// Instrument error values (above 99,999,999) as the gaps the chart draws.
std::vector<double> MitFehlerluecken(std::span<const double> werte);

// Adds channel `kanal` (1-based) of a data set to the chart as a series of
// source (0, modul, kanal): error values become gaps, the read-out shows the
// channel's own decimals, and the L-Id channel, which numbers places rather
// than measuring, gets a group of its own drawn as steps labelled with its
// L-Id texts. False when the chart refuses it or the channel has no data.
bool KanalHinzufuegen(Diagram& chart, const QString& quelle, int modul, int kanal, const Messdaten& daten);

// The channels a diagram of the data set shows unless the user picks
// others: every measuring channel, not the L-Id.
std::vector<int> Messkanaele(const Messdaten& daten);

} // namespace kovra
