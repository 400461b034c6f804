#pragma once

namespace kovra {

class MDI;

// Hangs the commands of every subsystem on the main window.
void BefehleVerdrahten(MDI& mdi);

} // namespace kovra
