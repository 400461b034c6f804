#include "diagram/Zeitachse.h"

#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "diagram/Diagrammwerte.h"
#include "settings/Regionalwerte.h"

#include <algorithm>
#include <cmath>

namespace kovra {

using namespace diagramm;

Zeitticker::Zeitticker()
{
    setDateTimeSpec(Qt::UTC);
}

QVector<double> Zeitticker::createTickVector(double schritt, const QCPRange& bereich)
{
    m_ticks = QCPAxisTickerDateTime::createTickVector(schritt, bereich);
    m_schritt = schritt;
    m_anfang = bereich.lower;
    return m_ticks;
}

QString Zeitticker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    const double tag = SekundenZuTag(tick);
    const QString datum = DatumText(std::floor(tag + 1e-9));
    if (m_schritt >= 86400 - 1)
        return datum;
    const QLocale system = QLocale::system();
    const QTime zeit = Datum::ZuQDateTime(tag).time();
    const bool sekunden = std::fmod(std::round(m_schritt), 60.0) != 0;
    const QString uhrzeit = sekunden ? system.toString(zeit, LangesZeitformat(system))
                                     : system.toString(zeit, system.timeFormat(QLocale::ShortFormat));
    // The tick before this one that is on the axis, if any.
    const auto hier = std::lower_bound(m_ticks.cbegin(), m_ticks.cend(), tick - m_schritt * 1e-6);
    const bool erster = hier == m_ticks.cbegin() || *(hier - 1) < m_anfang;
    const bool neuerTag = !erster && std::floor(SekundenZuTag(*(hier - 1)) + 1e-9) != std::floor(tag + 1e-9);
    return erster || neuerTag ? uhrzeit + QLatin1Char('\n') + datum : uhrzeit;
}

} // namespace kovra
