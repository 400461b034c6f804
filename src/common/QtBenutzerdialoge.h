#pragma once

#include "common/Benutzerdialoge.h"

#include <QPointer>
#include <QWidget>

namespace kovra {

// The user dialogs of the desktop program.
class QtBenutzerdialoge : public Benutzerdialoge {
public:
    void SetzeElternfenster(QWidget* eltern) { m_eltern = eltern; }

    Antwort Meldung(Meldungsart art, const QString& titel, const QString& text, Knoepfe knoepfe) override;
    std::optional<QString> DateiOeffnen(const Dateidialog& dialog) override;
    std::optional<QString> DateiSpeichern(const Dateidialog& dialog) override;
    std::unique_ptr<Fortschritt> ZeigeFortschritt(const QString& titel) override;
    void Sanduhr(bool an) override;
    void Signalton() override;

private:
    QPointer<QWidget> m_eltern;
};

} // namespace kovra
