#pragma once

#include <QIcon>
#include <QString>

class QStyle;

namespace kovra {

// The toolbar picture of a command word.
QIcon Symbol(const QString& befehlswort, const QStyle* stil);

} // namespace kovra
