#pragma once

#include <QString>

#include <cstdint>

namespace kovra {

// What the user reads about the port itself: why it could not be opened.

// "Error occurred while opening interface: " and the library's text for
// `rc`; for a missing permission also the group owning the device file and
// the command that adds the user to it.
QString Oeffnungsfehler(int16_t port, int16_t rc);

} // namespace kovra
