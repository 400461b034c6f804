#pragma once

#include <QString>

namespace kovra {

// The user guide: installed beside the package's documentation, or, in a
// build tree, the one in the sources. Empty when neither is there.
QString HandbuchPfad(const QString& programmordner);

} // namespace kovra
