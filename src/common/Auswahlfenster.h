#pragma once

#include "common/Benutzerdialoge.h"

#include <QDialog>

#include <vector>

class QDialogButtonBox;
class QLabel;
class QListWidget;

namespace kovra {

// A list to tick entries in, at most `hoechstens` of them: OK is enabled
// only while the choice fits, and a line below the list counts it.
// Escape and the close box cancel.
class Auswahlfenster : public QDialog {
public:
    Auswahlfenster(QWidget* eltern, const Auswahldialog& dialog);

    // The ticked entries, 0-based and ascending.
    std::vector<int> Gewaehlte() const;
    void Waehlen(int eintrag, bool gewaehlt);
    bool OkMoeglich() const;
    QString Zaehlertext() const;

private:
    void Pruefen();

    int m_hoechstens;
    QListWidget* m_liste;
    QLabel* m_zaehler;
    QDialogButtonBox* m_knoepfe;
};

} // namespace kovra
