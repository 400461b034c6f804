#pragma once

#include <QString>

#include <cstdint>

namespace kovra {

// What the user reads about the port itself: why it could not be opened,
// and that it went away under an open line.

// "Error occurred while opening interface: " and the library's text for
// `rc`; for a missing permission also the group owning the device file and
// the command that adds the user to it.
QString Oeffnungsfehler(int16_t port, int16_t rc);

// Reports a port whose device went away under an open line (an adapter
// pulled), once for the loss however many windows or requests met it.
// False when no port went away since the last report.
bool PortverlustMelden();

} // namespace kovra
