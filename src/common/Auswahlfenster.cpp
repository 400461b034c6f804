/*
 * Builds the tick-list dialog from an Auswahldialog and keeps its OK button and counter line in
 * step with the ticks. Each itemChanged signal runs Pruefen, which recounts through Gewaehlte and
 * enables OK only for 1 to hoechstens ticks. Waehlen, OkMoeglich and Zaehlertext let callers drive
 * and read that state.
 */
#include "common/Auswahlfenster.h"

#include "text/Texte.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kovra {

Auswahlfenster::Auswahlfenster(QWidget* eltern, const Auswahldialog& dialog)
    : QDialog(eltern)
    , m_hoechstens(dialog.hoechstens)
    , m_liste(new QListWidget(this))
    , m_zaehler(new QLabel(this))
    , m_knoepfe(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(dialog.titel);
    auto* text = new QLabel(dialog.text, this);
    text->setWordWrap(true);
    text->setBuddy(m_liste);
    m_liste->setAccessibleName(dialog.titel);
    m_liste->setAccessibleDescription(dialog.text);
    for (int i = 0; i < dialog.eintraege.size(); ++i) {
        auto* eintrag = new QListWidgetItem(dialog.eintraege[i], m_liste);
        // Preselection is matched by 0-based index, so an index past the entries ticks nothing.
        const bool gewaehlt = std::find(dialog.vorgewaehlt.begin(), dialog.vorgewaehlt.end(), i)
                              != dialog.vorgewaehlt.end();
        eintrag->setCheckState(gewaehlt ? Qt::Checked : Qt::Unchecked);
    }
    m_knoepfe->button(QDialogButtonBox::Ok)->setText(LadeText(200));
    m_knoepfe->button(QDialogButtonBox::Cancel)->setText(LadeText(201));
    // Connected only after the initial ticks are set, so the fill loop above does not run Pruefen
    // once per entry.
    connect(m_liste, &QListWidget::itemChanged, this, &Auswahlfenster::Pruefen);
    connect(m_knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_liste);
    layout->addWidget(m_zaehler);
    layout->addWidget(m_knoepfe);
    // No itemChanged has fired yet, so this sets the counter text and OK state for the
    // preselection.
    Pruefen();
}

std::vector<int> Auswahlfenster::Gewaehlte() const
{
    std::vector<int> auswahl;
    for (int i = 0; i < m_liste->count(); ++i)
        if (m_liste->item(i)->checkState() == Qt::Checked)
            auswahl.push_back(i);
    return auswahl;
}

void Auswahlfenster::Waehlen(int eintrag, bool gewaehlt)
{
    // An index outside the list yields a null item and changes nothing; a real change fires
    // itemChanged and so runs Pruefen.
    if (QListWidgetItem* e = m_liste->item(eintrag))
        e->setCheckState(gewaehlt ? Qt::Checked : Qt::Unchecked);
}

bool Auswahlfenster::OkMoeglich() const
{
    return m_knoepfe->button(QDialogButtonBox::Ok)->isEnabled();
}

QString Auswahlfenster::Zaehlertext() const
{
    return m_zaehler->text();
}

void Auswahlfenster::Pruefen()
{
    const int anzahl = int(Gewaehlte().size());
    m_zaehler->setText(LadeText(1708).arg(anzahl).arg(m_hoechstens));
    // With hoechstens 3, zero or four ticks disable OK; with hoechstens 0, OK stays disabled
    // whatever is ticked.
    m_knoepfe->button(QDialogButtonBox::Ok)->setEnabled(anzahl >= 1 && anzahl <= m_hoechstens);
}

} // namespace kovra
