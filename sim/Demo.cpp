/*
 * Returns the compiled-in demo scenario's bytes, or an empty array when unreadable.
 */
#include "sim/Demo.h"

#include <QFile>

namespace kovra::sim {

QByteArray DemoSzenario()
{
    QFile datei(":/sim/demo.json");
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

} // namespace kovra::sim
