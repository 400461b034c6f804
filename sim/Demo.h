#pragma once

#include <QByteArray>

namespace kovra::sim {

// The built-in demo bus (scenarios/demo.json, compiled in as a resource).
QByteArray DemoSzenario();

} // namespace kovra::sim
