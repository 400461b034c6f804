#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kovra {

// The comment tab: the comment of the data set and the comment template
// with its two automatic options, which all instrument windows share.
class KommentarSeite : public QWidget {
    Q_OBJECT
public:
    // `dateifenster`: the window shows a file, which has no read-outs and so
    // no automatic template.
    KommentarSeite(bool dateifenster, QWidget* parent = nullptr);

    // The comment as it was set while the user has not changed it, else the
    // box's text with CR LF line breaks, as files keep them.
    QString Kommentar() const;
    // Sets the comment without marking the data set changed.
    void SetzeKommentar(const QString& text);

    // Loads the template into the comment box (nothing for a missing file).
    void StandardKommentarLaden();
    // After a read-out: loads the template when so configured.
    void NachAuslesung();
    void LadenZeigen(bool sichtbar);

signals:
    void kommentarGeaendert();

private:
    void OptionenSpeichern();
    void VorlageWaehlen();

    QPlainTextEdit* m_kommentar = nullptr;
    QLineEdit* m_vorlage = nullptr;
    QCheckBox* m_automatisch = nullptr;
    QCheckBox* m_ueberschreiben = nullptr;
    QPushButton* m_laden = nullptr;
    bool m_setztGerade = false;
    // What SetzeKommentar was given: the box would change its line breaks
    // and non-breaking spaces.
    QString m_gesetzt;
    bool m_bearbeitet = false;
};

} // namespace kovra
