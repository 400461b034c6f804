#pragma once

#include <QString>

#include <optional>

namespace kovra {

class Diagram;

enum class Statistikformat { Csv, Json };

// The format a file name asks for by its suffix (any case).
std::optional<Statistikformat> StatistikformatAus(const QString& datei);

// The statistics the panel shows (the time range shown, one record a
// series: group, series, caption, unit, source, n, minimum, maximum, mean,
// standard deviation) as CSV (comma, decimal point, a header line) or
// JSON, numbers at full precision, no value as an empty field or null. An
// existing file is replaced whole. Empty on success, else the error as the
// user sees it.
QString StatistikSpeichern(const Diagram& diagramm, const QString& datei);

} // namespace kovra
