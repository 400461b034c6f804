/*
 * Checks numbers that an instrument reports against fixed limits and keeps the first failure as
 * text 1500, filled with the item's name, the value and the bounds. A check returns true when the
 * value passes. Failures return false through Melde or Widerspruch, which keep any earlier text,
 * so Text names only the first failure until Zuruecksetzen.
 */
#include "instrument/Plausibilitaet.h"

#include "common/Datum.h"
#include "settings/Regionalwerte.h"
#include "text/Texte.h"

#include <QLocale>

#include <cmath>

namespace kovra {
namespace {

QString ZahlText(double wert)
{
    // Values that are not finite print as "?".
    return std::isfinite(wert) ? QString::number(wert, 'g', 12) : QStringLiteral("?");
}

// Four-digit years: the range ends in 2099, which "12/31/99" would not say.
QString Datumstext(double datum)
{
    const QLocale locale = QLocale::system();
    return locale.toString(Datum::ZuQDateTime(datum).date(), KurzesDatumsformat(locale));
}

} // namespace

bool Plausibilitaet::Melde(Pruefgegenstand was, const QString& wert, const QString& min, const QString& max)
{
    if (m_text.isEmpty())
        m_text = LadeText(1500).arg(LadeText(int(was)), wert, min, max);
    return false;
}

bool GanzzahlImBereich(double wert, int64_t min, int64_t max, int32_t& ziel)
{
    // The negated range test also rejects NaN. For example, with 0..99, 12.5 fails as not whole
    // and 100 fails as out of range.
    if (!(wert >= double(min) && wert <= double(max)) || wert != std::floor(wert))
        return false;
    ziel = int32_t(wert);
    return true;
}

bool Plausibilitaet::Ganzzahl(Pruefgegenstand was, double wert, int64_t min, int64_t max, int32_t& ziel)
{
    return GanzzahlImBereich(wert, min, max, ziel)
           || Melde(was, ZahlText(wert), QString::number(min), QString::number(max));
}

bool Plausibilitaet::Datum(double wert, bool keinesErlaubt)
{
    return (keinesErlaubt && wert == 0) || ImUhrbereich(Pruefgegenstand::Datum, wert);
}

bool Plausibilitaet::ErsterDatensatz(double letzter, int32_t datensaetze, int32_t intervall)
{
    // With one record or none there is nothing before the last. Otherwise: 101 records at 864 s
    // give last minus 100*864/86400, one day back.
    return datensaetze <= 1
           || ImUhrbereich(Pruefgegenstand::ErsterDatensatz, letzter - double(datensaetze - 1) * intervall / 86400.0);
}

bool Plausibilitaet::ImUhrbereich(Pruefgegenstand was, double wert)
{
    if (wert >= kFruehestesDatum && wert < kSpaetestesDatum)
        return true;
    // The upper bound shown is the last day inside the range.
    const QString text = wert >= 1.0 && wert < 2958466.0 ? Datumstext(wert) : ZahlText(wert);
    return Melde(was, text, Datumstext(kFruehestesDatum), Datumstext(kSpaetestesDatum - 1));
}

bool Plausibilitaet::Widerspruch(const QString& text)
{
    if (m_text.isEmpty())
        m_text = text;
    return false;
}

} // namespace kovra
