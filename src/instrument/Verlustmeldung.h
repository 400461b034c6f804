#pragma once

#include <QStringList>

namespace kovra {

// Reports an instrument that stopped answering. While a Verlustsammlung
// lives (one tick of the main window's poll) the reports are collected and
// shown as one message when it ends: a bus that went silent as a whole is
// one message, not one box per window.
void InstrumentVerlorenMelden(const QString& titel);

class Verlustsammlung {
public:
    Verlustsammlung();
    ~Verlustsammlung();
    Verlustsammlung(const Verlustsammlung&) = delete;
    Verlustsammlung& operator=(const Verlustsammlung&) = delete;

private:
    Verlustsammlung* m_vorige;
    QStringList m_titel;

    friend void InstrumentVerlorenMelden(const QString& titel);
};

} // namespace kovra
