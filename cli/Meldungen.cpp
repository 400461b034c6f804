/*
 * Builds English count phrases for the tool's messages. The singular is used only for exactly 1,
 * so 0 gives "0 records". DatensaetzeGeschrieben joins the record and channel counts with the
 * target path in native separators.
 */
#include "Meldungen.h"

#include "data/Messdaten.h"

#include <QDir>

namespace kovra::cli {

QString Anzahl(qint64 n, const char* einzahl, const char* mehrzahl)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? einzahl : mehrzahl);
}

QString DatensaetzeGeschrieben(const Messdaten& daten, const QString& datei)
{
    return Anzahl(daten.Datensaetze(), "record", "records") + QStringLiteral(" of ")
           + Anzahl(daten.DatenKanalzahl(), "channel", "channels") + QStringLiteral(" written to ")
           + QDir::toNativeSeparators(datei);
}

} // namespace kovra::cli
