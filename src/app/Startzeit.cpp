#include "app/Startzeit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace kovra {

Startzeit::Startzeit(QWidget& fenster, std::function<void()> gezeigt)
    : m_fenster(fenster), m_gezeigt(std::move(gezeigt))
{
    // The native window does not exist before the first show, so the
    // application's events are watched until it is exposed.
    QCoreApplication::instance()->installEventFilter(this);
}

bool Startzeit::eventFilter(QObject* objekt, QEvent* ereignis)
{
    QWindow* fenster = m_fenster.windowHandle();
    if (ereignis->type() == QEvent::Expose && fenster && objekt == fenster && fenster->isExposed()) {
        QCoreApplication::instance()->removeEventFilter(this);
        // The window paints while handling this event; what follows it in the
        // queue comes after the first picture is on the screen.
        QTimer::singleShot(0, this, [this] { m_gezeigt(); });
    }
    return false;
}

} // namespace kovra
