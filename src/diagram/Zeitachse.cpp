#include "diagram/Zeitachse.h"

#include "common/Hilfsfunktionen.h"
#include "diagram/Diagrammwerte.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kovra {

using namespace diagramm;

namespace {

// Decimals of the seconds that every multiple of the step needs (at most
// microseconds).
int Sekundenstellen(double schritt)
{
    double faktor = 1;
    for (int stellen = 0; stellen < 6; ++stellen, faktor *= 10)
        if (std::fabs(schritt * faktor - std::round(schritt * faktor)) < 1e-6)
            return stellen;
    return 6;
}

// The time format with the fraction written after its seconds field, as a
// quoted literal.
QString MitBruch(const QString& format, const QString& bruch)
{
    bool inZitat = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('\''))
            inZitat = !inZitat;
        if (inZitat || format[i] != QLatin1Char('s'))
            continue;
        qsizetype ende = i;
        while (ende < format.size() && format[ende] == QLatin1Char('s'))
            ++ende;
        return format.left(ende) + QLatin1Char('\'') + bruch + QLatin1Char('\'') + format.mid(ende);
    }
    return format + QLatin1Char('\'') + bruch + QLatin1Char('\'');
}

} // namespace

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
    // The tick in whole steps of its last decimal, so that the seconds and
    // their fraction come out exact.
    const int stellen = Sekundenstellen(m_schritt);
    const int64_t teile = std::llround(std::pow(10.0, stellen));
    const int64_t gesamt = std::llround(tick * double(teile));
    int64_t sekunden = gesamt / teile;
    if (sekunden * teile > gesamt)
        --sekunden;
    const QTime zeit = QDateTime::fromSecsSinceEpoch(sekunden, Qt::UTC).time();
    const QLocale system = QLocale::system();
    QString uhrzeit;
    if (stellen > 0) {
        const QString bruch = Zustand().Dezimaltrenner
                              + QString::number(gesamt - sekunden * teile).rightJustified(stellen, QLatin1Char('0'));
        uhrzeit = system.toString(zeit, MitBruch(LangesZeitformat(system), bruch));
    } else if (std::fmod(std::round(m_schritt), 60.0) != 0) {
        uhrzeit = system.toString(zeit, LangesZeitformat(system));
    } else {
        uhrzeit = system.toString(zeit, system.timeFormat(QLocale::ShortFormat));
    }
    // The tick before this one that is on the axis, if any.
    const auto hier = std::lower_bound(m_ticks.cbegin(), m_ticks.cend(), tick - m_schritt * 1e-6);
    const bool erster = hier == m_ticks.cbegin() || *(hier - 1) < m_anfang;
    const bool neuerTag = !erster && std::floor(SekundenZuTag(*(hier - 1)) + 1e-9) != std::floor(tag + 1e-9);
    return erster || neuerTag ? uhrzeit + QLatin1Char('\n') + datum : uhrzeit;
}

} // namespace kovra
