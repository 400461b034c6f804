#pragma once

#include "instrument/Loggerdialoge.h"
#include "state/Programmzustand.h"

#include <QDialog>
#include <QList>

#include <optional>
#include <vector>

class QCheckBox;
class QEventLoop;
class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace kovra {

// What the four logger dialogs share: the list of instruments with a check
// box each (pic_Loggers, chk_QDX1..n), OK and Cancel, a size that follows the
// content; Escape and the close box are Cancel.
class Loggerform : public QDialog {
    Q_OBJECT
public:
    ~Loggerform() override;

    // Loads and shows the dialog modally until OK or Cancel ends it. When the
    // activation rule runs OK at once, the dialog is never shown.
    void Oeffnen();

    // The load alone: port, list, controls. Oeffnen starts with it.
    void Laden();

    // OK or Cancel ended the dialog.
    bool Beendet() const { return m_beendet; }
    const Loggerliste& Liste() const { return m_liste; }

    // Ends every open logger dialog as Cancel would: its list names an
    // instrument that is gone.
    static void AlleAbbrechen();

protected:
    Loggerform(Loggerdialog art, QWidget* parent);

    // Extra controls of row k (0-based) beside its check box, and their removal
    // before the list is built again.
    virtual void ZeilenLeeren() {}
    virtual void ZeileBauen(int k, QDXKindfenster& fenster, QCheckBox* kaestchen);
    // After the boxes are listed.
    virtual void Gelistet() {}
    virtual bool OkSofort() const { return SofortOk(m_art, m_liste); }
    virtual void Ok() = 0;

    std::vector<bool> Gewaehlt() const;
    // Hidden while OK works, so its message boxes stand alone.
    void Verbergen();
    // Unloads the dialog.
    void Beenden();
    void done(int ergebnis) override;
    void closeEvent(QCloseEvent* event) override;

    Loggerdialog m_art;
    Loggerliste m_liste;
    QVBoxLayout* m_links = nullptr;
    QWidget* m_loggers = nullptr; // pic_Loggers
    QGridLayout* m_zeilen = nullptr;
    QList<QCheckBox*> m_kaestchen; // chk_QDX
    QPushButton* m_ok = nullptr;
    QPushButton* m_abbrechen = nullptr;

private:
    void Abbrechen();
    static QList<Loggerform*>& Offene();

    QEventLoop* m_schleife = nullptr;
    bool m_beendet = false;
    std::optional<Merker> m_offen; // LoggerDialogOffen while loaded, not for the start dialog
};

} // namespace kovra
