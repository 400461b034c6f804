#pragma once

#include "data/BmdDatei.h"

#include <QString>

#include <optional>

namespace kovra::cli {

// Reads a .bmd file for a command; when it cannot be read, says why on
// stderr (the file's name, then the reason as the program words it) and
// gives nothing.
std::optional<bmd::Leseergebnis> DateiLesen(const QString& pfad);

} // namespace kovra::cli
