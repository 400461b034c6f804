#include "common/Formularhilfen.h"

#include <QGuiApplication>
#include <QScreen>

namespace kovra {

void Zentrieren(QWidget& fenster)
{
    fenster.adjustSize();
    const QScreen* bildschirm = fenster.parentWidget() ? fenster.parentWidget()->screen()
                                                       : QGuiApplication::primaryScreen();
    if (bildschirm)
        fenster.move(bildschirm->availableGeometry().center() - fenster.rect().center());
}

} // namespace kovra
