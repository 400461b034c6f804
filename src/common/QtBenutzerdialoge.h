#pragma once

#include "common/Benutzerdialoge.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;

namespace kovra {

// The message box Meldung shows: OK and Cancel carry the program's own
// captions (texts 200, 201), Yes and No Qt's in the installed translation;
// Enter presses `vorgabe` when given.
std::unique_ptr<QMessageBox> Meldungsfenster(QWidget* eltern, Meldungsart art, const QString& titel,
                                             const QString& text, Knoepfe knoepfe, std::optional<Antwort> vorgabe);

// The user dialogs of the desktop program.
class QtBenutzerdialoge : public Benutzerdialoge {
public:
    void SetzeElternfenster(QWidget* eltern) { m_eltern = eltern; }

    Antwort Meldung(Meldungsart art, const QString& titel, const QString& text, Knoepfe knoepfe,
                    std::optional<Antwort> vorgabe) override;
    std::optional<QString> DateiOeffnen(const Dateidialog& dialog) override;
    std::optional<QString> DateiSpeichern(const Dateidialog& dialog) override;
    std::optional<std::vector<int>> Auswaehlen(const Auswahldialog& dialog) override;
    std::unique_ptr<Fortschritt> ZeigeFortschritt(const QString& titel) override;
    void Sanduhr(bool an) override;
    void Signalton() override;

private:
    QPointer<QWidget> m_eltern;
};

} // namespace kovra
