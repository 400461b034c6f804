/*
 * Refreshes an instrument's live values on a timer every 1, 2, 5 or 10 seconds, or never. Each
 * tick runs Takt, which reads the values unless there is no instrument, the bus is held, or a
 * running live recording read recently enough. Each reading is emitted through `abgelesen`. The
 * chosen step is stored in the settings and validated against kStufen on every read and write.
 */
#include "instrument/Liveauffrischung.h"

#include "common/Datum.h"
#include "instrument/Liveaufzeichnung.h"
#include "instrument/QDXGeraet.h"
#include "settings/Einstellungen.h"

#include <QTimer>

#include <algorithm>

namespace kovra {
namespace {

const QString kAbschnitt = QStringLiteral("Live values");
const QString kSchluessel = QStringLiteral("Refresh");

bool IstStufe(int sekunden)
{
    // Only the exact values in kStufen count; anything else, such as 3, is treated as off or as
    // the default by its callers.
    return std::find(std::begin(Liveauffrischung::kStufen), std::end(Liveauffrischung::kStufen), sekunden)
           != std::end(Liveauffrischung::kStufen);
}

} // namespace

Liveauffrischung::Liveauffrischung(QDXGeraet& geraet, const Liveaufzeichnung& aufzeichnung, QObject* parent)
    : QObject(parent), m_geraet(geraet), m_aufzeichnung(aufzeichnung), m_uhr(Datum::Jetzt)
{
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &Liveauffrischung::Takt);
}

void Liveauffrischung::SetzeSekunden(int sekunden)
{
    // An invalid step stops the timer rather than keeping the old one.
    m_sekunden = IstStufe(sekunden) ? sekunden : 0;
    if (m_sekunden > 0)
        m_timer->start(m_sekunden * 1000);
    else
        m_timer->stop();
}

int Liveauffrischung::GespeicherteSekunden()
{
    const int sekunden = Einstellungen::LeseZahl(kAbschnitt, kSchluessel, kVorgabe);
    return IstStufe(sekunden) ? sekunden : kVorgabe;
}

void Liveauffrischung::Speichern(int sekunden)
{
    Einstellungen::Schreibe(kAbschnitt, kSchluessel, IstStufe(sekunden) ? sekunden : kVorgabe);
}

bool Liveauffrischung::Takt()
{
    // The step returns false with no reading when the timer is off or no instrument is set.
    if (m_sekunden <= 0 || m_geraet.Basisadresse == 0)
        return false;
    if (Liveaufzeichnung::BusBelegt()) {
        m_geraet.LivewerteVerpasst();
        return false;
    }
    const double jetzt = m_uhr();
    // Half an interval of slack: timers of equal periods drift against each other.
    if (m_aufzeichnung.Laeuft() && m_aufzeichnung.LetzteAblesung() > 0
        && (jetzt - m_aufzeichnung.LetzteAblesung()) * Datum::kSekundenProTag < m_sekunden - 0.5)
        return false;
    emit abgelesen(m_geraet.LeseLivewerte(jetzt));
    return true;
}

} // namespace kovra
